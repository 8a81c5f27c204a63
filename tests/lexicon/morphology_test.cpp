// Regular forms and the candidates of their recognition, as pure rules.
#include "lexicon/morphology.h"
#include "syntax/part.h"

#include <gtest/gtest.h>

#include <map>
#include <tuple>

namespace kq::lexicon {
namespace {

// Irregular records keyed by (base, class, form number).
struct Records : IrregularSource {
  std::map<std::tuple<std::string, FormClass, int>, std::string> r;
  // Returns true and fills `form` when a record exists. On a miss it returns false and leaves
  // `form` untouched, and the rules then fall back to the regular form, as the "child" row without
  // records shows.
  bool irregular_form(std::string_view base, FormClass cls, int n, std::string& form) override {
    auto it = r.find({std::string(base), cls, n});
    if (it == r.end()) return false;
    form = it->second;
    return true;
  }
};

// Lists the forms of `base` in the order `class_forms` hands them over. A form marked absent is
// left out rather than given as an empty string, so a position equals form number minus one only
// when no form is absent. Without `recs` there is no source of irregular forms.
std::vector<std::string> forms(FormClass cls, const std::string& base, intlist codes,
                               Records* recs = nullptr) {
  Alphabet a = Alphabet::english();
  AnTable an;
  // Each code splits into a pair, code / 256 and the remainder. 258 gives (1, 2), form 2 is
  // irregular; 512 gives (2, 0), the last consonant is doubled; 2 gives (0, 2), form 2 is absent.
  get_an(an, codes);
  FormRules r{a, an, recs};
  std::vector<std::string> out;
  class_forms(r, cls, base, [&](int, const std::string& f) {
    out.push_back(f);
    // False asks for the next form; true would end the listing early.
    return false;
  });
  return out;
}

using V = std::vector<std::string>;

// The expected forms are what the spelling rules yield from the base and its codes alone, so a
// wrong code list gives a wrong word: "stop" becomes "stopped" with 512 but "stoped" without it.
// Code 2 on "sheep" drops the plural from the list.
TEST(RegularForms, TableOfForms) {
  struct Row {
    FormClass cls;
    std::string base;
    intlist codes;
    V want;
  };
  const FormClass n = FormClass::n, v = FormClass::v, adj = FormClass::adj, adv = FormClass::adv;
  const std::vector<Row> rows = {
      {n, "book", {}, {"book", "books"}},
      {n, "bus", {}, {"bus", "buses"}},
      {n, "box", {}, {"box", "boxes"}},
      {n, "church", {}, {"church", "churches"}},
      {n, "dish", {}, {"dish", "dishes"}},
      {n, "city", {}, {"city", "cities"}},
      {n, "day", {}, {"day", "days"}},
      {n, "hero", {}, {"hero", "heroes"}},
      {n, "radio", {}, {"radio", "radios"}},
      {n, "quiz", {}, {"quiz", "quizs"}},
      {n, "sheep", {2}, {"sheep"}},
      {n, "child", {258}, {"child", "childs"}},  // no matching record
      {n, "y", {}, {"y", "ys"}},
      {v, "walk", {}, {"walk", "walked", "walking", "walked", "walks"}},
      {v, "like", {}, {"like", "liked", "liking", "liked", "likes"}},
      {v, "carry", {}, {"carry", "carried", "carrying", "carried", "carries"}},
      {v, "stop", {512}, {"stop", "stopped", "stopping", "stopped", "stops"}},
      {v, "stop", {}, {"stop", "stoped", "stoping", "stoped", "stops"}},
      {v, "agree", {}, {"agree", "agreed", "agreeing", "agreed", "agrees"}},
      {adj, "tall", {}, {"tall", "taller", "tallest"}},
      {adj, "large", {}, {"large", "larger", "largest"}},
      {adj, "happy", {}, {"happy", "happier", "happiest"}},
      {adj, "big", {512}, {"big", "bigger", "biggest"}},
      {adv, "fast", {}, {"fast", "faster", "fastest"}},
      {adv, "quickly", {}, {"quickly"}},
      {adv, "late", {}, {"late", "lateer", "lateest"}},
  };
  for (const Row& row : rows) EXPECT_EQ(forms(row.cls, row.base, row.codes), row.want) << row.base;
}

// Index 4 is form 5, the third person; this holds because the empty code list marks no form
// absent.
TEST(RegularForms, ThirdPersonEndings) {
  for (auto [base, want] : std::vector<std::pair<std::string, std::string>>{
           {"fix", "fixes"}, {"buzz", "buzzes"}, {"wash", "washes"}, {"go", "goes"}})
    EXPECT_EQ(forms(FormClass::v, base, {}).at(4), want);
}

// An irregular form needs both the code in the entry and a record under the same base, class and
// number.
TEST(RegularForms, IrregularRecordsAndParticipleTwo) {
  Records recs;
  recs.r[{"child", FormClass::n, 2}] = "children";
  recs.r[{"dream", FormClass::v, 2}] = "dreamt";
  recs.r[{"go", FormClass::v, 2}] = "went";
  recs.r[{"go", FormClass::v, 4}] = "gone";
  EXPECT_EQ(forms(FormClass::n, "child", {258}, &recs), (V{"child", "children"}));
  // An irregular past alone leaves the regular participle 2.
  EXPECT_EQ(forms(FormClass::v, "dream", {258}, &recs),
            (V{"dream", "dreamt", "dreaming", "dreamed", "dreams"}));
  // 258 and 260 send forms 2 and 4 to their records, while forms 3 and 5 stay regular.
  EXPECT_EQ(forms(FormClass::v, "go", {258, 260}, &recs),
            (V{"go", "went", "going", "gone", "goes"}));
  // A record of another class does not serve.
  EXPECT_EQ(forms(FormClass::adj, "child", {258}, &recs), (V{"child", "childer", "childest"}));
  // An absent past leaves the regular participle 2 too.
  EXPECT_EQ(forms(FormClass::v, "walk", {2}), (V{"walk", "walking", "walked", "walks"}));
}

// Participle 2 is built like the regular past, so the fact (1, 2) must not apply meanwhile, or
// "stap" would come back. The doubling fact (2, 0) still applies, giving "stopped". Afterwards (1,
// 2) is back in the table, now ahead of (2, 0), so asking for a form can reorder the caller's
// table.
TEST(RegularForms, ParticipleTwoPutsTheSetAsideFactFirst) {
  Alphabet a = Alphabet::english();
  AnTable an;
  get_an(an, {512, 258, 3});
  Records recs;
  recs.r[{"stop", FormClass::v, 2}] = "stap";
  FormRules r{a, an, &recs};
  EXPECT_EQ(v_form(r, "stop", 4), "stopped");
  EXPECT_EQ(an, (AnTable{{1, 2}, {2, 0}, {0, 3}}));
}

// Numbers start at 1 and end at 2 for nouns, 5 for verbs and 3 for adjectives.
TEST(RegularForms, GivenNumberOutsideTheRangeFails) {
  Alphabet a = Alphabet::english();
  AnTable an;
  FormRules r{a, an, nullptr};
  EXPECT_FALSE(n_form(r, "book", 3));
  EXPECT_FALSE(n_form(r, "book", 0));
  EXPECT_FALSE(v_form(r, "walk", 6));
  EXPECT_FALSE(adj_form(r, "tall", 4));
  EXPECT_EQ(v_form(r, "walk", 3), "walking");
  // The rules object was built before this call and still sees the new fact, because it refers to
  // the table instead of copying it.
  get_an(an, {1});
  EXPECT_FALSE(n_form(r, "book", 1));  // form 1 marked absent
}

// "was" is expected twice, as forms 2 and 8, so the listing must not merge equal spellings.
TEST(RegularForms, BeHasNineFixedForms) {
  std::vector<std::pair<int, std::string>> got;
  be_form([&](int n, const std::string& f) {
    got.emplace_back(n, f);
    return false;
  });
  EXPECT_EQ(got, (std::vector<std::pair<int, std::string>>{{1, "be"},
                                                           {2, "was"},
                                                           {3, "being"},
                                                           {4, "been"},
                                                           {5, "is"},
                                                           {6, "am"},
                                                           {7, "are"},
                                                           {8, "was"},
                                                           {9, "were"}}));
  // 0 and 10 lie just outside the range 1 to 9.
  EXPECT_FALSE(be_form(0));
  EXPECT_FALSE(be_form(10));
}

// Turning "y" into "ies" and dropping a final "e" before "ing" both need a consonant before that
// letter, so an empty alphabet leaves "citys" and "likeing".
TEST(RegularForms, LetterClassesComeFromTheAlphabet) {
  // With no letter classes no spelling rule that needs a consonant applies.
  Alphabet none;
  AnTable an;
  FormRules r{none, an, nullptr};
  EXPECT_EQ(n_form(r, "city", 2), "citys");
  EXPECT_EQ(v_form(r, "like", 3), "likeing");
  // A fact with a longer text never matches a letter.
  Alphabet odd;
  // The "t" of "city" is compared as a single letter, so the entry "tt" does not make it a
  // consonant.
  odd.add_consonant("tt");
  FormRules r2{odd, an, nullptr};
  EXPECT_EQ(n_form(r2, "city", 2), "citys");
}

// Joins the candidates in the order they arrive, so the table below checks the order as well as
// the content.
std::string candidates(const std::string& word) {
  Alphabet a = Alphabet::english();
  std::string out;
  rmorpho(a, word, [&](const Candidate& c) {
    // Indexed by the numeric value of `FormClass`, so the names must follow the order of its
    // enumerators.
    static const char* names[] = {"n", "v", "adj", "adv"};
    if (!out.empty()) out += ", ";
    out += "(" + c.base + ", " + names[static_cast<int>(c.cls)] + ", " +
           std::to_string(c.form_no) + ")";
    return false;
  });
  return out;
}

// Candidates come from spelling alone, with no dictionary lookup, so non-words such as "citie" are
// expected. For "stopped", removing "d" gives "stoppe", removing "ed" and one "p" gives "stop",
// and removing "ed" gives "stopp"; each comes as form 2 and form 4. A bare ending can leave an
// empty base, as "s" does, so a consumer must cope with one.
TEST(Recognition, TableOfCandidates) {
  const std::vector<std::pair<std::string, std::string>> rows = {
      {"cities", "(city, n, 2), (citie, n, 2), (city, v, 5), (citie, v, 5)"},
      {"goes", "(go, n, 2), (goe, n, 2), (go, v, 5), (goe, v, 5)"},
      {"boxes", "(box, n, 2), (boxe, n, 2), (box, v, 5), (boxe, v, 5)"},
      {"stopped",
       "(stoppe, v, 2), (stoppe, v, 4), (stop, v, 2), (stop, v, 4), (stopp, v, 2), (stopp, v, 4)"},
      {"stoped", "(stope, v, 2), (stope, v, 4), (stop, v, 2), (stop, v, 4)"},
      {"making", "(make, v, 3), (mak, v, 3)"},
      {"stopping", "(stoppe, v, 3), (stop, v, 3), (stopp, v, 3)"},
      {"larger", "(large, adj, 2), (larg, adj, 2), (larg, adv, 2)"},
      {"happier", "(happie, adj, 2), (happy, adj, 2), (happi, adj, 2), (happi, adv, 2)"},
      {"bigger", "(bigge, adj, 2), (big, adj, 2), (bigg, adj, 2), (bigg, adv, 2)"},
      {"s", "(, n, 2), (, v, 5)"},
      {"ed", ""},
      {"est", "(, adv, 3)"},
      {"book", ""},
  };
  for (const auto& [word, want] : rows) EXPECT_EQ(candidates(word), want) << word;
}

// A consumer that returns true ends the search, and `rmorpho` then returns true itself.
TEST(Recognition, StopsWhenTheConsumerIsSatisfied) {
  Alphabet a = Alphabet::english();
  int calls = 0;
  EXPECT_TRUE(rmorpho(a, "stopped", [&](const Candidate& c) {
    ++calls;
    return c.base == "stop";
  }));
  // "stoppe" comes twice, as forms 2 and 4, before "stop" is accepted on the third call.
  EXPECT_EQ(calls, 3);
}

}  // namespace
}  // namespace kq::lexicon
