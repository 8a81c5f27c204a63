// The knowledge commands and the commands of execute where the dialogue
// scripts cannot reach: text from the peer, an erase while the knowledge
// base is in use, forecasts while a problem is open or after a break, and
// the wait time.

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "context/context.h"
#include "dialogue/dialogue.h"
#include "fixture.h"
#include "lexicon/store.h"
#include "platform/text/run_error.h"
#include "reactions/peer_rights.h"

namespace kq::reactions::testing {
namespace {

std::vector<support::words::Word> command_words() {
  auto w = reaction_words();
  for (const char* n : {"trace", "sound", "machine", "interrupt", "chapter"})
    w.push_back({n, support::words::part_n{}, {}});
  for (const char* v : {"pause", "continue", "overwrite", "use"}) w.push_back({v, support::words::part_v{}, {}});
  w.push_back({"virtual", support::words::part_adj{}, {}});
  return w;
}

class CommandsTest : public ReactionTest {
 protected:
  CommandsTest() : ReactionTest(command_words()) {
    lexicon::set_kb_name(ctx, lexicon::kb_name{db_selector::kb, "test.kbo", db_place::in_memory});
  }
  std::size_t facts_in_general() { return chain("general").size(); }
};

TEST_F(CommandsTest, DeletionsFromThePeerAreRefused) {
  say("John likes Mary.");
  say("Mary likes John if John likes Mary.");
  const std::size_t before = facts_in_general();
  const std::string refused = "\n" + std::string(dialogue::kPeerCommandRefused);
  ctx.dialogue.from_peer = true;
  for (const char* command :
       {"forget: John likes Mary.", "erase: John likes Mary.",
        "forget sentence: Mary likes John if John likes Mary.", "forget the rule.",
        "erase knowledge."}) {
    EXPECT_EQ(say(command), refused) << command;
  }
  EXPECT_TRUE(ui.boxes().empty()) << "nothing may be asked for the peer";
  EXPECT_EQ(facts_in_general(), before);
  // Storing is chat: the peer may still remember.
  EXPECT_EQ(say("remember: Ann likes Mary."), "\nAccepted.");
  ctx.dialogue.from_peer = false;
  EXPECT_EQ(say("erase: John likes Mary."), "\nDeleted 1.");
}

// Sentences from the peer refused as a whole, before any case of the
// reaction: a refused call or command anywhere in them, so that nothing
// refused is stored for the local user to run with the local rights.
TEST_F(CommandsTest, PeerSentencesHoldingARefusedCallOrCommand) {
  struct Case {
    const char* text;
    bool refused;
    bool capturing = false;  // a compile block is open
  };
  const std::vector<Case> cases = {
      {"#open_inet(\"client\", \"127.0.0.1\", 1).", true},
      {"#close_inet.", true},
      {"#note(\"Title\", 2).", true},
      {"#start_os(1, 2).", true},
      {"turn on OS.", true},
      {"John turns on OS.", true},  // switches the mode all the same
      {"turn on trace.", true},
      {"turn off virtual machine.", true},
      {"turn on sound.", true},
      {"Peter likes Anna if #open_db(\"/abs/dir/evil.dba\").", true},
      {"Ann likes Bob if #open_file(\"../../planted.txt\").", true},
      {"Mary likes John if forget: John likes Mary.", true},
      {"Mary likes John if erase: John likes Mary.", true},
      {"@X := #note(\"a\", 1).", true},
      // The clock: called now the function decides; kept, it is refused.
      {"#time(@H, @M, @S, @C).", false},
      {"#time(@H, @M, @S, @C).", true, true},
      {"Ann likes Bob if #time(1, 2, 3, 4).", true},
      {"#inet_protocol(\"natural\").", false},  // the local user is asked
      {"Ann likes Bob if #inet_protocol(\"natural\").", true},
      {"#open_db(\"x.dba\").", true, true},
      // What later local work runs under.
      {"#write_to(\"answer\").", true},
      {"#repeat_on(\"r\").", true},
      {"#timer_on(1).", true},
      {"#wait_t(5).", true},
      {"#show(\"data\").", true},
      {"Ann likes Bob if #write_to(\"answer\").", true},
      {"turn off interrupts.", true},
      {"turn on interrupts.", true},
      {"pause.", true},
      {"continue.", true},
      {"add answers.", true},
      {"overwrite answers.", true},
      {"remember forecast.", true},
      {"forget forecast.", true},
      {"forecast: \"on\" 1.", true},
      {"forecast: \"off\".", true},
      // The drawing's settings: called now the function decides.
      {"#draw(\"set_dot\", \"red\", 3).", false},
      {"Ann likes Bob if #draw(\"redraw_off\").", true},
      // A call that runs or tells a chain: run now it has the peer's
      // rights; kept in a rule or captured, it would have the local ones.
      {"#tell(\"plant\").", false},
      {"#tell(\"plant\").", true, true},
      {"run: \"plant\".", false},
      {"run: \"plant\".", true, true},
      {"behavior: \"on\" \"plant\".", false},
      {"use chapter: \"plant\".", false},
      {"use chapter: \"plant\".", true, true},
      {"Mary likes John if #tell(\"plant\").", true},
      {"Mary likes John if run: \"plant\".", true},
      {"Mary likes John if behavior: \"on\" \"plant\".", true},
      {"@X := #tell(\"plant\").", true},
      {"John likes Mary.", false},
      {"Mary likes John if John likes Mary.", false},
      {"does John like Mary?", false},
      {"John turns on the sound.", false},  // a statement, stored as one
      {"#to_str(5).", false},
      {"remember: Ann likes Mary.", false},
  };
  auto& f = ctx.dialogue.facts;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto s = parse(c.text);
    ASSERT_TRUE(s);
    if (c.capturing) f.add_front(block_flag{"comp"});
    EXPECT_EQ(peer_refused_sentence(ctx, *s), c.refused);
    f.remove_all<block_flag>();
  }
  // The reply, and nothing stored; the same rule typed locally is stored.
  const std::string refused = "\n" + std::string(dialogue::kPeerCommandRefused);
  const char* rule = "Peter likes Anna if #open_db(\"/abs/dir/evil.dba\").";
  ctx.dialogue.from_peer = true;
  EXPECT_EQ(say(rule), refused);
  EXPECT_EQ(say("turn on OS."), refused);
  EXPECT_FALSE(f.has<os_flag>());
  EXPECT_EQ(chain("general").size(), 0u);
  ctx.dialogue.from_peer = false;
  EXPECT_EQ(say(rule), "\nRule accepted.");
}

// A refused call or switch says so once: no "Now I can't execute this
// action." after it (the calls the functions refuse themselves: the peer
// e2e "modes"). Typed locally, a switch of the Interrupts setting is no
// command.
TEST_F(CommandsTest, ARefusedCallFromThePeerGetsTheOneRefusalOnly) {
  const std::string refused = "\n" + std::string(dialogue::kPeerCommandRefused);
  ctx.dialogue.from_peer = true;
  for (const char* call : {"#show(\"data\").", "#timer_on(1).", "turn off interrupts."})
    EXPECT_EQ(say(call), refused) << call;
  ctx.dialogue.from_peer = false;
  EXPECT_EQ(say("turn off interrupts."), "\n" + std::string(kCantExecute));
}

TEST_F(CommandsTest, EraseKnowledgeWhileTheKnowledgeBaseIsInUseAsksNothing) {
  say("John likes Mary.");
  auto& f = ctx.dialogue.facts;
  struct InUse {
    const char* what;
    void (*set)(Context&);
  };
  const InUse cases[] = {
      {"chain run", [](Context& c) { c.dialogue.facts.add(run_chain_flag{}); }},
      {"telling", [](Context& c) { c.dialogue.facts.add(tell_flag{}); }},
      {"virtual machine", [](Context& c) { c.dialogue.vm.add(dialogue::vm_flag{}); }},
      {"chapter", [](Context& c) { c.dialogue.facts.add(block_flag1{"chapt", "one"}); }},
      {"compile block", [](Context& c) { c.dialogue.facts.add(block_flag{"comp"}); }},
  };
  ui.answer_ask(0);  // OK, were it asked
  for (const InUse& u : cases) {
    u.set(ctx);
    EXPECT_EQ(say("erase knowledge."), "\n" + std::string(kNotErased)) << u.what;
    EXPECT_TRUE(ui.boxes().empty()) << u.what;
    EXPECT_TRUE(f.has<edit_flag>()) << u.what;
    EXPECT_EQ(facts_in_general(), 1u) << u.what;
    f.clear();
    ctx.dialogue.vm.clear();
    f.add(stream_type{"ansfile"});
  }
}

TEST_F(CommandsTest, EraseKnowledgeMakesAnEmptyKnowledgeBaseWithItsSixTrees) {
  say("John likes Mary.");
  say("Mary likes John if John likes Mary.");
  ui.answer_ask(0);
  EXPECT_EQ(say("erase knowledge."), "\n" + std::string(kErased));
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_EQ(ui.boxes()[0].title, "Warning");
  EXPECT_EQ(ui.boxes()[0].text, "Erase test.kbo?");
  std::vector<std::string> names;
  for (const kb::ind_name& n : ctx.kb.facts.all<kb::ind_name>()) names.push_back(n.name);
  EXPECT_EQ(names, (std::vector<std::string>{"preds", "subjs", "objs", "refs", "chains", "chainn"}));
  EXPECT_TRUE(chain("general").empty());
  EXPECT_TRUE(kb::check_kb(ctx).empty());
  ctx.dialogue.facts.remove_all<edit_flag>();
  EXPECT_EQ(say("does Mary like John?"), "\n No.");
  say("Ann likes Mary.");
  EXPECT_EQ(say("does Ann like Mary?"), "\n Yes.");
  EXPECT_TRUE(kb::check_kb(ctx).empty());
}

TEST_F(CommandsTest, NoForecastWhileAProblemIsOpen) {
  say("John likes Mary.");
  ctx.kb.facts.add(kb::probl_id0{"plan", "1"});
  const std::string chain_name = kb::get_work_chain(ctx, "present");
  kb::insert_kb(ctx, 1, chain_name, terms::kbentry{terms::kbentry_c{
                                        terms::sterm_s{"x"}, terms::sterm_a{"true"}}});
  EXPECT_EQ(say("forecast:."), "\n" + std::string(kNoForecastInProblem) + "\n");
  EXPECT_EQ(chain(chain_name).size(), 1u) << "the problem's chain stays";
}

TEST_F(CommandsTest, ABreakEndsTheStepAndTheRepeatingForecast) {
  say("John likes Mary.");
  say("Mary likes John if John likes Mary.");
  ui.request_break();
  std::string out = say("forecast: \"on\" 1.");
  EXPECT_EQ(out, "\nBreak.\n");
  EXPECT_FALSE(ctx.dialogue.facts.has<dialogue::modell_flag>());
  auto wait = ctx.dialogue.facts.first<dialogue::wait_t>();
  ASSERT_TRUE(wait);
  EXPECT_EQ(wait->mark, 100u);
}

TEST_F(CommandsTest, ABreakBetweenStepsEndsARepeatingForecastWithoutRules) {
  // No rule: no step proves anything, and the break comes while it waits.
  say("John likes Mary.");
  long pumps = 0;
  std::function<void()> tick = [&] {
    if (++pumps == 5)
      ui.request_break();
    else
      ui.post(tick);
  };
  ui.post(tick);
  EXPECT_EQ(say("forecast: \"on\" 1."), "\nBreak.\n");
  EXPECT_FALSE(ctx.dialogue.facts.has<dialogue::modell_flag>());
  EXPECT_FALSE(ui.break_requested());
}

TEST_F(CommandsTest, WaitTimeInHundredths) {
  Neighbours& nb = neighbours(ctx);
  struct Case {
    double seconds;
    std::uint32_t hundredths;
  };
  for (const Case& c : {Case{2, 200}, Case{0, 0}, Case{0.005, 1}, Case{0.0149, 1},
                        Case{42949672.95, 4294967295u}}) {
    EXPECT_TRUE(nb.set_wait_t(ctx, terms::sterm_r{c.seconds})) << c.seconds;
    EXPECT_EQ(ctx.dialogue.facts.first<dialogue::wait_t>()->mark, c.hundredths) << c.seconds;
  }
  // Refused, and the wait time stays.
  EXPECT_FALSE(nb.set_wait_t(ctx, terms::sterm_r{-1}));
  EXPECT_FALSE(nb.set_wait_t(ctx, terms::sterm_r{std::numeric_limits<double>::quiet_NaN()}));
  EXPECT_EQ(ctx.dialogue.facts.all<dialogue::wait_t>().size(), 1u);
  try {
    nb.set_wait_t(ctx, terms::sterm_r{42949673});
    ADD_FAILURE() << "no error above the largest wait";
  } catch (const RunError& e) {
    EXPECT_EQ(e.code(), 1031);
  }
  try {
    nb.set_wait_t(ctx, terms::sterm_s{"soon"});
    ADD_FAILURE() << "no error for a text";
  } catch (const RunError& e) {
    EXPECT_EQ(e.code(), 1040);
  }
  // The wait pumps events until the time has passed.
  nb.set_wait_t(ctx, terms::sterm_r{2});
  const auto start = ui.monotonic_ms();
  nb.wait_tim(ctx);
  EXPECT_GE(ui.monotonic_ms() - start, 2000);
  EXPECT_TRUE(ctx.dialogue.facts.has<dialogue::wait_flag>());
  EXPECT_FALSE(ctx.dialogue.facts.has<dialogue::wait_flag1>());
}

TEST_F(CommandsTest, AddAnswersWithoutAnAnswerWindow) {
  EXPECT_EQ(say("add answer."), "\nOK.");
  EXPECT_TRUE(ctx.dialogue.facts.has<add_flag>());
}

}  // namespace
}  // namespace kq::reactions::testing
