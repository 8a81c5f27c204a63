#pragma once
// The calling thread's stack, looked up once per thread (a read of the
// process's memory map) and shared by every part that guards its depth.

#include <pthread.h>

#include <cstddef>
#include <cstdint>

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

}  // namespace kq
