#include "parser/backtrack.h"

#include <pthread.h>

#include <algorithm>

namespace kq::parser {

std::uintptr_t Parse::stack_floor() {
  // The thread's stack does not move: it is looked up once per thread.
  thread_local const std::uintptr_t floor = [] {
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) != 0) return std::uintptr_t{0};
    void* addr = nullptr;
    std::size_t size = 0;
    std::uintptr_t f = 0;
    if (pthread_attr_getstack(&attr, &addr, &size) == 0) {
      const std::size_t reserve =
          std::max<std::size_t>(size / 4, std::min<std::size_t>(256 * 1024, size / 2));
      f = reinterpret_cast<std::uintptr_t>(addr) + reserve;
    }
    pthread_attr_destroy(&attr);
    return f;
  }();
  return floor;
}

bool Parse::run(FnRef<bool()> body) {
  if (running_) return body();
  stack_floor_ = stack_floor();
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
