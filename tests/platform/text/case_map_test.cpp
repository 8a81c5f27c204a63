/*
 * Checks case mapping byte by byte over ASCII and Windows-1251, whose Cyrillic capitals at
 * 192..223 lie 32 below their small letters at 224..255, and then over whole strings.
 */
#include "platform/text/case_map.h"

#include <gtest/gtest.h>

namespace {

using kq::text::to_lower;
using kq::text::to_upper;

TEST(CaseMap, Windows1251Bytes) {
  struct Case {
    unsigned char byte, lower, upper;
  };
  // The bytes 168, 184 and 191 are letters in that code page too, yet both functions must leave
  // them alone. '@', '[', '`' and '{' sit just outside the ASCII letter ranges.
  const Case cases[] = {
      {'A', 'a', 'A'}, {'Z', 'z', 'Z'}, {'a', 'a', 'A'}, {'z', 'z', 'Z'},
      {'@', '@', '@'}, {'[', '[', '['}, {'`', '`', '`'}, {'{', '{', '{'},
      {'0', '0', '0'}, {192, 224, 192}, {223, 255, 223}, {224, 224, 192},
      {255, 255, 223}, {168, 168, 168}, {184, 184, 184}, {191, 191, 191},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(static_cast<unsigned char>(to_lower(static_cast<char>(c.byte))), c.lower) << int(c.byte);
    EXPECT_EQ(static_cast<unsigned char>(to_upper(static_cast<char>(c.byte))), c.upper) << int(c.byte);
  }
  EXPECT_EQ(to_lower("John \xC0\xDF-1!"), "john \xE0\xFF-1!");
  EXPECT_EQ(to_upper("john \xE0\xFF\xB8"), "JOHN \xC0\xDF\xB8");
}

}  // namespace
