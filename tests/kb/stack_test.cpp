// The index stack and the work chains.
#include "fixture.h"
#include "kb/kb_facts.h"

namespace kq::kb::testing {
namespace {

using Stack = KbTest;

ind_stack record(btree_sel bt, std::string key, std::int32_t state, std::int32_t level) {
  return ind_stack{db_selector::kb, bt, std::move(key), Ref{7}, state, level, 0};
}

// The tree's records, newest first, as "key/state/level" ("-" for a mark).
std::vector<std::string> shape(const Context& ctx, btree_sel bt) {
  std::vector<std::string> out;
  for (const ind_stack& r : ctx.kb.indstack.records)
    if (r.bt == bt)
      out.push_back((r.key.empty() ? "-" : r.key) + "/" + std::to_string(r.state) + "/" +
                    std::to_string(r.level));
  return out;
}

// The records keep the order of a double-ended queue through removals,
// raises, copies and moves, and a slot used again shows nothing of the
// record that held it.
TEST(IndRecordsOrder, ActsAsAQueueNewestFirst) {
  auto keys = [](const IndRecords& rs) {
    std::string out;
    for (const ind_stack& r : rs)
      out += (r.key.empty() ? "-" : r.key) + std::to_string(r.state) + " ";
    return out;
  };
  IndRecords rs;
  rs.push_front(record(1, "a-long-key-beyond-the-short-string-buffer", kCurrent, 101));
  rs.push_front(db_selector::kb, 2, "b", Ref{2}, kPushed, 102, 0);
  rs.push_back(record(3, "bottom", kCurrent, 100));
  rs.push_front(record(1, "c", kCurrent, 103));
  EXPECT_EQ(keys(rs), "c0 b1 a-long-key-beyond-the-short-string-buffer0 bottom0 ");
  EXPECT_EQ(rs.front().key, "c");
  EXPECT_EQ(rs.back().key, "bottom");
  IndRecords copy = rs;
  auto below = rs.erase(std::next(rs.begin()));  // "b"
  EXPECT_EQ(below->key, "a-long-key-beyond-the-short-string-buffer");
  rs.raise(below);
  EXPECT_EQ(keys(rs), "a-long-key-beyond-the-short-string-buffer0 c0 bottom0 ");
  rs.pop_front();
  rs.pop_front();
  // The slots of the records gone are used again, with every field new.
  rs.push_front(db_selector::kb, 5, {}, kPlaceholderRef, kMark, 2, 0);
  rs.push_front(db_selector::kb, 6, "x", Ref{9}, kCurrent, 3, 1);
  EXPECT_EQ(keys(rs), "x0 -" + std::to_string(kMark) + " bottom0 ");
  EXPECT_EQ(rs.front().del_first, 1);
  EXPECT_EQ(std::next(rs.begin())->ref, kPlaceholderRef);
  EXPECT_EQ(rs.size(), 3u);
  // A copy keeps what it copied; assigning over fewer or more records.
  EXPECT_EQ(keys(copy), "c0 b1 a-long-key-beyond-the-short-string-buffer0 bottom0 ");
  rs = copy;
  EXPECT_EQ(keys(rs), keys(copy));
  IndRecords one;
  one.push_front(record(1, "only", kCurrent, 101));
  rs = one;
  EXPECT_EQ(keys(rs), "only0 ");
  IndRecords taken = std::move(copy);
  EXPECT_EQ(taken.size(), 4u);
  EXPECT_TRUE(copy.empty());  // NOLINT(bugprone-use-after-move)
  rs.clear();
  EXPECT_TRUE(rs.empty());
  EXPECT_EQ(rs.begin(), rs.end());
}

TEST_F(Stack, LevelsStayAtOrAbove101) {
  EXPECT_EQ(get_ind_stack_level(ctx), 101);
  // With no level fact, 3 stays 3.
  ASSERT_TRUE(mark_ind_stack(ctx, 3));
  EXPECT_EQ(shape(ctx, tree("preds")), std::vector<std::string>{"-/-1/3"});
  EXPECT_EQ(ctx.kb.indstack.records.front().ref, kPlaceholderRef);
  ASSERT_TRUE(cut_ind_stack(ctx, 3));
  EXPECT_TRUE(ctx.kb.indstack.records.empty());
  inc_ind_stack_level(ctx);
  EXPECT_EQ(get_ind_stack_level(ctx), 101);
  inc_ind_stack_level(ctx);
  EXPECT_EQ(get_ind_stack_level(ctx), 102);
  mark_ind_stack(ctx, 3);
  EXPECT_EQ(shape(ctx, tree("subjs")), std::vector<std::string>{"-/-1/102"});
  dec_ind_stack_level(ctx);
  EXPECT_EQ(get_ind_stack_level(ctx), 101);
  dec_ind_stack_level(ctx);
  EXPECT_EQ(get_ind_stack_level(ctx), 101);
}

TEST_F(Stack, CutsStopAtTheNewestMarkOfTheirLevel) {
  btree_sel p = tree("preds"), s = tree("subjs");
  auto& rs = ctx.kb.indstack.records;
  rs.push_front(record(p, "old", kCurrent, 101));
  mark_ind_stack(ctx, 2);
  mark_ind_stack(ctx, 2);
  rs.push_front(record(p, "a", kPushed, 101));
  rs.push_front(record(p, "b", kCurrent, 101));
  auto all = rs;

  ASSERT_TRUE(cut_ind_stack2(ctx, 2));
  EXPECT_EQ(shape(ctx, p), (std::vector<std::string>{"-/-1/2", "-/-1/2", "old/0/101"}));

  rs = all;
  ASSERT_TRUE(cut_ind_stack(ctx, 2));
  EXPECT_EQ(shape(ctx, p), (std::vector<std::string>{"-/-1/2", "old/0/101"}));
  EXPECT_EQ(shape(ctx, s), (std::vector<std::string>{"-/-1/2"}));

  // A level without a mark takes the tree's whole stack.
  ASSERT_TRUE(cut_ind_stack(ctx, 7));
  EXPECT_TRUE(rs.empty());
}

TEST_F(Stack, PushAndPopReachBelowTheMarks) {
  btree_sel p = tree("preds");
  auto& rs = ctx.kb.indstack.records;
  push_ind_stack(ctx, p);  // only marks, or nothing: no change
  EXPECT_FALSE(pop_ind_stack(ctx, p));
  rs.push_front(record(p, "run", kCurrent, 101));
  mark_ind_stack(ctx, 2);
  mark_ind_stack(ctx, 5);
  push_ind_stack(ctx, p);
  EXPECT_EQ(shape(ctx, p), (std::vector<std::string>{"-/-1/5", "-/-1/2", "run/1/101"}));
  auto popped = pop_ind_stack(ctx, p);
  ASSERT_TRUE(popped);
  EXPECT_EQ(popped->first, "run");
  EXPECT_EQ(shape(ctx, p), (std::vector<std::string>{"-/-1/5", "-/-1/2"}));
  EXPECT_FALSE(pop_ind_stack(ctx, p));
  EXPECT_EQ(shape(ctx, p).size(), 2u);
}

TEST_F(Stack, RestoreGoesBackOrNotesTheDeletedEntry) {
  Ref a = fact("general", {"a"}, "like");
  Ref b = fact("general", {"b"}, "like");
  btree_sel p = tree("preds");
  std::string key_a = word_key(word_field("like"), 1);
  auto& rs = ctx.kb.indstack.records;
  mark_ind_stack(ctx, 2);
  rs.push_back(ind_stack{db_selector::kb, p, key_a, a, kPushed, 150, 0});
  engine.key_last(p);
  restore_prev_key(ctx, p);
  EXPECT_EQ(engine.key_current(p)->ref, a);
  EXPECT_EQ(shape(ctx, p).front(), key_a + "/0/150");  // on top, above the mark
  EXPECT_EQ(get_ind_stack_level(ctx), 150);

  // Its entry deleted: the cursor is on the next one and the record says so.
  rs.front().state = kPushed;
  engine.key_delete(p, key_a, a);
  restore_ind_stack_level(ctx, 101);
  restore_prev_key(ctx, p);
  EXPECT_EQ(engine.key_current(p)->ref, b);
  EXPECT_EQ(rs.front().state, kPushed);
  EXPECT_EQ(rs.front().del_first, 1);
  EXPECT_EQ(get_ind_stack_level(ctx), 150);
}

TEST_F(Stack, WorkChainsBySectionTenseAndProblem) {
  kb_facts& f = ctx.kb.facts;
  EXPECT_EQ(get_kb_sect(ctx), "main");
  EXPECT_EQ(get_work_chain(ctx, "main"), "general");
  EXPECT_FALSE(f.has<work_chain>());
  EXPECT_EQ(get_work_chain(ctx, "future"), "work2");
  EXPECT_EQ(f.count<work_chain>(), 2u);
  EXPECT_EQ(get_work_chain(ctx, "present"), "work1");
  // With no tense facts, exclude_chain defines them and refuses "work2".
  f.remove_all<work_chain>();
  EXPECT_FALSE(exclude_chain(ctx, "work2"));
  EXPECT_FALSE(exclude_chain(ctx, "chains"));
  EXPECT_FALSE(exclude_chain(ctx, "duplicate_numbers"));
  EXPECT_TRUE(exclude_chain(ctx, "work1"));

  ASSERT_TRUE(swap_work_chains(ctx));
  EXPECT_EQ(get_work_chain(ctx, "present"), "work2");
  EXPECT_EQ(get_work_chain(ctx, "future"), "work1");
  ASSERT_TRUE(swap_work_chains(ctx));
  EXPECT_EQ(get_work_chain(ctx, "present"), "work1");

  // A rules block's target; a swap during the block removes it.
  f.add(work_chain{"misc", "rules_r"});
  EXPECT_EQ(get_work_chain(ctx, "misc"), "rules_r");
  ASSERT_TRUE(swap_work_chains(ctx));
  EXPECT_EQ(get_work_chain(ctx, "misc"), "general");
  f.remove_all<work_chain>();
  f.add(work_chain{"misc", "rules_r"});
  EXPECT_FALSE(swap_work_chains(ctx));

  // An open problem takes every section, "future" included.
  f.add_front(probl_id0{"tower", "p1"});
  EXPECT_EQ(get_work_chain(ctx, "future"), "pr_sp_tower");
  EXPECT_EQ(get_work_chain(ctx, "misc"), "pr_sp_tower");
  EXPECT_FALSE(exclude_chain(ctx, "pr_sp_tower"));
  f.add(kb_section{"facts"});
  EXPECT_EQ(get_kb_sect(ctx), "facts");
}

}  // namespace
}  // namespace kq::kb::testing
