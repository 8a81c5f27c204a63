// Telling and the separator writer, over the dialogue's answer channel, an
// answer window in memory and counted waits.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "dialogue/channels.h"
#include "fixture.h"
#include "platform/termdb/engine.h"
#include "platform/text/run_error.h"
#include "state/state.h"

namespace kq::programs::testing {
namespace {

using dialogue::mark_head_flag;

// The waits counted; the rest as the stand-in has them.
class CountingNeighbours final : public reactions::StandInNeighbours {
 public:
  void wait_tim(Context&) override { ++waits; }
  int waits = 0;
};

// "use chapter" tells the chain `chapter`, as the chapters do.
class TellPrograms final : public ChainPrograms {
 public:
  // The command's own argument is ignored and the inner tell's outcome is not passed on: the
  // result is true even when that tell stopped on an error, which then shows in the facts and the
  // error count.
  bool run_chapt(Context& ctx, const parser::sent&) override {
    tell_o(ctx, chapter);
    return true;
  }
  std::string chapter = "inner";
};

class TellTest : public ChainTest {
 protected:
  // The context holds plain pointers to members of this fixture, so the wiring lasts just as long
  // as the fixture does.
  TellTest() {
    ctx.answers.channel = &channel;
    ctx.reactions.neighbours = &nb;
    ctx.reactions.programs = &tell_programs;
    ctx.dialogue.programs = &hooks;
    open_window();
  }
  // These members are destroyed before the base fixture, so the context must let go of them here;
  // the channel goes back to the base's stream.
  ~TellTest() override {
    close_window();
    ctx.dialogue.programs = nullptr;
    ctx.reactions.neighbours = nullptr;
    ctx.answers.channel = &stream;
  }

  // An open window takes two entries with the same ref: the fact that names it and the editor
  // found under that ref. Closing clears both, and a caller that may have one open closes it
  // first, or a second fact would be added.
  void open_window() {
    ctx.state.main.add(state::txt_flag{Ref{5}});
    ctx.reactions.editors[Ref{5}] = &window;
  }
  void close_window() {
    ctx.state.main.remove_all<state::txt_flag>();
    ctx.reactions.editors.clear();
  }
  // The answer file holds `text` (nullptr: there is none).
  void put_answer_file(const char* text) {
    auto path = work / "answer.txt";
    // Removing first makes nullptr mean a missing file, while "" still creates an empty one; the
    // two are different starting points for the line breaks.
    std::filesystem::remove(path);
    if (text) std::ofstream(path, std::ios::binary) << text;
  }
  // A stored rule: the statement's clause with a body other than "true".
  void store_rule(const std::string& chain, std::string_view line) {
    // A failed ASSERT leaves just this helper, not the test that called it, so the test goes on
    // with the rule missing from its chain.
    auto s = parse(line);
    ASSERT_TRUE(s);
    auto head = terms::sent_list(*s);
    ASSERT_TRUE(head);
    kb::insert_kb(ctx, 0, chain,
                  terms::kbentry{terms::kbentry_c{*head, terms::sterm{terms::sterm_a{"fail"}}}});
  }
  // The old type is removed first so that "inet" is the single stream type left, whatever the case
  // set before.
  void set_inet() {
    ctx.dialogue.facts.remove_all<dialogue::stream_type>();
    ctx.dialogue.facts.add(dialogue::stream_type{"inet"});
  }
  // Every fact of a tell is gone and the output and the file are put back.
  void expect_tell_clean() {
    expect_clean();
    EXPECT_FALSE(ctx.dialogue.facts.has<dialogue::tell_flag>());
    EXPECT_EQ(ui.output(), nullptr);
    EXPECT_EQ(ctx.answers.ansfil, nullptr);
  }

