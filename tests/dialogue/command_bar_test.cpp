// The command bar over a fake host, the placement of the dialogs, the trace
// dialog's behaviour and the ehandler goal.

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "dialogue/command_bar.h"
#include "dialogue/dialogue_state.h"
#include "inference/prove.h"
#include "state/state.h"
#include "kb/kb.h"
#include "dialogue/dialogs.h"
#include "dialogue/placement.h"
#include "fixture.h"
#include "state/windows.h"

namespace kq::dialogue::testing {
namespace {

// Runs the command bar against a recording host, works through the placement arithmetic, and
// drives the trace and input-line dialogs. A test sets the host's text and caret, then calls
// open(), which has the host create the object, text and command windows and record them in
// ctx.state.main. It then presses a button and reads back the log, the carets and the recorded
// facts. The fake host takes its windows from the fixture's HeadlessUi, so a window moved there
// has its new rectangle here too. A window counts as closed once its entry in texts is gone.
class FakeHost final : public BarHost {
 public:
  explicit FakeHost(ui::HeadlessUi& ui) : ui_(ui) {}
  bool maximised = false;
  std::set<std::string> disabled;
  std::map<std::uint32_t, std::string> texts;
  std::map<std::uint32_t, std::int64_t> carets;
  std::vector<std::string> log;
  // The host uses these two when win_command_Create runs, so a test sets them before open(). Later
  // changes of the caret go through set_caret.
  std::string command_text;
  std::int64_t command_caret = 1;

  void maximise_task() override { maximised = true; }
  void restore_task() override { maximised = false; }
  bool task_maximised() const override { return maximised; }
  void enable_menu(std::string_view title, bool enabled) override {
    if (enabled) {
      disabled.erase(std::string(title));
    } else {
      disabled.insert(std::string(title));
    }
  }
  void create_obj(Context& ctx, std::string_view kind) override {
    log.push_back("obj " + std::string(kind));
    ctx.state.main.add(state::obj_flag{window("")});
  }
  void win_editor_Create(Context& ctx, const std::string& text) override {
    log.push_back("editor");
    ctx.state.main.add(state::txt_flag{window(text)});
  }
  void win_command_Create(Context& ctx) override {
    log.push_back("command");
    auto w = window(command_text);
    carets[w.id] = command_caret;
    ctx.state.main.add(state::comm_flag{w});
  }
  void destroy_window(ui::winhandle w) override { texts.erase(w.id); }
  // nullopt means that the window is gone, because destroy_window erased its entry. An editor that
  // is merely empty still has an entry and gives an empty string.
  std::optional<std::string> editor_text(ui::winhandle w) override {
    auto it = texts.find(w.id);
    if (it == texts.end()) return std::nullopt;
    return it->second;
  }
  // operator[] adds an entry of 0 for a handle it has not met, which differs from the carets used
  // here, since those count from 1.
  std::int64_t caret(ui::winhandle w) override { return carets[w.id]; }
  void set_caret(ui::winhandle w, std::int64_t pos) override { carets[w.id] = pos; }
  void focus(ui::winhandle w) override { log.push_back("focus " + std::to_string(w.id)); }
  ui::rct message_rect() override { return {0, 500, 1000, 680}; }
  ui::rct client_on_screen(ui::winhandle w) override {
    return ui_.outer_rect(w).value_or(ui::rct{});
  }
  // The callback is kept, not called, so the test decides when the help closes and can compare the
  // log before and after.
  void show_help(const std::string& path, std::function<void()> closed) override {
    log.push_back("help " + path);
    help_closed = std::move(closed);
  }
  std::function<void()> help_closed;

 private:
  // The text is recorded even when it is empty. That gives every window made here an entry until
  // destroy_window removes it, which is what the closing tests rely on when they expect texts to
  // be empty.
  ui::winhandle window(const std::string& text) {
    auto w = ui_.add_window({0, 0, 10, 10}, {0, 0, 10, 10});
    texts[w.id] = text;
    return w;
  }
  ui::HeadlessUi& ui_;
};

class CommandBarTest : public DialogueTest {
 protected:
  // The bar window is 348 - 100 = 248 wide and 140 - 100 = 40 high, and the expected rectangles
  // keep that size. The toolbar's height of 30 enters the bar's bottom edge, and exe_dir becomes
  // the start of the help path.
  CommandBarTest() {
    task = ui.add_window({0, 0, 1000, 700}, {0, 0, 1000, 700});
    ctx.state.screencfg.add(state::rect{"toolbar", task, {0, 0, 1000, 30}});
    ctx.state.main.add(state::exe_dir{"/prog/"});
    bar_window = ui.add_window({100, 100, 348, 140}, {100, 100, 348, 140});
  }
  void open() { bar.open(bar_window); }

