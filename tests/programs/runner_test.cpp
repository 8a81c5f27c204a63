// Chain runs, variables and cycles over a knowledge base in memory.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "dialogue/command_bar.h"
#include "dialogue/dialogue.h"
#include "fixture.h"
#include "inference/engine.h"
#include "kb/kb_facts.h"
#include "platform/termdb/engine.h"
#include "platform/text/run_error.h"
#include "state/screencfg_facts.h"
#include "state/state.h"

namespace kq::programs::testing {
namespace {

using dialogue::cpos;
using dialogue::cur_chain;
using dialogue::proc_var;
using dialogue::run_chain_consc_flag;
using dialogue::run_chain_flag;

// Presses Break at the event pump numbered `at` (counted from its making),
// so that a run that would go on for ever ends. Its end lets the last tick
// posted go without posting another.
class BreakAtPump {
 public:
  BreakAtPump(ui::HeadlessUi& ui, long at) : ui_(ui), at_(at) { arm(); }
  BreakAtPump(const BreakAtPump&) = delete;
  BreakAtPump& operator=(const BreakAtPump&) = delete;
  ~BreakAtPump() {
    *running_ = false;
    ui_.process_events();
  }

 private:
  void arm() {
    ui_.post_break([this, running = running_] {
      if (!*running) return;
      if (++pumps_ == at_) ui_.request_break();
      arm();
    });
  }
  ui::HeadlessUi& ui_;
  const long at_;
  long pumps_ = 0;
  std::shared_ptr<bool> running_ = std::make_shared<bool>(true);
};

TEST_F(ChainTest, ChainShapes) {
  struct Case {
    const char* name;
    std::vector<std::string_view> lines;
    const char* x;  // @X afterwards
    int errors;
    bool stopped;
  };
  const std::vector<Case> cases = {
      {"assigns", {"variables: \"real\" \"@X\".", "@X := 2 + 3."}, "r(5)", 0, false},
      {"clauses only", {"c:Mary likes apple.", "c:John likes book."}, "<none>", 0, false},
      {"missing", {}, "<none>", 0, false},
      {"undefined stops",
       {"variables: \"real\" \"@X\".", "@Y := 1.", "@X := 7."}, "r(0)", 0, true},
      {"error in the second of four",
       {"variables: \"real\" \"@X\".", "@X := 1 / 0.", "@X := 7.", "@X := 8."}, "r(0)", 1, true},
      {"socket refused", {"variables: \"socket\" \"@X\".", "@X := 1."}, "n", 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ctx.dialogue.facts.remove_all<proc_var>();
    ctx.dialogue.facts.remove_all<dialogue::stop_flag>();
    ctx.dialogue.facts.remove_all<dialogue::edit_flag>();
    int before = errors();
    std::string chain = std::string("ch ") + c.name;
    for (auto l : c.lines) store(chain, {l});
    EXPECT_TRUE(run_chain(ctx, chain));
    EXPECT_EQ(var("@X"), c.x);
    EXPECT_EQ(errors() - before, c.errors);
    EXPECT_EQ(ctx.dialogue.facts.has<dialogue::stop_flag>(), c.stopped);
    expect_clean();
  }
}

TEST_F(ChainTest, NestedRunsGoOnAfterTheInnerChain) {
  store("inner", {"@X := @X + 10."});
  store("outer", {"variables: \"real\" \"@X\".", "run: \"inner\".", "@X := @X + 1."});
  ctx.dialogue.facts.add(cpos{Ref{77}});  // an enclosing run's position stays
  run_chain(ctx, "outer");
  EXPECT_EQ(var("@X"), "r(11)");
  ASSERT_EQ(ctx.dialogue.facts.all<cpos>().size(), 1u);
  EXPECT_EQ(ctx.dialogue.facts.all<cpos>().front().ref, Ref{77});
}

TEST_F(ChainTest, AStopInTheInnerChainEndsTheOuterToo) {
  store("inner2", {"@Q := 1."});
  store("outer2", {"variables: \"real\" \"@X\".", "run: \"inner2\".", "@X := 5."});
  run_chain(ctx, "outer2");
  EXPECT_EQ(var("@X"), "r(0)");
  expect_clean();
}

TEST_F(ChainTest, AChainThatRunsItselfEndsWithAnError) {
  store("self", {"run: \"self\"."});
  run_chain(ctx, "self");
  EXPECT_EQ(errors(), 1);
  expect_clean();
}

TEST_F(ChainTest, ABreakLeavesTheRunAndTakesItsFacts) {
  store("brk", {"variables: \"real\" \"@X\".", "@X := 1."});
  ui.request_break();
  try {
    run_chain(ctx, "brk");
    FAIL() << "no break";
  } catch (const RunError& e) {
    EXPECT_EQ(e.code(), 0);
  }
  EXPECT_EQ(var("@X"), "<none>");
  expect_clean();
}

// The reactions under the dialogue loop, as the program has them.
class LoopReactor final : public dialogue::Reactor {
 public:
  // Called before each reaction (a fuse of the test, say).
  std::function<void(Context&)> before;
  bool reaction1(Context& c, int blanks, const std::string& text, const parser::sent& s) override {
    if (before) before(c);
    return reactions::reaction1(c, blanks, text, s);
  }
  const parser::Semantics& semantics(Context& c) override { return c.reactions.relations; }
  bool clear_txt(Context&) override { return false; }
  bool add_txt(Context&, std::string_view) override { return false; }
};

// Programs that jump for ever, typed or run as a chain, with Break pressed
// at the 50th event pump: each ends with one " Break." and the loop ends,
// with the Interrupts setting on (every event is let through) and off (only
// Break's are: other work posted meanwhile waits for the end of the run).
// The box that says so is titled with the program's name.
// The test's own fuse (a stop at the 20000th reaction) ends a run that goes
// on after the Break.
TEST_F(ChainTest, BreakEndsProgramsThatJumpForEver) {
  store("forever", {"block: \"subroutine\" \"again\".", "call: \"again\"."});
  store("cycling", {"start block: \"cycle\"; \"@I\"; \"1\"; \"1\".",
                    "end block: \"cycle\"; \"@I\"."});
  struct Case {
    const char* name;
    const char* text;
  };
  const std::vector<Case> cases = {
      {"a call jumps back to the definition",
       "call: \"add\". stop. block: \"subroutine\" \"add\". end block: \"f\". call: \"add\"."},
      {"a subroutine calls itself",
       "block: \"subroutine\" \"again\". call: \"again\". "
       "end block: \"subroutine\" \"again\"."},
      {"a cycle without a condition",
       "start block: \"cycle\"; \"@I\"; \"1\"; \"1\". end block: \"cycle\"; \"@I\"."},
      {"a long cycle with a condition",
       "variables: \"real\" \"@I\". @I := 0. "
       "start block: \"cycle\"; \"@I\"; \"1\"; \"1\"; @I < 100000000. "
       "end block: \"cycle\"; \"@I\"."},
      {"a chain that calls itself", "run: \"forever\"."},
      {"a chain's cycle", "run: \"cycling\"."},
  };
  LoopReactor reactor;
  ctx.dialogue.reactor = &reactor;
  auto& f = ctx.dialogue.facts;
  for (const bool interrupts : {true, false}) {
    ctx.state.screencfg.remove_all<state::interr_flag>();
    if (interrupts) ctx.state.screencfg.add(state::interr_flag{});
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (interrupts ? ", Interrupts on" : ", Interrupts off"));
      ui.clear_break();
      f.remove_all<dialogue::sub_pos>();
      f.remove_all<dialogue::ret_sub_pos>();
      f.remove_all<dialogue::block_flag>();
      f.remove_all<dialogue::proc_var>();
      ctx.state.main.remove_all<state::tmp_str1>();
      ctx.state.main.add(state::tmp_str1{c.text});
      dialogue::put_pos(f, 0);
      const int before = errors();
      long reactions = 0;
      bool fuse = false, running = true, other_ran = false;
      reactor.before = [&](Context&) {
        if (++reactions != 20000) return;
        fuse = true;
        f.add(dialogue::stop_flag{});
        f.add(dialogue::edit_flag{});
      };
      {
        BreakAtPump breaks(ui, 50);
        ui.post([&] { other_ran = running; });  // a menu command, say
        dialogue::dialogue(ctx);
        running = false;
      }
      EXPECT_FALSE(fuse) << "still running after Break";
      EXPECT_EQ(other_ran, interrupts);
      EXPECT_EQ(errors() - before, 1);
      ASSERT_FALSE(ui.boxes().empty());
      EXPECT_EQ(ui.boxes().back().text, " Break.");
      EXPECT_EQ(ui.boxes().back().title, "WinKQ");
      EXPECT_FALSE(f.has<dialogue::noexit_flag>());
      expect_clean();
    }
  }
  ctx.dialogue.reactor = nullptr;
  ctx.state.screencfg.remove_all<state::interr_flag>();
  ui.clear_break();
}

// Cycles of one name met again, typed and in chains, under the dialogue
// loop: a cycle whose condition fails at its first test goes on after its
// own end sentence, wherever an earlier run of that name ended. A Break
// at the 2000th event pump stops a run that jumps for ever; none may come.
TEST_F(ChainTest, CyclesOfOneNameMetAgain) {
  const std::string first = "start block: \"cycle\"; \"@I\"; \"1\"; \"1\"; @I < 4. @X := @X + @I. "
                            "end block: \"cycle\"; \"@I\". ";
  store("two cycles", {"start block: \"cycle\"; \"@I\"; \"1\"; \"1\"; @I < 4.", "@X := @X + @I.",
                       "end block: \"cycle\"; \"@I\".",
                       "start block: \"cycle\"; \"@I\"; \"9\"; \"1\"; @I < 4.", "@X := @X + 100.",
                       "end block: \"cycle\"; \"@I\".", "@X := @X * 10."});
  store("up to three", {"start block: \"cycle\"; \"@I\"; \"1\"; \"1\"; @X < 3.", "@X := @X + 1.",
                        "end block: \"cycle\"; \"@I\"."});
  struct Case {
    const char* name;
    std::string text;
    const char* x;  // @X at the end
  };
  const std::vector<Case> cases = {
      {"typed, the second false at once",
       first + "start block: \"cycle\"; \"@I\"; \"9\"; \"1\"; @I < 4. @X := @X + 100. "
               "end block: \"cycle\"; \"@I\". @X := @X * 10.",
       "r(60)"},
      {"typed, the second runs twice",
       first + "start block: \"cycle\"; \"@I\"; \"1\"; \"1\"; @I < 3. @X := @X + 100. "
               "end block: \"cycle\"; \"@I\". @X := @X * 10.",
       "r(2060)"},
      {"typed, the second false at once with an inner cycle of another name",
       first + "start block: \"cycle\"; \"@I\"; \"9\"; \"1\"; @I < 4. "
               "start block: \"cycle\"; \"@J\"; \"1\"; \"1\"; @J < 3. @X := @X + 100. "
               "end block: \"cycle\"; \"@J\". end block: \"cycle\"; \"@I\". @X := @X * 10.",
       "r(60)"},
      {"in a chain", "run: \"two cycles\".", "r(60)"},
      {"a chain run twice, false at once the second time",
       "run: \"up to three\". run: \"up to three\". @X := @X * 10.", "r(30)"},
      {"a subroutine called twice",
       "call: \"sum\". call: \"sum\". @X := @X * 10. stop. block: \"subroutine\" \"sum\". " + first +
           "end block: \"subroutine\" \"sum\".",
       "r(120)"},
  };
  LoopReactor reactor;
  ctx.dialogue.reactor = &reactor;
  auto& f = ctx.dialogue.facts;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ui.clear_break();
    f.remove_all<dialogue::sub_pos>();
    f.remove_all<dialogue::ret_sub_pos>();
    f.remove_all<dialogue::block_flag>();
    f.remove_all<dialogue::proc_var>();
    f.remove_all<dialogue::stop_flag>();
    f.remove_all<dialogue::edit_flag>();
    say("variables: \"real\" \"@X\".");
    ctx.state.main.remove_all<state::tmp_str1>();
    ctx.state.main.add(state::tmp_str1{c.text});
    dialogue::put_pos(f, 0);
    const int before = errors();
    {
      BreakAtPump breaks(ui, 2000);
      dialogue::dialogue(ctx);
    }
    EXPECT_EQ(errors() - before, 0) << (ui.boxes().empty() ? "" : ui.boxes().back().text);
    EXPECT_EQ(var("@X"), c.x);
    EXPECT_FALSE(f.has<dialogue::end_cycle_flag>());
    EXPECT_FALSE(f.has<dialogue::next_cycle_flag>());
    expect_clean();
  }
  ctx.dialogue.reactor = nullptr;
  ui.clear_break();
}

