// The side stack: a body that needs more stack than the thread has runs on
// it, on the same thread; its pages stay mapped from one run to the next
// unless a run went deep.
#include "platform/thread_stack.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <cfenv>
#include <stdexcept>

#include "../support/thread_stack.h"

namespace kq {
namespace {

// Far more than the test threads have: every run below is on the side stack.
constexpr std::size_t kSideBytes = std::size_t{64} << 20;
constexpr std::size_t kThreadBytes = std::size_t{1} << 20;

TEST(SideStack, ABodyRunsOnTheSameThreadAndWhatItThrowsReachesTheCaller) {
  test::on_thread_stack(kThreadBytes, [] {
    const pthread_t self = pthread_self();
    const StackBounds own = current_stack();
    ASSERT_NE(own.low, 0u);
    std::fesetround(FE_UPWARD);
    int rounding = 0;
    StackBounds side;
    with_stack(kSideBytes, [&] {
      EXPECT_TRUE(pthread_equal(pthread_self(), self));
      rounding = std::fegetround();
      side = current_stack();
      EXPECT_GT(stack_left(), own.size);
      // A body already on the side stack runs in place.
      with_stack(kSideBytes, [&] { EXPECT_EQ(current_stack().low, side.low); });
    });
    std::fesetround(FE_TONEAREST);
    EXPECT_EQ(rounding, FE_UPWARD);  // the caller's floating-point modes
    EXPECT_NE(side.low, own.low);
    EXPECT_EQ(current_stack().low, own.low);
    EXPECT_THROW(with_stack(kSideBytes, [] { throw std::runtime_error("from the side"); }),
                 std::runtime_error);
    EXPECT_EQ(with_stack(kSideBytes, [] { return 42; }), 42);
    EXPECT_EQ(current_stack().low, own.low);
  });
}

TEST(SideStack, PagesAreGivenBackOnlyAfterARunThatWentDeep) {
  test::on_thread_stack(kThreadBytes, [] {
    // A byte of the side stack far below the frames of these runs.
    auto far_down = [] { return reinterpret_cast<volatile char*>(current_stack().low + (1 << 20)); };
    with_stack(kSideBytes, [&] { *far_down() = 7; });
    // No guard saw a deep frame: the page stays as it was.
    with_stack(kSideBytes, [&] { EXPECT_EQ(*far_down(), 7); });
    // A guard sees a frame far below the top: the run's pages are given back.
    with_stack(kSideBytes, [&] { stack_left_at(current_stack().low + (2 << 20)); });
    with_stack(kSideBytes, [&] { EXPECT_EQ(*far_down(), 0); });
  });
}

}  // namespace
}  // namespace kq
