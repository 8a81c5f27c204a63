// Passive and active forms, the agent walk, the wh rewrites, question
// variables and the is-a search. Trees are written in the term text syntax.
#include <gtest/gtest.h>

#include <string>

#include "parser/pred_form.h"
#include "parser/question_vars.h"
#include "parser/tense_voice.h"
#include "platform/facts/text_codec.h"

namespace kq::parser {
namespace {

// Text that does not parse is recorded as a failure but does not stop the test: the caller goes on
// with whatever v holds, so a later mismatch may merely follow from the text reported here.
template <class T>
T read(const std::string& text) {
  T v{};
  EXPECT_TRUE(facts::from_text(text, v)) << text;
  return v;
}
// Expected values are compared as term text where a test spells out the tree, so a failed check
// prints both trees in the syntax they were written in.
template <class T>
std::string show(const T& v) {
  return facts::to_text(v);
}

// Noun phrases: a one-item list n(ml(0, ll("", Item, n))).
std::string np1(const std::string& word, const std::string& det = "n",
                const std::string& part = "n([])") {
  // The word is written as both its surface and its base form, so this helper suits words that are
  // not inflected. Arguments are pasted in unquoted except for the word, so det and part must be
  // complete terms themselves.
  return "n(" + det + ",w(\"" + word + "\",\"" + word + "\"," + part + ",1),n)";
}
std::string list(const std::string& item) { return "n(ml(0,ll(\"\"," + item + ",n)))"; }
std::string pro(const std::string& w) { return np1(w, "n", "pro(\"pers\")"); }

const std::string kEaten = "w(\"eaten\",\"eat\",v([]),32773)";  // 0x8005
const std::string kEats = "w(\"eats\",\"eat\",v([]),5)";

// Builds a predicate with a single verb phrase and an empty separator, the shape the conversions
// accept. The slot between the direct and indirect object is fixed at n; a test that needs two
// verb phrases or another separator has to write out the whole term.
std::string pred(const std::string& verb, const std::string& dobj, const std::string& iobj,
                 int or_flag = 0, const std::string& mods = "n") {
  return "p(vp(ml(" + std::to_string(or_flag) + ",ll(\"\",vp(" + verb + "," + dobj + ",n," +
         iobj + "," + mods + "),n))))";
}
std::string by(const std::string& np) { return "p(\"by\"," + np + ")"; }
// The chain is passed in complete, with its separators and its closing n, so that tests can place
// phrases in any order and join them with "or" or "and".
std::string io(const std::string& chain, int or_flag = 0) {
  return "i(ml(" + std::to_string(or_flag) + "," + chain + "))";
}

// Passive to active moves two phrases: the subject becomes the direct object and the noun phrase
// after "by" becomes the subject. Going back must give the starting trees exactly, so nothing may
// be lost on the way.
TEST(PassiveForm, CakeEatenByJohnToActiveAndBack) {
  const auto subj = read<subjp>("s(" + list(np1("cake", "d(ml(0,ll(\"\",d1(ml(0,n),w(\"the\",\"the\",art(\"def\"),1)),n)))")) + ")");
  const auto passive =
      read<predp>(pred(kEaten, "n", io("ll(\"\"," + by(list(np1("john"))) + ",n)")));
  auto active = chk_pred_form_to_active(0, subj, passive);
  ASSERT_TRUE(active);
  EXPECT_EQ(show(active->first), "s(" + list(np1("john")) + ")");
  // The noun phrase moves whole, with its determiner "the". Once the agent has left, the indirect
  // object has no phrases and must be n, not an i(...) around an empty list.
  EXPECT_EQ(show(active->second), pred(kEaten, "d(" + show(*subj.as<subjp_s>().np) + ")", "n"));

  auto back = chk_pred_form_to_passive(0, active->first, active->second);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->first, subj);
  EXPECT_EQ(back->second, passive);
}

// A pronoun that changes its place must change its case too: "she" as subject becomes "her" as
// object, and "him" after "by" becomes "he". The way back has to undo both.
TEST(PassiveForm, PronounsChangeCaseBothWays) {
  const auto subj = read<subjp>("s(" + list(pro("she")) + ")");
  const auto passive = read<predp>(pred(kEaten, "n", io("ll(\"\"," + by(list(pro("him"))) + ",n)")));
  auto active = chk_pred_form_to_active(0, subj, passive);
  ASSERT_TRUE(active);
  EXPECT_EQ(show(active->first), "s(" + list(pro("he")) + ")");
  EXPECT_EQ(show(active->second), pred(kEaten, "d(" + list(pro("her")) + ")", "n"));
  // The flag is 1 here where the other round trips pass 0; a pair that can be converted gives its
  // result with either.
  auto back = chk_pred_form_to_passive(1, active->first, active->second);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->first, subj);
  EXPECT_EQ(back->second, passive);
}