  dialogue::DialogueChannel channel;
  CountingNeighbours nb;
  TellPrograms tell_programs;
  DialogueHooks hooks;
  reactions::TextEditor window;
};

// Each case tells a chain of its own from a known file, window and set of flags, then compares
// what was written, what was shown, the number of waits and the mark left behind.
TEST_F(TellTest, ChainShapes) {
  struct Case {
    const char* name;
    std::vector<std::string_view> lines;  // "r:" a rule
    bool add = false;                     // add_flag
    bool mark = false;                    // mark_head_flag at the start
    const char* before = nullptr;         // the answer file at the start
    bool no_window = false;
    bool inet = false;
    const char* file = "<none>";
    const char* shown = "";
    // One wait for each piece shown in the window, so none when there is no window or nothing is
    // written.
    int waits = 0;
    // A tell's first fact leaves the mark and the second takes it away, so two facts end unmarked
    // and a single one ends marked.
    bool mark_after = false;
  };
  // Worked through for the added case: the file holds "old"; the first fact finds no mark, so it
  // adds a line break, " MARY likes apple." and another line break, and leaves the mark; the
  // second finds the mark, adds " JOHN likes book." with no break and removes it. Without add_flag
  // each fact empties the file first, so just the last text remains. With the mark set at the
  // start, the leading break is dropped but the one after the first fact stays.
  const std::vector<Case> cases = {
      {.name = "each fact replaces the one before",
       .lines = {"c:Mary likes apple.", "c:John likes book."},
       .before = "old",
       .file = " JOHN likes book.",
       .shown = " JOHN likes book.",
       .waits = 2},
      {.name = "added: a line break, the first, a line break, the second",
       .lines = {"c:Mary likes apple.", "c:John likes book."},
       .add = true,
       .before = "old",
       .file = "old\n MARY likes apple.\n JOHN likes book.",
       .shown = "\n MARY likes apple.\n JOHN likes book.",
       .waits = 2},
      {.name = "after a separator into an empty file: no line break before",
       .lines = {"c:Mary likes apple.", "c:John likes book."},
       .add = true,
       .mark = true,
       .before = "",
       .file = " MARY likes apple.\n JOHN likes book.",
       .shown = " MARY likes apple.\n JOHN likes book.",
       .waits = 2},
      {.name = "one first entry leaves the mark",
       .lines = {"c:Mary likes apple."},
       .file = "\n MARY likes apple.\n",
       .shown = "\n MARY likes apple.\n",
       .waits = 1,
       .mark_after = true},
      {.name = "rules, statements and block commands are passed over",
       .lines = {"r:Mary likes apple.", "Mary likes apple.",
                 "start block: \"cycle\"; \"@I\"; \"1\"; \"1\"; @I < 3.", "call: \"sub\".",
                 "start block: \"if\"; 1 < 2.", "end block: \"cycle\"; \"@I\"."},
       .before = "old",
       .file = "old"},
      {.name = "commands and questions get no heading mark",
       .lines = {"go home.", "does Mary like apple?"},
       .add = true,
       .file = " go home. does MARY like apple?",
       .shown = " go home. does MARY like apple?",
       .waits = 2},
      {.name = "no answer window: written, no wait",
       .lines = {"c:Mary likes apple.", "c:John likes book."},
       .no_window = true,
       .file = " JOHN likes book."},
      {.name = "a peer's stream: nothing written",
       .lines = {"c:Mary likes apple.", "go home."},
       .before = "old",
       .inet = true,
       .file = "old",
       .mark_after = true},
      {.name = "use chapter first: the chapter, then an empty heading",
       .lines = {"use chapter: \"inner\".", "c:John likes book."},
       .add = true,
       .file = "\n MARY likes apple.\n JOHN likes book.\n\n JOHN likes book.",
       .shown = "\n MARY likes apple.\n JOHN likes book.\n\n JOHN likes book.",
       .waits = 4},
  };
  // The chapter that TellPrograms tells by default. The last case needs it: its two facts give two
  // waits, the empty heading of the command a third and the final fact a fourth.
  store("inner", {"c:Mary likes apple.", "c:John likes book."});
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto& f = ctx.dialogue.facts;
    f.remove_all<dialogue::add_flag>();
    f.remove_all<mark_head_flag>();
    f.remove_all<dialogue::stream_type>();
    f.add(dialogue::stream_type{"ansfile"});
    if (c.add) f.add(dialogue::add_flag{});
    if (c.mark) f.add(mark_head_flag{});
    if (c.inet) set_inet();
    close_window();
    if (!c.no_window) open_window();
    // The window object outlives closing and reopening, so its text from the previous case has to
    // be cleared by hand.
    window.text.clear();
    nb.waits = 0;
    put_answer_file(c.before);
    // Chains stay in the knowledge base from case to case, so each gets a new name: "story1",
    // "story2" and so on.
    std::string chain = "story" + std::to_string(++n);
    for (auto l : c.lines) {
      // Searching backwards from position 0 can match just at the start, which makes this a prefix
      // test; the two characters are then cut off.
      if (l.rfind("r:", 0) == 0)
        store_rule(chain, l.substr(2));
      else
        store(chain, {l});
    }
    tell_o(ctx, chain);
    EXPECT_EQ(answer_file(), c.file);
    EXPECT_EQ(window.text, c.shown);
    EXPECT_EQ(nb.waits, c.waits);
    EXPECT_EQ(f.has<mark_head_flag>(), c.mark_after);
    // Block commands and calls are passed over by a tell, not executed, so they must leave no
    // block, call or cycle facts.
    EXPECT_FALSE(f.has<dialogue::block_flag>());
    EXPECT_FALSE(f.has<dialogue::call_flag>());
    EXPECT_FALSE(f.has<dialogue::cycle_cpos>());
    expect_tell_clean();
  }
}

TEST_F(TellTest, APictureShownStaysForTwoWaits) {
  struct Case {
    const char* line;
    int waits;
  };
  // The two waits need both the "picture" kind and a file name that is not empty; failing either,
  // the call adds no wait.
  const Case cases[] = {
      {"#show(\"picture\", \"sea.bmp\").", 2},
      {"#show(\"picture\", \"\").", 0},
      {"#show(\"text\", \"sea.bmp\").", 0},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    std::string chain = "pic" + std::to_string(++n);
    store(chain, {c.line});
    nb.waits = 0;
    tell_o(ctx, chain);
    EXPECT_EQ(nb.waits, c.waits);
    expect_tell_clean();
  }
  // Built-in calls are executed also while a peer takes the answers.
  set_inet();
  nb.waits = 0;
  tell_o(ctx, "pic1");
  EXPECT_EQ(nb.waits, 2);
}

TEST_F(TellTest, APauseHoldsTheTellUntilItIsRemoved) {
  store("paused", {"c:Mary likes apple."});
  ctx.dialogue.facts.add(dialogue::pause_flag{});
  // Taken before the tell, so that a higher count afterwards shows that the pause kept the message
  // loop turning.
  auto pumps = ui.pumps();
  // This has to be posted before the tell starts: the tell does not return while paused, and it is
  // the tell's own pumping that runs this and lifts the pause.
  ui.post([&] {
    // Nothing is told while the pause lasts.
    EXPECT_EQ(answer_file(), "<none>");
    ctx.dialogue.facts.remove_all<dialogue::pause_flag>();
  });
  tell_o(ctx, "paused");
  EXPECT_GT(ui.pumps(), pumps);
  EXPECT_EQ(answer_file(), "\n MARY likes apple.\n");
  expect_tell_clean();
}

TEST_F(TellTest, ABreakEndsThePauseAndThenTheTellLeavingNoFacts) {
  store("paused2", {"c:Mary likes apple."});
  ctx.dialogue.facts.add(dialogue::pause_flag{});
  ui.post([&] { ui.request_break(); });
  try {
    tell_o(ctx, "paused2");
    FAIL() << "no break";
  } catch (const RunError& e) {
    // A break travels as a RunError with code 0, and it leaves the tell instead of being reported
    // inside it.
    EXPECT_EQ(e.code(), 0);
  }
  EXPECT_EQ(answer_file(), "<none>");
  expect_tell_clean();
}

TEST_F(TellTest, ATellLeftByAnExceptionTakesItsFacts) {
  store("del", {"c:Mary likes apple.", "c:John likes book."});
  auto& f = ctx.dialogue.facts;
  // Planted so that the checks can tell removing the tell's own position from removing all
  // positions.
  f.add(cpos{Ref{77}});  // an enclosing run's position stays
  Ref first = *ctx.db->chain_first(db_selector::kb, "del");
  // The first entry's wait deletes it: the step after it cannot move on.
  class Deleting final : public reactions::StandInNeighbours {
   public:
    Deleting(Ref r) : r_(r) {}
    // The wait comes while the tell still stands on this entry, so its position is lost just
    // before it looks for the next one.
    void wait_tim(Context& ctx) override { ctx.db->term_delete(db_selector::kb, r_); }

   private:
    Ref r_;
  } deleting(first);
  ctx.reactions.neighbours = &deleting;
  // A failure in moving between entries leaves tell_o as an exception, unlike an error within an
  // entry, which is reported and ends the tell quietly.
  EXPECT_THROW(tell_o(ctx, "del"), RunError);
  ctx.reactions.neighbours = &nb;
  // An ASSERT is needed here because front() on an empty container is undefined.
  ASSERT_EQ(f.all<cpos>().size(), 1u);
  EXPECT_EQ(f.all<cpos>().front().ref, Ref{77});

  // Something other than a run-time error leaves the tell in mid-step.
  class Throwing final : public reactions::StandInNeighbours {
   public:
    void wait_tim(Context&) override { throw std::runtime_error("out"); }
  } throwing;
  // The chain now holds just the second fact, which is still enough to reach one wait.
  ctx.reactions.neighbours = &throwing;
  EXPECT_THROW(tell_o(ctx, "del"), std::runtime_error);
  ctx.reactions.neighbours = &nb;
  ASSERT_EQ(f.all<cpos>().size(), 1u);
  EXPECT_EQ(f.all<cpos>().front().ref, Ref{77});
  // The planted position is taken away so that the closing check judges just what the tells left.
  f.remove_all<cpos>();
  expect_tell_clean();
}

// The chapter's sole entry tells the same chain again, so the nesting has no natural end. It must
// be cut short with a single error, not one for each level on the way out.
TEST_F(TellTest, AChapterThatTellsItselfEndsWithOneError) {
  store("self", {"use chapter: \"self\"."});
  tell_programs.chapter = "self";
  tell_o(ctx, "self");
  EXPECT_EQ(errors(), 1);
  EXPECT_TRUE(ctx.dialogue.facts.has<dialogue::stop_flag>());
  expect_tell_clean();
}

TEST_F(TellTest, AnErrorInAnEntryStopsTheTellAndClosesTheFile) {
  // The second entry cannot be written: its folder is gone.
  store("err", {"c:Mary likes apple.", "c:John likes book.", "c:Mary likes book."});
  class Moving final : public reactions::StandInNeighbours {
   public:
    explicit Moving(Context& c) : c_(c) {}
    // Runs after the first entry is written, so the first fact succeeds, the second fails on the
    // missing folder and the third is not reached.
    void wait_tim(Context&) override {
      c_.state.main.remove_all<state::work_dir>();
      c_.state.main.add(state::work_dir{"/nonexistent/kq/"});
    }

   private:
    Context& c_;
  } moving(ctx);
  ctx.reactions.neighbours = &moving;
  tell_o(ctx, "err");
  ctx.reactions.neighbours = &nb;
  EXPECT_EQ(errors(), 1);
  EXPECT_TRUE(ctx.dialogue.facts.has<dialogue::stop_flag>());
  EXPECT_TRUE(ctx.dialogue.facts.has<dialogue::edit_flag>());
  // The first entry's text is still whole: the failing entry did not get as far as emptying the
  // file.
  EXPECT_EQ(answer_file(), "\n MARY likes apple.\n");
  expect_tell_clean();
}

TEST_F(TellTest, TheSeparatorWriter) {
  struct Case {
    const char* name;
    bool add = false;
    const char* before = nullptr;
    bool no_window = false;
    bool inet = false;
    // The expected result of the writer. It is false without a window even though the text reached
    // the file, so false does not mean that nothing was written.
    bool done = true;
    const char* file = "<none>";
    const char* shown = "";
    bool mark_after = true;  // mark_head_flag is present at the start
  };
  // The separator is written just when there is text before it: "old" becomes "old\n" and the mark
  // goes, while an emptied or newly created file stays empty and keeps the mark, telling the next
  // heading to skip its line break.
  const std::vector<Case> cases = {
      {.name = "emptied: nothing written, marked", .before = "old", .file = ""},
      {.name = "added to a missing file: marked", .add = true, .file = ""},
      {.name = "added after text: written, unmarked",
       .add = true,
       .before = "old",
       .file = "old\n",
       .shown = "\n",
       .mark_after = false},
      {.name = "no answer window: written, output and file put back",
       .add = true,
       .before = "old",
       .no_window = true,
       .done = false,
       .file = "old\n",
       .mark_after = false},
      {.name = "a peer's stream: nothing", .before = "old", .inet = true, .done = false,
       .file = "old"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto& f = ctx.dialogue.facts;
    f.remove_all<dialogue::add_flag>();
    f.remove_all<dialogue::stream_type>();
    f.add(dialogue::stream_type{"ansfile"});
    f.remove_all<mark_head_flag>();
    // Every case starts marked, so the check afterwards shows whether the mark was kept or taken
    // away.
    f.add(mark_head_flag{});
    if (c.add) f.add(dialogue::add_flag{});
    if (c.inet) set_inet();
    close_window();
    if (!c.no_window) open_window();
    window.text.clear();
    put_answer_file(c.before);
    EXPECT_EQ(tell_sent3(ctx, "\n"), c.done);
    EXPECT_EQ(answer_file(), c.file);
    EXPECT_EQ(window.text, c.shown);
    EXPECT_EQ(f.has<mark_head_flag>(), c.mark_after);
    EXPECT_EQ(ui.output(), nullptr);
    EXPECT_EQ(ctx.answers.ansfil, nullptr);
  }
}

TEST_F(TellTest, TheSeparatorReportsAnErrorAndPutsTheOutputBack) {
  ctx.state.main.remove_all<state::work_dir>();
  ctx.state.main.add(state::work_dir{"/nonexistent/kq/"});
  // The error is caught inside the writer: the caller sees false, one reported error and the stop
  // flag, not an exception.
  EXPECT_FALSE(tell_sent3(ctx, "\n"));
  EXPECT_EQ(errors(), 1);
  EXPECT_TRUE(ctx.dialogue.facts.has<dialogue::stop_flag>());
  EXPECT_EQ(ui.output(), nullptr);
  EXPECT_EQ(ctx.answers.ansfil, nullptr);
}

TEST_F(TellTest, QuestionAnsweringReachesTheSeparatorThroughTheChannel) {
  // Without this flag the writer would empty the file instead of adding to it.
  ctx.dialogue.facts.add(dialogue::add_flag{});
  put_answer_file("old");
  channel.tell_sent3(ctx, "\n");
  EXPECT_EQ(answer_file(), "old\n");
  // Without the programs installed nothing is written.
  ctx.dialogue.programs = nullptr;
  // A second write would have given "old\n\n", so the unchanged text shows that the call did
  // nothing.
  channel.tell_sent3(ctx, "\n");
  EXPECT_EQ(answer_file(), "old\n");
}

}  // namespace
}  // namespace kq::programs::testing

