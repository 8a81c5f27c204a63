// The commands of stored rules (comm, comm1, comm2), cond_write per answer
// channel, the contents listing and the forecast options.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "context/context.h"
#include "dialogue/channels.h"
#include "dialogue/dialogue_state.h"
#include "functions/functions.h"
#include "inference/engine.h"
#include "inference/prove.h"
#include "kb/answer_facts.h"
#include "kb/kb.h"
#include "kb/kb_facts.h"
#include "platform/facts/text_codec.h"
#include "platform/fs/fs.h"
#include "platform/termdb/engine.h"
#include "platform/ui/headless_ui.h"
#include "reactions/reaction.h"
#include "reactions/reactions_state.h"
#include "reactions/services.h"
#include "state/state.h"
#include "terms/convert.h"
#include "../support/temp_dir.h"

namespace kq::functions {
namespace {

using inference::cell;
using inference::Store;
using terms::sterm;
namespace st = terms::st;

// A stored fact with one text constant as its argument. It is the form the commands are handed
// before term() turns it into an engine term.
sterm fact(const std::string& name, const std::string& arg) {
  return st::c("pred", {terms::sterm_pred{name, {st::s(arg)}}});
}
// The same shape with a variable in the argument place, so it matches facts of that name whatever
// their argument: likes(@X) matches both likes("ann") and likes("bob").
sterm fact_v(const std::string& name, const std::string& var) {
  return st::c("pred", {terms::sterm_pred{name, {st::v(var)}}});
}

// "use chapter: "Name"." as it is kept in a chain.
parser::sent use_chapter(const std::string& name) {
  sterm t;
  const std::string text =
      "c(\"comm\",[comm(\"use chapter\",[c(\"s\",[a(\"n\"),c(\"sp\",[c(\"np\",[ml(0,ll(\"\","
      "c(\"np1\",[a(\"n\"),s(\"" +
      name + "\"),a(\"n\")]),n))])]),a(\"n\"),c(\"st\",[a(\"n\")])])])])";
  // EXPECT is used here because gtest's ASSERT macros need a function returning void. The test
  // goes on after a failed reading, and the value_or below then hands back an empty sentence
  // instead of dereferencing nothing.
  EXPECT_TRUE(facts::from_text(text, t));
  auto s = terms::sent_list(t);
  EXPECT_TRUE(s);
  return s.value_or(parser::sent{});
}

// Writes a sentence as " " and its stored form.
struct TextNeighbours : reactions::StandInNeighbours {
  // A sentence without a stored form gives no text at all. The leading blank explains the expected
  // outputs below: the command's line break, this blank, then the stored form.
  std::optional<std::string> write_sent(Context&, const parser::sent& s) override {
    auto t = terms::sent_list(s);
    if (!t) return std::nullopt;
    return " " + facts::to_text(*t);
  }
};

// Stands in for the program services and notes which one a command reached and with what. Its
// three methods report success, so when comm1 or comm2 returns false in these tests, the refusal
// came from the command and not from here.
struct LogPrograms : reactions::StandInPrograms {
  std::vector<std::string> log;
  bool run_chain(Context&, const std::string& chain) override {
    log.push_back("run " + chain);
    return true;
  }
  // Only the number of tokens is kept, so a text, a real and a variable read back as "behavior 3".
  // The log does not show what each one was converted to.
  bool exe_behav(Context&, const lexicon::onetokl& tokens) override {
    log.push_back("behavior " + std::to_string(tokens.size()));
    return true;
  }
  bool sel_assign(Context&, const std::string& name, const terms::sterm& exp) override {
    log.push_back("assign " + name + " " + facts::to_text(exp));
    return true;
  }
};

// Gathers what is written to the peer in one string, so a test can check the exact bytes, line
// break included.
struct LogPeer : dialogue::Peer {
  std::string sent;
  bool inetmsg_write(Context&, std::string_view text) override {
    sent += text;
    return true;
  }
};

// Clears and fills the answer window.
struct WindowReactor : dialogue::Reactor {
  // Answers that no reaction took place; the tests need only the two window calls below, which go
  // to the real reactions code.
  bool reaction1(Context&, int, const std::string&, const parser::sent&) override { return false; }
  const parser::Semantics& semantics(Context& ctx) override { return ctx.reactions.relations; }
  bool clear_txt(Context& ctx) override { return reactions::clear_txt(ctx); }
  bool add_txt(Context& ctx, std::string_view t) override { return reactions::add_txt(ctx, t); }
};

class CommandsTest : public ::testing::Test {
 protected:
  // The database and the user interface are put into the context before open_kb1, which is given
  // nothing but the context to reach them by. The work directory is the temporary one, where the
  // channel test later finds answer.txt.
  CommandsTest() : s(ctx.inference.store()) {
    ctx.db = &db;
    ctx.ui = &ui;
    ctx.inference.set_hooks(&hooks);
    ctx.state.screencfg.add(state::indexing_flag{});
    kb::open_kb1(ctx, db_selector::kb, "test.kbo", db_place::in_memory);
    ctx.reactions.neighbours = &neighbours;
    ctx.reactions.programs = &programs;
    ctx.state.main.add(state::work_dir{tmp.dir()});
  }
  // The hooks, neighbours and programs are declared after ctx and so are destroyed before it, and
  // a test's own channel, reactor and peer are gone once its body ends. Clearing the pointers here
  // keeps the context's destructor from meeting dangling ones.
  ~CommandsTest() override {
    ctx.inference.set_hooks(nullptr);
    ctx.reactions.neighbours = nullptr;
    ctx.reactions.programs = nullptr;
    ctx.answers.channel = nullptr;
    ctx.dialogue.reactor = nullptr;
    ctx.dialogue.peer = nullptr;
  }

