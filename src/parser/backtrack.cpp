/*
 * Starts a parse on a stack with enough room and turns a passed limit into a plain false, while
 * other exceptions go on to the caller. run picks the stack, then run_here resets the counters and
 * calls the body.
 */
#include "parser/backtrack.h"

#include <algorithm>

#include "platform/thread_stack.h"

namespace kq::parser {

namespace {

// The reserve below the guard line: a quarter of the stack, at least
// 256 KiB or half of it, at most kMaxReserve.
constexpr std::size_t kMaxReserve = 4 * 1024 * 1024;
// A stack of 8 MiB keeps 2 MiB, one of 256 KiB keeps 128 KiB, and one of 64 MiB keeps the 4 MiB
// cap.
std::size_t reserve_of(std::size_t size) {
  return std::min(kMaxReserve,
                  std::max<std::size_t>(size / 4, std::min<std::size_t>(256 * 1024, size / 2)));
}

}  // namespace

std::uintptr_t Parse::stack_floor() {
  const StackBounds b = current_stack();
  if (b.low == 0) return 0;
  return b.low + reserve_of(b.size);
}

std::size_t Parse::stack_needed() const {
  const auto levels = static_cast<std::size_t>(std::min(limits_.max_depth, kMaxStackLevels));
  return levels * kRuleBytes + kMaxReserve;
}

bool Parse::run(FnRef<bool()> body) {
  if (running_) return body();
  return with_stack(stack_needed(), [&] { return run_here(body); });
}

bool Parse::run_here(FnRef<bool()> body) {
  // Measured here and not in run, because with_stack may have moved the call to another stack.
  stack_floor_ = stack_floor();
  depth_ = 0;
  steps_ = 0;
  limit_hit_ = false;
  stack_low_ = UINTPTR_MAX;
  running_ = true;
  try {
    bool r = body();
    running_ = false;
    return r;
  } catch (const ParseLimit&) {
    running_ = false;
    depth_ = 0;
    limit_hit_ = true;
    return false;
  } catch (...) {
    running_ = false;
    depth_ = 0;
    throw;
  }
}

}  // namespace kq::parser
