/*
 * Tests the CP1251 conversions in both directions. The C library's iconv serves as the reference
 * for single bytes; a string of all 256 bytes then checks that nothing is lost on the way there
 * and back. Last come literal words and characters that CP1251 lacks, which must turn into one
 * question mark each.
 */
#include "platform/qt/cp1251.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

namespace kq::ui {
namespace {

// The C library's converter as the oracle for one byte; 0 when it has none.
char16_t iconv_cp1251(unsigned char b) {
  iconv_t cd = iconv_open("UTF-16LE", "CP1251");
  if (cd == reinterpret_cast<iconv_t>(-1)) return 0;
  char in[1] = {static_cast<char>(b)};
  unsigned char out[4] = {};
  char* ip = in;
  char* op = reinterpret_cast<char*>(out);
  size_t il = 1;
  size_t ol = sizeof out;
  const size_t rc = iconv(cd, &ip, &il, &op, &ol);
  iconv_close(cd);
  // What iconv leaves in ol is unused room, so the difference is the bytes written; only a single
  // two-byte unit is accepted.
  if (rc == static_cast<size_t>(-1) || sizeof out - ol != 2) return 0;
  return static_cast<char16_t>(out[0] | (out[1] << 8));
}

TEST(Cp1251, EveryByteMapsAsTheCodePageSays) {
  int checked = 0;
  for (int b = 0; b < 256; ++b) {
    const char16_t expected = iconv_cp1251(static_cast<unsigned char>(b));
    // Byte 0 truly maps to U+0000, so 0 means "no mapping" only for the others.
    if (expected == 0 && b != 0) {
      EXPECT_EQ(b, 0x98) << "only 0x98 is unassigned";
      continue;
    }
    const std::string byte(1, static_cast<char>(b));
    EXPECT_EQ(from_cp1251(byte), QString(QChar(expected))) << std::hex << b;
    ++checked;
  }
  EXPECT_EQ(checked, 255);
}

TEST(Cp1251, AllBytesSurviveARoundTrip) {
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  EXPECT_EQ(from_cp1251(all).size(), 256);
  // This includes 0x98, although iconv gives it no character.
  EXPECT_EQ(to_cp1251(from_cp1251(all)), all);
}

TEST(Cp1251, WordsAndCharactersOutsideTheCodePage) {
  EXPECT_EQ(from_cp1251("\xCF\xF0\xE8\xE2\xE5\xF2, world"), QString::fromUtf8("Привет, world"));
  EXPECT_EQ(to_cp1251(QString::fromUtf8("Ёлка №5 €")), "\xA8\xEB\xEA\xE0 \xB9" "5 \x88");
  // CJK, a character beyond the BMP (a surrogate pair) and a lone surrogate.
  EXPECT_EQ(to_cp1251(QString::fromUtf8("a\xE4\xB8\xAD" "b\xF0\x9F\x98\x80" "c")), "a?b?c");
  QString lone;
  lone.append(QChar(0xD800));
  EXPECT_EQ(to_cp1251(lone), "?");
}

}  // namespace
}  // namespace kq::ui
