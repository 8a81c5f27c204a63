#pragma once
// Term text: the syntax of fact files, also used for single values (index
// keys) and for debug printing. Everything here is derived from the type's
// declaration (describe.h); no type has a reader or writer of its own.
//
// Writing (write_term, to_text) never fails and writes no blank outside
// strings:
//   compound   name(arg,...), or the bare name when it has no arguments
//   list       [a,b]          string  "..." with \n \r \" \\ escaped
//   character  'x' ('\n', '\r', '\0' escaped; a quote is ''')
//   integers   decimal        real    text::real_to_text (3, 0.5, 1.0E+09,
//                                     NAN, INF, -INF)
//   binary     $[0A,FF]       reference  ~1A (upper-case hex)
//
// Reading is driven by the expected type and raises kq::RunError with the
// codes below. Spaces (not tabs) may stand before every value and after a
// value before the "," ")" or "]" that follows it. A name runs up to the
// first "(", ",", ")", "]" or the end of the line, so blanks belong to it.
// Reading accepts everything writing produces: the full range of integer
// (-2147483648 included), the empty binary "$[]", NAN and the infinities.
//
// A line ends at a line feed or at the end of the text.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "platform/facts/describe.h"
#include "platform/ref.h"
#include "platform/text/run_error.h"

namespace kq::facts {

// Error codes raised while reading.
inline constexpr int kErrNumber = 1401;        // malformed number, "-" on unsigned, bad hex in binary
inline constexpr int kErrReal = 1402;          // malformed real
inline constexpr int kErrString = 1403;        // string does not begin with a double quote
inline constexpr int kErrChar = 1404;          // malformed character
inline constexpr int kErrOpenBracket = 1405;   // "[" expected, or "]" expected after a binary
inline constexpr int kErrListSep = 1406;       // "," or "]" expected in a list
inline constexpr int kErrName = 1407;          // unknown fact or alternative name
inline constexpr int kErrOpenParen = 1408;     // "(" expected after a name with arguments
inline constexpr int kErrArgSep = 1409;        // "," or ")" expected between arguments
inline constexpr int kErrDollar = 1410;        // "$" expected before a binary
inline constexpr int kErrRef = 1411;           // "~" or its hex digits missing
inline constexpr int kErrRange = 1031;         // integer out of the range of its type
inline constexpr int kErrExponent = 1030;      // real exponent above 308 (or real out of range)

// Deeper nesting of compounds and lists than this is refused (with the code
// a malformed compound or list would give), and so is nesting that would
// leave less than kReadReserve bytes of the stack, so that no input exhausts
// the stack. The limit is above the deepest term a sentence gives (a sum of
// 5,000 terms: a sentence holds at most 10,000 words and signs).
inline constexpr int kMaxDepth = 10240;
inline constexpr std::size_t kReadReserve = 64 * 1024;

// A cursor over one line of term text. Primitives raise kq::RunError.
class Reader {
 public:
  explicit Reader(std::string_view text);

  std::size_t pos() const { return p_; }
  bool at_end() const { return p_ >= end_; }
  // The text from the cursor on (up to the end of the text, not the line).
  std::string_view rest() const { return s_.substr(p_); }

  void skip_blanks();
  // Consumes c or raises RunError(code).
  void expect(char c, int code);
  // Consumes c when it is next on the line.
  bool accept(char c);

  // Everything up to the first "(", ",", ")", "]" or the end of the line.
  std::string_view read_name();
  // An integer in [min, max]; "-" is a syntax error when min >= 0.
  std::int64_t read_integer(std::int64_t min, std::int64_t max);
  double read_real();
  std::string read_string();
  char read_char();
  Binary read_binary();
  Ref read_ref();

  // Nesting guard for compounds and lists.
  void enter(int code);
  void leave() { --depth_; }