// A position that a cycle or a subroutine recorded holds in the text (or
// the chain run) it was read in: an end or a call in a later text never
// jumps into a text that is gone. The cycle ends at its end sentence; a
// call searches its own text. A Break after 2000 pumps ends a run that
// would jump for ever (an error then).
TEST_F(ChainTest, ProgramsOverSeveralTexts) {
  const std::string start_i = "start block: \"cycle\"; \"@I\"; \"50\"; \"1\"; @I < 52. ";
  const std::string end_i = "end block: \"cycle\"; \"@I\". ";
  const std::string start_j = "start block: \"cycle\"; \"@J\"; \"1\"; \"1\"; @J < 3. ";
  const std::string end_j = "end block: \"cycle\"; \"@J\". ";
  const std::string sum = "block: \"subroutine\" \"sum\". @X := @X + 1. "
                          "end block: \"subroutine\" \"sum\". ";
  store("open", {"start block: \"cycle\"; \"@I\"; \"1\"; \"1\"; @I < 4."});
  store("close", {"@X := @X + 1.", "end block: \"cycle\"; \"@I\"."});
  struct Case {
    const char* name;
    std::vector<std::string> texts;
    const char* x;  // @X at the end
  };
  const std::vector<Case> cases = {
      {"a cycle over three texts", {start_i, "@X := @X + 1. ", end_i}, "r(1)"},
      {"nested cycles over three texts", {start_i + start_j, "@X := @X + 1. " + end_j, end_i},
       "r(1)"},
      {"the start again in the later text", {start_i, start_i + "@X := @X + 1. " + end_i}, "r(2)"},
      {"a cycle within one text", {start_i + "@X := @X + 1. " + end_i}, "r(2)"},
      {"a subroutine defined in one text, called in the next", {sum, "call: \"sum\". "}, "r(1)"},
      {"a subroutine defined and called in one text",
       {"call: \"sum\". @X := @X * 10. stop. " + sum}, "r(10)"},
      {"a cycle over two chain runs", {"run: \"open\". run: \"close\". "}, "r(1)"},
  };
  LoopReactor reactor;
  ctx.dialogue.reactor = &reactor;
  auto& f = ctx.dialogue.facts;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ui.clear_break();
    dialogue::command_bar_opens(f);
    f.remove_all<dialogue::proc_var>();
    f.remove_all<dialogue::ret_sub_pos>();
    f.remove_all<dialogue::stop_flag>();
    f.remove_all<dialogue::edit_flag>();
    say("variables: \"real\" \"@X\".");
    const int before = errors();
    {
      BreakAtPump breaks(ui, 2000);
      for (const std::string& text : c.texts) {
        ctx.state.main.remove_all<state::tmp_str1>();
        ctx.state.main.add(state::tmp_str1{text});
        dialogue::put_pos(f, 0);
        dialogue::dialogue(ctx);
      }
    }
    EXPECT_EQ(errors() - before, 0) << (ui.boxes().empty() ? "" : ui.boxes().back().text);
    EXPECT_EQ(var("@X"), c.x);
    EXPECT_FALSE(f.has<dialogue::end_cycle_flag>());
    EXPECT_FALSE(f.first<dialogue::block_flag>(
        [](const dialogue::block_flag& b) { return b.kind.rfind("cyc ", 0) == 0; }));
    expect_clean();
  }
  ctx.dialogue.reactor = nullptr;
  ui.clear_break();
}

