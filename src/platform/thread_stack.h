#pragma once
// The stack the calling code runs on, and a side stack for the parts whose
// depth limits need more than the thread may have.
//
// thread_stack(): the calling thread's stack, looked up once per thread (a
// read of the process's memory map). current_stack(): the side stack while
// code runs on it, else the thread's. stack_left(): bytes below the caller's
// frame on the current stack, the measure every depth guard uses.
//
// with_stack(bytes, body) runs body where `bytes` are left below it: in
// place when the current stack has them, otherwise on the thread's side
// stack (mapped once per thread at the largest size asked for, reserved, not
// committed; the pages a deep run touched are given back after it). The
// switch stays on the same thread (a context switch, no second thread), so
// the event pump, the UI and thread-local state behave as in place. What
// body throws reaches the caller. A body already on the side stack runs in
// place whatever is left: its own guards end it.

#include <pthread.h>

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "platform/fn_ref.h"

#if defined(__SANITIZE_ADDRESS__)
#define KQ_ASAN_FIBERS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KQ_ASAN_FIBERS 1
#endif
#endif

namespace kq {

struct StackBounds {
  std::uintptr_t low = 0;  // 0: not known
  std::size_t size = 0;
};

inline StackBounds thread_stack() {
  thread_local const StackBounds bounds = [] {
    StackBounds b;
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) != 0) return b;
    void* addr = nullptr;
    std::size_t size = 0;
    if (pthread_attr_getstack(&attr, &addr, &size) == 0) {
      b.low = reinterpret_cast<std::uintptr_t>(addr);
      b.size = size;
    }
    pthread_attr_destroy(&attr);
    return b;
  }();
  return bounds;
}

namespace stack_detail {

// Trivial, so that the guards read it without setting up thread-local
// storage; the mapping is unmapped when the thread ends (thread_stack.cpp).
struct SideStack {
  void* base = nullptr;  // the mapping, its lowest page a guard page
  std::size_t size = 0;
  bool running = false;
  // The lowest frame address a guard saw during the run (for giving pages back).
  std::uintptr_t low_water = UINTPTR_MAX;
};

inline thread_local SideStack side;

inline constexpr std::size_t kGuardPage = 64 * 1024;

#ifdef KQ_ASAN_FIBERS
// AddressSanitizer cleans a stack an exception unwinds only when it is
// smaller than 64 MiB: the side stack stays below that, and deep runs end
// in their guards sooner.
inline constexpr std::size_t kMaxSide = 60 * 1024 * 1024;
#else
inline constexpr std::size_t kMaxSide = SIZE_MAX;
#endif

}  // namespace stack_detail

namespace stack_detail {

// The low end of the stack the thread runs on now (0 until first asked;
// UINTPTR_MAX when the thread's stack is not known).
inline thread_local std::uintptr_t current_low = 0;

// A line on the current stack for code whose own recursion takes a slow
// path below it (the destruction of deep terms): UINTPTR_MAX whenever it is
// to be worked out again, at the start of a thread and after each run on the
// side stack; the code that uses it sets it.
inline thread_local std::uintptr_t slow_line = UINTPTR_MAX;

inline std::uintptr_t thread_low() {
  const StackBounds b = thread_stack();
  return b.low == 0 ? UINTPTR_MAX : b.low;
}

}  // namespace stack_detail

inline StackBounds current_stack() {
  const auto& s = stack_detail::side;
  if (s.running)
    return StackBounds{reinterpret_cast<std::uintptr_t>(s.base) + stack_detail::kGuardPage,
                       s.size - stack_detail::kGuardPage};
  return thread_stack();
}

// Bytes between `here` (a frame address on the current stack) and its low end;
// SIZE_MAX when the stack is not known. Notes the deepest frame of a side run.
inline std::size_t stack_left_at(std::uintptr_t here) {
  std::uintptr_t low = stack_detail::current_low;
  if (low == 0) low = stack_detail::current_low = stack_detail::thread_low();
  if (low == UINTPTR_MAX) return SIZE_MAX;
  auto& s = stack_detail::side;
  if (s.running && here < s.low_water) s.low_water = here;
  return here > low ? here - low : 0;
}

inline std::size_t stack_left() {
  return stack_left_at(reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0)));
}

namespace stack_detail {

// Pages below this much of the top stay mapped in between runs.
inline constexpr std::size_t kKeptTop = 4 * 1024 * 1024;

// For recursion that no guard measures (the destruction of deep terms):
// while a run on the side stack has not gone deep, notes `here` as one of
// its frames (as stack_left_at does) and gives the line below which a frame
// makes it deep, so that its pages are given back after it; else 0.
inline std::uintptr_t deep_run_line(std::uintptr_t here) {
  auto& s = side;
  if (!s.running) return 0;
  if (here < s.low_water) s.low_water = here;
  const std::uintptr_t line = reinterpret_cast<std::uintptr_t>(s.base) + s.size - kKeptTop;
  return s.low_water < line ? 0 : line;
}

// Runs body on the thread's side stack (mapped at `bytes` the first time
// the thread asks for that much); what body throws is thrown here.
void run_on_side(std::size_t bytes, FnRef<void()> body);

}  // namespace stack_detail

template <class F>
auto with_stack(std::size_t bytes, F&& f) -> decltype(f()) {
  if (stack_detail::side.running || stack_left() >= bytes) return f();
  using R = decltype(f());
  if constexpr (std::is_void_v<R>) {
    stack_detail::run_on_side(bytes, [&] { f(); });
  } else {
    R r{};
    stack_detail::run_on_side(bytes, [&] { r = f(); });
    return r;
  }
}

}  // namespace kq
