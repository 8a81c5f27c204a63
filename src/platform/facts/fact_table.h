#pragma once
// Fact tables and fact files.
//
// A FactTable holds facts of a fixed list of kinds, each kind a KQ_TERM
// struct; the template order is the declaration order. Within a kind, facts
// keep the order in which they were added (at the end or at the front). A
// kind without arguments acts as a switch: present or absent.
//
//   struct repfield { std::string name; KQ_TERM(repfield, "repfield", name); };
//   struct imp_nonstop_flag { KQ_TERM(imp_nonstop_flag, "imp_nonstop_flag"); };
//   using Settings = FactTable<repfield, imp_nonstop_flag>;
//
// Fact files: one fact per line in term text (text_codec.h), each line ended
// by CR LF, kinds in declaration order.
//   save_fact_file(table, path) writes the whole table to a temporary file
//     beside path and renames it over path, so a failed save leaves the old
//     file as it was. A file error raises kq::RunError(7000 + errno).
//   consult_fact_file(table, path) reads the file line by line (CR bytes
//     dropped; a last line without a line feed counts) and adds each fact at
//     the end of its kind; it does not clear the table. Text after a fact on
//     its line is ignored. A blank line (empty, or blanks and tabs only)
//     holds nothing; there are no comments: every other line must begin
//     with a fact after optional spaces. The first bad line
//     ends the load with kq::RunError (the reader's code, detail
//     "path:line"); the facts of the lines before it stay. A file that cannot
//     be opened raises kq::RunError(7000 + errno).

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "platform/facts/describe.h"
#include "platform/facts/text_codec.h"
#include "platform/text/run_error.h"

namespace kq::facts {

namespace detail {
// The facts of one kind, and of all kinds of a table: a flat set of bases,
// which costs the compiler far less than a tuple of as many lists. Each list
// is owned through a plain pointer (a unique_ptr or the deque itself would
// instantiate much of std::deque for every kind wherever the table's type is
// seen), so a file compiles std::deque only for the kinds it uses; a table's
// construction and destruction are compiled in one file (see
// KQ_FACT_TABLE_MEMBERS). Every list is made with the table; only a
// moved-from table has none, and it reads as empty until written again.
// A number no list state had before: see FactTable::version.
inline std::uint64_t new_version() {
  static std::atomic<std::uint64_t> last{0};
  return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

template <class K>
struct FactList {
  std::deque<K>* items;
  std::uint64_t version = new_version();

  FactList() : items(new std::deque<K>()) {}
  FactList(const FactList& o) : items(new std::deque<K>(o.get())), version(o.version) {}
  FactList(FactList&& o) noexcept : items(o.items), version(o.version) {
    o.items = nullptr;
    o.version = new_version();
  }
  FactList& operator=(const FactList& o) {
    if (this != &o) {
      auto* copy = new std::deque<K>(o.get());
      delete items;
      items = copy;
      version = o.version;
    }
    return *this;
  }
  FactList& operator=(FactList&& o) noexcept {
    if (this != &o) {
      delete items;
      items = o.items;
      version = o.version;
      o.items = nullptr;
      o.version = new_version();
    }
    return *this;
  }
  ~FactList() { delete items; }

  const std::deque<K>& get() const {
    static const std::deque<K> none;
    return items ? *items : none;
  }
  std::deque<K>& get() {
    if (!items) items = new std::deque<K>();
    return *items;
  }
};
template <class... Kinds>
struct FactLists : FactList<Kinds>... {};
}  // namespace detail

template <class... Kinds>
class FactTable {
  static_assert((Described<Kinds> && ...), "fact kinds are KQ_TERM structs");

  template <class K>
  static constexpr bool is_kind = (std::is_same_v<K, Kinds> + ...) == 1;

 public:
  // Adds a fact at the end / at the front of its kind.
  template <class K>
  void add(K fact) {
    list<K>().push_back(std::move(fact));
  }
  template <class K>
  void add_front(K fact) {
    list<K>().push_front(std::move(fact));
  }

  // Removes the first fact of kind K that pred accepts (or that equals
  // `fact`); false when there is none.
  template <class K, class Pred>
    requires std::is_invocable_r_v<bool, Pred&, const K&>
  bool remove_first(Pred pred) {
    auto& l = list<K>();
    for (auto it = l.begin(); it != l.end(); ++it) {
      if (pred(std::as_const(*it))) {
        l.erase(it);
        return true;
      }
    }
    return false;
  }
  template <class K>
  bool remove_first(const K& fact) {
    return remove_first<K>([&](const K& f) { return f == fact; });
  }
  // Makes `fact` the only fact of kind K (assigned in place when there is
  // one already).
  template <class K>
  void put(K fact) {
    auto& l = list<K>();
    if (l.size() == 1) {
      l.front() = std::move(fact);
    } else {
      l.clear();
      l.push_back(std::move(fact));
    }
  }
  // Removes every fact of kind K.
  template <class K>
  void remove_all() {
    list<K>().clear();
  }
  void clear() { (list<Kinds>().clear(), ...); }

