// Noun phrases: the list shape (shown on the object noun phrase), named noun
// phrases, one noun phrase, determiners and attributes.

#include <gtest/gtest.h>

#include "phrase_fixture.h"

namespace kq::parser::testing::phrases {
namespace {

using V = std::vector<std::string>;

class NounTest : public PhraseTest {
 protected:
  V obj(std::string_view text, int inf = 0) {
    return all<nounp>(text, [&](Toks t, Out<nounp> k) { return s_nounp(p, inf, t, k); });
  }
  V subj(std::string_view text) {
    return all<nounp>(text, [&](Toks t, Out<nounp> k) { return s_nounp_s(p, t, k); });
  }
  V one(std::string_view text, int inf = 0) {
    return all<nounp1>(text, [&](Toks t, Out<nounp1> k) { return s_onenounp(p, inf, t, k); });
  }
  V one_s(std::string_view text) {
    return all<nounp1>(text, [&](Toks t, Out<nounp1> k) { return s_onenounp_s(p, t, k); });
  }
  V det(std::string_view text) {
    return all<determ>(text, [&](Toks t, Out<determ> k) { return s_determ(p, t, k); });
  }
};

// The longest list first, then each shorter one, the rest after it.
TEST_F(NounTest, ListReadingsLongestFirst) {
  EXPECT_EQ(obj("dogs , cats or birds"),
            (V{"n(ml(1,ll(\"\",n(n,dogs=dog:2,n),ll(\"or\",n(n,cats=cat:2,n),ll(\"\",n(n,birds=bird:"
               "2,n),n)))))",
               "n(ml(0,ll(\"\",n(n,dogs=dog:2,n),ll(\"\",n(n,cats=cat:2,n),n)))) @2",
               "n(ml(0,ll(\"\",n(n,dogs=dog:2,n),n))) @4"}));
}

TEST_F(NounTest, ListSeparatorsAndOrFlag) {
  struct Case {
    const char* text;
    std::string first;
  } cases[] = {
      {"dog , cat and bird",
       "n(ml(0,ll(\"\",n(n,dog:1,n),ll(\"and\",n(n,cat:1,n),ll(\"\",n(n,bird:1,n),n)))))"},
      {"dog or cat , bird",
       "n(ml(1,ll(\"or\",n(n,dog:1,n),ll(\"\",n(n,cat:1,n),ll(\"\",n(n,bird:1,n),n)))))"},
      {"dog but cat", "n(ml(0,ll(\"but\",n(n,dog:1,n),ll(\"\",n(n,cat:1,n),n))))"},
      {"dog", np1("n(n,dog:1,n)")},
      // "|" closes the chain with n1 and is consumed.
      {"dog |", "n(ml(0,ll(\"\",n(n,dog:1,n),n1)))"},
      {"dog | and cat", "n(ml(0,ll(\"\",n(n,dog:1,n),n1))) @2"},
      // A connective with no item after it stays in the rest.
      {"dog and", np1("n(n,dog:1,n)") + " @1"},
  };
  for (const Case& c : cases) EXPECT_EQ(first<nounp>(c.text, [&](Toks t, Out<nounp> k) {
                                          return s_nounp(p, 0, t, k);
                                        }),
                                        c.first)
      << c.text;
  // The end marker commits: the list cannot be taken shorter there.
  EXPECT_EQ(obj("dog |").size(), 1u);
  EXPECT_TRUE(obj("").empty());
}

TEST_F(NounTest, NamedNounPhrases) {
  EXPECT_EQ(obj("@np:X"), V{"f(\"X\")"});
  EXPECT_EQ(obj("@np:X ( dog and cat ) dog"),
            V{"fn(\"X\",ml(0,ll(\"and\",n(n,dog:1,n),ll(\"\",n(n,cat:1,n),n)))) @1"});
  // A broken list after "(" makes the named phrase fail as a whole.
  EXPECT_TRUE(obj("@np:X ( dog").empty());
  // Item level: do1 and np1 in object position, sp1 and np1 in the subject.
  EXPECT_EQ(one("@do1:Y ( the dog )"), V{"fn(\"Y\",n(n,dog:1,n))"});
  EXPECT_EQ(one("@np1:Y"), V{"f(\"Y\")"});
  EXPECT_TRUE(one("@do1:Y ( dog").empty());
  EXPECT_TRUE(one("@sp1:Y").empty());
  EXPECT_EQ(one_s("@sp1:Y"), V{"f(\"Y\")"});
  EXPECT_EQ(subj("@np:X ( dog )"), V{"fn(\"X\"," + std::string("ml(0,ll(\"\",n(n,dog:1,n),n)))")});
}

TEST_F(NounTest, OneNounPhraseFirstReadings) {
  struct Case {
    const char* text;
    std::string first;
  } cases[] = {
      {"the dog", "n(n,dog:1,n)"},
      {"a dog", "n(n,dog:1,n)"},
      {"dog", "n(n,dog:1,n)"},
      {"not a dog", "no(\"a\",n(n,dog:1,n))"},
      {"not dog", ""},
      {"not big dogs", "n(d(ml(0,ll(\"\",no(\"\",d1(ml(0,n),big:1)),n))),dogs=dog:2,n)"},
      {"very many books", "n(d(ml(0,ll(\"\",d1(ml(0,ll(\"\",very:1,n)),many:1),n))),books=book:2,n)"},
      {"him", "n(n,him:1,n)"},
      {"he", ""},  // a subject pronoun is no object
      {"'abc'", "n(n,s(\"abc\"),n)"},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(first<nounp1>(c.text, [&](Toks t, Out<nounp1> k) { return s_onenounp(p, 0, t, k); }),
              c.first)
        << c.text;
  }
  EXPECT_EQ(one_s("he").front(), "n(n,he:1,n)");
  EXPECT_TRUE(one_s("him").empty());
  EXPECT_TRUE(one_s("#f").empty());
  EXPECT_EQ(one("#f").front(), "n(n,fun(\"f\",[]),n)");
}

TEST_F(NounTest, NounCompoundOnALaterReading) {
  EXPECT_EQ(one("apple juice"),
            (V{"n(n,apple:1,n) @1", "n(d(ml(0,ll(\"\",d1(ml(0,n),apple:1),n))),juice:1,n)"}));
}

TEST_F(NounTest, GerundAfterThePlainNounPhrase) {
  V r = one("reading books");
  ASSERT_GE(r.size(), 3u);
  // The participle as a determiner (case 4) comes before the gerund.
  EXPECT_EQ(r[0], "n(d(ml(0,ll(\"\",d1(ml(0,n),reading=read:3),n))),books=book:2,n)");
  EXPECT_EQ(r[1], "vp(reading=read:12,d(" + np1("n(n,books=book:2,n)") + "),n,n,n)");
  EXPECT_EQ(r[2], "vp(reading=read:12,n,n,n,n) @1");
  // A word whose first verb analysis is not the -ing form opens no gerund.
  EXPECT_TRUE(one("likes books").empty());
}

TEST_F(NounTest, Infinitives) {
  // In the subject the infinitive needs "tu".
  EXPECT_EQ(one_s("tu swim"), V{"vp(swim:0,n,n,n,n)"});
  EXPECT_TRUE(one_s("swim").empty());
  // In the object of a modal it stands bare, and "tu" is no marker there.
  EXPECT_EQ(one("swim", 1), V{"vp(swim:0,n,n,n,n)"});
  EXPECT_TRUE(one("tu swim", 1).empty());
  EXPECT_TRUE(one("swim", 0).empty());
  // A bare "not" negates an infinitive phrase used as a noun.
  EXPECT_EQ(one("not tu go"), V{"no(\"\",vp(go:0,n,n,n,n))"});
}

TEST_F(NounTest, NounClause) {
  EXPECT_EQ(one("that dog sleeps").front(),
            "cn(sc(\"that\",n,s(" + np1("n(n,dog:1,n)") +
                "),p(vp(ml(0,ll(\"\",vp(sleeps=sleep:5,n,n,n,n),n))))))");
}

TEST_F(NounTest, AttributesAfterObjectAndSubjectNouns) {
  EXPECT_EQ(one("the big dog of the teacher").front(),
            "n(d(ml(0,ll(\"\",d1(ml(0,n),big:1),n))),dog:1,p(\"of\"," + np1("n(n,teacher:1,n)") +
                "))");
  // After an object noun only "of" opens an attribute.
  EXPECT_EQ(one("the book on the table").front(), "n(n,book:1,n) @3");
  EXPECT_EQ(one_s("the book on the table").front(),
            "n(n,book:1,p(\"on\"," + np1("n(n,table:1,n)") + "))");
  EXPECT_EQ(one("dog who likes fish").front(),
            "n(n,dog:1,cd(sc(ml(0,ll(\"\",sc(\"who\",n,n,p(vp(ml(0,ll(\"\",vp(likes=like:5,d(" +
                np1("n(n,fish:1,n)") + "),n,n,n),n))))),n)))))");
}

TEST_F(NounTest, Determiners) {
  // A word that can be a noun is first taken as the noun.
  V r = det("red dog");
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0], "n @2");
  EXPECT_EQ(r[1], "d(ml(0,ll(\"\",d1(ml(0,n),red:1),n))) @1");
  // A number word, though also a noun, is the determiner first.
  words.add("two", "two", part_n{}, 1);
  words.add("two", "two", part_adj{}, 1);
  EXPECT_EQ(det("two dogs"), (V{"d(ml(0,ll(\"\",d1(ml(0,n),two:1),n))) @1", "n @2"}));
  // ... and as a determiner it is the adjective analysis.
  tokens = toks("red");
  EXPECT_EQ(facts::to_text(*is_det(p, tokens[0])), "w(\"red\",\"red\",adj([]),1)");
  // After a connective the list must go on.
  EXPECT_TRUE(det("big and |").empty());
  EXPECT_EQ(det("big and old dog").front(),
            "d(ml(0,ll(\"and\",d1(ml(0,n),big:1),ll(\"\",d1(ml(0,n),old:1),n)))) @1");
  // Named determiners.
  EXPECT_EQ(det("@att:D dog"), V{"f(\"D\") @1"});
  EXPECT_EQ(det("@det:D ( big ) dog"), V{"fd(\"D\",ml(0,ll(\"\",d1(ml(0,n),big:1),n))) @1"});
  auto one_det = [&](std::string_view text) {
    return all<determ1>(text, [&](Toks t, Out<determ1> k) { return s_onedeterm(p, t, k); });
  };
  EXPECT_EQ(one_det("@att1:A"), V{"d1(ml(0,n),f(\"A\"))"});
  EXPECT_EQ(one_det("@det1:A"), V{"d1(ml(0,n),f(\"A\"))"});
  EXPECT_EQ(one_det("@att2:B"), V{"f(\"B\")"});
  EXPECT_EQ(one_det("5").front(), "d1(ml(0,n),i(5))");
}

}  // namespace
}  // namespace kq::parser::testing::phrases