// A missing agent is no obstacle. The cake still leaves the subject slot, which stays n, and on
// the way back an n subject must not produce a "by" phrase: the indirect object is n again.
TEST(PassiveForm, WithoutAgentTheActiveSubjectIsEmpty) {
  const auto subj = read<subjp>("s(" + list(np1("cake")) + ")");
  const auto passive = read<predp>(pred(kEaten, "n", "n"));
  auto active = chk_pred_form_to_active(0, subj, passive);
  ASSERT_TRUE(active);
  EXPECT_EQ(show(active->first), "n");
  auto back = chk_pred_form_to_passive(0, active->first, active->second);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->first, subj);
  EXPECT_EQ(back->second, passive);
}

// Pairs that are not converted: unchanged with flag 0, a failure with flag 1.
TEST(PassiveForm, UnconvertedPairs) {
  const std::string by_john = io("ll(\"\"," + by(list(np1("john"))) + ",n)");
  const std::string cake = "s(" + list(np1("cake")) + ")";
  struct Case {
    const char* why;
    std::string subj, pred;
  } cases[] = {
      {"active verb", cake, pred(kEats, "n", by_john)},
      {"direct object already there", cake, pred(kEaten, "d(" + list(np1("pie")) + ")", by_john)},
      {"two verb phrases", cake,
       "p(vp(ml(0,ll(\"and\",vp(" + kEaten + ",n,n,n,n),ll(\"\",vp(" + kEats + ",n,n,n,n),n)))))"},
      {"separator not empty", cake,
       "p(vp(ml(0,ll(\"and\",vp(" + kEaten + ",n,n," + by_john + ",n),n))))"},
      {"subject joined by or",
       "s(n(ml(1,ll(\"or\"," + np1("cake") + ",ll(\"\"," + np1("pie") + ",n)))))",
       pred(kEaten, "n", by_john)},
      {"named subject", "fs(\"X\"," + list(np1("cake")) + ")", pred(kEaten, "n", by_john)},
      {"named agent", cake, pred(kEaten, "n", io("ll(\"\"," + by("f(\"A\")") + ",n)"))},
      {"named indirect object", cake, pred(kEaten, "n", "f(\"Io\")")},
      {"no predicate", cake, "n"},
  };
  // Both halves are compared with the input because a refused pair must come back untouched, with
  // no phrase already moved. Flag 1 lets a caller tell such a pair from a converted one.
  for (const auto& c : cases) {
    const auto s = read<subjp>(c.subj);
    const auto p = read<predp>(c.pred);
    auto kept = chk_pred_form_to_active(0, s, p);
    ASSERT_TRUE(kept) << c.why;
    EXPECT_EQ(kept->first, s) << c.why;
    EXPECT_EQ(kept->second, p) << c.why;
    EXPECT_FALSE(chk_pred_form_to_active(1, s, p)) << c.why;
  }
}

