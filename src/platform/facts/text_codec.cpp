/*
 * Reads and writes the primitive values of term text; the templates in the header combine them
 * into lists and compounds. A Reader moves one cursor along the first line of its text, and its
 * methods consume what they accept and raise RunError on a mismatch. The writers append to the
 * caller's string and escape what the reader would otherwise misread, so the two sides must change
 * together.
 */
#include "platform/facts/text_codec.h"

#include <charconv>

#include "platform/text/numbers.h"
#include "platform/thread_stack.h"

namespace kq::facts {
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

constexpr char kHex[] = "0123456789ABCDEF";

}  // namespace

// The cursor stops at end_, but s_ keeps the whole text, so rest() can still show what follows the
// line feed.
Reader::Reader(std::string_view text) : s_(text), end_(text.find('\n')) {
  if (end_ == std::string_view::npos) end_ = text.size();
}

void Reader::skip_blanks() {
  while (p_ < end_ && s_[p_] == ' ') ++p_;
}

void Reader::expect(char c, int code) {
  if (!accept(c)) throw RunError(code);
}

bool Reader::accept(char c) {
  if (p_ < end_ && s_[p_] == c) {
    ++p_;
    return true;
  }
  return false;
}

// The result is a view into the reader's text, valid only as long as that text. It may be empty,
// and the delimiter stays unread for the caller.
std::string_view Reader::read_name() {
  const std::size_t start = p_;
  while (p_ < end_) {
    const char c = s_[p_];
    if (c == '(' || c == ',' || c == ')' || c == ']') break;
    ++p_;
  }
  return s_.substr(start, p_ - start);
}

std::int64_t Reader::read_integer(std::int64_t min, std::int64_t max) {
  // For an unsigned type even "-0" is refused here, as a syntax error rather than a range error.
  if (min >= 0 && p_ < end_ && s_[p_] == '-') throw RunError(kErrNumber);
  text::IntText t;
  // Cutting the view at end_ keeps the scan on this line; as the cut view still starts at 0, p_
  // means the same position in both.
  if (!text::scan_int(s_.substr(0, end_), p_, t)) throw RunError(kErrNumber);
  if (t.overflow) throw RunError(kErrRange);
  if (t.negative) {
    // The magnitude is compared unsigned because the negative side reaches one further: with min
    // -128, "-128" has magnitude 128 and passes, while "-129" raises kErrRange.
    if (t.magnitude > static_cast<std::uint64_t>(-min)) throw RunError(kErrRange);
    return -static_cast<std::int64_t>(t.magnitude);
  }
  if (t.magnitude > static_cast<std::uint64_t>(max)) throw RunError(kErrRange);
  return static_cast<std::int64_t>(t.magnitude);
}

double Reader::read_real() {
  double v = 0;
  switch (text::scan_real(s_.substr(0, end_), p_, v)) {
    case text::RealScan::ok:
      return v;
    case text::RealScan::malformed:
      throw RunError(kErrReal);
    case text::RealScan::exponent_too_large:
    case text::RealScan::out_of_range:
      break;
  }
  throw RunError(kErrExponent);
}

std::string Reader::read_string() {
  if (!accept('"')) throw RunError(kErrString);
  std::string out;
  while (p_ < end_) {
    const char c = s_[p_];
    if (c == '"') {
      ++p_;
      return out;
    }
    // A backslash before any other character, or at the end of the line, is kept as an ordinary
    // character: \t stays a backslash and a t.
    if (c == '\\' && p_ + 1 < end_) {
      const char n = s_[p_ + 1];
      const char e = n == 'n' ? '\n' : n == 'r' ? '\r' : (n == '\\' || n == '"') ? n : 0;
      if (e != 0) {
        out += e;
        p_ += 2;
        continue;
      }
    }
    out += c;
    ++p_;
  }
  return out;  // not closed: ends at the end of the line
}

