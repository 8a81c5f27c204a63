// The program-control cases: open blocks capturing sentences, the program
// commands in their trace frame, and the command processor.

#include <string>
#include <vector>

#include "fixture.h"
#include "dialogue/dialogue_state.h"
#include "reactions/reactions_state.h"

namespace kq::reactions::testing {
namespace {

// Records every call; each operation gives `result` unless told otherwise.
class ScriptedPrograms final : public StandInPrograms {
 public:
  // Holds one text per call in call order: the operation's name, then the arguments worth
  // checking. It keeps growing through a test, so the tests clear it before a step whose calls
  // they compare exactly.
  std::vector<std::string> calls;
  bool result = true;
  // Answers the two block checks alone, so a test can let an open block refuse a sentence while
  // the commands would still succeed.
  bool capture = true;

  bool interpret(Context& ctx, int, const std::string& text, const parser::sent& s) override {
    // The text is recorded as it was handed over, so a test can see that the full stop is still on
    // it. The parsed sentence is not looked at.
    calls.push_back("interpret " + text);
    (void)ctx;
    (void)s;
    return result;
  }
  bool chk_chapt(Context&, const parser::sent&) override { return note("chk_chapt", capture); }
  bool chk_sub(Context&, const std::string& sub, const parser::sent&) override {
    return note("chk_sub " + sub, capture);
  }
  bool exe_call(Context&, std::int32_t length, const std::string& name) override {
    return note("exe_call " + std::to_string(length) + " " + name, result);
  }
  bool run_chain(Context&, const std::string& chain) override {
    return note("run_chain " + chain, result);
  }
  bool exe_behav(Context&, const lexicon::onetokl&) override { return note("exe_behav", result); }
  // Of the tokens just their number is kept, and the brackets make a missing scope visible as [].
  bool put_proc_vars(Context&, const std::string& scope, const std::string& type,
                     const lexicon::onetokl& toks) override {
    return note("put_proc_vars [" + scope + "] " + type + " " + std::to_string(toks.size()),
                result);
  }

