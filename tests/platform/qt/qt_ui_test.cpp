/*
 * Drives QtUi through real Qt widgets and checks what its callers get back. Text goes in and out
 * as CP1251 bytes, while the widgets hold Unicode. The dialog calls block, so each test first
 * leaves an action with on_next_modal, which runs inside the dialog's own event loop and ends it;
 * without one, the call would not return. Further tests cover timers, the restricted pump that
 * lets only a break through, sockets served from the same loop, wait cursors and window handles.
 */
#include "platform/qt/qt_ui.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QInputDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QKeyEvent>
#include <QMouseEvent>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "platform/net/layer.h"
#include "platform/qt/cp1251.h"
#include "platform/qt/message_window.h"
#include "qt_test_app.h"

namespace kq::ui {
namespace {

using testing::on_next_modal;

// The member ui_ is built before the constructor body calls app(), so QtUi's constructor must do
// without a QApplication when the first test runs. It is declared after task_ and therefore
// destroyed before the window it was given.
class QtUiTest : public ::testing::Test {
 protected:
  QtUiTest() {
    testing::app();
    task_ = std::make_unique<QMainWindow>();
    task_->resize(640, 480);
    task_->show();
    ui_.set_task_window(task_.get());
  }
  std::unique_ptr<QMainWindow> task_;
  QtUi ui_;
};

// Presses the button of a message box by its caption.
void press(QWidget* w, const QString& caption) {
  auto* box = qobject_cast<QMessageBox*>(w);
  ASSERT_NE(box, nullptr);
  for (QAbstractButton* b : box->buttons()) {
    if (b->text() == caption) {
      b->click();
      return;
    }
  }
  ADD_FAILURE() << "no button " << caption.toStdString();
  // Ends the dialog even when the caption is not found, so that the test fails instead of hanging
  // in the dialog's loop.
  box->reject();
}

TEST_F(QtUiTest, MessageWindowTakesBytesAndGivesThemBack) {
  // Text written while there is no window must be held and then handed to the window once it is
  // set.
  ui_.write("kept before the window\n");
  MessageWindow window;
  ui_.set_message_window(&window);
  ui_.write("\xCF\xF0\xE8\xE2\xE5\xF2");
  ui_.message_append(" and more");
  EXPECT_EQ(ui_.message_text(), "kept before the window\n\xCF\xF0\xE8\xE2\xE5\xF2 and more");
  EXPECT_EQ(window.toPlainText(), QString::fromUtf8("kept before the window\nПривет and more"));
  EXPECT_TRUE(window.isReadOnly());
  ui_.message_clear();
  EXPECT_EQ(ui_.message_text(), "");
}

// The message window keeps its last lines and at most a MiB of text, in
// every state: before it exists, while its text waits to be shown, and
// once shown, whatever window is given.
TEST_F(QtUiTest, TheMessageWindowKeepsABoundedHistoryInEveryState) {
  std::string lines, last;
  for (int i = 0; i < 150; ++i) lines += "line " + std::to_string(i) + "\n";
  for (int i = 150 - static_cast<int>(kMessageWindowLines) + 1; i < 150; ++i)
    last += "line " + std::to_string(i) + "\n";
  ui_.write("before\n");
  ui_.write(lines);
  EXPECT_EQ(ui_.message_text(), last);  // kept before the window
  QPlainTextEdit window;
  ui_.set_message_window(&window);
  EXPECT_EQ(ui_.message_text(), last);
  EXPECT_EQ(window.document()->blockCount(), static_cast<int>(kMessageWindowLines));
  ui_.write("shown\n");
  // Letting the events run puts the text on the screen, so the next write meets a window that
  // already shows something.
  QApplication::processEvents();
  ui_.write(lines);  // waits to be shown
  EXPECT_EQ(ui_.message_text(), last);
  for (int i = 0; i < 150; ++i) {
    ui_.write("one " + std::to_string(i) + "\n");
    QApplication::processEvents();
  }
  EXPECT_EQ(window.document()->blockCount(), static_cast<int>(kMessageWindowLines));
  EXPECT_EQ(window.document()->firstBlock().text(), "one 51");

  // A single line longer than the byte limit keeps its tail; the short line before it is pushed
  // out whole.
  const std::string longest(kMessageWindowBytes + 10, 'q');
  ui_.write("a line\n" + longest);
  QApplication::processEvents();
  EXPECT_EQ(ui_.message_text(), std::string(kMessageWindowBytes, 'q'));
  ui_.write("x\n");
  QApplication::processEvents();
  // The new text is three bytes over the limit, so the cut falls inside the long line. As a line
  // break follows, the rest of the cut line goes too and only "end" stays.
  ui_.write(longest.substr(0, kMessageWindowBytes - 1) + "\nend");
  QApplication::processEvents();
  EXPECT_EQ(ui_.message_text(), "end");
}

// A message starts a line of its own: before the window exists, while its
// text waits to be shown, and once it is shown.
TEST_F(QtUiTest, AMessageStartsALineOfItsOwnInEveryStateOfTheWindow) {
  ui_.message("first.");
  ui_.message("second.");
  MessageWindow window;
  ui_.set_message_window(&window);
  ui_.message("third.");
  QApplication::processEvents();  // shown
  // Plain appending adds no line break of its own, so the text brings one.
  ui_.message_append("\nAccepted.");
  QApplication::processEvents();
  ui_.message("fourth.\n");
  // The text already ends in a line break here, so no second one may be added and no blank line
  // appears.
  ui_.message("fifth.");
  EXPECT_EQ(ui_.message_text(), "first.\nsecond.\nthird.\nAccepted.\nfourth.\nfifth.");
  ui_.message_clear();
  // After a clear there is nothing to separate from, so the message must not begin with a line
  // break.
  ui_.message("after.");
  EXPECT_EQ(ui_.message_text(), "after.");
}

TEST_F(QtUiTest, AskGivesTheButtonPressedAndTheLastOneWhenClosed) {
  QString title;
  QString text;
  on_next_modal([&](QWidget* w) {
    title = w->windowTitle();
    text = qobject_cast<QMessageBox*>(w)->text();
    press(w, "Add");
  });
  // The result is the index in the caption list: "Add" is 1. The bytes of the question are CP1251
  // and must reach the box as Cyrillic.
  EXPECT_EQ(ui_.ask("Doubles", "\xC4\xE2\xE0", {"Skip", "Add", "Break"}), 1);
  EXPECT_EQ(title, "Doubles");
  EXPECT_EQ(text, QString::fromUtf8("Два"));

  on_next_modal([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
  // Escape counts as the last caption, index 2 of three, so callers should put the harmless answer
  // last.
  EXPECT_EQ(ui_.ask("Doubles", "dup", {"Skip", "Add", "Break"}), 2);
  on_next_modal([](QWidget* w) { w->close(); });
  // Closing a yes/no box by its frame takes the last answer as well, which is no.
  EXPECT_FALSE(ui_.yes_no("Delete current record ?", ""));
  on_next_modal([](QWidget* w) { press(w, "Yes"); });
  EXPECT_TRUE(ui_.yes_no("Delete current record ?", ""));
  on_next_modal([](QWidget* w) { press(w, "No"); });
  EXPECT_EQ(ui_.yes_no_cancel("t", "q"), Answer::no);
}

TEST_F(QtUiTest, NoteAndErrorBoxes) {
  QString title;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  on_next_modal([&](QWidget* w) {
    title = w->windowTitle();
    icon = qobject_cast<QMessageBox*>(w)->icon();
    qobject_cast<QMessageBox*>(w)->button(QMessageBox::Ok)->click();
  });
  ui_.note(" Can't read source file.", "");
  EXPECT_EQ(title, "Note");
  EXPECT_EQ(icon, QMessageBox::Information);
  // The box of a break is as wide as its caption needs: the window
  // manager shows "WinKQ", not "...".
  int width = 0, need = 0;
  on_next_modal([&](QWidget* w) {
    icon = qobject_cast<QMessageBox*>(w)->icon();
    title = w->windowTitle();
    QFont bold = QApplication::font();
    bold.setBold(true);
    // Measured while the box is still open. The least width allowed is the caption in the bold
    // application font plus 130 pixels.
    width = w->width();
    need = QFontMetrics(bold).horizontalAdvance(title) + 130;
    QTest::keyClick(w, Qt::Key_Escape);
  });
  ui_.error(" Break.", "WinKQ");
  EXPECT_EQ(icon, QMessageBox::Critical);
  EXPECT_EQ(title, "WinKQ");
  EXPECT_GE(width, need);
}

TEST_F(QtUiTest, ChooseTakesThePreselectedOrPickedItem) {
  struct Case {
    const char* name;
    std::function<void(QDialog*, QListWidget*)> act;
    // An empty optional stands for a cancelled dialog, which keeps it apart from index 0.
    std::optional<int> result;
  };
  const std::vector<Case> cases = {
      {"ok on the preselected item", [](QDialog* d, QListWidget*) { d->accept(); }, 1},
      {"pick another", [](QDialog* d, QListWidget* l) { l->setCurrentRow(2); d->accept(); }, 2},
      {"double click", [](QDialog*, QListWidget* l) {
         // The signal is emitted for item 0 while the current row stays 1, so a result of 0 proves
         // that the double-clicked item decides and not the selection.
         emit l->itemDoubleClicked(l->item(0)); }, 0},
      {"cancel", [](QDialog* d, QListWidget*) { d->reject(); }, std::nullopt},
  };
  for (const Case& c : cases) {
    QStringList shown;
    on_next_modal([&](QWidget* w) {
      auto* d = qobject_cast<QDialog*>(w);
      auto* l = w->findChild<QListWidget*>("kq_choose_list");
      // A failed assertion leaves only this callback, not the test, and the dialog would then stay
      // open.
      ASSERT_TRUE(d && l);
      EXPECT_EQ(w->objectName(), "kq_choose");
      for (int i = 0; i < l->count(); ++i) shown << l->item(i)->text();
      EXPECT_EQ(l->currentRow(), 1);
      c.act(d, l);
    });
    EXPECT_EQ(ui_.choose("Choose", {"Yes", "No", "Help"}, 1), c.result) << c.name;
    EXPECT_EQ(shown, (QStringList{"Yes", "No", "Help"})) << c.name;
  }
}

TEST_F(QtUiTest, ChooseManyGivesTheSelectedItemsInListOrder) {
  on_next_modal([](QWidget* w) {
    auto* l = w->findChild<QListWidget*>("kq_choose_list");
    EXPECT_TRUE(l->item(2)->isSelected());
    l->item(0)->setSelected(true);
    qobject_cast<QDialog*>(w)->accept();
  });
  // Index 7 lies outside the three items and must be ignored. Item 0 was selected after item 2,
  // yet comes first in the result.
  EXPECT_EQ(ui_.choose_many("Files", {"a", "b", "c"}, {2, 7}), (std::vector<int>{0, 2}));
  on_next_modal([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
  // Cancelling gives no vector at all, which differs from accepting with nothing selected.
  EXPECT_EQ(ui_.choose_many("Files", {"a"}, {}), std::nullopt);
}

TEST_F(QtUiTest, InputGivesTheEditedLineOrNothingOnCancel) {
  QString prompt;
  QString initial;
  on_next_modal([&](QWidget* w) {
    auto* d = qobject_cast<QInputDialog*>(w);
    prompt = d->labelText();
    initial = d->textValue();
    d->findChild<QLineEdit*>()->setText(QString::fromUtf8("цвет"));
    d->accept();
  });
  // The Unicode text typed into the line comes back as CP1251 bytes, one for each letter.
  EXPECT_EQ(ui_.input("Add word", "Edit word>> ", "colour"), "\xF6\xE2\xE5\xF2");
  EXPECT_EQ(prompt, "Edit word>> ");
  EXPECT_EQ(initial, "colour");

  on_next_modal([](QWidget* w) { qobject_cast<QDialog*>(w)->accept(); });
  // Accepting without an edit gives the initial text back; Escape below gives no value, even
  // though the line held text.
  EXPECT_EQ(ui_.input("Correct form", "p", "colour"), "colour");
  on_next_modal([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
  EXPECT_EQ(ui_.input("Correct form", "p", "colour"), std::nullopt);
}

// A box given no title is titled with the program's name, not the
// application's internal one, and is wide enough for its caption.
TEST_F(QtUiTest, BoxesWithoutATitleAreTitledWinKQ) {
  QStringList titles;
  bool wide_enough = true;
  auto record = [&](QWidget* w) {
    titles << w->windowTitle();
    const int need = QFontMetrics(w->font()).horizontalAdvance(w->windowTitle());
    // Accumulates over the boxes recorded: one box that is too narrow leaves it false for good.
    wide_enough = wide_enough && w->minimumWidth() > need;
  };
  on_next_modal([&](QWidget* w) {
    record(w);
    qobject_cast<QDialog*>(w)->reject();
  });
  ui_.input("", "List separator:", ";");
  on_next_modal([&](QWidget* w) {
    // Only the title is taken from this box; the width check covers the two input boxes.
    titles << w->windowTitle();
    QTest::keyClick(w, Qt::Key_Escape);
  });
  ui_.ask("", "Sure?", {"Yes", "No"});
  on_next_modal([&](QWidget* w) {
    record(w);
    qobject_cast<QDialog*>(w)->reject();
  });
  ui_.input("Add word", "Edit word>> ", "");
  EXPECT_EQ(titles, (QStringList{"WinKQ", "WinKQ", "Add word"}));
  EXPECT_TRUE(wide_enough);
}

TEST_F(QtUiTest, TimersTickInsideWaitsAndStop) {
  int ticks = 0;
  std::int32_t id = 0;
  // The id is assigned when start_timer returns, before a wait runs the event loop, so the first
  // tick can already compare against it.
  id = ui_.start_timer(10, [&](std::int32_t got) {
    EXPECT_EQ(got, id);
    if (++ticks == 3) {
      EXPECT_TRUE(ui_.stop_timer(got));
    }
  });
  // Measured on the clock the wait counts on (whole milliseconds); no bound
  // depends on the machine's speed but the generous one on the three ticks.
  const std::int64_t start = ui_.monotonic_ms();
  ui_.wait_ms(150);
  // Ticks that wake the loop must not shorten the wait.
  EXPECT_GE(ui_.monotonic_ms() - start, 150);
  while (ticks < 3 && ui_.monotonic_ms() - start < 60000) ui_.wait_ms(20);
  EXPECT_EQ(ticks, 3);
  ui_.wait_ms(50);
  EXPECT_EQ(ticks, 3);  // stopped inside its own tick
  // The timer was already stopped by its own third tick, so a second stop reports false, just as
  // an id that was not given out does.
  EXPECT_FALSE(ui_.stop_timer(id));
  EXPECT_FALSE(ui_.stop_timer(999));
}

// What a running program lets through while the Interrupts setting is off:
// a click on a Break button and the Break key anywhere reach it; typing,
// other buttons and the program's timer ticks do not; the next full pump
// handles the timers again.
TEST_F(QtUiTest, TheBreakPumpLetsOnlyBreakThrough) {
  QWidget bar;
  auto* brk = new QPushButton("Break", &bar);
  auto* go = new QPushButton("GO", &bar);
  auto* edit = new QLineEdit(&bar);
  brk->setGeometry(0, 0, 80, 30);
  go->setGeometry(90, 0, 80, 30);
  edit->setGeometry(0, 40, 170, 30);
  bar.show();
  ui_.add_break_button(brk);
  int breaks = 0, gos = 0, ticks = 0;
  QObject::connect(brk, &QPushButton::clicked, [&] {
    ++breaks;
    ui_.request_break();
  });
  QObject::connect(go, &QPushButton::clicked, [&] { ++gos; });
  // An interval of 0 is due at each pass of the loop, so a count of 0 after the break pump shows
  // that ticks were held back and not merely late.
  ui_.start_timer(0, [&](std::int32_t) { ++ticks; });
  // A click and keys as the window system delivers them (to the window),
  // from inside the next pump.
  auto later = [](std::function<void()> f) {
    // Queued on the application object, the call runs when the next pump handles events and not
    // here.
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(f), Qt::QueuedConnection);
  };
  auto click = [&](QWidget* w) {
    later([w] {
      // Input from the window system is addressed to the top-level window, so the middle of the
      // widget is converted to window coordinates first and then to screen coordinates.
      const QPointF at = w->mapTo(w->window(), QPointF(w->width() / 2.0, w->height() / 2.0));
      const QPointF global = w->window()->mapToGlobal(at);
      QWindow* win = w->window()->windowHandle();
      // A click needs both events: the press reports the left button as held down, the release
      // reports no button held.
      qt_handleMouseEvent(win, at, global, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress,
                          Qt::NoModifier, 0);
      qt_handleMouseEvent(win, at, global, Qt::NoButton, Qt::LeftButton,
                          QEvent::MouseButtonRelease, Qt::NoModifier, 0);
    });
  };
  auto type = [&](QWidget* w, Qt::Key k, const QString& text) {
    later([w, k, text] {
      QWindow* win = w->window()->windowHandle();
      qt_handleKeyEvent(win, QEvent::KeyPress, k, Qt::NoModifier, text);
      qt_handleKeyEvent(win, QEvent::KeyRelease, k, Qt::NoModifier, text);
    });
  };
  auto next_break_pump = [&] {
    // Sleeps 5 ms longer than kBreakPumpMs, so that two pumps in a row are at least that far
    // apart.
    std::this_thread::sleep_for(std::chrono::milliseconds(QtUi::kBreakPumpMs + 5));
    ui_.process_break_events();
  };
  bar.activateWindow();
  edit->setFocus();
  // The key and the click on GO are queued ahead of the click on Break, so Break has to get
  // through with other input waiting before it.
  type(edit, Qt::Key_X, "x");
  click(go);
  click(brk);
  next_break_pump();
  EXPECT_EQ(breaks, 1);
  // Here the flag comes from the button's own clicked handler, which calls request_break.
  EXPECT_TRUE(ui_.break_requested());
  EXPECT_EQ(gos, 0);
  EXPECT_EQ(edit->text(), "");
  EXPECT_EQ(ticks, 0);
  ui_.clear_break();
  // The Break key is sent to the line edit and has no handler in this test, so QtUi itself must
  // turn it into a request.
  type(edit, Qt::Key_Pause, "");
  next_break_pump();
  EXPECT_TRUE(ui_.break_requested());
  EXPECT_EQ(edit->text(), "");
  ui_.clear_break();
  ui_.process_events();
  // Only the full pump lets the timer run again.
  EXPECT_GT(ticks, 0);
}

TEST_F(QtUiTest, AZeroWaitStillHandlesPendingEvents) {
  bool ran = false;
  QTimer::singleShot(0, [&] { ran = true; });
  // A wait of 0 ms must still make one pass over the events; returning at once would starve
  // callers that poll with it.
  ui_.wait_ms(0);
  EXPECT_TRUE(ran);
  ran = false;
  QTimer::singleShot(0, [&] { ran = true; });
  ui_.process_events();
  EXPECT_TRUE(ran);
}

TEST_F(QtUiTest, WatchedSocketsDriveTheMessageLayer) {
  net::MessageLayer layer(ui_);
  const net::msglay_optlist packed{net::msglay_sndstr{net::SendStr::packed},
                                   net::msglay_rcv{net::Receive::packed_str}};
  std::vector<std::string> got;
  // Declared before listen is called because the handler captures it by reference and compares
  // sessions with it.
  net::Session listener = 0;
  listener = layer.listen(0, [&](net::Session s, const net::msglay_event& ev) {
    if (auto* c = ev.get_if<net::e_connect>(); c && s == listener) {
      // Each accepted connection gets a handler of its own, with the same packed option as the
      // sender; both ends must agree on how strings are framed.
      layer.set_handler(c->session, [&](net::Session, const net::msglay_event& e) {
        if (auto* r = e.get_if<net::e_readstr>()) got.push_back(r->text);
      }, packed);
    }
  });
  const net::Session c = layer.connect("127.0.0.1", layer.local_port(listener), nullptr, packed);
  // Two strings of very different lengths must arrive as two events, with neither joined nor split
  // text.
  layer.write_str(c, std::string(5000, 'q'));
  layer.write_str(c, "end");
  QElapsedTimer t;
  t.start();
  while (got.size() < 2 && t.elapsed() < 10000) ui_.wait_ms(10);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0], std::string(5000, 'q'));
  EXPECT_EQ(got[1], "end");
  // The handlers refer to got and listener, which are destroyed before layer, so the sessions are
  // closed while both still exist.
  layer.close_all();
}

TEST_F(QtUiTest, NestedWaitCursorsEndWithTheWindowsCursor) {
  const winhandle w = ui_.task_window();
  ui_.set_cursor(w, kIBeamCursor);
  ui_.begin_wait_cursor(w);
  ui_.begin_wait_cursor(w);
  ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
  // Waits are counted: the first end leaves the override cursor in place, the second removes it
  // and the window's own I-beam shows again.
  ui_.end_wait_cursor(w);
  EXPECT_NE(QGuiApplication::overrideCursor(), nullptr);
  ui_.end_wait_cursor(w);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_EQ(ui_.cursor(w), kIBeamCursor);
  ui_.end_wait_cursor(w);  // unmatched: the arrow, no override change
  EXPECT_EQ(ui_.cursor(w), kArrowCursor);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(QtUiTest, WindowsByHandle) {
  const winhandle task = ui_.task_window();
  EXPECT_EQ(task, winhandle{1});
  // Registering a window that already has a handle gives that handle back instead of a second one.
  EXPECT_EQ(ui_.register_window(task_.get()), task);
  ASSERT_TRUE(ui_.move_window(task, rct{10, 20, 410, 320}));
  // The rectangle holds edges, not sizes: 410 - 10 = 400 wide and 320 - 20 = 300 high, and the
  // client area starts at 0, 0.
  EXPECT_EQ(ui_.client_rect(task), (rct{0, 0, 400, 300}));
  EXPECT_TRUE(ui_.outer_rect(task).has_value());

  auto child = std::make_unique<QWidget>();
  const winhandle h = ui_.register_window(child.get());
  EXPECT_NE(h, task);
  child.reset();
  // A handle may outlive its widget: lookups then give null or no value and moving reports false,
  // without touching the deleted widget.
  EXPECT_EQ(ui_.window(h), nullptr);
  EXPECT_EQ(ui_.client_rect(h), std::nullopt);
  EXPECT_FALSE(ui_.move_window(h, rct{}));
}

TEST_F(QtUiTest, RefusesToSetTheClockToImpossibleValues) {
  // Hour 25 does not exist, and 2023 is no leap year, so 29 February is refused too. Do not add a
  // valid value here: it could set the clock of the machine that runs the test.
  EXPECT_FALSE(ui_.set_utc_time(TimeOfDay{25, 0, 0, 0}));
  EXPECT_FALSE(ui_.set_utc_date(Date{2023, 2, 29}));
}

}  // namespace
}  // namespace kq::ui