// What a text from the peer opens ends with that text: the local user's
// sentences after it run as if the peer had sent nothing (a statement is
// accepted, a rule stored in the chain it would be, a question answered),
// and a block the local user had open stays open.
TEST_F(ChainTest, WhatAPeerTextOpensEndsWithIt) {
  struct Case {
    const char* name;
    const char* local_before;  // typed before the peer's text
    const char* peer;
    const char* rules;  // the chain the local rule goes to
  };
  const std::vector<Case> cases = {
      {"a chapter", "", "start block: \"chapter\"; \"Evil\"; Mary likes Ann.", "general"},
      {"a rules block", "", "block: \"rules\" \"evilrules\".", "general"},
      {"a statements block", "", "block: \"statements\" \"evil\".", "general"},
      {"a compile block", "", "block: \"compile to\" \"evilcomp\".", "general"},
      {"a false condition", "", "start block: \"if\"; 1 > 2.", "general"},
      {"a false condition inside a true one", "",
       "start block: \"if\"; 1 < 2. start block: \"if\"; 1 > 2. start block: \"if\"; 1 < 2.",
       "general"},
      {"a false condition with one inside", "",
       "start block: \"if\"; 1 > 2. start block: \"if\"; 1 < 2.", "general"},
      {"a cycle", "", "start block: \"cycle\"; \"@I\"; \"1\"; \"1\"; @I < 3.", "general"},
      {"a cycle skipped to its end", "", "start block: \"cycle\"; \"@I\"; \"5\"; \"1\"; @I < 3.",
       "general"},
      {"a subroutine", "", "block: \"subroutine\" \"evil\".", "general"},
      {"a local rules block closed by the peer", "block: \"rules\" \"mine\".",
       "end block: \"rules\".", "mine"},
      {"a local rules block replaced by the peer's", "block: \"rules\" \"mine\".",
       "block: \"rules\" \"evilrules\".", "mine"},
  };
  LoopReactor reactor;
  ctx.dialogue.reactor = &reactor;
  auto& f = ctx.dialogue.facts;
  auto typed = [&](const std::string& text) {
    ctx.state.main.remove_all<state::tmp_str1>();
    ctx.state.main.add(state::tmp_str1{text});
    dialogue::put_pos(f, 0);
    ui.message_clear();
    dialogue::dialogue(ctx);
    return ui.message_text();
  };
  const std::string local =
      "start block: \"if\"; 1 > 2. Ann likes Dan. end block: \"if\". "
      "Ann likes Bob. Ann likes Cid if Ann likes Bob. does Ann like Cid? does Ann like Bob?";
  auto rules_of_cid = [&](const char* name) {
    const auto heads = chain(name);
    return std::count_if(heads.begin(), heads.end(),
                         [](const std::string& h) { return h.find("CID") != std::string::npos; });
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    dialogue::command_bar_opens(f);
    for (const kb::chapt_w& w : ctx.kb.facts.all<kb::chapt_w>()) ctx.db->bt_close(w.handle);
    ctx.kb.facts.remove_all<kb::chapt_w>();
    ctx.kb.facts.remove_all<kb::work_chain>();
    ctx.kb.facts.remove_all<kb::kb_section>();
    f.remove_all<dialogue::block_flag1>();
    f.remove_all<dialogue::if_flag>();
    f.remove_all<proc_var>();
    const int before = errors();
    if (*c.local_before) typed(c.local_before);
    const auto kept = ctx.kb.facts.all<kb::work_chain>();
    const auto blocks = f.all<dialogue::block_flag>();
    dialogue::inet_dialogue(ctx, c.peer);
    EXPECT_EQ(ctx.kb.facts.all<kb::work_chain>(), kept);
    EXPECT_EQ(f.all<dialogue::block_flag>(), blocks);
    EXPECT_FALSE(f.has<dialogue::block_flag1>());
    EXPECT_FALSE(f.has<dialogue::end_if_flag>());
    EXPECT_FALSE(f.has<dialogue::end_cycle_flag>());
    EXPECT_FALSE(ctx.kb.facts.has<kb::kb_section>());
    EXPECT_FALSE(ctx.kb.facts.has<kb::chapt_w>());
    const long had = rules_of_cid(c.rules);
    EXPECT_EQ(typed(local),
              "\nAccepted.\nRule accepted.\n Yes.\n Yes.\n" + std::string(dialogue::kSetCursor));
    EXPECT_EQ(errors() - before, 0) << (ui.boxes().empty() ? "" : ui.boxes().back().text);
    EXPECT_EQ(rules_of_cid(c.rules), had + 1);
    expect_clean();
  }
  ctx.dialogue.reactor = nullptr;
}

