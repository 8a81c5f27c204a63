// The default dictionary that the build makes from WordNet and data/dict.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "lexicon/analysis.h"
#include "lexicon/scanner.h"
#include "lexicon/store.h"
#include "platform/facts/text_codec.h"
#include "platform/termdb/engine.h"

namespace kq::lexicon {
namespace {

// The default dictionary opened as the program opens it, from the folder
// of the run folder's default data.
class DefaultDictionary : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const std::filesystem::path out = std::filesystem::path(KQ_BINARY_DIR) / "data" / "out";
    if (!std::filesystem::exists(out / kFormsFile)) return;
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(out);
    db_ = new termdb::Engine;
    ctx_ = new Context;
    ctx_->db = db_;
    begin_dic(*ctx_);
  }
  static void TearDownTestSuite() {
    if (!ctx_) return;
    end_dic(*ctx_);
    delete ctx_;
    delete db_;
    ctx_ = nullptr;
    std::filesystem::current_path(old_);
  }
  void SetUp() override {
    if (!ctx_) GTEST_SKIP() << "the default dictionary was not built";
  }

  static std::vector<std::string> analyses(const std::string& word) {
    std::vector<std::string> out;
    ddic(*ctx_, word, [&](const std::string& b, const part& p, int n) {
      out.push_back(b + " " + facts::to_text(p) + " " + std::to_string(n));
      return false;
    });
    return out;
  }
  static bool has(const std::string& word, const std::string& analysis) {
    auto a = analyses(word);
    return std::find(a.begin(), a.end(), analysis) != a.end();
  }

  static inline std::filesystem::path old_;
  static inline termdb::Engine* db_ = nullptr;
  static inline Context* ctx_ = nullptr;
};

TEST_F(DefaultDictionary, OrdinaryWordsAnswerAsEnglishExpects) {
  EXPECT_EQ(analyses("was"), (std::vector<std::string>{
                                 "be v([258,259,260,261,262,263,264,265]) 2",
                                 "be v([258,259,260,261,262,263,264,265]) 8"}));
  EXPECT_EQ(analyses("went"), (std::vector<std::string>{"go v([258,260]) 2"}));
  EXPECT_EQ(analyses("children"), (std::vector<std::string>{"child n([258]) 2"}));
  EXPECT_TRUE(has("better", "good adj([258,259]) 2"));
  EXPECT_TRUE(has("stopped", "stop v([512]) 2"));
  EXPECT_TRUE(has("stopped", "stop v([512]) 4"));
  EXPECT_EQ(analyses("the"), (std::vector<std::string>{"the art(\"def\") 1"}));
  EXPECT_EQ(analyses("him"), (std::vector<std::string>{"him pro(\"pers\") 1"}));
  // "like" is no preposition.
  EXPECT_EQ(analyses("like"), (std::vector<std::string>{"like v([]) 1"}));
  EXPECT_TRUE(has("likes", "like v([]) 5"));
  EXPECT_TRUE(has("cities", "city n([]) 2"));
  EXPECT_TRUE(has("bigger", "big adj([512]) 2"));
  EXPECT_TRUE(has("taken", "take v([258,260]) 4"));
  EXPECT_TRUE(has("aardvark", "aardvark n([]) 1"));
  EXPECT_TRUE(has("quickly", "quickly adv([]) 1"));
  EXPECT_EQ(analyses("xqzzv"), (std::vector<std::string>{"xqzzv unknown 0"}));
}

// The English one-word prepositions, with the other classes of the word:
// the rare verbs of "near", "up", "down" and "till" are left out, and the
// common verbs "save", "pace", "round" and "time" are no prepositions.
TEST_F(DefaultDictionary, EveryOneWordPrepositionWithItsOtherClasses) {
  for (const char* w :
       {"about", "above", "across", "after", "against", "along", "amid", "among", "around", "at",
        "before", "behind", "below", "beneath", "beside", "besides", "between", "beyond", "by",
        "despite", "down", "during", "except", "for", "from", "in", "inside", "into", "near",
        "of", "off", "on", "onto", "out", "outside", "over", "past", "per", "since", "through",
        "throughout", "till", "to", "toward", "towards", "under", "underneath", "until", "unto",
        "up", "upon", "via", "with", "within", "without", "aboard", "alongside", "amidst",
        "astride", "atop", "circa", "concerning", "considering", "excluding", "following",
        "given", "including", "minus", "next", "notwithstanding", "opposite", "plus",
        "regarding", "unlike", "versus", "worth"})
    EXPECT_TRUE(has(w, std::string(w) + " pre 1")) << w;
  EXPECT_TRUE(has("past", "past n([]) 1"));
  EXPECT_TRUE(has("near", "near adj([]) 1"));
  EXPECT_TRUE(has("down", "down adv([]) 1"));
  EXPECT_TRUE(has("following", "follow v([]) 3"));
  EXPECT_TRUE(has("given", "give v([258,260]) 4"));
  for (const char* w : {"near", "up", "down", "till"})
    EXPECT_FALSE(has(w, std::string(w) + " v([]) 1") || has(w, std::string(w) + " v([512]) 1")) << w;
  for (const char* w : {"save", "pace", "round", "times", "like", "than", "but", "as", "a"})
    EXPECT_FALSE(has(w, std::string(w) + " pre 1")) << w;
  EXPECT_TRUE(has("saves", "save v([]) 5"));
}