TEST(AgentWalk, FirstByPhraseLeavesWithItsSeparator) {
  // in the kitchen, by John and with a fork
  const std::string kitchen = "p(\"in\"," + list(np1("kitchen")) + ")";
  const std::string fork = "p(\"with\"," + list(np1("fork")) + ")";
  const auto passive = read<indirobj>(io("ll(\"\"," + kitchen + ",ll(\"and\"," +
                                         by(list(np1("john"))) + ",ll(\"\"," + fork +
                                         ",ll(\"\"," + by(list(np1("mary"))) + ",n))))"));
  auto active = chk_by0_to_active(passive);
  ASSERT_TRUE(active);
  // The pair is the other way round from that of chk_pred_form_to_active: here the remaining
  // indirect object is first and the new subject second.
  EXPECT_EQ(show(active->second), "s(" + list(np1("john")) + ")");
  EXPECT_EQ(show(active->first), io("ll(\"\"," + kitchen + ",ll(\"\"," + fork + ",ll(\"\"," +
                                    by(list(np1("mary"))) + ",n)))"));
  // Back: the subject goes first, with the empty separator.
  auto again = chk_by0_to_passive(active->first, active->second);
  ASSERT_TRUE(again);
  // This is not the list the test began with. The active form keeps neither the agent's old place
  // after the kitchen nor its "and", so both are lost for good.
  EXPECT_EQ(show(*again), io("ll(\"\"," + by(list(np1("john"))) + ",ll(\"\"," + kitchen +
                             ",ll(\"\"," + fork + ",ll(\"\"," + by(list(np1("mary"))) +
                             ",n))))"));
}

// In an or-list the agent can leave from the head alone. Behind another phrase, or missing
// altogether, it makes the walk fail, whereas a list with or-flag 0 is searched further along.
TEST(AgentWalk, OrListsConvertOnlyWithTheAgentFirst) {
  const std::string kitchen = "p(\"in\"," + list(np1("kitchen")) + ")";
  const std::string john = by(list(np1("john")));
  auto first = chk_by0_to_active(
      read<indirobj>(io("ll(\"or\"," + john + ",ll(\"\"," + kitchen + ",n))", 1)));
  ASSERT_TRUE(first);
  // The or-flag stays 1 although a single phrase is left; the walk removes the link and does not
  // tidy the list.
  EXPECT_EQ(show(first->first), io("ll(\"\"," + kitchen + ",n)", 1));
  EXPECT_FALSE(chk_by0_to_active(
      read<indirobj>(io("ll(\"or\"," + kitchen + ",ll(\"\"," + john + ",n))", 1))));
  EXPECT_FALSE(chk_by0_to_active(read<indirobj>(io("ll(\"\"," + kitchen + ",n)", 1))));
  // The empty list with or-flag 0 gives no indirect object and no agent.
  auto empty = chk_by0_to_active(read<indirobj>(io("n")));
  ASSERT_TRUE(empty);
  EXPECT_EQ(show(empty->first), "n");
  EXPECT_EQ(show(empty->second), "n");
}

// The mark is the 0x8000 bit on a verb: 32773 is 32768 + 5, so kEaten and kEats differ in that bit
// of their numbers. The noun with 32773 shows that the bit without the verb part does not count.
TEST(PassiveMark, WordAndSentenceTests) {
  EXPECT_TRUE(chk_pred_form1(read<words1>(kEaten)));
  EXPECT_FALSE(chk_pred_form1(read<words1>(kEats)));
  EXPECT_FALSE(chk_pred_form1(read<words1>("w(\"x\",\"x\",n([]),32773)")));
  // Only the first verb of the predicate decides.
  const std::string two = "p(vp(ml(0,ll(\"and\",vp(" + kEats + ",n,n,n,n),ll(\"\",vp(" + kEaten +
                          ",n,n,n,n),n)))))";
  EXPECT_FALSE(chk_p_v(read<sent>("s(n,n," + two + ",s(\"n\"))")));
  EXPECT_TRUE(chk_p_v(read<sent>("s(n,n," + pred(kEaten, "n", "n") + ",s(\"n\"))")));
  EXPECT_FALSE(chk_p_v(read<sent>("s(n,n,n,s(\"n\"))")));
}

