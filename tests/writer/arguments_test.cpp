// Arguments of calls and commands, command tokens, the constant true, end
// marks.

#include "platform/facts/text_codec.h"
#include "sentence_fixture.h"

namespace kq::writer::testing {
namespace {

namespace st = terms::st;
using lexicon::onetok;

// Checks the text written for call arguments, command tokens, the constant true and the marks that
// end a sentence. Each test builds small terms by hand, passes them to a write function and
// compares the returned text, which starts with any text passed in to be extended. Two outcomes
// must stay apart: an argument with no text of its own still gets a placeholder such as _X_, while
// a token, a logical constant or an end mark that cannot be written gives std::nullopt.
TEST_F(SentenceTest, ArgumentTexts) {
  // "two" gets a value and "none" does not, so the second expression row shows the placeholder for
  // an evaluation without a result.
  values.exps["two"] = 2;
  struct ArgCase {
    const char* name;
    terms::sterm in;
    std::string out;
  };
  const ArgCase cases[] = {
      {"dictionary word", st::w("books", "book", lexicon::part_n{{}}, 2), "books"},
      {"integer", st::i(-3), "-3"},
      {"real", st::r(2.5), "2.5"},
      {"text", st::s("a b"), "\"a b\""},
      {"variable", st::v("X"), "X"},
      {"proper name", st::p({"SMITH", "JOHN"}), "JOHN SMITH"},
      {"proper name without words", st::p({}), "_X_"},
      {"expression", st::e(st::a("two")), "2"},
      {"expression without a value", st::e(st::a("none")), "_Expression"},
      {"empty word", st::a("n"), "_X_"},
      {"negated word", st::no("", st::i(1)), "_X_"},
      {"arithmetic node", st::c("+", {st::i(1), st::i(2)}), "_X_"},
      {"character", st::ch('x'), "_X_"},
      {"list node", st::ml(0, st::n()), "_X_"},
      {"nested call", st::fun("f", {}), "_X_"},
  };
  // The last stored word of a proper name is written first: {"SMITH", "JOHN"} gives JOHN SMITH.
  for (const auto& x : cases) EXPECT_EQ(write_fun_args1(s, x.in), x.out) << x.name;

  EXPECT_EQ(write_fun_args(s, " ", {}, "f("), "f(");
  // The second parameter goes before the first argument; later arguments get a comma and a blank
  // in front instead.
  EXPECT_EQ(write_fun_args(s, " ", {st::i(1)}, ""), " 1");
  EXPECT_EQ(write_fun_args(s, " ", {st::i(1), st::s("x"), st::v("Y")}, ""), " 1, \"x\", Y");
  // An error raised during evaluation has to reach the caller and must not turn into the
  // _Expression placeholder.
  EXPECT_THROW(write_fun_args1(s, st::e(st::a("unbound"))), RunError);
}

TEST_F(SentenceTest, VariableArgumentEmptyInQuestionMode) {
  flags.write_q = 1;
  // The variable writes nothing but keeps its place: the leading blank, an empty text, then ", "
  // and 1 give " , 1".
  EXPECT_EQ(write_fun_args(s, " ", {st::v("X"), st::i(1)}, ""), " , 1");
}

TEST_F(SentenceTest, TokenTexts) {
  struct TokCase {
    onetok in;
    Text out;
  };
  const TokCase cases[] = {
      {lexicon::onetok_t{"Word"}, "Word"},   {lexicon::onetok_comma{}, ","},
      {lexicon::onetok_semicolon{}, ";"},    {lexicon::onetok_colon{}, ":"},
      {lexicon::onetok_fullstop{}, "."},     {lexicon::onetok_questionmark{}, "?"},
      {lexicon::onetok_exclmmark{}, "!"},    {lexicon::onetok_lpar{}, "("},
      {lexicon::onetok_rpar{}, ")"},         {lexicon::onetok_plus{}, "+"},
      {lexicon::onetok_minus{}, "-"},        {lexicon::onetok_mult{}, "*"},
      {lexicon::onetok_div{}, "/"},          {lexicon::onetok_greater{}, ">"},
      {lexicon::onetok_ge{}, ">="},          {lexicon::onetok_less{}, "<"},
      {lexicon::onetok_le{}, "<="},          {lexicon::onetok_equal{}, "="},
      {lexicon::onetok_no{}, "not"},         {lexicon::onetok_nt{}, "nt"},
      {lexicon::onetok_eol{}, "|"},          {lexicon::onetok_i{42}, "42"},
      {lexicon::onetok_r{0.5}, "0.5"},       {lexicon::onetok_s{"a b"}, "a b"},
      {lexicon::onetok_p{{"SMITH", "JOHN"}}, "JOHN SMITH"},
      {lexicon::onetok_p{{}}, std::nullopt}, {lexicon::onetok_p{{"JOHN", ""}}, std::nullopt},
      {lexicon::onetok_v{"@X"}, "@X"},
      // The marker character, the kind, the rest of the name.
      {lexicon::onetok_f{"&book", "np"}, "&npbook"},
      {lexicon::onetok_f{"", "np"}, std::nullopt},
      {lexicon::onetok_fun{"f", {}}, std::nullopt},
      {lexicon::onetok_pred{"p", {}}, std::nullopt},
  };
  // A text token comes out bare, a b, where the same text as a call argument is put in quotes.
  for (const auto& x : cases) {
    EXPECT_EQ(tok_str(s, x.in), x.out) << facts::to_text(x.in);
  }
  EXPECT_EQ(write_tokl(s, " ", {}, "x"), "x");
  // The comma token is an item like its neighbours, so separators surround it: " a", then ", ,",
  // then ", b".
  EXPECT_EQ(write_tokl(s, " ", {lexicon::onetok_t{"a"}, lexicon::onetok_comma{}, lexicon::onetok_t{"b"}}, ""),
            " a, ,, b");
  // One token without a text voids the whole list, and the "a" before it is not returned.
  EXPECT_EQ(write_tokl(s, " ", {lexicon::onetok_t{"a"}, lexicon::onetok_pred{"p", {}}}, ""), std::nullopt);
}

TEST_F(SentenceTest, ConstantTrue) {
  EXPECT_EQ(write_logexp("x", st::a("true")), "x true");
  // The match is exact: a capital letter, another constant or a compound term named true is
  // refused.
  EXPECT_EQ(write_logexp("", st::a("True")), std::nullopt);
  EXPECT_EQ(write_logexp("", st::a("false")), std::nullopt);
  EXPECT_EQ(write_logexp("", st::c("true", {})), std::nullopt);
}

TEST_F(SentenceTest, EndMarks) {
  EXPECT_EQ(write_senttype("", senttype_s{"n"}), ".");
  EXPECT_EQ(write_senttype("a", senttype_s{"e"}), "a!");
  EXPECT_EQ(write_senttype("a", senttype_o{}), "a.");
  EXPECT_EQ(write_senttype("a", senttype_s{"g"}), std::nullopt);
  // The code of a question has no influence on its mark, not even when it is empty, whereas
  // senttype_s refuses "g".
  for (const char* code : {"g", "sp", "amt", "", "anything"}) {
    EXPECT_EQ(write_senttype("a", senttype_q{code}), "a?") << code;
  }
}

}  // namespace
}  // namespace kq::writer::testing