// The peer's side of a connection: what was sent to it.
class SentToPeer final : public dialogue::Peer {
 public:
  std::vector<std::string> sent;
  bool inetmsg_write(Context&, std::string_view text) override {
    sent.emplace_back(text);
    return true;
  }
};

// A text from the peer that would work for ever is stopped past its bound
// of work (here lowered to 3000 turns), with one line in the message window
// and one message to the peer and no box; Break stops it too. Then the
// local user's sentences run, and so does the next text from the peer.
// The test's own fuse (Break at the 300000th event pump) ends a text that
// runs on.
TEST_F(ChainTest, APeerTextRunsWithinItsBoundOfWork) {
  store("forever", {"block: \"subroutine\" \"again\".", "call: \"again\"."});
  store("cycling", {"start block: \"cycle\"; \"@I\"; \"1\"; \"1\".",
                    "end block: \"cycle\"; \"@I\"."});
  struct Case {
    const char* name;
    const char* peer;
    bool broken = false;  // Break pressed at the 50th event pump
  };
  const std::vector<Case> cases = {
      {"a cycle that never ends",
       "start block: \"cycle\"; \"@I\"; \"1\"; \"0\"; @I < 5. Ann likes Bob. "
       "end block: \"cycle\"; \"@I\"."},
      {"a cycle of 1e300 turns",
       "start block: \"cycle\"; \"@I\"; \"1\"; \"1\"; @I < 1e300. Ann likes Bob. "
       "end block: \"cycle\"; \"@I\"."},
      {"a subroutine that calls itself",
       "block: \"subroutine\" \"again\". call: \"again\". end block: \"subroutine\" \"again\"."},
      {"a local chain whose subroutine calls itself", "run: \"forever\"."},
      {"a local chain's cycle", "run: \"cycling\"."},
      {"a chain the peer compiled",
       "block: \"compile to\" \"evil\". block: \"subroutine\" \"again\". "
       "call: \"again\". end block: \"compile\". run: \"evil\"."},
      {"a rule that calls itself", "Cid likes Dan if Cid likes Dan. does Cid like Dan?"},
      {"a cycle that never ends, Break pressed",
       "start block: \"cycle\"; \"@I\"; \"1\"; \"0\"; @I < 5. Ann likes Bob. "
       "end block: \"cycle\"; \"@I\".",
       true},
  };
  LoopReactor reactor;
  ctx.dialogue.reactor = &reactor;
  SentToPeer peer;
  ctx.dialogue.peer = &peer;
  ctx.state.peer_work.bound = 3000;
  auto& f = ctx.dialogue.facts;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ui.clear_break();
    dialogue::command_bar_opens(f);
    f.remove_all<proc_var>();
    peer.sent.clear();
    const int before = errors();
    const std::string stop =
        dialogue::get_errmsg(ctx, c.broken ? 0 : state::kErrPeerTextTurns);
    ui.message_clear();
    {
      BreakAtPump breaks(ui, c.broken ? 50 : 300000);
      dialogue::inet_dialogue(ctx, c.peer);
    }
    const std::string shown = ui.message_text();
    EXPECT_NE(shown.find("\n" + stop), std::string::npos) << shown.substr(0, 300);
    EXPECT_EQ(std::count(peer.sent.begin(), peer.sent.end(), "#msg(\"" + stop + "\")"), 1);
    EXPECT_EQ(errors() - before, 0) << (ui.boxes().empty() ? "" : ui.boxes().back().text);
    EXPECT_FALSE(ctx.dialogue.from_peer);
    // The next text from the peer is answered, and the local user's
    // sentences run.
    ui.message_clear();
    dialogue::inet_dialogue(ctx, "Eve likes Ann. does Eve like Ann?");
    EXPECT_EQ(ui.message_text().rfind("\nAccepted.\n Yes.\n", 0), 0u) << ui.message_text();
    ui.message_clear();
    dialogue::run_go(ctx, "Ann likes Eve. does Ann like Eve?", 1);
    EXPECT_EQ(ui.message_text(), "\nAccepted.\n Yes.\n" + std::string(dialogue::kSetCursor));
    EXPECT_EQ(errors() - before, 0);
    expect_clean();
  }
  ctx.dialogue.peer = nullptr;
  ctx.dialogue.reactor = nullptr;
  ui.clear_break();
}

