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
#include <sys/mman.h>
#include <ucontext.h>

#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <exception>
#include <new>
#include <type_traits>
#include <utility>

#include "platform/fn_ref.h"

#if defined(__SANITIZE_ADDRESS__)
#define KQ_ASAN_FIBERS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KQ_ASAN_FIBERS 1
#endif
#endif
#ifdef KQ_ASAN_FIBERS
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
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

struct SideStack {
  void* base = nullptr;  // the mapping, its lowest page a guard page
  std::size_t size = 0;
  bool running = false;
  // The lowest frame address a guard saw during the run (for giving pages back).
  std::uintptr_t low_water = UINTPTR_MAX;
  ~SideStack() {
    if (base) munmap(base, size);
  }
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

struct Switch {
  FnRef<void()>* body;
  std::exception_ptr error;
  ucontext_t caller;
  ucontext_t fiber;
#ifdef KQ_ASAN_FIBERS
  const void* caller_bottom = nullptr;
  std::size_t caller_size = 0;
#endif
};

inline thread_local Switch* current_switch = nullptr;

inline void fiber_entry() {
  Switch* sw = current_switch;
#ifdef KQ_ASAN_FIBERS
  __sanitizer_finish_switch_fiber(nullptr, &sw->caller_bottom, &sw->caller_size);
#endif
  try {
    (*sw->body)();
  } catch (...) {
    sw->error = std::current_exception();
  }
#ifdef KQ_ASAN_FIBERS
  // The fiber ends: its fake stack goes with it.
  __sanitizer_start_switch_fiber(nullptr, sw->caller_bottom, sw->caller_size);
#endif
  swapcontext(&sw->fiber, &sw->caller);
}

// Pages below this much of the top stay mapped in between runs.
inline constexpr std::size_t kKeptTop = 4 * 1024 * 1024;

inline void run_on_side(std::size_t bytes, FnRef<void()> body) {
  SideStack& s = side;
  const std::size_t want = std::min(bytes, kMaxSide - kGuardPage) + kGuardPage;
  if (s.size < want) {
    if (s.base) munmap(s.base, s.size);
    s.base = nullptr;
    s.size = 0;
    void* p = mmap(nullptr, want, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    mprotect(p, kGuardPage, PROT_NONE);
    s.base = p;
    s.size = want;
  }
  Switch sw{&body, nullptr, {}, {}};
  getcontext(&sw.fiber);
  sw.fiber.uc_stack.ss_sp = s.base;
  sw.fiber.uc_stack.ss_size = s.size;
  sw.fiber.uc_link = nullptr;
  makecontext(&sw.fiber, fiber_entry, 0);
  Switch* outer = current_switch;
  current_switch = &sw;
  const std::uintptr_t outer_low = current_low;
  current_low = reinterpret_cast<std::uintptr_t>(s.base) + kGuardPage;
  s.running = true;
  s.low_water = UINTPTR_MAX;
#ifdef KQ_ASAN_FIBERS
  // The frames of earlier runs left their poison behind.
  ASAN_UNPOISON_MEMORY_REGION(static_cast<char*>(s.base) + kGuardPage, s.size - kGuardPage);
  void* fake = nullptr;
  __sanitizer_start_switch_fiber(&fake, s.base, s.size);
#endif
  swapcontext(&sw.caller, &sw.fiber);
#ifdef KQ_ASAN_FIBERS
  __sanitizer_finish_switch_fiber(fake, nullptr, nullptr);
#endif
  s.running = false;
  current_switch = outer;
  current_low = outer_low;
  // A deep run gives back what it touched below the kept top.
  const auto top = reinterpret_cast<std::uintptr_t>(s.base) + s.size;
  if (s.low_water + kKeptTop < top) {
    const auto base = reinterpret_cast<std::uintptr_t>(s.base) + kGuardPage;
    madvise(reinterpret_cast<void*>(base), top - kKeptTop - base, MADV_DONTNEED);
  }
  if (sw.error) std::rethrow_exception(sw.error);
}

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