char Reader::read_char() {
  if (!accept('\'')) throw RunError(kErrChar);
  if (p_ >= end_) throw RunError(kErrChar);
  // An escape counts only if a quote follows it directly. Otherwise the backslash is itself the
  // character, which is how '\' reads back as written.
  if (s_[p_] == '\\' && p_ + 2 < end_ && s_[p_ + 2] == '\'') {
    const char n = s_[p_ + 1];
    if (n == 'n' || n == 'r' || n == '0') {
      p_ += 3;
      return n == 'n' ? '\n' : n == 'r' ? '\r' : '\0';
    }
  }
  // Any character is taken here, even a quote, so ''' reads as a quote.
  const char c = s_[p_++];
  if (!accept('\'')) throw RunError(kErrChar);
  return c;
}

Binary Reader::read_binary() {
  if (!accept('$')) throw RunError(kErrDollar);
  if (!accept('[')) throw RunError(kErrOpenBracket);
  Binary b;
  skip_blanks();
  if (accept(']')) return b;  // the empty binary, as the writer writes it
  for (;;) {
    skip_blanks();
    // Each byte needs exactly two hex digits, so "$[A]" fails, and so does a comma with no byte
    // after it.
    if (p_ + 1 >= end_) throw RunError(kErrNumber);
    const int hi = hex_value(s_[p_]);
    const int lo = hex_value(s_[p_ + 1]);
    if (hi < 0 || lo < 0) throw RunError(kErrNumber);
    b.bytes += static_cast<char>(hi * 16 + lo);
    p_ += 2;
    skip_blanks();
    if (accept(']')) return b;
    if (!accept(',')) throw RunError(kErrOpenBracket);
  }
}

Ref Reader::read_ref() {
  if (!accept('~')) throw RunError(kErrRef);
  std::uint32_t v = 0;
  int n = 0;
  // Eight digits fill the 32 bits of v, so it cannot overflow; a ninth digit is left for the
  // caller to meet. "~1A" gives 1 * 16 + 10 = 26.
  for (int d; n < 8 && p_ < end_ && (d = hex_value(s_[p_])) >= 0; ++n, ++p_)
    v = v * 16 + static_cast<std::uint32_t>(d);
  if (n == 0) throw RunError(kErrRef);
  return Ref{v};
}

void Reader::enter(int code) {
  // The stack is measured only at every 16th level, so kReadReserve must also cover the levels
  // entered between two checks.
  if (++depth_ > kMaxDepth || ((depth_ & 15) == 0 && stack_left() < kReadReserve))
    throw RunError(code);
}

void write_int(std::string& out, std::int64_t v) {
  char buf[24];
  auto res = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, res.ptr);
}

void write_real(std::string& out, double v) { out += text::real_to_text(v); }

void write_string(std::string& out, std::string_view s) {
  out += '"';
  for (char c : s) {
    switch (c) {
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      default: out += c;
    }
  }
  out += '"';
}

void write_char(std::string& out, char c) {
  out += '\'';
  if (c == '\n') out += "\\n";
  else if (c == '\r') out += "\\r";
  else if (c == '\0') out += "\\0";
  else out += c;
  out += '\'';
}

void write_binary(std::string& out, const Binary& b) {
  out += "$[";
  bool first = true;
  for (char c : b.bytes) {
    if (!first) out += ',';
    first = false;
    // Without the cast, a byte from 80 up could be negative where char is signed, and the shift
    // would index outside kHex.
    const auto u = static_cast<unsigned char>(c);
    out += kHex[u >> 4];
    out += kHex[u & 15];
  }
  out += ']';
}

void write_ref(std::string& out, Ref r) {
  char buf[16];
  auto res = std::to_chars(buf, buf + sizeof buf, r.id, 16);
  out += '~';
  // to_chars writes hex letters in lower case; subtracting 32 makes them upper case in ASCII.
  for (char* p = buf; p != res.ptr; ++p) out += (*p >= 'a' && *p <= 'f') ? static_cast<char>(*p - 32) : *p;
}

bool only_white(std::string_view s) {
  for (char c : s)
    if (!text::is_white(c)) return false;
  return true;
}

}  // namespace kq::facts