TEST_F(ChainTest, ADeletedEntryIsARunTimeErrorOutsideTheRun) {
  store("del", {"variables: \"real\" \"@X\".", "@X := 1.", "@X := 2."});
  // The entry at the run's position is deleted before the next step.
  auto second = *ctx.db->chain_next(db_selector::kb, *ctx.db->chain_first(db_selector::kb, "del"));
  ctx.db->term_delete(db_selector::kb, second);
  ctx.dialogue.facts.add(cpos{second});
  ctx.dialogue.facts.add_front(cur_chain{"del"});
  EXPECT_THROW(
      {
        auto step = get_chain_sent(ctx, "del");
        (void)step;
      },
      RunError);
}

TEST_F(ChainTest, TheConscienceVariantRunsTheSameEntries) {
  store("cons", {"variables: \"real\" \"@X\".", "@X := @X + 4.", "@X := @X * 2."});
  run_chain_consc(ctx, "cons");
  EXPECT_EQ(var("@X"), "r(8)");
  expect_clean();
}

TEST_F(ChainTest, VariablesTakeTheInnermostScope) {
  say("variables: \"real\" \"@x\" \"@Y\".");
  EXPECT_EQ(var("@X"), "r(0)");
  EXPECT_EQ(var("@Y"), "r(0)");
  ctx.dialogue.facts.add_front(dialogue::block_flag{"cyc @I"});
  say("variables: \"real\" \"@Y\".");
  say("@Y := 3.");
  say("@X := 4.");
  const auto& vars = ctx.dialogue.facts.all<proc_var>();
  auto find = [&](const std::string& scope, const std::string& name) {
    for (const auto& v : vars)
      if (v.scope == scope && v.name == name) return facts::to_text(v.value);
    return std::string("<none>");
  };
  EXPECT_EQ(find("cyc @I", "@Y"), "r(3)");
  EXPECT_EQ(find("", "@Y"), "r(0)");
  EXPECT_EQ(find("", "@X"), "r(4)");
  EXPECT_EQ(say("variables: \"integer\" \"@Z\"."), "\n No reaction for this sentence.");
  say("variables: \"string\" \"@S\".");
  EXPECT_EQ(say("@S := 2 + 3."), "\n Invalid expression.");
}

