/*
 * Checks numbers as text in both directions, for reals and for integers. The scan functions read a
 * number at the front of the text and move pos past what they used; in the failing rows pos stays
 * at 0. The str_to functions want the whole text to be the number, so "42x" and "1.5 x" are
 * refused.
 */
#include "platform/text/numbers.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

#include "platform/text/run_error.h"

namespace {

using namespace kq::text;

TEST(RealText, TenSignificantDigits) {
  struct Case {
    double x;
    const char* text;
  };
  // 1e-10 is still written plainly and 1e-11 is not; at the upper end the exponent form starts at
  // 10^9. The form is chosen after rounding to 10 digits: 999999999.9 has exactly 10 and stays
  // plain, while 999999999.99 becomes 1000000000.
  const Case cases[] = {
      {0.0, "0"},
      {-0.0, "0"},
      {3.0, "3"},
      {100.0, "100"},
      {0.5, "0.5"},
      {-2.5, "-2.5"},
      {1e-10, "0.0000000001"},
      {1e9, "1.0E+09"},
      {1e-11, "1.0E-11"},
      {-1e100, "-1.0E+100"},
      {999999999.0, "999999999"},
      {999999999.9, "999999999.9"},
      {999999999.99, "1.0E+09"},  // rounding reaches 10^9
      {1.0 / 3, "0.3333333333"},
      {12345.678901234, "12345.6789"},
      {0.000123, "0.000123"},
      {123456789012.0, "1.23456789E+11"},
      {DBL_MAX, "1.797693135E+308"},
      {std::numeric_limits<double>::denorm_min(), "4.940656458E-324"},
      {std::numeric_limits<double>::quiet_NaN(), "NAN"},
      {std::numeric_limits<double>::infinity(), "INF"},
      {-std::numeric_limits<double>::infinity(), "-INF"},
  };
  for (const auto& c : cases) EXPECT_EQ(real_to_text(c.x), c.text) << c.text;
}

TEST(RealText, EverythingWrittenReadsBack) {
  const double values[] = {0.0, 3.0, 1e9, 1e-11, -2.5, 0.1, 1.0 / 3, 123456789012.0,
                           DBL_MAX, -DBL_MAX, std::numeric_limits<double>::denorm_min(),
                           std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity()};
  // The text has to survive the trip, not the double: 1.0 / 3 is written as 0.3333333333, which
  // reads back as a slightly different value but is written the same way again.
  for (double x : values) {
    const std::string t = real_to_text(x);
    std::size_t pos = 0;
    double back = 0;
    ASSERT_EQ(scan_real(t, pos, back), RealScan::ok) << t;
    EXPECT_EQ(pos, t.size());
    EXPECT_EQ(real_to_text(back), t);  // stable after one trip
  }
  EXPECT_EQ(real_to_text(3.0), "3");
  double back = 0;
  // Rounding to 10 digits made this text larger than DBL_MAX, which is about 1.79769313486E+308.
  // It must still read back as DBL_MAX, not as infinity or an error.
  ASSERT_TRUE(str_to_real("1.797693135E+308", back));
  EXPECT_EQ(back, DBL_MAX);
  ASSERT_TRUE(str_to_real("1.0E+09", back));
  EXPECT_EQ(back, 1e9);
  // NaN is not equal to itself, so isnan has to do the check.
  ASSERT_TRUE(str_to_real("NAN", back));
  EXPECT_TRUE(std::isnan(back));
}

TEST(RealScan, SyntaxAndLimits) {
  struct Case {
    const char* text;
    RealScan result;
    std::size_t used;
    double value;
  };
  // A point needs digits on both sides and an exponent needs at least one. Too small a number
  // becomes 0, but too large a one is an error of two kinds: "0.001E309" is refused for its
  // written exponent although its value is only 1E306, while "2E308" passes that check and fails
  // on its value.
  const Case cases[] = {
      {"12", RealScan::ok, 2, 12.0},
      {"+1.5e2x", RealScan::ok, 6, 150.0},
      {"-2.5E-1", RealScan::ok, 7, -0.25},
      {"0x10", RealScan::ok, 1, 0.0},
      {"inf", RealScan::ok, 3, INFINITY},
      {"-Inf", RealScan::ok, 4, -INFINITY},
      {"1E-400", RealScan::ok, 6, 0.0},
      {".5", RealScan::malformed, 0, 0},
      {"1.", RealScan::malformed, 0, 0},
      {"1e", RealScan::malformed, 0, 0},
      {"1e+", RealScan::malformed, 0, 0},
      {"-", RealScan::malformed, 0, 0},
      {"1E309", RealScan::exponent_too_large, 0, 0},
      {"0.001E309", RealScan::exponent_too_large, 0, 0},
      {"2E308", RealScan::out_of_range, 0, 0},
  };
  for (const auto& c : cases) {
    std::size_t pos = 0;
    double v = 0;
    EXPECT_EQ(scan_real(c.text, pos, v), c.result) << c.text;
    EXPECT_EQ(pos, c.used) << c.text;
    if (c.result == RealScan::ok) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
  double v;
  // Bad syntax returns false, but a number that is too large throws, so callers have to expect
  // both.
  EXPECT_THROW(str_to_real("1E400", v), kq::RunError);
  EXPECT_FALSE(str_to_real("abc", v));
  EXPECT_FALSE(str_to_real("1.5 x", v));
}

TEST(IntText, ScanAndWholeText) {
  struct Case {
    const char* text;
    bool ok;
    std::size_t used;
    bool negative;
    std::uint64_t magnitude;
  };
  // The prefix picks the base: 0x1F is 16 + 15 = 31 and 0o17 is 8 + 7 = 15, while a bare leading 0
  // stays decimal. Scanning stops at the first character that is no digit of the base, so "0O78"
  // uses three. A prefix without a valid digit fails as a whole instead of yielding its 0.
  const Case cases[] = {
      {"42,", true, 2, false, 42},
      {"-12", true, 3, true, 12},
      {"0x1F", true, 4, false, 31},
      {"0X1f", true, 4, false, 31},
      {"0o17", true, 4, false, 15},
      {"0O78", true, 3, false, 7},
      {"08", true, 2, false, 8},
      {"0x", false, 0, false, 0},
      {"0o9", false, 0, false, 0},
      {"+5", false, 0, false, 0},
      {"-", false, 0, false, 0},
      {"x", false, 0, false, 0},
  };
  for (const auto& c : cases) {
    std::size_t pos = 0;
    IntText t;
    EXPECT_EQ(scan_int(c.text, pos, t), c.ok) << c.text;
    EXPECT_EQ(pos, c.used) << c.text;
    if (c.ok) {
      EXPECT_EQ(t.negative, c.negative) << c.text;
      EXPECT_EQ(t.magnitude, c.magnitude) << c.text;
    }
  }
  std::size_t pos = 0;
  IntText t;
  ASSERT_TRUE(scan_int("123456789012345678901234567890", pos, t));
  // Too many digits don't fail the scan; the overflow flag is what tells that the magnitude can't
  // be used.
  EXPECT_TRUE(t.overflow);

  std::int32_t v = 0;
  EXPECT_TRUE(str_to_int(" 42 \t\x1a", v));
  EXPECT_EQ(v, 42);
  // The magnitude 2^31 fits only with a minus sign, hence the refusal two lines below.
  EXPECT_TRUE(str_to_int("-2147483648", v));
  EXPECT_EQ(v, INT32_MIN);
  EXPECT_FALSE(str_to_int("2147483648", v));
  EXPECT_FALSE(str_to_int("42x", v));
  // INT64_MIN has no positive counterpart in 64 signed bits, so its digits can't be had by plain
  // negation.
  EXPECT_EQ(int_to_text(INT64_MIN), "-9223372036854775808");
}

}  // namespace
