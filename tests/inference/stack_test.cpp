// Deep proofs on stacks of any size: the proof runs where its depth limit
// fits, so it ends in its answers or in error 1010, never in a signal.
#include <pthread.h>

#include <functional>

#include "prove_fixture.h"
#include "../support/thread_stack.h"

namespace kq::inference::testing {
namespace {

struct StackTest : ProveTest {
  // ?X is ancestor of ?Z: a father, or the father's ancestor (first goal
  // bound by the question's ?Z).
  void ancestor_rules() {
    rule("rules", G("?X", "ancestor", "?Z"), conj({G("?X", "father", "?Z")}));
    rule("rules", G("?X", "ancestor", "?Z"),
         conj({G("?Y", "father", "?Z"), G("?X", "ancestor", "?Y")}));
  }
  static std::string person(int i) { return "p" + std::to_string(i); }
};

TEST_F(StackTest, ARuleThatCallsItselfEndsInTheDepthErrorOnAnyStack) {
  rule("rules", G("?X", "loop"), conj({G("?X", "loop")}));
  const std::string before = stack();
  auto ask = [&] {
    EXPECT_EQ(error_of([&] {
                run_goal(ctx, conj({G("john", "loop")}), env(), [](const sterm&) { return true; });
              }),
              1010);
    EXPECT_EQ(ctx.prover.depth, 0);
    EXPECT_EQ(stack(), before);
  };
  ask();  // the thread's own stack
  for (std::size_t bytes : {std::size_t{1} << 20, std::size_t{256} << 10}) {
    SCOPED_TRACE(bytes);
    kq::test::on_thread_stack(bytes, ask);
  }
  // The engine answers again afterwards.
  fact("facts", "ann", "dance");
  EXPECT_EQ(solve(conj({G("?W", "dance")}), {"W"}), (std::vector<std::string>{"W=ann"}));
}

TEST_F(StackTest, ARuleOfAThousandConditionsAnswersOnASmallStack) {
  fact("facts", "ann", "like", "bob");
  std::vector<sterm> goals(1000, G("?X", "like", "?Y"));
  rule("rules", G("?X", "glad"), conj(goals));
  kq::test::on_thread_stack(std::size_t{1} << 20, [&] {
    EXPECT_EQ(solve(conj({G("?W", "glad")}), {"W"}), (std::vector<std::string>{"W=ann"}));
  });
}

TEST_F(StackTest, EveryAncestorAlongALongChainOnTheDefaultStack) {
  constexpr int kChain = 10000;
  for (int i = 0; i < kChain; ++i) fact("facts", person(i), "father", person(i + 1));
  ancestor_rules();
#if defined(__SANITIZE_ADDRESS__)
  // AddressSanitizer's frames are larger and its side stack stays below
  // 64 MiB: the chain ends in the depth error, nearest answers first, and
  // the engine is left as it was.
  const std::string before = stack();
  std::vector<std::string> got;
  EXPECT_EQ(error_of([&] {
              el e = env();
              run_goal(ctx, conj({G("?W", "ancestor", person(kChain))}), e, [&](const sterm&) {
                got.push_back(value_text(*ctx.inference.unify_term1(*ctx.inference.emember("W", e),
                                                                    ctx.inference.new_env())));
                return false;
              });
            }),
            1010);
  ASSERT_GE(got.size(), 2u);
  EXPECT_LT(got.size(), static_cast<std::size_t>(kChain));
  EXPECT_EQ(got[0], person(kChain - 1));
  EXPECT_EQ(got[1], person(kChain - 2));
  EXPECT_EQ(ctx.prover.depth, 0);
  EXPECT_EQ(stack(), before);
  EXPECT_EQ(solve(conj({G("?W", "ancestor", person(2))}), {"W"}),
            (std::vector<std::string>{"W=" + person(1), "W=" + person(0)}));
#else
  auto got = solve(conj({G("?W", "ancestor", person(kChain))}), {"W"}, kChain + 1);
  ASSERT_EQ(got.size(), static_cast<std::size_t>(kChain));
  // Nearest first: the father, then his father, up to the chain's start.
  EXPECT_EQ(got.front(), "W=" + person(kChain - 1));
  EXPECT_EQ(got[1], "W=" + person(kChain - 2));
  EXPECT_EQ(got.back(), "W=" + person(0));
#endif
}


// Answers of a last goal taken straight up their path give what the walk
// back through every level gives: the same answers in order, and at each
// answer and after the run the same curr_ref, index stack and count of
// alternatives.
TEST_F(StackTest, AnswersOfALastGoalAsTheWalkBackThroughEachLevelGivesThem) {
  for (int i = 0; i < 12; ++i) fact("facts", person(i), "father", person(i + 1));
  fact("facts", person(3), "father", person(20));
  ancestor_rules();
  // The recursive goal first: its own recursion ends each answer path.
  rule("rules", G("?X", "forebear", "?Z"), conj({G("?X", "father", "?Z")}));
  rule("rules", G("?X", "forebear", "?Z"),
       conj({G("?X", "father", "?Y"), G("?Y", "forebear", "?Z")}));
  // A cut before the last goal; a disjunction and a call() around it; a
  // negation before it.
  rule("rules", G("?X", "heir", "?Z"),
       conj({G("?Y", "father", "?Z"), cut(), G("?X", "ancestor", "?Y")}));
  rule("rules", G("?X", "kin", "?Z"),
       st::c(";", {conj({G("?X", "father", "?Z")}),
                   conj({G("?Y", "father", "?Z"), G("?X", "kin", "?Y")})}));
  rule("rules", G("?X", "elder", "?Z"),
       conj({G("?Y", "father", "?Z"), st::c("not", {G("?Y", "father", person(0))}),
             G("?X", "elder", "?Y")}));
  rule("rules", G("?X", "elder", "?Z"), conj({G("?X", "father", "?Z")}));
  rule("rules", G("?X", "line", "?Z"),
       conj({G("?Y", "father", "?Z"), st::c("call", {conj({G("?X", "line", "?Y")})})}));
  rule("rules", G("?X", "line", "?Z"), conj({G("?X", "father", "?Z")}));
  struct Case {
    sterm body;
    int limit;
  };
  const Case cases[] = {
      {conj({G("?W", "ancestor", person(12))}), 100},
      {G("?W", "ancestor", person(12)), 100},  // a goal alone: no conjunction sets the level
      {conj({G("?W", "ancestor", person(20))}), 100},
      {conj({G("?W", "ancestor", person(12))}), 3},  // stopped at the third
      {conj({G(person(0), "forebear", "?W")}), 100},
      {conj({G("?W", "forebear", person(12))}), 100},
      {conj({G("?W", "heir", person(12))}), 100},
      {conj({G("?W", "kin", person(12))}), 100},
      {conj({G("?W", "elder", person(12))}), 100},
      {conj({G("?W", "line", person(12))}), 100},
      {conj({G("?W", "ancestor", person(12)), G("?W", "father", "?V")}), 100},
  };
  auto run = [&](const sterm& body, int limit) {
    const cutmark start = ctx.prover.choice_points;
    auto state = [&] {
      auto ref = kb::get_curr_ref(ctx);
      return " ref=" + (ref ? std::to_string(ref->id) : std::string("-")) + " stack=" + stack() +
             " alternatives=" + std::to_string(ctx.prover.choice_points - start);
    };
    std::vector<std::string> seen;
    el e = env();
    run_goal(ctx, body, e, [&](const sterm&) {
      auto w = ctx.inference.emember("W", e);
      auto v = ctx.inference.unify_term1(*w, ctx.inference.new_env());
      seen.push_back((v ? value_text(*v) : "?") + state());
      return static_cast<int>(seen.size()) >= limit;
    });
    seen.push_back("after:" + state() + " depth=" + std::to_string(ctx.prover.depth));
    return seen;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(T(c.body));
    ctx.prover.tail_answers = false;
    auto walked = run(c.body, c.limit);
    ctx.prover.tail_answers = true;
    auto straight = run(c.body, c.limit);
    EXPECT_GT(walked.size(), 1u);
    EXPECT_EQ(straight, walked);
  }
}

}  // namespace
}  // namespace kq::inference::testing
