// Compiled clauses: every proof gives what the unifier and the converter
// give over the stored terms (solutions, their order, made-up names, the
// trace, errors), and a compiled clause whose entry changed never answers.
#include "../support/temp_dir.h"
#include "inference/clauses.h"
#include "prove_fixture.h"

namespace kq::inference::testing {
namespace {

// Small builders make clauses and goals as source terms, and the fixture stores them and proves
// each goal twice, once with ctx.prover.compile_clauses on and once with it off. Each run is
// flattened into a list of strings, so comparing two lists compares the solutions, their order, an
// error code and the trace together. The staleness test instead solves with compiling on and
// changes the stored entries between solves. The last test swaps in a tiny clause cache. Clauses
// have to be stored before the goals that use them, and their order sets the order of solutions.
sterm P(const std::string& name, sterml args) { return st::c("pred", {st::pred(name, std::move(args))}); }
sterm cons(sterm h, sterm t) { return st::c("cons", {std::move(h), std::move(t)}); }
// Builds from the last element back, since each cons needs its finished tail: for {1, 2} the loop
// makes cons(2, nil) and then cons(1, cons(2, nil)). An empty vector gives the atom nil, which is
// what the base clauses of app and nrev match.
sterm list(std::vector<int> xs) {
  sterm l = st::a("nil");
  for (auto it = xs.rbegin(); it != xs.rend(); ++it) l = cons(st::i(*it), std::move(l));
  return l;
}
sterm V(const std::string& n) { return st::v(n); }
sterm determiner(sterm x) {
  return st::c("d", {st::ml(0, st::ll("", st::c("d1", {st::ml(0, st::n()), std::move(x)}), st::n()))});
}
sterm noun(const std::string& w) { return st::w(w, w, lexicon::part_n{{}}, 1); }

// A fact is held as a clause too, with the atom true as its body, so one table can mix facts and
// rules.
struct Clause {
  sterm head, body;
};

// The hooks are replaced in the constructor, before a test body runs, so both runs of a comparison
// see the same program variables.
class CompiledClauses : public ProveTest {
 protected:
  // Program variables by name.
  struct VarHooks : ProverHooks {
    std::vector<std::pair<std::string, sterm>> vars;
    explicit VarHooks(ProveTest* test) : ProverHooks(test->ctx) {}
    // The first entry with the name wins. For a name not in the list nullopt says that it is no
    // program variable, so with vars empty every name gets that answer.
    std::optional<sterm> proc_var(std::string_view name) override {
      for (auto& [n, v] : vars)
        if (n == name) return v;
      return std::nullopt;
    }
  };
  // Doesn't own the object: hooks does. It keeps the derived type, so that a test can fill vars
  // after the hooks are installed.
  VarHooks* var_hooks = nullptr;

  CompiledClauses() {
    auto h = std::make_unique<VarHooks>(this);
    // The raw pointer has to be taken before the move empties h; the object itself stays where it
    // is on the heap.
    var_hooks = h.get();
    hooks = std::move(h);
    // Comes after the assignment, because the engine must be given the object that hooks now
    // holds.
    ctx.inference.set_hooks(hooks.get());
  }

  // The solved bodies of every proof (made-up names and all), then the
  // run-time error if one ended the run, then the trace.
  std::vector<std::string> outcome(const sterm& goal) {
    // Solutions are kept as text, so nothing in the result refers to engine terms once the store
    // is reset below.
    std::vector<std::string> out;
    // Messages left by the run before would otherwise be counted in this run's trace.
    ui.message_clear();
    try {
      run_goal(ctx, goal, env(), [&](const sterm& solved) {
        out.push_back(T(solved));
        // Returning true stops the search, so a goal with very many proofs is compared on its
        // first 50 solutions.
        return out.size() >= 50;
      });
    } catch (const RunError& e) {
      // Solutions found before the error stay in the list, so both runs must fail at the same
      // point as well as with the same code.
      out.push_back("error " + std::to_string(e.code()));
    }
    ctx.inference.store().reset();
    // Added even when there are no messages, so an outcome has at least one entry.
    out.push_back("trace" + ui.message_text());
    return out;
  }

