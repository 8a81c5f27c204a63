// The decoded clauses the prover matches come from the store's entry cache;
// a replaced, deleted or forgotten clause, or one of a knowledge base no
// longer open, never answers again.
#include "../support/temp_dir.h"
#include "kb/kb_facts.h"
#include "prove_fixture.h"

namespace kq::inference::testing {
namespace {

class ClauseCache : public ProveTest {
 protected:
  std::vector<std::string> likes() { return solve(conj({G("?X", "like", "?Y")}), {"X", "Y"}); }
  void replace(Ref r, const sterm& head) {
    db.term_replace(db_selector::kb, r, facts::to_binary(terms::kbentry{terms::kbentry_c{head, st::a("true")}}));
  }
};

TEST_F(ClauseCache, AStaleClauseNeverAnswers) {
  Ref john = fact("general", "john", "like", "mary");
  Ref ann = fact("general", "ann", "like", "bob");
  fact("general", "sue", "like", "tom");
  ASSERT_EQ(likes(), (std::vector<std::string>{"X=john Y=mary", "X=ann Y=bob", "X=sue Y=tom"}));

  // Replaced in place: the new clause answers, the clauses left alone stay
  // decoded as they were.
  auto& cached = ctx.kb.cache.entries;
  ASSERT_TRUE(cached.count(ann.id));
  const auto ann_before = cached.at(ann.id);
  replace(john, G("john", "like", "amy"));
  EXPECT_EQ(likes(), (std::vector<std::string>{"X=john Y=amy", "X=ann Y=bob", "X=sue Y=tom"}));
  EXPECT_EQ(cached.at(ann.id), ann_before);

  // Forgotten through del_kb, and deleted from under the index.
  el e = env();
  auto head = ctx.inference.unify_term1(G("ann", "like", "bob"), e);
  ASSERT_TRUE(head);
  EXPECT_EQ(del_kb(ctx, goal_clause{*head, s().a("true")}, e), 1);
  EXPECT_EQ(likes(), (std::vector<std::string>{"X=john Y=amy", "X=sue Y=tom"}));
  replace(john, G("john", "like", "eve"));
  EXPECT_EQ(likes(), (std::vector<std::string>{"X=john Y=eve", "X=sue Y=tom"}));

  // Files: the first knowledge base, another whose clauses take the same
  // references, and the first one opened again.
  kq::test::TempDir dir;
  auto reopen = [&](const std::string& name) {
    kb::close_kb(ctx);
    kb::open_kb1(ctx, db_selector::kb, dir.file(name), db_place::in_file);
  };
  reopen("first.kbo");
  Ref first = fact("general", "john", "like", "mary");
  EXPECT_EQ(likes(), (std::vector<std::string>{"X=john Y=mary"}));
  reopen("second.kbo");
  EXPECT_EQ(fact("general", "zed", "like", "kim"), first);
  EXPECT_EQ(likes(), (std::vector<std::string>{"X=zed Y=kim"}));
  reopen("first.kbo");
  EXPECT_EQ(likes(), (std::vector<std::string>{"X=john Y=mary"}));
}

// The candidates of a goal are matched from the same bindings while the
// proofs of their bodies match goals of their own in between.
TEST_F(ClauseCache, NestedGoalsMatchFromTheirOwnBindings) {
  for (auto [a, b] : {std::pair{"p1", "p2"}, {"p1", "p3"}, {"p2", "p4"}, {"p4", "p5"}, {"p3", "p6"}})
    fact("general", a, "beget", b);
  rule("general", G("?X", "ancestor", "?Y"), conj({G("?X", "beget", "?Y")}));
  rule("general", G("?X", "ancestor", "?Y"), conj({G("?Z", "beget", "?Y"), G("?X", "ancestor", "?Z")}));
  EXPECT_EQ(solve(conj({G("?X", "ancestor", "p5")}), {"X"}),
            (std::vector<std::string>{"X=p4", "X=p2", "X=p1"}));
  EXPECT_EQ(solve(conj({G("?X", "ancestor", "p6"), G("?X", "ancestor", "p5")}), {"X"}),
            (std::vector<std::string>{"X=p1"}));
}

}  // namespace
}  // namespace kq::inference::testing
