// Cells, binding, undo and plain unification.
#include "fixture.h"

namespace kq::inference::testing {
namespace {

using StoreTest = EngineTest;

TEST_F(StoreTest, UndoUnbindsOldCellsAndDropsNewOnes) {
  cell old = s.fresh();
  cell other = s.fresh();
  Store::Mark m = s.mark();
  s.bind(old, s.i(3));
  cell young = s.fresh();
  s.bind(young, s.s("x"));
  s.bind(other, young);
  std::size_t grown = s.size();
  EXPECT_TRUE(s.is(old, talt::i));
  EXPECT_TRUE(s.is(other, talt::s));
  s.undo(m);
  EXPECT_TRUE(s.is_free(old));
  EXPECT_TRUE(s.is_free(other));
  EXPECT_LT(s.size(), grown);
}

TEST_F(StoreTest, BindingsMadeBetweenNestedMarksAreUndoneInOrder) {
  cell a = s.fresh(), b = s.fresh();
  Store::Mark outer = s.mark();
  s.bind(a, s.i(1));
  Store::Mark inner = s.mark();
  s.bind(b, s.i(2));
  // A cell made after the inner mark and bound later still goes with it.
  cell c = s.fresh();
  Store::Mark innermost = s.mark();
  s.bind(c, s.i(3));
  s.undo(innermost);
  EXPECT_TRUE(s.is_free(c));
  s.undo(inner);
  EXPECT_TRUE(s.is_free(b));
  EXPECT_TRUE(s.is(a, talt::i));
  s.undo(outer);
  EXPECT_TRUE(s.is_free(a));
}

TEST_F(StoreTest, PlainUnification) {
  // Free cells are linked: binding one binds the other.
  cell x = s.fresh(), y = s.fresh();
  ASSERT_TRUE(s.unify(x, y));
  s.bind(y, s.i(4));
  EXPECT_EQ(s.int_value(s.arg(x, 0)), 4);

  // Same alternative, values equal, arguments pairwise; lists cell by cell.
  cell v = s.fresh();
  EXPECT_TRUE(s.unify(s.c("np", {s.i(1), v}), s.c("np", {s.i(1), s.a("n")})));
  EXPECT_TRUE(s.is(v, talt::a));
  EXPECT_FALSE(s.unify(s.c("np", {s.i(1)}), s.c("np", {s.i(1), s.i(2)})));
  EXPECT_FALSE(s.unify(s.r(2.0), s.i(2)));
  EXPECT_FALSE(s.unify(s.s("ab"), s.s("aB")));

  // A failed unification leaves nothing bound.
  cell w = s.fresh();
  EXPECT_FALSE(s.unify(s.c("x", {w, s.i(1)}), s.c("x", {s.i(9), s.i(2)})));
  EXPECT_TRUE(s.is_free(w));
}

TEST_F(StoreTest, ReadingAFreeCellRaises1040) {
  cell k = s.fresh();
  EXPECT_EQ(error_of([&] { s.refint_int(k); }), 1040);
  EXPECT_EQ(error_of([&] { s.refre_re(k); }), 1040);
  EXPECT_EQ(error_of([&] { s.refstr_str(k); }), 1040);
  EXPECT_EQ(error_of([&] { s.vid_str(k); }), 1040);
  EXPECT_EQ(s.refint_int(s.mk_int(-7)), -7);
}

TEST_F(StoreTest, DeepTermsUnifyWithoutRecursion) {
  // A list of 50000 elements on each side.
  std::vector<cell> a, b;
  for (int i = 0; i < 50000; ++i) {
    a.push_back(s.i(i));
    b.push_back(i == 49999 ? s.fresh() : s.i(i));
  }
  cell last = b.back();
  EXPECT_TRUE(s.unify(s.mk_list(a), s.mk_list(b)));
  EXPECT_TRUE(s.is(last, talt::i));
}

}  // namespace
}  // namespace kq::inference::testing
