// The body interpreter over stored clauses: candidate order, conjunction,
// cut, ";", "not", "call", variable and atom goals, rules, and the index
// stack after every run (solve() checks it).
#include "prove_fixture.h"
#include "inference/engine.h"
#include "inference/prove.h"

namespace kq::inference::testing {
namespace {

struct BodyTest : ProveTest {
  BodyTest() {
    fact("general", "john", "like", "mary");
    fact("general", "john", "like", "sue");
    fact("general", "tom", "like", "ann");
    fact("general", "tom", "like", "bob");
  }
  sterm g1() { return G("john", "like", "?Y"); }  // mary, sue
  sterm g2() { return G("tom", "like", "?Z"); }   // ann, bob
};

TEST_F(BodyTest, SolutionsComeInCandidateOrder) {
  EXPECT_EQ(solve(conj({G("?X", "like", "?Y")}), {"X", "Y"}),
            (std::vector<std::string>{"X=john Y=mary", "X=john Y=sue", "X=tom Y=ann",
                                      "X=tom Y=bob"}));
  EXPECT_TRUE(solve(conj({G("?X", "hate", "?Y")}), {"X"}).empty());
}

TEST_F(BodyTest, ControlFormsTable) {
  struct Case {
    const char* what;
    sterm body;
    std::vector<std::string> want;
  };
  const std::vector<std::string> none;
  std::vector<Case> cases = {
      {"true", st::a("true"), {"Y=? Z=?"}},
      {"conjunction", conj({g1(), g2()}),
       {"Y=mary Z=ann", "Y=mary Z=bob", "Y=sue Z=ann", "Y=sue Z=bob"}},
      {"last-goal cut", conj({g1(), cut()}), {"Y=mary Z=?"}},
      {"cut between", conj({g1(), cut(), g2()}), {"Y=mary Z=ann", "Y=mary Z=bob"}},
      {"alternative", st::c(";", {conj({g1()}), conj({g2()})}),
       {"Y=mary Z=?", "Y=sue Z=?", "Y=? Z=ann", "Y=? Z=bob"}},
      {"cut in first branch drops the second", st::c(";", {conj({g1(), cut()}), conj({g2()})}),
       {"Y=mary Z=?"}},
      {"true inside an alternative", st::c(";", {st::a("true"), conj({g1()})}),
       {"Y=? Z=?", "Y=mary Z=?", "Y=sue Z=?"}},
      {"not of a provable goal", st::c("not", {g1()}), none},
      {"not of an unprovable goal", st::c("not", {G("john", "like", "bob")}), {"Y=? Z=?"}},
      {"not leaves no binding", conj({st::c("not", {G("?Y", "like", "zed")}), g1()}),
       {"Y=mary Z=?", "Y=sue Z=?"}},
      {"cut inside call stays inside", conj({st::c("call", {conj({g1(), cut()})}), g2()}),
       {"Y=mary Z=ann", "Y=mary Z=bob"}},
      {"cut inside not stays inside", conj({st::c("not", {conj({g2(), cut(), G("x", "y")})}), g1()}),
       {"Y=mary Z=?", "Y=sue Z=?"}},
      {"three-element conjunction is a goal", st::c(",", {g1(), g2(), st::a("true")}), none},
      {"one-element alternative is a goal", st::c(";", {g1()}), none},
      {"two-goal call is a goal", st::c("call", {g1(), g2()}), none},
      {"malformed not is a goal and fails", st::c("not", {g1(), g2()}), none},
      {"atom cut is a goal", st::a("cut"), none},
      {"a number is no body", st::i(3), none},
      {"unbound variable goal", st::v("Q"), none},
  };
  for (auto& c : cases)
    EXPECT_EQ(solve(c.body, {"Y", "Z"}), c.want) << c.what << ": " << T(c.body);
}

TEST_F(BodyTest, SolvedBodyFollowsTheProof) {
  std::vector<std::string> solved;
  el e = env();
  run_goal(ctx, st::c(";", {st::c("not", {G("john", "like", "bob")}), conj({g1(), cut()})}), e,
           [&](const sterm& r) {
             solved.push_back(T(r));
             return false;
           });
  ASSERT_EQ(solved.size(), 2u);
  EXPECT_EQ(solved[0], "n");
  // The goal filled by the proof, then the cut in its last-goal form.
  EXPECT_NE(solved[1].find("\"mary\""), std::string::npos) << solved[1];
  EXPECT_NE(solved[1].find("c(\",\",[c(\"fun\",[fun(\"cut\",[])]),a(\"true\")])"),
            std::string::npos)
      << solved[1];
}

TEST_F(BodyTest, VariableGoalRunsItsValue) {
  el e = env();
  // G bound to the engine form of a goal.
  auto t = ctx.inference.unify_term1(g1(), e);
  ASSERT_TRUE(t);
  ASSERT_TRUE(ctx.inference.emember(ekind::e, "G", *t, e));
  int n = 0;
  std::string before = stack();
  run_goal(ctx, st::v("G"), e, [&](const sterm& r) {
    EXPECT_EQ(T(r).substr(0, 6), "c(\"s\",");
    ++n;
    return false;
  });
  EXPECT_EQ(n, 2);
  EXPECT_EQ(stack(), before);
  // Bound to a non-compound: fails.
  el e2 = env();
  ASSERT_TRUE(ctx.inference.emember(ekind::e, "G", s().i(3), e2));
  EXPECT_FALSE(run_goal(ctx, st::v("G"), e2, [](const sterm&) { return true; }));
}

TEST_F(BodyTest, RulesAndCutInARuleBody) {
  rule("rules", G("?X", "rich"), conj({G("?X", "like", "ann"), cut()}));
  rule("rules", G("?X", "rich"), conj({G("?X", "like", "?Y")}));
  rule("rules", G("?X", "glad"), conj({G("?X", "like", "?Y")}));
  // The cut in the first rule keeps the second from being tried.
  EXPECT_EQ(solve(conj({G("?W", "rich")}), {"W"}), (std::vector<std::string>{"W=tom"}));
  EXPECT_EQ(solve(conj({G("?W", "glad")}), {"W"}),
            (std::vector<std::string>{"W=john", "W=john", "W=tom", "W=tom"}));
  // The cut ends only that goal: the goal before it keeps its solutions.
  EXPECT_EQ(solve(conj({G("?W", "glad"), G("?V", "rich")}), {"W", "V"}).size(), 4u);
  // curr_ref holds the clause of the latest solution.
  auto last = fact("general", "ann", "sing");
  EXPECT_EQ(solve(conj({G("ann", "sing")})).size(), 1u);
  EXPECT_EQ(kb::get_curr_ref(ctx), last);
  EXPECT_TRUE(solve(conj({G("ann", "dance")})).empty());
  EXPECT_EQ(kb::get_curr_ref(ctx), last);
}

TEST_F(BodyTest, IndexStackBalancedAfterStopBreakAndDepth) {
  rule("rules", G("?X", "glad"), conj({G("?X", "like", "?Y")}));
  // Early stop by the caller.
  EXPECT_EQ(solve(conj({G("?W", "glad"), g2()}), {"W"}, 1).size(), 1u);
  // A break at the second solution ends the run with error 0.
  std::string before = stack();
  int seen = 0;
  EXPECT_EQ(error_of([&] {
              run_goal(ctx, conj({G("?W", "glad"), g2()}), env(), [&](const sterm&) {
                if (++seen == 1) ui.request_break();
                return false;
              });
            }),
            0);
  EXPECT_EQ(seen, 1);
  EXPECT_EQ(stack(), before);
  ui.clear_break();
  // A rule that calls itself for ever ends with 1010, not a stack overflow.
  rule("rules", G("?X", "loop"), conj({G("?X", "loop")}));
  EXPECT_EQ(error_of([&] { run_goal(ctx, conj({G("john", "loop")}), env(), [](const sterm&) {
                             return true;
                           }); }),
            1010);
  EXPECT_EQ(stack(), before);
  EXPECT_EQ(ctx.prover.depth, 0);
  // The engine is usable again.
  EXPECT_EQ(solve(conj({g1()}), {"Y"}).size(), 2u);
}

TEST_F(BodyTest, EnvironmentProducingFlow) {
  std::vector<std::string> seen;
  unify_body1(ctx, conj({g1(), st::c("not", {G("?Y", "like", "ann")})}), current_mark(ctx),
              [&](const sterm&, el e) {
                auto y = ctx.inference.emember("Y", e);
                auto v = ctx.inference.unify_term1(*y, ctx.inference.new_env());
                seen.push_back(value_text(*v));
                return false;
              });
  EXPECT_EQ(seen, (std::vector<std::string>{"mary", "sue"}));
  // A variable goal always fails in this flow.
  EXPECT_FALSE(unify_body1(ctx, st::v("G"), current_mark(ctx),
                           [](const sterm&, el) { return true; }));
}

}  // namespace
}  // namespace kq::inference::testing
