/*
 * Converts integers and reals to text and back, without regard to the locale. Reals are first
 * reduced to at most ten significant digits and a decimal exponent, then laid out in plain or
 * exponent form. The scanners read a number at a position inside a longer text and change the
 * position and the result only on success. The whole-string converters build on them, allowing
 * white space around the number and nothing else.
 */
#include "platform/text/numbers.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <limits>

#include "platform/text/run_error.h"

namespace kq::text {
namespace {

constexpr int kRealError = 1030;
constexpr int kDivisionError = 1032;

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

// A digit too large for the base gives -1 and so ends the number: "0o78" is read as 7, with the
// "8" left over.
int digit_value(char c, int base) {
  int d;
  if (c >= '0' && c <= '9') d = c - '0';
  else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
  else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
  else return -1;
  return d < base ? d : -1;
}

// The word must be given in capitals, since only the text is raised. p must not exceed the size of
// s, or the subtraction below wraps.
bool starts_with_nocase(std::string_view s, std::size_t p, std::string_view word) {
  if (s.size() - p < word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    char c = s[p + i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    if (c != word[i]) return false;
  }
  return true;
}

// The 10 significant digits of |x| (trailing zeros dropped) and the decimal
// exponent of the first one, after rounding. x is finite and not zero.
void ten_digits(double x, std::string& digits, int& exponent) {
  char buf[64];
  // Nine digits after the point make ten in all: 250 gives "2.500000000e+02", hence digits "25"
  // and exponent 2. Rounding may carry, so 9.9999999999 gives digits "1" and exponent 1.
  auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(x), std::chars_format::scientific, 9);
  std::string_view t(buf, static_cast<std::size_t>(res.ptr - buf));  // d.ddddddddde+XX
  std::size_t e = t.find('e');
  digits.assign(1, t[0]);
  digits.append(t.substr(2, e - 2));
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  exponent = 0;
  // std::from_chars reads a minus but refuses a plus, so a plus is stepped over.
  std::from_chars(t.data() + e + (t[e + 1] == '+' ? 2 : 1), t.data() + t.size(), exponent);
}

bool non_finite_text(double x, std::string& out) {
  if (std::isnan(x)) {
    out = "NAN";
    return true;
  }
  if (std::isinf(x)) {
    out = x < 0 ? "-INF" : "INF";
    return true;
  }
  return false;
}

std::string exp_form(bool negative, const std::string& digits, int exponent) {
  std::string out;
  if (negative) out += '-';
  out += digits[0];
  out += '.';
  // A single digit still gets a fraction, as in "1.0E+09".
  out += digits.size() > 1 ? digits.substr(1) : "0";
  out += 'E';
  out += exponent < 0 ? '-' : '+';
  int a = exponent < 0 ? -exponent : exponent;
  if (a < 10) out += '0';
  out += std::to_string(a);
  return out;
}

}  // namespace

std::string int_to_text(std::int64_t v) {
  char buf[24];
  auto res = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, res.ptr);
}

std::string real_to_text(double x) {
  std::string out;
  if (non_finite_text(x, out)) return out;
  // Negative zero compares equal to 0 and also loses its sign here. ten_digits must not be given
  // zero.
  if (x == 0) return "0";
  std::string digits;
  int e;
  ten_digits(x, digits, e);
  // Plain form covers exponents -10 to 8: 123456789 stays as it is, while 1234567890 becomes
  // "1.23456789E+09". The test uses the exponent after rounding.
  if (e < -10 || e > 8) return exp_form(x < 0, digits, e);
  if (x < 0) out += '-';
  if (e >= 0) {
    const auto int_len = static_cast<std::size_t>(e) + 1;
    if (digits.size() <= int_len) {
      out += digits;
      // Puts back the zeros ten_digits dropped: 1500 has digits "15" and exponent 3, so two zeros
      // are added.
      out.append(int_len - digits.size(), '0');
    } else {
      out += digits.substr(0, int_len);
      out += '.';
      out += digits.substr(int_len);
    }
  } else {
    out += "0.";
    // For 0.025 the digits are "25" and the exponent is -2, which gives one zero after the point.
    out.append(static_cast<std::size_t>(-e - 1), '0');
    out += digits;
  }
  return out;
}

