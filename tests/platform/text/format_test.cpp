/*
 * Compares what format() builds with exact text, then checks that arguments which don't fit the
 * pattern raise RunError with kFormatError. A placeholder is either a bare %, which may carry a
 * width and takes its form from the argument's type, or a key in the manner of printf.
 */
#include "platform/text/format.h"

#include <gtest/gtest.h>

#include "platform/text/run_error.h"

namespace {

using kq::text::format;

TEST(Format, ConversionsTable) {
  struct Case {
    std::string got;
    const char* want;
  };
  // The strings are built while the table is initialised, so a RunError from one row ends the test
  // before any row is compared. In the exponent rows 9.99999999996 rounds to 10 at 10 significant
  // digits, which moves the exponent: 1.0E+01.
  const Case cases[] = {
      // "%" alone: the next argument in its default form; "." after it is text.
      {format("Deleted %.", 3), "Deleted 3."},
      {format("% rules deleted.", 5), "5 rules deleted."},
      {format("Error code = %", -7), "Error code = -7"},
      {format("(%, %, %, %)", 0.5, 3.0, 1e9, 1e-11), "(0.5, 3, 1.0E+09, 1.0E-11)"},
      {format("%|%", 'x', "text"), "x|text"},
      {format("%10|%-4|", 5, "ab"), "         5|ab  |"},
      {format(" %2", "5"), "  5"},
      // Keys: text cut to the precision, integers padded with blanks only.
      {format("%15.15s%10.10d", "hello", 42), "          hello        42"},
      {format("%15.15s", "abcdefghijklmnopqrst"), "abcdefghijklmno"},
      {format("%10.10s", "~1A"), "       ~1A"},
      {format("%15.15s%10.10d", "w", 2147483647), "              w2147483647"},
      {format("Erase %s?", "x"), "Erase x?"},
      {format("%s/%s", 42, 2.5), "42/2.5"},
      {format("%-5d|%+d|%05d|%ld", 7, 5, -3, 9), "7    |+5|-0003|9"},
      {format("%u %x %X %x", -1, 255, 255, -1), "4294967295 ff FF ffffffff"},
      {format("%c%c", 'A', 66), "AB"},
      {format("%f %.2f %8.3f", 1.5, 3.14159, -2.0), "1.500000 3.14   -2.000"},
      // "%e": the exponent form with 10 significant digits; with a precision
      // that many digits after the point.
      {format("%e %-e %-e", 250.0, 1.0, 9.99999999996), "2.5E+02 1.0E+00 1.0E+01"},
      {format("%.3e", 1234.56), "1.235E+03"},
      {format("%g %g %lg %g", 2.5, 3.0, 1e6, 1.0 / 3), "2.5 3 1e+06 0.333333"},
      {format("100%%"), "100%"},
      {format("%d", 'a'), "97"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(Format, ArgumentMismatchesAreRunErrors) {
  // Gives the code of the RunError that f throws, or -1 when f returns normally, so a missing
  // error shows up as a mismatch.
  auto code = [](auto f) {
    try {
      f();
    } catch (const kq::RunError& e) {
      return e.code();
    }
    return -1;
  };
  // An argument left over is as much an error as one missing, which the next line checks.
  EXPECT_EQ(code([] { format("no placeholder", 1); }), kq::text::kFormatError);
  EXPECT_EQ(code([] { format("% and %", 1); }), kq::text::kFormatError);
  // A key doesn't convert between kinds: text is refused for a number, and a real for %c or %x.
  // Only %s is shown above taking numbers.
  EXPECT_EQ(code([] { format("%d", "text"); }), kq::text::kFormatError);
  EXPECT_EQ(code([] { format("%f", "text"); }), kq::text::kFormatError);
  EXPECT_EQ(code([] { format("%c", 2.5); }), kq::text::kFormatError);
  EXPECT_EQ(code([] { format("%x", 1.0); }), kq::text::kFormatError);
}

}  // namespace
