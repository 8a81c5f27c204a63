// Word analysis (ddic) and generation on the fixture dictionary.
#include "lexicon/analysis.h"

#include <gtest/gtest.h>

#include "fixture.h"
#include "lexicon/lexicon.h"
#include "platform/facts/text_codec.h"

namespace kq::lexicon {
namespace {

using testing::Fixture;
using testing::Word;

// Every analysis as "base part number", joined by "; ".
std::string analyses(Context& ctx, const std::string& word) {
  std::string out;
  // The callback returns false to ask for the next analysis, so the text holds all that ddic
  // delivers, in the order of delivery.
  ddic(ctx, word, [&](const std::string& b, const part& p, int n) {
    if (!out.empty()) out += "; ";
    out += b + " " + facts::to_text(p) + " " + std::to_string(n);
    return false;
  });
  return out;
}

// This ddic overload runs the other way, from a base and its class to the numbered forms. An empty
// result means that no form was delivered at all.
std::string forms(Context& ctx, const std::string& base, const part& cls) {
  std::string out;
  ddic(ctx, base, cls, [&](const std::string& f, int n) {
    if (!out.empty()) out += "; ";
    out += f + " " + std::to_string(n);
    return false;
  });
  return out;
}

TEST(Ddic, AnalysesInTheirFixedOrder) {
  Fixture f;
  ASSERT_TRUE(f.ok);
  // One spelling can stand for two forms: "stopped" is listed as form 2 and again as form 4 of
  // "stop". The empty word still gives one analysis, with an empty base, which is why its row
  // begins with a space.
  const std::vector<std::pair<std::string, std::string>> rows = {
      {"", " unknown 0"},
      {"xyzzy", "xyzzy unknown 0"},
      {"book", "book n([]) 1"},
      {"was", "be v([258,259,260,261,262,263,264,265]) 2; be v([258,259,260,261,262,263,264,265]) 8"},
      {"are", "be v([258,259,260,261,262,263,264,265]) 7"},
      // Base words of two classes first, then the irregular form of another verb.
      {"saw", "saw n([]) 1; saw v([]) 1; see v([258,260]) 2"},
      {"stopped", "stop v([512]) 2; stop v([512]) 4"},
      {"stoped", "stoped unknown 0"},
      {"cities", "city n([]) 2"},
      {"heroes", "hero n([]) 2"},
      {"likes", "like v([]) 5"},  // the noun candidate finds no noun
      {"liking", "like v([]) 3"},
      {"carried", "carry v([]) 2; carry v([]) 4"},
      {"agreeing", "agree v([]) 3"},
      {"children", "child n([258]) 2"},
      {"childs", "childs unknown 0"},
      {"dreamt", "dream v([258]) 2"},
      {"dreamed", "dream v([258]) 4"},
      {"went", "go v([258,260]) 2"},
      {"gone", "go v([258,260]) 4"},
      {"goes", "go v([258,260]) 5"},
      {"sheeps", "sheeps unknown 0"},
      {"bigger", "big adj([512]) 2"},
      {"happiest", "happy adj([]) 3"},
      {"larger", "large adj([]) 2"},
      {"faster", "fast adv([]) 2"},
      {"quicklier", "quicklier unknown 0"},
      {"the", "the art(\"def\") 1"},
      {"him", "him pro(\"pers\") 1"},
      {"s", "s unknown 0"},
  };
  for (const auto& [word, want] : rows) EXPECT_EQ(analyses(f.ctx, word), want) << word;
}

// The flag is read after the call and describes that call alone. The order matters here: "went"
// sets it, so the next check shows that a word with no entry clears it again.
TEST(Ddic, FormflagTellsWhetherTheDictionaryAnswered) {
  Fixture f;
  analyses(f.ctx, "went");
  EXPECT_TRUE(f.ctx.lexicon.formflag);
  analyses(f.ctx, "xyzzy");
  EXPECT_FALSE(f.ctx.lexicon.formflag);
  // The empty word also delivers an "unknown" analysis, so a delivered analysis does not by itself
  // mean that the flag is set.
  analyses(f.ctx, "");
  EXPECT_FALSE(f.ctx.lexicon.formflag);
}

TEST(Ddic, StopsAtTheFirstAcceptedAnalysis) {
  Fixture f;
  int calls = 0;
  // "saw" has three analyses in the fixture. Accepting the second makes ddic return true, and the
  // count of 2 shows that the third is not delivered.
  EXPECT_TRUE(ddic(f.ctx, "saw", [&](const std::string&, const part&, int) { return ++calls == 2; }));
  EXPECT_EQ(calls, 2);
}

TEST(Ddic, WithoutTheDoublingCodeTheSingleConsonantFormIsConfirmed) {
  // The same verb as in the table above, but stored with no codes in place of 512. The two
  // spellings change places: "stoped" is now the form found and "stopped" is unknown.
  Fixture f({{"stop", part_v{}, {}}});
  EXPECT_EQ(analyses(f.ctx, "stopped"), "stopped unknown 0");
  EXPECT_EQ(analyses(f.ctx, "stoped"), "stop v([]) 2; stop v([]) 4");
}

TEST(Ddic, NoDictionaryOpenGivesOnlyUnknown) {
  termdb::Engine db;
  Context ctx;
  ctx.db = &db;
  // With an engine but no dictionary, analysis still answers with the word itself as unknown,
  // while generation delivers nothing.
  EXPECT_EQ(analyses(ctx, "went"), "went unknown 0");
  EXPECT_EQ(forms(ctx, "go", part_v{{258, 260}}), "");
}

TEST(Ddic, AWordLongerThanTheKeyLengthIsNotTakenForAnother) {
  // Key length 6: "parrot" fills it; "parrotfish" cuts to "parrot".
  Fixture f({{"parrot", part_n{}, {}}, {"ab", part_v{{258, 260}}, {{2, "abcdefgh"}, {4, "abcdefgz"}}}},
            6);
  ASSERT_TRUE(f.ok);
  // The cut key does lead to the record of "parrot", so the whole word has to be compared before
  // the entry is accepted.
  EXPECT_EQ(analyses(f.ctx, "parrotfish"), "parrotfish unknown 0");
  // Seven letters are also cut to "parrot", yet this word must be found, because it is the regular
  // plural of the stored base.
  EXPECT_EQ(analyses(f.ctx, "parrots"), "parrot n([]) 2");
  // Two long irregular forms under one cut key: each finds its own record.
  EXPECT_EQ(analyses(f.ctx, "abcdefgz"), "ab v([258,260]) 4");
  // Both forms are cut to "abcdef", so the key alone cannot tell form 2 from form 4. Asking for
  // both shows that neither record hides the other.
  EXPECT_EQ(analyses(f.ctx, "abcdefgh"), "ab v([258,260]) 2");
  // Generation needs the same comparison, or the long base would be given the forms of "parrot".
  EXPECT_EQ(forms(f.ctx, "parrotfish", part_n{}), "");
}

TEST(Generation, FormsOfAStoredWordWithItsExactClass) {
  Fixture f;
  EXPECT_EQ(forms(f.ctx, "be", part_v{testing::kBe}),
            "be 1; was 2; being 3; been 4; is 5; am 6; are 7; was 8; were 9");
  // Irregular and regular forms come out as one list in number order: "went" and "gone" take
  // places 2 and 4 among the others.
  EXPECT_EQ(forms(f.ctx, "go", part_v{{258, 260}}), "go 1; went 2; going 3; gone 4; goes 5");
  EXPECT_EQ(forms(f.ctx, "child", part_n{{258}}), "child 1; children 2");
  EXPECT_EQ(forms(f.ctx, "the", part_art{"def"}), "the 1");
  // Codes in another order, or other codes: no forms.
  EXPECT_EQ(forms(f.ctx, "go", part_v{{260, 258}}), "");
  // The base is in the dictionary, but as a verb, so a request for it as a noun gives no forms.
  EXPECT_EQ(forms(f.ctx, "walk", part_n{}), "");
  // unknown gives the base itself; the empty unknown gives the empty text.
  EXPECT_EQ(forms(f.ctx, "xyzzy", part_unknown{}), "xyzzy 0");
  // The space before the 0 shows that one empty form was delivered. No form at all would give an
  // empty string, as in the two checks on codes and class above.
  EXPECT_EQ(forms(f.ctx, "", part_unknown{}), " 0");
}

// The table of regular forms, through the stored classes and records.
TEST(Generation, TableOfFormsOnTheFixture) {
  Fixture f;
  const std::vector<std::pair<std::string, std::string>> rows = {
      {"book", "book 1; books 2"},
      {"bus", "bus 1; buses 2"},
      {"city", "city 1; cities 2"},
      {"day", "day 1; days 2"},
      {"hero", "hero 1; heroes 2"},
      {"sheep", "sheep 1"},
      {"child", "child 1; children 2"},
      {"walk", "walk 1; walked 2; walking 3; walked 4; walks 5"},
      {"like", "like 1; liked 2; liking 3; liked 4; likes 5"},
      {"carry", "carry 1; carried 2; carrying 3; carried 4; carries 5"},
      {"stop", "stop 1; stopped 2; stopping 3; stopped 4; stops 5"},
      {"agree", "agree 1; agreed 2; agreeing 3; agreed 4; agrees 5"},
      {"dream", "dream 1; dreamt 2; dreaming 3; dreamed 4; dreams 5"},
      {"tall", "tall 1; taller 2; tallest 3"},
      {"large", "large 1; larger 2; largest 3"},
      {"happy", "happy 1; happier 2; happiest 3"},
      {"big", "big 1; bigger 2; biggest 3"},
      {"fast", "fast 1; faster 2; fastest 3"},
      {"quickly", "quickly 1"},
  };
  // The class comes from the first example word with this base, so a base listed under two classes
  // would be tested only with the first. A base missing from the examples leaves got empty and
  // fails the comparison.
  for (const auto& [base, want] : rows) {
    std::string got;
    for (const Word& w : testing::example_words()) {
      if (w.base != base) continue;
      got = forms(f.ctx, base, w.cls);
      break;
    }
    EXPECT_EQ(got, want) << base;
  }
}

TEST(Generation, CheckFormsBothDirections) {
  Fixture f;
  Context& c = f.ctx;
  std::string got;
  // With code 2 in its class the noun yields form 1 alone, and no plural is made up for it.
  check_forms(c, "sheep", part_n{{2}}, [&](const std::string& s, int n) {
    got += s + std::to_string(n);
    return false;
  });
  EXPECT_EQ(got, "sheep1");
  // The class must carry the verb's full list of codes. With 258 alone, form 2 is not found, and
  // no regular form is offered in its place.
  EXPECT_EQ(check_forms(c, "be", part_v{{258}}, 2), std::nullopt);
  EXPECT_FALSE(check_forms(c, "be", part_v{{258}}, [](const std::string&, int) { return false; }));
  EXPECT_EQ(check_forms(c, "be", part_v{testing::kBe}, 9), "were");
  EXPECT_EQ(check_forms(c, "in", part_pre{}, 1), "in");
  EXPECT_EQ(check_forms(c, "in", part_pre{}, 2), std::nullopt);
  // check_forms has nothing for an unknown word, not even form 0, although ddic delivers the base
  // itself for that class.
  EXPECT_EQ(check_forms(c, "x", part_unknown{}, 0), std::nullopt);
  EXPECT_EQ(check_forms(c, "see", part_v{{258, 260}}, 4), "seen");
  // The an table holds the codes of the last class handed over.
  check_forms(c, "stop", part_v{{512, 3}}, 1);
  // A code is asked for as two numbers, the first counting 256s: 512 is 2 * 256 + 0 and answers to
  // 2, 0, while 3 answers to 0, 3.
  EXPECT_TRUE(an(c, 2, 0));
  EXPECT_TRUE(an(c, 0, 3));
  // The pair 1, 2 is 258, a code of the verbs handed over earlier in this test. Its absence shows
  // that a new class replaces the table instead of adding to it.
  EXPECT_FALSE(an(c, 1, 2));
  std::vector<int> kind0;
  // This overload lists the second numbers stored under the given first one. Only 3 has 0 as its
  // first number, so 512 must not appear.
  an(c, 0, [&](int n) {
    kind0.push_back(n);
    return false;
  });
  EXPECT_EQ(kind0, std::vector<int>{3});
}

TEST(Generation, CheckWordTakesTheFirstAnalysisOfExactlyThatClass) {
  Fixture f;
  // The codes are part of the comparison: a verb without codes picks "saw" itself, while 258 and
  // 260 pass over it to reach form 2 of "see".
  EXPECT_EQ(check_word(f.ctx, "saw", part_v{}), (BaseForm{"saw", 1}));
  EXPECT_EQ(check_word(f.ctx, "saw", part_v{{258, 260}}), (BaseForm{"see", 2}));
  EXPECT_EQ(check_word(f.ctx, "book", part_v{}), std::nullopt);
  EXPECT_EQ(check_word(f.ctx, "xyzzy", part_unknown{}), (BaseForm{"xyzzy", 0}));
}

TEST(Generation, EqPartsComparesOnlyTheClassOfFormedWords) {
  // Codes are ignored here, unlike in check_word, so two verbs are equal whatever their codes.
  // Pronouns are still told apart by their text.
  EXPECT_TRUE(eq_parts(part_v{{512}}, part_v{}));
  EXPECT_FALSE(eq_parts(part_n{}, part_v{}));
  EXPECT_FALSE(eq_parts(part_art{"def"}, part_n{}));
  EXPECT_TRUE(eq_parts(part_pro{"rel"}, part_pro{"rel"}));
  EXPECT_FALSE(eq_parts(part_pro{"rel"}, part_pro{"int"}));
}

TEST(Generation, FormNames) {
  auto name = [](const part& p, int n, const char* base) {
    auto w = restore_chars(p, n, base);
    // A missing result is written as "fail", which keeps it apart from "n", the text of a valid
    // form that has no name of its own.
    return w ? facts::to_text(*w) : std::string("fail");
  };
  EXPECT_EQ(name(part_v{}, 1, "go"), "v_chars(\"infinitive\")");
  EXPECT_EQ(name(part_v{}, 5, "go"), "v_chars(\"person_3\")");
  // The base decides the range for verbs: numbers above 5 are accepted for "be", which has nine
  // forms, and refused for "go". For "be" the range ends at 9, so 10 fails as well.
  EXPECT_EQ(name(part_v{}, 6, "go"), "fail");
  EXPECT_EQ(name(part_v{}, 6, "be"), "v_chars(\"person_1\")");
  EXPECT_EQ(name(part_v{}, 9, "be"), "v_chars(\"past_plural\")");
  EXPECT_EQ(name(part_n{}, 2, "x"), "n_chars(\"plural\")");
  EXPECT_EQ(name(part_n{}, 3, "x"), "fail");
  EXPECT_EQ(name(part_adj{}, 3, "x"), "adj_chars(\"superlative\")");
  EXPECT_EQ(name(part_adv{}, 2, "x"), "adv_chars(\"comparative\")");
  EXPECT_EQ(name(part_pre{}, 1, "x"), "n");
  EXPECT_EQ(name(part_pre{}, 2, "x"), "fail");
  EXPECT_EQ(name(part_n{}, 0, "x"), "n");
  EXPECT_EQ(name(part_unknown{}, 0, "x"), "n");
  EXPECT_EQ(name(part_unknown{}, 1, "x"), "fail");
  EXPECT_EQ(name(part_v{}, 10, "be"), "fail");
}

}  // namespace
}  // namespace kq::lexicon
