// The dialogs of the dialogue and the command bar on Qt, offscreen, over a
// task window of the test's own and a stand-in of the shell's windows.

#include <gtest/gtest.h>

#include <QFontMetrics>

#include <QApplication>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <functional>

#include "../fixture.h"
#include "dialogue/dialogue_state.h"
#include "inference/prove.h"
#include "state/state.h"
#include "dialogue/new_words.h"
#include "dialogue/qt/command_bar_dialog.h"
#include "dialogue/qt/dialogs_qt.h"
#include "platform/qt/qt_ui.h"
#include "platform/qt/shell_windows.h"
#include "state/windows.h"

namespace kq::dialogue::testing {
namespace {

// The argument variables are static because QApplication refers to them throughout its life.
QApplication& app() {
  static int argc = 1;
  static char name[] = "test_dialogue_qt";
  static char* argv[] = {name, nullptr};
  static QApplication* a = new QApplication(argc, argv);  // lives to the end
  return *a;
}

// Runs `act` on the next modal dialog once it shows.
void on_next_modal(std::function<void(QWidget*)> act) {
  // Call this before the call that opens the dialog: that call blocks, and the timer then fires
  // inside the dialog's own event loop. Polling every 5 ms avoids having to know when the dialog
  // appears.
  auto* poll = new QTimer;
  poll->setInterval(5);
  QObject::connect(poll, &QTimer::timeout, [poll, act = std::move(act)] {
    QWidget* w = QApplication::activeModalWidget();
    if (w == nullptr || !w->isVisible()) return;
    // Stopped before act runs, since act may let events through and must run once. The timer is
    // deleted later, not here, because it owns the lambda that holds act and is still in the
    // middle of firing.
    poll->stop();
    poll->deleteLater();
    act(w);
  });
  poll->start();
}

// The dialogs name their buttons by number, so button(w, 2) finds "kq_button_2"; null when there
// is none.
QPushButton* button(QWidget* w, int n) {
  return w->findChild<QPushButton*>(QStringLiteral("kq_button_%1").arg(n));
}

// The shell's windows as the test needs them: editors in the MDI area.
class StandInShell final : public ui::ShellWindows {
 public:
  StandInShell(Context& ctx, ui::QtUi& ui, QMdiArea* area) : ctx_(ctx), ui_(ui), area_(area) {}
  QString command_text;
  QMdiArea* mdi_area() override { return area_; }
  // Like the two creators below, this opens an editor and records its handle as a fact in
  // state.main, which is how other code finds the window.
  bool win_editor_Create(ui::winhandle, const std::string& text) override {
    ctx_.state.main.add(state::txt_flag{make("Description", QString::fromStdString(text))});
    return true;
  }
  bool win_objeditor_Create(ui::winhandle) override {
    ctx_.state.main.add(state::obj_flag{make("Text", "")});
    return true;
  }
  bool win_command_Create(ui::winhandle) override {
    ctx_.state.main.add(state::comm_flag{make("Command", command_text)});
    return true;
  }
  void put_rect(ui::winhandle, const std::string& key, ui::winhandle w,
                const ui::rct& r) override {
    put_rect_fact(ctx_, true, key, w, r);
  }