  // The engine term of a stored one.
  cell term(const sterm& t) { return *ctx.inference.unify_term1(t, ctx.inference.new_env()); }
  // Wraps the term in a list of one, the argument form of the engine-side comm. The other
  // overload, which takes a stored term directly, is called by name where a test wants it.
  bool comm_(std::string_view word, const sterm& t) {
    return comm(ctx, word, s.mk_list({term(t)}));
  }
  // Lists the clauses of "general" in stored order. A clause whose body is a plain atom, such as
  // the "true" of a fact, gives only its head; any other body adds " :- rule", so tests can tell
  // rules from facts with the same head.
  std::vector<std::string> general() {
    std::vector<std::string> out;
    kb::clause(ctx, "general", [&](const sterm& h, const sterm& b, Ref) {
      out.push_back(facts::to_text(h) + (b.is<terms::sterm_a>() ? "" : " :- rule"));
      // False lets the walk go on to the next clause, which is how the whole chain gets collected.
      return false;
    });
    return out;
  }
  // Reads and empties the message text, so an expectation covers just the output since the last
  // take(). A test that skips one finds the older lines in front of the new ones.
  std::string take() {
    std::string m = ui.message_text();
    ui.message_clear();
    return m;
  }
  // The flag and the editor table must carry the same Ref, since that is what ties the open answer
  // window to this editor. The number itself is only a key.
  void open_window() {
    ctx.state.main.add(state::txt_flag{Ref{7}});
    ctx.reactions.editors[Ref{7}] = &window;
  }

