#pragma once
// Numbers as text: the decimal integer form, the 10-significant-digit real
// form of fact files, and the scanners that read integer and real texts.
//
// The real form: at most 10 significant digits (rounded), trailing zeros of
// the digit string dropped; 0 is "0"; 1e-10 <= |x| < 1e9 (after rounding) in
// plain notation ("3", "100", "0.5", "0.0000000001"); anything else as one
// digit, ".", the remaining digits or "0", "E", the sign and at least two
// exponent digits ("1.0E+09", "1.0E-11"). Not-a-number is "NAN", the
// infinities "INF" and "-INF"; the real scanner reads all of these back.
//
// No function here depends on the C locale.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kq::text {

// Decimal, "-" for negative values.
std::string int_to_text(std::int64_t v);

// The 10-significant-digit form above.
std::string real_to_text(double x);

// Exponent form of the real text with 10 significant digits whatever the
// magnitude ("1.0E+00", "2.5E+02"); "NAN", "INF", "-INF" as above.
std::string real_to_exp_text(double x);

// An integer text as scanned: its sign and magnitude. `overflow` is set when
// the digits do not fit 64 bits (the magnitude is then meaningless).
struct IntText {
  bool negative = false;
  std::uint64_t magnitude = 0;
  bool overflow = false;
};

// Scans an integer text at s[pos]: an optional "-" (no "+"), then decimal
// digits, or "0x"/"0X" and hexadecimal digits (either case), or "0o"/"0O" and
// octal digits. On success moves pos past the text and returns true; returns
// false with pos unchanged when no such text starts at pos.
bool scan_int(std::string_view s, std::size_t& pos, IntText& out);

enum class RealScan {
  ok,
  malformed,           // no digit, or "." or "E" without digits
  exponent_too_large,  // an exponent above 308
  out_of_range,        // the value does not fit a 64-bit real
};

// Scans a real text at s[pos]: an optional "-" or "+", digits, optionally "."
// and digits, optionally "E"/"e", an optional sign and digits; or "NAN" or
// "INF" in any letter case after the optional sign. An integer text is a
// valid real. A text the real writer produced always reads (a value rounded
// up past the largest real reads as the largest real). On ok moves pos past
// the text; otherwise pos is unchanged.
RealScan scan_real(std::string_view s, std::size_t& pos, double& out);

// The bytes allowed around a single value: space, tab, line feed, carriage
// return, vertical tab, form feed and byte 26.
bool is_white(char c);

// Whole-text conversions: white space (is_white) allowed around the number,
// nothing else. str_to_int takes the full signed 32-bit range.
// str_to_real raises kq::RunError 1030 for an exponent above 308 or a value
// out of range, and returns false for any other text that is not a real.
bool str_to_int(std::string_view s, std::int32_t& out);
bool str_to_real(std::string_view s, double& out);

// A real that arithmetic computed, as every arithmetic gives it: raises
// kq::RunError 1032 (the division error) for not-a-number, as 0 / 0 gives,
// and 1030 (the error of a typed real out of range) for an infinity; gives
// any other value back.
double finite_real(double v);

}  // namespace kq::text
