// Problems, the command processor and the virtual machine over a knowledge
// base in memory.

#include <gtest/gtest.h>

#include "../reactions/fixture.h"
#include "inference/engine.h"
#include "kb/kb_facts.h"
#include "platform/termdb/engine.h"
#include "platform/text/run_error.h"
#include "programs/programs.h"

namespace kq::programs::testing {
namespace {

using namespace dialogue;

// Adds what the sentences here need to the reactions' words. "so" and "that" are conjunctions,
// which lets "do it so that ..." be parsed as a command with a purpose.
std::vector<support::words::Word> mode_words() {
  auto w = reactions::testing::reaction_words();
  for (const char* v : {"open", "close", "solve", "pause", "paint", "end", "start"})
    w.push_back({v, support::words::part_v{}, {}});
  for (const char* n : {"door", "box", "problem", "machine", "room", "block"})
    w.push_back({n, support::words::part_n{}, {}});
  w.push_back({"virtual", support::words::part_adj{}, {}});
  w.push_back({"blue", support::words::part_adj{}, {}});
  w.push_back({"it", support::words::part_pro{"pers"}, {}});
  w.push_back({"so", support::words::part_c{}, {}});
  w.push_back({"that", support::words::part_c{}, {}});
  return w;
}

// Works one level below the chain fixture: there are no variable hooks, and a stored line goes in
// as a parsed sentence. Problems leave facts in both the dialogue and the knowledge base, so the
// helpers look at both.
class ModesTest : public reactions::testing::ReactionTest {
 protected:
  ModesTest() : ReactionTest(mode_words()) { ctx.reactions.programs = &programs; }
  // The programs are a member of this class and are destroyed before the base class is. Clearing
  // the pointer first keeps the base teardown from reaching them.
  ~ModesTest() override { ctx.reactions.programs = nullptr; }

  // Runs the lines through reaction1, as the dialogue does, until one stops
  // the dialogue; gives all they wrote.
  std::string script(std::initializer_list<std::string_view> lines) {
    std::string out;
    for (auto l : lines) {
      out += say(l);
      // Tested after the line's output is added, so the reply of the line that stops the dialogue
      // is still part of the result.
      if (ctx.dialogue.facts.has<edit_flag>()) break;
    }
    return out;
  }

  // Stores the sentence as a statement entry of `chain`.
  void store(const std::string& chain, std::string_view line) {
    auto s = parse(line);
    // A failed assertion leaves this helper only; the test itself goes on without the entry.
    ASSERT_TRUE(s) << line;
    kb::insert_kb1(ctx, 0, chain, *s);
  }

  bool has_chain(const std::string& name) {
    // A chain counts as present when it has a first entry.
    return ctx.db->chain_first(db_selector::kb, name).has_value();
  }

  // No fact of any problem is left.
  void expect_no_problem() {
    // A leftover fact would do more than take up room: it would raise the number of the next
    // problem or draw later statements into a problem that has ended.
    auto& f = ctx.dialogue.facts;
    EXPECT_FALSE(f.has<bkgr_flag>());
    EXPECT_FALSE(f.has<pr_sp>());
    EXPECT_FALSE(f.has<probl_flag>());
    EXPECT_FALSE(ctx.kb.facts.has<kb::probl_id0>());
    EXPECT_FALSE(ctx.kb.facts.has<kb::probl_id>());
    EXPECT_FALSE(ctx.kb.facts.has<kb::find_solu_flag>());
  }

  // Counts over the whole life of the fixture, so a test that runs several cases has to subtract
  // the count from before.
  int errors() {
    int n = 0;
    for (const auto& b : ui.boxes())
      if (b.kind == ui::HeadlessUi::BoxKind::error) ++n;
    return n;
  }

