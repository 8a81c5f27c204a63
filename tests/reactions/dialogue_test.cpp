// Text in, replies out: statements, definitions, rules, questions, the OS
// switch and the fallback, through scanner, parser, reactions, store,
// engine and writer.

#include <string>
#include <vector>

#include "fixture.h"
#include "dialogue/dialogue_state.h"
#include "kb/answer_facts.h"
#include "kb/kb_facts.h"
#include "reactions/reactions_state.h"
#include "state/state.h"

namespace kq::reactions::testing {
namespace {

struct Exchange {
  std::vector<const char*> before;  // said first, replies not checked
  const char* sentence;
  const char* reply;  // what the sentence writes to the message window
};

class DialogueTest : public ReactionTest {
 protected:
  void run(const std::vector<Exchange>& cases) {
    for (const Exchange& c : cases) {
      for (const char* b : c.before) say(b);
      EXPECT_EQ(say(c.sentence), c.reply) << c.sentence;
    }
  }
};

TEST_F(DialogueTest, Replies) {
  run({
      {{}, "John likes Mary.", "\nAccepted."},
      {{}, "John likes Mary!", "\nAccepted."},
      {{}, "does John like Mary?", "\n Yes."},
      {{}, "does Mary like John?", "\n No."},
      {{}, "Mary likes John if John likes Mary.", "\nRule accepted."},
      {{}, "does Mary like John?", "\n Yes."},
      {{}, "does Ann like John?", "\n No."},
      {{}, "go home.", "\nNow I can't execute this action."},
      {{}, "turn on OS.", "\nOK."},
      {{}, "turn off OS.", "\nOK."},
  });
  // The plain statement was stored once, "!" like ".", with type "n".
  auto general = chain("general");
  ASSERT_EQ(general.size(), 3u);
  EXPECT_EQ(general[0], general[1]);
}

TEST_F(DialogueTest, NoReactionStopsTheText) {
  EXPECT_EQ(say("write:."), "\n" + std::string(kNoReaction));
  EXPECT_TRUE(ctx.dialogue.facts.has<stop_flag>());
  EXPECT_TRUE(ctx.dialogue.facts.has<edit_flag>());
  EXPECT_TRUE(last_result);
}

TEST_F(DialogueTest, WhQuestionsAnswerIntoTheAnswerFile) {
  say("John likes Mary.");
  EXPECT_EQ(say("who likes Mary?"), "");
  EXPECT_NE(answer_file().find("JOHN"), std::string::npos) << answer_file();
}

// Passes everything to the answer stream but refuses the answer lines.
class RefusingChannel final : public kb::AnswerChannel {
 public:
  explicit RefusingChannel(kb::AnswerChannel& inner) : inner_(inner) {}
  bool add_flag(const Context& c) const override { return inner_.add_flag(c); }
  bool short_answers(const Context& c) const override { return inner_.short_answers(c); }
  bool get_tell_flag(const Context& c) const override { return inner_.get_tell_flag(c); }
  void tell_sent3(Context& c, std::string_view t) override { inner_.tell_sent3(c, t); }
  void open_ansstream(Context& c) override { inner_.open_ansstream(c); }
  void close_ansstream(Context& c) override { inner_.close_ansstream(c); }
  bool write_stream(Context&, std::string_view) override { return false; }
  void clear_txt(Context& c) override { inner_.clear_txt(c); }

 private:
  kb::AnswerChannel& inner_;
};

TEST_F(DialogueTest, AnUnansweredQuestion) {
  say("John likes Mary.");
  RefusingChannel refusing(stream);
  ctx.answers.channel = &refusing;
  TextEditor window;
  window.text = "old answer";
  ctx.state.main.add(state::txt_flag{Ref{5}});
  ctx.reactions.editors[Ref{5}] = &window;
  EXPECT_EQ(say("who likes Mary?"), "\n" + std::string(kDontKnow));
  EXPECT_EQ(window.text, "") << "the answer window is emptied first";
  // Without a window the reply is the same.
  ctx.reactions.editors.clear();
  EXPECT_EQ(say("who likes Mary?"), "\n" + std::string(kDontKnow));
  ctx.answers.channel = &stream;
}

TEST_F(DialogueTest, WhatDoYouKnowAbout) {
  TextEditor window;
  ctx.state.main.add(state::txt_flag{Ref{5}});
  ctx.reactions.editors[Ref{5}] = &window;
  window.text = "old answer";
  say("John likes Mary.");
  say("Mary likes apple.");
  say("Mary likes John if John likes Mary.");
  EXPECT_EQ(say("what do you know about John?"), "") << "nothing on the message window";
  std::string file = answer_file();
  EXPECT_NE(file.find("JOHN likes MARY"), std::string::npos) << file;
  EXPECT_EQ(file.find("apple"), std::string::npos) << file;
  EXPECT_EQ(file.find("MARY likes JOHN"), std::string::npos) << "rules are not listed: " << file;
  EXPECT_EQ(window.text, file) << "the answer window shows the answer file";

  // Nothing known: the window is emptied, the message window stays empty.
  EXPECT_EQ(say("what do you know about Ann?"), "");
  EXPECT_EQ(window.text, answer_file());
}

TEST_F(DialogueTest, YesNoWithThePeerAsChannelAndNoConnection) {
  auto& f = ctx.dialogue.facts;
  f.remove_all<stream_type>();
  f.add(stream_type{"inet"});
  say("John likes Mary.");
  // One answer, the failed send said on its own line.
  EXPECT_EQ(say("does John like Mary?"),
            "\n Yes.\nWrite: #msg(\"Yes\")\n" + std::string(kNotConnected));
  EXPECT_EQ(say("does Mary like John?"),
            "\n No.\nWrite: #msg(\"No\")\n" + std::string(kNotConnected));
}

TEST_F(DialogueTest, RepliesDoNotDependOnTheAnswerWindow) {
  // No answer text window is registered and answers are not collected.
  say("John likes Mary.");
  EXPECT_EQ(say("does John like Mary?"), "\n Yes.");
  EXPECT_EQ(say("does Mary like John?"), "\n No.");
  EXPECT_FALSE(ctx.dialogue.facts.has<stop_flag>());
}

TEST_F(DialogueTest, RulesGoToTheOpenProblemsChain) {
  ctx.kb.facts.add_front(kb::probl_id0{"trip", "1"});
  ctx.dialogue.facts.add(probl_flag{});
  // The first sentence after the problem was opened keeps its own type.
  EXPECT_EQ(say("does John like Mary?"), "\nAccepted.");
  EXPECT_EQ(say("John likes Mary!"), "\nAccepted.");
  EXPECT_EQ(say("Mary likes John if John likes Mary."), "\nRule accepted.");
  auto problem = chain("pr_sp_trip");
  ASSERT_EQ(problem.size(), 3u);
  EXPECT_NE(problem[0].find("c(\"q\",[a(\"g\")])"), std::string::npos) << problem[0];
  EXPECT_NE(problem[1].find("c(\"st\",[a(\"n\")])"), std::string::npos) << problem[1];
  EXPECT_TRUE(chain("general").empty());
  // Later questions are not stored: they are answered.
  EXPECT_EQ(say("does Ann like John?"), "\n No.");
}

}  // namespace
}  // namespace kq::reactions::testing