// The name is put in as subject when the preposition is "by" and the indirect object is empty.
// With "to", or with "to Mary" already there, the subject comes back as it was.
TEST(ByWhom, SubjectBecomesTheAskedName) {
  const auto subj = read<subjp>("n");
  const auto p = read<predp>(pred(kEaten, "d(" + list(np1("cake")) + ")", "n"));
  EXPECT_EQ(show(chk_pred_form2("by", "Whom", subj, p).first), "f(\"Whom\")");
  EXPECT_EQ(show(chk_pred_form2("to", "Whom", subj, p).first), "n");
  const auto with_io =
      read<predp>(pred(kEaten, "n", io("ll(\"\",p(\"to\"," + list(np1("mary")) + "),n)")));
  EXPECT_EQ(show(chk_pred_form2("by", "Whom", subj, with_io).first), "n");
}

// The three rewrites share a pattern: an empty phrase becomes a bare name, a list is kept under a
// name, and a phrase that is already a name, or an or-list of verb phrases, is refused.
TEST(WhRewrites, SetAmSetPredpSetDet) {
  EXPECT_EQ(show(*set_am("t", read<adv_m>("n"))), "f(\"Advm\")");
  const std::string two = "a(ml(0,ll(\"\",a(a(w(\"here\",\"here\",adv([]),1)),\"p\"),ll(\"\",a(a(w(\"now\",\"now\",adv([]),1)),\"t\"),n))))";
  // The asked modifier goes in front as a new link carrying the kind "t", and the two old
  // modifiers follow in their order. The existing "now" of the same kind is not replaced.
  EXPECT_EQ(show(*set_am("t", read<adv_m>(two))),
            "fa(\"Advm\",ml(0,ll(\"\",fa(\"Advm1\",f(\"Advm2\"),\"t\"),ll(\"\",a(a(w(\"here\",\"here\",adv([]),1)),\"p\"),ll(\"\",a(a(w(\"now\",\"now\",adv([]),1)),\"t\"),n)))))");
  EXPECT_FALSE(set_am("t", read<adv_m>("f(\"X\")")));

  EXPECT_EQ(show(*set_predp("", read<predp>("n"))), "f(\"Predp\")");
  // The verb phrase keeps its link, but its slots are emptied, the verb "eats" included.
  EXPECT_EQ(show(*set_predp("Does", read<predp>(pred(kEats, "n", "n")))),
            "fp(\"Does\",vp(ml(0,ll(\"\",vp(n,n,n,n,n),n))))");
  EXPECT_FALSE(set_predp("Does", read<predp>(pred(kEats, "n", "n", 1))));

  EXPECT_EQ(show(*set_det("Many", read<determ>("n"))), "f(\"Many\")");
  // An empty name falls back to "Determ", and the new first link is then "Determ1".
  EXPECT_EQ(show(*set_det("", read<determ>("d(ml(0,ll(\"\",d1(ml(0,n),w(\"red\",\"red\",adj([]),1)),n)))"))),
            "fd(\"Determ\",ml(0,ll(\"\",f(\"Determ1\"),ll(\"\",d1(ml(0,n),w(\"red\",\"red\",adj([]),1)),n))))");
  EXPECT_FALSE(set_det("Many", read<determ>("f(\"X\")")));
}

// Variable names have their first letter lowered: "Determ" gives "determ", while "1X" has no
// letter in front and keeps its capital. An empty name gives no result. take_det_var2 returns the
// name as written.
TEST(QuestionVars, NamesAndNumbers) {
  EXPECT_EQ(varname_str("Determ"), "determ");
  EXPECT_EQ(varname_str("W"), "w");
  EXPECT_EQ(varname_str("x1"), "x1");
  EXPECT_EQ(varname_str("1X"), "1X");
  EXPECT_FALSE(varname_str(""));
  EXPECT_EQ(take_det_var(read<determ>("f(\"Determ\")")), "determ");
  EXPECT_EQ(take_det_var2(read<determ>("f(\"Determ\")")), "Determ");
  EXPECT_EQ(take_pp_var(read<predp>("f(\"Predp\")")), "predp");
  EXPECT_FALSE(take_pp_var(read<predp>(pred(kEats, "n", "n"))));
  EXPECT_EQ(take_do_var(read<dirobj>("fd(\"What\"," + list(np1("x")) + ")")), "what");
  EXPECT_EQ(is_num(read<words1>("i(3)")), 3.0);
  EXPECT_EQ(is_num(read<words1>("r(2.5)")), 2.5);
  // This is a result of 0, not the absence of one: the 7 inside is not counted, yet the term still
  // passes as a number, unlike "big" below.
  EXPECT_EQ(is_num(read<words1>("e(i(7))")), 0.0);
  // a number word counts its number
  EXPECT_EQ(is_num(read<words1>("w(\"three\",\"three\",adj([]),1)")), 3.0);
  EXPECT_EQ(is_num(read<words1>("w(\"twenty\",\"twenty\",n([]),1)")), 20.0);
  EXPECT_FALSE(is_num(read<words1>("w(\"big\",\"big\",adj([]),1)")));
}