// A regular form that an old or second form of WordNet's exception list
// took the place of is a form of the same entry beside it, when the glosses
// hold it; the forms are written with the exception form as before. An
// exception form in "s" is a third person, no past.
TEST_F(DefaultDictionary, RegularFormsBesideOldExceptionForms) {
  const part work = part_v{{258, 260}};
  EXPECT_EQ(analyses("worked"), (std::vector<std::string>{"work v([258,260]) 2", "work v([258,260]) 4"}));
  EXPECT_TRUE(has("wrought", "work v([258,260]) 2"));
  EXPECT_EQ(check_forms(*ctx_, "work", work, 2), "wrought");
  for (const auto& [form, analysis] :
       std::vector<std::pair<const char*, const char*>>{
           {"learned", "learn v([258,260]) 2"},   {"learnt", "learn v([258,260]) 2"},
           {"dreamed", "dream v([258,260]) 4"},   {"dreamt", "dream v([258,260]) 4"},
           {"burned", "burn v([258,260]) 2"},     {"spelled", "spell v([258,260]) 2"},
           {"proved", "prove v([260]) 4"},        {"proven", "prove v([260]) 4"},
           {"lied", "lie v([258,259,260]) 2"},    {"lay", "lie v([258,259,260]) 2"},
           {"gassed", "gas v([261,512]) 2"},      {"gasses", "gas v([261,512]) 5"},
           {"programs", "program v([261,512]) 5"}, {"quizzed", "quiz v([261,512]) 4"}})
    EXPECT_TRUE(has(form, analysis)) << form;
  EXPECT_FALSE(has("seed", "see v([258,260]) 2"));
  EXPECT_EQ(analyses("goed"), (std::vector<std::string>{"goed unknown 0"})) << "no word";
}

// WordNet reads the plurals in "men" by a rule, not from its exception
// list: a noun in "man" whose "men" form the glosses hold has it, and one
// whose "mans" form they hold keeps the regular plural. Some plurals are
// the singular itself.
TEST_F(DefaultDictionary, PluralsInMenAndPluralsLikeTheSingular) {
  for (const char* base : {"woman", "fireman", "policeman", "gentleman"}) {
    std::string men = std::string(base, std::strlen(base) - 3) + "men";
    EXPECT_TRUE(has(men, std::string(base) + " n([258]) 2")) << men;
    EXPECT_EQ(check_forms(*ctx_, base, part_n{{258}}, 2), men) << base;
  }
  EXPECT_TRUE(has("humans", "human n([]) 2"));
  // Plurals the same as the singular.
  for (const char* w : {"sheep", "deer", "salmon", "aircraft"}) {
    EXPECT_TRUE(has(w, std::string(w) + " n([258]) 1")) << w;
    EXPECT_TRUE(has(w, std::string(w) + " n([258]) 2")) << w;
  }
  EXPECT_EQ(analyses("humen"), (std::vector<std::string>{"humen unknown 0"}));
}

// A verb ending in a vowel and "o" takes "s" in the third person where the
// rule would add "es": its form is held as irregular, and the noun's plural
// stays beside it.
TEST_F(DefaultDictionary, VerbsInVowelAndOTakeSInTheThirdPerson) {
  const std::pair<const char*, const char*> verbs[] = {
      {"moo", "moos"}, {"coo", "coos"}, {"woo", "woos"}, {"boo", "boos"}, {"shoo", "shoos"},
      {"tattoo", "tattoos"}, {"taboo", "taboos"}, {"radio", "radios"}};
  for (const auto& [base, third] : verbs) {
    EXPECT_TRUE(has(third, std::string(base) + " v([261]) 5")) << third;
    EXPECT_EQ(check_forms(*ctx_, base, part_v{{261}}, 5), third) << base;
  }
  EXPECT_TRUE(has("moos", "moo n([]) 2"));
  EXPECT_TRUE(has("mooed", "moo v([261]) 2"));
  // After a consonant and "o" the rule holds.
  EXPECT_TRUE(has("echoes", "echo v([]) 5"));
  EXPECT_TRUE(has("goes", "go v([258,260]) 5"));
}

