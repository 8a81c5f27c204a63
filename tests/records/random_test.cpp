// A randomized run of adds, updates, deletes, marks, unmarks, mark-all and
// regeneration in every storage form keeps the database sound.
#include <random>

#include "fixture.h"

namespace kq::test {
namespace {

using namespace kq::records;

class RandomRun : public RecordsTest, public ::testing::WithParamInterface<int> {};

TEST_P(RandomRun, CheckFindsNoFault) {
  const int format = GetParam();
  // For 0 no db_format entry is added, so that run uses the form open_db picks without one.
  if (format) ctx.state.dbcfg.add(state::db_format{format});
  ctx.state.dbcfg.add(state::has_dic{"author"});
  ctx.state.dbcfg.add(state::has_dic{"keys"});
  ctx.state.dbcfg.add(state::prop_type{"keys", "list"});
  ctx.state.dbcfg.add(state::dic_case{"author", "lower"});
  // The seed depends only on the format, so a failing run repeats with the same steps.
  std::mt19937 rng(1234 + format);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  const char* names[] = {"Smith", "smith", "Jones", "Brown", "Lee"};
  open_db(ctx);
  // Mirrors what the database should hold: an add appends, a delete erases, and an update leaves
  // the Ref in place, so the test relies on it staying usable after update_rec.
  std::vector<Ref> live;
  for (int step = 0; step < 400; ++step) {
    const int op = pick(10);
    // An empty list forces an add whatever op is, since pick(0) would divide by zero. Adds take 4
    // of 10 draws and deletes 2, so about 80 records remain after 400 steps.
    if (op < 4 || live.empty()) {
      live.push_back(add("b", {{"author", names[pick(5)]}, {"keys", std::string(names[pick(5)]) + "; x"}}));
    } else if (op < 6) {
      set_record("c", {{"author", names[pick(5)]}});
      update_rec(ctx, live[static_cast<std::size_t>(pick(static_cast<int>(live.size())))]);
    } else if (op < 8) {
      const auto i = static_cast<std::size_t>(pick(static_cast<int>(live.size())));
      delete_rec(ctx, live[i]);
      live.erase(live.begin() + static_cast<std::ptrdiff_t>(i));
    } else if (op == 8) {
      const Ref r = live[static_cast<std::size_t>(pick(static_cast<int>(live.size())))];
      // A false result from unmark_rec is taken to mean there was no mark, so the pair works as a
      // toggle.
      if (!unmark_rec(ctx, r)) mark_rec(ctx, r);
    } else {
      // Cases 0 and 1 change the selection while the database is closed; each case leaves it open
      // for the next step.
      switch (pick(4)) {
        case 0: close_db(ctx); set_selection(ctx); open_db(ctx); break;
        case 1: close_db(ctx); clear_selection(ctx); open_db(ctx); break;
        case 2: gen_dics(ctx); break;
        default: close_db(ctx); open_db(ctx); break;
      }
    }
    // Runs at steps 49, 99, ..., 399, so a fault is at most 50 steps old when it is reported.
    if (step % 50 == 49) {
      const auto f = faults();
      ASSERT_TRUE(f.empty()) << "step " << step << ": " << f.front();
    }
  }
  int n = 0;
  for_each_record(ctx, [&](Ref, const dbrecord&) { return ++n, false; });
  EXPECT_EQ(n, static_cast<int>(live.size()));
  const auto f = faults();
  EXPECT_TRUE(f.empty()) << f.front();
}

INSTANTIATE_TEST_SUITE_P(Formats, RandomRun, ::testing::Values(0, 2, 3));

// Records of random names (no ":" and no line feed) and random values, made
// of the characters the description gives a meaning, read back from their
// description as they were.
TEST_F(RecordsTest, RandomRecordsReadBackFromTheirDescription) {
  std::mt19937 rng(57);
  auto text = [&](const char* alphabet, int most) {
    std::string out;
    const std::string_view a(alphabet);
    for (int n = static_cast<int>(rng() % static_cast<unsigned>(most + 1)); n > 0; --n) out += a[rng() % a.size()];
    return out;
  };
  for (int step = 0; step < 3000; ++step) {
    Fields record;
    // The loop includes n = 0, so a record has one to four fields. Names may be empty or repeat,
    // and order counts in the comparison.
    for (int n = static_cast<int>(rng() % 4u); n >= 0; --n)
      record.emplace_back(text("#a1 _\t\"\r", 4), text("#a:1 \n\t\"\r", 10));
    set_record("b", record);
    const std::string descr = get_descr(ctx);
    // Without this, values left by set_record could hide a failure of parse_descr.
    ctx.state.currec.clear();
    parse_descr(ctx.state, descr);
    ASSERT_EQ(values(), record) << descr;
  }
}

}  // namespace
}  // namespace kq::test
