// Word slots: their texts and the word writer's marks.

#include <limits>

#include "fixture.h"

namespace kq::writer::testing {
namespace {

using terms::st::a;

// One call of write_word: the word is appended to text, and want holds both together, or
// std::nullopt where the word has no text.
struct WordCase {
  const char* text;
  words1 word;
  std::optional<std::string> want;
};

// Adding 32768 to a code marks the passive, and the rest picks the form of "be": 5 gives "is", 9
// "were", 2 and 8 "was". For 32768 + 12 there is no such form, so only the participle is written.
// Without that bit, code 10 puts "will" before a verb.
TEST_F(WriterTest, WordWriterMarksFutureAndPassiveAndNegation) {
  const WordCase cases[] = {
      {"It", V("go", "go", 10), "It will go"},
      {"The box", V("taken", "take", 32768 + 5), "The box is taken"},
      {"They", V("seen", "see", 32768 + 9), "They were seen"},
      {"They", V("seen", "see", 32768 + 2), "They was seen"},
      {"They", V("seen", "see", 32768 + 8), "They was seen"},
      // No form of "be" with that number: the participle alone.
      {"They", V("seen", "see", 32768 + 12), "They seen"},
      {"They", V("seen", "see", 32768), "They seen"},
      {"They", V("seen", "see", 32768 + 10), "They seen"},
      {"They", V("seen", "see", 65536 + 32768 + 5), "They seen"},
      {"The", V("running", "run", 12), "The running"},
      {"", V("go", "go", 1), " go"},
      // Form code 10 marks the future of verbs only.
      {"It", words1_w{"red", "red", lexicon::part_adj{{}}, 10}, "It red"},
      // The text of the negation is never written.
      {"is", words1_no{"never", N("red")}, "is not red"},
      {"It", words1_no{"", V("go", "go", 10)}, "It not will go"},
      {"It", words1_no{"", words1{words1_no{"", N("red")}}}, "It not not red"},
      {"x is", words1_i{42}, "x is 42"},
      {"x", words1{nil{}}, "x"},
      {"x", words1{nil1{}}, "x"},
      {"I know", named{"Anna"}, "I know Anna"},
      {"x", words1_fun{"sum", {}}, std::nullopt},
      {"x", words1_pred{"p", {}}, std::nullopt},
      {"x", words1_no{"", words1{words1_fun{"sum", {}}}}, std::nullopt},
  };
  for (const auto& c : cases) {
    // The start text and the wanted text together identify the row, since several rows share the
    // same start.
    EXPECT_EQ(write_word(s, c.text, c.word), c.want) << c.text << " / " << c.want.value_or("-");
  }
}

TEST_F(WriterTest, PassiveWithoutBeInTheDictionaryWritesTheParticipleAlone) {
  // Takes "be" away from the fixture's dictionary. A missing auxiliary is not a failure: the
  // sentence goes on with the participle alone.
  forms.has_be = false;
  EXPECT_EQ(write_word(s, "The box", V("taken", "take", 32768 + 5)), "The box taken");
}

TEST_F(WriterTest, QuestionModeLeavesANamedWordAsOneBlank) {
  flags.write_q = 1;
  // The blank before the word is still written and only the name is left out, so the text ends in
  // a blank. Named predicates and objects differ, leaving no blank behind.
  EXPECT_EQ(write_word(s, "What is", named{"Anna"}), "What is ");
}

// Here wform_str gives the bare word without a leading blank. It also answers no text for an empty
// slot, where write_word returns its start text unchanged.
TEST_F(WriterTest, WordTexts) {
  values.vars["N"] = terms::st::i(7);
  values.vars["X"] = terms::st::r(2.5);
  // A text held by a variable is written without quotes, as abc, while a text stored directly in
  // the word slot keeps them.
  values.vars["T"] = terms::st::s("abc");
  // The value of this variable is an atom, which is not written: the variable's own name "W"
  // appears, just as for a variable with no value.
  values.vars["W"] = terms::st::a("word");
  values.exps["half"] = 0.5;
  // A whole real is written out in full, 1000000, where six significant digits would give 1e+06.
  // The same rule holds for real words and for expression values.
  values.exps["big"] = 1e6;
  values.exps["third"] = 1.0 / 3;
  values.vars["E"] = terms::st::r(2.718281828459045);
  const std::pair<words1, std::optional<std::string>> cases[] = {
      {words1_r{2.5}, "2.5"},
      {words1_r{3.0}, "3"},
      {words1_r{1e6}, "1000000"},
      {words1_r{1234567.0}, "1234567"},
      // Reals that are not whole: "%lg", six significant digits.
      {words1_r{1.0 / 3}, "0.333333"},
      {words1_r{-0.125}, "-0.125"},
      {words1_r{2.0000001}, "2"},
      {words1_r{1234567.5}, "1.23457e+06"},
      {words1_r{0.00001}, "1e-05"},
      {words1_r{-std::numeric_limits<double>::infinity()}, "-INF"},
      {words1_s{"hi there"}, "\"hi there\""},
      {words1_p{{"SMITH", "JOHN"}}, "JOHN SMITH"},
      {words1_p{{"york", "new"}}, "New York"},
      {words1_p{{}}, std::nullopt},
      {words1_p{{"SMITH", ""}}, std::nullopt},
      {words1_v{"N"}, "7"},
      {words1_v{"X"}, "2.5"},
      {words1_v{"E"}, "2.71828"},
      {words1_v{"T"}, "abc"},
      {words1_v{"W"}, "W"},
      {words1_v{"Nobody"}, "Nobody"},
      {words1_e{a("half")}, "0.5"},
      {words1_e{a("big")}, "1000000"},
      {words1_e{a("third")}, "0.333333"},
      {words1_e{a("fails")}, "_Expression"},
      {words1{nil{}}, std::nullopt},
      {words1_no{"", N("x")}, std::nullopt},
  };
  for (const auto& [w, want] : cases) EXPECT_EQ(wform_str(s, w), want) << want.value_or("-");
}

// An expression that fails is written as "_Expression", but one whose value stays unbound raises
// an error instead of giving text. The code is checked by hand because EXPECT_THROW looks only at
// the type.
TEST_F(WriterTest, UnboundExpressionValueStopsTheRun) {
  try {
    write_word(s, "x is", words1_e{a("unbound")});
    FAIL() << "no error";
  } catch (const RunError& e) {
    EXPECT_EQ(e.code(), 1040);
  }
}

TEST_F(WriterTest, BaseTextsAndVerbTests) {
  // An empty slot has an empty base text, which is a success. A number has none at all, and for
  // that reason a verb phrase with a number as its verb fails.
  EXPECT_EQ(word_str1(words1{nil{}}), "");
  EXPECT_EQ(word_str1(V("reads", "read", 5)), "read");
  EXPECT_EQ(word_str1(words1_s{"x"}), "x");
  EXPECT_EQ(word_str1(words1_p{{"SMITH", "JOHN"}}), "JOHN SMITH");
  EXPECT_EQ(word_str1(words1_i{3}), std::nullopt);
  EXPECT_EQ(word_str1(words1_no{"", N("x")}), std::nullopt);

  // Only the exact base texts count, so "Can" and "cannot" are refused. The test for "have" and
  // "be" likewise takes bases and not forms such as "has".
  for (const char* m : {"can", "may", "must"}) EXPECT_TRUE(is_modal(m)) << m;
  for (const char* m : {"Can", "", "will", "cannot"}) EXPECT_FALSE(is_modal(m)) << m;
  EXPECT_TRUE(is_have_be1("have"));
  EXPECT_TRUE(is_have_be1("be"));
  EXPECT_FALSE(is_have_be1("has"));

  // The base decides whether the word is a form of "be", but the form is returned. The next line
  // shows that the same letters in a noun do not count.
  EXPECT_EQ(is_be1(V("were", "be", 9)), "were");
  EXPECT_EQ(is_be1(words1_w{"be", "be", lexicon::part_n{{}}, 1}), std::nullopt);
  EXPECT_EQ(is_be1(named{"be"}), std::nullopt);
}

// The code picks the form of "do" for questions and negations: 5 gives "does" and 2 gives "did". A
// code with no entry yields no text instead of a guess.
TEST_F(WriterTest, FormsOfDoComeFromTheDictionary) {
  EXPECT_EQ(do_form(s, 5), "does");
  EXPECT_EQ(do_form(s, 2), "did");
  EXPECT_EQ(do_form(s, 6), std::nullopt);
  EXPECT_EQ(do_form(s, 0), std::nullopt);
}

TEST_F(WriterTest, WordListsSeparateTheirItems) {
  EXPECT_EQ(write_wordllist(s, "", wlist({{Adj("red"), ""}, {Adj("green"), "and"}, {Adj("blue"), ""}})),
            " red, green and blue");
  EXPECT_EQ(write_wordllist(s, "I like", wlist({{N("tea"), "or"}, {N("coffee"), ""}})),
            "I like tea or coffee");
  // The connective of the last cell is never written.
  EXPECT_EQ(write_wordllist(s, "", wlist({{Adj("red"), "and"}})), " red");
  // An empty list returns the start text unchanged, whereas one item without text fails the list
  // even after "red" could be written.
  EXPECT_EQ(write_wordllist(s, "x", wlist({})), "x");
  EXPECT_EQ(write_wordllist(s, "", wlist({{Adj("red"), ""}, {words1_fun{"f", {}}, ""}})),
            std::nullopt);
}

// With 20000 items, a writer that called itself once per item would run out of the small stack.
// The lists are built before that stack is entered, so only the writers run on it.
TEST_F(WriterTest, LongListsAreWrittenWithoutDeepCalls) {
  constexpr std::size_t kLen = 20000;
  const words words_list = wlist(Items<words1>(kLen, {Adj("x"), ""}));
  const nounps nouns = nplist(Items<nounp1>(kLen, {NP1(N("x")), ""}));
  const verbps verbs = mlist<llverbps>(Items<verbp1>(kLen, {verbp1{VP(V("x", "x", 1))}, ""}));
  const prepp preps = mlist<llprepp>(Items<prepp1>(kLen, {PP("x", NP(N("x"))), ""}));
  const adv_ms mods = mlist<lladv_ms>(Items<adv_m1>(kLen, {AdvA(Adv("x")), ""}));
  const determs dets = dlist(Items<determ1>(kLen, {D1(Adj("x")), ""}));
  const subclas clauses =
      mlist<llsubclas>(Items<subcla1>(kLen, {SC("x", subjp{nil{}}, predp{nil{}}), ""}));
  std::vector<std::optional<std::string>> out;
  // The lambda only collects results. They are checked after it returns, so the test macros do not
  // have to run on the small stack.
  on_small_stack([&] {
    out.push_back(write_wordllist(s, "", words_list));
    out.push_back(write_nounpllist(s, "", nouns, false));
    out.push_back(write_verbpllist(s, "", verbs));
    out.push_back(write_advmllist(s, "", mods, ""));
    out.push_back(write_determllist(s, "", *dets.chain));
    out.push_back(write_subclallist(s, "", clauses));
  });
  ASSERT_EQ(out.size(), 6u);
  for (const auto& t : out) {
    ASSERT_TRUE(t);
    // Each item is written as " x" plus a comma, three characters, and the last has no comma:
    // 20000 * 3 - 1 = 59999. The clauses fit this too, since their subject and predicate are
    // empty.
    EXPECT_EQ(t->size(), kLen * 3 - 1);
  }
  std::optional<std::string> p;
  on_small_stack([&] { p = write_prepp(s, "", preps); });
  ASSERT_TRUE(p);
  // A prepositional phrase is " x x" plus a comma, five characters, so the list has 20000 * 5 - 1
  // = 99999.
  EXPECT_EQ(p->size(), kLen * 5 - 1);
}

}  // namespace
}  // namespace kq::writer::testing