 private:
  // Wraps a text editor in an MDI subwindow and registers the editor, not the subwindow, so the
  // handle leads straight to the text.
  ui::winhandle make(const QString& title, const QString& text) {
    auto* e = new QPlainTextEdit(text);
    QMdiSubWindow* sub = area_->addSubWindow(e);
    sub->setWindowTitle(title);
    sub->show();
    return ui_.register_window(e);
  }
  Context& ctx_;
  ui::QtUi& ui_;
  QMdiArea* area_;
};

class QtDialogsTest : public DialogueTest {
 protected:
  QtDialogsTest() {
    app();
    main.setWindowTitle("WinKQ");
    for (const char* m : {"&File", "&Browse", "&Report", "&Miscellaneous", "&Command", "&Settings"})
      main.menuBar()->addMenu(m);
    main.setCentralWidget(area);
    auto* dock = new QDockWidget("Messages", &main);
    dock->setWidget(messages);
    main.addDockWidget(Qt::BottomDockWidgetArea, dock);
    main.resize(1000, 700);
    main.show();
    // The handle returned here goes into the rect facts below, so the task window has to be
    // registered first.
    task = qt.set_task_window(&main);
    qt.set_message_window(messages);
    qt.set_shell_windows(&shell);
    ctx.ui = &qt;
    // Fixed rectangles of 1000 by 700 make the dialog positions checked in the tests predictable.
    ctx.state.screencfg.add(state::rect{"task", task, {0, 0, 1000, 700}});
    ctx.state.screencfg.add(state::rect{"screen", task, {0, 0, 1000, 700}});
    ctx.state.screencfg.add(state::rect{"toolbar", task, {0, 0, 1000, 28}});
    ctx.dialogue.dialogs = &dialogs;
  }
  ~QtDialogsTest() override {
    // A bar closes before its task window goes.
    for (auto* bar : main.findChildren<qt::CommandBarDialog*>()) delete bar;
    // No event loop runs here to carry out deleteLater calls, so the pending deletions are
    // delivered by hand while the windows and the context still exist.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ctx.dialogue.dialogs = nullptr;
    // The base fixture outlives this class's members, so the context must not keep pointing at qt.
    ctx.ui = &ui;
  }

