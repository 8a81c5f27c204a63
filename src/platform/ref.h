#pragma once
// A database reference: the handle of one stored term in a term database,
// stable while the term exists. Written in term text as "~" and upper-case hex.

#include <compare>
#include <cstdint>

namespace kq {

struct Ref {
  std::uint32_t id = 0;
  constexpr auto operator<=>(const Ref&) const = default;
};

}  // namespace kq
