// Whole sentences: statements, calls, commands, placeholders, stored parts,
// and what the sentence writer does to the two flags.

#include "sentence_fixture.h"

namespace kq::writer::testing {
namespace {

using terms::st::a;
using terms::st::c;
using terms::st::i;
using terms::st::r;

using terms::st::v;

struct SentCase {
  const char* name;
  sent in;
  Text out;
};

// The rows share one fixture object, so each starts with the flags the row before it left behind.
// Their order has no effect on the results because the writer clears the modal flag at each
// sentence and leaves question mode again. A row that breaks this can show up as a failure in the
// row after it.
TEST_F(SentenceTest, SentencesOfEveryKind) {
  // The arguments are the form, the base and the form code. Statements write the form "goes" as it
  // stands. The yes/no question turns code 5 into "does" in front of the subject and writes the
  // base "go" after it.
  const predp goes = VerbMods(V("goes", "go", 5), Home());
  // A minimal clause that only fills the rule and compound rows. Both give a fixed placeholder
  // text, so nothing of the clause appears in the output.
  const cla clause = cla{cla_fun{"time", {}}};
  const SentCase cases[] = {
      {"statement", Sent(John(), goes, Stat()), " John goes home."},
      {"exclamation", Sent(John(), goes, senttype_s{"e"}), " John goes home!"},
      {"imperative", Sent(subjp{nil{}}, VerbMods(V("go", "go", 1), Home()), senttype_o{}),
       " go home."},
      {"other statement code", Sent(John(), goes, senttype_s{"q"}), std::nullopt},
      {"start adverbial", Sent(John(), goes, Stat(), AdvA(Adv("Today"), "t")),
       " Today, John goes home."},
      {"start adverbial without a form", Sent(John(), goes, Stat(), adv_m1{named{"A"}}),
       std::nullopt},
      {"yes/no question", Sent(John(), goes, Q("g")), " does John go home?"},
      {"question with no question form", Sent(John(), PredVerb(words1{named{"X"}}), Q("g")),
       std::nullopt},
      {"true", sent_l{a("true")}, " true"},
      {"other expression", sent_l{c("=", {i(1), i(1)})}, std::nullopt},
      {"call", sent_fun{"sum", {i(1), r(2.5)}}, " #sum( 1, 2.5)"},
      {"call without arguments", sent_fun{"time", {}}, " #time()"},
      {"predicate call", sent_pred{"likes", {v("X"), terms::st::s("tea")}}, " _likes( X, \"tea\")"},
      {"command", sent_comm{"stop", sent{nil{}}}, " stop:"},
      {"command with a sentence", sent_comm{"tell", Sent(John(), goes, Stat())},
       " tell: John goes home."},
      {"command with a question", sent_comm{"ask", Sent(John(), goes, Q("g"))},
       " ask: does John go home?"},
      {"command with tokens",
       sent_comm1{"say", {lexicon::onetok_t{"a"}, lexicon::onetok_comma{}, lexicon::onetok_t{"b"}}},
       " say: a, ,, b."},
      {"command with no tokens", sent_comm1{"say", {}}, " say:."},
      {"command with a call token", sent_comm1{"say", {lexicon::onetok_fun{"f", {}}}}, std::nullopt},
      {"assignment", sent_comm2{":=", {v("X"), i(3)}}, " :=: X, 3."},
      {"stored-term command without arguments", sent_comm2{"go", {}}, " go:."},
      {"rule", sent_c{clause, {clause, clause}}, " <Rule>"},
      {"compound sentence", sent_b{{clause}}, " <Compound sentence>"},
      {"empty", sent{nil{}}, std::nullopt},
  };
  // The whole optional is compared, so a row that wants no text also fails when an empty string
  // comes back.
  for (const auto& x : cases) EXPECT_EQ(sentence(x.in), x.out) << x.name;
}

// The written sentence brings its own leading blank, so the caller's start text needs none at its
// end: "A:" and " John goes home." join with one blank. The placeholder for a rule follows the
// same convention.
TEST_F(SentenceTest, StartTextStaysInFront) {
  EXPECT_EQ(sentence(Sent(John(), VerbMods(V("goes", "go", 5), Home()), Stat()), "A:"),
            "A: John goes home.");
  EXPECT_EQ(sentence(sent_c{cla{cla_fun{"f", {}}}, {}}, "x"), "x <Rule>");
}

// The code 0x8005 is 32768 + 5: the high bit marks the passive and the remaining 5 picks "is" as
// the form of "be". The object moves to the front, and the subject "he" comes last as "by him",
// changing its case as well as its place.
TEST_F(SentenceTest, PassiveStatementInPassiveOrder) {
  // Stored with the agent as subject and the patient as direct object.
  const predp read = Pred(verbp1{VP(V("read", "read", 0x8005), Obj(NP(N("book"), Det(N("the")))))});
  EXPECT_EQ(sentence(Sent(Subj(NP(Pro("he"))), read, Stat())), " the book is read by him.");
}

TEST_F(SentenceTest, ModalFlagClearedAtEverySentence) {
  // The count starts at 2 so that taking away a single mark would leave 1 and fail the check. The
  // clearing must also happen for an empty sentence, which gives no text.
  flags.modal_do = 2;
  EXPECT_EQ(sentence(sent{nil{}}), std::nullopt);
  EXPECT_EQ(flags.modal_do, 0);

  // A modal question leaves one behind; the next sentence starts without it.
  const predp can = Pred(verbp1{VP(V("can", "can", 1), Obj(NP(nounp1{VP(V("swim", "swim", 0))})))});
  EXPECT_EQ(sentence(Sent(John(), can, Q("g"))), " can John swim?");
  EXPECT_EQ(flags.modal_do, 1);
  // Left set, the empty verb of the next statement would read " do".
  EXPECT_EQ(sentence(Sent(John(), PredVerb(words1{nil{}}), Stat())), " John.");
  // The flag went to zero by the clearing at the start of the statement, not by being used up: the
  // empty verb would have written " do" had it still found the flag.
  EXPECT_EQ(flags.modal_do, 0);
}

TEST_F(SentenceTest, QuestionModeOnlyWhileAWhQuestionIsWritten) {
  // A yes/no question never enters it.
  EXPECT_TRUE(sentence(Sent(John(), VerbMods(V("goes", "go", 5), Home()), Q("g"))));
  // The write_q_added counter only grows, so it can tell a mode that was never entered from one
  // that was entered and left. In both cases write_q itself reads 0.
  EXPECT_EQ(flags.write_q_added, 0);

  // Written, not written, unknown code: entered and left.
  const predp lives = VerbMods(V("lives", "live", 5), Here());
  // The named subject "Who" marks the slot the question asks about. It is not written from its
  // name: the question word comes first in lower case and the predicate follows directly.
  EXPECT_EQ(sentence(Sent(subjp{named{"Who"}}, lives, Q("sp"))), " who lives here?");
  // Here the subject slot is already filled with John, so code "sp" has nothing to ask for and the
  // sentence gives no text.
  EXPECT_EQ(sentence(Sent(John(), lives, Q("sp"))), std::nullopt);
  EXPECT_EQ(sentence(Sent(John(), lives, Q("zz"))), std::nullopt);
  // One entry for each of the three questions, although two gave no text. The mode is entered even
  // for the unknown code "zz", so the failing paths have to leave it as well.
  EXPECT_EQ(flags.write_q_added, 3);
  EXPECT_EQ(flags.write_q, 0);

  // Also when an error passes through.
  const predp unbound = VerbMods(V("lives", "live", 5),
                                 Mods({{AdvA(words1{words1_e{a("unbound")}}, "p"), ""}}));
  EXPECT_THROW(sentence(Sent(subjp{named{"Who"}}, unbound, Q("sp"))), RunError);
  // A flag left set by the error would make the next sentence drop its named parts, far from the
  // place that raised it.
  EXPECT_EQ(flags.write_q, 0);
}

// A stored part is written by the writer of its own kind, and the leading blank stays on the
// result. The full stop comes only with the whole sentence: "goes" as a predicate ends without
// one.
TEST_F(SentenceTest, StoredParts) {
  using namespace terms;
  const nounp book = NP(N("book"), Det(N("the")));
  struct PartCase {
    const char* name;
    stkind in;
    Text out;
  };
  const PartCase cases[] = {
      {"sentence", stkind_stsent{Sent(John(), PredVerb(V("goes", "go", 5)), Stat())}, " John goes."},
      {"subject", stkind_stsubjp{John()}, " John"},
      {"predicate", stkind_stpredp{PredVerb(V("goes", "go", 5))}, " goes"},
      {"direct object", stkind_stdirobj{Obj(book)}, " the book"},
      {"indirect object", stkind_stindirobj{IObj({{PP("to", NP(N("Mary"))), ""}})}, " to Mary"},
      // Every modifier, the ones before the verb too.
      {"modifiers", stkind_stadv_m{Mods({{AdvAp(Adv("often")), ""}, {AdvA(Adv("here"), "p"), ""}})},
       " often, here"},
      {"noun phrase", stkind_stnounp{book}, " the book"},
      {"determiner", stkind_stdeterm{Det(N("the"))}, " the"},
      {"plain text word", stkind_stword{words1{words1_s{"abc"}}}, " abc"},
      {"dictionary word", stkind_stword{N("book")}, " book"},
      {"number word", stkind_stword{words1{words1_i{3}}}, " 3"},
      {"word without a form", stkind_stword{words1{words1_fun{"f", {}}}}, std::nullopt},
      {"sentence without a form", stkind_stsent{sent{nil{}}}, std::nullopt},
  };
  for (const auto& x : cases) EXPECT_EQ(write_sentterm(s, "", x.in), x.out) << x.name;
}

}  // namespace
}  // namespace kq::writer::testing
