// Question answering through parse, store and answer: the replies in the
// answer file, line by line (CR LF, as text files are written).
#include "answer_fixture.h"
#include "kb/answer_facts.h"
#include "kb/kb_facts.h"

namespace kq::questions::testing {
namespace {

using parser::sent;

// ---- yes/no questions ----------------------------------------------------------

TEST_F(AnswerTest, YesNoQuestionIsProvedOrRefutedAndWritesNothing) {
  tell({"the boy has a car.", "Mary reads a book.", "the boy is a man."});
  // Read after the statements are stored, so every case compares with the level they left. The
  // cases share one context, so anything a question left on the stack would also show up in the
  // cases after it.
  auto level = get_ind_stack_level(ctx);
  struct Case {
    const char* question;
    bool proved;
  } cases[] = {
      {"does the boy have a car?", true},
      {"does Mary read a book?", true},
      {"does Mary have a car?", false},
      {"does the boy read a book?", false},
      // a "be" question reads "any" after the subject
      {"is the boy any man?", true},
      {"is Mary any man?", false},
  };
  for (const auto& c : cases) {
    auto r = ask(c.question);
    // For a yes/no question ok carries the truth value itself. The other kinds of question below
    // return true even when nothing is found, and only the file text tells the difference.
    EXPECT_EQ(r.ok, c.proved) << c.question;
    EXPECT_EQ(r.file, "") << c.question;  // no answer stream is opened
    EXPECT_TRUE(ctx.kb.indstack.records.empty()) << c.question;
    EXPECT_EQ(get_ind_stack_level(ctx), level) << c.question;
  }
}

// ---- who and what --------------------------------------------------------------

TEST_F(AnswerTest, WhoQuestionGivesOneLinePerProofInProofOrder) {
  // Four statements but three proofs: "works" does not match "lives", so that man adds no line,
  // and the rest come out in the order they were told.
  tell({"the boy lives in the city.", "the man works in the city.", "the man lives in the city.",
        "the dog lives in the city."});
  auto r = ask("who lives in the city?");
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.file,
            " boy lives in city.\n man lives in city.\n"
            " dog lives in city.\n");
}

TEST_F(AnswerTest, QuestionWithoutAnswerWritesOneEmptyLine) {
  tell({"the boy lives in the city."});
  // The first question leaves answer_flag set; the next one starts afresh.
  EXPECT_EQ(ask("who lives in the city?").file, " boy lives in city.\n");
  auto r = ask("who lives in the house?");
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.file, "\n");
}

TEST_F(AnswerTest, ShortAnswersGiveThePhraseAskedFor) {
  tell({"the boy lives in the city.", "the man lives in the city.", "the boy has a car."});
  // The mode is read afresh for each question, so the same stored facts serve both halves of the
  // test. The phrase kept is the one the question word stands for: the subject for "who", the
  // object for "what".
  stream.short_mode = true;
  EXPECT_EQ(ask("who lives in the city?").file, " boy\n man\n");
  EXPECT_EQ(ask("what does the boy have?").file, " car\n");
  stream.short_mode = false;
  EXPECT_EQ(ask("who lives in the city?").file,
            " boy lives in city.\n man lives in city.\n");
  EXPECT_EQ(ask("what does the boy have?").file, " boy has car.\n");
}

// ---- where, when, how -----------------------------------------------------------

TEST_F(AnswerTest, PlaceTimeAndMannerQuestionsKeepAnswersWithAModifierOfTheKind) {
  // All the statements stay stored together. "where did the boy come?" therefore does find the
  // coming, but its only modifier is "yesterday", so the proof is dropped and the lone line break
  // is written.
  tell({"the boy lives in the city.", "the boy came yesterday.", "the boy drives slowly.",
        "the man went to the city."});
  struct Case {
    const char* question;
    const char* file;
  } cases[] = {
      {"where does the boy live?", " boy lives in city.\n"},
      {"when did the boy come?", " boy came yesterday.\n"},
      {"where did the boy come?", "\n"},  // a time modifier only
      {"how does the boy drive?", " boy drives slowly.\n"},
      {"where did the man go?", " man went to city.\n"},  // a direction for a place
      {"when did the man go?", "\n"},
  };
  for (const auto& c : cases) {
    auto r = ask(c.question);
    EXPECT_TRUE(r.ok) << c.question;
    EXPECT_EQ(r.file, c.file) << c.question;
  }
}