TEST_F(ChainTest, ACycleInAChain) {
  store("cyc", {"variables: \"real\" \"@X\".",
                "start block: \"cycle\"; \"@I\"; \"1\"; \"1\"; @I < 4.",
                "@X := @X + @I.",
                "end block: \"cycle\"; \"@I\".",
                "@X := @X * 10."});
  run_chain(ctx, "cyc");
  EXPECT_EQ(var("@X"), "r(60)");
  auto& f = ctx.dialogue.facts;
  EXPECT_FALSE(f.has<dialogue::end_cycle_flag>());
  EXPECT_FALSE(f.has<dialogue::block_flag>());
  EXPECT_FALSE(f.has<dialogue::next_cycle_flag>());
  EXPECT_EQ(f.all<proc_var>().size(), 1u);  // the cycle's counter and step are gone
  expect_clean();
}

// The program of the typed-text script tests/e2e/programs.dlg, run as a
// chain: a cycle, nested ifs with a false branch skipped whole, and a call
// of a subroutine defined later.
TEST_F(ChainTest, TheTypedProgramRunAsAChain) {
  store("prog", {
      "variables: \"real\" \"@X\".",
      "start block: \"cycle\"; \"@I\"; \"1\"; \"1\"; @I < 4.",
      "@X := @X + @I.",
      "end block: \"cycle\"; \"@I\".",
      "start block: \"if\"; @X > 5.",
      "@X := @X * 10.",
      "start block: \"if\"; @X < 5.",
      "@X := 0.",
      "end block: \"if\".",
      "end block: \"if\".",
      "start block: \"if\"; @X < 5.",
      "@X := 1.",
      "start block: \"if\"; @X < 5.",
      "@X := 2.",
      "end block: \"if\".",
      "@X := 3.",
      "end block: \"if\".",
      "call: \"add\".",
      "@X := @X + 1.",
      "stop.",
      "block: \"subroutine\" \"add\".",
      "@X := @X + 100.",
      "end block: \"subroutine\" \"add\"."});
  run_chain(ctx, "prog");
  EXPECT_EQ(var("@X"), "r(161)");
  auto& f = ctx.dialogue.facts;
  EXPECT_FALSE(f.has<dialogue::if_flag>());
  EXPECT_FALSE(f.has<dialogue::end_if_flag>());
  EXPECT_FALSE(f.has<dialogue::call_flag>());
  EXPECT_FALSE(f.has<dialogue::ret_sub_cpos>());
  expect_clean();
}

