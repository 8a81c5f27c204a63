/*
 * Scans the format string once from left to right, copying plain text and parsing each placeholder
 * into a Conversion. The next argument is turned into text first and padded afterwards; the
 * conversion reports whether its result is a number, and the padding needs that to apply the plus
 * and zero flags. Arguments are used strictly in order and their count must match the
 * placeholders. Errors leave as exceptions, so no partial text is returned.
 */
#include "platform/text/format.h"

#include <charconv>
#include <cmath>
#include <cstdint>

#include "platform/text/numbers.h"
#include "platform/text/run_error.h"

namespace kq::text {
namespace {

struct Conversion {
  bool left = false;
  bool plus = false;
  bool zero = false;
  std::size_t width = 0;
  int precision = -1;  // none
  char conv = 0;       // 0: default form
};

[[noreturn]] void fail(const char* why) { throw RunError(kFormatError, why); }

bool is_conversion(char c) {
  switch (c) {
    case 's': case 'd': case 'u': case 'x': case 'X': case 'c': case 'f': case 'e': case 'g':
      return true;
    default:
      return false;
  }
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::int64_t integer_of(const Arg& a) {
  if (a.kind() == Arg::Kind::integer) return a.integer();
  // Bytes from 128 up count as negative: byte 255 gives -1, which "%u" then shows as 4294967295.
  if (a.kind() == Arg::Kind::character) return static_cast<signed char>(a.character());
  fail("integer expected");
}

double real_of(const Arg& a) {
  if (a.kind() == Arg::Kind::real) return a.real();
  if (a.kind() == Arg::Kind::integer) return static_cast<double>(a.integer());
  fail("number expected");
}

// "%u" and "%x" show negative values as their 32-bit pattern.
std::uint64_t unsigned_of(std::int64_t v) {
  // Only negative values are cut to 32 bits; positive ones keep all 64, so 4294967296 passes
  // whole.
  return v < 0 ? static_cast<std::uint64_t>(static_cast<std::uint32_t>(v)) : static_cast<std::uint64_t>(v);
}

std::string to_chars_text(double v, std::chars_format f, int precision) {
  if (std::isnan(v)) return "nan";
  if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
  // The largest double has 309 digits before the point, so 400 bytes beyond the precision leave
  // room for sign, point and exponent.
  std::string buf(static_cast<std::size_t>(precision) + 400, '\0');
  auto res = std::to_chars(buf.data(), buf.data() + buf.size(), v, f, precision);
  buf.resize(static_cast<std::size_t>(res.ptr - buf.data()));
  return buf;
}

std::string uint_text(std::uint64_t v, int base, bool upper) {
  // Enough for 64 bits: 20 digits in decimal, 16 in hexadecimal.
  char buf[24];
  auto res = std::to_chars(buf, buf + sizeof buf, v, base);
  std::string s(buf, res.ptr);
  if (upper)
    for (char& c : s)
      if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 32);
  return s;
}

// The converted argument before padding; `numeric` tells whether "0" and
// "+" apply to it.
std::string convert(const Conversion& sp, const Arg& a, bool& numeric) {
  numeric = false;
  switch (sp.conv) {
    case 0:
    case 's': {
      std::string s = default_text(a);
      // A bare "%" with a number returns before the precision is applied. With "%s" the same
      // number is treated as text: "%.2s" of 123 gives "12", and the plus and zero flags have no
      // effect.
      if (sp.conv == 0 && a.kind() != Arg::Kind::string && a.kind() != Arg::Kind::character) {
        numeric = true;
        return s;
      }
      if (sp.precision >= 0 && s.size() > static_cast<std::size_t>(sp.precision))
        s.resize(static_cast<std::size_t>(sp.precision));
      return s;
    }
    case 'd':
      numeric = true;
      return int_to_text(integer_of(a));
    case 'u':
      numeric = true;
      return uint_text(unsigned_of(integer_of(a)), 10, false);
    case 'x':
    case 'X':
      numeric = true;
      return uint_text(unsigned_of(integer_of(a)), 16, sp.conv == 'X');
    case 'c':
      if (a.kind() == Arg::Kind::character) return std::string(1, a.character());
      if (a.kind() == Arg::Kind::integer) return std::string(1, static_cast<char>(a.integer() & 0xFF));
      fail("character expected");
    case 'f':
      numeric = true;
      return to_chars_text(real_of(a), std::chars_format::fixed, sp.precision < 0 ? 6 : sp.precision);
    case 'e': {
      numeric = true;
      const double v = real_of(a);
      if (sp.precision < 0) return real_to_exp_text(v);
      std::string s = to_chars_text(v, std::chars_format::scientific, sp.precision);
      // Gives the same capital "E" that real_to_exp_text writes; "inf" and "nan" hold no "e" to
      // change.
      for (char& c : s)
        if (c == 'e') c = 'E';
      return s;
    }
    case 'g':
      numeric = true;
      return to_chars_text(real_of(a), std::chars_format::general,
                           sp.precision < 0 ? 6 : (sp.precision == 0 ? 1 : sp.precision));
    default:
      fail("bad conversion");
  }
}

void append_padded(std::string& out, const Conversion& sp, std::string body, bool numeric) {
  // The sign goes in before the width is measured, so it takes up one of the columns. Infinity
  // gets a plus, NaN does not.
  if (numeric && sp.plus && !body.empty() && body[0] != '-' && body != "nan" && body != "NAN")
    body.insert(body.begin(), '+');
  // Width is a minimum and never cuts the text.
  if (body.size() >= sp.width) {
    out += body;
    return;
  }
  const std::size_t pad = sp.width - body.size();
  if (sp.left) {
    out += body;
    out.append(pad, ' ');
  } else if (sp.zero && numeric && !body.empty() && (is_digit(body.back()))) {
    std::size_t sign = (body[0] == '-' || body[0] == '+') ? 1 : 0;
    out.append(body, 0, sign);
    out.append(pad, '0');
    out.append(body, sign, std::string::npos);
  } else {
    out.append(pad, ' ');
    out += body;
  }
}

}  // namespace

std::string default_text(const Arg& a) {
  switch (a.kind()) {
    case Arg::Kind::string:
      return std::string(a.str());
    case Arg::Kind::integer:
      return int_to_text(a.integer());
    case Arg::Kind::real:
      return real_to_text(a.real());
    case Arg::Kind::character:
      return std::string(1, a.character());
  }
  return {};
}

std::string format_args(std::string_view fmt, std::span<const Arg> args) {
  std::string out;
  std::size_t next = 0;
  const std::size_t n = fmt.size();
  for (std::size_t i = 0; i < n;) {
    if (fmt[i] != '%') {
      out += fmt[i++];
      continue;
    }
    std::size_t j = i + 1;
    if (j < n && fmt[j] == '%') {
      out += '%';
      i = j + 1;
      continue;
    }
    Conversion sp;
    // Zeros before the width are taken as flags, so "%010d" has the zero flag and width 10.
    for (; j < n; ++j) {
      if (fmt[j] == '-') sp.left = true;
      else if (fmt[j] == '+') sp.plus = true;
      else if (fmt[j] == '0') sp.zero = true;
      else break;
    }
    for (; j < n && is_digit(fmt[j]); ++j) {
      // Digits past the limit are consumed but ignored, which keeps the width below 1,000,000; the
      // precision below stays under 10,000 in the same way.
      if (sp.width < 100000) sp.width = sp.width * 10 + static_cast<std::size_t>(fmt[j] - '0');
    }
    if (j + 1 < n && fmt[j] == '.' && is_digit(fmt[j + 1])) {
      sp.precision = 0;
      for (++j; j < n && is_digit(fmt[j]); ++j)
        if (sp.precision < 1000) sp.precision = sp.precision * 10 + (fmt[j] - '0');
    }
    std::size_t k = j;
    // The size letter is skipped only when a conversion letter follows; otherwise it stays in the
    // output as text.
    if (k + 1 < n && (fmt[k] == 'l' || fmt[k] == 'h') && is_conversion(fmt[k + 1])) ++k;
    // A letter directly after the placeholder is taken as its conversion, even inside a word:
    // "%files" formats with "f" and leaves "iles".
    if (k < n && is_conversion(fmt[k])) {
      sp.conv = fmt[k];
      j = k + 1;
    }
    if (next >= args.size()) fail("placeholder without an argument");
    bool numeric = false;
    std::string body = convert(sp, args[next++], numeric);
    append_padded(out, sp, std::move(body), numeric);
    i = j;
  }
  // Can be tested only after the whole string is scanned, when all placeholders have taken their
  // arguments.
  if (next != args.size()) fail("argument without a placeholder");
  return out;
}

}  // namespace kq::text
