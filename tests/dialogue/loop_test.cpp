// The dialogue loop: cutting, comments, the partner switch and forwarding,
// analysis, the ways it ends and the error trap.

#include <stdexcept>
#include <string>
#include <vector>

#include "fixture.h"
#include "dialogue/dialogue_state.h"
#include "inference/engine.h"
#include "kb/answer_facts.h"
#include "kb/kb_facts.h"
#include "platform/text/run_error.h"
#include "state/state.h"

namespace kq::dialogue::testing {
namespace {

using Strings = std::vector<std::string>;

TEST_F(DialogueTest, SentenceLengths) {
  struct Case {
    const char* text;
    std::size_t length;
  };
  const Case cases[] = {
      {"Mr. Smith came.", 3},  // no abbreviations
      {" Smith came.", 12},
      {"The price is 3.5 dollars. Next.", 25},
      {"Use 1e-3 units.", 15},
      {"Take 3. Then stop.", 7},
      {"He said \"Stop. Why?\" loudly. Next.", 28},
      {"He said \"a \\\" b.\" c. Next.", 20},  // \" does not close
      {"  no end mark  ", 13},
      {"   \t\r\n ", 0},
      {"", 0},
      {"Is it? Yes!", 6},
  };
  for (const Case& c : cases) EXPECT_EQ(sentence_length(ctx, c.text), c.length) << c.text;
  EXPECT_FALSE(ctx.dialogue.facts.has<edit_flag>());
}

TEST_F(DialogueTest, AnOpenQuotationIsReportedAndCountsAsAByte) {
  EXPECT_EQ(sentence_length(ctx, "Say \"hi. There."), 8);
  EXPECT_EQ(ui.message_text(), "\n   Quotation marks not closed.");
  EXPECT_TRUE(ctx.dialogue.facts.has<edit_flag>());
}

TEST_F(DialogueTest, AnOpenQuotationEndsTheLoopAtItsSentence) {
  EXPECT_EQ(go("John likes Mary.  John likes \"Mary. Mary likes John."),
            "\nAccepted.\n   Quotation marks not closed.");
  EXPECT_EQ(reactor.calls.size(), 1u);
  EXPECT_EQ(get_pos(ctx.dialogue.facts), 16);
  EXPECT_EQ(get_err_pos(ctx.dialogue.facts), 19);
}

TEST_F(DialogueTest, ThreeStatementsThenTheEnd) {
  const std::string text = "John likes Mary.  Mary likes John.\nJohn likes John.";
  EXPECT_EQ(go(text), "\nAccepted.\nAccepted.\nAccepted.\nSet cursor in front of the sentence.");
  EXPECT_EQ(reactor.texts(), (Strings{"John likes Mary.", "Mary likes John.", "John likes John."}));
  EXPECT_EQ(reactor.calls[1].blanks, 2);
  EXPECT_EQ(get_pos(ctx.dialogue.facts), static_cast<std::int32_t>(text.size()));
  EXPECT_EQ(get_err_pos(ctx.dialogue.facts), 36) << "the caret before the third statement";
  // The loop's own facts are gone; stream_type was "ansfile" meanwhile.
  const auto& f = ctx.dialogue.facts;
  EXPECT_FALSE(f.has<noexit_flag>());
  EXPECT_FALSE(f.has<stream_type>());
}

TEST_F(DialogueTest, GoInTheMiddleOfAWordStartsThere) {
  EXPECT_EQ(go("John likes Mary.", 2), "\n>> Unknown word: hn");
  EXPECT_EQ(get_err_pos(ctx.dialogue.facts), 3);
}

TEST_F(DialogueTest, CommentsArePassedOver) {
  EXPECT_EQ(go("% a comment. John likes Mary.\n  %another."),
            "\nAccepted.\nSet cursor in front of the sentence.");
  EXPECT_EQ(reactor.texts(), (Strings{"John likes Mary."}));
}

TEST_F(DialogueTest, ThePartnerSwitchAndForwarding) {
  RecordingPeer peer;
  ctx.dialogue.peer = &peer;
  EXPECT_EQ(go("#talk_to(\"remote_user\"). John likes Mary. % not sent.  #talk_to(\"me\")."),
            "\nTalk to remote_user.\nTalk to me.\nSet cursor in front of the sentence.");
  EXPECT_TRUE(reactor.calls.empty()) << "nothing is analysed while the partner is remote";
  EXPECT_EQ(peer.sent, (Strings{"#talk_to(\"remote_user\")", " John likes Mary.",
                                "#talk_to(\"me\")"}));
  EXPECT_TRUE(talk_to_is(ctx.dialogue.facts, "me"));

  // Back here: sentences are analysed again.
  go("John likes Mary.");
  EXPECT_EQ(reactor.calls.size(), 1u);
}

TEST_F(DialogueTest, ANameWithBlanksGivesItsFirstWordAndABlankBeforeTheParenthesisIsNoSwitch) {
  EXPECT_EQ(talk_to_name("  # talk_to(\"remote machine\")."), "remote");
  EXPECT_EQ(talk_to_name("#talk_to (\"remote_user\")."), std::nullopt);
  EXPECT_EQ(talk_to_name("#talk_to(remote_user)."), std::nullopt);
}

TEST_F(DialogueTest, ForwardingWithoutAConnectionEndsTheLoopAtThatSentence) {
  put(ctx.dialogue.facts, talk_to{"remote_machine"});
  EXPECT_EQ(go("John likes Mary. Mary likes John."), "\nNo connection to the peer.");
  EXPECT_EQ(get_pos(ctx.dialogue.facts), 0);
  EXPECT_TRUE(reactor.calls.empty());
}

TEST_F(DialogueTest, AnUnknownSentenceStopsTheLoopThere) {
  EXPECT_EQ(go("John likes Mary. the the dog. Mary likes John."),
            "\nAccepted.\nI don't understand this sentence.");
  EXPECT_EQ(reactor.calls.size(), 1u);
  EXPECT_EQ(get_pos(ctx.dialogue.facts), 16);
  EXPECT_EQ(get_err_pos(ctx.dialogue.facts), 18);
}

// What counts as a time or place word comes from the semantic relations:
// such a capitalised first word outside the dictionary is a name of its own,
// never the first of "ZOGDAY JOHN", so the sentence has no reading.
TEST_F(DialogueTest, AFirstWordWithATimeOrPlaceMeaningIsNeverJoinedToTheNameAfterIt) {
  EXPECT_EQ(go("Zogday John comes."), "\nAccepted.\nSet cursor in front of the sentence.");
  reactor.relations.means_facts = {{"zogday", "time"}, {"blorp", "place"}};
  for (const char* text : {"Zogday John comes.", "Blorp John comes."})
    EXPECT_EQ(go(text), "\nI don't understand this sentence.") << text;
  EXPECT_EQ(go("Zogday comes."), "\nAccepted.\nSet cursor in front of the sentence.");
  EXPECT_EQ(reactor.texts(), (std::vector<std::string>{"Zogday John comes.", "Zogday comes."}));
}

TEST_F(DialogueTest, AnUnknownWordWithoutNewWordEntryStopsTheLoop) {
  EXPECT_EQ(go("John likes zebras. Mary likes John."), "\n>> Unknown word: zebras");
  EXPECT_TRUE(reactor.calls.empty());
}

TEST_F(DialogueTest, AFailedAnalysisNeverRunsTheSentenceAgain) {
  // The reaction refuses the sentence and sets no edit_flag itself.
  reactor.react = [](Context&, const parser::sent&) { return false; };
  EXPECT_EQ(go("John likes Mary. Mary likes John."), "");
  EXPECT_EQ(reactor.calls.size(), 1u);
  EXPECT_EQ(get_pos(ctx.dialogue.facts), 0);
}

TEST_F(DialogueTest, ASentenceThatStartsAChainIsTheLastOne) {
  reactor.react = [](Context& c, const parser::sent&) {
    c.dialogue.facts.add_front(run_chain_flag{});
    return true;
  };
  go("John likes Mary. Mary likes John.");
  EXPECT_EQ(reactor.calls.size(), 1u);
  EXPECT_EQ(get_pos(ctx.dialogue.facts), 16) << "past the sentence that started it";
}

TEST_F(DialogueTest, AJumpBackRunsTheTextAgainFromThere) {
  // The second sentence sends the run back to the start once.
  int jumps = 0;
  reactor.react = [&](Context& c, const parser::sent&) {
    if (reactor.calls.size() == 2 && jumps++ == 0) {
      put_pos(c.dialogue.facts, 0);
      c.dialogue.facts.add(not_shift_pos_flag{});
    }
    return true;
  };
  go("John likes Mary. Mary likes John.");
  EXPECT_EQ(reactor.texts(),
            (Strings{"John likes Mary.", "Mary likes John.", "John likes Mary.", "Mary likes John."}));
}

TEST_F(DialogueTest, RunTimeErrorsAreCaughtAtTheLoop) {
  ctx.dialogue.messages[1040] = "A value that is needed is still unknown.";
  struct Case {
    int code;
    const char* message;
  };
  for (const Case c : {Case{1040, "A value that is needed is still unknown."},
                       Case{0, " Break."}, Case{4242, "Error 4242."}}) {
    SCOPED_TRACE(c.code);
    ui::HeadlessUi fresh;
    ctx.ui = &fresh;
    reactor.calls.clear();
    // The second sentence fails with its answer stream open.
    reactor.react = [&](Context& x, const parser::sent&) {
      if (reactor.calls.size() == 2) {
        open_ansstream(x);
        x.ui->write("half an answer");
        throw RunError(c.code);
      }
      return true;
    };
    go("John likes Mary. Mary likes John. John likes John.");
    EXPECT_EQ(reactor.calls.size(), 2u);
    ASSERT_EQ(fresh.boxes().size(), 1u);
    EXPECT_EQ(fresh.boxes()[0].kind, ui::HeadlessUi::BoxKind::error);
    EXPECT_EQ(fresh.boxes()[0].text, c.message);
    EXPECT_EQ(fresh.sounds(), (std::vector<ui::HeadlessUi::Sound>{{1000, 50}}));
    EXPECT_EQ(get_pos(ctx.dialogue.facts), 16);
    EXPECT_EQ(get_err_pos(ctx.dialogue.facts), 18);
    EXPECT_EQ(fresh.output(), nullptr);
    EXPECT_FALSE(ctx.answers.ansfil) << "the answer file is closed";
    EXPECT_EQ(answer_file(), "half an answer");
    EXPECT_EQ(fresh.message_text(), "");
  }
  ctx.ui = &ui;
}

// An error of a received text waits in no box for the local user: each is
// a line in the message window and an answer to the peer; the local user's
// own error still gets its box.
TEST_F(DialogueTest, AnErrorOfAReceivedTextIsALineAndAnAnswerNotABox) {
  ctx.dialogue.messages[1010] = "Stack overflow.";
  RecordingPeer peer;
  ctx.dialogue.peer = &peer;
  reactor.react = [&](Context&, const parser::sent&) -> bool { throw RunError(1010); };
  ui.message_clear();
  for (int asked = 0; asked < 3; ++asked) inet_dialogue(ctx, "does John like Mary?");
  EXPECT_TRUE(ui.boxes().empty());
  EXPECT_EQ(ui.message_text(), "\nStack overflow.\nStack overflow.\nStack overflow.");
  EXPECT_EQ(peer.sent, Strings(3, "#msg(\"Stack overflow.\")"));
  EXPECT_EQ(ui.sounds().size(), 3u);
  EXPECT_FALSE(ctx.dialogue.from_peer);

  // Without a connection the line is all there is.
  peer.connected = false;
  ui.message_clear();
  inet_dialogue(ctx, "does John like Mary?");
  EXPECT_EQ(ui.message_text(), "\nStack overflow.");
  EXPECT_TRUE(ui.boxes().empty());

  go("does John like Mary?");
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_EQ(ui.boxes()[0].kind, ui::HeadlessUi::BoxKind::error);
  EXPECT_EQ(ui.boxes()[0].text, "Stack overflow.");
  ctx.dialogue.peer = nullptr;
}

// The work of a received text is counted from none for each text. Past
// the bound the text stops with one line and one message to the peer,
// though the reaction that met the bound goes on through a trap of its
// own; the next received text runs, and so does the local user's.
TEST_F(DialogueTest, AReceivedTextWorksWithinItsBound) {
  ctx.dialogue.messages[state::kErrPeerTextTurns] = "Stopped.";
  RecordingPeer peer;
  ctx.dialogue.peer = &peer;
  ctx.state.peer_work.bound = 10;
  int turns = 0;  // each reaction's work
  reactor.react = [&](Context& c, const parser::sent&) {
    for (int i = 0; i < turns; ++i) {
      try {
        state::work_turn(c.state.peer_work);
      } catch (const RunError& e) {
        show_error(c, e.code());  // a trap that goes on
      }
    }
    c.ui->write("\nAccepted.");
    return true;
  };
  turns = 3;
  ui.message_clear();
  inet_dialogue(ctx, "John likes Mary. Mary likes John.");  // 6 turns of 10
  EXPECT_EQ(reactor.texts(), (Strings{"John likes Mary.", "Mary likes John."}));
  EXPECT_EQ(ui.message_text(), "\nAccepted.\nAccepted.\n" + std::string(kSetCursor));
  EXPECT_TRUE(peer.sent.empty());

  reactor.calls.clear();
  turns = 30;
  ui.message_clear();
  inet_dialogue(ctx, "John likes Mary. Mary likes John.");
  EXPECT_EQ(reactor.texts(), Strings{"John likes Mary."});
  EXPECT_EQ(ui.message_text(), "\nStopped.\nAccepted.");
  EXPECT_EQ(peer.sent, Strings{"#msg(\"Stopped.\")"});
  EXPECT_TRUE(ui.boxes().empty());
  EXPECT_FALSE(ctx.dialogue.from_peer);
  EXPECT_FALSE(ctx.state.peer_work.counting);

  reactor.calls.clear();
  turns = 3;
  inet_dialogue(ctx, "Mary likes John.");
  go("John likes Mary.");
  EXPECT_EQ(reactor.texts(), (Strings{"Mary likes John.", "John likes Mary."}));
  EXPECT_EQ(peer.sent.size(), 1u);
  EXPECT_TRUE(ui.boxes().empty());
  ctx.dialogue.peer = nullptr;
}

TEST_F(DialogueTest, TheEngineCellsOfASentenceGoWithItAlsoAfterABreakOrAnError) {
  inference::Store& s = ctx.inference.store();
  const inference::cell older = s.fresh();
  const std::size_t before = s.size();
  // 0: a break, 1040: a run-time error, -1: the reaction succeeds. Each
  // leaves cells and a binding of an older cell behind, as a proof cut
  // short does.
  for (int code : {0, 1040, -1}) {
    SCOPED_TRACE(code);
    reactor.calls.clear();
    reactor.react = [&](Context&, const parser::sent&) {
      s.mark();
      s.bind(older, s.i(7));
      if (code >= 0) throw RunError(code);
      return true;
    };
    go("John likes Mary.");
    EXPECT_EQ(reactor.calls.size(), 1u);
    EXPECT_EQ(s.size(), before);
    EXPECT_TRUE(s.is_free(older));
  }
}

TEST_F(DialogueTest, WhileTheLoopRuns) {
  // Events are let through before each sentence only with Interrupts on;
  // noexit_flag holds the command bar open meanwhile.
  std::vector<std::int64_t> pumps;
  reactor.react = [&](Context& c, const parser::sent&) {
    EXPECT_TRUE(c.dialogue.facts.has<noexit_flag>());
    pumps.push_back(ui.pumps());
    return true;
  };
  go("John likes Mary. Mary likes John.");
  ctx.state.screencfg.add(state::interr_flag{});
  go("John likes Mary. Mary likes John.");
  EXPECT_EQ(pumps, (std::vector<std::int64_t>{0, 0, 1, 2}));
}

TEST_F(DialogueTest, BeepAndObjectSwitches) {
  ctx.dialogue.facts.add(beep_flag{});
  ctx.dialogue.facts.add(object_flag{});
  go("John likes Mary.");
  EXPECT_EQ(ui.sounds().size(), 2u) << "before scanning and before parsing";
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_EQ(ui.boxes()[0].title, kObjectTitle);
  EXPECT_EQ(ui.boxes()[0].text.substr(0, 2), "s(");
}

TEST_F(DialogueTest, AReceivedTextInsideATypedOne) {
  std::vector<std::string> kinds;
  reactor.react = [&](Context& c, const parser::sent&) {
    kinds.push_back(c.dialogue.facts.all<stream_type>().front().kind);
    if (reactor.calls.size() == 2) inet_dialogue(c, "John likes John.");
    return true;
  };
  const std::string text = "John likes Mary. Mary likes John.";
  go(text);
  EXPECT_EQ(kinds, (Strings{"ansfile", "ansfile", "inet"}));
  // The typed text goes on after its own sentence, not from the received
  // text's position.
  EXPECT_EQ(reactor.texts(), (Strings{"John likes Mary.", "Mary likes John.", "John likes John."}));
  EXPECT_EQ(get_pos(ctx.dialogue.facts), static_cast<std::int32_t>(text.size()));
  EXPECT_FALSE(ctx.dialogue.facts.has<stream_type>());
}

TEST_F(DialogueTest, OtherExceptionsGoOnToTheCallerAfterTheLoopCleansUp) {
  // A reaction fails with something that is no run-time error while its
  // answer stream is open: in a typed text, or in a received one that runs
  // inside it.
  for (bool received : {false, true}) {
    SCOPED_TRACE(received);
    reactor.calls.clear();
    reactor.react = [&](Context& c, const parser::sent&) -> bool {
      if (c.dialogue.from_peer) throw std::logic_error("scripted");
      open_ansstream(c);
      c.ui->write("half");
      if (received) inet_dialogue(c, "Mary likes John.");
      throw std::logic_error("scripted");
    };
    put(ctx.dialogue.facts, talk_to{"me"});
    EXPECT_THROW(go("John likes Mary. Mary likes John.", 0), std::logic_error);
    const auto& f = ctx.dialogue.facts;
    EXPECT_FALSE(f.has<noexit_flag>());
    EXPECT_FALSE(f.has<stream_type>());
    EXPECT_FALSE(ctx.answers.ansfil) << "the answer file is closed";
    EXPECT_EQ(ui.output(), nullptr) << "the message window is the output again";
    EXPECT_FALSE(ctx.dialogue.from_peer);
    EXPECT_EQ(get_pos(f), 0) << "the typed text's own position";
    EXPECT_EQ(answer_file(), "half");
  }
  // The next GO runs as usual.
  reactor.react = nullptr;
  EXPECT_EQ(go("John likes Mary."), "\nAccepted.\nSet cursor in front of the sentence.");
}

// A chapter tree that a received text opened is closed when the text
// ends, also where another of its trees is no longer open (closed already,
// a handle the engine does not know): what can be put back is, and the end
// of the text never throws.
TEST_F(DialogueTest, AReceivedTextsTreesAreClosedAlsoWhereOneIsGone) {
  support::open_kb(ctx);
  btree_sel opened = 0;
  reactor.react = [&](Context& c, const parser::sent&) {
    opened = c.db->bt_create(db_selector::kb, "chapter_peer", 20, 4, true);
    c.kb.facts.add(kb::chapt_w{"gone", 424242});
    c.kb.facts.add(kb::chapt_w{"peer", opened});
    c.dialogue.facts.add(stop_flag{});
    return true;
  };
  EXPECT_NO_FATAL_FAILURE(inet_dialogue(ctx, "John likes Mary."));
  EXPECT_FALSE(ctx.kb.facts.has<kb::chapt_w>());
  EXPECT_FALSE(ctx.dialogue.facts.has<stop_flag>());
  EXPECT_THROW(ctx.db->bt_close(opened), RunError) << "closed with the text";
  EXPECT_FALSE(ctx.dialogue.from_peer);
}

TEST_F(DialogueTest, AReceivedTextRunsWithThePeersRights) {
  RecordingPeer peer;
  ctx.dialogue.peer = &peer;
  std::vector<bool> origins;
  reactor.react = [&](Context& c, const parser::sent&) {
    origins.push_back(c.dialogue.from_peer);
    return true;
  };
  ui.message_clear();
  inet_dialogue(ctx, "#talk_to(\"remote_machine\"). John likes Mary.");
  EXPECT_EQ(ui.message_text(), std::string("\n") + std::string(kPeerTalkToRefused) +
                                   "\nSet cursor in front of the sentence.");
  EXPECT_FALSE(ctx.dialogue.facts.has<talk_to>()) << "the partner stays as it was";
  EXPECT_TRUE(peer.sent.empty());
  EXPECT_EQ(reactor.texts(), (Strings{"John likes Mary."})) << "analysed here, not forwarded";
  EXPECT_FALSE(ctx.dialogue.from_peer);
  // Typed text is the local user's.
  go("John likes Mary.");
  EXPECT_EQ(origins, (std::vector<bool>{true, false}));
}

TEST_F(DialogueTest, TheCommandBarOpeningDropsWhatAnEarlierRunLeft) {
  auto& f = ctx.dialogue.facts;
  f.add(noexit_flag{});
  f.add(call_flag{"s"});
  f.add(end_cycle_flag{"c"});
  f.add_front(block_flag{"cyc c"});
  f.add_front(end_if_flag{"1"});
  f.add(sub_pos{"s", 4});
  f.add_front(stream_type{"ansfile"});
  put(f, talk_to{"Ann"});
  put_pos(f, 7);
  f.add(beep_flag{});
  command_bar_opens(f);
  EXPECT_FALSE(f.has<noexit_flag>() || f.has<call_flag>() || f.has<end_cycle_flag>() ||
               f.has<block_flag>() || f.has<end_if_flag>() || f.has<sub_pos>() ||
               f.has<stream_type>());
  // The partner, the position and the user's switches stay.
  EXPECT_TRUE(talk_to_is(f, "Ann"));
  EXPECT_EQ(get_pos(f), 7);
  EXPECT_TRUE(f.has<beep_flag>());
}

}  // namespace
}  // namespace kq::dialogue::testing

