#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QEnterEvent>
#include <QFileDialog>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QTextBlock>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <filesystem>
#include <fstream>
#include <chrono>
#include <functional>
#include <iterator>
#include <vector>

#include "task_window_fixture.h"
#include "qt_test_app.h"
#include "../../support/resident.h"
#include "shell/ids.h"
#include "shell/menus.h"
#include "shell/qt/editor_window.h"
#include "dialogue/qt/command_bar_dialog.h"
#include "dialogue/qt/dialogs_qt.h"
#include "dialogue/dialogue.h"
#include "dialogue/dialogue_state.h"
#include "dialogue/peer.h"
#include "platform/net/layer.h"
#include "shell/qt/task_window.h"
#include "shell/shell.h"
#include "startup/startup.h"
#include "state/draw_facts.h"
#include "state/state.h"

namespace kq::shell::qt {
namespace {

namespace fsys = std::filesystem;
using ui::testing::on_next_modal;

class TaskWindowTest : public testing::TaskWindowFixture {
 protected:
  void SetUp() override {
    open_window("kq_shell_qt_");
    open_shell(neighbours);
    start_window();
  }
  void TearDown() override { close_window(); }
  std::string path(const std::string& name) const { return (dir / name).string(); }
  std::string read(const std::string& name) const {
    std::ifstream in(path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // The Description window, once the dialogue has opened it.
  EditorWindow* description_window() const {
    auto txt = shell->ctx().state.main.first<state::txt_flag>();
    return txt ? task->editor_window(txt->win) : nullptr;
  }
  EditorWindow* open_editor() {
    task->action(id::editor)->trigger();
    return task->editor_window(task->active_editor());
  }
  // Answers the next file dialog with `file` ("" cancels) and gives its title.
  void answer_file(const std::string& file, QString* title) {
    on_next_modal([file, title](QWidget* w) {
      auto* dlg = qobject_cast<QFileDialog*>(w);
      if (title) *title = w->windowTitle();
      if (dlg == nullptr || file.empty()) {
        static_cast<QDialog*>(w)->reject();
        return;
      }
      dlg->selectFile(QString::fromStdString(file));
      static_cast<QDialog*>(dlg)->accept();
    });
  }

  StandInNeighbours neighbours;
};

TEST_F(TaskWindowTest, MenuItemsCaptionsAndCheckMarks) {
  EXPECT_EQ(task->windowTitle(), "WinKQ");
  for (const MenuRow& row : task_menu()) {
    if (row.kind != MenuRow::item) continue;
    QAction* a = task->action(row.id);
    ASSERT_NE(a, nullptr) << row.id;
    EXPECT_TRUE(a->isEnabled()) << row.id;
  }
  EXPECT_EQ(task->action(id::new_database)->text(), "&New database\tF7");
  EXPECT_EQ(task->menuBar()->actions().size(), 6);
  // The shipped screen.cfg turns Indexing on: its item starts checked.
  EXPECT_TRUE(task->action(id::indexing)->isChecked());
  EXPECT_FALSE(task->action(id::remember_windows)->isChecked());
  task->action(id::indexing)->trigger();
  EXPECT_FALSE(task->action(id::indexing)->isChecked());
  EXPECT_FALSE(shell->ctx().state.screencfg.has<state::indexing_flag>());
  // A cancelled script dialog leaves Simplified start unchecked.
  answer_file("", nullptr);
  task->action(id::simplified_start)->trigger();
  EXPECT_FALSE(task->action(id::simplified_start)->isChecked());
  task->action(id::packed)->trigger();
  EXPECT_TRUE(task->action(id::packed)->isChecked());
  task->action(id::unpacked)->trigger();
  EXPECT_FALSE(task->action(id::packed)->isChecked());
  EXPECT_TRUE(task->action(id::unpacked)->isChecked());
}

TEST_F(TaskWindowTest, ToolbarTooltipsAndHelpLine) {
  QToolBar* tb = task->tool_bar();
  std::vector<QAction*> buttons;
  for (QAction* a : tb->actions())
    if (!a->isSeparator()) buttons.push_back(a);
  ASSERT_EQ(buttons.size(), 9u);
  EXPECT_EQ(buttons.front()->toolTip(), "New");
  EXPECT_EQ(buttons.back()->toolTip(), "Help");
  QLabel* help = task->help_field();
  EXPECT_EQ(help->width(), 452);
  EXPECT_EQ(help->font().pointSize(), 10);
  QWidget* first = tb->widgetForAction(buttons.front());
  QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
  QApplication::sendEvent(first, &enter);
  EXPECT_EQ(help->text(), "New file");
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(first, &leave);
  EXPECT_EQ(help->text(), "");
  QApplication::sendEvent(tb->widgetForAction(buttons.back()), &enter);
  EXPECT_EQ(help->text(), "Help");
}

TEST_F(TaskWindowTest, AcceleratorsGoToTheActiveEditorFirst) {
  QString title;
  answer_file("", &title);
  shell->accelerator("F7", task->active_editor());
  EXPECT_EQ(title, "New database");
  EditorWindow* ed = open_editor();
  ASSERT_NE(ed, nullptr);
  EXPECT_EQ(ed->windowTitle(), "Editor");
  answer_file("", &title);
  shell->accelerator("F7", task->active_editor());
  EXPECT_EQ(title, "New text");
  // Help > About from the editor's menu goes to the task window... (ids it lacks)
  EXPECT_EQ(shell->win_editor_eh(ed->handle(), EditorEvent{EditorEvent::menu, 10147, {}}),
            Outcome::passed_on);
  // Exit is enabled in the separate editor only, Close never.
  EXPECT_TRUE(ed->action(id::ed_exit)->isEnabled());
  EXPECT_FALSE(ed->action(id::ed_close)->isEnabled());
}

TEST_F(TaskWindowTest, EditorOpenAndSaveKeepBytes) {
  EditorWindow* ed = open_editor();
  ASSERT_NE(ed, nullptr);
  {
    std::ofstream(path("in.txt"), std::ios::binary) << "caf\xe9 line\n";
  }
  answer_file(path("in.txt"), nullptr);
  ed->action(id::ed_open)->trigger();
  // Files are Windows-1251 bytes: 0xE9 is the Cyrillic short i.
  EXPECT_EQ(ed->edit()->toPlainText(), QString::fromUtf8("caf\u0439 line\n"));
  ed->edit()->moveCursor(QTextCursor::End);
  ed->edit()->insertPlainText(QString::fromUtf8("\u0436"));
  ed->action(id::ed_save)->trigger();
  EXPECT_EQ(read("in.txt"), "caf\xe9 line\n\xe6");
  EXPECT_FALSE(ed->edit()->document()->isModified());
  // Exit closes it; its rectangle is remembered under "editor".
  shell->ctx().state.screencfg.remove_all<state::rect>();
  shell->ctx().state.screencfg.add(state::rect{"editor", ed->handle(), {}});
  ed->action(id::ed_exit)->trigger();
  QApplication::processEvents();
  EXPECT_EQ(task->active_editor().id, 0u);
  auto r = shell->ctx().state.screencfg.first<state::rect>();
  ASSERT_TRUE(r);
  EXPECT_GT(r->area.right - r->area.left, 100);
}

TEST_F(TaskWindowTest, MessagesKeepTheLastHundredLines) {
  for (int i = 0; i < 150; ++i) qt_ui->write("\nline " + std::to_string(i));
  QApplication::processEvents();
  EXPECT_LE(task->messages()->document()->blockCount(), 100);
  EXPECT_TRUE(task->messages()->toPlainText().endsWith("line 149"));
}

TEST_F(TaskWindowTest, AboutBoxClosesOnOkOnly) {
  bool help_left_open = false;
  on_next_modal([&](QWidget* w) {
    auto* help = w->findChild<QPushButton*>("about_help");
    help->click();
    help_left_open = w->isVisible();
    w->findChild<QPushButton*>("about_ok")->click();
  });
  task->action(id::about)->trigger();
  EXPECT_TRUE(help_left_open);
}

TEST_F(TaskWindowTest, DialogueTypedAndAnswered) {
  task->action(id::dialogue)->trigger();
  auto comm = shell->ctx().state.main.first<state::comm_flag>();
  auto txt = shell->ctx().state.main.first<state::txt_flag>();
  ASSERT_TRUE(comm && txt);
  EditorWindow* command = task->editor_window(comm->win);
  ASSERT_NE(command, nullptr);
  EXPECT_EQ(command->windowTitle(), "Command");
  QTest::keyClicks(command->edit(), "John likes Mary. does John like Mary?");
  command->edit()->moveCursor(QTextCursor::Start);
  auto* go = task->findChild<QPushButton*>("kq_bar_go");
  ASSERT_NE(go, nullptr);
  go->click();
  QApplication::processEvents();
  const QString messages = task->messages()->toPlainText();
  EXPECT_TRUE(messages.contains("Accepted.")) << messages.toStdString();
  EXPECT_TRUE(messages.contains(" Yes.")) << messages.toStdString();
}

// Opens the command bar and runs `text` from its start with GO; gives the
// command editor.
EditorWindow* run_in_bar(TaskWindow& task, Shell& shell, const char* text) {
  task.action(id::dialogue)->trigger();
  auto comm = shell.ctx().state.main.first<state::comm_flag>();
  if (!comm) return nullptr;
  EditorWindow* command = task.editor_window(comm->win);
  QTest::keyClicks(command->edit(), text);
  command->edit()->moveCursor(QTextCursor::Start);
  task.findChild<QPushButton*>("kq_bar_go")->click();
  QApplication::processEvents();
  return command;
}

// Every answer of one question stays in Description, one line each in
// proof order; the next question's answers empty it once.
TEST_F(TaskWindowTest, DescriptionShowsEveryAnswerOfTheQuestion) {
  EditorWindow* command =
      run_in_bar(*task, *shell, "John likes Mary. Ann likes Mary. who likes Mary?");
  ASSERT_NE(command, nullptr);
  EditorWindow* description = description_window();
  ASSERT_NE(description, nullptr);
  EXPECT_EQ(description->windowTitle(), "Description");
  EXPECT_EQ(description->edit()->toPlainText(), " JOHN likes MARY.\n ANN likes MARY.\n");
  command->edit()->selectAll();
  QTest::keyClicks(command->edit(), "Bob likes Ann. who likes Ann?");
  command->edit()->moveCursor(QTextCursor::Start);
  task->findChild<QPushButton*>("kq_bar_go")->click();
  QApplication::processEvents();
  EXPECT_EQ(description->edit()->toPlainText(), " BOB likes ANN.\n");
}

// A question that writes no answer lines (a yes/no question) leaves
// Description as it was, and so does the next GO of one; the next who
// question's answers take its place.
TEST_F(TaskWindowTest, DescriptionKeptByAYesNoQuestion) {
  EditorWindow* command =
      run_in_bar(*task, *shell, "Tom likes Rita. Lisa likes Rita. who likes Rita? does Tom like Rita?");
  ASSERT_NE(command, nullptr);
  EditorWindow* description = description_window();
  ASSERT_NE(description, nullptr);
  EXPECT_TRUE(task->messages()->toPlainText().endsWith(" Yes.\nSet cursor in front of the sentence."))
      << task->messages()->toPlainText().toStdString();
  const QString both = " TOM likes RITA.\n LISA likes RITA.\n";
  EXPECT_EQ(description->edit()->toPlainText(), both);
  auto go_with = [&](const char* text) {
    command->edit()->selectAll();
    QTest::keyClicks(command->edit(), text);
    command->edit()->moveCursor(QTextCursor::Start);
    task->findChild<QPushButton*>("kq_bar_go")->click();
    QApplication::processEvents();
  };
  go_with("does Rita like Tom? is Tom any man?");
  EXPECT_EQ(description->edit()->toPlainText(), both);
  go_with("who likes Rita? does Lisa like Rita?");
  EXPECT_EQ(description->edit()->toPlainText(), both);
  go_with("Tom likes Ann. who likes Ann? does Tom like Rita?");
  EXPECT_EQ(description->edit()->toPlainText(), " TOM likes ANN.\n");
  // A calculation's answer takes their place too.
  go_with("Tom has 3 dollars. calculate #amount(@Y); Tom has @Y dollars. does Tom like Ann?");
  EXPECT_EQ(description->edit()->toPlainText(), " TOM has 3 dollars.\n");
}

// A message starts a line of its own: the note on characters Windows-1251
// lacks after the dialogue's last line.
TEST_F(TaskWindowTest, CharactersNotKeptAreToldOnALineOfTheirOwn) {
  EditorWindow* command = run_in_bar(*task, *shell, "John likes Mary.");
  ASSERT_NE(command, nullptr);
  command->edit()->moveCursor(QTextCursor::End);
  command->edit()->insertPlainText(QString::fromUtf8(" M\xC3\xBCller"));  // ü: not kept
  QApplication::processEvents();
  const std::string m = task->messages()->toPlainText().toStdString();
  EXPECT_NE(m.find("sentence.\n1 character here cannot be kept"), std::string::npos) << m;
}

// A peer sends 160 texts of 1 MiB, each too long to be read: the program's
// memory stays within 50 MB of what it was before them, the message window
// shows each cut, and a GO right after is answered.
TEST_F(TaskWindowTest, AFloodOfLongTextsLeavesTheWindowAnswering) {
  kq::Context& ctx = shell->ctx();
  dialogue::set_framing(ctx, net::Framing::nullterminated);
  ASSERT_TRUE(dialogue::inetmsg_open(ctx, "server", "", 0));
  auto* peer = dialogue::peer_sessions(ctx);
  ASSERT_NE(peer, nullptr);
  net::MessageLayer remote(*qt_ui);
  const auto c = remote.connect("127.0.0.1", peer->listening_port(), nullptr,
                                {net::msglay_sndstr{net::SendStr::nullterminated}});
  auto pump_until = [&](const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
  };
  auto shows = [&](const std::string& text) {
    return qt_ui->message_text().find(text) != std::string::npos;
  };
  ASSERT_TRUE(pump_until([&] { return shows("Server: e_connect("); }));
  put(ctx.dialogue.facts, dialogue::inet_protocol{"natural"});
  const long start = test::resident_kb();
  ASSERT_GT(start, 0);
  long most = start;
  for (int i = 0; i < 160; ++i) {
    std::string text = "Zed likes " + std::to_string(i) + " ";
    text.resize(net::kMaxFrame - 1, 'q');
    remote.write_str(c, text);
    // Its line and the answer after it are the window's last lines.
    const QString head = QString::fromStdString(text.substr(0, 20));
    ASSERT_TRUE(pump_until([&] {
      const QTextBlock last = task->messages()->document()->lastBlock();
      return last.text() == dialogue::kSentenceTooLong.data() &&
             last.previous().text().contains(head);
    })) << "text " << i;
    most = std::max(most, test::resident_kb());
  }
  const std::string shown = "Zed likes 159 qqq" +
                            std::string(dialogue::kShownReceived - 17, 'q') + "... (" +
                            std::to_string(net::kMaxFrame - 1) + " characters)\n" +
                            std::string(dialogue::kSentenceTooLong);
  EXPECT_TRUE(shows(shown));
  EXPECT_LT(most - start, 50 * 1024 + test::sanitizer_slack_kb()) << "from " << start << " kB";
  EXPECT_LE(task->messages()->document()->blockCount(), 100);
  EXPECT_LT(task->messages()->document()->characterCount(), 100 * 1024);

  EditorWindow* command = run_in_bar(*task, *shell, "John likes Mary. does John like Mary?");
  ASSERT_NE(command, nullptr);
  EXPECT_TRUE(task->messages()->toPlainText().contains(
      dialogue::kSentenceTooLong.data() + QString("\nAccepted.\n Yes.")))
      << task->messages()->toPlainText().right(300).toStdString();
  dialogue::inetmsg_close(ctx);
}

// An unknown word in the peer's text opens no dialog in the window: its
// line goes to Messages and to the peer.
TEST_F(TaskWindowTest, AnUnknownWordOfThePeerOpensNoDialog) {
  kq::Context& ctx = shell->ctx();
  dialogue::set_framing(ctx, net::Framing::nullterminated);
  ASSERT_TRUE(dialogue::inetmsg_open(ctx, "server", "", 0));
  auto* peer = dialogue::peer_sessions(ctx);
  ASSERT_NE(peer, nullptr);
  net::MessageLayer remote(*qt_ui);
  std::vector<std::string> answers;
  const auto c = remote.connect(
      "127.0.0.1", peer->listening_port(),
      [&](net::Session, const net::msglay_event& ev) {
        if (auto* r = ev.get_if<net::e_readstr>()) answers.push_back(r->text);
      },
      {net::msglay_sndstr{net::SendStr::nullterminated},
       net::msglay_rcv{net::Receive::untilnull_str}});
  auto pump_until = [&](const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
  };
  ASSERT_TRUE(pump_until(
      [&] { return qt_ui->message_text().find("Server: e_connect(") != std::string::npos; }));
  put(ctx.dialogue.facts, dialogue::inet_protocol{"natural"});
  // Every modal box that opens is noted and closed.
  QStringList boxes;
  QTimer watch;
  watch.setInterval(5);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    QWidget* w = QApplication::activeModalWidget();
    if (w == nullptr || !w->isVisible()) return;
    boxes << w->windowTitle();
    if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
    else w->close();
  });
  watch.start();
  remote.write_str(c, "Zed likes blorf.");
  ASSERT_TRUE(pump_until([&] { return !answers.empty() || !boxes.isEmpty(); }));
  EXPECT_TRUE(boxes.isEmpty()) << boxes.join(", ").toStdString();
  EXPECT_EQ(answers, std::vector<std::string>{"#msg(\">> Unknown word: blorf\")"});
  EXPECT_TRUE(task->messages()->toPlainText().contains(">> Unknown word: blorf"));
  watch.stop();
  dialogue::inetmsg_close(ctx);
}

// Where a line of the message window shows, in the document area.
QRect line_in_area(ui::MessageWindow* m, QMdiArea* area, const QString& line) {
  QTextCursor c = m->document()->find(line);
  if (c.isNull()) return {};
  QRect r = m->cursorRect(c);
  r.setLeft(0);
  r.setRight(m->fontMetrics().horizontalAdvance(line));
  return QRect(m->viewport()->mapTo(area->viewport(), r.topLeft()), r.size());
}

TEST_F(TaskWindowTest, MessageWindowStaysBeneathAndShowsTheAnswers) {
  EditorWindow* command = run_in_bar(*task, *shell, "John likes Mary. does John like Mary?");
  ASSERT_NE(command, nullptr);
  QMdiArea* area = task->mdi_area();
  auto* messages = task->findChild<QMdiSubWindow*>("messages");
  ASSERT_NE(messages, nullptr);
  auto bottom = [&] { return area->subWindowList(QMdiArea::StackingOrder).front(); };
  // A click into it, its activation, a raise: it goes back beneath.
  QTest::mouseClick(task->messages()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
  QApplication::processEvents();
  EXPECT_EQ(bottom(), messages);
  area->setActiveSubWindow(messages);
  messages->raise();
  QApplication::processEvents();
  EXPECT_EQ(bottom(), messages);
  EXPECT_EQ(area->subWindowList(QMdiArea::StackingOrder).size(), 4);
  // The answers stand where no window placed over it covers them.
  for (const QString& line : {QString("Accepted."), QString(" Yes.")}) {
    const QRect at = line_in_area(task->messages(), area, line);
    ASSERT_FALSE(at.isNull()) << line.toStdString();
    EXPECT_TRUE(area->viewport()->rect().contains(at)) << line.toStdString();
    for (QMdiSubWindow* w : area->subWindowList()) {
      if (w == messages || !w->isVisible()) continue;
      EXPECT_FALSE(w->geometry().intersects(at))
          << line.toStdString() << " under " << w->windowTitle().toStdString();
    }
  }
}

// The message window fills the document area whatever changed its size (the
// bars shown after the start, maximise and restore, the user's resizing),
// and its newest line stays in view, also when the lines fill the window.
TEST_F(TaskWindowTest, NewestMessageShowsInTheWindowAsItStands) {
  QMdiArea* area = task->mdi_area();
  auto* messages = task->findChild<QMdiSubWindow*>("messages");
  ASSERT_NE(messages, nullptr);
  ui::MessageWindow* m = task->messages();
  const auto maximise_and_restore = [&] {
    task->maximise();
    QApplication::processEvents();
    task->restore();
  };
  const struct {
    const char* after;
    int lines;
    std::function<void()> change;
  } cases[] = {
      {"the start", 3, [] {}},
      {"maximise and restore", 3, maximise_and_restore},
      {"the user making it smaller", 3, [&] { task->resize(700, 420); }},
      {"the user making it larger", 3, [&] { task->resize(1100, 760); }},
      {"a full window maximised and restored", 150, maximise_and_restore},
      {"a full window made smaller", 3, [&] { task->resize(800, 360); }},
      {"a full window made larger", 3, [&] { task->resize(1000, 700); }},
  };
  int n = 0;
  for (const auto& c : cases) {
    QString newest;
    for (int i = 0; i < c.lines; ++i) {
      newest = QString("Import: %1 records stored.").arg(++n);
      qt_ui->write("\n" + newest.toStdString());
    }
    QApplication::processEvents();
    c.change();
    QApplication::processEvents();
    EXPECT_TRUE(messages->geometry() == area->viewport()->rect())
        << c.after << ": the message window " << messages->height() << " high, the area "
        << area->viewport()->height();
    const QRect at = line_in_area(m, area, newest);
    ASSERT_FALSE(at.isNull()) << c.after;
    EXPECT_TRUE(area->viewport()->rect().contains(at))
        << c.after << ": the line at y " << at.top() << ".." << at.bottom() << ", the area "
        << area->viewport()->height() << " high";
    EXPECT_TRUE(m->viewport()->rect().contains(m->cursorRect(m->document()->find(newest))))
        << c.after;
  }
  // Lines scrolled back to stay where the user put them.
  m->verticalScrollBar()->setValue(0);
  task->resize(900, 500);
  QApplication::processEvents();
  EXPECT_EQ(m->verticalScrollBar()->value(), 0);
}

TEST_F(TaskWindowTest, MaximisedAndRestoredTheWindowHasItsRectangleBack) {
  task->setGeometry(30, 86, 600, 400);
  QApplication::processEvents();
  const QRect before = task->geometry();
  task->maximise();
  QApplication::processEvents();
  EXPECT_NE(task->geometry(), before);
  EXPECT_TRUE(task->maximised(task->task_window()));
  task->restore();
  QApplication::processEvents();
  EXPECT_EQ(task->geometry(), before);
  EXPECT_FALSE(task->maximised(task->task_window()));
}

QRect as_qrect(const rct& r) { return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)); }

// The start records the windows as they are shown: the bars in place (Qt
// shows a bar only at the next turn of the event loop unless told to) and
// the document area between them. SetUp runs no event loop after start().
TEST_F(TaskWindowTest, StartRecordsTheRectanglesOfTheWindowAsShown) {
  const auto& cfg = shell->ctx().state.screencfg;
  auto recorded = [&](const char* key) {
    return cfg.first<state::rect>([&](const state::rect& r) { return r.key == key; });
  };
  const auto toolbar = recorded("toolbar"), help = recorded("help"), client = recorded("task");
  ASSERT_TRUE(toolbar && help && client);
  QApplication::processEvents();
  EXPECT_TRUE(task->tool_bar()->isVisible() && task->statusBar()->isVisible());
  for (const auto& r : {*toolbar, *help})
    EXPECT_EQ(as_qrect(r.area), as_qrect(*task->outer_rect(r.win))) << r.key;
  EXPECT_GT(toolbar->area.bottom - toolbar->area.top, 0);
  EXPECT_GT(help->area.bottom - help->area.top, 0);
  EXPECT_EQ(as_qrect(client->area), task->mdi_area()->viewport()->rect());
}

// The command bar's maximise and restore take effect at once, so that the
// windows placed next (before any event loop runs) find the final area.
TEST_F(TaskWindowTest, CommandBarMaximisesAndRestoresAtOnce) {
  QApplication::processEvents();
  const QRect normal = task->geometry();
  dialogue::qt::QtBarHost host(*qt_ui, task.get());
  host.maximise_task();
  const QSize at_once = task->mdi_area()->viewport()->size();
  EXPECT_TRUE(host.task_maximised());
  QApplication::processEvents();
  EXPECT_EQ(at_once, task->mdi_area()->viewport()->size());
  EXPECT_NE(task->geometry(), normal);
  host.restore_task();
  EXPECT_EQ(task->geometry(), normal);
  QApplication::processEvents();
  EXPECT_EQ(task->geometry(), normal);
  EXPECT_FALSE(host.task_maximised());
}

// The Text and Description windows of the command bar are the two halves
// of the maximised area: the same top and bottom, whatever the timing.
TEST_F(TaskWindowTest, CommandBarWindowsAreHalvesOfTheMaximisedArea) {
  task->action(id::dialogue)->trigger();
  auto obj = shell->ctx().state.main.first<state::obj_flag>();
  auto txt = shell->ctx().state.main.first<state::txt_flag>();
  ASSERT_TRUE(obj && txt);
  const QRect text = task->editor_window(obj->win)->geometry();
  const QRect descr = task->editor_window(txt->win)->geometry();
  EXPECT_EQ(text.top(), descr.top());
  EXPECT_EQ(text.bottom(), descr.bottom());
  QApplication::processEvents();
  const int h = task->mdi_area()->viewport()->height();
  EXPECT_NEAR(text.bottom() + 1 - task->metrics().frame_y, h - h / 2.3, 1.0);
}

// The command bar's bottom edge lies a hundredth of the height above the
// toolbar's bottom edge (the task window's client area starts below its
// menu bar, the message window at the top of the document area): no
// editor's title or menu lies under it, the Command editor maximised too.
TEST_F(TaskWindowTest, CommandBarLiesOverTheToolbarNotOverTheEditors) {
  task->action(id::dialogue)->trigger();
  QApplication::processEvents();
  QWidget* bar = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == "kq_command_bar" && w->isVisible()) bar = w;
  ASSERT_NE(bar, nullptr);
  const QRect frame = bar->frameGeometry();
  QWidget* area = task->mdi_area()->viewport();
  const int area_top = area->mapToGlobal(QPoint(0, 0)).y();
  const int client_top = task->geometry().top() + task->menuWidget()->height();
  const double h = task->geometry().height() - task->menuWidget()->height();
  const int th = task->tool_bar()->height();
  EXPECT_NEAR(frame.top() + frame.height(), client_top + th - h / 100, 1.0);
  EXPECT_LE(frame.top() + frame.height(), area_top);
  auto obj = shell->ctx().state.main.first<state::obj_flag>();
  auto comm = shell->ctx().state.main.first<state::comm_flag>();
  ASSERT_TRUE(obj && comm);
  EditorWindow* text = task->editor_window(obj->win);
  EXPECT_GE(text->mapToGlobal(QPoint(0, 0)).y(), frame.top() + frame.height());
  EditorWindow* command = task->editor_window(comm->win);
  command->showMaximized();
  QApplication::processEvents();
  EXPECT_GE(command->mapToGlobal(QPoint(0, 0)).y(), frame.top() + frame.height());
  EXPECT_EQ(bar->frameGeometry(), frame);
}

