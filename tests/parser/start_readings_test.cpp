// The readings of a sentence's first word: the forms a sentence is read as,
// the passes over them, and the tests of a reading.

#include "parser/start_readings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sentence_fixture.h"

namespace kq::parser::testing {
namespace {

// The forms as "text" with their marks: c (after the colon), n (the name
// form), p (a plural lowered), aN (the name at offset N alone), s (the name
// after the first preposition read apart), joined by " | ".
std::string shown_forms(const StartReadings& r) {
  std::string out;
  for (const StartForm& f : r.forms()) {
    if (!out.empty()) out += " | ";
    out += f.text;
    std::string marks;
    if (f.after_colon) marks += "c";
    if (f.name_form) marks += "n";
    if (f.plural) marks += "p";
    if (f.lone_name_at != lexicon::kNoLoneName) marks += "a" + std::to_string(f.lone_name_at);
    if (f.name_apart) marks += "s";
    if (!marks.empty()) out += " [" + marks + "]";
  }
  return out;
}

class StartReadingsTest : public SentenceTest {
 public:
  StartReadingsTest() {
    rel.means_facts.push_back({"morning", "time"});
    rel.is0_facts.push_back({"MONDAY", "time"});
  }
  StartReadings of(std::string_view text) { return StartReadings(ctx, rel, text); }
  // The form scanned and parsed as the dialogue reads it.
  std::optional<sent> read(const StartForm& form) {
    ctx.words.clear_tw();
    auto t = lexicon::tokl(ctx, hooks, 0, form.text, nullptr, form.lone_name_at);
    if (!t) return std::nullopt;
    TableWords words(ctx.words);
    DictionaryForms forms(ctx);
    Grammar g(words, rel, forms);
    return parse(g, *t, report);
  }
};

TEST_F(StartReadingsTest, FormsInTheOrderTheyAreRead) {
  struct Case {
    const char* text;
    const char* forms;
    bool both_ways;  // told and then question, else any
  } cases[] = {
      {"John sleeps.", "John sleeps. [n]", false},
      {"the dog sleeps.", "the dog sleeps. [n]", false},
      // A closed-class word or a command word first: lower case first.
      {"The dog sleeps.", "the dog sleeps. | The dog sleeps. [n]", true},
      {"Will John run?", "will John run? | Will John run? [n]", true},
      {"WILL sleeps.", "WILL sleeps. [n]", false},
      {"I sleep.", "I sleep. [n]", false},
      // A time, place or manner word or a number word first: as a name it
      // stands alone; the lower-case form only where the dictionary has it.
      {"Yesterday John came.", "yesterday John came. | Yesterday John came. [na0]", true},
      {"Slowly, John walks.", "slowly, John walks. | Slowly, John walks. [na0]", true},
      {"Morning John came.", "Morning John came. [na0]", true},
      // A plural noun first.
      {"Dogs bark.", "dogs bark. [p] | Dogs bark. [n]", true},
      {"Dog barks.", "Dog barks. [n]", false},
      // The first word after a command's colon, lowered before the rest.
      {"Remember: The dog barks.",
       "remember: the dog barks. [c] | remember: The dog barks. | Remember: The dog barks. [n]",
       true},
      {"remember: Dogs bark.", "remember: dogs bark. [cp] | remember: Dogs bark. [n]", true},
      // A preposition first has no name form. A name of two words after
      // it is read again with its first word alone, as is a longer name
      // whose first word is a time word.
      {"In Paris John sleeps.", "in Paris John sleeps. | in Paris John sleeps. [a3s]", true},
      {"In Paris, John sleeps.", "in Paris, John sleeps.", true},
      {"In the city John sleeps.", "in the city John sleeps.", true},
      {"In New York John sleeps.", "in New York John sleeps.", true},
      {"On Monday John Smith sleeps.",
       "on Monday John Smith sleeps. | on Monday John Smith sleeps. [a3s]", true},
      {"on Monday John sleeps.", "on Monday John sleeps. [n] | on Monday John sleeps. [na3s]", false},
      {"IN sleeps.", "IN sleeps. [n]", false},
      // The same after a command's colon.
      {"Remember: In Paris John sleeps.",
       "remember: in Paris John sleeps. [c] | remember: in Paris John sleeps. [ca13s]", true},
      {"remember: In the city John sleeps.", "remember: in the city John sleeps. [c]", true},
  };
  for (const Case& c : cases) {
    StartReadings r = of(c.text);
    EXPECT_EQ(shown_forms(r), c.forms) << c.text;
    const std::vector<Wanted> both{Wanted::told, Wanted::question};
    EXPECT_EQ(r.passes(), c.both_ways ? both : std::vector<Wanted>{Wanted::any}) << c.text;
  }
}

TEST_F(StartReadingsTest, AQuestionOfANameAloneOnlyWhereAsked) {
  StartReadings time = of("Yesterday John came.");
  EXPECT_FALSE(time.tries(Wanted::question, false));
  EXPECT_TRUE(time.tries(Wanted::question, true));
  EXPECT_TRUE(time.tries(Wanted::told, false));
  StartReadings closed = of("The dog sleeps.");
  EXPECT_TRUE(closed.tries(Wanted::question, false));
}

TEST_F(StartReadingsTest, AStartWordAloneIsNeitherANameNorAsked) {
  const lexicon::onetokl alone{lexicon::onetok_t{"yesterday"}, lexicon::onetok_fullstop{}};
  const lexicon::onetokl asked{lexicon::onetok_t{"yesterday"}, lexicon::onetok_questionmark{}};
  StartReadings r = of("Yesterday.");
  ASSERT_EQ(r.forms().size(), 2u);
  const StartForm& lower = r.forms()[0];
  const StartForm& name = r.forms()[1];
  EXPECT_FALSE(r.refused_alone(lower, Wanted::told, alone));
  EXPECT_TRUE(r.refused_alone(lower, Wanted::question, alone));
  EXPECT_TRUE(r.refused_alone(name, Wanted::told, alone));
  EXPECT_FALSE(r.refused_alone(lower, Wanted::question, asked));
  // A first word read one way only is not such a word.
  StartReadings john = of("John.");
  EXPECT_FALSE(john.refused_alone(john.forms()[0], Wanted::any, alone));
}

TEST_F(StartReadingsTest, KeepsWhatTheFirstWordAllows) {
  // The time word as a name is not the determiner of the name after it.
  StartReadings time = of("Yesterday John came.");
  auto joined = read(time.forms()[1]);
  ASSERT_TRUE(joined);
  ASSERT_TRUE(name_leads_subject(*joined)) << show(facts::to_text(*joined));
  EXPECT_FALSE(time.keeps(time.forms()[1], Wanted::told, *joined));
  auto lowered = read(time.forms()[0]);
  ASSERT_TRUE(lowered);
  EXPECT_TRUE(time.keeps(time.forms()[0], Wanted::told, *lowered));
  // A plural lowered is taken where its verb agrees with a plural subject.
  StartReadings dogs = of("Dogs bark.");
  auto agrees = parse_sent("dogs bark.");
  auto disagrees = parse_sent("dogs barks.");
  ASSERT_TRUE(agrees && disagrees);
  EXPECT_TRUE(dogs.keeps(dogs.forms()[0], Wanted::told, *agrees));
  EXPECT_FALSE(dogs.keeps(dogs.forms()[0], Wanted::told, *disagrees));
  EXPECT_TRUE(dogs.keeps(dogs.forms()[0], Wanted::question, *disagrees));
}

TEST_F(StartReadingsTest, ANameReadWholeAndApart) {
  auto a = parse_sent("John sleeps.");
  auto b = parse_sent("John runs.");
  ASSERT_TRUE(a && b);
  EXPECT_EQ(either_reading(std::nullopt, b), b);
  EXPECT_EQ(either_reading(a, std::nullopt), a);
  EXPECT_EQ(either_reading(a, a), a);
  EXPECT_EQ(either_reading(a, b), std::nullopt) << "both read, differently";
  EXPECT_EQ(either_reading(std::nullopt, std::nullopt), std::nullopt);
  // Read apart, the name is the subject, never its determiner.
  StartReadings r = of("In Paris John sleeps.");
  ASSERT_EQ(r.forms().size(), 2u);
  auto determined = parse_sent("John cakes sleep.");
  ASSERT_TRUE(determined);
  ASSERT_TRUE(name_determines_subject(*determined)) << show(facts::to_text(*determined));
  EXPECT_FALSE(r.keeps(r.forms()[1], Wanted::told, *determined));
  EXPECT_TRUE(r.keeps(r.forms()[0], Wanted::told, *determined));
  EXPECT_TRUE(r.keeps(r.forms()[1], Wanted::told, *a));
}

}  // namespace
}  // namespace kq::parser::testing
