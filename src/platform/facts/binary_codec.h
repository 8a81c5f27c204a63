#pragma once
// The binary form of a term, as the term database stores it. Derived from the
// type's declaration (describe.h) like the term text.
//
// Layout (all integers little-endian, no padding, no header):
//   char, std::int8_t, std::uint8_t      1 byte
//   std::int16_t, std::uint16_t          2 bytes
//   std::int32_t, std::uint32_t, Ref     4 bytes (a Ref is its id)
//   double                               8 bytes, IEEE 754 bit pattern
//   std::string, Binary                  u32 byte count, then the bytes
//   std::vector<T>                       u32 element count, then the elements
//   Box<T>                               T
//   struct with KQ_TERM                  its fields in order (no name, no tag)
//   Variant<A...>                        u8 index of the alternative, then it
//   enum with KQ_ENUM_NAMES              u8 value
//
// Worked example (checked by a test):
//   struct None { KQ_TERM(None, "none"); };
//   struct Pt { std::int16_t x; std::string name; KQ_TERM(Pt, "pt", x, name); };
//   struct Shape : Variant<None, Pt> { using Variant::Variant; };
//   to_binary(std::vector<Shape>{Pt{-2, "ab"}, None{}}) is the 14 bytes
//     02 00 00 00    two elements
//     01             alternative 1: pt
//     FE FF          x = -2
//     02 00 00 00    name: two bytes
//     61 62          "ab"
//     00             alternative 0: none
//
// from_binary raises kq::RunError(kBinaryTermError) when the block is
// truncated, has bytes left over, names an alternative or enumerator that
// does not exist, or nests deeper than kMaxBinaryDepth (counted as the term
// text reader counts, so a term that reads as text also reads as a block).

#include <cstddef>
#include <cstdint>
#include <cstring>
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

inline constexpr int kBinaryTermError = 1400;
inline constexpr int kMaxBinaryDepth = 10240;  // and the stack guard of the text reader

// A cursor over a binary block. Primitives raise kq::RunError(kBinaryTermError).
class BinaryReader {
 public:
  explicit BinaryReader(std::string_view block) : s_(block) {}

  std::size_t remaining() const { return s_.size() - p_; }
  std::uint64_t read_uint(int bytes);  // little-endian
  std::string read_bytes(std::size_t n);
  // An element count that cannot exceed what the block can hold when each
  // element takes at least min_size bytes.
  std::size_t read_count(std::size_t min_size);
  void enter();
  void leave() { --depth_; }
  [[noreturn]] static void fail();

 private:
  std::string_view s_;
  std::size_t p_ = 0;
  int depth_ = 0;
};

// Appends the low `bytes` bytes of v, little-endian.
inline void put_uint(std::string& out, std::uint64_t v, int bytes) {
  if (bytes == 1) {
    out.push_back(static_cast<char>(v & 0xFF));
    return;
  }
  char b[8];
  for (int i = 0; i < bytes; ++i) b[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  out.append(b, static_cast<std::size_t>(bytes));
}

template <class T>
void write_binary_term(std::string& out, const T& v);
template <class T>
void read_binary_term(BinaryReader& r, T& v);

namespace detail {

template <class>
inline constexpr bool binary_always_false = false;

template <class T>
inline constexpr bool is_bin_int =
    std::is_same_v<T, char> || std::is_same_v<T, std::int8_t> || std::is_same_v<T, std::uint8_t> ||
    std::is_same_v<T, std::int16_t> || std::is_same_v<T, std::uint16_t> ||
    std::is_same_v<T, std::int32_t> || std::is_same_v<T, std::uint32_t>;

// The fewest bytes a value of T takes (for bounding element counts).
template <class T>
constexpr std::size_t min_binary_size() {
  if constexpr (is_bin_int<T>) {
    return sizeof(T);
  } else if constexpr (std::is_same_v<T, double>) {
    return 8;
  } else if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, Binary> ||
                       std::is_same_v<T, Ref> || is_vector<T>::value) {
    return 4;
  } else if constexpr (IsVariant<T> || NamedEnum<T>) {
    return 1;
  } else if constexpr (is_box<T>::value) {
    using U = std::remove_cvref_t<decltype(std::declval<const T&>().get())>;
    if constexpr (IsVariant<U>) return 1; else return min_binary_size<U>();
  } else if constexpr (Described<T>) {
    using F = decltype(std::declval<const T&>().kq_fields());
    return []<std::size_t... I>(std::index_sequence<I...>) {
      return (std::size_t{0} + ... +
              min_binary_size<std::remove_cvref_t<std::tuple_element_t<I, F>>>());
    }(std::make_index_sequence<std::tuple_size_v<F>>{});
  } else {
    return 0;
  }
}

template <class V, std::size_t... I>
void read_binary_alternative(BinaryReader& r, V& v, std::size_t index, std::index_sequence<I...>) {
  auto one = [&](auto idx) {
    constexpr std::size_t k = decltype(idx)::value;
    if (index != k) return false;
    // The fields directly: an alternative counts as one level with its
    // variant, as in the term text reader.
    std::apply([&](auto&... x) { (read_binary_term(r, x), ...); },
               v.base().template emplace<k>().kq_fields());
    return true;
  };
  if (!(one(std::integral_constant<std::size_t, I>{}) || ...)) BinaryReader::fail();
}

}  // namespace detail