std::string real_to_exp_text(double x) {
  std::string out;
  if (non_finite_text(x, out)) return out;
  if (x == 0) return "0.0E+00";
  std::string digits;
  int e;
  ten_digits(x, digits, e);
  return exp_form(x < 0, digits, e);
}

bool scan_int(std::string_view s, std::size_t& pos, IntText& out) {
  std::size_t p = pos;
  IntText t;
  // Only a minus is accepted here, whereas scan_real takes a plus too.
  if (p < s.size() && s[p] == '-') {
    t.negative = true;
    ++p;
  }
  int base = 10;
  if (p + 1 < s.size() && s[p] == '0' && (s[p + 1] == 'x' || s[p + 1] == 'X')) {
    base = 16;
    p += 2;
  } else if (p + 1 < s.size() && s[p] == '0' && (s[p + 1] == 'o' || s[p + 1] == 'O')) {
    base = 8;
    p += 2;
  }
  const std::size_t first = p;
  for (int d; p < s.size() && (d = digit_value(s[p], base)) >= 0; ++p) {
    const auto u = static_cast<std::uint64_t>(d);
    // Tested before multiplying, because the product would wrap silently. The scan goes on so that
    // pos ends behind the whole number; once overflow is set, the magnitude means nothing.
    if (t.magnitude > (std::numeric_limits<std::uint64_t>::max() - u) / static_cast<std::uint64_t>(base))
      t.overflow = true;
    t.magnitude = t.magnitude * static_cast<std::uint64_t>(base) + u;
  }
  // A prefix without digits, such as "0x", fails as a whole and is not read as 0.
  if (p == first) return false;
  pos = p;
  out = t;
  return true;
}

RealScan scan_real(std::string_view s, std::size_t& pos, double& out) {
  std::size_t p = pos;
  bool negative = false;
  if (p < s.size() && (s[p] == '-' || s[p] == '+')) {
    negative = s[p] == '-';
    ++p;
  }
  // Only the first three letters are matched: "INFO" scans as infinity and leaves the "O" to the
  // caller. A sign before NAN is accepted and dropped.
  if (starts_with_nocase(s, p, "NAN")) {
    out = std::numeric_limits<double>::quiet_NaN();
    pos = p + 3;
    return RealScan::ok;
  }
  if (starts_with_nocase(s, p, "INF")) {
    out = negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    pos = p + 3;
    return RealScan::ok;
  }
  const std::size_t number = p;
  while (p < s.size() && is_ascii_digit(s[p])) ++p;
  // Digits are required on both sides of a point, so ".5" and "5." are malformed.
  if (p == number) return RealScan::malformed;
  if (p < s.size() && s[p] == '.') {
    ++p;
    if (p >= s.size() || !is_ascii_digit(s[p])) return RealScan::malformed;
    while (p < s.size() && is_ascii_digit(s[p])) ++p;
  }
  long exp10 = 0;  // the exponent written, signed (bounded)
  if (p < s.size() && (s[p] == 'e' || s[p] == 'E')) {
    ++p;
    bool exp_negative = false;
    if (p < s.size() && (s[p] == '-' || s[p] == '+')) {
      exp_negative = s[p] == '-';
      ++p;
    }
    if (p >= s.size() || !is_ascii_digit(s[p])) return RealScan::malformed;
    long exponent = 0;
    for (; p < s.size() && is_ascii_digit(s[p]); ++p)
      if (exponent < 100000) exponent = exponent * 10 + (s[p] - '0');
    // Judges the exponent as written, not the value: "0.001e310" is refused although it equals
    // 1e307.
    if (!exp_negative && exponent > 308) return RealScan::exponent_too_large;
    exp10 = exp_negative ? -exponent : exponent;
  }
  const char* b = s.data() + number;
  const char* e = s.data() + p;
  double v = 0;
  // The range starts after the sign, which is applied at the end. The out-of-range result covers
  // both overflow and underflow, and the branch below tells them apart.
  auto res = std::from_chars(b, e, v, std::chars_format::general);
  if (res.ec == std::errc::result_out_of_range) {
    // Too large or too small for a double: decide with the wider type.
    long double w = 0;
    if (std::from_chars(b, e, w, std::chars_format::general).ec != std::errc()) {
      // Beyond the wider type too: the place of the first significant digit
      // tells a huge number from a tiny one.
      long place = 0;  // decimal exponent of the first significant digit, + 1
      std::size_t i = number;
      while (i < p && s[i] == '0') ++i;
      if (i < p && is_ascii_digit(s[i])) {
        std::size_t j = i;
        while (j < p && is_ascii_digit(s[j])) ++j;
        // Counts the digits before the point, without leading zeros: "1234e-5000" has place 4, and
        // 4 - 5000 is negative, so the value becomes 0.
        place = static_cast<long>(j - i);
      } else if (i < p && s[i] == '.') {
        std::size_t j = i + 1;
        while (j < p && s[j] == '0') ++j;
        // Each zero right after the point lowers the place by one: "0.00123" gives -2.
        place = -static_cast<long>(j - i - 1);
      }
      if (place + exp10 > 0) return RealScan::out_of_range;
      w = 0;
    }
    if (w > static_cast<long double>(DBL_MAX)) {
      // The writer rounds the largest reals up to 1.797693135E+308.
      if (w > 1.797693135e308L) return RealScan::out_of_range;
      // Lets the ten-digit text of DBL_MAX, which is slightly above it, read back as DBL_MAX.
      v = DBL_MAX;
    } else {
      // Tiny values are no error: they round to a subnormal double or to 0.
      v = static_cast<double>(w);
    }
  } else if (res.ec != std::errc()) {
    return RealScan::malformed;
  }
  out = negative ? -v : v;
  pos = p;
  return RealScan::ok;
}