TEST_F(ChainTest, ACallWithoutDefinitionIsReportedAtTheEnd) {
  store("nosub", {"variables: \"real\" \"@X\".", "call: \"gone\".", "@X := 5."});
  ui.message_clear();
  run_chain(ctx, "nosub");
  EXPECT_EQ(ui.message_text(), "\n Subroutine is not defined: gone.");
  EXPECT_FALSE(ctx.dialogue.facts.has<dialogue::call_flag>());
  EXPECT_EQ(var("@X"), "r(0)");
  expect_clean();
}

TEST_F(ChainTest, ASearchBegunOutsideIsLeftToWhereItBegan) {
  store("nosub2", {"call: \"gone\"."});
  // A search the chain did not start: reported where it began.
  ctx.dialogue.facts.add(dialogue::call_flag{"outer"});
  ui.message_clear();
  run_chain(ctx, "nosub2");
  EXPECT_EQ(ui.message_text(), "");  // every entry was skipped for the outer search
  ASSERT_EQ(ctx.dialogue.facts.all<dialogue::call_flag>().size(), 1u);
  ctx.dialogue.facts.remove_all<dialogue::call_flag>();
  // Calls in a run of the command processor search the typed text.
  store("nosub3", {"call: \"typed\"."});
  run_chain_consc(ctx, "nosub3");
  EXPECT_EQ(ui.message_text(), "");
  ASSERT_EQ(ctx.dialogue.facts.all<dialogue::call_flag>().size(), 1u);
  EXPECT_EQ(ctx.dialogue.facts.all<dialogue::pos>().front().value, 0);
  ctx.dialogue.facts.remove_all<dialogue::call_flag>();
  // At a text's end only the searches it began are reported.
  ui.message_clear();
  DialogueHooks hooks;
  std::deque<dialogue::call_flag> before{{"other"}};
  ctx.dialogue.facts.add(dialogue::call_flag{"other"});
  ctx.dialogue.facts.add(dialogue::call_flag{"typed"});
  hooks.text_ends(ctx, before);
  EXPECT_EQ(ui.message_text(), "\n Subroutine is not defined: typed.");
  ASSERT_EQ(ctx.dialogue.facts.all<dialogue::call_flag>().size(), 1u);
  EXPECT_EQ(ctx.dialogue.facts.all<dialogue::call_flag>().front().name, "other");
}