TEST_F(AnswerTest, ModifiersJoinedByOrNeverAnswerAPlaceQuestion) {
  // Under "or" neither place is certain, so the proof gives no answer. Under "and" both hold, and
  // the line keeps the whole list.
  tell({"the boy lives in the city or in the house.", "the man lives in the city and in the house."});
  EXPECT_EQ(ask("where does the boy live?").file, "\n");
  EXPECT_EQ(ask("where does the man live?").file, " man lives in city and in house.\n");
}

// ---- amounts ---------------------------------------------------------------------

TEST_F(AnswerTest, HowManySumsTheNumbersOfEveryProof) {
  // The boy's 3 and 2 give 5 in a single line, where "who" would write a line per proof. The man's
  // 4 stays out because the subject differs.
  tell({"the boy has 3 apples.", "the man has 4 apples.", "the boy has 2 apples."});
  auto r = ask("how many apples does the boy have?");
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.file, " boy has 5 apples.\n");
  EXPECT_EQ(ctx.answers.facts.all<amount>(), (std::deque<amount>{{5.0}}));
}

TEST_F(AnswerTest, HowManyCountsASingularNounWithoutANumberOnce) {
  // 3 from the number and 1 from "an apple" make 4; the bare plural adds nothing and the car is
  // another noun.
  tell({"the boy has 3 apples.", "the boy has an apple.", "the boy has apples.",
        "the boy has a car."});
  EXPECT_EQ(ask("how many apples does the boy have?").file, " boy has 4 apples.\n");
  EXPECT_EQ(ask("how many cars does the boy have?").file, " boy has 1 car.\n");
  // Only the latest total is kept: the 4 of the apples question is gone, so sums do not carry over
  // between questions.
  EXPECT_EQ(ctx.answers.facts.all<amount>(), (std::deque<amount>{{1.0}}));
  // The subject asked about.
  tell({"2 men have a dog.", "a man has a dog.", "men have a dog."});
  // 2 from "2 men", 1 from "a man" and nothing from "men" make 3.
  EXPECT_EQ(ask("how many men have a dog?").file, " 3 men have dog.\n");
}

TEST_F(AnswerTest, HowManyReadsTheDeterminerOfEachProof) {
  struct Case {
    const char* statement;
    const char* file;
  } cases[] = {
      {"the boy has 3 and 2 apples.", " boy has 5 apples.\n"},
      {"the boy has 3 or 4 apples.", "\n"},  // an "or" list adds nothing
      {"the boy has apples.", "\n"},         // no determiner
      {"the boy has an apple.", " boy has 1 apple.\n"},  // singular without a number
      {"the boy has the apple.", " boy has 1 apple.\n"},
      {"the boy has 1 apple.", " boy has 1 apple.\n"},  // one: never "1 apples"
      {"the boy has red apples.", "\n"},  // a plural without a number adds nothing
      {"the boy has a red apple.", " boy has 1 apple.\n"},
      {"the man has 3 apples.", "\n"},       // no proof
  };
  for (const auto& c : cases) {
    // Each case needs an empty knowledge base, or amounts would pile up: the 5 apples of the first
    // case would still be counted in the second.
    ASSERT_TRUE(forget());
    tell({c.statement});
    auto r = ask("how many apples does the boy have?");
    EXPECT_TRUE(r.ok) << c.statement;
    EXPECT_EQ(r.file, c.file) << c.statement;
  }
  // This depends on the last case having no proof. With a counted case at the end of the table,
  // its amount would still be here.
  EXPECT_TRUE(ctx.answers.facts.all<amount>().empty());
  EXPECT_TRUE(ctx.answers.facts.all<num_a>().empty());
}

}  // namespace
}  // namespace kq::questions::testing
