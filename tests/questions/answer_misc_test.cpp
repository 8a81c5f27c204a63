// The rest of question answering: what the knowledge base knows about a
// noun phrase, verb agreement, the answer file and window, the tell flag,
// and a channel that refuses lines.
#include "answer_fixture.h"
#include "inference/engine.h"
#include "kb/answer_facts.h"
#include "terms/accessors.h"

namespace kq::questions::testing {
namespace {

using namespace parser;

// A channel over the fixture's stream that records the telling and can
// refuse every line.
class ScriptedChannel final : public AnswerChannel {
 public:
  explicit ScriptedChannel(AnswerStream& inner) : inner_(inner) {}
  bool tell = false;
  bool refuse = false;
  std::vector<std::string> told;
  int opened = 0;

  bool add_flag(const Context& c) const override { return inner_.add_flag(c); }
  bool short_answers(const Context& c) const override { return inner_.short_answers(c); }
  bool get_tell_flag(const Context&) const override { return tell; }
  void tell_sent3(Context&, std::string_view text) override { told.emplace_back(text); }
  void open_ansstream(Context& c) override {
    ++opened;
    inner_.open_ansstream(c);
  }
  void close_ansstream(Context& c) override { inner_.close_ansstream(c); }
  bool write_stream(Context& c, std::string_view text) override {
    return !refuse && inner_.write_stream(c, text);
  }
  void clear_txt(Context& c) override { inner_.clear_txt(c); }

