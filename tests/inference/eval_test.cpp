// Evaluation of arithmetic and text expressions.
#include <cmath>

#include "fixture.h"

namespace kq::inference::testing {
namespace {

using EvalTest = EngineTest;

TEST_F(EvalTest, Values) {
  struct Case {
    const char* expr;
    std::optional<double> value;
  };
  const char* det4 = R"(c("d",[ml(0,ll("and",i(4),n))]))";
  for (const Case& c : std::initializer_list<Case>{
           {R"(c("/",[i(7),i(2)]))", 3.5},
           {R"(c("*",[i(2),i(3)]))", 6.0},
           {R"(c("-",[i(5)]))", -5.0},
           {R"(c("-",[i(5),i(2)]))", 3.0},
           {R"(c("-",[i(1),i(2),i(3)]))", std::nullopt},
           {R"(c("+",[r(0.5),e(c("abs",[c("-",[i(2)])]))]))", 2.5},
           {R"(e(c("+",[i(1),i(2)])))", 3.0},
           {det4, 4.0},
           {R"(c("d",[ml(0,ll("",i(4),ll("",i(5),n)))]))", std::nullopt},
           {R"(c("d",[ml(0,ll("",r(1.5),n))]))", 1.5},
           {R"(s("1"))", std::nullopt},
           {R"(c("max",[i(1),i(2)]))", std::nullopt},
       }) {
    SCOPED_TRACE(c.expr);
    EXPECT_EQ(eng.eval_value(E(c.expr)), c.value);
  }
}

TEST_F(EvalTest, ARealKeepsItsOwnCell) {
  cell x = s.fresh();
  term r = s.mk(talt::r, {x});
  EXPECT_EQ(s.deref(*eng.eval(r)), s.deref(x));
}

TEST_F(EvalTest, UnboundValuesAndDivisionByZero) {
  // An operand without a value fails; one whose value is unbound is an error.
  EXPECT_FALSE(eng.eval(s.c("+", {s.fresh(), s.i(1)})));
  EXPECT_FALSE(eng.eval(s.fresh()));
  EXPECT_EQ(error_of([&] { eng.eval(s.c("+", {s.mk(talt::r, {s.fresh()}), s.i(1)})); }), 1040);
  EXPECT_EQ(error_of([&] { eng.eval(s.mk(talt::i, {s.fresh()})); }), 1040);
  // A compound whose tag and arguments are free is taken as a determiner
  // whose number is unbound.
  EXPECT_EQ(error_of([&] { eng.eval(s.mk(talt::c, {s.fresh(), s.fresh()})); }), 1040);
  EXPECT_EQ(error_of([&] { eng.eval(s.mk(talt::fun, {s.fresh(), s.mk_nil()})); }), 1040);
}

// Arithmetic never gives a NaN or an infinity: a division by zero (0 / 0
// too) is 1032, a result beyond the range of a real 1030, whichever
// operation and however deep it stands.
TEST_F(EvalTest, DivisionByZeroAndResultsOutOfRangeAreErrors) {
  struct Case {
    const char* expr;
    int code;
  };
  for (const Case& c : std::initializer_list<Case>{
           {R"(c("/",[i(5),i(0)]))", 1032},
           {R"(c("/",[i(0),i(0)]))", 1032},
           {R"(c("/",[r(0.0),r(-0.0)]))", 1032},
           {R"(c("/",[r(1e308),r(1e-308)]))", 1030},
           {R"(c("*",[r(1e308),i(10)]))", 1030},
           {R"(c("+",[r(1e308),r(1e308)]))", 1030},
           {R"(c("-",[c("-",[r(1e308)]),r(1e308)]))", 1030},
           {R"(c("-",[c("*",[r(-1e308),i(10)])]))", 1030},
           {R"(c("+",[i(1),e(c("abs",[c("*",[r(1e200),r(1e200)])]))]))", 1030},
       }) {
    SCOPED_TRACE(c.expr);
    EXPECT_EQ(error_of([&] { eng.eval(E(c.expr)); }), c.code);
  }
  // The largest reals and a result that only underflows are values.
  EXPECT_EQ(eng.eval_value(E(R"(c("+",[r(1e308),r(7e307)]))")), 1e308 + 7e307);
  EXPECT_EQ(eng.eval_value(E(R"(c("-",[c("-",[r(1e308)]),r(7e307)]))")), -1e308 - 7e307);
  EXPECT_EQ(eng.eval_value(E(R"(c("*",[r(1e-300),r(1e-300)]))")), 0.0);
}

TEST_F(EvalTest, FunctionsGiveTermsThatAreEvaluatedAgain) {
  std::vector<std::string> called;
  hooks.fun = [&](Engine& e, std::string_view name, terml) -> std::optional<term> {
    called.emplace_back(name);
    if (name == "three") return e.store().i(3);
    if (name == "text") return e.store().s("x");
    return std::nullopt;
  };
  EXPECT_EQ(eng.eval_value(E(R"(c("+",[fun("three",[]),fun("three",[])]))")), 6.0);
  EXPECT_FALSE(eng.eval(E(R"(fun("text",[]))")));
  EXPECT_FALSE(eng.eval(E(R"(fun("none",[]))")));
  // Left operand first.
  EXPECT_FALSE(eng.eval(E(R"(c("-",[fun("none",[]),fun("three",[])]))")));
  EXPECT_EQ(called, (std::vector<std::string>{"three", "three", "text", "none", "none"}));
}

TEST_F(EvalTest, Texts) {
  EXPECT_EQ(eng.eval_str(E(R"(s("abc"))")), "abc");
  EXPECT_EQ(eng.eval_str(E(R"(c("d",[ml(0,ll("",s("t"),n))]))")), "t");
  EXPECT_FALSE(eng.eval_str(E("i(1)")));
  EXPECT_EQ(error_of([&] { eng.eval_str(s.fresh()); }), 1040);
}

}  // namespace
}  // namespace kq::inference::testing
