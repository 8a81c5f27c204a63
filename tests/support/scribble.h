// Garbage for the damage tests of the stores.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kq::test {

// 2,000 bytes of a fixed pseudo-random run (from `seed`) inside the pages
// in the middle of the store `b`, past their headers: SQLite reads on
// without a fault (its integrity check finds the rows out of order), and
// an opening reads none of them.
inline void scribble_pages(std::string& b, std::uint32_t seed) {
  std::uint32_t x = seed;
  const std::size_t from = b.size() / 2 / 4096 * 4096 + 300;
  for (std::size_t i = from; i < from + 2000 && i < b.size(); ++i) {
    x = x * 1103515245 + 12345;
    b[i] = static_cast<char>(x >> 16);
  }
}

}  // namespace kq::test
