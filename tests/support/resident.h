#pragma once
// The resident memory of this process, for tests that bound what a workload
// leaves behind.

#include <fstream>
#include <string>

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

}  // namespace kq::test
