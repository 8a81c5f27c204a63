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
#include "platform/thread_stack.h"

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

// A domain type whose copy, move, destruction, equality and codecs are
// compiled once, in the domain's own .cpp, not in every file that uses it:
//   struct sterm : facts::Variant<...> { KQ_DOMAIN(sterm); };   // in the class
//   KQ_DOMAIN_EXTERN(kq::terms, sterm)      // header, global scope
//   KQ_DOMAIN_DEFINE(kq::terms, sterm)      // the .cpp (with the codecs)
#define KQ_DOMAIN(Type)                          \
  using Variant::Variant;                        \
  static constexpr bool kq_is_domain = true;     \
  Type();                                        \
  Type(const Type&);                             \
  Type(const Type&, kq::facts::deep::CopyMode);  \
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
  Type::Type(const Type& o) : Type(o, kq::facts::deep::copy_mode(o)) {}         \
  Type::Type(const Type& o, kq::facts::deep::CopyMode mode)                      \
      : Variant(kq::facts::deep::copy_base(o, mode)) {                           \
    kq::facts::deep::copy(*this, o, mode);                                       \
  }                                                                              \
  Type::Type(Type&&) noexcept = default;                                         \
  Type& Type::operator=(const Type& o) {                                         \
    kq::facts::deep::assign(*this, o);                                           \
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

// Deep terms are copied and freed on a bounded stack. A destruction that
// finds less than kFreeReserve bytes of the stack below it moves its term
// into the thread's queue instead of recursing; the first destruction that
// runs with kDrainRoom more than that frees the queue in a loop. Above the
// line a destruction is the variant's own, after one comparison of the stack
// pointer. The outermost copy of a domain term on a thread notes its frame;
// a nested one more than kDeepBytes of stack below it queues its subterm,
// and the outermost does the queue in a loop before it returns: a queued
// copy leaves its target holding an empty alternative until it is filled,
// in place, so a copy is whole when its constructor returns. Alternatives
// whose copy and destruction reach no deeper than a few levels of types
// (texts, numbers, a word class) are copied and freed as they are,
// unchecked.
namespace kq::facts::deep {

inline constexpr std::size_t kDeepBytes = 16 * 1024;
inline constexpr std::size_t kFreeReserve = 64 * 1024;
inline constexpr std::size_t kDrainRoom = 32 * 1024;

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

struct Queues;

// What every checked copy and destruction reads: trivial, so that reading it
// costs no set-up of thread-local storage. The queues are made the first
// time the thread queues work.
struct State {
  std::uintptr_t top = 0;  // the frame of the outermost copy; 0: none runs
  bool gone = false;       // the thread's queues were destroyed (thread exit)
  bool draining = false;   // a destruction frees the queue
  Queues* queues = nullptr;
};

inline thread_local State state;

struct Queues {
  std::vector<std::unique_ptr<Held>> frees;
  std::vector<Fill> fills;
  ~Queues() {
    // What is left is freed one by one (its subterms queued again here).
    while (!frees.empty()) {
      std::unique_ptr<Held> h = std::move(frees.back());
      frees.pop_back();
    }
    state.queues = nullptr;
    state.gone = true;
  }
};

inline Queues& queues(State& s) {
  if (!s.queues) {
    thread_local Queues q;
    s.queues = &q;
  }
  return *s.queues;
}

// Where the caller's frame is on the stack (the stack pointer: reading it
// makes no frame of its own).
[[gnu::always_inline]] inline std::uintptr_t here() {
#if defined(__x86_64__)
  std::uintptr_t sp;
  asm volatile("mov %%rsp, %0" : "=r"(sp));
  return sp;
#else
  return reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
#endif
}

// Whether a nested copy or destruction at frame `here` queues its subterm
// (past the thread's exit, when the queues are gone, it recurses).
inline bool too_deep(const State& s, std::uintptr_t here) {
  return s.top - here > kDeepBytes && !s.gone;
}

// Whether copying or destroying a value of type F may reach nested values
// more than `levels` types down (a domain may hold itself: it counts as deep
// where the walk stops).
template <class F, int levels>
constexpr bool reaches_deep();

template <class Tuple, int levels, std::size_t... I>
constexpr bool any_field_deep(std::index_sequence<I...>) {
  return (reaches_deep<std::tuple_element_t<I, Tuple>, levels>() || ...);
}
template <class A, int levels>
constexpr bool alternative_deep() {
  if constexpr (Described<A>) {
    using Fields = decltype(std::declval<A&>().kq_fields());
    return any_field_deep<Fields, levels>(std::make_index_sequence<std::tuple_size_v<Fields>>{});
  } else {
    return reaches_deep<A, levels>();
  }
}
template <class V, int levels, std::size_t... I>
constexpr bool any_alternative_deep(std::index_sequence<I...>) {
  return (alternative_deep<std::variant_alternative_t<I, V>, levels>() || ...);
}

template <class F, int levels>
constexpr bool reaches_deep() {
  using U = std::remove_cvref_t<F>;
  if constexpr (std::is_arithmetic_v<U> || std::is_enum_v<U> || std::is_same_v<U, std::string> ||
                std::is_same_v<U, Binary> || std::is_same_v<U, Ref>) {
    return false;
  } else if constexpr (levels == 0) {
    return true;
  } else if constexpr (is_vector<U>::value) {
    return reaches_deep<typename U::value_type, levels - 1>();
  } else if constexpr (is_box<U>::value) {
    return reaches_deep<decltype(*std::declval<U&>()), levels - 1>();
  } else if constexpr (IsVariant<U>) {
    using V = typename U::Base;
    return any_alternative_deep<V, levels - 1>(std::make_index_sequence<std::variant_size_v<V>>{});
  } else if constexpr (Described<U>) {
    return alternative_deep<U, levels - 1>();
  } else {
    return true;
  }
}

inline constexpr int kShallowLevels = 4;

// Per alternative of the domain T: whether its copy and destruction are
// checked.
template <class T, std::size_t... I>
constexpr std::array<bool, sizeof...(I)> checked_alternatives(std::index_sequence<I...>) {
  return {alternative_deep<std::variant_alternative_t<I, typename T::Base>, kShallowLevels>()...};
}
template <class T>
inline constexpr auto checked =
    checked_alternatives<T>(std::make_index_sequence<std::variant_size_v<typename T::Base>>{});

template <class T, std::size_t... I>
constexpr bool any_checked(std::index_sequence<I...>) {
  return (checked<T>[I] || ...);
}
// A domain none of whose alternatives is checked: its copies, assignments
// and destructions are the variant's own.
template <class T>
inline constexpr bool shallow =
    !any_checked<T>(std::make_index_sequence<std::variant_size_v<typename T::Base>>{});

template <class T>
bool is_checked(const T& term) {
  const std::size_t at = term.base().index();
  return at < checked<T>.size() && checked<T>[at];
}

template <class T>
concept Domain = requires { T::kq_is_domain; };

// Whether a value holds a term whose alternative is checked: whether its
// copy or destruction may nest more than a few levels. Values that cannot
// hold such a term, empty lists and moved-from boxes do not.
template <class F>
bool holds_checked(const F& v);

template <class A>
bool alternative_holds_checked(const A& alt) {
  if constexpr (Described<A>) {
    return std::apply([](const auto&... f) { return (holds_checked(f) || ...); },
                      const_cast<A&>(alt).kq_fields());
  } else {
    return holds_checked(alt);
  }
}

template <class F>
bool holds_checked(const F& v) {
  using U = std::remove_cvref_t<F>;
  if constexpr (Domain<U>) {
    return is_checked(v);
  } else if constexpr (!reaches_deep<U, kShallowLevels>()) {
    return false;
  } else if constexpr (is_vector<U>::value) {
    if constexpr (Domain<typename U::value_type>) {
      for (const auto& e : v)
        if (is_checked(e)) return true;
      return false;
    } else {
      return !v.empty();
    }
  } else if constexpr (is_box<U>::value) {
    if (v.operator->() == nullptr) return false;
    if constexpr (Domain<std::remove_cvref_t<decltype(*v)>>) {
      return is_checked(*v);
    } else {
      return true;
    }
  } else if constexpr (Described<U>) {
    return alternative_holds_checked(v);
  } else {
    return true;
  }
}

// Whether the alternative `term` holds has a checked subterm: when it has
// none, its copy or destruction nests two levels at most, and the outermost
// needs no queue.
template <class T, std::size_t... I>
bool has_checked_child(const T& term, std::index_sequence<I...>) {
  const std::size_t at = term.base().index();
  return ((at == I && alternative_holds_checked(std::get<I>(term.base()))) || ...);
}
template <class T>
bool has_checked_child(const T& term) {
  return has_checked_child(term, std::make_index_sequence<std::variant_size_v<typename T::Base>>{});
}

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

// The alternative a copy starts from before it is filled, and a destroyed
// term is left holding: the first that is made without allocating and
// destroyed without work, else the first made without allocating, else the
// first.
template <class V, bool trivial, std::size_t I = 0>
constexpr std::size_t first_empty() {
  if constexpr (I == std::variant_size_v<V>) {
    return std::variant_npos;
  } else if constexpr (std::is_nothrow_default_constructible_v<std::variant_alternative_t<I, V>> &&
                       (!trivial ||
                        std::is_trivially_destructible_v<std::variant_alternative_t<I, V>>)) {
    return I;
  } else {
    return first_empty<V, trivial, I + 1>();
  }
}
template <class V>
constexpr std::size_t start_index() {
  if constexpr (first_empty<V, true>() != std::variant_npos) {
    return first_empty<V, true>();
  } else if constexpr (first_empty<V, false>() != std::variant_npos) {
    return first_empty<V, false>();
  } else {
    return 0;
  }
}

template <class T>
const typename T::Variant& empty_term() {
  static const typename T::Variant empty{std::in_place_index<start_index<typename T::Base>()>};
  return empty;
}

// The queued work, done by the outermost copy or destruction with its frame
// still noted (so what the queued work nests is checked against it).
[[gnu::noinline]] inline void settle(State& s) {
  if (!s.queues) return;
  Queues& q = *s.queues;
  try {
    while (!q.fills.empty() || !q.frees.empty()) {
      if (!q.fills.empty()) {
        const Fill f = q.fills.back();
        q.fills.pop_back();
        f.run(f.target, f.source);
      } else {
        std::unique_ptr<Held> h = std::move(q.frees.back());
        q.frees.pop_back();
      }
    }
  } catch (...) {
    // The targets of the queued copies are being unwound.
    q.fills.clear();
    throw;
  }
}

[[gnu::noinline]] inline void settle_frees(State& s) noexcept {
  if (!s.queues) return;
  Queues& q = *s.queues;
  while (!q.frees.empty()) {
    std::unique_ptr<Held> h = std::move(q.frees.back());
    q.frees.pop_back();
  }
}

// How a copy constructor makes its term: as the variant's copy (unchecked
// or nested above the line), as the outermost copy, or queued.
enum class CopyMode : unsigned char { plain, outermost, queued };

template <class T>
[[gnu::always_inline]] inline CopyMode copy_mode(const T& source) {
  if constexpr (shallow<T>) {
    return CopyMode::plain;
  } else {
    if (!is_checked(source)) return CopyMode::plain;
    const State& s = state;
    if (s.top == 0) return has_checked_child(source) ? CopyMode::outermost : CopyMode::plain;
    if (too_deep(s, here()))
      [[unlikely]] return CopyMode::queued;
    return CopyMode::plain;
  }
}

// The base a copy constructor starts from.
template <class T>
const typename T::Variant& copy_base(const T& source, CopyMode mode) {
  if (mode == CopyMode::plain) return source;
  return empty_term<T>();
}

template <class T>
[[gnu::noinline]] void outermost_copy(T& target, const T& source) {
  State& s = state;
  s.top = here();
  try {
    copy_into(target, source);
    settle(s);
  } catch (...) {
    if (s.queues) s.queues->fills.clear();
    settle_frees(s);
    s.top = 0;
    throw;
  }
  s.top = 0;
}

template <class T>
[[gnu::noinline, gnu::cold]] void queue_copy(T& target, const T& source) {
  queues(state).fills.push_back({&target, &source, [](void* t, const void* f) {
                                   copy_into(*static_cast<T*>(t), *static_cast<const T*>(f));
                                 }});
}

// The rest of a copy constructor whose base is copy_base(source, mode).
template <class T>
void copy(T& target, const T& source, CopyMode mode) {
  if constexpr (!shallow<T>) {
    if (mode == CopyMode::outermost) {
      outermost_copy(target, source);
    } else if (mode == CopyMode::queued) [[unlikely]] {
      queue_copy(target, source);
    }
  }
}

template <class T>
void assign(T& target, const T& source) {
  if constexpr (shallow<T>) {
    target.base() = source.base();
  } else if (&target != &source) {
    target = T(source);
  }
}

template <class T>
[[gnu::noinline, gnu::cold]] void queue_free(T& term) noexcept {
  queues(state).frees.push_back(std::make_unique<HeldTerm<T>>(std::move(term)));
}

[[gnu::noinline]] inline void drain_frees(State& s) noexcept {
  Queues& q = *s.queues;
  s.draining = true;
  while (!q.frees.empty()) {
    std::unique_ptr<Held> h = std::move(q.frees.back());
    q.frees.pop_back();
  }
  s.draining = false;
}

// A destruction below the line of the current stack (or with the line to
// be worked out, or the queue waiting): queues the term when the stack has
// less than kFreeReserve left, frees the queue when it has kDrainRoom more,
// and sets the line again once the queue is empty. On a stack whose end is
// not known there is no line. On the side stack the line stays at the top
// kept between runs until a destruction below it marks the run as deep.
template <class T>
[[gnu::noinline]] void free_slow(T& term) noexcept {
  State& s = state;
  if (s.gone) return;
  const StackBounds b = current_stack();
  const std::uintptr_t line = b.low == 0 ? 0 : b.low + kFreeReserve;
  const std::uintptr_t sp = here();
  const std::uintptr_t deep = stack_detail::deep_run_line(sp);
  if (sp < line) {
    queue_free(term);
    stack_detail::slow_line = UINTPTR_MAX;
    return;
  }
  if (s.queues && !s.queues->frees.empty()) {
    if (s.draining || sp < line + kDrainRoom) {
      stack_detail::slow_line = UINTPTR_MAX;
      return;
    }
    drain_frees(s);
  }
  stack_detail::slow_line = line > deep ? line : deep;
}

// Run by the destructor before the variant's own.
template <class T>
[[gnu::always_inline]] inline void free(T& term) noexcept {
  if constexpr (!shallow<T>) {
    if (!is_checked(term)) return;
    if (here() < stack_detail::slow_line) [[unlikely]]
      free_slow(term);
  }
}

}  // namespace kq::facts::deep
