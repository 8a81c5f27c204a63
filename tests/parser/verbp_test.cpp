// Verb phrases with their negation, the verb with tense and voice, and the
// subject and predicate phrases.

#include <gtest/gtest.h>

#include "phrase_fixture.h"

namespace kq::parser::testing::phrases {
namespace {

using V = std::vector<std::string>;

std::string pred1(const std::string& vp) { return "p(vp(ml(0,ll(\"\"," + vp + ",n))))"; }

class VerbTest : public PhraseTest {
 protected:
  V vp(std::string_view text, int doneg = 1, int inf = 0) {
    return all<verbp1>(text,
                       [&](Toks t, Out<verbp1> k) { return s_oneverbp(p, doneg, inf, t, k); });
  }
  std::string verb(std::string_view text, int inf = 0) {
    return first<words1>(text, [&](Toks t, Out<words1> k) { return s_pred(p, inf, t, k); });
  }
  words1 slot(std::string_view form) { return words1{*is_verb(p, form)}; }
};

TEST_F(VerbTest, NegationForms) {
  const std::string fish = "d(" + np1("n(n,fish:1,n)") + ")";
  struct Case {
    const char* text;
    int doneg;
    std::string first;
  } cases[] = {
      {"does not like fish", 1, "no(\"does\",vp(like:1," + fish + ",n,n,n))"},
      {"is nt a doctor", 1, "no(\"\",vp(is=be:5,d(" + np1("n(n,doctor:1,n)") + "),n,n,n))"},
      // "not" after "be" is the object's negation.
      {"is not a doctor", 1, "vp(is=be:5,d(" + np1("no(\"a\",n(n,doctor:1,n))") + "),n,n,n)"},
      // A negation before "have", "be" or a modal rejects the reading.
      {"does not have a car", 1, ""},
      {"did not be", 1, ""},
      {"not have a car", 0, ""},
      {"not can swim", 0, ""},
      // In the predicate a bare "not" before the verb is no negation.
      {"not like fish", 1, ""},
      {"not like fish", 0, "no(\"\",vp(like:1," + fish + ",n,n,n))"},
      {"likes nt fish", 1, "vp(likes=like:5,n,n,n,n) @2"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(first<verbp1>(c.text,
                            [&](Toks t, Out<verbp1> k) { return s_oneverbp(p, c.doneg, 0, t, k); }),
              c.first)
        << c.text;
  }
}

TEST_F(VerbTest, ReadingsInOrder) {
  // Direct object readings first (longest list first), then no object.
  EXPECT_EQ(vp("likes fish and books"),
            (V{"vp(likes=like:5,d(n(ml(0,ll(\"and\",n(n,fish:1,n),ll(\"\",n(n,books=book:2,n),n)))))"
               ",n,n,n)",
               "vp(likes=like:5,d(" + np1("n(n,fish:1,n)") + "),n,n,n) @2",
               "vp(likes=like:5,n,n,n,n) @3"}));
}

TEST_F(VerbTest, TenseAndVoice) {
  EXPECT_EQ(verb("will go"), "go:10");
  EXPECT_EQ(verb("will dog"), "will:1 @1");
  EXPECT_EQ(verb("is written"), "written=write:32773");
  EXPECT_EQ(verb("be dog"), "be:1 @1");
  EXPECT_EQ(verb("go", 1), "go:0");
  EXPECT_EQ(verb("went", 1), "");
  EXPECT_EQ(verb("@p:V dog"), "f(\"V\") @1");
  EXPECT_EQ(verb("dog"), "");
  // A modal lets its direct object be a bare infinitive.
  EXPECT_EQ(vp("can swim").front(), "vp(can:1,d(" + np1("vp(swim:0,n,n,n,n)") + "),n,n,n)");
  EXPECT_EQ(vp("tu go", 0, 0), V{"vp(go:0,n,n,n,n)"});
}

TEST_F(VerbTest, MannerBeforeAndAfterAreJoined) {
  EXPECT_EQ(vp("slowly went").front(),
            "vp(went=go:2,n,a(ml(0,ll(\"\",a(ap(slowly:1),\"m\"),n))),n,n)");
  EXPECT_EQ(vp("likes fish slowly").front(),
            "vp(likes=like:5,d(" + np1("n(n,fish:1,n)") +
                "),a(ml(0,ll(\"\",a(a(slowly:1),\"m\"),n))),n,n)");
  EXPECT_EQ(vp("slowly likes fish quickly").front(),
            "vp(likes=like:5,d(" + np1("n(n,fish:1,n)") +
                "),a(ml(0,ll(\"\",a(ap(slowly:1),\"m\"),ll(\"\",a(a(quickly:1),\"m\"),n)))),n,n)");
  // An adverb of no known kind: manner right after the verb; after the
  // indirect object it can only be an other modifier.
  EXPECT_EQ(vp("came loudly").front(),
            "vp(came=come:2,n,a(ml(0,ll(\"\",a(a(loudly:1),\"unknown\"),n))),n,n)");
  EXPECT_EQ(vp("came to Mary loudly").front(),
            "vp(came=come:2,n,n,i(ml(0,ll(\"\",p(\"to\"," + np1("n(n,p([\"Mary\"]),n)") +
                "),n))),a(ml(0,ll(\"\",a(a(loudly:1),\"unknown\"),n))))");
  // A time adverb is no manner modifier: it waits for the other modifiers.
  EXPECT_EQ(vp("came yesterday").front(),
            "vp(came=come:2,n,n,n,a(ml(0,ll(\"\",a(a(yesterday:1),\"t\"),n))))");
}

// A modifier word that is also a noun ("home") right after the verb is the
// modifier first, the object where a manner follows it; the grammar says
// when a reading took it as the modifier, and reads the object first on
// request.
TEST_F(VerbTest, ModifierWordThatIsANoun) {
  words.add("home", "home", part_adv{}, 1);
  words.add("home", "home", part_n{}, 1);
  sem.means_facts.push_back({"home", "place"});
  const std::string mods = "a(ml(0,ll(\"\",a(a(home:1),\"p\"),n)))";
  const std::string obj = "d(" + np1("n(n,home:1,n)") + ")";
  const std::string slowly = "a(ml(0,ll(\"\",a(a(slowly:1),\"m\"),n)))";
  // The first reading that leaves no token, and whether it set the flag.
  auto whole = [&](std::string_view text, bool object_first) {
    tokens = toks(text);
    p.noun_object_first = object_first;
    p.modifier_not_noun = false;
    std::string out;
    p.run([&] {
      return s_oneverbp(p, 1, 0, Toks(tokens), [&](Toks rest, const verbp1& v) {
        if (!rest.empty()) return false;
        out = show_term(v);
        return true;
      });
    });
    return std::pair{out, p.modifier_not_noun};
  };
  struct Case {
    const char* text;
    bool object_first;
    std::string reading;
    bool modifier_taken;
  } cases[] = {
      {"went home", false, "vp(went=go:2,n,n,n," + mods + ")", true},
      {"went home", true, "vp(went=go:2," + obj + ",n,n,n)", false},
      {"went home slowly", false, "vp(went=go:2," + obj + "," + slowly + ",n,n)", false},
      {"went home slowly", true, "vp(went=go:2," + obj + "," + slowly + ",n,n)", false},
      // An adverb that is no noun stays the modifier.
      {"came here", true, "vp(came=come:2,n,n,n,a(ml(0,ll(\"\",a(a(here:1),\"p\"),n))))", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(whole(c.text, c.object_first), std::pair(c.reading, c.modifier_taken))
        << c.text << " " << c.object_first;
  }
}

TEST_F(VerbTest, NamedVerbPhrases) {
  EXPECT_EQ(vp("@vp1:A ( likes fish ) x", 1), V{"fvp(\"A\",vp(likes=like:5,d(" +
                                                    np1("n(n,fish:1,n)") + "),n,n,n)) @1"});
  EXPECT_EQ(vp("@pp1:A"), V{"f(\"A\")"});
  EXPECT_TRUE(vp("@pp1:A ( likes").empty());
  // The item inside keeps the negation flag of the enclosing item.
  EXPECT_EQ(vp("@pp1:A ( does not like fish )", 1).front(),
            "fvp(\"A\",no(\"does\",vp(like:1,d(" + np1("n(n,fish:1,n)") + "),n,n,n)))");
  // The list: without a list closed by ")" the name stands alone before "(".
  auto list = [&](std::string_view text) {
    return all<verbp>(text, [&](Toks t, Out<verbp> k) { return s_verbp(p, t, k); });
  };
  EXPECT_EQ(list("@vp:L ( likes"), V{"f(\"L\") @2"});
  EXPECT_EQ(list("@vp:L ( sleeps )"),
            V{"fvp(\"L\",ml(0,ll(\"\",vp(sleeps=sleep:5,n,n,n,n),n)))"});
}

TEST_F(VerbTest, SubjectPhrase) {
  auto subj = [&](std::string_view text) {
    return all<subjp>(text, [&](Toks t, Out<subjp> k) { return s_subjp(p, t, k); });
  };
  EXPECT_EQ(subj(""), V{"n"});
  EXPECT_EQ(subj("dog"), (V{"s(" + np1("n(n,dog:1,n)") + ")", "n @1"}));
  EXPECT_EQ(subj("@sp:X sleeps"), V{"s(f(\"X\")) @1"});
  EXPECT_EQ(subj("@sp:X ( dog )"), V{"s(fn(\"X\",ml(0,ll(\"\",n(n,dog:1,n),n))))"});
  // A broken named subject: read as no subject.
  EXPECT_EQ(subj("@sp:X ( dog"), V{"n @3"});
}

TEST_F(VerbTest, PredicatePhrase) {
  auto pred = [&](std::string_view text) {
    return all<predp>(text, [&](Toks t, Out<predp> k) { return s_predp(p, t, k); });
  };
  EXPECT_EQ(pred(""), V{"n"});
  EXPECT_EQ(pred("sleeps"), (V{pred1("vp(sleeps=sleep:5,n,n,n,n)"), "n @1"}));
  EXPECT_EQ(pred("@pp:P"), V{"p(f(\"P\"))"});
  EXPECT_EQ(pred("@pp:P ( sleeps )"), V{"p(fvp(\"P\",ml(0,ll(\"\",vp(sleeps=sleep:5,n,n,n,n),n))))"});
  EXPECT_EQ(pred("@pp:P ( dog"), V{"p(f(\"P\")) @2"});
}

TEST_F(VerbTest, ThereIs) {
  auto be = first_reading<words1>(
      [&](Out<words1> k) { return s_there_is(p, Toks(tokens = toks("there is a book")), k); });
  ASSERT_TRUE(be);
  EXPECT_EQ(show_term(be->second), "is=be:5");
  EXPECT_EQ(be->first.size(), 2u);
  EXPECT_FALSE(first_reading<words1>(
      [&](Out<words1> k) { return s_there_is(p, Toks(tokens = toks("there dog")), k); }));
  words1 is = slot("is");
  EXPECT_EQ(first<predp>("on the table",
                         [&](Toks t, Out<predp> k) { return s_predp_there_is(p, is, t, k); }),
            pred1("vp(is=be:5,n,n,n,a(ml(0,ll(\"\",a(p(\"on\"," + np1("n(n,table:1,n)") +
                  "),\"p\"),n))))"));
}

TEST_F(VerbTest, QuestionPredicate) {
  auto wa = [&](std::string_view text, int modal, int wh, const char* verb) {
    words1 v = slot(verb);
    return first<predp>(text, [&](Toks t, Out<predp> k) {
      return s_predp_wa_pred(p, modal, wh, v, t, k);
    });
  };
  EXPECT_EQ(wa("any books ?", 0, 0, "has"),
            pred1("vp(has=have:5,d(" + np1("n(n,books=book:2,n)") + "),n,n,n)") + " @1");
  EXPECT_EQ(wa("books ?", 0, 0, "has"), "");
  EXPECT_EQ(wa("", 0, 0, "has"), pred1("vp(has=have:5,n,n,n,n)"));
  EXPECT_EQ(wa("swim ?", 1, 0, "can"),
            pred1("vp(can:1,d(" + np1("vp(swim:0,n,n,n,n)") + "),n,n,n)") + " @1");
  // "What is it like?": "like" stays in the rest; only with the wh flag and "be".
  EXPECT_EQ(wa("like ?", 0, 1, "is"), pred1("vp(is=be:5,n,n,n,n)") + " @2");
  EXPECT_EQ(wa("like ?", 0, 0, "is"), "");
  EXPECT_EQ(wa("like ?", 0, 1, "has"), "");
}

}  // namespace
}  // namespace kq::parser::testing::phrases