  ChainPrograms programs;
};

// ---- problems ---------------------------------------------------------------

TEST_F(ModesTest, ProblemsEndWithTheirMessagesAndLeaveNoChains) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    const char* out;
  };
  const std::vector<Case> cases = {
      {"solved",
       {"solve problem: \"p1\".", "the dog likes the cat.", "i open the door if i do it.",
        "the dog likes the cat if i open the door.", "end problem: \"p1\"."},
       "\nAccepted.\nRule accepted.\nRule accepted.\nNow I can't execute this action."},
      {"no statement",
       {"solve problem: \"p2\".", "end problem: \"p2\"."},
       "\nI don't see a problem in p2.\n Can't find solution: p2.\n Can't solve problem: p2."},
      {"a rule first",
       {"solve problem: \"p3\".", "the cat likes the dog if the dog likes the cat.", "end problem: \"p3\"."},
       "\nRule accepted.\nI don't see a problem in p3.\n Can't find solution: p3."
       "\n Can't solve problem: p3."},
      {"no proof",
       {"solve problem: \"p4\".", "the car likes the book.", "end problem: \"p4\"."},
       "\nAccepted.\n Can't find solution: p4.\n Can't solve problem: p4."},
      {"never opened", {"end problem: \"p5\"."}, "\n Can't solve problem: p5."},
      {"no quotation marks", {"solve problem: door."}, "\n No reaction for this sentence."},
  };
  // One fixture serves all rows, so the stop flags of a failed problem are removed before the next
  // one. The chains of every row are checked each time, which also catches one left by an earlier
  // row.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ctx.dialogue.facts.remove_all<edit_flag>();
    ctx.dialogue.facts.remove_all<stop_flag>();
    std::string out;
    for (const auto& l : c.lines) out += say(l);
    EXPECT_EQ(out, c.out);
    expect_no_problem();
    std::string n = std::string("p") + c.name[0];
    for (const char* chain : {"p1", "p2", "p3", "p4", "p5", "pr_sp_p1", "pr_sp_p2", "pr_sp_p3",
                              "pr_sp_p4", "pr_sp_p5"})
      EXPECT_FALSE(has_chain(chain)) << chain;
  }
  // The rules of the solved problem went with its chain; the knowledge
  // base is sound.
  EXPECT_TRUE(kb::check_kb(ctx).empty());
}

TEST_F(ModesTest, EndingDeletesOnlyTheChainsTheProblemMade) {
  say("the car likes the book.");
  ASSERT_TRUE(has_chain("general"));
  // A never-opened name of an existing chain deletes nothing.
  EXPECT_EQ(say("end problem: \"general\"."), "\n Can't solve problem: general.");
  // The statement is still there, so ending a problem deletes by what the problem recorded as its
  // own and not by the name alone.
  EXPECT_EQ(chain("general").size(), 1u);
  // A chain of the problem's name is its solution as it stands: run, not
  // searched, and kept.
  ctx.dialogue.facts.remove_all<edit_flag>();
  // This chain exists before the problem of the same name is opened. No rule proves the goal given
  // below, so the "Pause." in the reply can come only from running this chain.
  store("plan", "pause.");
  EXPECT_EQ(script({"solve problem: \"plan\".", "the cat likes the book.", "end problem: \"plan\"."}),
            "\nAccepted.\nPause.");
  // The two chains part ways at the end: the one that was there before stays, and the one that
  // gathered the problem's statements goes.
  EXPECT_TRUE(has_chain("plan"));
  EXPECT_FALSE(has_chain("pr_sp_plan"));
  expect_no_problem();
  EXPECT_TRUE(kb::check_kb(ctx).empty());
}

TEST_F(ModesTest, TheGoalKeepsItsTypeAndNestedProblemsGatherApart) {
  say("solve problem: \"outer\".");
  say("the dog likes the cat!");
  say("the cat likes the dog!");
  say("solve problem: \"inner\".");
  // The outer problem holds number 1, so the nested one gets 2 and becomes the first fact, which
  // directs the statements that follow.
  EXPECT_EQ(ctx.kb.facts.first<kb::probl_id0>()->id, "2");
  say("the car likes the book.");
  say("end problem: \"inner\".");
  // The nested problem could not be solved and stopped the dialogue. The flag is removed so that
  // the outer problem can go on.
  ctx.dialogue.facts.remove_all<edit_flag>();
  say("the car likes the book.");  // to the outer problem again
  // The nested problem's sentence is missing from these three, which are the outer problem's two
  // exclamations and the statement made after the nesting. The first, being the goal, keeps its
  // exclamation type "e"; the second was also an exclamation but is stored as a plain statement,
  // "n".
  auto heads = chain("pr_sp_outer");
  ASSERT_EQ(heads.size(), 3u);
  EXPECT_NE(heads[0].find("a(\"e\")"), std::string::npos) << heads[0];
  EXPECT_NE(heads[1].find("a(\"n\")"), std::string::npos) << heads[1];
  EXPECT_FALSE(has_chain("pr_sp_inner"));
  say("end problem: \"outer\".");
  expect_no_problem();
  // With both ended, numbers start at 1 again.
  EXPECT_EQ(get_bkgr_id(ctx), "1");
}

