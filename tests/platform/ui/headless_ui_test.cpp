/*
 * Drives a user interface that has no screen. Output collects as text, boxes take their answers
 * from queues filled beforehand and are recorded, and time is a virtual clock moved by advance,
 * wait_ms and the pump step. A test therefore queues answers, starts timers or posts work first,
 * then makes the call, and reads the records afterwards. Each test builds its own objects, so
 * nothing carries over from one to the next. The bounded history behind such a message window is
 * also tested by itself, with limits small enough to trace by hand.
 */
#include "platform/ui/headless_ui.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/text/run_error.h"
#include "platform/ui/canvas.h"
#include "platform/ui/message_history.h"

namespace kq::ui {
namespace {

using Kind = HeadlessUi::BoxKind;

// Stands in for an output file: it appends every write, so a test can compare all that was sent to
// it.
struct StringSink : Ui::Sink {
  std::string text;
  void write(std::string_view bytes) override { text.append(bytes); }
};

TEST(HeadlessUiOutput, WriteGoesToTheCurrentOutput) {
  HeadlessUi ui;
  StringSink file;
  ui.write("a\n");
  // While a sink is set, write bypasses the message window; nullptr makes the window current
  // again. The window thus ends up with "a\nb" and no trace of the file's text.
  ui.set_output(&file);
  ui.write("to file");
  ui.set_output(nullptr);
  ui.write("b");
  EXPECT_EQ(ui.message_text(), "a\nb");
  EXPECT_EQ(file.text, "to file");
  ui.message_clear();
  ui.write("\xC0\xFF");  // bytes pass unchanged
  EXPECT_EQ(ui.message_text(), "\xC0\xFF");
}

// A message starts a line of its own, in the message window whatever the
// current output.
TEST(HeadlessUiOutput, AMessageStartsALineOfItsOwn) {
  // A line break is added only when the window holds text that doesn't end in one, so the empty
  // window and "a line\n" get none. No break is added after the message.
  const std::pair<const char*, const char*> cases[] = {
      {"", "m."}, {"\nAccepted.", "\nAccepted.\nm."}, {"a line\n", "a line\nm."}};
  for (const auto& [before, after] : cases) {
    HeadlessUi ui;
    StringSink file;
    ui.message_append(before);
    ui.set_output(&file);
    ui.message("m.");
    EXPECT_EQ(ui.message_text(), after) << before;
    EXPECT_EQ(file.text, "");
  }
}

// A history of 3 lines and 10 bytes: what passes either bound goes from
// the front, whole lines first; a last line past the bytes keeps its end.
TEST(MessageHistory, KeepsItsLastLinesAndBytes) {
  struct Case {
    std::vector<const char*> appended;
    const char* kept;
    std::uint64_t dropped;
  };
  // The part after the last newline counts as a line even when empty: "a\nb\nc\n" makes four
  // lines, so "a\n" goes and 2 bytes are dropped. "1234\n5678\n9" is 11 bytes, one too many, which
  // costs the whole first line of 5. The unfinished line of 16 bytes is cut to its last 10, so 2 +
  // 6 = 8 are dropped. "0123456789\n" is 11 bytes with its newline and finished, so it goes
  // completely and leaves nothing.
  const Case cases[] = {
      {{"a\nb\n"}, "a\nb\n", 0},
      {{"a\nb\nc"}, "a\nb\nc", 0},
      {{"a\nb\nc\n"}, "b\nc\n", 2},
      {{"a\n", "b\n", "c\n", "d"}, "b\nc\nd", 2},
      {{"1234\n", "5678\n", "9"}, "5678\n9", 5},
      {{"12345678\n", "ab"}, "ab", 9},
      {{"x\n", "0123456789abcdef"}, "6789abcdef", 8},
      {{"x\n", "0123456789\nabc\n"}, "abc\n", 13},
      {{"x\n", "012345\n0123456789\n"}, "", 20},
      {{"a\nb", "\n"}, "a\nb\n", 0},
  };
  for (const Case& c : cases) {
    MessageHistory h(3, 10);
    std::string all;
    for (const char* t : c.appended) {
      h.append(t);
      all += t;
      // The byte limit has to hold after each append, not just at the end.
      EXPECT_LE(h.size(), 10u);
    }
    EXPECT_EQ(h.text(), c.kept) << all;
    EXPECT_EQ(h.dropped(), c.dropped) << all;
    // The dropped count doubles as an offset into everything ever appended, which also proves that
    // bytes leave only from the front.
    EXPECT_EQ(all.substr(h.dropped()), h.text()) << all;
    // A history that has been emptied counts as being at a line start.
    EXPECT_EQ(h.at_line_start(), h.empty() || all.back() == '\n');
  }
}

// The headless window keeps its last lines too, far more than a test
// writes; what it echoes is what it still holds.
TEST(HeadlessUiOutput, TheMessageWindowKeepsABoundedHistory) {
  HeadlessUi ui;
  std::ostringstream echoed;
  ui.echo_to(&echoed);
  const std::size_t over = HeadlessUi::kMessageLines + 10;
  for (std::size_t i = 0; i < over; ++i) ui.write("line " + std::to_string(i) + "\n");
  const std::string m = ui.message_text();
  EXPECT_EQ(static_cast<std::size_t>(std::count(m.begin(), m.end(), '\n')),
            HeadlessUi::kMessageLines - 1);
  EXPECT_EQ(m.substr(0, 9), "line 11\nl");
  EXPECT_EQ(m.substr(m.size() - 12), "line 100009\n");
  // Echoing happens here and not in write: lines that fell out of the history before this call
  // never reach the stream.
  ui.output_stored();
  EXPECT_EQ(echoed.str(), m);

  // A line past the bytes: its end stays.
  ui.write("a\n" + std::string(HeadlessUi::kMessageBytes + 5, 'q'));
  EXPECT_EQ(ui.message_text(), std::string(HeadlessUi::kMessageBytes, 'q'));
  // The long line is cleared before output_stored is called, so it is never echoed; past the first
  // echo the stream gains only "new".
  ui.message_clear();
  ui.write("new");
  ui.output_stored();
  EXPECT_EQ(echoed.str().substr(m.size()), "new");
  EXPECT_EQ(ui.message_text(), "new");
}

TEST(HeadlessUiBoxes, UnansweredBoxesTakeTheirDefaults) {
  HeadlessUi ui;
  // Without a queued answer ask gives 2, the index of "Break", and the other boxes give no, cancel
  // or nullopt. A preselected item or an initial text is not taken as the answer.
  EXPECT_EQ(ui.ask("Doubles", "dup", {"Skip", "Add", "Break"}), 2);
  EXPECT_FALSE(ui.yes_no("Delete current record ?", ""));
  EXPECT_EQ(ui.yes_no_cancel("Save", "?"), Answer::cancel);
  EXPECT_EQ(ui.choose("Choose", {"Yes", "No"}, 1), std::nullopt);
  EXPECT_EQ(ui.choose_many("Files", {"a", "b"}, {0}), std::nullopt);
  EXPECT_EQ(ui.input("Add word", "Edit word>> ", "colour"), std::nullopt);
  // Boxes that nobody answered are recorded as well.
  EXPECT_EQ(ui.boxes().size(), 6u);
}

TEST(HeadlessUiBoxes, QueuedAnswersAreTakenInOrderPerKind) {
  HeadlessUi ui;
  // Each kind has its own queue, so the order between kinds doesn't matter, as the choose below
  // comes first. yes_no and yes_no_cancel draw on the ask queue: the 0 becomes yes and the 1
  // becomes no.
  ui.answer_ask(0);
  ui.answer_ask(1);
  ui.answer_choose(2);
  ui.answer_choose_many(std::vector<int>{0, 2});
  ui.answer_input("color");
  // A queued nullopt is an answer too: it counts as pending and makes the input come back
  // cancelled.
  ui.answer_input(std::nullopt);
  EXPECT_EQ(ui.pending_answers(), 6u);

  EXPECT_EQ(ui.choose("Text conversion", {"No conversion", "Win-DOS", "DOS-Win"}, 0), 2);
  EXPECT_TRUE(ui.yes_no("t", "q"));
  EXPECT_EQ(ui.yes_no_cancel("t", "q"), Answer::no);
  EXPECT_EQ(ui.choose_many("m", {"a", "b", "c"}, {}), (std::vector<int>{0, 2}));
  EXPECT_EQ(ui.input("Add word", "Edit word>> ", "colour"), "color");
  EXPECT_EQ(ui.input("Correct form", "p", ""), std::nullopt);
  EXPECT_EQ(ui.pending_answers(), 0u);
}

TEST(HeadlessUiBoxes, EveryBoxIsRecordedWithItsTexts) {
  HeadlessUi ui;
  ui.note(" Can't read source file.");
  ui.note("x", "");
  ui.note("text", "QUADEL OBJECT");
  ui.error(" Break.");
  ui.choose("Choose", {"Yes", "No", "Help"}, 1);
  ui.input("Add word", "Edit word>> ", "colour");

  // Boxes are kept in the order they were opened. A note without a title and one with an empty
  // title are both recorded as "Note".
  const auto& b = ui.boxes();
  ASSERT_EQ(b.size(), 6u);
  EXPECT_EQ(b[0].kind, Kind::note);
  EXPECT_EQ(b[0].title, "Note");
  EXPECT_EQ(b[0].text, " Can't read source file.");
  EXPECT_EQ(b[1].title, "Note");  // empty title
  EXPECT_EQ(b[2].title, "QUADEL OBJECT");
  EXPECT_EQ(b[3].kind, Kind::error);
  EXPECT_EQ(b[3].text, " Break.");
  EXPECT_EQ(b[4].kind, Kind::choose);
  EXPECT_EQ(b[4].items, (std::vector<std::string>{"Yes", "No", "Help"}));
  // A single preselected index is stored as a list of one, since choose and choose_many share the
  // record type.
  EXPECT_EQ(b[4].preselected, std::vector<int>{1});
  EXPECT_EQ(b[5].kind, Kind::input);
  // For an input box the prompt is kept as the text and the starting value separately as initial.
  EXPECT_EQ(b[5].text, "Edit word>> ");
  EXPECT_EQ(b[5].initial, "colour");
}

TEST(HeadlessUiBoxes, ScriptMistakesFailLoudly) {
  HeadlessUi ui;
  // A box without buttons throws even with nothing queued. A queued index must lie between 0 and
  // the count less one, so 2 is refused for two buttons, 3 for one item, and -1 in a multiple
  // choice.
  EXPECT_THROW(ui.ask("t", "q", {}), std::logic_error);
  ui.answer_ask(2);
  EXPECT_THROW(ui.ask("t", "q", {"Yes", "No"}), std::logic_error);
  ui.answer_choose(3);
  EXPECT_THROW(ui.choose("t", {"a"}, 0), std::logic_error);
  ui.answer_choose_many(std::vector<int>{-1});
  EXPECT_THROW(ui.choose_many("t", {"a"}, {}), std::logic_error);
}

TEST(HeadlessUiTimers, TicksComeInTimeOrderWithTheClockAtTheTick) {
  HeadlessUi ui;
  std::vector<std::pair<std::int32_t, std::int64_t>> ticks;
  // Reads the clock inside the tick, to show that a callback sees its own due time and not the
  // time advance is heading for.
  auto record = [&](std::int32_t id) { ticks.emplace_back(id, ui.monotonic_ms()); };
  const std::int32_t a = ui.start_timer(100, record);
  const std::int32_t b = ui.start_timer(150, record);
  EXPECT_NE(a, b);
  EXPECT_GT(a, 0);
  ui.advance(99);
  EXPECT_TRUE(ticks.empty());
  ui.advance(251);  // to 350
  // At 300 both timers are due and the one started first ticks first. The next ticks, at 400 and
  // 450, lie beyond 350.
  EXPECT_EQ(ticks, (std::vector<std::pair<std::int32_t, std::int64_t>>{
                       {a, 100}, {b, 150}, {a, 200}, {a, 300}, {b, 300}}));
  EXPECT_EQ(ui.monotonic_ms(), 350);
}

TEST(HeadlessUiTimers, StopInsideItsOwnTickAndUnknownIds) {
  HeadlessUi ui;
  int ticks = 0;
  std::int32_t id = 0;
  // The callback captures id by reference because the value arrives only when start_timer returns.
  // That is early enough, since the first tick has to wait for advance.
  id = ui.start_timer(10, [&](std::int32_t) {
    ++ticks;
    // During its own tick the timer still counts as running, so stopping it succeeds; a second
    // stop below returns false.
    EXPECT_TRUE(ui.stop_timer(id));
  });
  ui.advance(100);
  EXPECT_EQ(ticks, 1);
  EXPECT_FALSE(ui.stop_timer(id));
  EXPECT_FALSE(ui.stop_timer(12345));
  EXPECT_EQ(ui.running_timers(), 0u);
}

TEST(HeadlessUiTimers, TwoTimersStartedStopOnlyTheOneAsked) {
  HeadlessUi ui;
  int first = 0;
  int second = 0;
  ui.start_timer(100, [&](std::int32_t) { ++first; });
  const std::int32_t b = ui.start_timer(100, [&](std::int32_t) { ++second; });
  // Both timers tick at 100. With b stopped, only the first goes on to tick at 200 and 300, giving
  // 3 against 1.
  ui.advance(100);
  ui.stop_timer(b);
  ui.advance(200);
  EXPECT_EQ(first, 3);
  EXPECT_EQ(second, 1);
}

TEST(HeadlessUiEvents, PumpRunsPostedWorkAndTicksByItsStep) {
  HeadlessUi ui;
  int ticks = 0;
  ui.start_timer(5, [&](std::int32_t) { ++ticks; });
  bool flag = true;
  ui.post([&] { flag = false; });
  ui.process_events();
  EXPECT_FALSE(flag);
  EXPECT_EQ(ticks, 0);  // the clock stands still by default
  // Until this call a pump runs posted work but adds no time. With a step of 5 the second pump
  // reaches the 5 ms timer's first tick.
  ui.set_pump_step(5);
  ui.process_events();
  EXPECT_EQ(ticks, 1);
  EXPECT_EQ(ui.pumps(), 2);
}

TEST(HeadlessUiEvents, WorkPostedByPostedWorkWaitsForTheNextPump) {
  HeadlessUi ui;
  int runs = 0;
  // The function is named so that it can post itself again. A pump that also ran work added during
  // the pump would never return here.
  std::function<void()> again = [&] {
    ++runs;
    ui.post(again);
  };
  ui.post(again);
  ui.process_events();
  EXPECT_EQ(runs, 1);
  ui.process_events();
  EXPECT_EQ(runs, 2);
}

TEST(HeadlessUiEvents, WaitPumpsOnceAndEndsAtItsDeadline) {
  struct Case {
    std::int64_t ms;
    std::int64_t end;
  };
  // A wait of zero or less still pumps once, so the posted work runs, but it leaves the clock at
  // 0.
  for (const Case& c : {Case{0, 0}, Case{-20, 0}, Case{1500, 1500}}) {
    HeadlessUi ui;
    bool pressed = false;
    ui.post([&] { pressed = true; });
    ui.wait_ms(c.ms);
    EXPECT_TRUE(pressed) << c.ms;
    EXPECT_EQ(ui.pumps(), 1) << c.ms;
    EXPECT_EQ(ui.monotonic_ms(), c.end) << c.ms;
  }
}

TEST(HeadlessUiEvents, WaitsAreReportedAndNotesAreNotReplayed) {
  HeadlessUi ui;
  auto w = ui.add_window(rct{0, 0, 50, 50}, rct{0, 0, 50, 50});
  RecordingCanvas* rc = ui.recording(w);
  // The hook gets the length of each wait and writes it among the drawing calls, so the log shows
  // what was drawn before the pause. Setting it to nullptr below keeps the wait of 10 out of the
  // log.
  ui.on_wait([&](std::int64_t ms) { rc->note("wait " + std::to_string(ms)); });
  rc->line(pnt{0, 0}, pnt{5, 5});
  ui.wait_ms(330);
  ui.on_wait(nullptr);
  ui.wait_ms(10);
  EXPECT_EQ(rc->log(), (std::vector<std::string>{"line 0 0 5 5", "wait 330"}));
  RecordingCanvas onto;
  // A note in the log is passed over and doesn't make replay fail; only the line reaches the
  // second canvas.
  EXPECT_TRUE(replay(rc->log(), onto));
  EXPECT_EQ(onto.log(), std::vector<std::string>{"line 0 0 5 5"});
}

TEST(HeadlessUiEvents, TimersTickDuringAWait) {
  HeadlessUi ui;
  std::vector<std::int64_t> at;
  ui.start_timer(100, [&](std::int32_t) { at.push_back(ui.monotonic_ms()); });
  ui.wait_ms(350);
  EXPECT_EQ(at, (std::vector<std::int64_t>{100, 200, 300}));
}

TEST(HeadlessUiSound, BeepIsAToneOf1000HzForHalfASecond) {
  HeadlessUi ui;
  ui.beep();
  ui.tone(440, 10);
  // A beep leaves the same kind of record as tone(1000, 50) would.
  EXPECT_EQ(ui.sounds(), (std::vector<HeadlessUi::Sound>{{1000, 50}, {440, 10}}));
}

TEST(HeadlessUiClock, WallClockFollowsTheVirtualClock) {
  HeadlessUi ui;
  ui.set_clock(Date{2023, 12, 31}, TimeOfDay{23, 59, 59, 990});
  EXPECT_EQ(ui.local_time(), (TimeOfDay{23, 59, 59, 990}));
  // Adding 20 ms to 23:59:59.990 carries through seconds, minutes and hours into the day, month
  // and year, leaving 10 ms. The monotonic clock shows just the 20 ms that passed.
  ui.advance(20);
  EXPECT_EQ(ui.local_date(), (Date{2024, 1, 1}));
  EXPECT_EQ(ui.local_time(), (TimeOfDay{0, 0, 0, 10}));
  EXPECT_EQ(ui.monotonic_ms(), 20);
}

TEST(HeadlessUiClock, SettingTheClockChecksItsValues) {
  HeadlessUi ui;
  ASSERT_TRUE(ui.set_utc_date(Date{2024, 2, 29}));
  ASSERT_TRUE(ui.set_utc_time(TimeOfDay{12, 0, 0, 0}));
  // The local values equal the UTC values just set, so this clock has no zone offset.
  EXPECT_EQ(ui.local_date(), (Date{2024, 2, 29}));
  EXPECT_EQ(ui.local_time(), (TimeOfDay{12, 0, 0, 0}));
  EXPECT_EQ(ui.monotonic_ms(), 0);  // the monotonic clock never jumps

  // Each of these values breaks one limit: 29 February outside a leap year, month 13, hour 24,
  // minute 60 and millisecond 1000.
  EXPECT_FALSE(ui.set_utc_date(Date{2023, 2, 29}));
  EXPECT_FALSE(ui.set_utc_date(Date{2023, 13, 1}));
  EXPECT_FALSE(ui.set_utc_time(TimeOfDay{24, 0, 0, 0}));
  EXPECT_FALSE(ui.set_utc_time(TimeOfDay{0, 60, 0, 0}));
  EXPECT_FALSE(ui.set_utc_time(TimeOfDay{0, 0, 0, 1000}));
  EXPECT_EQ(ui.local_date(), (Date{2024, 2, 29}));  // refusals change nothing
  EXPECT_EQ(ui.local_time(), (TimeOfDay{12, 0, 0, 0}));
}

TEST(HeadlessUiWindows, RectanglesAndMoves) {
  HeadlessUi ui;
  EXPECT_EQ(ui.task_window(), winhandle{});
  // The first rectangle is the outer one and the second the client area in the same coordinates.
  // The first window added becomes the task window, and adding another doesn't change that.
  const winhandle task = ui.add_window(rct{0, 0, 800, 600}, rct{4, 30, 796, 596});
  const winhandle other = ui.add_window(rct{10, 10, 20, 20}, rct{10, 10, 20, 20});
  EXPECT_EQ(ui.task_window(), task);
  EXPECT_NE(task, other);
  // client_rect is given from its own corner: 796 - 4 = 792 wide and 596 - 30 = 566 high.
  EXPECT_EQ(ui.client_rect(task), (rct{0, 0, 792, 566}));
  // move_window takes the new client area and keeps the frame of 4 left, 30 top, 4 right and 4
  // bottom. The outer rectangle becomes 104 - 4, 80 - 30, 496 + 4 and 446 + 4.
  ASSERT_TRUE(ui.move_window(task, rct{104, 80, 496, 446}));
  EXPECT_EQ(ui.outer_rect(task), (rct{100, 50, 500, 450}));
  EXPECT_EQ(ui.client_rect(task), (rct{0, 0, 392, 366}));
  EXPECT_FALSE(ui.move_window(winhandle{99}, rct{}));
  EXPECT_EQ(ui.outer_rect(winhandle{99}), std::nullopt);
}

TEST(HeadlessUiCursor, NestedWaitCursorsGiveTheOldCursorBackAtTheEnd) {
  HeadlessUi ui;
  const winhandle w = ui.add_window(rct{}, rct{});
  ui.set_cursor(w, kIBeamCursor);
  // The cursor to give back is the one from before the first begin. The second begin must not save
  // the wait cursor over it, and only the end that matches the first begin restores it.
  ui.begin_wait_cursor(w);
  ui.begin_wait_cursor(w);
  EXPECT_EQ(ui.cursor(w), kWaitCursor);
  ui.end_wait_cursor(w);
  EXPECT_EQ(ui.cursor(w), kWaitCursor);
  ui.end_wait_cursor(w);
  EXPECT_EQ(ui.cursor(w), kIBeamCursor);
  ui.end_wait_cursor(w);  // no begin: the arrow
  EXPECT_EQ(ui.cursor(w), kArrowCursor);
}

TEST(HeadlessUiCursor, WaitCursorsOfTwoWindowsAreApart) {
  HeadlessUi ui;
  const winhandle a = ui.add_window(rct{}, rct{});
  const winhandle b = ui.add_window(rct{}, rct{});
  ui.set_cursor(b, kCrossCursor);
  ui.begin_wait_cursor(a);
  ui.begin_wait_cursor(b);
  // The nesting and the saved cursor belong to the window: ending the wait of a gives it the
  // arrow, as no cursor was set there, while b goes on waiting.
  ui.end_wait_cursor(a);
  EXPECT_EQ(ui.cursor(a), kArrowCursor);
  EXPECT_EQ(ui.cursor(b), kWaitCursor);
  ui.end_wait_cursor(b);
  EXPECT_EQ(ui.cursor(b), kCrossCursor);
}

TEST(UiBreak, CheckBreakRaisesTheUserBreakOnce) {
  HeadlessUi ui;
  EXPECT_NO_THROW(ui.check_break());
  // request_break throws nothing itself, so posted work may call it; the error comes at the next
  // check_break.
  ui.post([&] { ui.request_break(); });
  ui.process_events();
  EXPECT_TRUE(ui.break_requested());
  try {
    ui.check_break();
    FAIL() << "no RunError";
  } catch (const RunError& e) {
    EXPECT_EQ(e.code(), 0);
  }
  // The flag is already cleared when the error is thrown, so one request breaks once.
  EXPECT_FALSE(ui.break_requested());
  EXPECT_NO_THROW(ui.check_break());
}

}  // namespace
}  // namespace kq::ui

