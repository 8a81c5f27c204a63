#pragma once
// The one description mechanism for term types.
//
// Every domain of the program (sentence, phrase, stored term, record, settings
// fact, ...) is declared once with the pieces below; the term text syntax of
// fact files, the binary form kept in term databases, equality and debug
// printing are all derived from that declaration (see text_codec.h,
// binary_codec.h, fact_table.h). No type has a hand-written reader or writer.
//
// Value types and their term-text form:
//   char                       character   'x'
//   std::int32_t               integer / long
//   std::uint32_t              unsigned
//   std::int16_t, uint16_t     short, unsigned short
//   std::int8_t, uint8_t       signed byte, byte
//   double                     real
//   std::string                string / symbol (bytes, Windows-1251)
//   Binary                     binary      $[0A,FF]
//   kq::Ref                    reference   ~1A
//   std::vector<T>             list        [a,b]
//   Box<T>                     T itself (for recursion)
//   a struct with KQ_TERM      compound    name(arg,...) or bare name
//   Variant<Alt...>            one of its alternatives, chosen by name
//   enum with KQ_ENUM_NAMES    bare name of the enumerator
//
// Declaring a compound alternative:
//   struct Node { std::string tag; std::vector<Tree> kids;
//                 KQ_TERM(Node, "c", tag, kids); };
//   struct Nil { KQ_TERM(Nil, "n"); };          // no arguments: bare name
// Declaring a recursive domain (forward-declare, then derive from Variant):
//   struct Tree;
//   struct Leaf { std::int32_t v; KQ_TERM(Leaf, "i", v); };
//   struct Node { std::vector<Tree> kids; KQ_TERM(Node, "c", kids); };
//   struct Tree : kq::facts::Variant<Leaf, Node> { using Variant::Variant; };

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "platform/ref.h"

namespace kq::facts {

// A counted block of bytes.
struct Binary {
  std::string bytes;
  friend bool operator==(const Binary&, const Binary&) = default;
};

// Value-semantic box for recursive terms: copies deep, compares by value.
// A moved-from Box may only be assigned to or destroyed. It owns a plain
// pointer: a unique_ptr would instantiate its tuple for every boxed type of
// every domain, in every file (and precompiled header) that sees them.
template <class T>
class Box {
 public:
  Box() : p_(new T()) {}
  Box(const T& v) : p_(new T(v)) {}        // NOLINT(google-explicit-constructor)
  Box(T&& v) : p_(new T(std::move(v))) {}  // NOLINT(google-explicit-constructor)
  Box(const Box& o) : p_(new T(*o.p_)) {}
  Box(Box&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
  Box& operator=(const Box& o) {
    if (this != &o) {
      T* copy = new T(*o.p_);
      T* old = p_;
      p_ = copy;
      delete old;
    }
    return *this;
  }
  Box& operator=(Box&& o) noexcept {
    if (this != &o) {
      T* old = p_;
      p_ = o.p_;
      o.p_ = nullptr;
      delete old;
    }
    return *this;
  }
  ~Box() {
    static_assert(sizeof(T) > 0, "a Box is destroyed where its type is complete");
    delete p_;
  }

  T& operator*() { return *p_; }
  const T& operator*() const { return *p_; }
  T* operator->() { return p_; }
  const T* operator->() const { return p_; }
  T& get() { return *p_; }
  const T& get() const { return *p_; }

  friend bool operator==(const Box& a, const Box& b) { return *a.p_ == *b.p_; }

 private:
  T* p_;
};

// A domain with alternatives. Derive the domain type from it (see above).
template <class... Alts>
struct Variant : std::variant<Alts...> {
  using Base = std::variant<Alts...>;
  using Base::Base;
  using Base::operator=;
  static constexpr bool kq_is_variant = true;

  Base& base() { return *this; }
  const Base& base() const { return *this; }
  template <class A>
  bool is() const { return std::holds_alternative<A>(base()); }
  template <class A>
  A* get_if() { return std::get_if<A>(&base()); }
  template <class A>
  const A* get_if() const { return std::get_if<A>(&base()); }
  template <class A>
  A& as() { return std::get<A>(base()); }
  template <class A>
  const A& as() const { return std::get<A>(base()); }

