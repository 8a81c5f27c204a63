// Deleting rules, chains and chapter trees; undo points of problem solving.
#include "fixture.h"
#include "kb/kb_facts.h"

namespace kq::kb::testing {
namespace {

using Delete = KbTest;

// "Forget rules from <word>" as far as del_rules reads it.
sent forget_rules(const std::string& from) {
  sent s = statement({}, "forget", {"rule"});
  if (from.empty()) return s;
  // The references reach into s itself. With copies, the phrase set below would be lost when the
  // function returns.
  auto& vps = s.as<sent_s>().pred->as<predp_p>().vp->as<verbp_vp>().list;
  auto& vp = vps->chain->as<ll<verbp1, llverbps>>().item->as<verb_phrase>();
  // For "physics" this is the preposition "from" with a noun list of that one word, wrapped below
  // in a list that ends in nil.
  prepp1 pp = prep_phrase{"from", nounp{nounp_n{noun_list({from})}}};
  vp.iobj = indirobj{indirobj_i{prepp{0, llprepp{ll<prepp1, llprepp>{"", pp, llprepp{nil{}}}}}}};
  return s;
}

// The chain gets three facts, two rules and one statement, so the test can tell what counts as a
// rule.
TEST_F(Delete, RulesOfAChainGoAfterOkAndStayAfterCancel) {
  for (int i = 0; i < 3; ++i) fact("physics", {"f" + std::to_string(i)}, "fall");
  Ref r1 = store("physics", statement({"?X"}, "fall"), rule_body());
  Ref r2 = store("physics", statement({"?Y"}, "drop"), rule_body());
  insert_kb1(ctx, 1, "physics", statement({"s"}, "say"));

  // Answers are queued before the call and are indexes into the box's items, so 1 picks the
  // second, "Cancel".
  ui.answer_ask(1);  // Cancel
  EXPECT_EQ(del_rules(ctx, forget_rules("physics")), "0 rules deleted.");
  EXPECT_TRUE(alive(r1));
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_EQ(ui.boxes()[0].title, "Warning");
  EXPECT_EQ(ui.boxes()[0].text, "Erase all rules from chain \"physics\"?");
  EXPECT_EQ(ui.boxes()[0].items, (std::vector<std::string>{"OK", "Cancel"}));

  ui.answer_ask(0);  // OK
  EXPECT_EQ(del_rules(ctx, forget_rules("physics")), "2 rules deleted.");
  EXPECT_FALSE(alive(r1));
  EXPECT_FALSE(alive(r2));
  int left = 0;
  engine.chain_terms(db_selector::kb, "physics", [&](Ref, const std::string&) {
    ++left;
    return false;
  });
  // Six entries less the two rules.
  EXPECT_EQ(left, 4);  // three facts and the statement
  EXPECT_TRUE(check_kb(ctx).empty());

  // Without a "from" phrase: chain "general"; facts only there gives 0.
  fact("general", {"a"}, "run");
  // The question is asked even though the chain holds no rule, as the text of the last box shows.
  ui.answer_ask(0);
  EXPECT_EQ(del_rules(ctx, forget_rules("")), "0 rules deleted.");
  EXPECT_EQ(ui.boxes().back().text, "Erase all rules from chain \"general\"?");
  // The store's own chains are no knowledge to delete.
  ui.answer_ask(0);
  // With OK queued, the 0 cannot come from a cancelled question.
  EXPECT_EQ(del_rules1(ctx, "chains"), "0 rules deleted.");
  EXPECT_TRUE(check_kb(ctx).empty());
}

TEST_F(Delete, ChainsGoWithTheirIndexEntries) {
  Ref a = fact("chapter", {"a"}, "run");
  insert_kb1(ctx, 1, "chapter", statement({"b"}, "walk"));
  Ref keep = fact("general", {"c"}, "run");
  del_chain(ctx, 1, "chapter");
  EXPECT_FALSE(alive(a));
  EXPECT_FALSE(engine.chain_first(db_selector::kb, "chapter"));
  // The deleted fact had the verb "run" too, so a key left behind in the index would show up here
  // as a second candidate.
  EXPECT_EQ(candidates(statement({}, "run")), std::vector<Ref>{keep});
  // Only "general" is still registered.
  EXPECT_EQ(keys("chainn").size(), 1u);
  EXPECT_TRUE(check_kb(ctx).empty());
  // Neither an unknown name nor "duplicate_numbers" may upset the base.
  del_chain(ctx, 1, "no_such_chain");
  del_chain(ctx, 1, "duplicate_numbers");
  EXPECT_TRUE(check_kb(ctx).empty());

  // Flag 0: chain records only, the registration stays for the next use.
  insert_kb1(ctx, 0, "solution", statement({}, "move"));
  // The entry's key in "chains" goes, leaving the one for "general", while "chainn" keeps both
  // names.
  del_chain(ctx, 0, "solution");
  EXPECT_EQ(keys("chains").size(), 1u);
  EXPECT_EQ(keys("chainn").size(), 2u);
  // The kept registration serves the new entry, so its reference still leads back to the name.
  Ref again = insert_kb1(ctx, 0, "solution", statement({}, "move"));
  EXPECT_EQ(ref_chain(ctx, again), "solution");
  EXPECT_TRUE(check_kb(ctx).empty());
}

// The chain name found for one insertion is not taken for the next once
// the name is gone.
TEST_F(Delete, AChainUsedAgainAfterItsDeletionIsRegisteredAnew) {
  fact("chapter", {"a"}, "run");
  // The second insertion into the same chain is the one that can reuse a name found earlier.
  fact("chapter", {"b"}, "run");
  del_chain(ctx, 1, "chapter");
  EXPECT_TRUE(keys("chainn").empty());
  Ref again = fact("chapter", {"c"}, "walk");
  // An entry stored under the deleted name's old registration could not be traced back to
  // "chapter".
  EXPECT_EQ(ref_chain(ctx, again), "chapter");
  ASSERT_EQ(keys("chainn").size(), 1u);
  EXPECT_EQ(keys("chains").size(), 1u);
  EXPECT_TRUE(check_kb(ctx).empty());
}

// A chapter tree exists in two places, as a tree in the store and as a chapt_w fact holding its
// handle. close_bt drops the fact alone, while del_bt removes the tree whether or not the fact is
// there. The counts are the six standard trees plus this one.
TEST_F(Delete, ChapterTrees) {
  btree_sel h = engine.bt_create(db_selector::kb, "intro_w", 10, 4, false);
  ctx.kb.facts.add_front(chapt_w{"intro_w", h});
  close_bt(ctx, "intro_w");
  EXPECT_FALSE(ctx.kb.facts.has<chapt_w>());
  EXPECT_EQ(engine.bt_list(db_selector::kb).size(), 7u);
  del_bt(ctx, "intro_w");  // only a tree now
  EXPECT_EQ(engine.bt_list(db_selector::kb).size(), 6u);
  h = engine.bt_create(db_selector::kb, "intro_w", 10, 4, false);
  ctx.kb.facts.add_front(chapt_w{"intro_w", h});
  del_bt(ctx, "intro_w");
  EXPECT_FALSE(ctx.kb.facts.has<chapt_w>());
  EXPECT_EQ(engine.bt_list(db_selector::kb).size(), 6u);
  // An unknown name is passed over without an error.
  del_bt(ctx, "nothing_w");
}

// Sets up an open problem whose steps go to chain "plan". The probl_id fact tells
// put_bcktrck_ch_ptr which chain to look at, and find_solu_flag must be present for points to be
// popped.
class Undo : public KbTest {
 public:
  Undo() {
    ctx.kb.facts.add(find_solu_flag{});
    ctx.kb.facts.add_front(probl_id{"plan", "p1"});
  }
  Ref step(const std::string& verb) { return insert_kb1(ctx, 0, "plan", statement({}, verb)); }
  std::size_t steps() {
    std::size_t n = 0;
    // Returning false from the callback goes on to the next term, so the walk counts the whole
    // chain.
    engine.chain_terms(db_selector::kb, "plan", [&](Ref, const std::string&) {
      ++n;
      return false;
    });
    return n;
  }
};

TEST_F(Undo, AnEmptyChainsPointTakesEveryStepBack) {
  // With nothing in the chain there is no last entry to remember, so the point is a flag 0 alone
  // and going back means emptying the chain.
  put_bcktrck_ch_ptr(ctx);
  EXPECT_EQ(ctx.kb.facts.first<bcktrck_ch_ptr1>()->flag, 0);
  step("go");
  step("take");
  step("put");
  ASSERT_TRUE(bcktrck_chain(ctx, "plan"));
  EXPECT_EQ(steps(), 0u);
  EXPECT_TRUE(keys("chains").empty());
  // Going back used up the point.
  EXPECT_FALSE(bcktrck_chain(ctx, "plan"));  // no point left
}

TEST_F(Undo, APointTakesBackOnlyTheStepsAfterIt) {
  Ref first = step("go");
  put_bcktrck_ch_ptr(ctx);  // flag 1: the chain holds "go"
  EXPECT_EQ(ctx.kb.facts.first<bcktrck_ch_ptr1>()->flag, 1);
  // A point over a non-empty chain is a pair: flag 1 and the reference of the entry that was last
  // at that time.
  EXPECT_EQ(ctx.kb.facts.first<bcktrck_ch_ptr>()->ref, first);
  // No step lies between the two points, so both refer to "go".
  put_bcktrck_ch_ptr(ctx);
  step("take");
  step("put");
  del_bcktrck_ch_ptr(ctx);  // the newer point is given up
  // The older point is used now: of "go", "take" and "put" only "go" stays, and the point's
  // reference is removed with its flag.
  ASSERT_TRUE(bcktrck_chain(ctx, "plan"));
  EXPECT_EQ(steps(), 1u);
  EXPECT_TRUE(alive(first));
  EXPECT_FALSE(ctx.kb.facts.has<bcktrck_ch_ptr>());
  EXPECT_TRUE(check_kb(ctx).empty());
}

// The first point is set over an empty chain and has flag 0, the second has flag 1 and a
// reference, so the pops below cover both forms.
TEST_F(Undo, PopsNeedTheSolutionSearch) {
  put_bcktrck_ch_ptr(ctx);
  step("go");
  put_bcktrck_ch_ptr(ctx);
  ctx.kb.facts.remove_all<find_solu_flag>();
  del_bcktrck_ch_ptr(ctx);
  // Without find_solu_flag the pop does nothing and both points remain.
  EXPECT_EQ(ctx.kb.facts.count<bcktrck_ch_ptr1>(), 2u);
  ctx.kb.facts.add(find_solu_flag{});
  del_bcktrck_ch_ptr(ctx);
  del_bcktrck_ch_ptr(ctx);
  EXPECT_FALSE(ctx.kb.facts.has<bcktrck_ch_ptr1>());
  EXPECT_FALSE(ctx.kb.facts.has<bcktrck_ch_ptr>());
  // A flag-0 point over an empty chain owns no reference to take.
  ctx.kb.facts.add_front(bcktrck_ch_ptr{Ref{5}});
  ctx.kb.facts.add_front(bcktrck_ch_ptr1{0});
  EXPECT_TRUE(bcktrck_chain(ctx, "empty"));
  // The planted reference must survive: taking it would rob an older flag-1 point of its own.
  EXPECT_TRUE(ctx.kb.facts.has<bcktrck_ch_ptr>());
  // No problem open: flag 0.
  ctx.kb.facts.remove_all<probl_id>();
  put_bcktrck_ch_ptr(ctx);
  EXPECT_EQ(ctx.kb.facts.first<bcktrck_ch_ptr1>()->flag, 0);
}

}  // namespace
}  // namespace kq::kb::testing
