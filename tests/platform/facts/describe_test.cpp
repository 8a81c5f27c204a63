#include "platform/facts/describe.h"

#include <gtest/gtest.h>

#include <new>

#include "../../support/thread_stack.h"
#include "platform/fn_ref.h"

// A domain with a leaf whose copy can be made to fail.
namespace kq::facts::testing {
struct DeepTree;
struct Plain {
  KQ_TERM(Plain, "p");
};
inline bool fail_copies = false;
struct Fragile {
  std::int32_t v = 0;
  Fragile() = default;
  explicit Fragile(std::int32_t x) : v(x) {}
  Fragile(const Fragile& o) : v(o.v) {
    if (fail_copies) throw std::bad_alloc();
  }
  Fragile& operator=(const Fragile&) = default;
  KQ_TERM(Fragile, "f", v);
};
struct DeepNode {
  std::string tag;
  std::vector<DeepTree> kids;
  KQ_TERM(DeepNode, "c", tag, kids);
};
struct DeepTree : Variant<Plain, DeepNode, Fragile> {
  KQ_DOMAIN(DeepTree);
};
}  // namespace kq::facts::testing
KQ_DOMAIN_DEFINE_MEMBERS(kq::facts::testing, DeepTree)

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

// A chain `depth` nodes deep down to a fragile leaf.
kq::facts::testing::DeepTree chain(int depth) {
  using namespace kq::facts::testing;
  DeepTree t = Fragile{1};
  for (int k = 0; k < depth; ++k) {
    DeepNode n{"c", {}};
    n.kids.push_back(std::move(t));
    t = DeepTree{std::move(n)};
  }
  return t;
}

// The nodes above the leaf, and whether the leaf is the fragile one.
std::pair<int, bool> depth_of(const kq::facts::testing::DeepTree& t) {
  using namespace kq::facts::testing;
  int depth = 0;
  const DeepTree* p = &t;
  while (const auto* n = p->get_if<DeepNode>()) {
    if (n->kids.size() != 1) return {-1, false};
    p = &n->kids[0];
    ++depth;
  }
  return {depth, p->is<Fragile>() && p->as<Fragile>().v == 1};
}

TEST(Describe, ACopyOfADeepTermThatFailsLeavesTheNextCopyWhole) {
  constexpr int kDepth = 100000;
  kq::test::on_thread_stack(std::size_t{128} << 10, [&] {
    using namespace kq::facts::testing;
    const DeepTree t = chain(kDepth);
    fail_copies = true;
    EXPECT_THROW(DeepTree{t}, std::bad_alloc);
    fail_copies = false;
    const DeepTree copy = t;
    EXPECT_EQ(depth_of(copy), std::make_pair(kDepth, true));
    DeepTree assigned = Plain{};
    assigned = copy;
    EXPECT_EQ(depth_of(assigned), std::make_pair(kDepth, true));
    EXPECT_EQ(depth_of(t), std::make_pair(kDepth, true));
  });
}

// A destruction nests as deep as its term, with no depth guard to see it:
// the pages it used on the side stack below the top kept between runs are
// given back after the run, as those of a run that a guard saw go deep.
TEST(Describe, PagesADeepDestructionUsedOnTheSideStackAreGivenBack) {
  kq::test::on_thread_stack(std::size_t{1} << 20, [&] {
    using namespace kq::facts::testing;
    DeepTree t = chain(300000);
    std::size_t used = 0;
    kq::with_stack(std::size_t{64} << 20, [&] {
      { const DeepTree gone = std::move(t); }
      used = kq::test::side_pages_resident_below_kept_top();
    });
    ASSERT_GT(used, 0u) << "the destruction did not go below the kept top";
    EXPECT_EQ(kq::test::side_pages_resident_below_kept_top(), 0u) << used << " pages were used";
    // The next run finds the stack as it was.
    EXPECT_EQ(kq::with_stack(std::size_t{64} << 20, [] { return depth_of(chain(3)).first; }), 3);
  });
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
