/*
 * Tree is a recursive domain and All a compound that nests it with the other values. Both codecs
 * follow the order written here: alternatives are numbered by their place in Variant, and fields
 * go out as listed in KQ_TERM. The binary tests patch bytes by these positions and other tests
 * spell out the term names, so a change here must be matched there.
 */
#pragma once
// Term types shared by the facts tests: one of every value type.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/facts/describe.h"
#include "platform/ref.h"

namespace facts_test {

using kq::Ref;
using kq::facts::Binary;
using kq::facts::Box;
using kq::facts::Variant;

enum class Color { red, green, blue };
KQ_ENUM_NAMES(Color, "red", "green", "blue")

struct Tree;
struct Leaf {
  std::int32_t v = 0;
  KQ_TERM(Leaf, "i", v);
};
struct Node {
  std::string tag;
  std::vector<Tree> kids;
  KQ_TERM(Node, "c", tag, kids);
};
struct Nil {
  KQ_TERM(Nil, "n");
};
struct Tree : Variant<Leaf, Node, Nil> {
  using Variant::Variant;
};

struct Pair {
  std::int32_t a = 0;
  std::int32_t b = 0;
  KQ_TERM(Pair, "pt", a, b);
};

// Every value type in one compound.
struct All {
  char c = 0;
  std::int8_t i8 = 0;
  std::uint8_t u8 = 0;
  std::int16_t i16 = 0;
  std::uint16_t u16 = 0;
  std::int32_t i32 = 0;
  std::uint32_t u32 = 0;
  double r = 0;
  std::string s;
  Binary bin;
  Ref ref;
  std::vector<std::int32_t> ints;
  std::vector<std::vector<std::string>> nested;
  Color color = Color::red;
  Box<Tree> tree;
  // Keep color and tree last: a test patches the final two bytes of a block.
  KQ_TERM(All, "all", c, i8, u8, i16, u16, i32, u32, r, s, bin, ref, ints, nested, color, tree);
};

}  // namespace facts_test