TEST_F(ChainTest, AnIfEndPopsItsLevelWhenTheBranchRan) {
  say("start block: \"if\"; 1 < 2.");
  say("end block: \"if\".");
  say("start block: \"if\"; 2 < 1.");
  say("end block: \"if\".");
  EXPECT_FALSE(ctx.dialogue.facts.has<dialogue::if_flag>());
  EXPECT_FALSE(ctx.dialogue.facts.has<dialogue::block_flag>());
}

TEST_F(ChainTest, TellingWritesFactsAndLeavesNoRunFacts) {
  store("story", {"c:Mary likes apple.", "c:John likes book."});
  ui.message_clear();
  tell_o(ctx, "story");
  // Each entry is told into the answer file anew (no answer window here).
  EXPECT_EQ(answer_file(), " JOHN likes book.");
  EXPECT_FALSE(ctx.dialogue.facts.has<dialogue::tell_flag>());
  expect_clean();
}

// A cycle named by the empty text: its step variable is "@D" and it runs
// as any cycle, typed or in a chain.
TEST_F(ChainTest, ACycleWithAnEmptyName) {
  say("variables: \"real\" \"@X\".");
  say("start block: \"cycle\"; \"\"; \"1\"; \"1\"; @X < 2.");
  say("@X := @X + 1.");
  EXPECT_EQ(var("@D"), "r(1)");
  say("end block: \"cycle\"; \"\".");
  EXPECT_TRUE(ctx.dialogue.facts.has<dialogue::next_cycle_flag>());
  store("empty name", {"start block: \"cycle\"; \"\"; \"1\"; \"1\"; @X < 5.",
                       "@X := @X + 1.", "end block: \"cycle\"; \"\"."});
  run_chain(ctx, "empty name");
  EXPECT_EQ(var("@X"), "r(5)");
  EXPECT_EQ(errors(), 0);
  expect_clean();
}

// Block starts of no case: the reactions go on to their later cases, and no
// block is opened.
TEST_F(ChainTest, BlockStartsOfNoCaseHaveNoReaction) {
  for (const char* text : {
           "start block: \"cycle\"; \"@I\"; \"one\"; \"1\".",
           "start block: \"cycle\"; \"@I\"; \"1\".",
           "start block: \"if\".",  // the condition left out
       }) {
    SCOPED_TRACE(text);
    EXPECT_EQ(say(text), "\n No reaction for this sentence.");
    EXPECT_FALSE(ctx.dialogue.facts.has<dialogue::if_flag>());
    EXPECT_FALSE(ctx.dialogue.facts.has<dialogue::end_if_flag>());
    ctx.dialogue.facts.remove_all<dialogue::block_flag>();
    ctx.dialogue.facts.remove_all<dialogue::proc_var>();
  }
  // The sentences after an "if" without its condition are answered as any.
  say("variables: \"real\" \"@X\".");
  say("start block: \"if\".");
  say("@X := 5.");
  say("end block: \"if\".");
  EXPECT_EQ(var("@X"), "r(5)");
  EXPECT_FALSE(ctx.dialogue.facts.has<dialogue::if_flag>());
}

}  // namespace
}  // namespace kq::programs::testing