  ui::winhandle task;
  ui::winhandle bar_window;
  // Keep host above bar: members are built in this order and destroyed in reverse, so the host
  // exists for the bar's whole life.
  FakeHost host{ui};
  CommandBar bar{ctx, host};
};

TEST_F(CommandBarTest, OpeningStepsAndPlacement) {
  // Both facts stand for leftovers of an earlier dialogue. open() has to remove them; with
  // noexit_flag still there, go() would do no more than ask to wait.
  ctx.dialogue.facts.add(block_flag{"cyc @I"});
  ctx.dialogue.facts.add(noexit_flag{});
  open();
  EXPECT_TRUE(host.maximised);
  EXPECT_EQ(host.disabled, (std::set<std::string>{"Browse", "File", "Miscellaneous", "Report"}));
  // The command editor has the focus: what is typed next goes into it.
  const auto comm = ctx.state.main.first<state::comm_flag>()->win;
  EXPECT_EQ(host.log, (std::vector<std::string>{"obj text", "editor", "command",
                                                "focus " + std::to_string(comm.id)}));
  EXPECT_EQ(ctx.state.main.first<state::commdlg_flag>()->win, bar_window);
  EXPECT_FALSE(ctx.dialogue.facts.has<block_flag>());
  EXPECT_FALSE(ctx.dialogue.facts.has<noexit_flag>());
  // left = 0 + 1000/100, bottom = 0 + 500 - 700/100 + 30; size kept.
  const ui::rct placed{10, 483, 258, 523};
  EXPECT_EQ(*ui.outer_rect(bar_window), placed);
  auto entry = state::get_rect(ctx.state.screencfg, "commdlg", "command");
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->area, placed);
  EXPECT_GE(ui.pumps(), 4);
}

TEST_F(CommandBarTest, RememberedPlaceIsReusedOnlyWithRememberWindows) {
  // The remembered rectangle needs two conditions at once, a maximised host and remember_win_flag.
  // The first call has neither and the second has just the maximised host, so both get the
  // computed place.
  ctx.state.screencfg.add(state::commrect{"commdlg", bar_window, {1, 2, 249, 42}});
  EXPECT_EQ(calc_commdlg_rect(ctx, host, bar_window), (ui::rct{10, 483, 258, 523}));
  host.maximised = true;
  EXPECT_EQ(calc_commdlg_rect(ctx, host, bar_window), (ui::rct{10, 483, 258, 523}));
  ctx.state.screencfg.add(state::remember_win_flag{});
  EXPECT_EQ(calc_commdlg_rect(ctx, host, bar_window), (ui::rct{1, 2, 249, 42}));
  // No toolbar rectangle counts as height 0.
  ctx.state.screencfg.remove_all<state::rect>();
  host.maximised = false;
  // remember_win_flag is still recorded, but the host is not maximised, so the place is computed
  // again: bottom 0 + 500 - 7 + 0 = 493, top 493 - 40 = 453.
  EXPECT_EQ(calc_commdlg_rect(ctx, host, bar_window), (ui::rct{10, 453, 258, 493}));
}

TEST_F(CommandBarTest, GoRunsTheEditorTextFromTheCaretAndPutsItBack) {
  host.command_text = "the dog likes the cat. the cat likes the dog.";
  host.command_caret = 23;  // before " the cat likes"
  open();
  // This request must not stop the run that follows: go() still has to deliver the sentence to the
  // reactor.
  ctx.ui->request_break();  // a Break pressed while nothing runs
  EXPECT_TRUE(bar.go());
  EXPECT_EQ(reactor.texts(), std::vector<std::string>{"the cat likes the dog."});
  auto comm = ctx.state.main.first<state::comm_flag>()->win;
  EXPECT_EQ(host.caret(comm), get_err_pos(ctx.dialogue.facts));
  // Carets count from 1. The first sentence fills 1 to 22 and the space is 23, so 24 is the "t" of
  // "the cat likes", the start of the sentence that was run.
  EXPECT_EQ(host.caret(comm), 24);
  const auto txt = ctx.state.main.first<state::txt_flag>()->win;
  auto& l = host.log;
  ASSERT_GE(l.size(), 2u);
  EXPECT_EQ(l[l.size() - 2], "focus " + std::to_string(txt.id));
  EXPECT_EQ(l.back(), "focus " + std::to_string(comm.id));

  // From caret 1 both sentences run, so the reactor's list grows from 1 to 1 + 2 = 3 texts. The
  // position ends at the text's length, 22 + 1 + 22 = 45.
  host.set_caret(comm, 1);
  EXPECT_TRUE(bar.go());
  EXPECT_EQ(reactor.texts().size(), 3u);
  EXPECT_EQ(get_pos(ctx.dialogue.facts), static_cast<std::int32_t>(host.command_text.size()));
}

TEST_F(CommandBarTest, GoWhileADialogueRunsOnlyAsksToWait) {
  host.command_text = "the dog likes the cat.";
  open();
  // The flag has to be added after open(), which would remove it. go() returns true here, so the
  // bar stays open, and the reactor gets nothing.
  ctx.dialogue.facts.add(noexit_flag{});
  ui.message_clear();
  EXPECT_TRUE(bar.go());
  EXPECT_EQ(ui.message_text(), "\nPlease wait...");
  EXPECT_TRUE(reactor.texts().empty());
}

TEST_F(CommandBarTest, GoWithoutItsEditorsClosesTheBar) {
  open();
  // With the text window destroyed there is nothing to run between, and go() answers false, the
  // same value with which exit() lets the bar close.
  destroy_txt(ctx, host);
  EXPECT_FALSE(bar.go());
}

TEST_F(CommandBarTest, ExitBreakAndHelp) {
  open();
  // noexit_flag and wait_flag1 are tried one at a time, since either is enough to refuse the exit.
  // Each refusal adds its own line to the message window, hence the doubled text below.
  ctx.dialogue.facts.add(noexit_flag{});
  ui.message_clear();
  EXPECT_TRUE(bar.exit());
  ctx.dialogue.facts.remove_all<noexit_flag>();
  ctx.dialogue.facts.add(wait_flag1{});
  EXPECT_TRUE(bar.exit());
  EXPECT_EQ(ui.message_text(), "\nPlease wait...\nPlease wait...");
  ctx.dialogue.facts.remove_all<wait_flag1>();
  EXPECT_FALSE(bar.exit());

  bar.break_pressed();
  EXPECT_TRUE(ui.break_requested());
  bar.help();
  EXPECT_EQ(host.log.back(), "help /prog/vormak.hlp");
  // Closed, the help gives the command editor the focus again.
  ASSERT_TRUE(host.help_closed);
  host.help_closed();
  EXPECT_EQ(host.log.back(), "focus " + std::to_string(ctx.state.main.first<state::comm_flag>()->win.id));
}

TEST_F(CommandBarTest, ClosingRemembersTheRectangleAndRestores) {
  open();
  // The window is moved after open() so that the entry shows which rectangle was kept: the last
  // one on the screen, not the one computed at opening.
  ui.move_window(bar_window, {5, 6, 253, 46});
  bar.destroyed();
  EXPECT_FALSE(host.maximised);
  EXPECT_TRUE(host.disabled.empty());
  EXPECT_TRUE(host.texts.empty());
  EXPECT_FALSE(ctx.state.main.first<state::comm_flag>());
  EXPECT_FALSE(ctx.state.main.first<state::txt_flag>());
  EXPECT_FALSE(ctx.state.main.first<state::obj_flag>());
  auto entry = state::get_rect(ctx.state.screencfg, "commdlg", "command");
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->area, (ui::rct{5, 6, 253, 46}));
  EXPECT_TRUE(ctx.state.main.first<state::commdlg_flag>());  // kept after closing
}

