#pragma once
// Runs a test body on a thread of its own with a stack of a given size.

#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/thread_stack.h"

namespace kq::test {

// Runs `body` on a new thread with a stack of `bytes` and waits for it.
inline void on_thread_stack(std::size_t bytes, const std::function<void()>& body) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, bytes);
  pthread_t t;
  auto run = [](void* arg) -> void* {
    (*static_cast<const std::function<void()>*>(arg))();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&t, &attr, run, const_cast<std::function<void()>*>(&body)), 0);
  pthread_join(t, nullptr);
  pthread_attr_destroy(&attr);
}

// The pages of the calling thread's side stack below the top that stays
// mapped between runs which are resident now; 0 before it is mapped.
inline std::size_t side_pages_resident_below_kept_top() {
  const auto& side = stack_detail::side;
  if (!side.base) return 0;
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto low = reinterpret_cast<std::uintptr_t>(side.base) + stack_detail::kGuardPage;
  const auto high = (reinterpret_cast<std::uintptr_t>(side.base) + side.size -
                     stack_detail::kKeptTop) & ~(page - 1);
  if (high <= low) return 0;
  std::vector<unsigned char> in((high - low) / page);
  if (mincore(reinterpret_cast<void*>(low), high - low, in.data()) != 0) return 0;
  std::size_t n = 0;
  for (unsigned char c : in) n += c & 1;
  return n;
}

}  // namespace kq::test
