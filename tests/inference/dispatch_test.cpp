// Call dispatch, inference modes (plan steps, shown action rules), forward
// inference, rule-body matching and deleting by pattern.
#include "prove_fixture.h"
#include "inference/engine.h"
#include "kb/kb_facts.h"

namespace kq::inference::testing {
namespace {

struct DispatchTest : ProveTest {
  std::vector<std::string> calls;
  DispatchTest() {
    fact("general", "john", "like", "mary");
    fact("general", "john", "like", "sue");
    fun = [this](Engine& e, std::string_view name, terml) -> std::optional<term> {
      calls.push_back(std::string(name));
      if (name == "ok") return e.store().i(1);
      return std::nullopt;
    };
  }
  sterm do_it(const std::string& verb = "do", const std::string& obj = "it") {
    return conj({G("", verb, obj)});
  }
  std::vector<std::string> chain_text(const std::string& chain) {
    std::vector<std::string> out;
    db.chain_terms(db_selector::kb, chain, [&](Ref, const std::string& data) {
      auto e = facts::from_binary<terms::kbentry>(data);
      if (auto* s = e.get_if<terms::kbentry_s>()) out.push_back(*sentence_text(s->sentence));
      return false;
    });
    return out;
  }
};

TEST_F(DispatchTest, BuiltInsCommandsAndTheirFilledGoals) {
  std::vector<std::string> solved;
  auto run = [&](const sterm& body) {
    solved.clear();
    el e = env();
    run_goal(ctx, body, e, [&](const sterm& r) {
      solved.push_back(T(r));
      return false;
    });
    return solved;
  };
  EXPECT_EQ(run(funcall("ok")), (std::vector<std::string>{"c(\"fun\",[fun(\"\",[])])"}));
  // A failing built-in fails; rules for its name are not consulted.
  rule("rules", funcall("nope"), st::a("true"));
  EXPECT_TRUE(run(funcall("nope")).empty());
  // A user-defined function is proved from its rules only.
  rule("rules", funcall("ehandler", {st::v("A")}), st::a("true"));
  calls.clear();
  EXPECT_EQ(run(funcall("ehandler", {st::i(1)})).size(), 1u);
  EXPECT_TRUE(calls.empty());
  // repeat gives a solution per retry while its switch gives them.
  sv.repeats["repeat"] = 3;
  EXPECT_EQ(run(funcall("repeat", {st::s("r")})).size(), 3u);
  // Commands: only the first argument goes; none at all, no command.
  EXPECT_EQ(run(st::c("comm", {st::comm("write", {st::i(1), st::i(2)})})),
            (std::vector<std::string>{"c(\"comm\",[comm(\"\",[])])"}));
  EXPECT_EQ(sv.commands, (std::vector<std::string>{"comm:write:c(\"\",[i(1)])"}));
  EXPECT_TRUE(run(st::c("comm", {st::comm("write", {})})).empty());
  EXPECT_TRUE(run(st::c("comm1", {st::comm("fails", {})})).empty());
  // "comm" over something that is no command goes to inference and fails.
  EXPECT_TRUE(run(st::c("comm", {st::i(1)})).empty());
  EXPECT_EQ(sv.commands.size(), 2u);
  // An unbound function name: 1040.
  EXPECT_EQ(error_of([&] { run(st::c("fun", {st::fun("x", {})})); }), -1);
  term f = s().mk(talt::fun, {s().fresh(), s().mk_nil()});
  EXPECT_EQ(error_of([&] { call(ctx, "fun", s().mk_list({f}), [](const sterml&) { return true; }); }),
            1040);
}

TEST_F(DispatchTest, ActionRulesAreRecognisedByBaseForms) {
  EXPECT_TRUE(is_action_rule(do_it()));
  EXPECT_FALSE(is_action_rule(do_it("do", "them")));
  EXPECT_FALSE(is_action_rule(do_it("make", "it")));
  EXPECT_FALSE(is_action_rule(conj({G("", "do", "it"), G("", "do", "it")})));
  EXPECT_FALSE(is_action_rule(st::a("true")));
}

TEST_F(DispatchTest, ProblemSolvingAppendsOnePlanStepPerActionRule) {
  rule("rules", G("?X", "clean", "room"), do_it());
  ctx.kb.facts.add(kb::find_solu_flag{});
  ctx.kb.facts.add(kb::probl_id{"plan", "p1"});
  sv.chain = "plan";
  // Accepting the solution keeps the plan step.
  EXPECT_EQ(solve(conj({G("john", "clean", "room")}), {}, 1).size(), 1u);
  EXPECT_EQ(chain_text("plan"), (std::vector<std::string>{" clean room"}));
  EXPECT_TRUE(ctx.kb.facts.all<kb::bcktrck_ch_ptr1>().empty());
  // A branch that fails after the step takes the step back out.
  EXPECT_TRUE(solve(conj({G("john", "clean", "room"), G("john", "like", "bob")})).empty());
  EXPECT_EQ(chain_text("plan"), (std::vector<std::string>{" clean room"}));
  EXPECT_TRUE(ctx.kb.facts.all<kb::bcktrck_ch_ptr1>().empty());
  // With both flags the rule still becomes a step and nothing is written.
  sv.run_chain = true;
  ui.message_clear();
  EXPECT_EQ(solve(conj({G("tom", "clean", "room")}), {}, 1).size(), 1u);
  EXPECT_EQ(chain_text("plan").size(), 2u);
  EXPECT_EQ(ui.message_text(), "");
}

TEST_F(DispatchTest, RunningAChainWritesActionRules) {
  rule("rules", G("?X", "clean", "room"), do_it());
  rule("rules", G("?X", "clean", "room"), do_it());
  sv.run_chain = true;
  EXPECT_TRUE(solve(conj({G("john", "clean", "room")})).empty());
  EXPECT_EQ(ui.message_text(), "\n john clean room\n john clean room");
  // Without either flag the body is proved as an ordinary goal: none.
  sv.run_chain = false;
  EXPECT_TRUE(solve(conj({G("john", "clean", "room")})).empty());
}

TEST_F(DispatchTest, ForwardInference) {
  // Facts only: nothing.
  auto heads = [&](std::string_view chain) {
    std::vector<std::string> out;
    frw_inf(ctx, chain, [&](const sterm& h) {
      out.push_back(*sentence_text(*terms::sent_list(h)));
      return false;
    });
    return out;
  };
  EXPECT_TRUE(heads("general").empty());
  rule("r1", G("?Y", "know", "john"), conj({G("john", "like", "?Y")}));
  rule("r1", G("?Z", "see", "?W"), conj({G("john", "like", "mary")}));
  EXPECT_EQ(heads("r1"),
            (std::vector<std::string>{" mary know john", " sue know john", " @ see @"}));
  // A cut reached in a rule body ends the enumeration.
  rule("r2", G("?Y", "know", "john"), conj({G("john", "like", "?Y"), cut()}));
  rule("r2", G("?Y", "greet", "john"), conj({G("john", "like", "?Y")}));
  EXPECT_EQ(heads("r2"), (std::vector<std::string>{" mary know john"}));
  // All chains: every rule of every chain, chains in name order.
  std::vector<std::string> all;
  frw_inf(ctx, [&](const sterm& h) {
    all.push_back(T(h));
    return false;
  });
  EXPECT_EQ(all.size(), 4u);  // r1 gives three, r2 stops after one
  // A head variable the proof leaves unbound keeps its name.
  std::vector<std::string> names;
  frw_inf(ctx, "r1", [&](const sterm& h) {
    names.push_back(T(h));
    return false;
  });
  EXPECT_NE(names[2].find("v(\"Z\")"), std::string::npos) << names[2];
}

TEST_F(DispatchTest, UnifyBodies) {
  Engine& e = ctx.inference;
  el env1 = env();
  // Stored to engine: conjunction and shared variables.
  sterm body = st::c(",", {st::c("q", {st::v("X")}), st::c(",", {st::v("X"), st::a("true")})});
  auto t = unify_bodies(e, body, env1);
  ASSERT_TRUE(t);
  EXPECT_TRUE(unify_bodies(e, *t, body, env1));
  EXPECT_FALSE(unify_bodies(e, s().a("other"), st::a("true"), env1));
  term free = s().fresh();
  EXPECT_TRUE(unify_bodies(e, free, st::a("true"), env1));
  EXPECT_TRUE(s().is(free, talt::a));
  // Three-element "," is one goal; numbers and texts are no body.
  EXPECT_TRUE(unify_bodies(e, st::c(",", {st::a("a"), st::a("b"), st::a("c")}), env1));
  EXPECT_FALSE(unify_bodies(e, st::i(3), env1));
  EXPECT_FALSE(unify_bodies(e, s().i(3), st::i(3), env1));
}

TEST_F(DispatchTest, DelKbDeletesMatchingFacts) {
  Engine& e = ctx.inference;
  rule("rules", G("john", "like", "?X"), conj({G("?X", "sing")}));
  el env1 = env();
  auto head = e.unify_term1(G("john", "like", "?Y"), env1);
  std::string before = stack();
  EXPECT_EQ(del_kb(ctx, goal_clause{*head, s().a("true")}, env1), 2);
  EXPECT_EQ(stack(), before);
  // The rule stays; only facts matched.
  EXPECT_EQ(solve(conj({G("john", "like", "?Z")})).size(), 0u);
  EXPECT_EQ(kb::check_kb(ctx), std::vector<std::string>{});
  // A head with no sentence form deletes nothing.
  EXPECT_EQ(del_kb(ctx, goal_clause{s().i(1), s().a("true")}, env1), 0);
}

}  // namespace
}  // namespace kq::inference::testing
