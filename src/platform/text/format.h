#pragma once
// The message formatter.
//
//   format("Deleted %.", 3)               -> "Deleted 3."
//   format("%15.15s%10.10d", word, n)     -> a 25-byte key
//
// Conversions: "%" [flags] [width] ["." precision] [l|h] [letter].
//   flags: "-" left-align, "+" sign always, "0" pad numbers with zeros.
//   letter: s d u x X c f e g, or none: "%" alone (with or without width
//   and precision) takes the next argument in its default form: a string
//   as is, an integer in decimal, a real as real_to_text writes it, a
//   character as itself. "%%" is one "%". A "." not followed by a digit is
//   ordinary text ("Deleted %." above).
//   Width pads with blanks on the left (on the right with "-"). Precision
//   cuts a string ("%15.15s" keeps the first 15 bytes) and is the number of
//   digits for f, e and g; integers take no precision: "%10.10d" pads with
//   blanks, not zeros. "%e" without precision is the exponent form of
//   real_to_exp_text ("2.5E+02"); with precision P it is P digits after the
//   point, "E", the sign and at least two exponent digits. "%g" is the C
//   general form (six significant digits by default: 2.5, 3, 1e+06).
//   "%u" and "%x" show a negative integer as its 32-bit pattern.
//   "%s" takes any argument in its default form; d u x X take integers or
//   characters, c a character or an integer (its low byte), f e g numbers.
//
// Errors: an argument without a placeholder, a placeholder without an
// argument, or an argument of a kind the conversion does not take raise
// kq::RunError(kFormatError).
//
// REQUIRES: the arguments outlive the call (an Arg only refers to a string).

#include <array>
#include <concepts>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kq::text {

inline constexpr int kFormatError = 1010;

class Arg {
 public:
  enum class Kind { string, integer, real, character };

  Arg(std::string_view s) : kind_(Kind::string), s_(s) {}  // NOLINT
  Arg(const std::string& s) : kind_(Kind::string), s_(s) {}  // NOLINT
  Arg(const char* s) : kind_(Kind::string), s_(s) {}  // NOLINT
  Arg(char c) : kind_(Kind::character), c_(c) {}  // NOLINT
  template <std::integral I>
    requires(!std::same_as<I, char> && !std::same_as<I, bool>)
  Arg(I i) : kind_(Kind::integer), i_(static_cast<std::int64_t>(i)) {}  // NOLINT
  Arg(double d) : kind_(Kind::real), d_(d) {}  // NOLINT
  Arg(float d) : kind_(Kind::real), d_(d) {}  // NOLINT
  Arg(bool) = delete;

  Kind kind() const { return kind_; }
  std::string_view str() const { return s_; }
  std::int64_t integer() const { return i_; }
  double real() const { return d_; }
  char character() const { return c_; }

 private:
  Kind kind_;
  std::string_view s_;
  std::int64_t i_ = 0;
  double d_ = 0;
  char c_ = 0;
};

std::string format_args(std::string_view fmt, std::span<const Arg> args);

template <class... A>
std::string format(std::string_view fmt, const A&... a) {
  const std::array<Arg, sizeof...(A)> args{Arg(a)...};
  return format_args(fmt, args);
}

// The default form of one argument (what "%" alone writes).
std::string default_text(const Arg& a);

}  // namespace kq::text
