#include "platform/thread_stack.h"

#include <sys/mman.h>

#include <algorithm>
#include <exception>
#include <new>

#if defined(__x86_64__)
#define KQ_STACK_SWITCH 1
#else
#include <ucontext.h>
#endif
#ifdef KQ_ASAN_FIBERS
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#endif

#ifdef KQ_STACK_SWITCH
// kq_stack_switch(save, to): pushes the callee-saved registers and the
// floating-point control words, stores the stack pointer in *save and pops
// the same from the stack `to` points at. The signal mask is not touched
// (the switch never leaves the thread).
extern "C" void kq_stack_switch(void** save, void* to);
asm(R"(
	.pushsection .text
	.p2align 4
	.globl kq_stack_switch
	.hidden kq_stack_switch
	.type kq_stack_switch, @function
kq_stack_switch:
	pushq %rbp
	pushq %rbx
	pushq %r12
	pushq %r13
	pushq %r14
	pushq %r15
	subq $8, %rsp
	stmxcsr (%rsp)
	fnstcw 4(%rsp)
	movq %rsp, (%rdi)
	movq %rsi, %rsp
	ldmxcsr (%rsp)
	fldcw 4(%rsp)
	addq $8, %rsp
	popq %r15
	popq %r14
	popq %r13
	popq %r12
	popq %rbx
	popq %rbp
	ret
	.size kq_stack_switch, .-kq_stack_switch
	.popsection
)");
#endif

namespace kq::stack_detail {
namespace {

// Unmaps the thread's side stack when the thread ends.
struct SideOwner {
  bool mapped = false;
  ~SideOwner() {
    if (side.base) munmap(side.base, side.size);
    side.base = nullptr;
    side.size = 0;
  }
};

thread_local SideOwner owner;

struct Switch {
  FnRef<void()>* body = nullptr;
  std::exception_ptr error;
#ifdef KQ_STACK_SWITCH
  void* caller_sp = nullptr;
  void* fiber_sp = nullptr;
#else
  ucontext_t caller;
  ucontext_t fiber;
#endif
#ifdef KQ_ASAN_FIBERS
  const void* caller_bottom = nullptr;
  std::size_t caller_size = 0;
#endif
};

thread_local Switch* current_switch = nullptr;

// Runs the body of the current switch on the side stack, then goes back to
// the caller; never returns.
void fiber_entry() {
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
#ifdef KQ_STACK_SWITCH
  kq_stack_switch(&sw->fiber_sp, sw->caller_sp);
  __builtin_unreachable();
#else
  swapcontext(&sw->fiber, &sw->caller);
#endif
}

#ifdef KQ_STACK_SWITCH
// The first frame of a run at the top of the side stack, as kq_stack_switch
// pops it: the caller's control words, zeroed registers, fiber_entry as the
// return address (entered with the stack aligned as after a call) and no
// return address above it.
void* fiber_frame(void* base, std::size_t size) {
  std::uint32_t mxcsr = 0;
  std::uint16_t fpcw = 0;
  asm volatile("stmxcsr %0" : "=m"(mxcsr));
  asm volatile("fnstcw %0" : "=m"(fpcw));
  auto top = (reinterpret_cast<std::uintptr_t>(base) + size) & ~std::uintptr_t{15};
  auto* sp = reinterpret_cast<std::uint64_t*>(top);
  *--sp = 0;                                            // fiber_entry's return address
  *--sp = reinterpret_cast<std::uint64_t>(&fiber_entry);  // popped by ret
  for (int i = 0; i < 6; ++i) *--sp = 0;                // rbp, rbx, r12 .. r15
  *--sp = static_cast<std::uint64_t>(fpcw) << 32 | mxcsr;
  return sp;
}
#endif

}  // namespace

void run_on_side(std::size_t bytes, FnRef<void()> body) {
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
    owner.mapped = true;
  }
  Switch sw{};
  sw.body = &body;
  Switch* outer = current_switch;
  current_switch = &sw;
  const std::uintptr_t outer_low = current_low;
  current_low = reinterpret_cast<std::uintptr_t>(s.base) + kGuardPage;
  slow_line = UINTPTR_MAX;
  s.running = true;
  s.low_water = UINTPTR_MAX;
#ifdef KQ_ASAN_FIBERS
  // The frames of earlier runs left their poison behind.
  ASAN_UNPOISON_MEMORY_REGION(static_cast<char*>(s.base) + kGuardPage, s.size - kGuardPage);
  void* fake = nullptr;
  __sanitizer_start_switch_fiber(&fake, s.base, s.size);
#endif
#ifdef KQ_STACK_SWITCH
  kq_stack_switch(&sw.caller_sp, fiber_frame(s.base, s.size));
#else
  getcontext(&sw.fiber);
  sw.fiber.uc_stack.ss_sp = s.base;
  sw.fiber.uc_stack.ss_size = s.size;
  sw.fiber.uc_link = nullptr;
  makecontext(&sw.fiber, fiber_entry, 0);
  swapcontext(&sw.caller, &sw.fiber);
#endif
#ifdef KQ_ASAN_FIBERS
  __sanitizer_finish_switch_fiber(fake, nullptr, nullptr);
#endif
  s.running = false;
  current_switch = outer;
  current_low = outer_low;
  slow_line = UINTPTR_MAX;
  // A deep run (a guard saw a frame below the kept top) gives back what it
  // touched there; the pages of the kept top stay for the next run.
  const auto top = reinterpret_cast<std::uintptr_t>(s.base) + s.size;
  if (s.low_water < top - kKeptTop) {
    const auto base = reinterpret_cast<std::uintptr_t>(s.base) + kGuardPage;
    madvise(reinterpret_cast<void*>(base), top - kKeptTop - base, MADV_DONTNEED);
  }
  if (sw.error) std::rethrow_exception(sw.error);
}

}  // namespace kq::stack_detail
