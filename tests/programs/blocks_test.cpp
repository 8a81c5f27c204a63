// Statement, rule and compile blocks, chapters and behaviours over a
// knowledge base in memory.

#include <gtest/gtest.h>

#include <fstream>

#include "fixture.h"
#include "dialogue/channels.h"
#include "dialogue/dialogue.h"
#include "platform/facts/binary_codec.h"
#include "platform/termdb/engine.h"
#include "state/state.h"

namespace kq::programs::testing {
namespace {

using dialogue::block_flag;
using dialogue::block_flag1;
using dialogue::tell_flag;

// Sentences go in through say, while the helpers read chains, trees and facts straight from the
// stores. A test can so tell apart what was answered, what was stored and what was run, which
// matters because a captured sentence answers with an empty string.
class BlocksTest : public ChainTest {
 protected:
  // The editors map holds plain pointers to windows that may be locals of a test body. Such a
  // window is gone once the fixture is torn down, so the entries are dropped here, before the base
  // destructors run.
  ~BlocksTest() override { ctx.reactions.editors.clear(); }

  // Each line said in turn; what they wrote, joined.
  std::string say_all(std::initializer_list<std::string_view> lines) {
    std::string out;
    for (auto l : lines) out += say(l);
    return out;
  }

  // A chain's entries in short: "fact" for c(Head, a("true")), "rule" for
  // another clause, else the kept sentence's tag ("s", "comm1", ...), each
  // with its ref.
  struct Entry {
    std::string kind;
    Ref ref;
  };
  // Expects each entry of the chain to be a clause or a kept sentence; whatever is not a clause is
  // read as a kept sentence.
  std::vector<Entry> entries(const std::string& name) {
    std::vector<Entry> out;
    ctx.db->chain_terms(db_selector::kb, name, [&](Ref ref, const std::string& data) {
      auto e = facts::from_binary<terms::kbentry>(data);
      if (const auto* c = e.get_if<terms::kbentry_c>()) {
        // The body decides: a clause whose body is exactly a("true") holds without conditions and
        // counts as a fact, any other body makes it a rule.
        out.push_back({c->body == terms::sterm{terms::sterm_a{"true"}} ? "fact" : "rule", ref});
      } else {
        // The text form begins with the term's name, so cutting at the first bracket turns
        // comm1("call",...) into "comm1". Text without a bracket stays whole, since find then
        // gives npos.
        std::string t = facts::to_text(e.get_if<terms::kbentry_s>()->sentence);
        out.push_back({t.substr(0, t.find('(')), ref});
      }
      // False lets the walk go on to the next entry, so the whole chain is collected.
      return false;
    });
    return out;
  }
  // Drops the refs, which differ from run to run of a chain, so that a chain can be compared with
  // a plain list of names.
  std::vector<std::string> kinds(const std::string& name) {
    std::vector<std::string> out;
    for (const auto& e : entries(name)) out.push_back(e.kind);
    return out;
  }
  // The texts of the chain's kept sentences and facts, as stored.
  std::vector<std::string> texts(const std::string& name) {
    std::vector<std::string> out;
    ctx.db->chain_terms(db_selector::kb, name, [&](Ref, const std::string& data) {
      out.push_back(facts::to_text(facts::from_binary<terms::kbentry>(data)));
      return false;
    });
    return out;
  }

  // The keys and refs of a tree of the knowledge base, opened for the look.
  std::vector<std::pair<std::string, Ref>> keys(const std::string& tree) {
    std::vector<std::pair<std::string, Ref>> out;
    // The handle carries the position of the walk: key_first sets it, key_next moves it and
    // key_current reads it. Equal keys come out as separate pairs, each with its own ref.
    btree_sel h = ctx.db->bt_open(db_selector::kb, tree);
    for (auto r = ctx.db->key_first(h); r; r = ctx.db->key_next(h)) {
      auto cur = ctx.db->key_current(h);
      out.emplace_back(cur->key, cur->ref);
    }
    // Closed before returning, so that no look at a tree leaves a handle behind for the sentences
    // that follow.
    ctx.db->bt_close(h);
    return out;
  }
  bool has_tree(const std::string& tree) {
    // Looks through the list of names instead of opening the tree, so a missing tree is a plain
    // false.
    for (const auto& t : ctx.db->bt_list(db_selector::kb))
      if (t == tree) return true;
    return false;
  }