TEST_F(CommandBarTest, ClosingWithoutItsEntryStillRestores) {
  open();
  // Without the entry there is nowhere to put the last rectangle. The rest of the closing must not
  // depend on it: task restored, menus enabled, windows destroyed.
  ctx.state.screencfg.remove_all<state::commrect>();
  bar.destroyed();
  EXPECT_FALSE(host.maximised);
  EXPECT_TRUE(host.disabled.empty());
  EXPECT_TRUE(host.texts.empty());
}

TEST_F(CommandBarTest, TimerWithoutHandlerRuleIsNotHandled) {
  support::open_kb(ctx);
  // Taken before the timer so that the comparison shows the stack balanced: a timer event that
  // finds no rule leaves the level as it was and brings up no box.
  const auto level = kb::get_ind_stack_level(ctx);
  open();
  EXPECT_FALSE(bar.timer(3));
  EXPECT_EQ(kb::get_ind_stack_level(ctx), level);
  EXPECT_TRUE(ui.boxes().empty());
}

TEST(Placement, Table) {
  // The halves are the telling cases: 2.5 gives 3 and -2.5 gives -3, where rounding to even would
  // give 2 and -2.
  struct Case {
    double x;
    std::int32_t rounded;
  } rounding[] = {{0.5, 1}, {-0.5, -1}, {1.49, 1}, {2.5, 3}, {-2.5, -3}, {0, 0}};
  for (const Case& c : rounding) EXPECT_EQ(round_half_away(c.x), c.rounded) << c.x;

  // The corner's x is the task's width over the divisor, while y is a tenth of the height with any
  // of these divisors, for example 720 / 10 = 72.
  struct Box {
    ui::rct task;
    double d;
    ui::pnt corner;
  } boxes[] = {
      {{0, 0, 1024, 720}, kUnknownWordDivisor, {205, 72}},
      {{0, 0, 1024, 720}, kCheckFormsDivisor, {13, 72}},
      {{0, 0, 1000, 705}, kInputLineDivisor, {200, 71}},  // 70.5 away from zero
      {{0, 0, 1020, 700}, kCheckFormsDivisor, {13, 70}},  // 12.75
  };
  for (const Box& b : boxes) EXPECT_EQ(box_corner(b.task, b.d), b.corner);

  // The bar's and the trace dialog's lines: a client rect 4 px inside its
  // frame moves with it.
  BarPlace p{{8, 30, 1016, 730}, {0, 520, 1008, 700}, 28, {300, 300, 500, 340}, {304, 320, 496, 336}};
  // left = 8 + 10.08 = 18.08 -> dx = -282; bottom = 30 + 520 - 7 + 28 = 571 -> dy = 231
  EXPECT_EQ(bar_lines_rect(p), (ui::rct{22, 551, 214, 567}));
}