namespace kq::programs::testing {
namespace {

// A chain run whose cycle tells a chapter on every pass: the tell keeps the
// run's position, and a break inside the tell ends both, leaving nothing.
TEST_F(TellTest, ATellInsideARunningCycle) {
  store("inner", {"c:Mary likes apple.", "c:John likes book."});
  store("loop", {"variables: \"real\" \"@X\".",
                 "start block: \"cycle\"; \"@I\"; \"1\"; \"1\"; @I < 4.",
                 "use chapter: \"inner\".",
                 "@X := @X + @I.",
                 "end block: \"cycle\"; \"@I\"."});
  ctx.dialogue.facts.add(dialogue::add_flag{});
  run_chain(ctx, "loop");
  EXPECT_EQ(var("@X"), "r(6)");
  // Three passes with two facts each.
  EXPECT_EQ(nb.waits, 6);
  // Each pass adds the same piece, led by a line break, because the second fact removes the mark
  // and the next pass starts without it.
  EXPECT_EQ(answer_file(),
            "\n MARY likes apple.\n JOHN likes book.\n MARY likes apple.\n JOHN likes book."
            "\n MARY likes apple.\n JOHN likes book.");
  EXPECT_FALSE(ctx.dialogue.facts.has<dialogue::block_flag>());
  expect_tell_clean();

  class Breaking final : public reactions::StandInNeighbours {
   public:
    explicit Breaking(ui::HeadlessUi& ui) : ui_(ui) {}
    // Asking for the break from within a wait places it inside the inner tell, during the cycle's
    // first pass.
    void wait_tim(Context&) override { ui_.request_break(); }

   private:
    ui::HeadlessUi& ui_;
  } breaking(ui);
  ctx.reactions.neighbours = &breaking;
  // The first run's variables are dropped so that @X starts again from 0 and not from 6.
  ctx.dialogue.facts.remove_all<proc_var>();
  // The step's trap reports the break; the check before the next step
  // leaves the run with it.
  EXPECT_THROW(run_chain(ctx, "loop"), RunError);
  ctx.reactions.neighbours = &nb;
  EXPECT_EQ(var("@X"), "r(0)");  // the break came before the first assignment
  ASSERT_EQ(errors(), 1);
  EXPECT_EQ(ui.boxes().back().text, " Break.");
  expect_tell_clean();
}

}  // namespace
}  // namespace kq::programs::testing