 private:
  std::string_view s_;
  std::size_t end_;  // end of the first line
  std::size_t p_ = 0;
  int depth_ = 0;
};

// Writers of the primitive values.
void write_int(std::string& out, std::int64_t v);
void write_real(std::string& out, double v);
void write_string(std::string& out, std::string_view s);
void write_char(std::string& out, char c);
void write_binary(std::string& out, const Binary& b);
void write_ref(std::string& out, Ref r);

namespace detail {

template <class>
inline constexpr bool always_false = false;

template <class T>
inline constexpr bool is_int_value =
    std::is_same_v<T, std::int8_t> || std::is_same_v<T, std::uint8_t> ||
    std::is_same_v<T, std::int16_t> || std::is_same_v<T, std::uint16_t> ||
    std::is_same_v<T, std::int32_t> || std::is_same_v<T, std::uint32_t>;

}  // namespace detail

template <class T>
void write_term(std::string& out, const T& v);
template <class T>
void read_term(Reader& r, T& v);

namespace detail {

template <class T>
void write_fields(std::string& out, const T& v) {
  out += T::kq_name;
  auto f = v.kq_fields();
  if constexpr (std::tuple_size_v<decltype(f)> > 0) {
    out += '(';
    bool first = true;
    std::apply(
        [&](const auto&... x) {
          ((out += first ? "" : ",", first = false, write_term(out, x)), ...);
        },
        f);
    out += ')';
  }
}

// Reads the arguments of a compound whose name has been read.
template <class T>
void read_fields(Reader& r, T& v) {
  auto f = v.kq_fields();
  constexpr std::size_t n = std::tuple_size_v<decltype(f)>;
  if constexpr (n > 0) {
    r.expect('(', kErrOpenParen);
    std::size_t i = 0;
    std::apply(
        [&](auto&... x) {
          ((read_term(r, x), r.skip_blanks(), r.expect(++i < n ? ',' : ')', kErrArgSep)), ...);
        },
        f);
  }
}

// Finds the alternative of V named `name` and reads its arguments into v.
template <class V, std::size_t... I>
bool read_alternative(Reader& r, V& v, std::string_view name, std::index_sequence<I...>) {
  using Base = typename V::Base;
  auto one = [&](auto idx) {
    constexpr std::size_t k = decltype(idx)::value;
    using A = std::variant_alternative_t<k, Base>;
    static_assert(Described<A>, "Variant alternatives are KQ_TERM structs");
    if (name != A::kq_name) return false;
    auto& a = v.base().template emplace<k>();
    read_fields(r, a);
    return true;
  };
  return (one(std::integral_constant<std::size_t, I>{}) || ...);
}

}  // namespace detail

template <class T>
void write_term(std::string& out, const T& v) {
  if constexpr (std::is_same_v<T, char>) {
    write_char(out, v);
  } else if constexpr (detail::is_int_value<T>) {
    write_int(out, static_cast<std::int64_t>(v));
  } else if constexpr (std::is_same_v<T, double>) {
    write_real(out, v);
  } else if constexpr (std::is_same_v<T, std::string>) {
    write_string(out, v);
  } else if constexpr (std::is_same_v<T, Binary>) {
    write_binary(out, v);
  } else if constexpr (std::is_same_v<T, Ref>) {
    write_ref(out, v);
  } else if constexpr (is_vector<T>::value) {
    out += '[';
    bool first = true;
    for (const auto& e : v) {
      if (!first) out += ',';
      first = false;
      write_term(out, e);
    }
    out += ']';
  } else if constexpr (is_box<T>::value) {
    write_term(out, v.get());
  } else if constexpr (IsVariant<T>) {
    std::visit([&](const auto& a) { detail::write_fields(out, a); }, v.base());
  } else if constexpr (NamedEnum<T>) {
    out += enum_name(v);
  } else if constexpr (Described<T>) {
    detail::write_fields(out, v);
  } else {
    static_assert(detail::always_false<T>, "type not described for term text");
  }
}

template <class T>
std::string to_text(const T& v) {
  std::string out;
  write_term(out, v);
  return out;
}

template <class T>
void read_term(Reader& r, T& v) {
  r.skip_blanks();
  if constexpr (std::is_same_v<T, char>) {
    v = r.read_char();
  } else if constexpr (detail::is_int_value<T>) {
    v = static_cast<T>(r.read_integer(std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
  } else if constexpr (std::is_same_v<T, double>) {
    v = r.read_real();
  } else if constexpr (std::is_same_v<T, std::string>) {
    v = r.read_string();
  } else if constexpr (std::is_same_v<T, Binary>) {
    v = r.read_binary();
  } else if constexpr (std::is_same_v<T, Ref>) {
    v = r.read_ref();
  } else if constexpr (is_vector<T>::value) {
    r.enter(kErrOpenBracket);
    r.expect('[', kErrOpenBracket);
    v.clear();
    r.skip_blanks();
    if (!r.accept(']')) {
      for (;;) {
        read_term(r, v.emplace_back());
        r.skip_blanks();
        if (r.accept(']')) break;
        r.expect(',', kErrListSep);
      }
    }
    r.leave();
  } else if constexpr (is_box<T>::value) {
    read_term(r, v.get());
  } else if constexpr (IsVariant<T>) {
    r.enter(kErrName);
    std::string_view name = r.read_name();
    if (!detail::read_alternative(r, v, name,
                                  std::make_index_sequence<std::variant_size_v<typename T::Base>>{}))
      throw RunError(kErrName);
    r.leave();
  } else if constexpr (NamedEnum<T>) {
    std::string_view name = r.read_name();
    constexpr auto names = kq_enum_names(static_cast<const T*>(nullptr));
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (names[i] == name) {
        v = static_cast<T>(i);
        return;
      }
    }
    throw RunError(kErrName);
  } else if constexpr (Described<T>) {
    r.enter(kErrName);
    if (r.read_name() != T::kq_name) throw RunError(kErrName);
    detail::read_fields(r, v);
    r.leave();
  } else {
    static_assert(detail::always_false<T>, "type not described for term text");
  }
}

// True when only white space (text::is_white) is left from pos on.
bool only_white(std::string_view s);

// Reads one value from the start of `text`. Returns false (v unchanged) when
// anything but white space follows the value; a syntax error raises
// kq::RunError.
template <class T>
bool from_text(std::string_view text, T& v) {
  Reader r(text);
  T tmp{};
  read_term(r, tmp);
  if (!only_white(r.rest())) return false;
  v = std::move(tmp);
  return true;
}

}  // namespace kq::facts
