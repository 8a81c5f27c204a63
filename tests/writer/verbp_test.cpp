// Predicates, verb-phrase lists, the simple verb phrase and objects.

#include "fixture.h"

namespace kq::writer::testing {
namespace {

// A verb phrase of a verb alone, with no object or modifiers. The default code 5 suits the forms
// used here, such as "eats" and "swims".
verbp1 Verb(const char* form, const char* base, int code = 5) { return verbp1{VP(V(form, base, code))}; }
const nounp kBook = NP(N("book"), Det(N("a")));

// The string beside each verb phrase is the connective that follows it. An empty one gives a
// comma, so "eats", "drinks" with "and", "sleeps" becomes "eats, drinks and sleeps". The
// connective of the last item is not written, as the row "Tom eats" shows.
TEST_F(WriterTest, PredicateLists) {
  const verbp1 reads_book{VP(V("reads", "read", 5), Obj(kBook))};
  // Kept as a bare list because the named forms below, predp_fp and verbp_fvp, each need a value
  // to carry beside their name.
  const verbps swims = mlist<llverbps>(Items<verbp1>{{Verb("swims", "swim"), ""}});
  const std::pair<predp, std::string> cases[] = {
      {predp{nil{}}, "Tom"},
      {Pred(Verb("eats", "eat")), "Tom eats"},
      {Pred({{Verb("eats", "eat"), ""}, {Verb("drinks", "drink"), "and"}, {Verb("sleeps", "sleep"), ""}}),
       "Tom eats, drinks and sleeps"},
      {Pred({{Verb("eats", "eat"), ""}, {Verb("drinks", "drink"), ""}, {reads_book, "but"},
             {Verb("sleeps", "sleep"), ""}}),
       "Tom eats, drinks, reads a book but sleeps"},
      {Pred({{reads_book, "or"}, {Verb("swims", "swim"), ""}}), "Tom reads a book or swims"},
      {Pred({{Verb("eats", "eat"), "and"}}), "Tom eats"},
      {predp{named{"Predp"}}, "Tom Predp"},
      {predp{predp_fp{"Predp", verbp{verbp_vp{swims}}}}, "Tom Predp"},
      {predp{predp_p{verbp{verbp_fvp{"V", swims}}}}, "Tom V"},
  };
  for (const auto& [p, want] : cases) EXPECT_EQ(write_predp(s, "Tom", p), want);

  // The same three predicates again, now in question mode. Before, the name was written even where
  // a value stood beside it. Now the name is dropped: a value is written in its place, and a name
  // without one leaves the text unchanged.
  flags.write_q = 1;
  EXPECT_EQ(write_predp(s, "Tom", predp{named{"Predp"}}), "Tom");
  EXPECT_EQ(write_predp(s, "Tom", predp{predp_fp{"Predp", verbp{verbp_vp{swims}}}}), "Tom swims");
  EXPECT_EQ(write_predp(s, "Tom", predp{predp_p{verbp{verbp_fvp{"V", swims}}}}), "Tom swims");
}

TEST_F(WriterTest, OneFailingVerbPhraseFailsThePredicate) {
  const verbp1 bad{VP(words1_i{3})};  // a number has no base text
  // The first verb phrase could be written, but a half-finished "Tom eats and" must not come back,
  // so the failure of the second discards the whole text.
  EXPECT_EQ(write_predp(s, "Tom", Pred({{Verb("eats", "eat"), "and"}, {bad, ""}})), std::nullopt);
}

// One call of write_verbp1: text is what has been written so far and stays in front, and want is
// the complete result, with std::nullopt for no text.
struct VerbCase {
  const char* text;
  verbp1 vp;
  // These are passed on as the last two arguments. With modal set, an infinitive gets no " tu":
  // "He swim". With finite set, a negated auxiliary comes before its negation, "He has nt";
  // without it the negation comes first, "He not has".
  bool modal, finite;
  std::optional<std::string> want;
};

// The rows cover three choices: where modifiers go, how a negation is written and when " tu"
// appears. AdvAp modifiers stand before the verb and AdvA ones at the end, giving "He often reads
// a book today". An infinitive with form code 0 gets " tu" unless a modal governs it.
TEST_F(WriterTest, SimpleVerbPhrases) {
  const dirobj book = Obj(kBook);
  const verbp1 swim0{VP(V("swim", "swim", 0))};
  // Used both as a phrase of its own and inside another negation. The first gives "not tu swim",
  // while a negation of a negation gives no text.
  const verbp1 not_swim0{verbp1_no{"", swim0}};
  const VerbCase cases[] = {
      {"He", verbp1{VP(V("reads", "read", 5), book)}, false, true, "He reads a book"},
      {"He",
       verbp1{VP(V("reads", "read", 5), book,
                 Mods({{AdvAp(Adv("often")), ""}, {AdvA(Adv("today"), "t"), ""}}))},
       false, true, "He often reads a book today"},
      {"He", verbp1{verbp1_no{"does", verbp1{VP(V("read", "read", 1), book)}}}, false, true,
       "He does not read a book"},
      {"He", verbp1{verbp1_no{"", verbp1{VP(V("can", "can", 1), Obj(NP(nounp1{VP(V("swim", "swim", 0))})))}}},
       false, true, "He can nt swim"},
      {"She", verbp1{VP(V("wants", "want", 5), Obj(NP(nounp1{VP(V("swim", "swim", 0))})))}, false, true,
       "She wants tu swim"},
      {"She wants", not_swim0, false, false, "She wants not tu swim"},
      {"He", swim0, true, true, "He swim"},
      // An empty negator before a verb that is no auxiliary: two blanks.
      {"He", verbp1{verbp1_no{"", verbp1{VP(V("read", "read", 1))}}}, false, true, "He  not read"},
      {"He", verbp1{verbp1_no{"", verbp1{VP(V("has", "have", 5))}}}, false, true, "He has nt"},
      {"He", verbp1{verbp1_no{"", verbp1{VP(V("has", "have", 5))}}}, false, false, "He not has"},
      // The base is compared whole, letter case included.
      {"He", verbp1{verbp1_no{"", verbp1{VP(V("Can", "Can", 1))}}}, false, true, "He  not Can"},
      // Form number 0 of a non-verb, or with a mark bit, gets no " tu".
      {"", verbp1{VP(words1_w{"x", "x", lexicon::part_n{{}}, 0})}, false, false, " x"},
      {"He", verbp1{named{"Action"}}, false, true, "He Action"},
      {"He", verbp1{verbp1_fvp{"Action", Verb("reads", "read")}}, false, true, "He Action"},
      {"He", verbp1{verbp1_no{"", verbp1{named{"Action"}}}}, false, true, std::nullopt},
      {"He", verbp1{verbp1_no{"", not_swim0}}, false, true, std::nullopt},
      {"He", verbp1{VP(words1_i{3})}, false, true, std::nullopt},
      // An empty verb slot without the flag writes only the rest.
      {"", verbp1{VP(words1{nil{}})}, false, true, ""},
      {"x", verbp1{VP(words1{nil{}}, book)}, false, true, "x a book"},
  };
  for (const auto& c : cases) {
    // A verb phrase does not print readably, so a failing row is named by the text it wants, or by
    // "-" where it wants none.
    EXPECT_EQ(write_verbp1(s, c.text, c.vp, c.modal, c.finite), c.want) << c.want.value_or("-");
  }
}

// In question mode a named verb phrase leaves the text as it was, and a named one with a value is
// written as that value.
TEST_F(WriterTest, VerbPhrasesInQuestionMode) {
  flags.write_q = 1;
  const verbp1 reads{VP(V("reads", "read", 5), Obj(kBook))};
  EXPECT_EQ(write_verbp1(s, "He", verbp1{named{"Action"}}, false, true), "He");
  EXPECT_EQ(write_verbp1(s, "He", verbp1{verbp1_fvp{"Action", reads}}, false, true), "He reads a book");
  // The value keeps the caller's flags: a negated value is written as a predicate.
  EXPECT_EQ(write_verbp1(s, "He", verbp1{verbp1_fvp{"A", verbp1{verbp1_no{"", verbp1{VP(V("is", "be", 5))}}}}},
                         false, true),
            "He is nt");
}

TEST_F(WriterTest, ModalDoFlagGivesDoAndSuppressesTu) {
  const verbp1 empty{VP(words1{nil{}})};
  flags.modal_do = 1;
  // The empty verb slot turns the flag into " do" and takes one mark away, from 1 to 0. The same
  // call repeated below therefore adds nothing.
  EXPECT_EQ(write_verbp1(s, "What can he", empty, false, true), "What can he do");
  EXPECT_EQ(flags.modal_do, 0);
  EXPECT_EQ(write_verbp1(s, "What can he", empty, false, true), "What can he");

  // n1 never becomes " do" and leaves the flag; while set, no " tu" anywhere.
  flags.modal_do = 1;
  // An empty slot of type nil1 differs from nil: it does not claim the flag. The flag is still set
  // when the object is written, so "swim" comes out without " tu".
  const verbp1 n1_with_inf{VP(words1{nil1{}}, Obj(NP(nounp1{VP(V("swim", "swim", 0))})))};
  EXPECT_EQ(write_verbp1(s, "Can he", n1_with_inf, false, true), "Can he swim");
  EXPECT_EQ(flags.modal_do, 1);

  // " do" consumes the flag before the object is written: its infinitive
  // gets " tu" again.
  const verbp1 do_with_inf{VP(words1{nil{}}, Obj(NP(nounp1{VP(V("swim", "swim", 0))})))};
  EXPECT_EQ(write_verbp1(s, "Can he", do_with_inf, false, true), "Can he do tu swim");
  EXPECT_EQ(flags.modal_do, 0);
}

// The test is on the base of a dictionary verb, so "is" counts because its base is "be". A name or
// a plain text that merely reads "be" gets no " like".
TEST_F(WriterTest, LikeFollowsAFormOfBe) {
  EXPECT_EQ(w_q_do("What is the weather", V("is", "be", 5)), "What is the weather like");
  EXPECT_EQ(w_q_do("What does he", V("want", "want", 1)), "What does he");
  EXPECT_EQ(w_q_do("x", named{"be"}), "x");
  EXPECT_EQ(w_q_do("x", words1_s{"be"}), "x");
}

TEST_F(WriterTest, ObjectsAndPrepositionalPhrases) {
  const nounp the_house = NP(N("house"), Det(N("the")));
  const prepp1 to_mary = PP("to", NP(N("Mary")));
  // The start texts already contain the verb and any direct object, since the indirect object is
  // appended after them.
  const struct {
    const char* text;
    indirobj io;
    std::optional<std::string> want;
  } io_cases[] = {
      {"Tom gives a book", IObj({{to_mary, ""}}), "Tom gives a book to Mary"},
      {"Tom gives a book", IObj({{to_mary, "and"}, {PP("to", NP(N("Ann"))), ""}}),
       "Tom gives a book to Mary and to Ann"},
      {"Tom gives a book", IObj({{to_mary, ""}, {PP("for", NP(N("Ann"))), ""}}),
       "Tom gives a book to Mary, for Ann"},
      {"Tom gives", indirobj{named{"Io"}}, "Tom gives Io"},
      {"Tom gives", indirobj{indirobj_fi{"Io", mlist<llprepp>(Items<prepp1>{{to_mary, ""}})}}, "Tom gives Io"},
      {"Tom gives", IObj({{to_mary, ""}, {PP("to", nounp{named{"X"}}), ""}}), std::nullopt},
  };
  // The last row fails although its first phrase can be written: one prepositional phrase without
  // text fails the whole list.
  for (const auto& c : io_cases) EXPECT_EQ(write_indirobj(s, c.text, c.io), c.want) << c.want.value_or("-");

  // The negation is written as "not" whatever text is stored with it; the "x" does not appear.
  EXPECT_EQ(write_prepp1(s, "Tom goes", prepp1_no{"x", PP("to", the_house)}), "Tom goes not to the house");
  EXPECT_EQ(write_prepp1(s, "Tom goes", prepp1_fp{"Prepp1", PP("to", the_house)}), "Tom goes Prepp1");
  // A named noun phrase after a preposition gives no text, whereas a named direct object is
  // written by its name further down. Negating a named prepositional phrase fails too.
  EXPECT_EQ(write_prepp1(s, "Tom goes", PP("to", nounp{named{"X"}})), std::nullopt);
  EXPECT_EQ(write_prepp1(s, "Tom goes", prepp1_no{"", prepp1{named{"X"}}}), std::nullopt);

  EXPECT_EQ(write_dirobj(s, "Tom reads", Obj(kBook), false), "Tom reads a book");
  EXPECT_EQ(write_dirobj(s, "Tom reads", dirobj{named{"What"}}, false), "Tom reads What");
  EXPECT_EQ(write_dirobj(s, "Tom reads", dirobj{dirobj_fd{"What", kBook}}, false), "Tom reads What");

  // From here the values replace the names. Where there is only a name, the start text comes back
  // unchanged, which counts as success and not as a failure.
  flags.write_q = 1;
  EXPECT_EQ(write_prepp1(s, "Tom goes", prepp1_fp{"Prepp1", PP("to", the_house)}), "Tom goes to the house");
  EXPECT_EQ(write_prepp1(s, "Tom goes", prepp1{named{"Prepp1"}}), "Tom goes");
  EXPECT_EQ(write_dirobj(s, "Tom reads", dirobj{dirobj_fd{"What", kBook}}, false), "Tom reads a book");
  EXPECT_EQ(write_dirobj(s, "Tom reads", dirobj{named{"What"}}, false), "Tom reads");
  EXPECT_EQ(write_indirobj(s, "Tom gives",
                           indirobj{indirobj_fi{"Io", mlist<llprepp>(Items<prepp1>{{to_mary, ""}})}}),
            "Tom gives to Mary");
}

// The last argument of write_dirobj says whether a modal governs the object: true drops the " tu"
// before the infinitive, false keeps it. The prepositional writer takes no such argument, so its
// infinitive has " tu" here.
TEST_F(WriterTest, ModalFlagReachesTheObjectNotThePrepositions) {
  const nounp inf = NP(nounp1{VP(V("swim", "swim", 0))});
  EXPECT_EQ(write_dirobj(s, "", Obj(inf), true), " swim");
  EXPECT_EQ(write_dirobj(s, "", Obj(inf), false), " tu swim");
  EXPECT_EQ(write_prepp1(s, "", PP("for", inf)), " for tu swim");
}

// The end mark is written as "|" directly after the text, without the usual blank. The second
// check starts from an empty text to show that the mark comes from the object writer and not from
// the verb.
TEST_F(WriterTest, EndMarkAsDirectObjectKeepsTheVerb) {
  const verbp1 reads{VP(V("reads", "read", 5), dirobj{nil1{}})};
  EXPECT_EQ(write_verbp1(s, "He", reads, false, true), "He reads|");
  EXPECT_EQ(write_dirobj(s, "", dirobj{nil1{}}, false), "|");
}

}  // namespace
}  // namespace kq::writer::testing