  friend bool operator==(const Variant& a, const Variant& b) { return a.base() == b.base(); }
};

}  // namespace kq::facts

// Forward declarations of the codecs (text_codec.h, binary_codec.h), so that a
// domain header can declare its instantiations without including them.
namespace kq::facts {
class Reader;
class BinaryReader;
template <class T>
void write_term(std::string& out, const T& v);
template <class T>
void read_term(Reader& r, T& v);
template <class T>
void write_binary_term(std::string& out, const T& v);
template <class T>
void read_binary_term(BinaryReader& r, T& v);
}  // namespace kq::facts

// Deep terms are copied and freed on a bounded stack: past kDeep nested
// domain copies or destructions on a thread, the work on a subterm is queued,
// and the outermost copy or destruction does the queue in a loop. A queued
// copy leaves its target holding an empty alternative until it is filled,
// in place, before the outermost copy returns.
namespace kq::facts::deep {

inline constexpr int kDeep = 32;

struct Held {
  virtual ~Held() = default;
};
template <class T>
struct HeldTerm final : Held {
  explicit HeldTerm(T&& v) : term(std::move(v)) {}
  T term;
};

struct Fill {
  void* target;
  const void* source;
  void (*run)(void* target, const void* source);
};

struct State {
  int depth = 0;
  bool settling = false;
  std::vector<std::unique_ptr<Held>> frees;
  std::vector<Fill> fills;
};

inline thread_local State state;

// Builds `target`'s value from `source` in place: the alternative `source`
// holds, copied member by member where it lies.
template <class T, std::size_t... I>
void copy_into(T& target, const T& source, std::index_sequence<I...>) {
  const std::size_t at = source.base().index();
  ((at == I ? (void)target.base().template emplace<I>(std::get<I>(source.base())) : void()), ...);
}
template <class T>
void copy_into(T& target, const T& source) {
  copy_into(target, source, std::make_index_sequence<std::variant_size_v<typename T::Base>>{});
}

// The alternative a copy starts from before it is filled: the first that is
// made without allocating (else the first).
template <class V, std::size_t I = 0>
constexpr std::size_t start_index() {
  if constexpr (I == std::variant_size_v<V>) {
    return 0;
  } else if constexpr (std::is_nothrow_default_constructible_v<std::variant_alternative_t<I, V>>) {
    return I;
  } else {
    return start_index<V, I + 1>();
  }
}

// The queued work, once the outermost copy or destruction is done with its
// own levels.
inline void settle(State& s) {
  if (s.depth > 0 || s.settling) return;
  s.settling = true;
  try {
    while (!s.fills.empty() || !s.frees.empty()) {
      if (!s.fills.empty()) {
        const Fill f = s.fills.back();
        s.fills.pop_back();
        f.run(f.target, f.source);
      } else {
        std::unique_ptr<Held> h = std::move(s.frees.back());
        s.frees.pop_back();
      }
    }
  } catch (...) {
    s.fills.clear();
    s.settling = false;
    throw;
  }
  s.settling = false;
}

template <class T>
void copy(T& target, const T& source) {
  State& s = state;
  if (s.depth >= kDeep) {
    s.fills.push_back({&target, &source, [](void* t, const void* f) {
                         copy_into(*static_cast<T*>(t), *static_cast<const T*>(f));
                       }});
    return;
  }
  ++s.depth;
  try {
    copy_into(target, source);
  } catch (...) {
    // The targets of the queued copies are being unwound.
    if (--s.depth == 0 && !s.settling) s.fills.clear();
    throw;
  }
  --s.depth;
  settle(s);
}

template <class T>
void free(T& term) noexcept {
  State& s = state;
  if (s.depth >= kDeep) {
    s.frees.push_back(std::make_unique<HeldTerm<T>>(std::move(term)));
    return;
  }
  ++s.depth;
  {
    typename T::Base gone(std::move(term.base()));
  }
  --s.depth;
  if (s.depth == 0 && !s.settling) {
    s.settling = true;
    while (!s.frees.empty()) {
      std::unique_ptr<Held> h = std::move(s.frees.back());
      s.frees.pop_back();
    }
    s.settling = false;
  }
}

}  // namespace kq::facts::deep

// A domain type whose copy, move, destruction, equality and codecs are
// compiled once, in the domain's own .cpp, not in every file that uses it:
//   struct sterm : facts::Variant<...> { KQ_DOMAIN(sterm); };   // in the class
//   KQ_DOMAIN_EXTERN(kq::terms, sterm)      // header, global scope
//   KQ_DOMAIN_DEFINE(kq::terms, sterm)      // the .cpp (with the codecs)
#define KQ_DOMAIN(Type)                          \
  using Variant::Variant;                        \
  Type();                                        \
  Type(const Type&);                             \
  Type(Type&&) noexcept;                         \
  Type& operator=(const Type&);                  \
  Type& operator=(Type&&) noexcept;              \
  ~Type();                                       \
  friend bool operator==(const Type&, const Type&)

#define KQ_DOMAIN_EXTERN(NS, Type)                                                           \
  extern template void kq::facts::write_term<NS::Type>(std::string&, const NS::Type&);       \
  extern template void kq::facts::read_term<NS::Type>(kq::facts::Reader&, NS::Type&);        \
  extern template void kq::facts::write_binary_term<NS::Type>(std::string&, const NS::Type&); \
  extern template void kq::facts::read_binary_term<NS::Type>(kq::facts::BinaryReader&, NS::Type&);

// The three parts of KQ_DOMAIN_DEFINE, for a domain large enough to be
// compiled in several files.
#define KQ_DOMAIN_DEFINE_MEMBERS(NS, Type)                                       \
  namespace NS {                                                                 \
  Type::Type() = default;                                                        \
  Type::Type(const Type& o)                                                      \
      : Variant(std::in_place_index<kq::facts::deep::start_index<Base>()>) {     \
    kq::facts::deep::copy(*this, o);                                             \
  }                                                                              \
  Type::Type(Type&&) noexcept = default;                                         \
  Type& Type::operator=(const Type& o) {                                         \
    if (this != &o) *this = Type(o);                                             \
    return *this;                                                                \
  }                                                                              \
  Type& Type::operator=(Type&&) noexcept = default;                              \
  Type::~Type() { kq::facts::deep::free(*this); }                                \
  bool operator==(const Type& a, const Type& b) { return a.base() == b.base(); } \
  }
#define KQ_DOMAIN_DEFINE_TEXT(NS, Type)                                    \
  template void kq::facts::write_term<NS::Type>(std::string&, const NS::Type&); \
  template void kq::facts::read_term<NS::Type>(kq::facts::Reader&, NS::Type&);
#define KQ_DOMAIN_DEFINE_BINARY(NS, Type)                                                 \
  template void kq::facts::write_binary_term<NS::Type>(std::string&, const NS::Type&); \
  template void kq::facts::read_binary_term<NS::Type>(kq::facts::BinaryReader&, NS::Type&);
#define KQ_DOMAIN_DEFINE(NS, Type)     \
  KQ_DOMAIN_DEFINE_MEMBERS(NS, Type) \
  KQ_DOMAIN_DEFINE_TEXT(NS, Type)    \
  KQ_DOMAIN_DEFINE_BINARY(NS, Type)

// Declares a compound alternative: its functor name and its arguments in order.
#define KQ_TERM(Type, Name, ...)                                     \
  static constexpr std::string_view kq_name = Name;                  \
  template <int = 0>                                                 \
  auto kq_fields() { return std::tie(__VA_ARGS__); }                 \
  template <int = 0>                                                 \
  auto kq_fields() const { return std::tie(__VA_ARGS__); }           \
  friend bool operator==(const Type&, const Type&) = default

// Gives an enumeration (values 0..N-1 in order) its names in term text.
// Use at namespace scope, in the enumeration's own namespace.
#define KQ_ENUM_NAMES(Enum, ...)                                      \
  constexpr auto kq_enum_names(const Enum*) {                         \
    return std::to_array<std::string_view>({__VA_ARGS__});            \
  }

namespace kq::facts {

// Traits the codecs dispatch on.
template <class T>
concept Described = requires(T t) {
  { T::kq_name } -> std::convertible_to<std::string_view>;
  t.kq_fields();
};

template <class T>
concept IsVariant = requires { T::kq_is_variant; };

template <class T>
concept NamedEnum = std::is_enum_v<T> && requires { kq_enum_names(static_cast<const T*>(nullptr)); };

template <class T>
struct is_vector : std::false_type {};
template <class T, class A>
struct is_vector<std::vector<T, A>> : std::true_type {};

template <class T>
struct is_box : std::false_type {};
template <class T>
struct is_box<Box<T>> : std::true_type {};

template <NamedEnum E>
constexpr std::string_view enum_name(E e) {
  constexpr auto names = kq_enum_names(static_cast<const E*>(nullptr));
  auto i = static_cast<std::size_t>(e);
  return i < names.size() ? names[i] : std::string_view{};
}

}  // namespace kq::facts
