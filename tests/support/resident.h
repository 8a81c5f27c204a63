#pragma once
// The resident memory of this process, for tests that bound what a workload
// leaves behind.

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
#define KQ_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KQ_TEST_ASAN 1
#endif
#endif

namespace kq::test {

// The resident memory of this process in kB (VmRSS of /proc/self/status), or
// -1 where the system has no such file.
inline long resident_kb() {
  std::ifstream in("/proc/self/status");
  std::string l;
  while (std::getline(in, l))
    if (l.rfind("VmRSS:", 0) == 0) return std::stol(l.substr(6));
  return -1;
}

// What a bound on the resident memory a workload leaves behind allows
// beside it, in kB: under AddressSanitizer the memory freed stays resident
// in its quarantine (quarantine_size_mb of ASAN_OPTIONS, 256 MB by
// default) with its allocator's own caches; elsewhere nothing.
inline long sanitizer_slack_kb() {
#ifdef KQ_TEST_ASAN
  long mb = 256;
  if (const char* o = std::getenv("ASAN_OPTIONS")) {
    if (const char* q = std::strstr(o, "quarantine_size_mb=")) mb = std::atol(q + 19);
  }
  return (mb + 64) * 1024;
#else
  return 0;
#endif
}

}  // namespace kq::test