TEST_F(ModesTest, ANewProblemNeverTakesTheNumberOfOneBeingSolved) {
  // Stands for a problem in the course of being solved. Such numbers count as taken just like
  // those of problems still being gathered.
  ctx.kb.facts.add_front(kb::probl_id{"busy", "1"});
  EXPECT_EQ(get_bkgr_id(ctx), "2");
  EXPECT_EQ(say("solve problem: \"next\"."), "");
  EXPECT_EQ(ctx.kb.facts.first<kb::probl_id0>()->id, "2");
  // With 1, 2 and 7 in use the next number is 8 and not 3: it is one above the highest, not the
  // first gap.
  ctx.dialogue.facts.add_front(bkgr_flag{"get_probl", "7"});
  EXPECT_EQ(get_bkgr_id(ctx), "8");
  // The number of a problem being solved is refused.
  EXPECT_FALSE(exe_solve(ctx, problem_name_sentence("other"), "1"));
}

TEST_F(ModesTest, AStopWhenTheSearchFailsEndsWithoutTheLastMessage) {
  say("solve problem: \"p\".");
  say("the car likes the book.");
  // Set by hand, this plays the part of a stop that arrives during the search. The first failure
  // message still appears, the second is left out, and the clean-up is the same as without a stop.
  ctx.dialogue.facts.add(stop_flag{});
  EXPECT_EQ(say("end problem: \"p\"."), "\n Can't find solution: p.");
  expect_no_problem();
  EXPECT_FALSE(has_chain("pr_sp_p"));
}

TEST_F(ModesTest, ARunningChainGoesOnAfterAProblemEndsInIt) {
  // The solution is recorded and run apart from the chain that runs.
  say("i open the door if i do it.");
  // The whole problem is part of the stored program, with one more sentence behind it. That
  // "pause." is the witness: it is reached only if solving the problem gave control back to the
  // chain.
  for (auto l : {"solve problem: \"q\".", "i open the door.", "end problem: \"q\".",
                 "pause."})
    store("prog", l);
  run_chain(ctx, "prog");
  // The flag comes from the last entry, so the run did not end with the problem inside it.
  EXPECT_TRUE(ctx.dialogue.facts.has<pause_flag>());
  EXPECT_FALSE(ctx.dialogue.facts.has<cur_chain>());
  EXPECT_FALSE(has_chain("q"));
  expect_no_problem();
}

TEST_F(ModesTest, ABreakWhileSolvingLeavesNoProblemBehind) {
  say("i open the door if i do it.");
  say("solve problem: \"b\".");
  say("i open the door.");
  // The break arrives while the plan is searched.
  ui.request_break();
  // The break passes through say as an exception, so the usual end of a problem is never reached.
  // The checks below show that its facts, both chains, the running chain's entry and the
  // backtracking pointers are released on this way out too.
  EXPECT_THROW(say("end problem: \"b\"."), RunError);
  expect_no_problem();
  EXPECT_FALSE(has_chain("b"));
  EXPECT_FALSE(has_chain("pr_sp_b"));
  EXPECT_FALSE(ctx.dialogue.facts.has<cur_chain>());
  EXPECT_TRUE(ctx.kb.facts.all<kb::bcktrck_ch_ptr1>().empty());
}

// ---- the command processor -----------------------------------------------------