  // The names in the order of the fact list. An empty result means that no run has left its entry
  // behind.
  std::vector<std::string> chains_named() {
    std::vector<std::string> out;
    for (const auto& c : ctx.dialogue.facts.all<cur_chain>()) out.push_back(c.name);
    return out;
  }
  // A stop or a refused sentence can leave these flags. Tests remove them between sentences so
  // that one outcome does not carry over into the next.
  void clear_stops() {
    ctx.dialogue.facts.remove_all<dialogue::stop_flag>();
    ctx.dialogue.facts.remove_all<dialogue::edit_flag>();
  }
};

// A typed empty list, because a bare {} can't be passed to EXPECT_EQ.
const std::vector<std::string> none;

// ---- compile blocks ---------------------------------------------------------------

TEST_F(BlocksTest, ACompileBlockCapturesWithoutReacting) {
  struct Case {
    const char* line;
    std::vector<std::string> kept;  // the chain's entries afterwards
  };
  // The kept tag shows the form of capture. The conditional sentence stays a sentence, "c",
  // whereas a rules block turns the same kind of line into a clause that shows as "rule". Other
  // block openings and endings are captured as well; they neither open nor close anything here.
  const std::vector<Case> cases = {
      {"Mary likes apple.", {"fact"}},
      {"Mary likes apple!", {"fact"}},  // stored as a plain statement
      {"does Mary like apple?", {}},
      {"sing.", {"s"}},
      {"call: \"sub\".", {"comm1"}},
      {"block: \"subroutine\" \"sub\".", {"comm1"}},
      {"end block: \"subroutine\" \"sub\".", {"comm1"}},
      {"variables: \"real\" \"@X\".", {"comm1"}},
      {"@X := 1.", {"comm2"}},
      {"John likes Mary if Mary likes apple.", {"c"}},
      {"#note(\"x\", 1).", {"fun"}},
      {"start block: \"if\"; @X > 1.", {"comm"}},
      {"block: \"compile to\" \"other\".", {"comm1"}},
  };
  // All rows compile into the same chain, so a row that finds just its own entry also shows that
  // opening the block emptied the chain. The question row is the plainest case: it follows a row
  // that left a fact, and ends with nothing.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    say("block: \"compile to\" \"prog\".");
    EXPECT_EQ(say(c.line), "");
    EXPECT_EQ(say("end block: \"compile\"."), "");
    EXPECT_EQ(kinds("prog"), c.kept);
  }
  // Nothing of the block is left, and nothing was run.
  auto& f = ctx.dialogue.facts;
  // The captured lines include a variable declaration, a subroutine and a conditional block. Had
  // one of them been run, it could have left a variable, a position or an open block here.
  EXPECT_FALSE(f.has<block_flag>());
  EXPECT_FALSE(f.has<block_flag1>());
  EXPECT_FALSE(f.has<proc_var>());
  EXPECT_FALSE(f.has<dialogue::sub_pos>());
  EXPECT_EQ(chain("general"), none);
}

TEST_F(BlocksTest, AnExclamationIsKeptAsAPlainStatement) {
  say_all({"block: \"compile to\" \"prog\".", "Mary likes apple!", "end block: \"compile\"."});
  // An assertion, not an expectation, because the next line reads element 0.
  ASSERT_EQ(texts("prog").size(), 1u);
  // The a("n") inside the type marks a plain statement; a kept exclamation would carry a("e")
  // there.
  EXPECT_NE(texts("prog")[0].find("c(\"st\",[a(\"n\")])"), std::string::npos) << texts("prog")[0];
}

TEST_F(BlocksTest, ACompiledProgramRunsAfterwards) {
  // The run starts with @X at 0, the call adds 4 and the assignment multiplies by 10, giving 40.
  // Multiplying before the call would give 4, so the result also proves that the call returns to
  // the line after it.
  say_all({"block: \"compile to\" \"prog\".",
           "variables: \"real\" \"@X\".",
           "call: \"add\".",
           "@X := @X * 10.",
           "stop.",
           "block: \"subroutine\" \"add\".",
           "@X := @X + 4.",
           "end block: \"subroutine\" \"add\".",
           "end block: \"compile\"."});
  // The declaration was captured, so the variable doesn't exist until the program is run.
  EXPECT_EQ(var("@X"), "<none>");
  clear_stops();
  EXPECT_EQ(say("run: \"prog\"."), "\nStop.");
  EXPECT_EQ(var("@X"), "r(40)");
}

TEST_F(BlocksTest, CompilingEmptiesTheChainWithItsIndexEntries) {
  // The question must first answer yes. Otherwise the no at the end could mean that questions
  // never saw the compiled fact at all.
  say_all({"block: \"compile to\" \"prog\".", "Mary likes apple.", "end block: \"compile\"."});
  EXPECT_EQ(say("does Mary like apple?"), "\n Yes.");
  // An empty block still clears its target. The question afterwards shows that the fact can no
  // longer be reached through the index either.
  say_all({"block: \"compile to\" \"prog\".", "end block: \"compile\"."});
  EXPECT_EQ(kinds("prog"), none);
  EXPECT_EQ(say("does Mary like apple?"), "\n No.");
}

TEST_F(BlocksTest, ACompileEndWithoutABlockChangesNothingElse) {
  // Put in by hand to stand for a run in progress. Ending a block that was never opened must not
  // take this entry off.
  ctx.dialogue.facts.add_front(cur_chain{"running"});
  EXPECT_EQ(say("end block: \"compile\"."), "");
  // The sentence counts as carried out, even though there was no block to end.
  EXPECT_TRUE(last_result);
  EXPECT_EQ(chains_named(), std::vector<std::string>{"running"});
}

// The compile target is not the running chain: a chain that opens and ends
// a compile block goes on after it, and the captured entry is not run.
TEST_F(BlocksTest, ACompileBlockInsideARunLeavesTheRunGoing) {
  store("maker", {"variables: \"real\" \"@X\".",
                  "block: \"compile to\" \"made\".",
                  "@X := 1.",
                  "end block: \"compile\".",
                  "@X := @X + 2."});
  run_chain(ctx, "maker");
  // The declaration gives 0 and the last line adds 2. If the captured assignment of 1 had been run
  // too, the sum would be 3.
  EXPECT_EQ(var("@X"), "r(2)");
  EXPECT_EQ(kinds("made"), std::vector<std::string>{"comm2"});
  // The run has taken off its own entry, and the compile block has added none.
  EXPECT_EQ(chains_named(), none);
}

TEST_F(BlocksTest, ACompileNameMustBeQuoted) {
  EXPECT_EQ(say("block: \"compile to\"."), "\n No reaction for this sentence.");
  // A refusal must leave no open block, or the next sentences would be captured without a target
  // name.
  EXPECT_FALSE(ctx.dialogue.facts.has<block_flag>());
}

TEST_F(BlocksTest, APeerCannotEmptyAChain) {
  store("kept", {"sing."});
  const std::string refused = "\n" + std::string(dialogue::kPeerCommandRefused);
  ctx.dialogue.from_peer = true;
  // The refusal has to come before the target is emptied, since opening a compile block or a
  // chapter clears an existing chain. The single "s" checked below shows that the old entry
  // survived both attempts.
  EXPECT_EQ(say("block: \"compile to\" \"kept\"."), refused);
  EXPECT_EQ(say("start block: \"chapter\"; \"kept\"; Mary likes apple."), refused);
  EXPECT_FALSE(ctx.dialogue.facts.has<block_flag>());
  EXPECT_FALSE(ctx.dialogue.facts.has<block_flag1>());
  EXPECT_EQ(kinds("kept"), std::vector<std::string>{"s"});
  // A new chain may be made.
  EXPECT_EQ(say_all({"block: \"compile to\" \"fresh\".", "sing.", "end block: \"compile\"."}), "");
  EXPECT_EQ(kinds("fresh"), std::vector<std::string>{"s"});
  ctx.dialogue.from_peer = false;
}

// ---- statements and rules blocks ------------------------------------------------------

TEST_F(BlocksTest, StatementsAndRulesBlocksChooseTheChain) {
  // The section name "present" sends statements to work1. After the end of the block they go to
  // general again, which is why each chain holds one fact.
  EXPECT_EQ(say("block: \"statements\" \"present\"."), "");
  EXPECT_EQ(say("Mary likes apple."), "\nAccepted.");
  EXPECT_EQ(say("end block: \"statements\"."), "");
  say("John likes book.");
  EXPECT_EQ(kinds("work1"), std::vector<std::string>{"fact"});
  EXPECT_EQ(kinds("general"), std::vector<std::string>{"fact"});
  EXPECT_FALSE(ctx.kb.facts.has<kb::kb_section>());

  // Names of sections are matched by exact case. With a capital letter the block opens no section,
  // and its statement becomes the second fact in general.
  say("block: \"statements\" \"Present\".");  // not the present section
  say("Mary likes book.");
  say("end block: \"statements\".");
  EXPECT_EQ(kinds("general").size(), 2u);

  // For a rules block the quoted name is the target chain itself. The work_chain fact carries the
  // choice and must be gone after the end, or later rules would still go there.
  say("block: \"rules\" \"mine\".");
  EXPECT_EQ(say("John likes Mary if Mary likes apple."), "\nRule accepted.");
  say("end block: \"rules\".");
  EXPECT_EQ(kinds("mine"), std::vector<std::string>{"rule"});
  EXPECT_FALSE(ctx.kb.facts.has<kb::work_chain>());
  EXPECT_FALSE(ctx.dialogue.facts.has<block_flag>());
}

TEST_F(BlocksTest, VariablesOfAStatementsBlockGoWithIt) {
  // One variable is declared before the block and one inside it, so the end can be seen to remove
  // the inner one and keep the other.
  say_all({"variables: \"real\" \"@G\".", "block: \"statements\" \"present\".",
           "variables: \"real\" \"@S\"."});
  EXPECT_EQ(var("@S"), "r(0)");
  say("end block: \"statements\".");
  EXPECT_EQ(var("@S"), "<none>");
  EXPECT_EQ(var("@G"), "r(0)");
}

// ---- chapters ----------------------------------------------------------------------

const std::string kKey = "         1";

TEST_F(BlocksTest, AChapterKeepsItsSentencesAndKeys) {
  // Eight sentences, five entries: the rule and the assignment leave nothing in the chapter, and
  // the end is not kept either.
  EXPECT_EQ(say_all({"start block: \"chapter\"; \"A\"; sing.",
                     "does Mary like apple?",
                     "Mary likes apple!",
                     "John likes Mary if Mary likes apple.",
                     "@X := 1.",
                     "#note(\"x\", 1).",
                     "use chapter: \"other\".",
                     "end block: \"chapter\"; \"A\"."}),
            "");
  auto e = entries("A");
  EXPECT_EQ(kinds("A"), (std::vector<std::string>{"s", "s", "fact", "fun", "comm"}));
  EXPECT_NE(texts("A")[2].find("c(\"st\",[a(\"n\")])"), std::string::npos);
  // One key per statement, command and question, in storing order.
  auto k = keys("A_w");
  // The function note and the inner chapter command are entries without a key, so five entries
  // give three keys, belonging to the first three entries.
  ASSERT_EQ(k.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    // The three keys are equal, so only the refs tell them apart, and equal keys come back in the
    // order they were stored.
    EXPECT_EQ(k[i].first, kKey);
    EXPECT_EQ(k[i].second, e[i].ref);
  }
  EXPECT_FALSE(ctx.dialogue.facts.has<block_flag1>());
  EXPECT_FALSE(ctx.kb.facts.has<kb::chapt_w>());
  EXPECT_EQ(chain("general"), none);  // nothing was stored as knowledge
}

TEST_F(BlocksTest, StartingAChapterAgainReplacesIt) {
  say_all({"start block: \"chapter\"; \"A\"; sing.", "sing.", "end block: \"chapter\"; \"A\"."});
  say_all({"start block: \"chapter\"; \"A\"; Mary likes apple.", "end block: \"chapter\"; \"A\"."});
  EXPECT_EQ(kinds("A"), std::vector<std::string>{"fact"});
  auto k = keys("A_w");
  // The first version had two sentences and so two keys. One key that points at the new entry
  // means that the old keys went with the old chain.
  ASSERT_EQ(k.size(), 1u);
  EXPECT_EQ(k[0].second, entries("A")[0].ref);
}

TEST_F(BlocksTest, ChaptersNest) {
  // The first sentence goes to A. Starting B leaves a "use chapter" command in A and moves capture
  // to B, which stays the target even when A ends first. With both closed, the last sentence is
  // ordinary knowledge and lands in general.
  say_all({"start block: \"chapter\"; \"A\"; sing.",
           "start block: \"chapter\"; \"B\"; Mary likes apple.",
           "end block: \"chapter\"; \"A\".",  // the outer ends; B goes on
           "John likes book.",
           "end block: \"chapter\"; \"B\".",
           "Mary likes book."});
  EXPECT_EQ(kinds("A"), (std::vector<std::string>{"s", "comm"}));
  EXPECT_NE(texts("A")[1].find("comm(\"use chapter\""), std::string::npos) << texts("A")[1];
  EXPECT_EQ(kinds("B"), (std::vector<std::string>{"fact", "fact"}));
  // One key for A although it has two entries: the command that refers to B is not indexed.
  EXPECT_EQ(keys("A_w").size(), 1u);
  EXPECT_EQ(keys("B_w").size(), 2u);
  EXPECT_EQ(kinds("general"), std::vector<std::string>{"fact"});
}

TEST_F(BlocksTest, UsingAChapterTellsItAndItsInnerChapters) {
  say_all({"start block: \"chapter\"; \"A\"; Mary likes apple.",
           "start block: \"chapter\"; \"B\"; John likes book.",
           "end block: \"chapter\"; \"B\".",
           "Mary likes book.",
           "end block: \"chapter\"; \"A\"."});
  // The dialogue's channel, whose answer stream nests, with answers added.
  dialogue::DialogueChannel channel;
  // The channel is a local of this test and the context outlives it, so the fixture's stream is
  // put back right after the telling.
  ctx.answers.channel = &channel;
  ctx.dialogue.facts.add(dialogue::add_flag{});
  say("use chapter: \"A\".");
  ctx.answers.channel = &stream;
  std::string told = answer_file();
  auto at = [&](const char* s) { return told.find(s); };
  // These must be assertions: a missing text gives npos, the largest value, and the order checks
  // below would then compare positions that mean nothing.
  ASSERT_NE(at("MARY likes apple"), std::string::npos) << told;
  ASSERT_NE(at("JOHN likes book"), std::string::npos) << told;
  ASSERT_NE(at("MARY likes book"), std::string::npos) << told;
  // B is told at the place where it was started, between the two sentences of A, and not after the
  // whole of A.
  EXPECT_LT(at("MARY likes apple"), at("JOHN likes book"));
  EXPECT_LT(at("JOHN likes book"), at("MARY likes book"));
  EXPECT_EQ(chains_named(), none);
  EXPECT_FALSE(ctx.dialogue.facts.has<tell_flag>());
}

TEST_F(BlocksTest, ChapterCommandsThatAreNotChapters) {
  const std::string no = "\n No reaction for this sentence.";
  // Three ways to miss the form: a chapter name without quotation marks, a start without a first
  // sentence, and a use without quotation marks. The stop flags are removed after each, so that
  // each reply stands alone.
  EXPECT_EQ(say("start block: \"chapter\"; A; sing."), no);
  clear_stops();
  EXPECT_EQ(say("start block: \"chapter\"; \"A\"."), no);
  clear_stops();
  EXPECT_EQ(say("use chapter: A."), no);
  clear_stops();
  EXPECT_FALSE(ctx.dialogue.facts.has<block_flag1>());
  // A refused start must not have created the key tree before it failed.
  EXPECT_FALSE(has_tree("A_w"));
  // The end of a chapter that is not open changes nothing.
  EXPECT_EQ(say("end block: \"chapter\"; \"A\"."), "");
  EXPECT_TRUE(last_result);
}

// The chapter target is not the running chain: a chain that opens a
// chapter goes on running its own entries (which the chapter captures), its
// cur_chain is its own, and the chapter stays open after the run.
TEST_F(BlocksTest, AChapterOpenedInARunLeavesTheRunItsChain) {
  store("maker", {"start block: \"chapter\"; \"A\"; sing.",
                  "Mary likes apple.",
                  "variables: \"real\" \"@X\"."});
  // Stands for an enclosing run. Both the inner run and the chapter have to leave it in place.
  ctx.dialogue.facts.add_front(cur_chain{"outer"});
  run_chain(ctx, "maker");
  EXPECT_EQ(chains_named(), std::vector<std::string>{"outer"});
  EXPECT_EQ(var("@X"), "<none>");  // captured, not run
  // The empty reply shows that the chapter still captures after the run is over; an ordinary
  // statement would have been answered with "Accepted."
  EXPECT_EQ(say("John likes book."), "");
  say("end block: \"chapter\"; \"A\".");
  // The variable declaration was captured but not kept, so A holds the opening sentence, the
  // statement from the run and the one typed afterwards.
  EXPECT_EQ(kinds("A"), (std::vector<std::string>{"s", "fact", "fact"}));
  EXPECT_EQ(kinds("maker").size(), 3u);
}

// ---- behaviours ----------------------------------------------------------------------

TEST_F(BlocksTest, BehavioursOn) {
  store("act", {"variables: \"real\" \"@X\".", "@X := @X + 1."});
  // The table below keeps pointers into this string, so it must outlive the table and stay
  // unchanged.
  const std::string no = "\n No reaction for this sentence.";
  struct Case {
    const char* line;
    const char* reply;
    const char* x;
  };
  const std::vector<Case> cases = {
      {"behavior: \"on\" \"act\".", "", "r(1)"},
      {"behavior: \"on\" \"missing\".", no.c_str(), "r(0)"},
      {"behavior: \"On\" \"act\".", no.c_str(), "r(0)"},
      {"behavior: on \"act\".", no.c_str(), "r(0)"},
      {"behavior: \"off\" \"act\".", no.c_str(), "r(0)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    clear_stops();
    ctx.dialogue.facts.remove_all<proc_var>();
    // Each row starts from a fresh 0. The one accepted row adds 1, and a refused row must leave 0,
    // which shows that the chain was not run.
    ctx.dialogue.facts.add(proc_var{"", "@X", terms::sterm{terms::sterm_r{0}}});
    EXPECT_EQ(say(c.line), c.reply);
    EXPECT_EQ(var("@X"), c.x);
    EXPECT_EQ(chains_named(), none);
  }
  // An empty chain is no behaviour.
  ctx.db->chain_insertz(db_selector::kb, "empty", "x");
  // Inserting an entry and deleting it again gives a chain that was used but holds nothing, a
  // different case from a name never stored.
  ctx.db->term_delete(db_selector::kb, *ctx.db->chain_first(db_selector::kb, "empty"));
  clear_stops();
  EXPECT_EQ(say("behavior: \"on\" \"empty\"."), no);
}

TEST_F(BlocksTest, TheConversationShowsTheAnswersAndTellsTheChain) {
  reactions::TextEditor window;
  ctx.state.main.add(state::txt_flag{Ref{5}});
  // The ref is the link between the state's text flag and the window; its value doesn't matter as
  // long as both use the same one.
  ctx.reactions.editors[Ref{5}] = &window;
  // The chapter is told once while the window is registered. The text set next is a marker that
  // must vanish when the behaviour shows the answers.
  say_all({"start block: \"chapter\"; \"talk\"; Mary likes apple.",
           "end block: \"chapter\"; \"talk\".",
           "use chapter: \"talk\"."});
  window.text = "something else";
  // Answers are added: the told sentences follow the conversation so far.
  ctx.dialogue.facts.add(dialogue::add_flag{});
  stream.add = true;
  {
    // The inner scope closes the file, and so flushes it, before the behaviour reads it. Binary
    // mode keeps the line end a single byte, as the prefix check expects.
    std::ofstream out(work / "answer.txt", std::ios::binary);
    out << "earlier answers\n";
  }
  EXPECT_EQ(say("behavior: \"on\" \"conversation\" \"talk\"."), "");
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(window.text.rfind("earlier answers\n", 0), 0u) << window.text;
  EXPECT_NE(answer_file().find("MARY likes apple"), std::string::npos) << answer_file();
  EXPECT_EQ(window.text.find("something else"), std::string::npos);
  EXPECT_EQ(chains_named(), none);
  EXPECT_FALSE(ctx.dialogue.facts.has<tell_flag>());
}

TEST_F(BlocksTest, ANonEmptyChainNamedConversationIsRunInstead) {
  store("conversation", {"variables: \"real\" \"@X\".", "@X := 9."});
  say("behavior: \"on\" \"conversation\" \"talk\".");
  // The value 9 is set nowhere but in the stored chain, so it shows that the chain took precedence
  // over the built-in conversation.
  EXPECT_EQ(var("@X"), "r(9)");
}

TEST_F(BlocksTest, OffTypedStopsTheDialogue) {
  EXPECT_EQ(say("behavior: \"off\" \"conversation\" \"talk\"."), "");
  // With no run to stop, the sentence ends the dialogue through edit_flag. Inside a run, the same
  // sentence sets stop_flag.
  EXPECT_TRUE(ctx.dialogue.facts.has<dialogue::edit_flag>());
  EXPECT_FALSE(ctx.dialogue.facts.has<dialogue::stop_flag>());
}

// "off" from inside a running chain stops it; each activity takes only its
// own cur_chain, so an enclosing activity keeps its own.
TEST_F(BlocksTest, OffInsideARunStopsItAndKeepsTheOuterChain) {
  store("beh", {"variables: \"real\" \"@X\".",
                "behavior: \"off\" \"conversation\" \"beh\".",
                "@X := 5."});
  ctx.dialogue.facts.add_front(cur_chain{"outer"});
  ctx.dialogue.facts.add_front(tell_flag{});
  run_chain(ctx, "beh");
  // The declaration gives 0 and the assignment of 5 comes after the "off", so a remaining 0 means
  // that the run ended there.
  EXPECT_EQ(var("@X"), "r(0)");
  EXPECT_TRUE(ctx.dialogue.facts.has<dialogue::stop_flag>());
  EXPECT_EQ(chains_named(), std::vector<std::string>{"outer"});
  // The flag was set before the run and belongs to the enclosing activity, so the inner stop must
  // not remove it.
  EXPECT_EQ(ctx.dialogue.facts.all<tell_flag>().size(), 1u);
}

// With nothing running, the entries no activity owns go down to the name.
TEST_F(BlocksTest, StaleEntriesGoDownToTheName) {
  auto& f = ctx.dialogue.facts;
  // Each name goes to the front, so the list reads x, t, y. Deleting down to "t" takes x and t and
  // leaves y. A name that is not in the list is never met, so everything goes.
  for (const char* n : {"y", "t", "x"}) f.add_front(cur_chain{n});
  del_behav_flags(ctx, "t");
  EXPECT_EQ(chains_named(), std::vector<std::string>{"y"});
  del_behav_flags(ctx, "absent");
  EXPECT_EQ(chains_named(), none);
}

}  // namespace
}  // namespace kq::programs::testing