bool is_white(char c) {
  // Byte 26 counts as white, so text that ends in it still converts.
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f' || c == 26;
}

namespace {
std::size_t skip_white(std::string_view s, std::size_t p) {
  while (p < s.size() && is_white(s[p])) ++p;
  return p;
}
}  // namespace

bool str_to_int(std::string_view s, std::int32_t& out) {
  std::size_t p = skip_white(s, 0);
  IntText t;
  if (!scan_int(s, p, t) || skip_white(s, p) != s.size() || t.overflow) return false;
  // The negative side reaches one further: -2147483648 is accepted, 2147483648 is not. Hexadecimal
  // follows the same limits, so "0xFFFFFFFF" fails and does not give -1.
  if (t.negative ? t.magnitude > 2147483648ULL : t.magnitude > 2147483647ULL) return false;
  // Negated in 64 bits, since 2147483648 does not fit in 32 signed bits.
  out = t.negative ? static_cast<std::int32_t>(-static_cast<std::int64_t>(t.magnitude))
                   : static_cast<std::int32_t>(t.magnitude);
  return true;
}

bool str_to_real(std::string_view s, double& out) {
  std::size_t p = skip_white(s, 0);
  double v = 0;
  switch (scan_real(s, p, v)) {
    case RealScan::ok:
      break;
    case RealScan::malformed:
      return false;
    case RealScan::exponent_too_large:
    case RealScan::out_of_range:
      // Malformed text returns false, but a number too large throws. That happens before the rest
      // of the string is checked, so "1e999abc" throws as well.
      throw RunError(kRealError);
  }
  if (skip_white(s, p) != s.size()) return false;
  out = v;
  return true;
}

// Passes finite values through unchanged and turns the others into errors, with one code for NaN
// and another for infinities.
double finite_real(double v) {
  if (std::isnan(v)) throw RunError(kDivisionError);
  if (std::isinf(v)) throw RunError(kRealError);
  return v;
}

}  // namespace kq::text
