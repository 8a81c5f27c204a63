// Marks, their order numbers, and the walks of a tree.
#include "fixture.h"
#include "platform/facts/binary_codec.h"
#include "state/registry.h"

namespace kq::test {
namespace {

using namespace kq::records;

using Marks = RecordsTest;

TEST_F(Marks, MarkAllNumbersFromTwoInChainOrderAndUnmarkAllClears) {
  // set_selection is called with the database closed, and what it did is looked at after open_db.
  // The database in memory keeps its records through close_db, so a, b and c stay valid.
  set_selection(ctx);  // no records: both trees empty
  open_db(ctx);
  EXPECT_TRUE(keys("sorting").empty());
  const Ref a = add("b", {});
  const Ref b = add("b", {});
  const Ref c = add("b", {});
  close_db(ctx);
  set_selection(ctx);
  open_db(ctx);
  EXPECT_EQ(keys("sorting"), (std::vector<std::string>{"         2=" + ref_text(a), "         3=" + ref_text(b),
                                                       "         4=" + ref_text(c)}));
  EXPECT_EQ(keys("selection").size(), 3u);
  read_mark(ctx, b);
  EXPECT_EQ(ctx.state.currec.first<state::mark>()->value, "1");

  // One mark taken away removes exactly its three entries.
  ASSERT_TRUE(unmark_rec(ctx, b));
  // The other numbers are not closed up: 3 is left as a gap. A later mark takes 5, one more than
  // the greatest number, and does not fill the gap.
  EXPECT_EQ(keys("sorting"), (std::vector<std::string>{"         2=" + ref_text(a), "         4=" + ref_text(c)}));
  EXPECT_EQ(keys("selection").size(), 2u);
  EXPECT_FALSE(unmark_rec(ctx, b));
  EXPECT_TRUE(faults().empty());
  // The next number follows the greatest.
  ASSERT_TRUE(mark_rec(ctx, b));
  EXPECT_EQ(keys("sorting").back(), "         5=" + ref_text(b));
  close_db(ctx);

  clear_selection(ctx);
  open_db(ctx);
  EXPECT_TRUE(keys("selection").empty());
  EXPECT_TRUE(keys("sorting").empty());
  EXPECT_FALSE(db.chain_first(db_selector::bib, kOrdnums));
  for (Ref r : {a, b, c}) {
    read_mark(ctx, r);
    EXPECT_EQ(ctx.state.currec.first<state::mark>()->value, "0");
  }
}

TEST_F(Marks, NumbersPastNineSortAfterNine) {
  open_db(ctx);
  auto sort = *get_tree(ctx, kSorting);
  // An empty tree gives 1 and the first mark takes one more, which is why numbering starts at 2.
  // The entry for 9 is put in directly and needs no record.
  EXPECT_EQ(get_sort_num(ctx, sort), 1);
  db.key_insert(sort, sort_key(9), Ref{1});
  EXPECT_EQ(get_sort_num(ctx, sort), 9);
  const Ref r = add("b", {});
  mark_rec(ctx, r);
  EXPECT_EQ(get_sort_num(ctx, sort), 10);
  // The padding puts 10 after 9, since a digit sorts after a blank; without it "10" would come
  // before "9".
  EXPECT_EQ(keys("sorting").back(), "        10=" + ref_text(r));
}

TEST_F(Marks, MissingTrees) {
  open_db(ctx);
  const Ref r = add("b", {});
  // The tree is closed, then deleted, and its remembered selector is dropped too, so that get_tree
  // can't hand out a selector of a tree that is gone.
  db.bt_close(*get_tree(ctx, kSelection));
  db.bt_delete(db_selector::bib, kSelection);
  state::remove_bt_sel(ctx.state.main, db_selector::bib, kSelection);
  EXPECT_FALSE(mark_rec(ctx, r));
  EXPECT_FALSE(db.chain_first(db_selector::bib, kOrdnums));  // nothing written
  read_mark(ctx, r);
  EXPECT_EQ(ctx.state.currec.first<state::mark>()->value, "0");
  clear_sel(ctx);  // "selection" stays missing, "sorting" is made again
  EXPECT_FALSE(get_tree(ctx, kSelection));
  EXPECT_TRUE(get_tree(ctx, kSorting));
}

TEST_F(Marks, TreeWalks) {
  open_db(ctx);
  auto sort = *get_tree(ctx, kSorting);
  EXPECT_FALSE(bt_keys(ctx, db_selector::bib, sort, [](const std::string&, Ref) { return false; }));
  for (int n : {3, 1, 2}) db.key_insert(sort, sort_key(n), Ref{static_cast<std::uint32_t>(n)});
  std::vector<std::uint32_t> seen;
  // The comma expression stores the number and returns false, which lets the walk go on. Keys put
  // in as 3, 1, 2 are seen as 1, 2, 3.
  bt_keys(ctx, db_selector::bib, sort, [&](const std::string&, Ref r) { return seen.push_back(r.id), false; });
  EXPECT_EQ(seen, (std::vector<std::uint32_t>{1, 2, 3}));

  // shift_key starts at the tree's current key and calls the function there too: from the last of
  // three keys, "up" makes three calls. An unknown direction makes one call and leaves the place
  // as it was.
  db.key_last(sort);
  int positions = 0;
  shift_key(ctx, "up", db_selector::bib, sort, [&] { return ++positions, false; });
  EXPECT_EQ(positions, 3);
  db.key_first(sort);
  positions = 0;
  shift_key(ctx, "sideways", db_selector::bib, sort, [&] { return ++positions, false; });
  EXPECT_EQ(positions, 1);
  EXPECT_EQ(db.key_current(sort)->ref, Ref{1});
}

}  // namespace
}  // namespace kq::test