  // The order of these members matters: ctx points to db and ui and must be destroyed before them,
  // while s and hooks are built from ctx and must come after it.
  test::TempDir tmp;
  termdb::Engine db;
  ui::HeadlessUi ui;
  Context ctx;
  Store& s;
  inference::ProverHooks hooks{ctx};
  TextNeighbours neighbours;
  LogPrograms programs;
  reactions::TextEditor window;
};

// Follows the clause count: three facts, the repeated one kept as its own clause, and one rule
// make four. "erase" takes a single match and leaves three, "forget" takes the remaining two
// matches and leaves the rule. With no match both still succeed and report 0.
TEST_F(CommandsTest, RememberForgetErase) {
  ASSERT_TRUE(comm_("remember", fact("likes", "ann")));
  ASSERT_TRUE(comm_("remember", fact("likes", "ann")));
  ASSERT_TRUE(comm_("remember", fact("likes", "bob")));
  EXPECT_EQ(take(), "\nAccepted.\nAccepted.\nAccepted.");
  // A rule with the same head stays when the facts go.
  kb::insert_kb(ctx, 1, "general",
                terms::kbentry{terms::kbentry_c{fact("likes", "ann"), fact("rich", "ann")}});

  ASSERT_TRUE(comm_("erase", fact("likes", "ann")));
  EXPECT_EQ(take(), "\nDeleted 1.");
  EXPECT_EQ(general().size(), 3u);
  ASSERT_TRUE(comm_("forget", fact_v("likes", "@X")));
  EXPECT_EQ(take(), "\nDeleted 2.");
  ASSERT_TRUE(comm_("forget", fact("likes", "ann")));
  EXPECT_EQ(take(), "\nDeleted 0.");
  ASSERT_TRUE(comm_("erase", fact("likes", "ann")));
  EXPECT_EQ(take(), "\nDeleted 0.") << "nothing matched, nothing deleted";
  const auto left = general();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_NE(left[0].find(":- rule"), std::string::npos);

  // Words are whole and case-sensitive; a command needs its argument.
  EXPECT_FALSE(comm_("Remember", fact("likes", "cy")));
  EXPECT_FALSE(comm(ctx, "remember", s.mk_list({})));
  EXPECT_FALSE(comm_("call", fact("likes", "cy")));
  // The refused calls changed nothing: the rule is still the one clause, and no message was
  // written.
  EXPECT_EQ(general().size(), 1u);
  EXPECT_EQ(take(), "");
}

TEST_F(CommandsTest, RememberStoresTheBoundValueInGeneral) {
  // A work chain of its own is current: "remember" still goes to "general".
  ctx.kb.facts.add(kb::probl_id0{"p", "1"});
  inference::Engine& e = ctx.inference;
  inference::el env = e.new_env();
  // The term and the lookup of "@X" below share one environment, so both name the same variable.
  // With separate environments the binding to "carl" would not reach the fact.
  cell t = *e.unify_term1(fact_v("likes", "@X"), env);
  cell x = *e.emember("@X", env);
  // The binding exists only in the engine. The stored text must therefore show "carl" in place of
  // the variable, which proves that the command resolves the term before storing it.
  ASSERT_TRUE(s.unify(x, s.s("carl")));
  ASSERT_TRUE(comm(ctx, "remember", s.mk_list({t})));
  EXPECT_EQ(general(), (std::vector<std::string>{facts::to_text(fact("likes", "carl"))}));
  // An unbound variable is stored as a variable.
  ASSERT_TRUE(comm_("remember", fact_v("hates", "@Y")));
  ASSERT_EQ(general().size(), 2u);
  EXPECT_NE(general()[1].find("v("), std::string::npos);
}

// The fact is stored while the input still counts as local, so there is something to delete. The
// three refusals then print one line apiece, the fact survives, and the empty log shows that the
// assignment was stopped before it reached the program service.
TEST_F(CommandsTest, TheRemoteSideMayNotDeleteNorAssign) {
  ASSERT_TRUE(comm_("remember", fact("likes", "ann")));
  take();
  ctx.dialogue.from_peer = true;
  EXPECT_FALSE(comm_("forget", fact("likes", "ann")));
  EXPECT_FALSE(comm_("erase", fact("likes", "ann")));
  // An assignment proved inside a local rule that the peer's text runs.
  EXPECT_FALSE(comm2(ctx, ":=", s.mk_list({term(st::s("@X")), term(st::r(5.0))})));
  EXPECT_EQ(take(),
            "\nThis command is not allowed from the remote side."
            "\nThis command is not allowed from the remote side."
            "\nThis command is not allowed from the remote side.");
  EXPECT_EQ(general().size(), 1u);
  EXPECT_TRUE(programs.log.empty());
}

TEST_F(CommandsTest, WriteAndTheDrawingsStoredForm) {
  ASSERT_TRUE(comm_("write", fact("likes", "ann")));
  EXPECT_EQ(take(), "\n " + facts::to_text(fact("likes", "ann")));
  // A bare text is no sentence, so "write" fails instead of printing it.
  EXPECT_FALSE(comm_("write", st::s("no sentence")));
  // The drawing's call with a stored term.
  ASSERT_TRUE(comm(ctx, "remember", fact("obj", "x")));
  ASSERT_TRUE(comm(ctx, "forget", fact_v("obj", "_")));
  EXPECT_EQ(take(), "\nAccepted.\nDeleted 1.");
}

TEST_F(CommandsTest, TokenCommandsAndAssignment) {
  // Builds one engine list from stored terms of mixed kinds, the argument form that comm1 and
  // comm2 take.
  auto l = [&](std::vector<sterm> ts) {
    std::vector<cell> cs;
    for (auto& t : ts) cs.push_back(term(t));
    return s.mk_list(cs);
  };
  // "run" uses the first argument and lets the extra one pass: the log below holds only "run
  // chain". A first argument that is not a text makes it fail.
  EXPECT_TRUE(comm1(ctx, "run", l({st::s("chain"), st::i(1)})));
  EXPECT_FALSE(comm1(ctx, "run", l({st::i(5)})));
  EXPECT_TRUE(comm1(ctx, "behavior", l({st::s("a"), st::r(1.5), st::v("@V")})));
  EXPECT_FALSE(comm1(ctx, "behavior", l({fact("likes", "ann")})));
  EXPECT_FALSE(comm1(ctx, "call", l({st::s("x")})));
  EXPECT_FALSE(comm1(ctx, "variables", l({st::s("x")})));
  EXPECT_FALSE(comm1(ctx, "contents", l({st::i(1)})));
  // A chain that does not exist is no failure: the call succeeds and prints nothing, as the empty
  // take() at the end confirms. An integer in place of the name does fail.
  EXPECT_TRUE(comm1(ctx, "contents", l({st::s("none")})));
  // The third argument is let pass, while a missing value or a target that is no text is refused.
  // The log below holds one assignment, so the refused calls did not reach the service.
  EXPECT_TRUE(comm2(ctx, ":=", l({st::s("@X"), st::r(2.0), st::i(9)})));
  EXPECT_FALSE(comm2(ctx, "=", l({st::s("@X"), st::r(2.0)})));
  EXPECT_FALSE(comm2(ctx, ":=", l({st::s("@X")})));
  EXPECT_FALSE(comm2(ctx, ":=", l({st::i(1), st::r(2.0)})));
  EXPECT_EQ(programs.log, (std::vector<std::string>{"run chain", "behavior 3", "assign @X r(2)"}));
  EXPECT_EQ(take(), "");
}

// A chain's heading is its first fact, so "second" is not printed, and a level adds two blanks.
// From 4, "main" stands at 4 and A at 6. B has no heading but still counts as a level, so the A
// inside it stands at 8. A's links to "main" and to itself print nothing, yet A shows again under
// B: a chain is skipped inside itself, not after any earlier visit.
TEST_F(CommandsTest, ContentsIndentsChaptersAndEndsOnCycles) {
  auto put = [&](const std::string& chain, const terms::kbentry& e) {
    kb::insert_kb(ctx, 1, chain, e);
  };
  auto c = [](const sterm& h) { return terms::kbentry{terms::kbentry_c{h, st::a("true")}}; };
  auto ch = [](const std::string& n) { return terms::kbentry{terms::kbentry_s{use_chapter(n)}}; };
  put("main", c(fact("first", "m")));
  put("main", c(fact("second", "m")));
  put("main", ch("A"));
  put("main", ch("B"));
  put("A", c(fact("first", "a")));
  put("A", ch("main"));  // a cycle
  put("A", ch("A"));
  put("B", ch("A"));     // no heading of its own
  gen_contents(ctx, 4, "main");
  const std::string m = " " + facts::to_text(fact("first", "m"));
  const std::string a = " " + facts::to_text(fact("first", "a"));
  EXPECT_EQ(take(), "\n    " + m + "\n      " + a + "\n        " + a);
  // The flag must not outlive the listing, or the next one would start from stale state.
  EXPECT_FALSE(ctx.functions_facts.has<wc_first_term_flag>());
  gen_contents(ctx, 4, "missing");
  EXPECT_EQ(take(), "");
}

TEST_F(CommandsTest, CondWriteByChannel) {
  // No write_to: the current output.
  cond_write(ctx, "one");
  EXPECT_EQ(take(), "\none");

  // To the answer file: each write replaces it unless answers are added,
  // and the window shows the whole file.
  dialogue::DialogueChannel channel;
  WindowReactor reactor;
  ctx.answers.channel = &channel;
  ctx.dialogue.reactor = &reactor;
  open_window();
  auto& f = ctx.dialogue.facts;
  f.add(dialogue::write_to{"answer"});
  f.add(dialogue::stream_type{"ansfile"});
  // Without add_flag the second write replaces the first, leaving "\nB" in file and window alike.
  // With the flag, "C" is put after it.
  cond_write(ctx, "A");
  cond_write(ctx, "B");
  EXPECT_EQ(fs::read_text(tmp.file("answer.txt")), "\nB");
  EXPECT_EQ(window.text, "\nB");
  f.add(dialogue::add_flag{});
  cond_write(ctx, "C");
  EXPECT_EQ(fs::read_text(tmp.file("answer.txt")), "\nB\nC");
  EXPECT_EQ(window.text, "\nB\nC");
  // Output sent to the answer file must not appear in the message window as well.
  EXPECT_EQ(take(), "");
  f.remove_all<dialogue::add_flag>();
  // Inside an open answer stream (a chain being told): its file, shown
  // with what was just written.
  dialogue::open_ansstream(ctx);
  cond_write(ctx, "D");
  EXPECT_EQ(window.text, "\nD");
  dialogue::close_ansstream(ctx);
  EXPECT_EQ(fs::read_text(tmp.file("answer.txt")), "\nD");

  // The answer stream to the peer.
  LogPeer peer;
  // The peer is a local of this test; the fixture's destructor clears the pointer afterwards.
  ctx.dialogue.peer = &peer;
  f.remove_all<dialogue::stream_type>();
  f.add(dialogue::stream_type{"inet"});
  cond_write(ctx, "to peer");
  EXPECT_EQ(peer.sent, "\nto peer");
  EXPECT_EQ(take(), "");

  // The answer stream without an answer window: written once.
  f.remove_all<dialogue::stream_type>();
  // "write_to" still names the answer, but with neither a stream type nor an open window the text
  // falls back to the message window. It must arrive there once, not once for each of the two
  // outputs.
  ctx.state.main.remove_all<state::txt_flag>();
  cond_write(ctx, "once");
  EXPECT_EQ(take(), "\nonce");
}

// "off" is accepted with any tail tried here, even none. "on" is refused without a value, with a
// text value and with two values. The word must be a text token: the same "on" as another token
// kind is refused.
TEST_F(CommandsTest, ForecastOptionShapes) {
  using lexicon::onetok_i;
  using lexicon::onetok_r;
  using lexicon::onetok_s;
  using lexicon::onetok_t;
  EXPECT_TRUE(sel_forec_args(ctx, {onetok_s{"off"}, onetok_i{5}}));
  EXPECT_TRUE(sel_forec_args(ctx, {onetok_s{"off"}}));
  EXPECT_TRUE(sel_forec_args(ctx, {onetok_s{"off"}, onetok_s{"x"}, onetok_i{1}}));
  EXPECT_TRUE(sel_forec_args(ctx, {onetok_s{"off"}, onetok_r{2.5}}));
  EXPECT_FALSE(sel_forec_args(ctx, {onetok_s{"on"}}));
  EXPECT_FALSE(sel_forec_args(ctx, {onetok_s{"on"}, onetok_s{"2"}}));
  EXPECT_FALSE(sel_forec_args(ctx, {onetok_s{"on"}, onetok_i{1}, onetok_i{2}}));
  EXPECT_FALSE(sel_forec_args(ctx, {onetok_t{"on"}, onetok_i{1}}));
  EXPECT_FALSE(sel_forec_args(ctx, {onetok_i{1}, onetok_i{1}}));
  EXPECT_FALSE(sel_forec_args(ctx, {onetok_s{"sideways"}, onetok_r{1.0}}));
  EXPECT_FALSE(sel_forec_args(ctx, {}));
  // Both number kinds come out as a real, while a text is not converted even when it spells a
  // number.
  EXPECT_EQ(conv_val1(onetok_i{3}), 3.0);
  EXPECT_EQ(conv_val1(onetok_r{2.5}), 2.5);
  EXPECT_FALSE(conv_val1(onetok_s{"3"}));
  EXPECT_EQ(take(), "");
}

}  // namespace
}  // namespace kq::functions
