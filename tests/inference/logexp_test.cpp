// Logical expressions: equality that binds or compares, order comparisons,
// connectives, property membership and conditions that run goals.
#include "prove_fixture.h"
#include "inference/engine.h"
#include "kb/kb_facts.h"

namespace kq::inference::testing {
namespace {

// Evaluates logical expressions and checks both the answer and what it leaves bound. E turns a
// stored expression into cells in the shared environment e, holds evaluates them, and var reads a
// variable back from e. Since bindings last for the whole test, each binding case uses variable
// names of its own. Function calls are answered by the hook set in the constructor instead of real
// functions.
struct LogTest : ProveTest {
  el e = env();
  // The answer to every "property" call. As a list it has the members "logic" and "ab": split at
  // the semicolon and lower-cased.
  std::string field_value = "Logic; ab";
  LogTest() {
    // Holds this, not a copy of the text, so a test can change field_value later and the next call
    // sees it. A name it does not know gives no result.
    fun = [this](Engine& en, std::string_view name, terml args) -> std::optional<term> {
      Store& st = en.store();
      if (name == "property") return st.s(field_value);
      if (name == "five") return st.i(5);
      if (name == "echo") return st.head(args);
      return std::nullopt;
    };
  }
  term E(const sterm& t) { return *ctx.inference.unify_term1(t, e); }
  // An unbound variable gives the word "free"; otherwise the value is printed as a term, such as
  // r(5).
  std::string var(const std::string& name) {
    auto t = ctx.inference.emember(name, e);
    if (s().is_free(*t)) return "free";
    Attempt a(s());
    return T(*ctx.inference.unify_term1(*t, ctx.inference.new_env()));
  }
  bool holds(const sterm& x) { return eval_log(ctx, E(x)); }
};

sterm eq(sterm a, sterm b) { return st::c("=", {std::move(a), std::move(b)}); }

TEST_F(LogTest, Table) {
  struct Case {
    const char* what;
    sterm expr;
    bool held;
  };
  // A phrase with one item, used on both sides of an equality to show that phrases are compared by
  // structure.
  sterm np = st::c("np", {st::ml(0, st::ll("", st::c("n", {st::n(), st::s("x"), st::n()}), st::n()))});
  // No row has a variable, so sharing one environment between them cannot carry anything over. A
  // malformed comparison or an unordered pair counts as false, not as an error.
  std::vector<Case> cases = {
      {"equal texts", eq(st::s("ab"), st::s("ab")), true},
      {"letter case counts", eq(st::s("ab"), st::s("AB")), false},
      {"5 = 5.0", eq(st::i(5), st::r(5.0)), true},
      {"3 > 2", st::c(">", {st::i(3), st::i(2)}), true},
      {"2 >= 3", st::c(">=", {st::i(2), st::i(3)}), false},
      {"2 < 3", st::c("<", {st::i(2), st::i(3)}), true},
      {"3 <= 3", st::c("<=", {st::i(3), st::i(3)}), true},
      {"texts have no order", st::c(">", {st::s("b"), st::s("a")}), false},
      {"not (1 = 2)", st::c("n", {eq(st::i(1), st::i(2))}), true},
      {"1 = 2 or 2 = 2", st::c("o", {eq(st::i(1), st::i(2)), eq(st::i(2), st::i(2))}), true},
      {"1 = 1 and 1 = 2", st::c("a", {eq(st::i(1), st::i(1)), eq(st::i(1), st::i(2))}), false},
      {"call result equals", eq(st::i(5), st::fun("five", {})), true},
      {"member of a list field", eq(st::s("ab"), st::fun("property", {st::s("kw"), st::s("list")})),
       true},
      {"members lower-cased, the text not", eq(st::s("Logic"), st::fun("property", {st::s("kw"), st::s("list")})),
       false},
      {"template with a star", eq(st::s("lo*"), st::fun("property", {st::s("kw"), st::s("list")})),
       true},
      {"two equal phrases", eq(np, np), true},
      {"wrong arity is no comparison", st::c("=", {st::i(1)}), false},
      {"other shapes fail", st::a("x"), false},
  };
  for (auto& c : cases) EXPECT_EQ(holds(c.expr), c.held) << c.what;
}

TEST_F(LogTest, BindingCases) {
  EXPECT_TRUE(holds(eq(st::v("X"), st::i(5))));
  // A number is bound as a real: the integer 5 comes back as r(5), unlike the call result below,
  // which keeps its integer form.
  EXPECT_EQ(var("X"), "r(5)");
  EXPECT_TRUE(holds(eq(st::v("T"), st::s("hi"))));
  EXPECT_EQ(var("T"), "s(\"hi\")");
  EXPECT_TRUE(holds(eq(st::v("F"), st::fun("five", {}))));
  EXPECT_EQ(var("F"), "i(5)");  // the result term itself, not evaluated
  // X = Y, both free: error 1040.
  EXPECT_EQ(error_of([&] { holds(eq(st::v("A"), st::v("B"))); }), 1040);
  // A free operand and a phrase that does not evaluate: no.
  sterm np = st::c("np", {st::ml(0, st::ll("", st::c("n", {st::n(), st::s("x"), st::n()}), st::n()))});
  EXPECT_FALSE(holds(eq(st::v("P"), np)));
  EXPECT_EQ(var("P"), "free");
  // r(V) = 5 binds V.
  term rv = s().mk(talt::r, {s().fresh()});
  // Keeps hold of the unbound cell inside the number, to read it after the comparison.
  cell v = s().arg(rv, 0);
  // Put together from cells, as st::r takes a plain number and could not hold a variable.
  EXPECT_TRUE(eval_log(ctx, s().mk(talt::c, {s().mk_text("="), s().mk_list({rv, E(st::i(5))})})));
  EXPECT_EQ(s().real_value(v), 5.0);
  // not (X = 1) with X free fails and leaves X free.
  EXPECT_FALSE(holds(st::c("n", {eq(st::v("N"), st::i(1))})));
  EXPECT_EQ(var("N"), "free");
  // (X = 5) or (Y = 6): holds, binds nothing.
  EXPECT_TRUE(holds(st::c("o", {eq(st::v("O1"), st::i(5)), eq(st::v("O2"), st::i(6))})));
  EXPECT_EQ(var("O1"), "free");
  EXPECT_EQ(var("O2"), "free");
  // (X = 5) and (X > 3): X stays 5.
  EXPECT_TRUE(holds(st::c("a", {eq(st::v("K"), st::i(5)), st::c(">", {st::v("K"), st::i(3)})})));
  EXPECT_EQ(var("K"), "r(5)");
}

// With no members to search, the comparison is made with the empty text itself: "ab" differs from
// it, "" equals it.
TEST_F(LogTest, EmptyFieldFallsToTheWholeText) {
  field_value = "";
  EXPECT_FALSE(holds(eq(st::s("ab"), st::fun("property", {st::s("kw"), st::s("list")}))));
  EXPECT_TRUE(holds(eq(st::s(""), st::fun("property", {st::s("kw"), st::s("list")}))));
}

TEST_F(LogTest, SentenceConditionsRunGoalsAndKeepTheStack) {
  fact("general", "john", "like", "mary");
  std::string before = stack();
  EXPECT_TRUE(holds(G("john", "like", "?Y")));
  // Looks for the name inside the printed value, because Y is bound to a term around the word and
  // not to bare text.
  EXPECT_NE(var("Y").find("mary"), std::string::npos);
  EXPECT_FALSE(holds(G("john", "like", "bob")));
  // Neither the goal that succeeded nor the one that failed may leave a record behind.
  EXPECT_EQ(ctx.kb.indstack.records.size(), 0u);
  // A sentence condition inside a rule body, through the goal "l".
  EXPECT_EQ(solve(conj({st::c("l", {G("john", "like", "?Z")})}), {"Z"}).size(), 1u);
  (void)before;
}

}  // namespace
}  // namespace kq::inference::testing