namespace kq::dialogue::testing {
namespace {

// The programs' end-of-text hook: called once per text, after its last
// sentence, with the searches that were under way when the text began.
class RecordingHooks final : public ProgramHooks {
 public:
  bool tell_sent3(Context&, std::string_view) override { return true; }
  void text_ends(Context& ctx, const std::deque<call_flag>& searching) override {
    std::string line = "end after " + std::to_string(get_pos(ctx.dialogue.facts)) + ":";
    for (const call_flag& c : searching) line += " " + c.name;
    ends.push_back(line);
  }
  Strings ends;
};

TEST_F(DialogueTest, EachTextEndTellsTheProgramsWhatWasSearchingAtItsStart) {
  RecordingHooks hooks;
  ctx.dialogue.programs = &hooks;
  ctx.dialogue.facts.add(call_flag{"outer"});
  reactor.react = [&](Context& c, const parser::sent&) {
    if (reactor.calls.size() == 1) {
      c.dialogue.facts.add(call_flag{"inner"});
      inet_dialogue(c, "John likes John.");
    }
    return true;
  };
  go("John likes Mary.");
  ctx.dialogue.programs = nullptr;
  // The received text began while both searched; the typed one with the
  // outer search only.
  EXPECT_EQ(hooks.ends, (Strings{"end after 16: outer inner", "end after 16: outer"}));
}

}  // namespace
}  // namespace kq::dialogue::testing
