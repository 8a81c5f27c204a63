// Yes/no questions and wh-questions, through write_sent as the callers use
// them.

#include "sentence_fixture.h"

namespace kq::writer::testing {
namespace {

// Tests how statements stored in their normal order are turned into questions. Each row pairs a
// whole sentence with its expected text, or with std::nullopt when the question cannot be formed.
// For a yes/no question, code "g", an auxiliary goes in front of the subject. For a wh-question
// the code tells which part is asked for; that part is normally marked in the tree by a name in
// place of its content, and a question word such as "who", "what" or "how many" opens the
// sentence.
struct QCase {
  const char* name;
  sent in;
  Text out;
};

const determ kTheDet = Det(N("the"));
const adv_m kNoMods{nil{}};
const indirobj kNoIObj{nil{}};

subjp They() { return Subj(NP(Pro("they"))); }
// The manner slot is left empty, so adverbials given here land in mods, after the objects.
predp VerbObj(words1 v, dirobj d, indirobj i = indirobj{nil{}}, adv_m mods = adv_m{nil{}}) {
  return Pred(verbp1{VP(std::move(v), std::move(d), adv_m{nil{}}, std::move(i), std::move(mods))});
}
predp VerbIObj(words1 v, indirobj i) { return VerbObj(std::move(v), dirobj{nil{}}, std::move(i)); }
// One prepositional phrase as an indirect object.
indirobj To(std::string prep, nounp np) { return IObj({{PP(std::move(prep), std::move(np)), ""}}); }

TEST_F(SentenceTest, YesNoQuestions) {
  // The main verb is the modal's object, a verb phrase in a noun's place. It is written without
  // "tu" here: " can John swim?".
  const predp can_swim = Pred(verbp1{VP(V("can", "can", 1), Obj(NP(nounp1{VP(V("swim", "swim", 0))})))});
  // Neither verb can lend the question its auxiliary alone, so the row that uses this expects
  // std::nullopt.
  const predp two_verbs = Pred({{verbp1{VP(V("sings", "sing", 5))}, "and"}, {verbp1{VP(V("dances", "dance", 5))}, ""}});
  // The form number picks the auxiliary. "goes" has 5, which gives "does", and the verb falls back
  // to its base "go"; "went" has 2, which gives "did"; 10 gives "will". Number 6 has no form of
  // "do", so the question fails. The future is decided before the modal, hence " will John can?".
  // A form of "be" moves as it is written, without help from "do".
  const QCase cases[] = {
      {"do, third person", Sent(John(), VerbMods(V("goes", "go", 5), Home()), Q("g")), " does John go home?"},
      {"do, base form", Sent(They(), VerbMods(V("go", "go", 1), Home()), Q("g")), " do they go home?"},
      {"do, past", Sent(John(), VerbMods(V("went", "go", 2), Home()), Q("g")), " did John go home?"},
      {"do, form without a form of do", Sent(John(), PredVerb(V("gone", "go", 6)), Q("g")), std::nullopt},
      {"future", Sent(John(), VerbMods(V("go", "go", 10), Home()), Q("g")), " will John go home?"},
      {"future after a start adverbial", Sent(John(), PredVerb(V("go", "go", 10)), Q("g"), AdvA(Adv("Tomorrow"), "t")),
       " will Tomorrow, John go?"},
      {"modal", Sent(John(), can_swim, Q("g")), " can John swim?"},
      {"modal in the future goes by the future", Sent(John(), PredVerb(V("can", "can", 10)), Q("g")), " will John can?"},
      {"be, as written", Sent(They(), VerbMods(V("were", "be", 9), Here()), Q("g")), " were they here?"},
      {"be with an object", Sent(John(), VerbObj(V("is", "be", 5), Obj(NP(N("teacher"), Det(N("a"))))), Q("g")),
       " is John a teacher?"},
      {"two verb phrases", Sent(John(), two_verbs, Q("g")), std::nullopt},
      {"negated verb phrase", Sent(John(), Pred(verbp1{verbp1_no{"does", verbp1{VP(V("go", "go", 1))}}}), Q("g")),
       std::nullopt},
      {"verb slot a name", Sent(John(), PredVerb(words1{named{"V"}}), Q("g")), std::nullopt},
      {"start adverbial without a form", Sent(John(), PredVerb(V("goes", "go", 5)), Q("g"), adv_m1{named{"A"}}),
       std::nullopt},
  };
  for (const auto& x : cases) EXPECT_EQ(sentence(x.in), x.out) << x.name;
}

TEST_F(SentenceTest, PassiveYesNoQuestionMovesTheAuxiliary) {
  // Stored: John reads the book, the verb marked passive with "is".
  auto read = [](adv_m manner) {
    // 0x8005 is 32768 + 5, the passive mark with form 5, "is".
    return Pred(verbp1{VP(V("read", "read", 0x8005), Obj(NP(N("book"), kTheDet)), std::move(manner))});
  };
  // The roles are turned first, giving "the book is read by John", and "is" then moves to the
  // front.
  EXPECT_EQ(sentence(Sent(John(), read(kNoMods), Q("g"))), " is the book read by John?");
  // An adverb before the verb stays behind the subject.
  EXPECT_EQ(sentence(Sent(John(), read(Mods({{AdvAp(Adv("often")), ""}})), Q("g"))),
            " is the book often read by John?");
  // The start adverbial lands between the auxiliary and the subject, followed by its comma.
  EXPECT_EQ(sentence(Sent(John(), read(kNoMods), Q("g"), AdvA(Adv("Today"), "t"))),
            " is Today, the book read by John?");
  // With no form of "be" in the dictionary the first word goes in front.
  forms.has_be = false;
  EXPECT_EQ(sentence(Sent(John(), read(kNoMods), Q("g"))), " read the book by John?");
}

TEST_F(SentenceTest, WhQuestions) {
  const predp lives_here = VerbMods(V("lives", "live", 5), Here());
  const predp went_asked = VerbMods(V("went", "go", 2), AskedAdv());
  // Both the indirect object and its one prepositional phrase have a name and a value. The
  // question keeps the preposition "to" from the value and puts "whom" in place of "x".
  const predp gave_book = VerbObj(V("gave", "give", 2), Obj(NP(N("book"), kTheDet)),
                                  indirobj_fi{"Whom", prepp{mlist<llprepp>(Items<prepp1>{
                                                          {prepp1_fp{"Who1", prepp1{PP("to", NP(N("x")))}}, ""}})}});
  // The asked amount is in the first of two coordinated nouns, which is not accepted as the
  // subject of a "how many" question.
  const nounps apples_and_pears = nplist({{NP1(N("apples"), determ{named{"Many"}}), "and"}, {NP1(N("pears")), ""}});
  // The codes differ in the part they ask for and how much of it moves. "do" moves the object
  // alone, "what does John read?", while "dod" and "doa" take its noun along, "what book", "how
  // many books". With "iod" and "ioa" the preposition goes in front as well. In the passive row
  // the stored object is the name, and it answers to the subject code "sp" because the roles are
  // turned before the question is formed. For "pp" the predicate's name, in lower case, serves as
  // the auxiliary. A start adverbial is dropped here, though yes/no questions keep it.
  const QCase cases[] = {
      {"subject", Sent(subjp{named{"Who"}}, lives_here, Q("sp")), " who lives here?"},
      {"subject of a passive",
       Sent(John(), VerbObj(V("read", "read", 0x8005), dirobj{named{"What"}}), Q("sp")), " what is read by John?"},
      {"subject not a name", Sent(John(), lives_here, Q("sp")), std::nullopt},
      {"subject's determiner",
       Sent(Subj(NP(N("book"), determ{named{"Determ"}})), VerbMods(V("is", "be", 5), Here()), Q("sd")),
       " what book is here?"},
      {"subject's amount",
       Sent(Subj(NP(N("apples"), determ{named{"Many"}})), VerbMods(V("are", "be", 7), Here()), Q("sa")),
       " how many apples are here?"},
      {"amount of two subjects", Sent(Subj(nounp_n{apples_and_pears}), VerbMods(V("are", "be", 7), Here()), Q("sa")),
       std::nullopt},
      {"predicate", Sent(John(), predp{named{"Will"}}, Q("pp")), " what will John do?"},
      {"predicate with its value",
       Sent(John(), predp_fp{"Does", verbp{verbp_vp{mlist<llverbps>(Items<verbp1>{{verbp1{VP(words1{nil{}})}, ""}})}}},
            Q("pp")),
       " what does John do?"},
      {"direct object, be", Sent(John(), VerbObj(V("is", "be", 5), dirobj{named{"What"}}), Q("do")),
       " what is John like?"},
      {"direct object", Sent(John(), VerbObj(V("reads", "read", 5), dirobj{named{"What"}}), Q("do")),
       " what does John read?"},
      {"direct object with its value",
       Sent(John(), VerbObj(V("reads", "read", 5), dirobj_fd{"What", NP(N("book"), kTheDet)}), Q("do")),
       " what does John read the book?"},
      {"direct object not a name", Sent(John(), VerbObj(V("reads", "read", 5), Obj(NP(N("book")))), Q("do")),
       std::nullopt},
      {"direct object of two verb phrases",
       Sent(John(), Pred({{verbp1{VP(V("reads", "read", 5), dirobj{named{"What"}})}, "and"},
                          {verbp1{VP(V("writes", "write", 5))}, ""}}),
            Q("do")),
       std::nullopt},
      {"direct object's determiner",
       Sent(John(), VerbObj(V("reads", "read", 5), Obj(NP(N("book"), determ{named{"Determ"}}))), Q("dod")),
       " what book does John read?"},
      {"direct object's amount",
       Sent(John(), VerbObj(V("bought", "buy", 2), Obj(NP(N("books"), determ{named{"Many"}}))), Q("doa")),
       " how many books did John buy?"},
      {"indirect object", Sent(John(), gave_book, Q("io")), " to whom did John give the book?"},
      {"determiner in the indirect object",
       Sent(John(), VerbIObj(V("lives", "live", 5), To("in", NP(N("town"), determ{named{"Determ"}}))), Q("iod")),
       " in what town does John live?"},
      {"amount in the indirect object",
       Sent(John(), VerbIObj(V("stayed", "stay", 2), To("for", NP(N("days"), determ{named{"Many"}}))), Q("ioa")),
       " for how many days did John stay?"},
      {"indirect object not a name", Sent(John(), VerbIObj(V("lives", "live", 5), To("in", NP(N("town")))), Q("io")),
       std::nullopt},
      {"manner", Sent(John(), VerbMods(V("goes", "go", 5), AskedAdv()), Q("amm")), " how does John go?"},
      {"time", Sent(John(), went_asked, Q("amt")), " when did John go?"},
      {"place", Sent(John(), VerbMods(V("lives", "live", 5), AskedAdv()), Q("amp")), " where does John live?"},
      {"start adverbial left out", Sent(John(), went_asked, Q("amt"), AdvA(Adv("Yesterday"), "t")),
       " when did John go?"},
      {"unknown code", Sent(John(), went_asked, Q("xyz")), std::nullopt},
      {"empty question word", Sent(subjp{named{""}}, lives_here, Q("sp")), std::nullopt},
  };
  // The row's name is added to a failure message, since the table shares one assertion.
  for (const auto& x : cases) EXPECT_EQ(sentence(x.in), x.out) << x.name;
}

}  // namespace
}  // namespace kq::writer::testing
