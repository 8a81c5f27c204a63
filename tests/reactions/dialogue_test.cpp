// Text in, replies out: statements, definitions, rules, questions, the OS
// switch and the fallback, through scanner, parser, reactions, store,
// engine and writer.

#include <string>
#include <vector>

#include "fixture.h"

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
      {{}, "Does John like Mary?", "\n Yes."},
      {{}, "Does Mary like John?", "\n No."},
      {{}, "Mary is happy if John likes Mary.", "\nRule accepted."},
      {{}, "Is Mary happy?", "\n Yes."},
      {{}, "Is John happy?", "\n No."},
      {{}, "Go home.", "\nNow I can't execute this action."},
      {{}, "Turn on OS.", "\nOK."},
      {{}, "Turn off OS.", "\nOK."},
  });
  // The plain statement was stored once, "!" like ".", with type "n".
  auto general = chain("general");
  ASSERT_EQ(general.size(), 3u);
  EXPECT_EQ(general[0], general[1]);
}

TEST_F(DialogueTest, NoReactionStopsTheText) {
  EXPECT_EQ(say("write:."), "\n" + std::string(kNoReaction));
  EXPECT_TRUE(ctx.reactions.facts.has<stop_flag>());
  EXPECT_TRUE(ctx.reactions.facts.has<edit_flag>());
  EXPECT_TRUE(last_result);
}

TEST_F(DialogueTest, WhQuestionsAnswerIntoTheAnswerFile) {
  say("John likes Mary.");
  EXPECT_EQ(say("Who likes Mary?"), "");
  EXPECT_NE(answer_file().find("John"), std::string::npos) << answer_file();
}

TEST_F(DialogueTest, WhatDoYouKnowAbout) {
  TextEditor window;
  ctx.state.main.add(state::txt_flag{Ref{5}});
  ctx.reactions.editors[Ref{5}] = &window;
  window.text = "old answer";
  say("John likes Mary.");
  say("Mary likes apple.");
  say("Mary is happy if John likes Mary.");
  EXPECT_EQ(say("What do you know about John?"), "") << "nothing on the message window";
  std::string file = answer_file();
  EXPECT_NE(file.find("John likes Mary"), std::string::npos) << file;
  EXPECT_EQ(file.find("apple"), std::string::npos) << file;
  EXPECT_EQ(file.find("happy"), std::string::npos) << "rules are not listed: " << file;
  EXPECT_EQ(window.text, file) << "the answer window shows the answer file";

  // Nothing known: the window is emptied, the message window stays empty.
  EXPECT_EQ(say("What do you know about Ann?"), "");
  EXPECT_EQ(window.text, answer_file());
}

TEST_F(DialogueTest, YesNoWithThePeerAsChannelAndNoConnection) {
  auto& f = ctx.reactions.facts;
  f.remove_all<stream_type>();
  f.add(stream_type{"inet"});
  say("John likes Mary.");
  // One answer, the failed send said on its own line.
  EXPECT_EQ(say("Does John like Mary?"),
            "\n Yes.\nWrite: #msg(\"Yes\")\n" + std::string(kNotConnected));
  EXPECT_EQ(say("Does Mary like John?"),
            "\n No.\nWrite: #msg(\"No\")\n" + std::string(kNotConnected));
}

TEST_F(DialogueTest, RepliesDoNotDependOnTheAnswerWindow) {
  // No answer text window is registered and answers are not collected.
  say("John likes Mary.");
  EXPECT_EQ(say("Does John like Mary?"), "\n Yes.");
  EXPECT_EQ(say("Does Mary like John?"), "\n No.");
  EXPECT_FALSE(ctx.reactions.facts.has<stop_flag>());
}

TEST_F(DialogueTest, RulesGoToTheOpenProblemsChain) {
  ctx.kb.facts.add_front(kb::probl_id0{"trip", "1"});
  ctx.reactions.facts.add(probl_flag{});
  // The first sentence after the problem was opened keeps its own type.
  EXPECT_EQ(say("Does John like Mary?"), "\nAccepted.");
  EXPECT_EQ(say("John likes Mary!"), "\nAccepted.");
  EXPECT_EQ(say("Mary is happy if John likes Mary."), "\nRule accepted.");
  auto problem = chain("pr_sp_trip");
  ASSERT_EQ(problem.size(), 3u);
  EXPECT_NE(problem[0].find("c(\"q\",[a(\"g\")])"), std::string::npos) << problem[0];
  EXPECT_NE(problem[1].find("c(\"st\",[a(\"n\")])"), std::string::npos) << problem[1];
  EXPECT_TRUE(chain("general").empty());
  // Later questions are not stored: they are answered.
  EXPECT_EQ(say("Does Mary like John?"), "\n No.");
}

}  // namespace
}  // namespace kq::reactions::testing