  // The goal proved with compiled clauses and without: the same outcome.
  void same(const std::string& what, const sterm& goal, std::size_t at_least = 1) {
    // The flag is set before each run and left on at the end, so later solve() calls in the same
    // test use compiled clauses again.
    ctx.prover.compile_clauses = true;
    auto compiled = outcome(goal);
    ctx.prover.compile_clauses = false;
    auto plain = outcome(goal);
    ctx.prover.compile_clauses = true;
    EXPECT_EQ(compiled, plain) << what;
    // Two empty results would also be equal, so this demands real solutions; the extra one is the
    // trace entry. With at_least 2, for example, the list needs three entries. An error entry
    // counts as well.
    EXPECT_GE(plain.size(), at_least + 1) << what;
  }

  void store(const std::vector<Clause>& clauses) {
    for (const Clause& c : clauses) rule("general", c.head, c.body);
  }
};

TEST_F(CompiledClauses, ProofsAreThoseOfTheStoredTerms) {
  sterm t = st::a("true");
  store({
      // Lists.
      {P("app", {st::a("nil"), V("L"), V("L")}), t},
      {P("app", {cons(V("H"), V("T")), V("L"), cons(V("H"), V("R"))}),
       conj({P("app", {V("T"), V("L"), V("R")})})},
      {P("nrev", {st::a("nil"), st::a("nil")}), t},
      {P("nrev", {cons(V("H"), V("T")), V("R")}),
       conj({P("nrev", {V("T"), V("RT")}), P("app", {V("RT"), cons(V("H"), st::a("nil")), V("R")})})},
      // One head of each stored shape.
      {P("p", {st::a("x")}), t},
      {P("p", {st::i(3)}), t},
      {P("p", {st::r(3.0)}), t},
      {P("p", {st::s("x")}), t},
      {P("p", {st::ch('c')}), t},
      {P("p", {st::col(4)}), t},
      {P("p", {st::n()}), t},
      {P("p", {st::n1()}), t},
      {P("p", {st::c("k", {st::i(1), V("_")})}), t},
      {P("p", {st::c("np", {V("N")})}), t},
      {P("p", {noun("dog")}), t},
      {P("p", {st::pred("q", {V("Q"), V("Q")})}), t},
      {P("p", {st::fun("f", {})}), t},
      {P("p", {st::c("fnp1", {st::s("L"), st::a("x")})}), t},
      {P("p", {V("X")}), t},
      // Bodies: new variables, anonymous ones, a variable goal, negation,
      // alternatives, call, cut, labelled phrases and words built.
      {P("b1", {V("X"), V("Y")}), conj({P("app", {V("X"), V("Z"), V("Y")}), P("p", {V("_")})})},
      {P("b2", {V("G"), V("X")}), st::c(",", {V("G"), conj({P("p", {V("X")})})})},
      {P("b3", {V("X"), V("Y")}),
       conj({st::c("not", {P("none", {V("W")})}), st::c(";", {P("p", {V("X")}), P("p", {V("Y")})})})},
      {P("b4", {V("X"), V("Y")}),
       conj({st::c("call", {P("p", {V("X")})}), P("p", {V("Y")}), cut(), P("p", {V("Z")})})},
      {P("b5", {V("L"), V("X")}),
       conj({P("p", {st::c("fnp1", {st::s("K"), V("X")})}), P("w", {noun("cat"), V("K"), V("M")}),
             P("w", {V("L"), V("M"), V("N")})})},
      {P("w", {V("A"), V("B"), V("C")}), t},
      // Coordinated lists and proper names built into a body goal; a list
      // whose chain has no engine form fails the goal.
      {P("b6", {V("X"), V("Y")}),
       conj({P("same", {st::ml(1, st::ll("and", V("X"), st::ll("and", st::p({"Jo", "Ann"}), st::n()))),
                        V("Y")}),
             P("same", {st::ml(0, st::n()), V("_")})})},
      {P("same", {V("A"), V("A")}), t},
      {P("b7", {V("X")}), conj({P("w", {st::ml(0, st::a("x")), V("X"), V("X")})})},
      // A program variable's name.
      {P("v", {V("pv"), V("Y")}), conj({P("p", {V("pv")}), P("p", {V("Y")})})},
  });
  // Has to be in place before the cases run: the head of v uses the name pv, for which proc_var
  // now answers 3.
  var_hooks->vars.push_back({"pv", st::i(3)});

  struct Case {
    const char* what;
    sterm goal;
    // Zero is for goals that may have no solution, where only the equality of the two outcomes
    // counts.
    std::size_t at_least = 1;
  };
  const Case cases[] = {
      {"naive reverse", conj({P("nrev", {list({1, 2, 3, 4}), V("R")})})},
      {"splits of a list", conj({P("app", {V("X"), V("Y"), list({1, 2})})})},
      {"free argument", conj({P("p", {V("A")})})},
      {"a(n) and a(n1) match anything", conj({P("p", {st::a("n")}), P("p", {st::a("n1")})})},
      {"e, r and i numbers", conj({P("p", {st::e(st::i(3))}), P("p", {st::r(3.0)}), P("p", {st::i(3)})})},
      {"texts", conj({P("p", {st::s("x")})})},
      {"characters and colours", conj({P("p", {st::ch('c')}), P("p", {st::col(4)})})},
      {"single determiner", conj({P("p", {determiner(st::i(3))})})},
      {"labelled engine phrase", conj({P("p", {st::c("fnp1", {st::s("M"), st::a("x")})})})},
      {"negated engine term", conj({P("p", {st::no("not", st::a("zzz"))})})},
      {"compound against compound", conj({P("p", {st::c("k", {st::i(1), st::i(2)})})})},
      {"words", conj({P("p", {noun("dog")})})},
      {"predicate arguments", conj({P("p", {st::pred("q", {st::i(1), V("U")})})})},
      {"body with new variables", conj({P("b1", {V("X"), list({1})})})},
      {"negation and alternatives", conj({P("b3", {V("X"), V("Y")})})},
      {"call and cut", conj({P("b4", {V("X"), V("Y")})})},
      {"variable goal", conj({P("b2", {P("p", {V("K")}), V("X")})})},
      {"labelled phrase in a body", conj({P("b5", {V("L"), V("X")})})},
      {"lists and names in a body", conj({P("b6", {noun("dog"), V("X")})})},
      {"list of no engine form", conj({P("b7", {V("X")}), P("p", {V("X")})}), 0},
      {"program variable", conj({P("v", {V("A"), V("B")})})},
      {"logical expression", conj({P("p", {st::le(st::c("=", {st::i(1), st::i(1)}))})})},
  };
  for (const Case& c : cases) same(c.what, c.goal, c.at_least);
  // The rules, at least, went through their compiled form.
  ASSERT_TRUE(ctx.prover.clauses);
  // With nothing compiled, the comparisons above would have set the plain path against itself.
  EXPECT_FALSE(ctx.prover.clauses->items.empty());

  // The same with the trace on.
  sv.trace = true;
  same("traced", conj({P("b5", {V("X"), V("Y")})}));
}

TEST_F(CompiledClauses, SentenceRulesAndFacts) {
  fact("general", "tom", "beget", "bob");
  fact("general", "bob", "beget", "ann");
  rule("general", G("?X", "ancestor", "?Y"), conj({G("?X", "beget", "?Y")}));
  rule("general", G("?X", "ancestor", "?Y"), conj({G("?Z", "beget", "?Y"), G("?X", "ancestor", "?Z")}));
  // The two solutions are bob, by the first rule, and tom, by the second through bob.
  same("who", conj({G("?W", "ancestor", "ann")}), 2);
  sv.trace = true;
  same("traced", conj({G("tom", "ancestor", "?W")}), 2);
}

TEST_F(CompiledClauses, ErrorsAreTheSame) {
  // Nesting past what unification accepts, in a head and in a body goal.
  sterm deep = st::a("x");
  // Each pass wraps the term once more, giving 2100 nested levels of f around the atom x.
  for (int i = 0; i < 2100; ++i) deep = st::pred("f", {deep});
  rule("general", P("deep", {deep}), st::a("true"));
  rule("general", P("deepb", {V("X")}), conj({P("deep", {st::pred("f", {V("X")})})}));
  // The minimum is 0 because a run that ends in an error or fails need not have a solution; the
  // equality check does the work.
  same("deep head", conj({P("deep", {V("A")})}), 0);
  same("deep body", conj({P("deepb", {V("A")})}), 0);
}

TEST_F(CompiledClauses, AStaleCompiledClauseNeverAnswers) {
  auto likes = [&] { return solve(conj({P("likes", {V("X"), V("Y")})}), {"X", "Y"}); };
  auto clause = [](const char* a, const char* b) {
    return terms::kbentry{terms::kbentry_c{P("likes", {st::a(a), st::a(b)}), st::a("true")}};
  };
  Ref john = rule("general", P("likes", {st::a("john"), st::a("mary")}), st::a("true"));
  rule("general", P("likes", {st::a("ann"), st::a("bob")}), st::a("true"));
  ASSERT_EQ(likes(), (std::vector<std::string>{"X=a(\"john\") Y=a(\"mary\")", "X=a(\"ann\") Y=a(\"bob\")"}));
  // Shows that the first solve left a compiled form under this reference; without it the
  // replacement below would have nothing stale to expose.
  ASSERT_TRUE(ctx.prover.clauses && ctx.prover.clauses->items.count(john.id));

  // The reference stays the same, so the id alone can't tell the old clause from the new one.
  // John's clause also keeps its place ahead of ann's.
  db.term_replace(db_selector::kb, john, facts::to_binary(clause("john", "amy")));
  EXPECT_EQ(likes(), (std::vector<std::string>{"X=a(\"john\") Y=a(\"amy\")", "X=a(\"ann\") Y=a(\"bob\")"}));

  // Forgotten through del_kb, then replaced again.
  el e = env();
  // del_kb is given engine terms, so the source head is converted first, in the same environment
  // that is passed on to it.
  auto head = ctx.inference.unify_term1(P("likes", {st::a("ann"), st::a("bob")}), e);
  ASSERT_TRUE(head);
  EXPECT_EQ(del_kb(ctx, goal_clause{*head, s().a("true")}, e), 1);
  EXPECT_EQ(likes(), (std::vector<std::string>{"X=a(\"john\") Y=a(\"amy\")"}));
  db.term_replace(db_selector::kb, john, facts::to_binary(clause("john", "eve")));
  EXPECT_EQ(likes(), (std::vector<std::string>{"X=a(\"john\") Y=a(\"eve\")"}));

  // Files whose clauses take the same references.
  kq::test::TempDir dir;
  auto reopen = [&](const std::string& name) {
    kb::close_kb(ctx);
    kb::open_kb1(ctx, db_selector::kb, dir.file(name), db_place::in_file);
  };
  reopen("first.kbo");
  Ref first = rule("general", P("likes", {st::a("john"), st::a("mary")}), st::a("true"));
  EXPECT_EQ(likes(), (std::vector<std::string>{"X=a(\"john\") Y=a(\"mary\")"}));
  reopen("second.kbo");
  // Equal references are the point of this step: a compiled clause kept from the first file would
  // be found under the same id.
  EXPECT_EQ(rule("general", P("likes", {st::a("zed"), st::a("kim")}), st::a("true")), first);
  EXPECT_EQ(likes(), (std::vector<std::string>{"X=a(\"zed\") Y=a(\"kim\")"}));
  reopen("first.kbo");
  EXPECT_EQ(likes(), (std::vector<std::string>{"X=a(\"john\") Y=a(\"mary\")"}));
}

TEST_F(CompiledClauses, ACacheStartingAgainKeepsTheClausesInUse) {
  // Ancestors over compiled facts with room for two clauses: the cache
  // empties itself over and over while the rules above are still matching.
  std::vector<Clause> clauses;
  // Number i begets 2i and 2i + 1, so the 30 facts form a binary tree over 1 to 31; 15, for
  // instance, begets 30 and 31.
  for (int i = 1; i <= 15; ++i) {
    clauses.push_back({P("beget", {st::i(i), st::i(2 * i)}), st::a("true")});
    clauses.push_back({P("beget", {st::i(i), st::i(2 * i + 1)}), st::a("true")});
  }
  clauses.push_back({P("anc", {V("X"), V("Y")}), conj({P("beget", {V("X"), V("Y")})})});
  clauses.push_back({P("anc", {V("X"), V("Y")}),
                     conj({P("beget", {V("Z"), V("Y")}), P("anc", {V("X"), V("Z")})})});
  store(clauses);
  // A fresh cache, so the limit holds from the first clause compiled and nothing is left over from
  // before.
  ctx.prover.clauses = std::make_shared<inference::ClauseCache>();
  ctx.prover.clauses->limit = 2;
  // The tree has 2 + 8 + 24 + 64 = 98 ancestor pairs, so the run is cut off at the 50 solutions
  // outcome() allows, which meets the minimum of 49.
  same("all pairs", conj({P("anc", {V("A"), V("B")})}), 49);
  // Going up from 31 gives 15, 7, 3 and 1, hence four solutions.
  same("ancestors of 31", conj({P("anc", {V("A"), st::i(31)})}), 4);
}

}  // namespace
}  // namespace kq::inference::testing