template <class T>
void write_binary_term(std::string& out, const T& v) {
  if constexpr (detail::is_bin_int<T>) {
    put_uint(out, static_cast<std::uint64_t>(static_cast<std::make_unsigned_t<T>>(v)), sizeof(T));
  } else if constexpr (std::is_same_v<T, double>) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, 8);
    put_uint(out, bits, 8);
  } else if constexpr (std::is_same_v<T, std::string>) {
    put_uint(out, v.size(), 4);
    out += v;
  } else if constexpr (std::is_same_v<T, Binary>) {
    put_uint(out, v.bytes.size(), 4);
    out += v.bytes;
  } else if constexpr (std::is_same_v<T, Ref>) {
    put_uint(out, v.id, 4);
  } else if constexpr (is_vector<T>::value) {
    put_uint(out, v.size(), 4);
    for (const auto& e : v) write_binary_term(out, e);
  } else if constexpr (is_box<T>::value) {
    write_binary_term(out, v.get());
  } else if constexpr (IsVariant<T>) {
    static_assert(std::variant_size_v<typename T::Base> <= 256);
    put_uint(out, v.base().index(), 1);
    std::visit([&](const auto& a) { write_binary_term(out, a); }, v.base());
  } else if constexpr (NamedEnum<T>) {
    static_assert(kq_enum_names(static_cast<const T*>(nullptr)).size() <= 256);
    put_uint(out, static_cast<std::uint64_t>(v), 1);
  } else if constexpr (Described<T>) {
    std::apply([&](const auto&... x) { (write_binary_term(out, x), ...); }, v.kq_fields());
  } else {
    static_assert(detail::binary_always_false<T>, "type not described for the binary form");
  }
}

template <class T>
void read_binary_term(BinaryReader& r, T& v) {
  if constexpr (detail::is_bin_int<T>) {
    v = static_cast<T>(static_cast<std::make_unsigned_t<T>>(r.read_uint(sizeof(T))));
  } else if constexpr (std::is_same_v<T, double>) {
    std::uint64_t bits = r.read_uint(8);
    std::memcpy(&v, &bits, 8);
  } else if constexpr (std::is_same_v<T, std::string>) {
    v = r.read_bytes(r.read_count(1));
  } else if constexpr (std::is_same_v<T, Binary>) {
    v.bytes = r.read_bytes(r.read_count(1));
  } else if constexpr (std::is_same_v<T, Ref>) {
    v.id = static_cast<std::uint32_t>(r.read_uint(4));
  } else if constexpr (is_vector<T>::value) {
    r.enter();
    std::size_t n = r.read_count(detail::min_binary_size<typename T::value_type>());
    v.clear();
    v.reserve(n);
    for (std::size_t i = 0; i < n; ++i) read_binary_term(r, v.emplace_back());
    r.leave();
  } else if constexpr (is_box<T>::value) {
    read_binary_term(r, v.get());
  } else if constexpr (IsVariant<T>) {
    r.enter();
    std::size_t index = static_cast<std::size_t>(r.read_uint(1));
    detail::read_binary_alternative(r, v, index,
                                    std::make_index_sequence<std::variant_size_v<typename T::Base>>{});
    r.leave();
  } else if constexpr (NamedEnum<T>) {
    constexpr auto names = kq_enum_names(static_cast<const T*>(nullptr));
    std::uint64_t i = r.read_uint(1);
    if (i >= names.size()) BinaryReader::fail();
    v = static_cast<T>(i);
  } else if constexpr (Described<T>) {
    r.enter();
    std::apply([&](auto&... x) { (read_binary_term(r, x), ...); }, v.kq_fields());
    r.leave();
  } else {
    static_assert(detail::binary_always_false<T>, "type not described for the binary form");
  }
}

template <class T>
std::string to_binary(const T& v) {
  std::string out;
  write_binary_term(out, v);
  return out;
}

template <class T>
T from_binary(std::string_view block) {
  BinaryReader r(block);
  T v{};
  read_binary_term(r, v);
  if (r.remaining() != 0) BinaryReader::fail();
  return v;
}

}  // namespace kq::facts