 private:
  // Records and answers in one expression, so each override stays a single return. The text is
  // taken by value and moved into the list.
  bool note(std::string call, bool r) {
    calls.push_back(std::move(call));
    return r;
  }
};

class ProgramsTest : public ReactionTest {
 protected:
  // The body runs after the members are built, so the context gets the address of a finished
  // object.
  ProgramsTest() { ctx.reactions.programs = &programs; }
  ScriptedPrograms programs;
};

// The cases share one context, and none of them may leave a stop_flag behind for the next.
TEST_F(ProgramsTest, CommandsWithTheirArguments) {
  struct Case {
    const char* sentence;
    // Handed to say() as its second argument. It counts towards exe_call's length: 3 blanks and
    // the 14 characters of the sentence, quotes and full stop included, make 17.
    int blanks;
    const char* call;
  };
  const Case cases[] = {
      // The subroutine name is lower-cased; the call length is the blanks
      // before the sentence plus its text.
      {"call: \"MySub\".", 3, "exe_call 17 mysub"},
      // The chain name keeps its case.
      {"run: \"MyChain\".", 0, "run_chain MyChain"},
      // The tokens after the type, separators included.
      {"variables: \"real\", \"x\", \"y\".", 0, "put_proc_vars [] real 4"},
  };
  for (const Case& c : cases) {
    programs.calls.clear();
    // No trace_flag is set here, so a command that succeeds replies with nothing at all.
    EXPECT_EQ(say(c.sentence, c.blanks), "") << c.sentence;
    EXPECT_EQ(programs.calls, std::vector<std::string>{c.call}) << c.sentence;
    EXPECT_FALSE(ctx.dialogue.facts.has<stop_flag>()) << c.sentence;
  }
  // The scope comes from this fact: without it the call above showed [], with it the brackets hold
  // "sub work".
  ctx.dialogue.facts.add(block_flag{"sub work"});
  programs.calls.clear();
  say("variables: \"string\", \"s\".");
  // Two tokens are left after the type: the comma and "s". The closing full stop is not counted.
  EXPECT_EQ(programs.calls, std::vector<std::string>{"put_proc_vars [sub work] string 2"});
}

TEST_F(ProgramsTest, AFailedCommandEndsInNoReactionWithItsTryLine) {
  ctx.dialogue.facts.add(trace_flag{});
  programs.result = false;
  std::string out = say("run: \"chain\".");
  // Searching backwards from position 0 can match just at the start, so this asks for a reply that
  // begins with the Try line.
  EXPECT_EQ(out.rfind("\nTry:", 0), 0u) << out;
  EXPECT_NE(out.find(std::string(kNoReaction)), std::string::npos) << out;
  EXPECT_EQ(out.find("Success:"), std::string::npos) << out;
  // A failure leaves both flags, whereas the behaviour command in a later test leaves edit_flag
  // alone.
  EXPECT_TRUE(ctx.dialogue.facts.has<stop_flag>());
  EXPECT_TRUE(ctx.dialogue.facts.has<edit_flag>());
}

TEST_F(ProgramsTest, AnUnquotedArgumentIsNoCommand) {
  ctx.dialogue.facts.add(trace_flag{});
  for (const char* s : {"call: book.", "run: book.", "variables: book."}) {
    programs.calls.clear();
    EXPECT_EQ(say(s), "\n" + std::string(kNoReaction)) << s << ": no Try line";
    EXPECT_TRUE(programs.calls.empty()) << s;
  }
}

TEST_F(ProgramsTest, ATraceThatCannotBeShownKeepsTheCommand) {
  // The stand-in has no Trace dialog: the Success line cannot open it.
  ctx.dialogue.facts.add(trace_flag{});
  // The result is still true, so the command itself succeeds. The trace error joins the Success
  // line instead of turning the reply into a refusal.
  std::string out = say("run: \"chain\".");
  EXPECT_NE(out.find("\nSuccess: "), std::string::npos) << out;
  EXPECT_NE(out.find("\n" + std::string(kTraceError)), std::string::npos) << out;
  EXPECT_EQ(out.find(std::string(kNoReaction)), std::string::npos) << out;
  EXPECT_FALSE(ctx.dialogue.facts.has<stop_flag>());
}

TEST_F(ProgramsTest, BehaviourStopsTheText) {
  say("behavior: \"on\", \"chain\".");
  EXPECT_EQ(programs.calls, std::vector<std::string>{"exe_behav"});
  // The count also catches a second edit_flag, which has<>() would let through.
  EXPECT_EQ(ctx.dialogue.facts.count<edit_flag>(), 1u);
  EXPECT_FALSE(ctx.dialogue.facts.has<stop_flag>());
}

TEST_F(ProgramsTest, OpenBlocksTakeTheSentenceFirst) {
  ctx.dialogue.facts.add(block_flag1{"chapt", "intro"});
  // An empty reply and an empty "general" chain go together: a captured sentence is neither
  // answered nor stored.
  EXPECT_EQ(say("John likes Mary."), "");
  EXPECT_EQ(programs.calls, std::vector<std::string>{"chk_chapt"});
  EXPECT_TRUE(chain("general").empty()) << "the chapter took the statement";

  // What the chapter refuses goes on to the later cases.
  programs.capture = false;
  programs.calls.clear();
  EXPECT_EQ(say("John likes Mary."), "\nAccepted.");
  EXPECT_EQ(chain("general").size(), 1u);

  // Every instance is tried in table order.
  ctx.dialogue.facts.remove_all<block_flag1>();
  // The capture is still false, so the refusal by "a" lets "b" be asked too, and both names show
  // up in the order they were added.
  ctx.dialogue.facts.add(call_flag{"a"});
  ctx.dialogue.facts.add(call_flag{"b"});
  programs.calls.clear();
  say("John likes Mary.");
  EXPECT_EQ(programs.calls, (std::vector<std::string>{"chk_sub a", "chk_sub b"}));
}

TEST_F(ProgramsTest, CommandProcessorMode) {
  auto& f = ctx.dialogue.facts;
  EXPECT_EQ(say("turn on OS."), "\nOK.");
  EXPECT_EQ(say("turn on OS."), "\nOK.");
  // Turning the mode on twice gives the same reply but must leave one fact.
  EXPECT_EQ(f.count<os_flag>(), 1u);

  EXPECT_EQ(say("John likes Mary."), "");
  EXPECT_EQ(programs.calls, std::vector<std::string>{"interpret John likes Mary."});
  programs.result = false;
  say("John likes Mary.");
  EXPECT_FALSE(last_result) << "a refusal of the command processor is reaction1's";

  // The interpret calls made so far are dropped, so an empty list after the switch shows that
  // "turn off OS." was not passed on.
  programs.calls.clear();
  EXPECT_EQ(say("turn off OS."), "\nOK.");
  EXPECT_TRUE(programs.calls.empty()) << "the switch comes before the command processor";
  EXPECT_EQ(f.count<os_flag>(), 0u);
  EXPECT_EQ(say("turn off OS."), "\nOK.");
  EXPECT_EQ(say("John likes Mary."), "\nAccepted.");
}

}  // namespace
}  // namespace kq::reactions::testing
