// The conjunction tables, the tree joins, the helpers of the phrase rules,
// the start adverbial and command arguments.

#include <gtest/gtest.h>

#include "phrase_fixture.h"

namespace kq::parser::testing::phrases {
namespace {

using V = std::vector<std::string>;

// Each test calls one helper directly and compares its result with a printed term or with the
// number of tokens left, so a change to the term printer breaks these tests too. googletest builds
// a fresh fixture object for each test, so a rule pointer changed on p in one test does not carry
// into the next.
class HelperTest : public PhraseTest {};

// The two checks overlap only in part: "whether" passes is_qword_s but not is_qword_d. The
// capitalised "That" must fail both, so a caller cannot rely on them to fold case.
TEST_F(HelperTest, ClauseWords) {
  EXPECT_TRUE(is_qword_s("whether"));
  EXPECT_FALSE(is_qword_d("whether"));
  EXPECT_FALSE(is_qword_d("what"));
  EXPECT_FALSE(is_qword_d("how"));
  EXPECT_TRUE(is_qword_d("whose"));
  EXPECT_FALSE(is_qword_s("That"));
  EXPECT_FALSE(is_qword_d("That"));
}

// The first word is passed apart from the tokens after it. With "as" the longer forms win: "soon
// as he" uses up two more tokens and leaves one, while "he came" falls back to plain "as" and
// leaves both. "in" and "by" have no such fallback, so "in the house" gives no conjunction.
TEST_F(HelperTest, ConjunctionTable) {
  struct Case {
    const char* word;
    const char* after;
    const char* conj;  // nullptr: no conjunction
    const char* kind;
    std::size_t rest;
  } cases[] = {
      {"as", "soon as he", "as soon as", "t", 1},
      {"as", "long as he", "as long as", "t", 1},
      {"as", "he came", "as", "m", 2},
      {"as", "if he", "as if", "m", 1},
      {"in", "order that he", "in order that", "prp", 1},
      {"in", "spite of that he", "in spite of that", "cnc", 1},
      {"in", "the house", nullptr, "", 0},
      {"so", "that he", "so that", "prp", 1},
      {"so", "he", "so", "r", 1},
      {"by", "time he", "by time", "t", 1},
      {"by", "the time", nullptr, "", 0},
      {"now", "he", nullptr, "", 0},
      {"because", "he", "because", "c", 1},
      {"wherever", "", "wherever", "p", 0},
      {"although", "", "although", "cnc", 0},
      {"dog", "", nullptr, "", 0},
  };
  for (const Case& c : cases) {
    onetokl t = toks(c.after);
    auto got = is_qword_am(c.word, t);
    if (!c.conj) {
      EXPECT_FALSE(got) << c.word << " " << c.after;
      continue;
    }
    // This has to be an ASSERT because the next lines dereference got. It ends the whole test, so
    // the rows after a failing one are not run.
    ASSERT_TRUE(got) << c.word << " " << c.after;
    EXPECT_EQ(got->conj, c.conj);
    EXPECT_EQ(got->kind, c.kind);
    EXPECT_EQ(got->rest.size(), c.rest) << c.word << " " << c.after;
  }
}

TEST_F(HelperTest, VerbPhraseAsNounPhrase) {
  // The form number decides which conversion applies: gerund_noun accepts form 1 and infin_noun
  // accepts form 0 but refuses form 1. Both look through a verbp1_no wrapper at the phrase inside.
  auto w = [](int form_no) { return words1{words1_w{"swim", "swim", part_v{}, form_no}}; };
  verb_phrase vp0{w(0), dirobj{nil{}}, adv_m{nil{}}, indirobj{nil{}}, adv_m{nil{}}};
  verb_phrase vp1 = vp0;
  vp1.verb = w(1);
  EXPECT_EQ(show_term(*gerund_noun(verbp1{vp1})), "vp(swim:1,n,n,n,n)");
  EXPECT_EQ(show_term(*gerund_noun(verbp1{verbp1_no{"x", verbp1{vp1}}})),
            "no(\"x\",vp(swim:1,n,n,n,n))");
  // The wrapped phrase has the accepted form 1, yet the fvp wrapper still gives no noun phrase,
  // and neither does a bare name.
  EXPECT_FALSE(gerund_noun(verbp1{verbp1_fvp{"N", verbp1{vp1}}}));
  EXPECT_FALSE(gerund_noun(verbp1{named{"N"}}));
  EXPECT_TRUE(infin_noun(verbp1{vp0}));
  EXPECT_TRUE(infin_noun(verbp1{verbp1_no{"", verbp1{vp0}}}));
  EXPECT_FALSE(infin_noun(verbp1{vp1}));
}

TEST_F(HelperTest, JoiningMannerModifiers) {
  words1 slow{words1_w{"slowly", "slowly", part_adv{}, 1}};
  auto adverb = [&](const char* kind) { return adv_m1{adv_m1_a{a_m{a_m_a{slow}}, kind}}; };
  // Builds the chain from the last item back, because each cell holds its own tail. The string in
  // a cell joins it to the next item, so {"or", x}, {"", y} becomes ll("or",x,ll("",y,n)).
  auto list = [](int flag, std::vector<std::pair<std::string, adv_m1>> items) {
    lladv_ms chain{nil{}};
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
      chain = lladv_ms{ll<adv_m1, lladv_ms>(it->first, it->second, chain)};
    }
    return adv_m{adv_m_a{adv_ms(flag, chain)}};
  };
  adv_m none{nil{}};
  adv_m prep = list(0, {{"", adv_m1{adv_m1_a{a_m{prep_phrase{"in", nounp{named{"X"}}}}, "t"}}}});
  // Items before the verb come first in the joined list, and their adverbs change from a(...) to
  // ap(...), even under "no". Two items before and one after give one flat list of three. A name
  // on either side replaces the list: a prepositional phrase before the verb fails alone, but with
  // f("A") after it the result is f("A").
  struct Case {
    adv_m before, after;
    std::string joined;  // "" when the join fails
  } cases[] = {
      {none, none, "n"},
      {none, list(1, {{"or", adverb("m")}, {"", adverb("m")}}),
       "a(ml(1,ll(\"or\",a(a(slowly:1),\"m\"),ll(\"\",a(a(slowly:1),\"m\"),n))))"},
      {list(0, {{"", adverb("m")}}), none, "a(ml(0,ll(\"\",a(ap(slowly:1),\"m\"),n)))"},
      {list(0, {{"and", adverb("m")}, {"", adv_m1{adv_m1_no{"", adverb("unknown")}}}}),
       list(0, {{"", adverb("m")}}),
       "a(ml(0,ll(\"and\",a(ap(slowly:1),\"m\"),ll(\"\",no(\"\",a(ap(slowly:1),\"unknown\")),ll(\"\","
       "a(a(slowly:1),\"m\"),n)))))"},
      {list(0, {{"", adv_m1{named{"M"}}}}), none, "a(ml(0,ll(\"\",f(\"M\"),n)))"},
      {prep, none, ""},
      {prep, adv_m{named{"A"}}, "f(\"A\")"},
      {adv_m{named{"Advm"}}, none, "f(\"Advm\")"},
      {adv_m{named{"Advm"}}, adv_m{adv_m_fa{"F", adv_ms{}}}, "f(\"Advm\")"},
      {none, adv_m{named{"B"}}, "f(\"B\")"},
      // Before the verb joined by "or": the join fails.
      {list(1, {{"or", adverb("m")}, {"", adverb("m")}}), none, ""},
  };
  int i = 0;
  for (const Case& c : cases) {
    auto got = add_adv_mm(c.before, c.after);
    // A join of two empty modifiers succeeds and prints "n", so the empty string here can only
    // mean that the join failed.
    EXPECT_EQ(got ? show_term(*got) : "", c.joined) << "case " << i;
    ++i;
  }
}

TEST_F(HelperTest, NegationAndInfinitiveMark) {
  // With flag 1 the negation needs its auxiliary: "does not like" negates and leaves one token,
  // but a bare "not like" does not. With flag 0 the bare "not" is enough and aux stays empty.
  onetokl t = toks("does not like");
  DoNot d = s_donot(p, 1, t);
  EXPECT_EQ(d.neg, 1);
  EXPECT_EQ(d.aux, "does");
  EXPECT_EQ(d.rest.size(), 1u);
  t = toks("not like");
  EXPECT_EQ(s_donot(p, 1, t).neg, 0);
  EXPECT_EQ(s_donot(p, 0, t).neg, 1);
  EXPECT_EQ(s_donot(p, 0, t).aux, "");
  t = toks("tu go");
  // Flag 0 takes "tu" off and reports it. Flag 1 leaves both tokens in place.
  EXPECT_EQ(s_tu(0, t).tu, 1);
  EXPECT_EQ(s_tu(0, t).rest.size(), 1u);
  EXPECT_EQ(s_tu(1, t).rest.size(), 2u);
  t = toks("go");
  EXPECT_EQ(s_tu(0, t).tu, 0);
  // After "be" only nt negates; a negation before it rejects the reading.
  words1 is{*is_verb(p, "is")};
  t = toks("nt happy");
  EXPECT_EQ(s_donot1(p, is, 0, 0, t)->neg, 1);
  EXPECT_FALSE(s_donot1(p, is, 0, 1, t));
  t = toks("not happy");
  EXPECT_EQ(s_donot1(p, is, 0, 0, t)->rest.size(), 2u);
  words1 likes{*is_verb(p, "likes")};
  EXPECT_EQ(s_donot1(p, likes, 0, 1, t)->neg, 1);
  EXPECT_FALSE(s_donot1(p, likes, 1, 1, t));  // a modal
}

TEST_F(HelperTest, AnyInQuestions) {
  onetokl t = toks("any books");
  // With both flags 0 the tokens must start with "any", which is removed, so "any books" leaves
  // one token and "books" is refused. Either flag set to 1 lets "books" through whole, and empty
  // input passes as it is.
  EXPECT_EQ(s_predp_wa_pred1(0, 0, t)->size(), 1u);
  t = toks("books");
  EXPECT_FALSE(s_predp_wa_pred1(0, 0, t));
  EXPECT_EQ(s_predp_wa_pred1(1, 0, t)->size(), 1u);
  EXPECT_EQ(s_predp_wa_pred1(0, 1, t)->size(), 1u);
  EXPECT_TRUE(s_predp_wa_pred1(0, 0, Toks{})->empty());
}

TEST_F(HelperTest, DeterminersLedByAdverbs) {
  // Comparing with a one-element list also checks that there is exactly one reading. A trailing
  // "@1" is the number of tokens left over.
  auto d = [&](std::string_view text) {
    return all<determ1>(text, [&](Toks t, Out<determ1> k) { return s_onedeterm1(p, t, k); });
  };
  EXPECT_EQ(d("very many"), V{"d1(ml(0,ll(\"\",very:1,n)),many:1)"});
  // A comma is stored as an empty joining string and keeps the list flag at 0, whereas "or" is
  // stored by name and sets the flag to 1.
  EXPECT_EQ(d("very , quite many"), V{"d1(ml(0,ll(\"\",very:1,ll(\"\",quite:1,n))),many:1)"});
  EXPECT_EQ(d("quickly or slowly many"),
            V{"d1(ml(1,ll(\"or\",quickly:1,ll(\"\",slowly:1,n))),many:1)"});
  EXPECT_EQ(d("very 10"), V{"d1(ml(0,ll(\"\",very:1,n)),i(10))"});
  // A separator after the last adverb fails the adverb list.
  EXPECT_TRUE(d("very , many").empty());
  // Without a determiner word after the adverbs, the adverb itself is tried.
  EXPECT_TRUE(d("very dog").empty());
  EXPECT_EQ(d("big dog"), V{"d1(ml(0,n),big:1) @1"});
}

TEST_F(HelperTest, SubordinateClauses) {
  const std::string mary = "s(" + np1("n(n,p([\"Mary\"]),n)") + ")";
  const std::string sleeps = "p(vp(ml(0,ll(\"\",vp(sleeps=sleep:5,n,n,n,n),n))))";
  auto one = [&](std::string_view text) {
    // The conjunction is passed in as already read, so the texts start with the clause itself.
    return all<subcla1>(text, [&](Toks t, Out<subcla1> k) { return s_onesubcla1(p, "that", t, k); });
  };
  // A clause in parentheses gives sc1 and needs its ")"; without parentheses the result is sc.
  EXPECT_EQ(one("( Mary sleeps ) x"), V{"sc1(\"that\",n," + mary + "," + sleeps + ") @1"});
  EXPECT_TRUE(one("( Mary sleeps").empty());
  EXPECT_EQ(one("Mary sleeps").front(), "sc(\"that\",n," + mary + "," + sleeps + ")");
  // Without the sentence rules there is no clause.
  p.rules.s_stat3 = nullptr;
  EXPECT_TRUE(one("Mary sleeps").empty());
}

TEST_F(HelperTest, RelativeClauseLists) {
  auto rel = [&](std::string_view text) {
    return all<subcla>(text, [&](Toks t, Out<subcla> k) { return s_subcla_d(p, t, k); });
  };
  const std::string here = "a(ml(0,ll(\"\",a(a(here:1),\"p\"),n)))";
  auto clause = [&](const char* verb) {
    return "sc(\"who\",n,n,p(vp(ml(0,ll(\"\",vp(" + std::string(verb) + ",n,n,n," + here +
           "),n)))))";
  };
  const std::string r1 = clause("sleeps=sleep:5"), r2 = clause("came=come:2");
  EXPECT_EQ(rel("who sleeps here and who came here |").front(),
            "sc(ml(0,ll(\"and\"," + r1 + ",ll(\"\"," + r2 + ",n1))))");
  EXPECT_EQ(rel("who sleeps here or who came here |").front(),
            "sc(ml(1,ll(\"or\"," + r1 + ",ll(\"\"," + r2 + ",n1))))");
  // "and" continues the list only when another relative clause follows. Here "dog" does not start
  // one, so the list closes after the first clause and both "and" and "dog" stay unread.
  EXPECT_EQ(rel("who sleeps here and dog").front(), "sc(ml(0,ll(\"\"," + r1 + ",n))) @2");
  EXPECT_TRUE(rel("what sleeps").empty());  // no relative word
}

TEST_F(HelperTest, AdmissionTests) {
  // Builds a phrase of one bare noun with no determiner or relative clause, so the noun's word
  // alone decides the admission tests below.
  auto noun = [](const char* w) {
    return nounp{nounp_n{nounps(0, llnounps{ll<nounp1, llnounps>(
                                      "", nounp1{nounp1_n{determ{nil{}}, words1{words1_w{w, w, part_n{}, 1}}, relcl{nil{}}}},
                                      llnounps{nil{}})})}};
  };
  EXPECT_TRUE(s_oneindirobj1(p, "to", noun("dog")));
  EXPECT_FALSE(s_oneindirobj1(p, "to", noun("morning")));  // a time word
  EXPECT_FALSE(s_oneindirobj1(p, "on", noun("dog")));      // a place preposition
  EXPECT_TRUE(s_oneindirobj1(p, "to", nounp{named{"X"}}));
  EXPECT_FALSE(s_oneindirobj1(p, "to", nounp{nounp_n{nounps{}}}));  // no first item
  // The result is the kind of adverbial: "on" gives "p" even with "dog", while "with" needs a time
  // noun to give "t". With flag 1 a phrase that would be refused is accepted as "u".
  EXPECT_EQ(*s_oneadv_m1(p, 0, "on", noun("dog")), "p");
  EXPECT_EQ(*s_oneadv_m1(p, 0, "with", noun("time")), "t");
  EXPECT_FALSE(s_oneadv_m1(p, 0, "with", noun("dog")));
  EXPECT_FALSE(s_oneadv_m1(p, 0, "with", nounp{named{"X"}}));
  EXPECT_EQ(*s_oneadv_m1(p, 1, "with", nounp{named{"X"}}), "u");
  EXPECT_TRUE(s_oneadv_mm_1("m"));
  EXPECT_TRUE(s_oneadv_mm_1("unknown"));
  EXPECT_FALSE(s_oneadv_mm_1("t"));
}

TEST_F(HelperTest, StartAdverbial) {
  struct Case {
    const char* text;
    std::string start;
    std::size_t rest;
  } cases[] = {
      {"yesterday , he came", "a(a(yesterday:1),\"t\")", 2},
      {"loudly , he came", "a(a(loudly:1),\"unknown\")", 2},
      {"slowly , quickly he left", "n", 5},
      {"Yesterday , he came", "n", 4},
      // A time word first is the start with or without its comma, also
      // before a name; a time noun only before a name.
      {"yesterday , John came", "a(a(yesterday:1),\"t\")", 2},
      {"yesterday John came", "a(a(yesterday:1),\"t\")", 2},
      {"yesterday he came", "a(a(yesterday:1),\"t\")", 2},
      {"morning John came", "a(a(morning:1),\"t\")", 2},
      {"morning he came", "n", 3},
      // A place adverb only before a name.
      {"here John came", "a(a(here:1),\"p\")", 2},
      {"here he came", "n", 3},
  };
  // When a start is found, its comma is dropped too: "yesterday , he came" leaves two tokens of
  // four. When none is found the start prints "n" and no token is used up.
  for (const Case& c : cases) {
    onetokl t = toks(c.text);
    StartAdv a = s_start_adv(p, t);
    EXPECT_EQ(show_term(a.start), c.start) << c.text;
    EXPECT_EQ(a.rest.size(), c.rest) << c.text;
  }
}

// Arguments run up to a stop, which stays in rest, so args and rest add up to the token count. A
// full stop ends them only as the last token: "a b c ." splits 3 and 1, but "a . b" gives three
// arguments. "so" alone is an ordinary argument, while "so as to" stops at once.
TEST_F(HelperTest, CommandArguments) {
  struct Case {
    const char* text;
    std::size_t args, rest;
  } cases[] = {
      {"a b c .", 3, 1}, {"; a", 0, 2}, {"if a", 0, 2}, {"so a b", 3, 0},
      {"so as to a", 0, 4}, {"", 0, 0}, {"a . b", 3, 0},
  };
  for (const Case& c : cases) {
    onetokl t = toks(c.text);
    CommArg a = s_comm_arg(t);
    EXPECT_EQ(a.args.size(), c.args) << c.text;
    EXPECT_EQ(a.rest.size(), c.rest) << c.text;
  }
}

}  // namespace
}  // namespace kq::parser::testing::phrases