 private:
  AnswerStream& inner_;
};

TEST_F(AnswerTest, KnowAboutListsTheFactsThatSpeakOfTheNounPhrase) {
  tell({"the boy has a car.", "the man reads a book.", "the dog likes the boy.",
        "the boy likes the boy."});
  // A rule about the boy is not listed.
  auto head = terms::sent_list(*parse("the boy runs."));
  insert_kb(ctx, 1, "general",
            terms::kbentry_c{*head, terms::st::c(",", {terms::st::a("cond"), terms::st::a("true")})});
  // The noun phrase of "... about the boy" as the reactions take it.
  auto q = parse("what do you know about the boy?");
  ASSERT_TRUE(q);
  std::optional<nounp1> np;
  terms::get_indirobjnp_p(*q, [&](const nounp1& p, const std::string& prep) {
    if (prep == "about") np = p;
    return np.has_value();
  });
  ASSERT_TRUE(np);
  know_about(ctx, *np);
  EXPECT_EQ(ui.message_text(), " boy has car.\n dog likes boy.\n boy likes boy.\n");
}

TEST_F(AnswerTest, AgreePredPutsTheVerbInTheFormOfTheSubject) {
  struct Case {
    const char* statement;
    const char* written;
  } cases[] = {
      {"the boy will go.", " boy goes."},
      {"Mary will go.", nullptr},  // a proper name: form 5 as well
      {"the boys will go.", " boys go."},
      {"i will go.", " I go."},
  };
  for (const auto& c : cases) {
    auto s = parse(c.statement);
    ASSERT_TRUE(s) << c.statement;
    if (c.written) {
      EXPECT_EQ(written(agree_pred(ctx, *s)), c.written) << c.statement;
    }
  }
  auto mary = agree_pred(ctx, *parse("Mary will go."));
  std::string w = written(mary);
  EXPECT_NE(w.find("goes."), std::string::npos) << w;
  // No verb phrase to agree: unchanged.
  auto q = parse("who lives in the city?");
  EXPECT_EQ(agree_pred(ctx, *q), *q);
}

TEST_F(AnswerTest, AnswersAreAddedToTheAnswerFileWhileAddFlagHolds) {
  tell({"the boy lives in the city.", "the man lives in the house."});
  auto once = [&](const char* question) { return query_kb(ctx, *parse(question)); };
  EXPECT_TRUE(once("who lives in the city?"));
  EXPECT_TRUE(once("who lives in the house?"));
  EXPECT_EQ(answer_file(), " man lives in house.\n");  // written afresh
  stream.add = true;
  EXPECT_TRUE(once("who lives in the city?"));
  EXPECT_EQ(answer_file(), " man lives in house.\n boy lives in city.\n");
  EXPECT_EQ(ui.output(), nullptr);
}

TEST_F(AnswerTest, AnswerWindowMirrorsTheLinesWhenOpen) {
  tell({"the boy lives in the city.", "the man lives in the city.", "the boy has 2 apples."});
  // Without a window (the default) the answers are not followed by a failure.
  EXPECT_TRUE(ask("who lives in the city?").ok);
  EXPECT_TRUE(ask("how many apples does the boy have?").ok);
  // Emptied once when a question's answers begin: every answer stays, one
  // line each in proof order, until the next question.
  stream.window = "old text";
  EXPECT_TRUE(ask("who lives in the city?").ok);
  EXPECT_EQ(*stream.window, " boy lives in city.\n man lives in city.\n");
  EXPECT_TRUE(ask("how many apples does the boy have?").ok);
  EXPECT_EQ(*stream.window, " boy has 2 apples.\n");
  EXPECT_TRUE(ask("who lives in the city?").ok);
  EXPECT_EQ(*stream.window, " boy lives in city.\n man lives in city.\n");
  stream.add = true;
  stream.window = "old text";
  EXPECT_TRUE(ask("who lives in the city?").ok);
  EXPECT_EQ(*stream.window, "old text boy lives in city.\n man lives in city.\n");
}

TEST_F(AnswerTest, TellFlagPutsANewlineBeforeWhQuestionsOnly) {
  tell({"the boy lives in the city."});
  ScriptedChannel ch(stream);
  ctx.answers.channel = &ch;
  ch.tell = true;
  EXPECT_TRUE(ask("does the boy live in the city?").ok);
  EXPECT_TRUE(ch.told.empty());
  EXPECT_EQ(ask("who lives in the city?").file, " boy lives in city.\n");
  EXPECT_EQ(ch.told, (std::vector<std::string>{"\n"}));
}

TEST_F(AnswerTest, RefusedLinesMakeTheAnswerFail) {
  tell({"the boy lives in the city.", "the boy has 2 apples."});
  ScriptedChannel ch(stream);
  ctx.answers.channel = &ch;
  ch.refuse = true;
  EXPECT_FALSE(ask("who lives in the city?").ok);
  EXPECT_FALSE(ask("where does the boy live?").ok);
  EXPECT_FALSE(ask("how many apples does the boy have?").ok);
  EXPECT_EQ(ui.output(), nullptr);  // the stream was closed all the same
}

TEST_F(AnswerTest, AmountQuestionWithoutItsNounPhraseFailsBeforeTheStreamOpens) {
  ScriptedChannel ch(stream);
  ctx.answers.channel = &ch;
  // q("doa") with a direct object whose determiner is not named.
  auto q = parse("does the boy have 2 apples?");
  ASSERT_TRUE(q);
  q->as<sent_s>().type = senttype{senttype_q{"doa"}};
  EXPECT_FALSE(query_kb(ctx, *q));
  EXPECT_EQ(ch.opened, 0);
}

TEST_F(AnswerTest, ProcUnifProvesTheStatementFormAndRefusesOtherSentences) {
  tell({"the boy lives in the city."});
  auto q = parse("who lives in the city?");
  std::vector<std::string> answers;
  proc_unif(ctx, *q, ctx.inference.new_env(), [&](const sent& a) {
    const senttype* t = terms::get_senttype(a);
    answers.push_back(t && t->is<senttype_s>() ? written(a) : "not a statement");
    return false;
  });
  EXPECT_EQ(answers, (std::vector<std::string>{" boy lives in city."}));
  sent logical = sent_l{terms::st::a("true")};
  EXPECT_FALSE(proc_unif(ctx, logical, ctx.inference.new_env(), [](const sent&) { return true; }));
}

}  // namespace
}  // namespace kq::questions::testing