TEST_F(CommandBarTest, TraceDialog) {
  // dialogs lives on this test's stack while ctx belongs to the fixture, so the pointer is set
  // back to nullptr at the end, before the fixture is torn down.
  UiDialogs dialogs;
  ctx.dialogue.dialogs = &dialogs;
  EXPECT_FALSE(dlg_continue_Create1(ctx));  // no "screen" rectangle
  ctx.state.screencfg.add(state::rect{"screen", task, {0, 0, 1000, 700}});
  EXPECT_TRUE(dlg_continue_Create1(ctx));
  EXPECT_TRUE(dlg_continue_Create1(ctx));  // once open, nothing more
  EXPECT_EQ(ctx.dialogue.facts.all<dlg_continue_flag>().size(), 1u);
  EXPECT_TRUE(step_dialog_open(ctx));

  // Continue with no step waiting changes nothing; with one it ends the wait.
  trace_continue(ctx);
  // A flag of 1 means that a step is waiting. The answer is queued before open_step_dialog, which
  // takes it: 1 is Continue, 2 is Break.
  ctx.prover.wait_click_flag = 1;
  dialogs.answer_trace(1);
  EXPECT_TRUE(open_step_dialog(ctx));
  EXPECT_EQ(ctx.prover.wait_click_flag, 0);
  EXPECT_TRUE(step_dialog_open(ctx));
  // Break: a break requested, the wait ended, the dialog closed.
  ctx.prover.wait_click_flag = 1;
  dialogs.answer_trace(2);
  EXPECT_TRUE(open_step_dialog(ctx));
  EXPECT_EQ(ctx.prover.wait_click_flag, 0);
  EXPECT_TRUE(ui.break_requested());
  EXPECT_FALSE(step_dialog_open(ctx));
  EXPECT_FALSE(ctx.dialogue.facts.has<dlg_continue_flag>());
  // The next trace line opens it again; the loop's end closes it.
  EXPECT_TRUE(dlg_continue_Create1(ctx));
  go("the dog likes the cat.");
  EXPECT_FALSE(ctx.dialogue.facts.has<dlg_continue_flag>());
  EXPECT_FALSE(dialogs.trace_open());
  ctx.dialogue.dialogs = nullptr;
}

TEST_F(CommandBarTest, InputLine) {
  UiDialogs dialogs;
  ctx.dialogue.dialogs = &dialogs;
  ui.answer_input(std::nullopt);
  // A closed line gives an empty string, not the "zork" that was offered as its first text, so a
  // caller has to treat "" as no answer.
  EXPECT_EQ(dlg_myinpline_Create(ctx, task, "Add word", "Edit word>> ", "zork"), "");
  ui.answer_input("zork");
  EXPECT_EQ(dlg_myinpline_Create(ctx, task, "Add word", "Edit word>> ", "zork"), "zork");
  ctx.dialogue.dialogs = nullptr;
}

}  // namespace
}  // namespace kq::dialogue::testing
