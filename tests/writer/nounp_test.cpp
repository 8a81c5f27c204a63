// Subject phrases, noun-phrase lists, simple noun phrases and determiners.

#include "fixture.h"

namespace kq::writer::testing {
namespace {

// Follows noun phrases from the outside in: lists, subjects and named phrases, simple noun
// phrases, then their determiners. Each test passes hand-built trees and a start text to the write
// function of one level; a start text of "x" shows whether anything was added to it. A part that
// cannot be written makes the whole phrase std::nullopt, which differs from a part that writes
// nothing and leaves the text as it was. Question mode, set through flags.write_q, moves named
// parts from the first behaviour of showing their name to silence or to their value.
nounp1 Word(const char* w) { return NP1(N(w)); }

TEST_F(WriterTest, NounListsWriteCommasConnectivesAndTheEndMark) {
  // Each connective belongs to the item before it, and an empty one becomes a comma if another
  // item follows. After the last item it is not written: "cats" with "and" gives just " cats". In
  // the last row the second noun has no word, so the first is given up too.
  const std::pair<nounps, std::optional<std::string>> cases[] = {
      {nplist({{Word("cats"), ""}}), " cats"},
      {nplist({{Word("cats"), "and"}}), " cats"},
      {nplist({{Word("cats"), ""}, {Word("dogs"), ""}, {Word("birds"), "and"}, {Word("fish"), ""}}),
       " cats, dogs, birds and fish"},
      {nplist({{Word("cheap"), "but"}, {Word("good"), ""}}), " cheap but good"},
      {nplist({{Word("tea"), "or"}, {Word("coffee"), ""}}), " tea or coffee"},
      {nplist({{Word("cats"), ""}, {Word("dogs"), ""}}, true), " cats, dogs|"},
      {nplist({{Word("cats"), ""}, {NP1(words1{nil{}}), ""}}), std::nullopt},
  };
  for (const auto& [list, want] : cases) {
    EXPECT_EQ(write_nounpllist(s, "", list, false), want) << want.value_or("-");
  }
  // The end mark needs a character to stand in for.
  EXPECT_EQ(write_nounpllist1(s, "", llnounps{nil1{}}, false), std::nullopt);
  // The mark replaces the last character instead of being appended, so "x" becomes "|" and not
  // "x|".
  EXPECT_EQ(write_nounpllist1(s, "x", llnounps{nil1{}}, false), "|");
}

TEST_F(WriterTest, NamedPhrasesFollowQuestionMode) {
  const nounp john = NP(N("John"));
  const subjp named_subj = named{"Who"};
  // Carries a name and a value. Outside question mode the name is written, in question mode the
  // value.
  const subjp with_value = subjp_fs{"Who", john};
  EXPECT_EQ(write_subjp(s, "x", subjp{nil{}}), "x");
  EXPECT_EQ(write_subjp(s, "x", Subj(john)), "x John");
  EXPECT_EQ(write_subjp(s, "x", named_subj), "x Who");
  EXPECT_EQ(write_subjp(s, "x", with_value), "x Who");
  EXPECT_EQ(write_nounp(s, "x", nounp_fn{"N", *john.as<nounp_n>().list}, false), "x N");
  EXPECT_EQ(write_nounp1(s, "x", nounp1_fn{"N", Word("cat")}, false), "x N");
  // From here on the same trees give other texts: a name alone adds nothing, and a name with a
  // value writes the value.
  flags.write_q = 1;
  EXPECT_EQ(write_subjp(s, "x", named_subj), "x");
  EXPECT_EQ(write_subjp(s, "x", with_value), "x John");
  EXPECT_EQ(write_nounp(s, "x", nounp{named{"N"}}, false), "x");
  EXPECT_EQ(write_nounp(s, "x", nounp_fn{"N", *john.as<nounp_n>().list}, false), "x John");
  EXPECT_EQ(write_nounp1(s, "x", nounp1_fn{"N", Word("cat")}, false), "x cat");
  EXPECT_EQ(write_nounp1(s, "x", nounp1{named{"N"}}, false), "x");
}

TEST_F(WriterTest, SimpleNounPhrases) {
  const determ the = Det(words1_w{"the", "the", lexicon::part_art{"def"}, 1});
  // A verb phrase in the place of a noun, its verb with code 0.
  const verb_phrase swim = VP(V("swim", "swim", 0));
  const relcl of_house = prep_phrase{"of", NP(N("house"), the)};
  EXPECT_EQ(write_nounp1(s, "", Word("cats"), false), " cats");
  EXPECT_EQ(write_nounp1(s, "", NP1(N("cat"), the), false), " the cat");
  // The negator is written between "not" and the noun: " not", " a", " cat".
  EXPECT_EQ(write_nounp1(s, "", nounp1_no{"a", Word("cat")}, false), " not a cat");
  // An empty negator leaves two blanks.
  EXPECT_EQ(write_nounp1(s, "", nounp1_no{"", Word("cat")}, false), " not  cat");
  EXPECT_EQ(write_nounp1(s, "", NP1(N("roof"), the, of_house), false), " the roof of the house");
  EXPECT_EQ(write_nounp1(s, "", nounp1{swim}, false), " tu swim");
  // The last argument suppresses the "tu" before the verb phrase; the line above has the same tree
  // with it.
  EXPECT_EQ(write_nounp1(s, "", nounp1{swim}, true), " swim");
  // A dictionary word with no form (the count answer's noun) adds nothing,
  // not a lone blank.
  const determ three = Det(words1_r{3.0});
  // The real 3.0 is written without decimals.
  EXPECT_EQ(write_nounp1(s, "", NP1(words1_w{"", "", lexicon::part_n{{}}, 1}, three), false), " 3");
  EXPECT_EQ(write_nounp1(s, "", nounp1_no{"", nounp1{swim}}, false), " not tu swim");
  // A variable noun alone is its value; its attribute is left out, but not
  // when a determiner or a negation goes with it.
  values.vars["X"] = terms::st::s("Tom");
  // No determiner and no negation, so the value stands alone and "of the house" is dropped. The
  // value is written without quotes, though it is a text term.
  EXPECT_EQ(write_nounp1(s, "", NP1(words1_v{"X"}, determ{nil{}}, of_house), false), " Tom");
  EXPECT_EQ(write_nounp1(s, "", NP1(words1_v{"X"}, the, of_house), false), " the Tom of the house");
  EXPECT_EQ(write_nounp1(s, "", nounp1_no{"a", NP1(words1_v{"X"}, determ{nil{}}, of_house)}, false),
            " not a Tom of the house");
  EXPECT_EQ(write_nounp1(s, "", nounp1{nounp1_cn{SC("that", He(), PredVerb(V("came", "come", 2)))}}, false),
            " that he came");
  // No word form, or a negation of anything but a noun or a verb phrase.
  EXPECT_EQ(write_nounp1(s, "", NP1(words1{nil{}}, the), false), std::nullopt);
  EXPECT_EQ(write_nounp1(s, "", nounp1_no{"", nounp1{named{"N"}}}, false), std::nullopt);
  // A negation directly inside another is refused here, while determiners accept it, as " not not
  // big" in the determiner test shows.
  EXPECT_EQ(write_nounp1(s, "", nounp1_no{"", nounp1{nounp1_no{"", Word("cat")}}}, false), std::nullopt);
}

TEST_F(WriterTest, QuestionModeKeepsTheBlankOfANamedNounWord) {
  flags.write_q = 1;
  // "What" is silent in question mode, but the blank that separates it from the determiner has
  // already been added, hence " big " with a blank at its end.
  EXPECT_EQ(write_nounp1(s, "", NP1(named{"What"}, Det(N("big"))), false), " big ");
}

TEST_F(WriterTest, Determiners) {
  // The explicit return type gives each row a determ, so the lists can stand beside the nil and
  // named ones in the table.
  auto d = [](const Items<determ1>& items) { return determ{determ_d{dlist(items)}}; };
  const words very = wlist({{Adv("very"), ""}});
  // In " big, red or green" the "or" is stored with "red". The string in a negated determiner is
  // not written: "x" leaves no trace in " not not big", unlike the negator of a noun phrase. A
  // text word gets quotes, a number does not.
  const std::pair<determ, std::optional<std::string>> cases[] = {
      {determ{nil{}}, ""},
      {d({{D1(Adj("big")), ""}}), " big"},
      {d({{D1(Adj("big")), ""}, {D1(Adj("red")), "or"}, {D1(Adj("green")), ""}}), " big, red or green"},
      {d({{D1(Pro("his")), "and"}, {D1(Pro("her")), ""}}), " his and her"},
      {d({{D1(Pro("his")), "and"}}), " his"},
      {d({{determ1_no{"", D1(Adj("big"), very)}, ""}}), " not very big"},
      {d({{determ1_no{"x", determ1{determ1_no{"", D1(Adj("big"))}}}, ""}}), " not not big"},
      {d({{D1(words1_i{3}), ""}}), " 3"},
      {d({{D1(words1_s{"x"}), ""}}), " \"x\""},
      {d({{D1(words1{nil{}}), ""}}), std::nullopt},
      {determ{named{"Determ"}}, " Determ"},
      {determ{determ_fd{"Determ", dlist({{D1(Adj("big")), ""}})}}, " Determ"},
  };
  for (const auto& [det, want] : cases) EXPECT_EQ(write_determ(s, "", det), want) << want.value_or("-");
}

TEST_F(WriterTest, DeterminersInQuestionMode) {
  flags.write_q = 1;
  EXPECT_EQ(write_determ(s, "x", determ{named{"Determ"}}), "x");
  // A value is present, so question mode writes " big" where the name D would otherwise stand.
  EXPECT_EQ(write_determ(s, "x", determ{determ_fd{"D", dlist({{D1(Adj("big")), ""}})}}), "x big");
  // A value that cannot be written does not fall back to the name.
  EXPECT_EQ(write_determ(s, "x", determ{determ_fd{"D", dlist({{D1(words1{nil{}}), ""}})}}),
            std::nullopt);
  // A single named determiner, and a named word inside d1, are always written.
  EXPECT_EQ(write_determ1(s, "x", determ1{named{"Many"}}), "x Many");
  // Question mode is still on here, yet the name appears: silence applies to the determiner as a
  // whole, not to a single one in its list.
  EXPECT_EQ(write_determ1(s, "x", D1(named{"Many"})), "x Many");
}

}  // namespace
}  // namespace kq::writer::testing