TEST_F(ModesTest, GoalsOfImperatives) {
  struct Case {
    const char* line;
    const char* goal;  // the goal's text
  };
  // A plain command becomes a statement about "I". With one "so that", the purpose itself is the
  // goal and the "do it" is dropped. With a second purpose the sentence is kept whole, again with
  // "I" as its subject.
  const std::vector<Case> cases = {
      {"open the door.", "I open door."},
      {"do it so that the dog likes the cat.", "dog likes cat."},
      {"do it so that the dog likes the cat, so that the cat likes the dog.",
       "I do it so that dog likes cat, so that cat likes dog."},
      {"open the box in the room.", "I open box in room."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    auto s = parse(c.line);
    ASSERT_TRUE(s);
    auto goal = chk_do_so(*s);
    ASSERT_TRUE(goal);
    auto text = reactions::neighbours(ctx).write_sent(ctx, parser::sent{*goal});
    ASSERT_TRUE(text);
    // The written sentence begins with a space, which is added here to keep it out of the table.
    EXPECT_EQ(*text, std::string(" ") + c.goal);
    // The goal has to be a statement for the prover to work on it, although the line it came from
    // was an imperative.
    EXPECT_TRUE(goal->type->is<parser::senttype_s>());
  }
  // A term that is no sentence gives no goal.
  EXPECT_FALSE(chk_do_so(parser::sent{parser::nil{}}));
}

TEST_F(ModesTest, TheCommandProcessorPlansImperativesAndPassesTheRest) {
  say("i open the door if i do it.");
  EXPECT_EQ(say("turn on OS."), "\nOK.");
  EXPECT_TRUE(chk_os(ctx));
  // The command is turned into a problem that is opened, solved and ended within this one
  // sentence. "Accepted." is the goal being stored, and the second message comes from carrying out
  // the action found through the rule above.
  EXPECT_EQ(say("open the door."), "\nAccepted.\nNow I can't execute this action.");
  expect_no_problem();
  // The made-up problem uses a fixed name, so its chains must be gone before the next command can
  // use that name again.
  EXPECT_FALSE(has_chain("current_problem_"));
  EXPECT_FALSE(has_chain("pr_sp_current_problem_"));
  // A statement is stored as usual.
  EXPECT_EQ(say("the cat likes the book."), "\nAccepted.");
  EXPECT_EQ(chain("general").size(), 2u);  // the rule and the statement
  // No plan: the messages, and the dialogue stops here.
  EXPECT_EQ(say("close the door."),
            "\nAccepted.\n Can't find solution: current_problem_."
            "\n Can't solve problem: current_problem_.");
  EXPECT_TRUE(ctx.dialogue.facts.has<edit_flag>());
  // A failed command cleans up like a solved one, so the processor can be turned off, or given
  // another command, right after it.
  expect_no_problem();
  EXPECT_EQ(say("turn off OS."), "\nOK.");
  EXPECT_FALSE(chk_os(ctx));
}

TEST_F(ModesTest, AnImperativeInsideAnOpenProblemIsAProblemOfItsOwn) {
  say("i open the door if i do it.");
  say("solve problem: \"mine\".");
  say("turn on OS.");
  EXPECT_EQ(say("open the door."), "\nAccepted.\nNow I can't execute this action.");
  say("turn off OS.");
  say("the cat likes the book.");
  // The one entry is the statement said last. The goal of the command went to its own problem and
  // not into the open one, even though that one was still gathering.
  EXPECT_EQ(chain("pr_sp_mine").size(), 1u);
  // The command's number is gone and the open problem's is kept, so the open problem can still be
  // ended by name.
  EXPECT_EQ(ctx.kb.facts.all<kb::probl_id0>().size(), 1u);
}

// ---- the virtual machine ----------------------------------------------------------

TEST_F(ModesTest, VirtualMachinePasses) {
  say("the door likes apple.");
  say("the box likes apple.");
  say("the room likes apple.");
  struct Case {
    const char* name;
    std::vector<const char*> goals;  // "c:" a plain statement
    const char* out;
    int pauses;
    int errors;
  };
  // The three statements above give @X three values, so a goal that asks for "likes apple" is
  // proved three times and acts three times. Nothing likes the book, so that goal acts not at all.
  // A row ends with a sentence that stops the machine, since it would otherwise keep running.
  const std::vector<Case> cases = {
      // Three proofs: three actions, each with its binding (the box is the
      // one the rules can open).
      {"rule",
       {"pause @X if @X likes apple.", "turn off virtual machine."},
       "\nPause.\nPause.\nPause.\nOK.", 3, 0},
      {"bindings",
       {"open @X if @X likes apple.", "turn off virtual machine."},
       "\nNow I can't execute this action.\nNow I can't execute this action.\nOK.", 0, 0},
      {"no proof", {"pause @X if @X likes book.", "turn off virtual machine."}, "\nOK.", 0, 0},
      {"clauses are passed over", {"c:pause.", "turn off virtual machine."}, "\nOK.", 0, 0},
      // An error in the second proof: one box, the third is dropped, the
      // next goals run and the machine stops.
      {"error",
       {"close @X if @X likes apple.", "pause.", "turn on virtual machine."},
       "\nNow I can't execute this action.\nPause.\nVirtual machine 1.0 is already running.",
       1, 1},
  };
  say("open the box.");  // not an action yet
  // The clause in "acts" is what makes opening the box an action for the bindings row.
  kb::insert_kb(ctx, 1, "acts",
                terms::kbentry{terms::kbentry_c{*terms::sent_list(*parse("open the box.")),
                                                terms::sterm{terms::sterm_a{"true"}}}});
  // This rule plants the failure: asking whether the box can be closed divides by zero. In the
  // error row the door comes first and gets its message, the box then raises the error, and the
  // room is never tried.
  auto* close_box = "close the box if 1 / 0 > 1.";
  say(close_box);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The goals chain is rebuilt for each row, so that no goal, and above all no stop sentence, is
    // left over from the row before.
    kb::del_chain(ctx, 1, "goals");
    for (const char* g : c.goals) {
      std::string_view line(g);
      if (line.rfind("c:", 0) == 0) {
        kb::insert_kb(ctx, 1, "goals",
                      terms::kbentry{terms::kbentry_c{*terms::sent_list(*parse(line.substr(2))),
                                                      terms::sterm{terms::sterm_a{"true"}}}});
      } else {
        store("goals", line);
      }
    }
    // Pause flags pile up, one for each pause carried out, and so do messages and boxes. The first
    // two are cleared and the boxes are counted from here, so each row is measured alone.
    ctx.dialogue.facts.remove_all<pause_flag>();
    ui.message_clear();
    int before = errors();
    run_vm(ctx);
    EXPECT_EQ(ui.message_text(), c.out);
    EXPECT_EQ(ctx.dialogue.facts.all<pause_flag>().size(), static_cast<std::size_t>(c.pauses));
    EXPECT_EQ(errors() - before, c.errors);
    EXPECT_FALSE(ctx.dialogue.vm.has<vm_flag>());
  }
}

