#include "platform/facts/describe.h"

#include <gtest/gtest.h>

#include "platform/fn_ref.h"

namespace {

struct MiniTree;
struct MiniLeaf {
  std::int32_t v = 0;
  KQ_TERM(MiniLeaf, "i", v);
};
struct MiniNode {
  std::string tag;
  std::vector<MiniTree> kids;
  KQ_TERM(MiniNode, "c", tag, kids);
};
struct MiniTree : kq::facts::Variant<MiniLeaf, MiniNode> {
  using Variant::Variant;
};

TEST(Describe, RecursiveTermsCopyDeepAndCompareByValue) {
  MiniTree a = MiniNode{"x", {MiniLeaf{1}, MiniNode{"y", {MiniLeaf{2}}}}};
  MiniTree b = a;
  EXPECT_EQ(a, b);
  b.as<MiniNode>().kids[1].as<MiniNode>().kids[0] = MiniLeaf{3};
  EXPECT_FALSE(a == b);
  EXPECT_EQ(a.as<MiniNode>().kids[1].as<MiniNode>().kids[0].as<MiniLeaf>().v, 2);
}

TEST(Describe, BoxIsAValue) {
  kq::facts::Box<MiniTree> a{MiniTree{MiniLeaf{7}}};
  kq::facts::Box<MiniTree> b = a;
  b->as<MiniLeaf>().v = 8;
  EXPECT_EQ(a->as<MiniLeaf>().v, 7);
  EXPECT_FALSE(a == b);
}

// Solutions in order; the callback stops the walk by returning true.
bool count_to(int n, kq::FnRef<bool(int)> k) {
  for (int i = 1; i <= n; ++i)
    if (k(i)) return true;
  return false;
}

TEST(FnRef, StopsAtFirstAcceptedSolution) {
  std::vector<int> seen;
  EXPECT_TRUE(count_to(5, [&](int i) { seen.push_back(i); return i == 3; }));
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
  EXPECT_FALSE(count_to(2, [&](int) { return false; }));
}

}  // namespace
