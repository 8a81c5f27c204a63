// Word slots, command tokens, variables and coordinated lists.
#include "fixture.h"

namespace kq::terms::testing {
namespace {

// Only slots that read back as themselves belong in this table. words1_v, and words1_e around a
// bare variable, are stored as v but come back as words1_f, so they are tested separately below.
TEST(WordList, StoredFormsBothWays) {
  // The same part stands in the tree and in the stored term, so w has to carry it over unchanged.
  lexicon::part verb = lexicon::part_v{{258, 259}};
  both_ways<words1>(
      {
          {"n", words1_n{}, st::a("n")},
          {"w keeps all four parts", words1_w{"went", "go", verb, 0x8002},
           st::w("went", "go", verb, 0x8002)},
          {"i", words1_i{-7}, st::i(-7)},
          {"r", words1_r{2.5}, st::r(2.5)},
          {"s", words1_s{""}, st::s("")},
          {"p", words1_p{{"SMITH", "JOHN"}}, st::p({"SMITH", "JOHN"})},
          {"e of an expression", words1_e{st::c("+", {st::i(1), st::i(2)})},
           st::e(st::c("+", {st::i(1), st::i(2)}))},
          {"no keeps the word", words1_no{"not", word("cat")}, st::no("not", sword("cat"))},
          {"f", words1_f{"@X"}, st::v("@X")},
      },
      word_list, word_list);
}

// Three slots fall together when stored: f, v and an e that holds nothing but a variable all
// become v("@X"). The e wrapper is kept for other expressions, such as e(+(1, 2)). Reading cannot
// tell the three apart and picks f, so such a tree may come back different.
TEST(WordList, VariablesAllStoreAsVAndReadBackAsF) {
  EXPECT_EQ(word_list(words1{words1_v{"@X"}}), std::optional<sterm>(st::v("@X")));
  EXPECT_EQ(word_list(words1{words1_e{st::v("@X")}}), std::optional<sterm>(st::v("@X")));
  EXPECT_EQ(word_list(st::v("@X")), std::optional<words1>(words1_f{"@X"}));
  // A negated variable word follows the same rule inside the negation.
  EXPECT_EQ(word_list(words1{words1_no{"not", words1{words1_v{"@Y"}}}}),
            std::optional<sterm>(st::no("not", st::v("@Y"))));
}

TEST(WordList, SlotsWithoutStoredFormAndRefusedTerms) {
  // The last row shows that a negation fails along with the word inside it.
  unstorable<words1>({{"n1", words1_n1{}},
                      {"fun", words1_fun{"sum", {st::i(1)}}},
                      {"pred", words1_pred{"p", {}}},
                      {"fun under no", words1_no{"not", words1{words1_fun{"f", {}}}}}},
                     word_list);
  // The marker a("n") is an empty word, but the list end st::n() is a different term and is
  // refused, as is the marker n1.
  refused<words1>({{"a(n1)", st::a("n1")},
                   {"a(true)", st::a("true")},
                   {"list end n", st::n()},
                   {"list end n1", st::n1()},
                   {"tagged node", st::c("np1", {})},
                   {"ml", st::ml(0, st::n())},
                   {"ll", st::ll("", st::i(1), st::n())},
                   {"fun", st::fun("f", {})},
                   {"pred", st::pred("f", {})},
                   {"comm", st::comm("f", {})},
                   {"ch", st::ch('x')},
                   {"le", st::le(st::a("true"))},
                   {"l", st::l(st::i(1), st::i(2))},
                   {"sck", st::sck(3)},
                   {"col", st::col(255)},
                   {"no over a refused term", st::no("not", st::a("n1"))}},
                  word_list);
}

TEST(TokensOfCommands, OnlyNumbersTextsAndVariablesConvert) {
  lexicon::onetokl toks{lexicon::onetok_s{"subroutine"}, lexicon::onetok_i{3},
                        lexicon::onetok_r{0.5}, lexicon::onetok_v{"@X"}};
  sterml stored{st::s("subroutine"), st::i(3), st::r(0.5), st::v("@X")};
  EXPECT_EQ(tokl_terml(toks), std::optional<sterml>(stored));
  EXPECT_EQ(tokl_terml(stored), std::optional<lexicon::onetokl>(toks));
  // An empty list converts to an optional that holds an empty list, which is a success and not the
  // empty optional of a failure.
  EXPECT_EQ(tokl_terml(lexicon::onetokl{}), std::optional<sterml>(sterml{}));
  EXPECT_EQ(tokl_terml(sterml{}), std::optional<lexicon::onetokl>(lexicon::onetokl{}));

  // The bad token comes second, behind one that converts, so a result that kept only the good part
  // of the list would be caught.
  for (const lexicon::onetok& bad :
       {lexicon::onetok{lexicon::onetok_t{"run"}}, lexicon::onetok{lexicon::onetok_comma{}},
        lexicon::onetok{lexicon::onetok_fun{"f", {}}}, lexicon::onetok{lexicon::onetok_p{{"A"}}}}) {
    EXPECT_FALSE(tokl_terml(lexicon::onetokl{lexicon::onetok_i{1}, bad}).has_value());
  }
  EXPECT_FALSE(tokl_terml(sterml{st::i(1), st::a("n")}).has_value());
  // p is a valid word slot in word_list but not a valid token of a command.
  EXPECT_FALSE(tokl_terml(sterml{st::p({"A"})}).has_value());
}

TEST(Variables, NamesAndTheVariableNounPhrase) {
  // The @ is added only where it is missing: "X" becomes "@X", "@X" stays as it is, and an empty
  // name gives the bare "@".
  EXPECT_EQ(make_varname("@X"), "@X");
  EXPECT_EQ(make_varname("X"), "@X");
  EXPECT_EQ(make_varname(""), "@");
  EXPECT_EQ(nounp_var("X"), nounp1(nounp1_n{determ{nil{}}, words1{words1_v{"@X"}}, relcl{nil{}}}));
  EXPECT_EQ(word_var(words1{words1_e{st::v("@A")}}), std::optional<std::string>("@A"));
  // word_var looks only into an e that holds a variable. An f slot gives nothing, although both
  // slots are stored as v.
  EXPECT_FALSE(word_var(words1{words1_f{"@A"}}).has_value());
  EXPECT_FALSE(word_var(words1{words1_e{st::i(1)}}).has_value());
}

TEST(CoordinatedLists, KeepFlagSeparatorsAndEnd) {
  // ml(1, ll("", X, ll("or", Y, n))) through the prepositional-phrase list.
  prepp list{1, llprepp{ll<prepp1, llprepp>{
                    "", prepp1{prepp1_f{"@X"}},
                    llprepp{ll<prepp1, llprepp>{"or", prepp1{prepp1_f{"@Y"}}, llprepp{nil{}}}}}}};
  sterm stored = st::ml(1, st::ll("", st::v("@X"), st::ll("or", st::v("@Y"), st::n())));
  EXPECT_EQ(preppl_list(list), std::optional<sterm>(stored));
  EXPECT_EQ(preppl_list(stored), std::optional<prepp>(list));

  // The end n1 exists for noun-phrase lists only.
  sterm closed = st::ml(0, st::ll("", snoun("cat"), st::n1()));
  // nil1 is a chain end of its own beside nil and must come back as n1, or the two kinds of list
  // could not be told apart.
  nounps nouns{0, llnounps{ll<nounp1, llnounps>{"", noun("cat"), llnounps{nil1{}}}}};
  EXPECT_EQ(nounpl_list(closed), std::optional<nounps>(nouns));
  EXPECT_EQ(nounpl_list(nouns), std::optional<sterm>(closed));
  // The same item converts above in a list closed by n, so the end n1 alone causes this refusal.
  EXPECT_FALSE(preppl_list(st::ml(0, st::ll("", st::v("@X"), st::n1()))).has_value());
  EXPECT_FALSE(wordl_list(st::ml(0, st::n1())).has_value());

  // A chain that ends in anything but n or n1, or no ml at all.
  EXPECT_FALSE(nounpl_list(st::ml(0, st::ll("", snoun("cat"), st::a("n")))).has_value());
  EXPECT_FALSE(nounpl_list(st::ll("", snoun("cat"), st::n())).has_value());
  // One item that does not convert fails the whole list.
  EXPECT_FALSE(
      nounpl_list(st::ml(0, st::ll("", snoun("cat"), st::ll("", st::i(1), st::n())))).has_value());
  NoStoredForm why;
  // The first item converts and the second does not, so the reason has to name the second, words1
  // n1.
  words bad{0, llwords{ll<words1, llwords>{"and", word("very"),
                                           llwords{ll<words1, llwords>{"", words1{words1_n1{}},
                                                                       llwords{nil{}}}}}}};
  EXPECT_FALSE(wordl_list(bad, &why).has_value());
  EXPECT_EQ(why.what, "words1 n1");
}

// The expression inside le passes through unchanged. Without the le around it, it is refused, and
// so is the marker n1.
TEST(LogicalExpression, BothWays) {
  both_ways<logexp>({{"n", logexp_n{}, st::a("n")},
                     {"le", logexp_le{st::c(">", {st::v("X"), st::i(2)})},
                      st::le(st::c(">", {st::v("X"), st::i(2)}))}},
                    logexp_list, logexp_list);
  refused<logexp>({{"a(n1)", st::a("n1")}, {"bare expression", st::c("o", {})}}, logexp_list);
}

}  // namespace
}  // namespace kq::terms::testing
