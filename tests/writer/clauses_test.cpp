// Relative and subordinate clauses, and the passive order.

#include "fixture.h"

namespace kq::writer::testing {
namespace {

// Checks how clauses are written, and how a verb marked as passive swaps the roles around it.
// Small trees are built with the fixture's builders and passed to write_relcl or write_subcla1
// with an empty start text, so each expected text begins with the blank that precedes a word. The
// passive tests first go through write_subcla1, then call chk_pred_form directly to see the
// rearranged subject and predicate before they are written. std::nullopt means that the tree has
// no written form.
subjp S(const char* pronoun) { return Subj(NP(Pro(pronoun))); }
predp Bought() { return PredVerb(V("bought", "buy", 2)); }
const determ kThe = Det(N("the"));

TEST_F(WriterTest, RelativeClauses) {
  // The connective is stored with the clause before it, so "and" sits in the first pair of the
  // two-clause row. A closed list ends in "|". In the last row the failure is that of the whole
  // list, and the first clause, which can be written, is not returned.
  const std::pair<relcl, std::optional<std::string>> cases[] = {
      {relcl{nil{}}, ""},
      {Rel({{SC("which", S("he"), Bought()), ""}}), " which he bought"},
      {Rel({{SC("which", S("he"), Bought()), "and"}, {SC("which", S("she"), PredVerb(V("read", "read", 2))), ""}}),
       " which he bought and which she read"},
      {Rel({{SC("which", S("he"), Bought()), ""}}, true), " which he bought|"},
      {relcl{prep_phrase{"of", NP(N("house"), kThe)}}, " of the house"},
      {relcl{prep_phrase{"of", nounp{named{"X"}}}}, std::nullopt},
      {relcl{relcl_r{"who", verbp1{VP(V("likes", "like", 5), Obj(NP(N("apples"))))}}}, " who likes apples"},
      // Written as a predicate: the negation of a finite verb.
      {relcl{relcl_r{"who", verbp1{verbp1_no{"does", verbp1{VP(V("like", "like", 1))}}}}}, " who does not like"},
      {Rel({{SC("which", S("he"), Bought()), ""}, {SC("which", S("he"), predp{predp_p{verbp{named{"V"}}}}), ""},
            {SC("which", S("he"), Pred(verbp1{VP(words1_i{1})})), ""}}),
       std::nullopt},
  };
  for (const auto& [r, want] : cases) EXPECT_EQ(write_relcl(s, "", r), want) << want.value_or("-");
  // The end mark replaces the last character of the text so far, and an empty text has none to
  // give up.
  EXPECT_EQ(write_subclallist1(s, "", llsubclas{nil1{}}), std::nullopt);
}

TEST_F(WriterTest, SubordinateClauses) {
  const predp likes_apples = Pred(verbp1{VP(V("likes", "like", 5), Obj(NP(N("apples"))))});
  const adv_m1 yesterday = AdvA(Adv("yesterday"), "t");
  const predp came = PredVerb(V("came", "come", 2));
  // SC1 puts its clause in parentheses. A subject loses its leading blank there, "(he likes", but
  // with an empty subject the predicate's blank stays, "( likes". A start adverbial built with
  // AdvA is written before the subject, while one built with AdvAp makes the clause fail.
  const std::pair<subcla1, std::optional<std::string>> cases[] = {
      {SC1("that", S("he"), likes_apples), " that (he likes apples)"},
      {SC("when", S("he"), came, yesterday), " when yesterday, he came"},
      {SC1("who", subjp{nil{}}, likes_apples), " who ( likes apples)"},
      {SC1("that", S("he"), came, yesterday), " that ( yesterday,he came)"},
      {SC("when", S("he"), came, AdvAp(Adv("often"))), std::nullopt},
  };
  for (const auto& [c, want] : cases) EXPECT_EQ(write_subcla1(s, "", c), want) << want.value_or("-");
  flags.write_q = 1;
  // In question mode a subject that is just a name writes nothing, so the text equals that of the
  // empty subject above.
  EXPECT_EQ(write_subcla1(s, "", SC1("who", subjp{named{"Who"}}, likes_apples)), " who ( likes apples)");
}

// The man ate the apple, stored with a passive-marked verb.
subcla1 PassiveClause(subjp subj, dirobj obj, indirobj io = indirobj{nil{}}) {
  // Subject and object are stored in their active places; turning them round is the writer's job.
  // The 32768 added to the form number marks the passive, and the remaining 5 picks "is" from the
  // forms of "be".
  return SC("that", std::move(subj), Pred(verbp1{VP(V("eaten", "eat", 32768 + 5), std::move(obj), adv_m{nil{}}, std::move(io))}));
}

TEST_F(WriterTest, PassiveClausesAreWrittenInPassiveOrder) {
  const subjp the_man = Subj(NP(N("man"), kThe));
  const dirobj the_apple = Obj(NP(N("apple"), kThe));
  // Pronouns change case with their role: stored "i" becomes "by me" and stored "him" becomes
  // "he". Without a subject the "by" phrase is dropped, and without an object nothing stands
  // before "is". A direct object that is just a name still turns, unlike such a subject or
  // indirect object.
  const std::pair<subcla1, std::optional<std::string>> cases[] = {
      {PassiveClause(the_man, the_apple), " that the apple is eaten by the man"},
      {PassiveClause(S("i"), Obj(NP(Pro("him")))), " that he is eaten by me"},
      {PassiveClause(S("they"), Obj(NP(Pro("them")))), " that they is eaten by them"},
      {PassiveClause(subjp{nil{}}, the_apple), " that the apple is eaten"},
      {PassiveClause(the_man, dirobj{nil{}}), " that is eaten by the man"},
      {PassiveClause(the_man, dirobj{named{"What"}}), " that What is eaten by the man"},
      {PassiveClause(the_man, the_apple, IObj({{PP("in", NP(N("garden"), kThe)), ""}})),
       " that the apple is eaten by the man, in the garden"},
      // Forms the rule does not turn keep their stored roles.
      {PassiveClause(the_man, Obj(nounp_n{nplist({{NP1(N("apple")), "or"}, {NP1(N("pear")), ""}})})),
       " that the man is eaten apple or pear"},
      {PassiveClause(the_man, Obj(nounp_n{nplist({{NP1(N("apple")), ""}}, true)})),
       " that the man is eaten apple|"},
      {PassiveClause(subjp{named{"Who"}}, the_apple), " that Who is eaten the apple"},
      {PassiveClause(the_man, the_apple, indirobj{named{"Io"}}), " that the man is eaten the apple Io"},
  };
  for (const auto& [c, want] : cases) EXPECT_EQ(write_subcla1(s, "", c), want) << want.value_or("-");
}

TEST_F(WriterTest, PassiveOrderWithFlagOneFailsWhereItDoesNotApply) {
  const subjp the_man = Subj(NP(N("man")));
  const predp active = Pred(verbp1{VP(V("ate", "eat", 2), Obj(NP(N("apple"))))});
  // The first parameter decides what happens when the rule does not apply: 1 gives std::nullopt, 0
  // returns the subject and predicate unchanged.
  EXPECT_EQ(chk_pred_form(1, the_man, active), std::nullopt);
  auto same = chk_pred_form(0, the_man, active);
  // Stops the test here, since the lines below read through the optional.
  ASSERT_TRUE(same);
  EXPECT_EQ(same->first, the_man);
  EXPECT_EQ(same->second, active);

  // Both verbs carry the passive mark, yet a predicate of two coordinated verb phrases is not
  // turned.
  const predp two = Pred({{verbp1{VP(V("eaten", "eat", 32768 + 5))}, "and"}, {verbp1{VP(V("eaten", "eat", 32768 + 5))}, ""}});
  EXPECT_EQ(chk_pred_form(1, the_man, two), std::nullopt);

  // 32768 + 7 selects "are". The object "us" becomes the subject "we", and the subject "we"
  // returns as "by us".
  auto turned = chk_pred_form(1, S("we"), Pred(verbp1{VP(V("seen", "see", 32768 + 7), Obj(NP(Pro("us"))))}));
  ASSERT_TRUE(turned);
  EXPECT_EQ(write_subjp(s, "", turned->first), " we");
  EXPECT_EQ(write_predp(s, "", turned->second), " are seen by us");
}

}  // namespace
}  // namespace kq::writer::testing