  // The facts of kind K in order. Adding or removing facts invalidates
  // iterators into it.
  template <class K>
  const std::deque<K>& all() const {
    static_assert(is_kind<K>, "not a kind of this table");
    return static_cast<const detail::FactList<K>&>(facts_).get();
  }
  // The first fact of kind K (that pred accepts).
  template <class K>
  std::optional<K> first() const {
    const auto& l = all<K>();
    if (l.empty()) return std::nullopt;
    return l.front();
  }
  template <class K, class Pred>
  std::optional<K> first(Pred pred) const {
    for (const K& f : all<K>())
      if (pred(f)) return f;
    return std::nullopt;
  }
  // For switches: whether a fact of kind K is present.
  template <class K>
  bool has() const {
    return !all<K>().empty();
  }
  template <class K>
  std::size_t count() const {
    return all<K>().size();
  }
  // Number of facts of every kind.
  std::size_t size() const { return (all<Kinds>().size() + ...); }
  // A number that changes whenever the facts of kind K may have changed:
  // while it stays the same, they are the facts they were (a copy of the
  // table starts with the numbers of the facts it copied).
  template <class K>
  std::uint64_t version() const {
    static_assert(is_kind<K>, "not a kind of this table");
    return static_cast<const detail::FactList<K>&>(facts_).version;
  }

  // Every fact in declaration order of its kind, then store order.
  template <class F>
  void for_each(F&& f) const {
    (for_each_of<Kinds>(f), ...);
  }

  // Reads one fact of any kind from r and adds it at the end of its kind;
  // raises kq::RunError as the term reader does.
  void read_fact(Reader& r) {
    r.skip_blanks();
    std::string_view name = r.read_name();
    bool found = (read_kind<Kinds>(r, name) || ...);
    if (!found) throw RunError(kErrName);
  }

 private:
  // The facts of kind K for a change (every change goes through here).
  template <class K>
  std::deque<K>& list() {
    static_assert(is_kind<K>, "not a kind of this table");
    auto& l = static_cast<detail::FactList<K>&>(facts_);
    l.version = detail::new_version();
    return l.get();
  }
  template <class K, class F>
  void for_each_of(F& f) const {
    for (const K& x : all<K>()) f(x);
  }
  template <class K>
  bool read_kind(Reader& r, std::string_view name) {
    if (name != K::kq_name) return false;
    K fact{};
    detail::read_fields(r, fact);
    list<K>().push_back(std::move(fact));
    return true;
  }

  detail::FactLists<Kinds...> facts_;
};

// Writes `bytes` to path through a temporary file beside it and a rename.
// Raises kq::RunError(7000 + errno) on failure; the old file is then intact.
void replace_file(const std::string& path, std::string_view bytes);
// The whole file as it is. Raises kq::RunError(7000 + errno).
std::string read_file(const std::string& path);

// The text of a whole table as save_fact_file writes it.
template <class... Kinds>
std::string fact_text(const FactTable<Kinds...>& table) {
  std::string out;
  table.for_each([&](const auto& fact) {
    write_term(out, fact);
    out += "\r\n";
  });
  return out;
}

// consult_fact_file on the bytes of a file already read; `source` names it
// in the error detail.
template <class... Kinds>
void consult_fact_text(FactTable<Kinds...>& table, std::string_view bytes, const std::string& source) {
  std::string text;
  text.reserve(bytes.size());
  for (char c : bytes)
    if (c != '\r') text += c;
  std::size_t start = 0;
  std::size_t line_no = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    ++line_no;
    const std::string_view line = std::string_view(text).substr(start, end - start);
    start = end + 1;
    // A person's editor leaves blank lines; the writer never makes one.
    if (line.find_first_not_of(" \t") == std::string_view::npos) continue;
    Reader r(line);
    try {
      table.read_fact(r);
    } catch (const RunError& e) {
      throw RunError(e.code(), source + ":" + std::to_string(line_no));
    }
  }
}

template <class... Kinds>
void save_fact_file(const FactTable<Kinds...>& table, const std::string& path) {
  replace_file(path, fact_text(table));
}

template <class... Kinds>
void consult_fact_file(FactTable<Kinds...>& table, const std::string& path) {
  consult_fact_text(table, read_file(path), path);
}

}  // namespace kq::facts

// A table's file functions compiled in one translation unit: the header that
// declares the table `struct T : FactTable<...> {}` adds
// KQ_FACT_TABLE_EXTERN(T) at global scope, one .cpp KQ_FACT_TABLE_DEFINE(T).
#define KQ_FACT_TABLE_EXTERN(Type)                                                              \
  extern template void kq::facts::consult_fact_text(Type::FactTable&, std::string_view,          \
                                                    const std::string&);                         \
  extern template std::string kq::facts::fact_text(const Type::FactTable&);
#define KQ_FACT_TABLE_DEFINE(Type)                                                                 \
  template void kq::facts::consult_fact_text(Type::FactTable&, std::string_view, const std::string&); \
  template std::string kq::facts::fact_text(const Type::FactTable&);

// A table's construction and destruction (the code of all its deques)
// compiled in one translation unit too: KQ_FACT_TABLE_MEMBERS(T) in the body
// of `struct T : FactTable<...>`, KQ_FACT_TABLE_DEFINE_MEMBERS(NS, T) in the
// .cpp (NS the table's namespace). Copy and move stay as the compiler makes
// them, compiled where they are used.
#define KQ_FACT_TABLE_MEMBERS(Type)             \
  Type();                                       \
  Type(const Type&) = default;                  \
  Type(Type&&) = default;                       \
  Type& operator=(const Type&) = default;       \
  Type& operator=(Type&&) = default;            \
  ~Type()
#define KQ_FACT_TABLE_DEFINE_MEMBERS(NS, Type) \
  namespace NS {                               \
  Type::Type() = default;                      \
  Type::~Type() = default;                     \
  }
