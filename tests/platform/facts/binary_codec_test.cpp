/*
 * Pins the binary form of terms byte by byte, then checks round trips, then refusals. Values built
 * here go out through to_binary and come back through from_binary, and the results are compared as
 * values. code_of turns the RunError of a refused block into its code, with 0 for a block that was
 * read. Some malformed blocks are good ones cut short or patched near the end, so they rest on
 * color and tree being the last two fields of All.
 */
#include "platform/facts/binary_codec.h"

#include <gtest/gtest.h>

#include <limits>

#include "platform/facts/text_codec.h"
#include "term_types.h"

namespace {

using namespace facts_test;
using kq::facts::from_binary;
using kq::facts::kBinaryTermError;
using kq::facts::to_binary;

// The worked example at the top of binary_codec.h.
struct None {
  KQ_TERM(None, "none");
};
struct Pt {
  std::int16_t x = 0;
  std::string name;
  KQ_TERM(Pt, "pt", x, name);
};
struct Shape : Variant<None, Pt> {
  using Variant::Variant;
};

TEST(BinaryForm, LayoutExample) {
  const std::vector<Shape> v{Pt{-2, "ab"}, None{}};
  // Count 2, alternative 1, -2 as FE FF, length 2, "ab", then alternative 0 with no fields: 4 + 1
  // + 2 + 4 + 2 + 1 = 14 bytes. The size is passed because the literal holds zeros, and "ab"
  // stands apart because its letters would be read as hex digits of the escape before it.
  const std::string want("\x02\x00\x00\x00" "\x01" "\xFE\xFF" "\x02\x00\x00\x00" "ab" "\x00", 14);
  EXPECT_EQ(to_binary(v), want);
  EXPECT_EQ(from_binary<std::vector<Shape>>(want), v);
  EXPECT_EQ(to_binary(1.0), std::string("\x00\x00\x00\x00\x00\x00\xF0\x3F", 8));
  EXPECT_EQ(to_binary(Ref{0x01020304}), "\x04\x03\x02\x01");
}

All sample() {
  All a;
  a.c = '\0';
  a.i8 = -128;
  a.u8 = 255;
  a.i16 = -32768;
  a.u16 = 65535;
  a.i32 = std::numeric_limits<std::int32_t>::min();
  a.u32 = 4294967295u;
  a.r = 0.1;  // exact: no rounding in the binary form
  a.s = std::string("a\0b\r\n", 5);
  a.bin = Binary{"\xFF\x00"};
  a.ref = Ref{0xDEADBEEF};
  a.ints = {1, -1};
  a.nested = {{"x"}, {}};
  a.color = Color::blue;
  a.tree = Tree{Node{"n", {Leaf{7}, Nil{}, Node{"m", {}}}}};
  return a;
}

TEST(BinaryForm, RoundTripsEveryValueType) {
  const All a = sample();
  EXPECT_EQ(from_binary<All>(to_binary(a)), a);
  EXPECT_EQ(from_binary<All>(to_binary(All{})), All{});
}

int code_of(std::string_view block) {
  try {
    from_binary<All>(block);
  } catch (const kq::RunError& e) {
    return e.code();
  }
  return 0;
}

TEST(BinaryForm, MalformedBlocksAreRunErrors) {
  const std::string good = to_binary(sample());
  for (std::size_t n = 0; n < good.size(); ++n)
    ASSERT_EQ(code_of(std::string_view(good).substr(0, n)), kBinaryTermError) << "cut at " << n;
  EXPECT_EQ(code_of(good + '\0'), kBinaryTermError);  // bytes left over

  // The tree at the end: alternative index 3 does not exist.
  All a;
  a.tree = Tree{Nil{}};
  std::string bad = to_binary(a);
  // Nil is alternative 2 and has no fields, so its index is the last byte of the block.
  bad.back() = '\x03';
  EXPECT_EQ(code_of(bad), kBinaryTermError);
  // The enumerator before it: 3 is beyond "blue".
  bad = to_binary(a);
  bad[bad.size() - 2] = '\x03';
  EXPECT_EQ(code_of(bad), kBinaryTermError);
  // A count far beyond the block's length is refused before any allocation.
  EXPECT_THROW(from_binary<std::vector<std::int32_t>>("\xFF\xFF\xFF\xFF"), kq::RunError);
  EXPECT_THROW(from_binary<std::string>(std::string("\xFF\xFF\xFF\x7F" "ab")), kq::RunError);
}

TEST(BinaryForm, ATermAsDeepAsTheTextReaderTakesRoundTrips) {
  std::string text;
  for (int i = 0; i < 2400; ++i) text += "c(\"\",[";
  text += "n";
  for (int i = 0; i < 2400; ++i) text += "])";
  Tree t;
  ASSERT_TRUE(kq::facts::from_text(text, t));
  EXPECT_EQ(from_binary<Tree>(to_binary(t)), t);
}

TEST(BinaryForm, DeepNestingIsRefused) {
  // Node{"", [Node{"", [...]}]} a hundred thousand levels deep.
  std::string deep;
  // One level is alternative 1, an empty tag as a zero length, and a count of one child: 1 + 4 + 4
  // = 9 bytes.
  for (int i = 0; i < 100000; ++i) deep += std::string("\x01\x00\x00\x00\x00\x01\x00\x00\x00", 9);
  EXPECT_THROW(from_binary<Tree>(deep), kq::RunError);
}

}  // namespace