// The code "sa" asks for an amount in the subject, but for a passive verb the search goes to the
// direct object. The name comes back with its capital, as "Many".
TEST(QuestionVars, AmountVariableFollowsThePassiveSwap) {
  const std::string many = list(np1("apples", "f(\"Many\")"));
  const std::string plain = list(np1("john"));
  // how many apples were eaten: the apples are stored as the direct object.
  const auto passive = read<sent>("s(n,s(" + plain + ")," + pred(kEaten, "d(" + many + ")", "n") +
                                  ",q(\"sa\"))");
  EXPECT_EQ(take_det_var1("sa", passive), "Many");
  EXPECT_FALSE(take_det_var1("doa", passive));
  const auto passive_subject = read<sent>("s(n,s(" + many + ")," +
                                          pred(kEaten, "d(" + plain + ")", "n") + ",q(\"sa\"))");
  EXPECT_FALSE(take_det_var1("sa", passive_subject));  // the subject is not looked at
  const auto active = read<sent>("s(n,s(" + plain + ")," + pred(kEats, "d(" + many + ")", "n") +
                                 ",q(\"doa\"))");
  EXPECT_EQ(take_det_var1("doa", active), "Many");
  const auto io_q = read<sent>("s(n,s(" + plain + ")," +
                               pred(kEats, "n", io("ll(\"\",p(\"with\"," + many + "),n)")) +
                               ",q(\"ioa\"))");
  // The determiner is found inside the noun phrase that follows the preposition.
  EXPECT_EQ(take_det_var1("ioa", io_q), "Many");
  EXPECT_FALSE(take_det_var1("sp", io_q));
}

TEST(IsA, SynonymsClassesAndTheOneWalk) {
  RelationFacts rel;
  rel.eq0_facts = {{"a", "b"}};
  EXPECT_FALSE(is_a1(rel, "a", "z"));  // b only leads back to a
  rel.is0_facts = {{"b", "z"}};
  EXPECT_TRUE(is_a1(rel, "a", "z"));
  EXPECT_TRUE(is_a1(rel, "b", "a"));  // eq0 read in either order

  // With a synonym the word's own classes are not tried.
  RelationFacts dog;
  dog.eq0_facts = {{"dog", "hound"}};
  dog.is0_facts = {{"dog", "animal"}, {"animal", "creature"}};
  // The walk goes from dog to its synonym hound. Hound has no class and no synonym but dog, where
  // the walk came from, so it ends without ever reaching animal.
  EXPECT_FALSE(is_a1(dog, "dog", "creature"));
  EXPECT_TRUE(is_a1(dog, "hound", "creature"));  // hound -> dog (previous) -> animal
}

// Refusing to step straight back is not enough for these rings of three and four words, since each
// step leads to a new word. That the calls return at all is part of the check.
TEST(IsA, EndsOnCyclesOfAnyLength) {
  RelationFacts syn;
  syn.eq0_facts = {{"a", "b"}, {"b", "c"}, {"c", "a"}};
  EXPECT_FALSE(is_a1(syn, "a", "z"));
  RelationFacts classes;
  classes.is0_facts = {{"a", "b"}, {"b", "c"}, {"c", "d"}, {"d", "a"}};
  EXPECT_FALSE(is_a1(classes, "a", "z"));
  // The ring does not hide what lies on it: a leads to b, then c, then d, before the walk would
  // come round to a.
  EXPECT_TRUE(is_a1(classes, "a", "d"));
}

}  // namespace
}  // namespace kq::parser