bool has_red(const QImage& img) {
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      const QColor c = img.pixelColor(x, y);
      if (c.alpha() > 0 && c.red() > 200 && c.green() < 60 && c.blue() < 60) return true;
    }
  return false;
}

TEST_F(TaskWindowTest, DrawingGoesIntoTheObjectEditorWindow) {
  ASSERT_NE(run_in_bar(*task, *shell,
                       "Mary likes John if #draw(\"rectangle\", \"red\", 10, 10, 60, 40). "
                       "does Mary like John?"),
            nullptr);
  EXPECT_TRUE(task->messages()->toPlainText().contains(" Yes."));
  auto obj = shell->ctx().state.main.first<state::obj_flag>();
  ASSERT_TRUE(obj);
  EditorWindow* text = task->editor_window(obj->win);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->windowTitle(), "Text");
  ASSERT_NE(text->canvas(), nullptr);
  EXPECT_EQ(qt_ui->canvas(obj->win), text->canvas());
  EXPECT_TRUE(has_red(text->canvas()->image()));
  // Shown over the text, and again after the window was covered.
  EXPECT_TRUE(has_red(text->edit()->grab().toImage()));
  text->edit()->viewport()->update();
  QApplication::processEvents();
  EXPECT_TRUE(has_red(text->grab().toImage()));
  // The default scale is the Text window's: the rectangle's lower-left
  // corner (10, 10) stands a tenth of its height above its bottom edge.
  auto s = shell->ctx().draw.first<graphics::dr_scale>();
  ASSERT_TRUE(s);
  EXPECT_EQ(s->height, qt_ui->client_rect(obj->win)->bottom);
  // Another editor (the command editor) takes none.
  EXPECT_EQ(qt_ui->canvas(shell->ctx().state.main.first<state::comm_flag>()->win), nullptr);
}

}  // namespace
}  // namespace kq::shell::qt
