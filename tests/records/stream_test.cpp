// Walks over many records that hold one record at a time: stream_records,
// Mark all, and the duplicate check's remembered search.
#include "fixture.h"

namespace kq::test {
namespace {

using namespace kq::records;

using Stream = RecordsTest;

TEST_F(Stream, RecordsComeInTheListsOrderAndAreNotKept) {
  use_files();
  open_db(ctx);
  std::vector<Ref> refs;
  for (int i = 0; i < 300; ++i) refs.push_back(add("t", {{"n", std::to_string(i)}}));
  delete_rec(ctx, refs[5]);
  // Chain order with a deleted record, then a stretch out of chain order.
  std::vector<Ref> want(refs.begin(), refs.begin() + 280);
  want.push_back(refs[290]);
  want.push_back(refs[3]);
  want.push_back(refs[285]);
  std::vector<std::string> seen;
  ctx.records.cache.clear();
  const std::int64_t cache = db.cache_kib(db_selector::bib);
  {
    StreamingWalk walk(ctx);
    EXPECT_EQ(db.cache_kib(db_selector::bib), kStreamCacheKib);
    stream_records(ctx, want, [&](Ref r, const dbrecord* rec) {
      read_value(ctx, r, rec, true);
      seen.push_back(ref_text(r) + ":" + (rec ? get_val(ctx.state, "n") : "-"));
    });
    read_value(ctx, refs[7]);
    EXPECT_EQ(get_val(ctx.state, "n"), "7");
    EXPECT_TRUE(ctx.records.cache.by_ref.empty());
  }
  EXPECT_EQ(db.cache_kib(db_selector::bib), cache);
  ASSERT_EQ(seen.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(i);
    const std::size_t n = i < 280 ? i : i == 280 ? 290 : i == 281 ? 3 : 285;
    EXPECT_EQ(seen[i], ref_text(want[i]) + ":" + (n == 5 ? "-" : std::to_string(n)));
  }
  // Outside a walk records are kept again.
  read_value(ctx, refs[7]);
  EXPECT_FALSE(ctx.records.cache.by_ref.empty());
}

TEST_F(Stream, MarkAllMarksEveryRecordInChainOrderWithoutKeepingThem) {
  use_files();
  open_db(ctx);
  for (int i = 0; i < 50; ++i) add("t", {{"n", std::to_string(i)}});
  close_db(ctx);
  set_selection(ctx);
  open_db(ctx);
  const auto sorting = keys("sorting");
  ASSERT_EQ(sorting.size(), 50u);
  EXPECT_EQ(sorting.front(), sort_key(2) + "=~1");
  EXPECT_EQ(sorting.back(), sort_key(51) + "=~32");
  EXPECT_TRUE(faults().empty());
}

TEST_F(Stream, TheRememberedSearchFollowsTheTree) {
  open_db(ctx);
  ctx.state.dbcfg.add(state::has_dic{"title"});
  ctx.state.dbcfg.add(state::ident{"title"});
  ctx.state.dbcfg.add(state::imp_chk_double_flag{});
  ctx.state.dbcfg.add(state::imp_nonstop_flag{});
  add("t", {{"title", "A"}});
  const auto bt = get_tree(ctx, "title");
  ASSERT_TRUE(bt);
  EXPECT_TRUE(key_present(ctx, *bt, dic_key(ctx.state, "title", "A")));
  // Deleted behind the remembered answer: asked again, not remembered.
  ASSERT_TRUE(db.key_delete(*bt, dic_key(ctx.state, "title", "A"), kPlaceholder));
  EXPECT_FALSE(key_present(ctx, *bt, dic_key(ctx.state, "title", "A")));
  set_record("t", {{"title", "A"}});
  EXPECT_TRUE(add_rec(ctx).has_value());  // no longer a duplicate
  set_record("t", {{"title", "A"}});
  EXPECT_FALSE(add_rec(ctx).has_value());  // and now one again
  // Trees made anew (Generate dictionaries) are asked again.
  add("u", {{"title", "B"}});
  gen_dics(ctx);
  EXPECT_EQ(keys("title"), (std::vector<std::string>{"A=~1", "B=~1"}));
  EXPECT_EQ(keys("type"), (std::vector<std::string>{"t=~1", "u=~1"}));
}

}  // namespace
}  // namespace kq::test
