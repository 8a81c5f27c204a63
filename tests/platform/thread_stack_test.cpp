// The side stack: a body that needs more stack than the thread has runs on
// it, on the same thread; its pages stay mapped from one run to the next
// unless a run went deep.
#include "platform/thread_stack.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <cfenv>
#include <cstdint>
#include <stdexcept>

#if defined(__x86_64__)
#include <xmmintrin.h>
#endif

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

#if defined(__x86_64__)
// The modes of double arithmetic (MXCSR) and of the x87 unit, read and set
// directly: fegetround reads only the x87 control word.
struct FpModes {
  std::uint32_t mxcsr = 0;  // without the sticky exception flags
  std::uint16_t x87 = 0;
  bool operator==(const FpModes&) const = default;
};

FpModes fp_modes() {
  FpModes m;
  m.mxcsr = _mm_getcsr() & ~std::uint32_t{0x3F};
  asm volatile("fnstcw %0" : "=m"(m.x87));
  return m;
}

void set_fp_modes(const FpModes& m) {
  _mm_setcsr(m.mxcsr);
  asm volatile("fldcw %0" : : "m"(m.x87));
}

// Results that tell the modes of double arithmetic apart: 1 / 3 rounded
// (up differs from to nearest), a product that is subnormal (0 when flushed
// to zero) and a subnormal operand (0 when taken as zero).
struct FpResults {
  double third = 0, flushed = 0, subnormal_in = 0;
  bool operator==(const FpResults&) const = default;
};

FpResults fp_results() {
  volatile double one = 1.0, three = 3.0, tiny = 1e-308, small = 1e-10, sub = 5e-324;
  return FpResults{one / three, tiny * small, sub * one};
}

TEST(SideStack, ABodyRunsUnderTheCallersFloatingPointModesAndKeepsItsOwnChanges) {
  test::on_thread_stack(kThreadBytes, [] {
    const FpModes start = fp_modes();
    const FpResults plain = fp_results();
    // The caller's: rounding up, flush to zero and denormals as zero for
    // doubles; the x87 unit rounding down with single precision. The
    // body's: the division-by-zero exception unmasked (no division by zero
    // follows), the x87 unit rounding toward zero.
    const FpModes caller{(start.mxcsr & ~std::uint32_t{0x6000}) | 0x4000 | 0x8000 | 0x0040,
                         static_cast<std::uint16_t>((start.x87 & ~0x0F00) | 0x0400)};
    const FpModes body_own{start.mxcsr & ~std::uint32_t{0x0200},
                           static_cast<std::uint16_t>(start.x87 | 0x0C00)};
    set_fp_modes(caller);
    const FpResults under_caller = fp_results();
    FpModes seen;
    FpResults computed;
    with_stack(kSideBytes, [&] {
      seen = fp_modes();
      computed = fp_results();
      set_fp_modes(body_own);
    });
    const FpModes after = fp_modes();
    // A body that changes the modes and throws leaves the caller's too.
    EXPECT_THROW(with_stack(kSideBytes,
                            [&] {
                              set_fp_modes(body_own);
                              throw std::runtime_error("from the side");
                            }),
                 std::runtime_error);
    const FpModes after_throw = fp_modes();
    set_fp_modes(start);

    EXPECT_FALSE(under_caller == plain);  // the modes chosen tell
    EXPECT_TRUE(seen == caller);
    EXPECT_TRUE(computed == under_caller);
    EXPECT_TRUE(after == caller);
    EXPECT_TRUE(after_throw == caller);
  });
}
#endif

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
