/*
 * Maps letter case by range tests on byte values, without the C locale; the string forms apply the
 * byte forms to a copy.
 */
#include "platform/text/case_map.h"

namespace kq::text {

char to_lower(char c) {
  // Where char is signed, bytes from 128 up would be negative and miss the ranges.
  const auto b = static_cast<unsigned char>(c);
  if ((b >= 192 && b <= 223) || (b >= 'A' && b <= 'Z')) return static_cast<char>(b + 32);
  return c;
}

char to_upper(char c) {
  const auto b = static_cast<unsigned char>(c);
  if (b >= 224 || (b >= 'a' && b <= 'z')) return static_cast<char>(b - 32);
  return c;
}

std::string to_lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = to_lower(c);
  return out;
}

std::string to_upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = to_upper(c);
  return out;
}

}  // namespace kq::text