namespace kq::ui {
namespace {

TEST(HeadlessUiBoxes, FileDialogsTakeTheirAnswersOrCancel) {
  HeadlessUi ui;
  const std::vector<FileFilter> kbo = {{"kbo", "*.kbo"}};
  // With nothing queued the result is an empty path, the same as for the empty answer queued
  // below.
  EXPECT_EQ(ui.file_open("Source file name", "*.kbo", kbo, "/start/"), "");
  // Open and save dialogs share this queue, whereas file_open_many takes whole lists from
  // answer_files.
  ui.answer_file("/a/b.kbo");
  ui.answer_file("");
  ui.answer_files({"/x", "/y"});
  EXPECT_EQ(ui.file_save("Target", "*.kbo", kbo, ""), "/a/b.kbo");
  EXPECT_EQ(ui.file_open("Source", "*.kbo", kbo, ""), "");
  EXPECT_EQ(ui.file_open_many("Many", "*.*", {}, ""), (std::vector<std::string>{"/x", "/y"}));
  EXPECT_TRUE(ui.file_open_many("Many", "*.*", {}, "").empty());
  ASSERT_EQ(ui.boxes().size(), 5u);
  const HeadlessUi::Box& first = ui.boxes()[0];
  EXPECT_EQ(first.kind, HeadlessUi::BoxKind::file_open);
  EXPECT_EQ(first.title, "Source file name");
  EXPECT_EQ(first.text, "*.kbo");
  // A filter is recorded as its name and pattern joined by a bar; the pattern argument is in text
  // and the start folder in initial.
  EXPECT_EQ(first.items, std::vector<std::string>{"kbo|*.kbo"});
  EXPECT_EQ(first.initial, "/start/");
  EXPECT_EQ(ui.boxes()[1].kind, HeadlessUi::BoxKind::file_save);
}

}  // namespace
}  // namespace kq::ui
