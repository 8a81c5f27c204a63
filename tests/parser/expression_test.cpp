// Arithmetic and logical expressions over token lists written in the term
// syntax; results compared as printed stored terms.
#include <gtest/gtest.h>

#include <string>

#include "parser/expression.h"
#include "parser/sentence.h"
#include "platform/facts/text_codec.h"

namespace kq::parser {
namespace {

lexicon::onetokl toks(const std::string& text) {
  lexicon::onetokl t;
  EXPECT_TRUE(facts::from_text(text, t)) << text;
  return t;
}

// A grammar without words: statements inside logical expressions are then
// only the call tokens.
struct NoWords {
  lexicon::words_facts words;
  SemanticTable sem;
  NoWordForms forms;
  Grammar g{words, sem, forms};
};

// "exp | rest" for a reading, "fail" for none.
std::string arith(const std::string& text) {
  NoWords w;
  auto t = toks(text);
  auto r = s_exp1(w.g, t);
  if (!r) return "fail";
  return facts::to_text(r->exp) + " | " + facts::to_text(lexicon::onetokl(r->rest.begin(), r->rest.end()));
}

std::string logical(const std::string& text) {
  NoWords w;
  auto t = toks(text);
  auto r = s_logexp1(w.g, t);
  if (!r) return "fail";
  return facts::to_text(r->exp) + " | " + facts::to_text(lexicon::onetokl(r->rest.begin(), r->rest.end()));
}

TEST(Arithmetic, PrecedenceGroupingAndOperands) {
  struct {
    const char* tokens;
    const char* expected;
  } cases[] = {
      {"[i(2),plus,i(3),mult,i(4)]", "c(\"+\",[i(2),c(\"*\",[i(3),i(4)])]) | []"},
      {"[lpar,i(2),plus,i(3),rpar,mult,i(4)]", "c(\"*\",[c(\"+\",[i(2),i(3)]),i(4)]) | []"},
      {"[i(10),minus,i(4),minus,i(3)]", "c(\"-\",[c(\"-\",[i(10),i(4)]),i(3)]) | []"},
      {"[i(8),div,i(4),div,i(2)]", "c(\"/\",[c(\"/\",[i(8),i(4)]),i(2)]) | []"},
      {"[minus,i(2),mult,i(3)]", "c(\"*\",[c(\"-\",[i(2)]),i(3)]) | []"},
      {"[i(2),minus,minus,i(3)]", "c(\"-\",[i(2),c(\"-\",[i(3)])]) | []"},
      {"[r(2.5),fullstop]", "r(2.5) | [fullstop]"},
      {"[v(\"@X\"),plus,p([\"SMITH\",\"JOHN\"])]", "c(\"+\",[v(\"@X\"),v(\"SMITH\")]) | []"},
      {"[fun(\"sqrt\",[i(4)]),mult,i(2)]", "c(\"*\",[fun(\"sqrt\",[i(4)]),i(2)]) | []"},
      {"[s(\"abc\"),plus,i(1)]", "s(\"abc\") | [plus,i(1)]"},
      {"[lpar,s(\"abc\"),rpar,plus,i(1)]", "c(\"+\",[s(\"abc\"),i(1)]) | []"},
      {"[i(1),t(\"and\")]", "i(1) | [t(\"and\")]"},
      // Failures: a dangling operator, no ")", a word, a quoted operand, nothing.
      {"[i(2),plus]", "fail"},
      {"[lpar,i(2),plus,i(3)]", "fail"},
      {"[t(\"apples\")]", "fail"},
      {"[i(1),plus,s(\"abc\")]", "fail"},
      {"[]", "fail"},
      {"[p([])]", "fail"},
  };
  for (const auto& c : cases) EXPECT_EQ(arith(c.tokens), c.expected) << c.tokens;
}

TEST(Logical, ConnectivesComparisonsAndStatements) {
  struct {
    const char* tokens;
    const char* expected;
  } cases[] = {
      // X > 3 and Y < 2 or Z = 1
      {"[p([\"X\"]),greater,i(3),t(\"and\"),p([\"Y\"]),less,i(2),t(\"or\"),p([\"Z\"]),equal,i(1)]",
       "c(\"o\",[c(\"a\",[c(\">\",[v(\"X\"),i(3)]),c(\"<\",[v(\"Y\"),i(2)])]),c(\"=\",[v(\"Z\"),i(1)])]) | []"},
      // not X > 3 and Y < 2: "not" takes the next primary only
      {"[no,p([\"X\"]),greater,i(3),t(\"and\"),p([\"Y\"]),less,i(2)]",
       "c(\"a\",[c(\"n\",[c(\">\",[v(\"X\"),i(3)])]),c(\"<\",[v(\"Y\"),i(2)])]) | []"},
      // X = Y = Z: comparisons do not chain
      {"[p([\"X\"]),equal,p([\"Y\"]),equal,p([\"Z\"])]",
       "c(\"=\",[v(\"X\"),v(\"Y\")]) | [equal,p([\"Z\"])]"},
      // (X > 1 or Y > 2) and Z > 3
      {"[lpar,p([\"X\"]),greater,i(1),t(\"or\"),p([\"Y\"]),ge,i(2),rpar,t(\"and\"),p([\"Z\"]),le,i(3)]",
       "c(\"a\",[c(\"o\",[c(\">\",[v(\"X\"),i(1)]),c(\">=\",[v(\"Y\"),i(2)])]),c(\"<=\",[v(\"Z\"),i(3)])]) | []"},
      // (2 + 3) > 4: the parenthesis is arithmetic here
      {"[lpar,i(2),plus,i(3),rpar,greater,i(4)]", "c(\">\",[c(\"+\",[i(2),i(3)]),i(4)]) | []"},
      // X > 1 and a statement (here a predicate call): its stored form
      {"[p([\"X\"]),greater,i(1),t(\"and\"),pred(\"ok\",[]),fullstop]",
       "c(\"a\",[c(\">\",[v(\"X\"),i(1)]),c(\"pred\",[pred(\"ok\",[])])]) | [fullstop]"},
      {"[s(\"a\"),equal,s(\"b\")]", "c(\"=\",[s(\"a\"),s(\"b\")]) | []"},
      // X + 1 alone is no comparison and no statement here
      {"[p([\"X\"]),plus,i(1)]", "fail"},
      // committed after "and", "or", "not" and "(" (a bare end still reads as
      // the empty statement s(n, n, n))
      {"[p([\"X\"]),greater,i(1),t(\"and\")]",
       "c(\"a\",[c(\">\",[v(\"X\"),i(1)]),c(\"s\",[a(\"n\"),a(\"n\"),a(\"n\"),c(\"st\",[a(\"n\")])])]) | []"},
      {"[p([\"X\"]),greater,i(1),t(\"and\"),i(5),i(6)]", "fail"},
      {"[p([\"X\"]),greater,i(1),t(\"or\"),i(5),i(6)]", "fail"},
      {"[no,i(5),i(6)]", "fail"},
      {"[lpar,p([\"X\"]),greater,i(1)]", "fail"},
  };
  for (const auto& c : cases) EXPECT_EQ(logical(c.tokens), c.expected) << c.tokens;
}

TEST(Expressions, DeepNestingHitsTheGuardInsteadOfTheStack) {
  for (auto kind : {lexicon::onetok{lexicon::onetok_lpar{}}, lexicon::onetok{lexicon::onetok_no{}},
                    lexicon::onetok{lexicon::onetok_minus{}}}) {
    NoWords w;
    lexicon::onetokl deep(100000, kind);
    EXPECT_FALSE(w.g.run([&] { return s_logexp1(w.g, deep).has_value(); }));
    EXPECT_TRUE(w.g.limit_hit());
  }
  NoWords w;
  auto nested = toks("[lpar,lpar,lpar,i(1),rpar,rpar,rpar]");
  EXPECT_TRUE(w.g.run([&] { return s_exp1(w.g, nested).has_value(); }));
}

}  // namespace
}  // namespace kq::parser