TEST_F(ModesTest, AMachineWithoutGoalsIdlesUntilAStopArrives) {
  // Without goals no sentence in a pass can stop the machine, so the end has to come from outside,
  // through the posted callbacks.
  kb::del_chain(ctx, 1, "goals");
  // Counts the waits, to show that an idle machine waits between passes and does not spin.
  std::int64_t waits = 0;
  ui.on_wait([&](std::int64_t) { ++waits; });
  // A named std::function, because the callback posts itself again and so must be able to refer to
  // itself. It gets its turn while the machine runs, since the machine handles posted work as it
  // idles.
  std::function<void()> stop_later = [&] {
    if (ui.pumps() < 5) {
      ui.post(stop_later);
      return;
    }
    // Carried out as an ordinary sentence from inside the running loop. Its "OK." therefore
    // appears between the starting and the stopped message in the reply expected below.
    reactions::write_reply(ctx, reactions::execute(ctx, *parse("turn off virtual machine.")));
  };
  ui.post(stop_later);
  EXPECT_EQ(say("turn on virtual machine."),
            "\nStarting virtual machine 1.0.\nOK.\nVirtual machine 1.0 is stopped.");
  EXPECT_GE(waits, 4);
  EXPECT_FALSE(ctx.dialogue.vm.has<vm_flag>());
  EXPECT_EQ(errors(), 0);
  // A break stops it too, reported once.
  std::function<void()> break_later = [&] {
    if (ui.pumps() < 20) {
      ui.post(break_later);
      return;
    }
    ui.request_break();
  };
  ui.post(break_later);
  run_vm(ctx);
  // The machine catches the break and shows it in a box, so run_vm returns normally. While a
  // problem is being solved, a break leaves say as an exception instead.
  EXPECT_EQ(errors(), 1);
  EXPECT_EQ(ui.boxes().back().text, " Break.");
  EXPECT_FALSE(ctx.dialogue.vm.has<vm_flag>());
}

TEST_F(ModesTest, ABreakStopsTheMachineAfterThePass) {
  say("the door likes apple.");
  store("goals", "pause @X if @X likes apple.");
  store("goals", "pause.");
  // Requested before the start, so the break is already waiting when the first goal is proved.
  ui.request_break();
  run_vm(ctx);
  // The break ends the proof of the rule goal; the next goal still runs.
  EXPECT_EQ(errors(), 1);
  EXPECT_EQ(ui.boxes().back().text, " Break.");
  // The one pause is that of the second goal. The door likes the apple, so without the break the
  // rule goal would have paused as well and the count would be 2.
  EXPECT_EQ(ctx.dialogue.facts.all<pause_flag>().size(), 1u);
  // The break leaves a request to stop and does not leave the loop at once, which is why the rest
  // of the pass could still run.
  EXPECT_TRUE(ctx.dialogue.vm.has<stop_vm_flag>());
  EXPECT_FALSE(ctx.dialogue.vm.has<vm_flag>());
}

}  // namespace
}  // namespace kq::programs::testing