  // Members are built in the order of declaration, before the constructor body, so this one has to
  // precede every widget below.
  QApplication& app_ = app();  // before any widget
  ui::QtUi qt;
  QMainWindow main;
  // This and the message editor become children of the main window in the constructor, which then
  // deletes them.
  QMdiArea* area = new QMdiArea;
  QPlainTextEdit* messages = new QPlainTextEdit;
  // Takes qt and area, so it is declared after both.
  StandInShell shell{ctx, qt, area};
  qt::QtDialogs dialogs;
  ui::winhandle task;
};

TEST_F(QtDialogsTest, UnknownWordButtonsPlaceAndHelp) {
  int help_kept_open = -1;
  QPoint at;
  on_next_modal([&](QWidget* w) {
    EXPECT_EQ(w->objectName(), "kq_unknown_word");
    EXPECT_EQ(w->windowTitle(), "Unknown word");
    // Wide enough for its caption in a window manager's title bar.
    QFont bold = w->font();
    bold.setBold(true);
    EXPECT_GT(w->width(), QFontMetrics(bold).horizontalAdvance(w->windowTitle()) + 100);
    EXPECT_EQ(button(w, 1)->text(), "&Add word to dictionary");
    EXPECT_EQ(button(w, 2)->text(), "&Continue dialogue");
    EXPECT_TRUE(button(w, 1)->isDefault());
    at = w->frameGeometry().topLeft();
    // Help must leave the dialog open. Its visibility is noted before button 1 closes it, as the
    // outer test can look only after the modal call has returned.
    button(w, 3)->click();
    help_kept_open = w->isVisible() ? 1 : 0;
    button(w, 1)->click();
  });
  EXPECT_EQ(dialogs.unknown_word(ctx, task, "zork"), 1);
  EXPECT_EQ(help_kept_open, 1);
  EXPECT_EQ(at, QPoint(200, 70));
  // Escape gives the same answer as button 2, "Continue dialogue".
  on_next_modal([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
  EXPECT_EQ(dialogs.unknown_word(ctx, task, "zork"), 2);
}

TEST_F(QtDialogsTest, CheckFormsListsTheLines) {
  QStringList shown;
  QPoint at;
  on_next_modal([&](QWidget* w) {
    EXPECT_EQ(w->windowTitle(), "Check forms");
    auto* list = w->findChild<QListWidget*>("kq_check_forms_list");
    for (int i = 0; i < list->count(); ++i) shown << list->item(i)->text();
    EXPECT_EQ(button(w, 1)->text(), "&Yes");
    at = w->frameGeometry().topLeft();
    button(w, 2)->click();
  });
  EXPECT_EQ(dialogs.check_forms(ctx, task, {"zork   n([])", "1  zork  n_chars(\"singular\")"}), 2);
  EXPECT_EQ(shown, (QStringList{"zork   n([])", "1  zork  n_chars(\"singular\")"}));
  EXPECT_EQ(at, QPoint(13, 70));  // 1000/80 = 12.5 away from zero
}

TEST_F(QtDialogsTest, InputLineOkAndCancel) {
  on_next_modal([](QWidget* w) {
    EXPECT_EQ(w->windowTitle(), "Add word");
    EXPECT_EQ(w->findChild<QLabel*>("kq_input_prompt")->text(), "Edit word>> ");
    button(w, 1)->click();
  });
  // OK without an edit returns the initial text.
  EXPECT_EQ(dialogs.input_line(ctx, task, "Add word", "Edit word>> ", "zork"), "zork");
  on_next_modal([](QWidget* w) {
    w->findChild<QLineEdit*>("kq_input_field")->setText("zorkel");
    button(w, 3)->click();  // Help: nothing
    button(w, 2)->click();
  });
  // Cancel gives an empty string and drops the edit, so "zorkel" is lost.
  EXPECT_EQ(dialogs.input_line(ctx, task, "Add word", "Edit word>> ", "zork"), "");
  on_next_modal([](QWidget* w) {
    w->findChild<QLineEdit*>("kq_input_field")->setText("zorkel");
    // Enter in the field acts as OK, so the edited text comes back.
    QTest::keyClick(w->findChild<QLineEdit*>("kq_input_field"), Qt::Key_Return);
  });
  EXPECT_EQ(dialogs.input_line(ctx, task, "Correct form", "Edit word>> ", "zork"), "zorkel");
}

TEST_F(QtDialogsTest, TraceDialogContinueAndBreak) {
  // The trace dialog is not modal: the call returns at once and the test can press the buttons
  // directly, without on_next_modal.
  ASSERT_TRUE(dlg_continue_Create1(ctx));
  qt::TraceDialog* t = dialogs.trace();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->windowTitle(), "   Trace");
  EXPECT_FALSE(t->isModal());
  EXPECT_TRUE(step_dialog_open(ctx));
  ASSERT_TRUE(dlg_continue_Create1(ctx));
  EXPECT_EQ(dialogs.trace(), t);  // no second dialog
  // Set by hand to stand for a prover waiting for a click. Both buttons clear it; Break also
  // requests the break, closes the dialog and removes its flag fact.
  ctx.prover.wait_click_flag = 1;
  button(t, 1)->click();
  EXPECT_EQ(ctx.prover.wait_click_flag, 0);
  EXPECT_TRUE(t->isVisible());
  ctx.prover.wait_click_flag = 1;
  button(t, 2)->click();
  EXPECT_EQ(ctx.prover.wait_click_flag, 0);
  EXPECT_TRUE(qt.break_requested());
  EXPECT_FALSE(dialogs.trace_open());
  EXPECT_FALSE(ctx.dialogue.facts.has<dlg_continue_flag>());
  // The next trace line opens a new dialog before the old one is deleted.
  ASSERT_TRUE(dlg_continue_Create1(ctx));
  // The old dialog is still awaiting deletion, so the two addresses must differ.
  EXPECT_NE(dialogs.trace(), t);
  // Now the old dialog is really deleted, and that must not take away the flag fact belonging to
  // the new one.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(ctx.dialogue.facts.has<dlg_continue_flag>());
  rmv_continue_dlog(ctx);
  // The loop's end closes a dialog that is open.
  ASSERT_TRUE(dlg_continue_Create1(ctx));
  rmv_continue_dlog(ctx);
  EXPECT_FALSE(dialogs.trace_open());
  EXPECT_FALSE(ctx.dialogue.facts.has<dlg_continue_flag>());
}

TEST_F(QtDialogsTest, CommandBarOpensRunsAndCloses) {
  shell.command_text = "the dog likes the cat.";
  // QPointer turns null when the bar is deleted, which is how the test later sees that it is gone.
  QPointer<qt::CommandBarDialog> bar = qt::dlg_command_Create(ctx, &main);
  ASSERT_TRUE(bar);
  EXPECT_EQ(bar->windowTitle(), "Command");
  EXPECT_FALSE(bar->isModal());
  EXPECT_TRUE(bar->findChild<QPushButton*>("kq_bar_go")->isDefault());
  EXPECT_TRUE(bar->font().family() == "Times New Roman" || bar->font().styleHint() == QFont::Serif);
  EXPECT_TRUE(main.isMaximized() || main.windowState() & Qt::WindowMaximized);
  for (QAction* a : main.menuBar()->actions()) {
    const bool kept = a->text() == "&Command" || a->text() == "&Settings";
    EXPECT_EQ(a->isEnabled(), kept) << a->text().toStdString();
  }
  EXPECT_EQ(area->subWindowList().size(), 3);
  // The command window's text reaches the reactor as a sentence.
  qt::press_go(bar);
  EXPECT_EQ(reactor.texts(), std::vector<std::string>{"the dog likes the cat."});
  QApplication::processEvents();  // the message window shows its text at the next turn
  EXPECT_TRUE(messages->toPlainText().contains("Accepted."));
  // Exit while a dialogue runs keeps the bar.
  ctx.dialogue.facts.add(noexit_flag{});
  bar->findChild<QPushButton*>("kq_bar_exit")->click();
  EXPECT_TRUE(bar);
  ctx.dialogue.facts.remove_all<noexit_flag>();
  bar->findChild<QPushButton*>("kq_bar_exit")->click();
  QApplication::processEvents();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(bar);
  for (QAction* a : main.menuBar()->actions()) EXPECT_TRUE(a->isEnabled());
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(area->subWindowList().isEmpty());
  EXPECT_FALSE(ctx.state.main.first<state::comm_flag>());
}

// KQ_SCREENSHOT=FILE (under Xvfb, not offscreen): the bar with the Unknown
// word and the Check forms dialogs open, grabbed from the screen.
TEST_F(QtDialogsTest, Screenshot) {
  const char* file = std::getenv("KQ_SCREENSHOT");
  if (!file) GTEST_SKIP() << "KQ_SCREENSHOT not set";
  QPointer<qt::CommandBarDialog> bar = qt::dlg_command_Create(ctx, &main);
  on_next_modal([&](QWidget* w) {  // Unknown word
    w->move(520, 300);  // beside the Check forms list, for the picture
    // The delay lets the event loop of Unknown word run on, so the dialog is painted at its new
    // place before the second one opens.
    QTimer::singleShot(300, [&, w] {
      // Set up before check_forms blocks. The timer cannot fire until that dialog's loop runs, so
      // the modal widget it finds is Check forms and not Unknown word.
      on_next_modal([&](QWidget* check) {  // Check forms over it
        QTimer::singleShot(500, [&, check] {
          QApplication::primaryScreen()->grabWindow(0).save(file);
          button(check, 1)->click();
        });
      });
      ctx.dialogue.chkfrm.remove_all<chkfrmdlg_data>();
      // Gives chkfrmdlg_lines a word to build its list from.
      ctx.dialogue.chkfrm.add(chkfrmdlg_data{"zork", lexicon::part{lexicon::part_n{}}});
      dialogs.check_forms(ctx, task, chkfrmdlg_lines(ctx));
      // Reached once Check forms has been answered; this click ends the outer dialog and lets
      // unknown_word return.
      button(w, 2)->click();
    });
  });
  dialogs.unknown_word(ctx, task, "zork");
  if (bar) bar->close();
}

}  // namespace
}  // namespace kq::dialogue::testing
