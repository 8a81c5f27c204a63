#include "parser/backtrack.h"

namespace kq::parser {

bool Parse::run(FnRef<bool()> body) {
  if (running_) return body();
  depth_ = 0;
  steps_ = 0;
  limit_hit_ = false;
  stack_low_ = UINTPTR_MAX;
  deadline_ = std::chrono::steady_clock::now() + limits_.max_time;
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