TEST_F(DefaultDictionary, TheWriterFindsBeAndDoUnderTheirCodeLists) {
  const part be = part_v{{258, 259, 260, 261, 262, 263, 264, 265}};
  std::string forms;
  ddic(*ctx_, "be", be, [&](const std::string& f, int) {
    forms += f + " ";
    return false;
  });
  EXPECT_EQ(forms, "be was being been is am are was were ");
  const part doc = part_v{{258, 260}};
  EXPECT_EQ(check_forms(*ctx_, "do", doc, 2), "did");
  EXPECT_EQ(check_forms(*ctx_, "do", doc, 3), "doing");
  EXPECT_EQ(check_forms(*ctx_, "do", doc, 4), "done");
  EXPECT_EQ(check_forms(*ctx_, "do", doc, 5), "does");
  EXPECT_TRUE(has("has", "have v([258,260,261]) 5"));
  EXPECT_TRUE(has("could", "can v([258,3,4,5]) 2"));
}

// Which capitalised first words the dialogue reads in lower case first.
TEST_F(DefaultDictionary, SentenceStartsThatMayBeMeantInLowerCase) {
  struct Case {
    const char* text;
    const char* lowered;  // nullptr: the first word stays a name
  };
  const Case cases[] = {
      {"Does Mary like Ann?", "does Mary like Ann?"},  // auxiliary
      {"Did John come?", "did John come?"},
      {"Is there a cat?", "is there a cat?"},
      {"Has John a dog?", "has John a dog?"},
      {"Will likes Mary.", "will likes Mary."},        // modal (read as a name when that fails)
      {"May likes Mary.", "may likes Mary."},
      {"Could John swim?", "could John swim?"},
      {"Who likes Mary?", "who likes Mary?"},          // pronouns and question words
      {"What does John like?", "what does John like?"},
      {"How many cats sleep?", "how many cats sleep?"},
      {"When did John come?", "when did John come?"},
      {"The cat sleeps.", "the cat sleeps."},          // articles and determiners
      {"A cat sleeps.", "a cat sleeps."},
      {"Every cat sleeps.", "every cat sleeps."},
      {"In Paris John sleeps.", "in Paris John sleeps."},  // preposition
      {"If John runs.", "if John runs."},              // conjunction
      {"There is a cat.", "there is a cat."},
      {"Erase knowledge.", "erase knowledge."},        // command words
      {"Forget rules.", "forget rules."},
      {"Remember: John likes Mary.", "remember: John likes Mary."},
      {"Turn on trace.", "turn on trace."},
      {"  Write: \"x\".", "  write: \"x\"."},
      {"DOES Mary like Ann?", nullptr},                // capitals throughout
      {"THE cat sleeps.", nullptr},
      {"DoES Mary like Ann?", nullptr},
      {"John likes Mary.", nullptr},                   // no closed-class word
      {"Bill likes Mary.", nullptr},
      {"I like Mary.", nullptr},                       // the pronoun is never lowered
      {"Cats sleep.", nullptr},
      {"does Mary like Ann?", nullptr},                // already in lower case
      {"\"The\" is a word.", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    auto got = lower_case_start(*ctx_, c.text);
    if (c.lowered) {
      EXPECT_EQ(got, std::optional<std::string>(c.lowered)) << c.text;
    } else {
      EXPECT_EQ(got, std::nullopt) << c.text;
    }
  }
}

// The first word of the sentence after a command's colon, the command
// already in lower case.
TEST_F(DefaultDictionary, CommandSentenceStartsThatMayBeMeantInLowerCase) {
  struct Case {
    const char* text;
    const char* lowered;  // nullptr: the text stays as it is
  };
  const Case cases[] = {
      {"forget: The cat sleeps.", "forget: the cat sleeps."},
      {"erase: A dog barks.", "erase: a dog barks."},
      {"remember:Every bird sings.", "remember:every bird sings."},
      {"  write : Does John run?", "  write : does John run?"},
      {"forget sentence: The fish swims if The water flows.",
       "forget sentence: the fish swims if The water flows."},  // the first word only
      {"use chapter: The cats.", "use chapter: the cats."},
      {"forget: John likes Mary.", nullptr},  // a name
      {"forget: THE cat sleeps.", nullptr},   // capitals throughout
      {"forget: the cat sleeps.", nullptr},   // already in lower case
      {"forget: Cats sleep.", nullptr},
      {"forget:.", nullptr},
      {"forget", nullptr},
      {"Forget: The cat sleeps.", nullptr},   // the command as a name
      {"run: The.", nullptr},                 // raw arguments: no sentence
      {"call: The.", nullptr},
      {"forget the: The cat.", nullptr},      // no such command
      {"the cat: The dog.", nullptr},
      {"The cat sleeps.", nullptr},
  };
  for (const Case& c : cases) {
    auto got = lower_case_after_command(*ctx_, c.text);
    if (c.lowered) {
      EXPECT_EQ(got, std::optional<std::string>(c.lowered)) << c.text;
    } else {
      EXPECT_EQ(got, std::nullopt) << c.text;
    }
  }
}

}  // namespace
}  // namespace kq::lexicon
