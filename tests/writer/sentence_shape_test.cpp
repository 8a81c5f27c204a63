// Whole simple sentences in the shape the parser builds them, written part
// by part as the sentence writer does: start adverbial, subject, predicate.

#include "fixture.h"

namespace kq::writer::testing {
namespace {

std::optional<std::string> sentence(const Services& s, const adv_m1& adv, const subjp& subj,
                                    const predp& pred) {
  auto t = write_start_adv(s, "", adv);
  if (t) t = write_subjp(s, std::move(*t), subj);
  if (t) t = write_predp(s, std::move(*t), pred);
  return t;
}

TEST_F(WriterTest, SentencesInTheParsersShape) {
  const determ the = Det(N("the"));
  // Yesterday, Tom gave the book to Mary and Ann.
  const predp gave = Pred(verbp1{VP(V("gave", "give", 2), Obj(NP(N("book"), the)), adv_m{nil{}},
                                    IObj({{PP("to", nounp_n{nplist({{NP1(N("Mary")), "and"}, {NP1(N("Ann")), ""}})}), ""}}),
                                    adv_m{nil{}})});
  EXPECT_EQ(sentence(s, AdvA(Adv("Yesterday"), "t"), Subj(NP(N("Tom"))), gave),
            " Yesterday, Tom gave the book to Mary and Ann");

  // The cat which he bought does not often sleep here.
  const nounp cat = NP(NP1(N("cat"), the, Rel({{SC("which", He(), PredVerb(V("bought", "buy", 2))), ""}})));
  const predp sleeps = Pred(verbp1{verbp1_no{
      "does", verbp1{VP(V("sleep", "sleep", 1), dirobj{nil{}}, Mods({{AdvAp(Adv("often")), ""}}), indirobj{nil{}},
                        Mods({{AdvA(Adv("here"), "p"), ""}}))}}});
  EXPECT_EQ(sentence(s, adv_m1{nil{}}, Subj(cat), sleeps),
            " the cat which he bought does not often sleep here");

  // Who can swim? A question for the subject: the named subject one level
  // down, written in question mode without it.
  const predp can_swim = Pred(verbp1{VP(V("can", "can", 1), Obj(NP(nounp1{VP(V("swim", "swim", 0))})))});
  flags.write_q = 1;
  EXPECT_EQ(sentence(s, adv_m1{nil{}}, Subj(nounp{named{"Who"}}), can_swim), " can swim");
}

}  // namespace
}  // namespace kq::writer::testing
