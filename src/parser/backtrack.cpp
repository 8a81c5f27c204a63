#include "parser/backtrack.h"

#include <algorithm>

#include "platform/thread_stack.h"

namespace kq::parser {

std::uintptr_t Parse::stack_floor() {
  const StackBounds b = thread_stack();
  if (b.low == 0) return 0;
  const std::size_t reserve =
      std::max<std::size_t>(b.size / 4, std::min<std::size_t>(256 * 1024, b.size / 2));
  return b.low + reserve;
}

bool Parse::run(FnRef<bool()> body) {
  if (running_) return body();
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
