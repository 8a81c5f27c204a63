#include "platform/facts/describe.h"

#include <gtest/gtest.h>

#include "platform/fn_ref.h"

namespace {

struct Tree;
struct Leaf {
  std::int32_t v = 0;
  KQ_TERM(Leaf, "i", v);
};
struct Node {
  std::string tag;
  std::vector<Tree> kids;
  KQ_TERM(Node, "c", tag, kids);
};
struct Tree : kq::facts::Variant<Leaf, Node> {
  using Variant::Variant;
};

TEST(Describe, RecursiveTermsCopyDeepAndCompareByValue) {
  Tree a = Node{"x", {Leaf{1}, Node{"y", {Leaf{2}}}}};
  Tree b = a;
  EXPECT_EQ(a, b);
  b.as<Node>().kids[1].as<Node>().kids[0] = Leaf{3};
  EXPECT_FALSE(a == b);
  EXPECT_EQ(a.as<Node>().kids[1].as<Node>().kids[0].as<Leaf>().v, 2);
}

TEST(Describe, BoxIsAValue) {
  kq::facts::Box<Tree> a{Tree{Leaf{7}}};
  kq::facts::Box<Tree> b = a;
  b->as<Leaf>().v = 8;
  EXPECT_EQ(a->as<Leaf>().v, 7);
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
