#pragma once
// Engine terms: variable cells in one store, bindings on one trail.
//
// Every engine term `term`, every argument of one, every element and tail of
// an engine list and every binding environment is a cell of the Store,
// named by its index (`cell`). A cell is free, refers to another cell (two
// free cells were unified), or holds one value:
//   - a node of one of the 22 alternatives of `term` (talt), whose argument
//     cells follow each other in the store;
//   - a word class node of `refpart` (palt), an entry e/fe of an
//     environment (entry), a list cell (cons, holding head and tail) or the
//     empty list (nil);
//   - a simple value: integer, unsigned, real, text or character.
// Reading a cell first follows references to the end (deref). "Free" means
// free after deref.
//
// Binding and undo. Only a free cell is bound; the binding is recorded on
// the trail unless the cell was made after the newest mark (such a cell goes
// with the branch). mark() notes the trail, the cells and the texts;
// undo(m) unbinds every cell bound since m, in reverse order, and discards
// every cell and text made since m.
// REQUIRES: marks are undone last-taken first; after undo(m) no handle to a
// cell made after m is used again.
//
// Texts live in one pool of the store; a string_view from text() is valid
// until the next cell or text is made.
//
// The 22 alternatives of `term` with their argument cells:
//   v(vid) f(term, term) c(refsymb, terml) n n1 ml(refint, term)
//   ll(refstr, term, term) a(refsymb) i(refint) r(refre) s(refstr)
//   ch(refchar) w(refstr, refstr, refpart, refint) e(term) le(term)
//   p(refstrlist) fun(refstr, terml) pred(refstr, terml) comm(refstr, terml)
//   no(refstr, term) sck(refsock) col(refcolor)
// `refpart`: v(refintlist) n(refintlist) adj(refintlist) art(refstr)
//   pro(refstr) adv(refintlist) pre c unknown (there is no pt).
// Environment entry `e`: e(vid, term) | fe(vid, term).

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kq::inference {

// The handle of one cell. Aliases name what a cell stands for.
struct cell {
  std::uint32_t at = 0;
  friend bool operator==(cell, cell) = default;
};
using term = cell;    // an engine term
using terml = cell;   // an engine list of terms (cons cells ending in nil)
using el = cell;      // a binding environment (open list of entries)

enum class talt : std::uint8_t {
  v, f, c, n, n1, ml, ll, a, i, r, s, ch, w, e, le, p, fun, pred, comm, no, sck, col
};
inline constexpr int talt_count = 22;
// Argument count of each alternative.
inline constexpr std::uint8_t kArity[talt_count] = {1, 2, 2, 0, 0, 2, 3, 1, 1, 1, 1,
                                                    1, 4, 1, 1, 1, 2, 2, 2, 2, 1, 1};
inline int arity(talt a) { return kArity[static_cast<int>(a)]; }
// The functor name of each alternative ("v", "f", "c", ...).
std::string_view alt_name(talt a);

enum class palt : std::uint8_t { v, n, adj, art, pro, adv, pre, c, unknown };
int arity(palt a);

enum class ekind : std::uint8_t { e, fe };

// What a cell holds, after deref.
enum class kind : std::uint8_t { free, ref, node, part, entry, cons, nil, i32, u32, real, str, chr };

class Store {
 public:
  struct Mark {
    std::uint32_t trail = 0, cells = 0, pool = 0;
  };

  Store() {
    cells_.resize(1 << 12);
    pool_.resize(1 << 12);
    trail_.reserve(1 << 10);
  }

  // --- marks and undo
  Mark mark() {
    Mark m{static_cast<std::uint32_t>(trail_.size()), used_, pool_used_};
    boundary_ = m.cells;
    return m;
  }
  // The point mark() would note, without taking a mark.
  Mark point() const {
    return {static_cast<std::uint32_t>(trail_.size()), used_, pool_used_};
  }
  void undo(const Mark& m) {
    while (!notes_.empty() && !notes_.back().within(m)) {
      if (notes_.back().at < used_) cells_[notes_.back().at].pad = 0;
      notes_.pop_back();
    }
    for (std::size_t t = trail_.size(); t > m.trail; --t) {
      std::uint32_t at = trail_[t - 1];
      if (at < m.cells) cells_[at] = Cell{};
    }
    trail_.resize(m.trail);
    used_ = m.cells;
    pool_used_ = m.pool;
  }
  // Drops every cell, text and trail entry (between top-level runs).
  void reset();

  // --- notes: a small number (1..65535) the engine keeps on a bound cell
  // about the term it heads, read back while the term is as it was when
  // the note was made. `since` is a point at or before that moment after
  // which the term gained no binding; an undo to before it drops the note.
  // 0: no note.
  std::uint16_t note(cell c) const { return cells_[c.at].pad; }
  void set_note(cell c, std::uint16_t v, const Mark& since) {
    Mark at = since;
    if (!notes_.empty()) {
      const Mark& b = notes_.back().since;
      at = {std::max(at.trail, b.trail), std::max(at.cells, b.cells), std::max(at.pool, b.pool)};
    }
    cells_[c.at].pad = v;
    notes_.push_back({c.at, at});
  }
  std::size_t size() const { return used_; }
  std::uint32_t trail_size() const { return static_cast<std::uint32_t>(trail_.size()); }
  // Settled terms: every cell reachable holds a value (no free cell, no
  // entry), was made before the store had `cells` cells and is not among
  // `late` (the cells bound since some trail point, from bound_since), so no
  // undo back to that point changes the term. `seen` keeps the verdicts
  // found on the way, by index after deref, for later calls.
  bool settled(cell c, std::uint32_t cells, const std::vector<std::uint32_t>& late,
               std::vector<std::pair<std::uint32_t, bool>>& seen) const;
  // The cells bound since the trail had `trail` entries, sorted.
  std::vector<std::uint32_t> bound_since(std::uint32_t trail) const;

  // --- reading
  cell deref(cell c) const {
    while (cells_[c.at].k == kind::ref) c.at = cells_[c.at].a;
    return c;
  }
  kind kind_of(cell c) const { return cells_[deref(c).at].k; }
  bool is_free(cell c) const { return kind_of(c) == kind::free; }
  bool is_bound(cell c) const { return !is_free(c); }
  // Is the cell (after deref) a node of alternative a?
  bool is(cell c, talt a) const {
    const Cell& x = cells_[deref(c).at];
    return x.k == kind::node && x.sub == static_cast<std::uint8_t>(a);
  }
  // REQUIRES: kind_of(c) == node / part / entry respectively.
  talt alt(cell c) const { return static_cast<talt>(cells_[deref(c).at].sub); }
  palt part_alt(cell c) const { return static_cast<palt>(cells_[deref(c).at].sub); }
  ekind entry_kind(cell c) const { return static_cast<ekind>(cells_[deref(c).at].sub); }
  // The i-th argument cell of a node, part or entry (i counted from 0).
  cell arg(cell c, unsigned i) const { return cell{cells_[deref(c).at].a + i}; }
  // REQUIRES: kind_of(c) == cons.
  cell head(cell c) const { return cell{cells_[deref(c).at].a}; }
  cell tail(cell c) const { return cell{cells_[deref(c).at].a + 1}; }
  // Simple values. REQUIRES: the cell holds a value of that kind.
  std::int32_t int_value(cell c) const { return static_cast<std::int32_t>(cells_[deref(c).at].a); }
  std::uint32_t uint_value(cell c) const { return cells_[deref(c).at].a; }
  double real_value(cell c) const { return cells_[deref(c).at].d; }
  char char_value(cell c) const { return static_cast<char>(cells_[deref(c).at].a); }
  std::string_view text(cell c) const {
    const Cell& x = cells_[deref(c).at];
    return std::string_view(pool_.data() + x.a, static_cast<std::size_t>(x.len));
  }
  // Text of a bound text cell equal to t?
  bool text_is(cell c, std::string_view t) const {
    const Cell& x = cells_[deref(c).at];
    if (x.k != kind::str || x.len != t.size()) return false;
    // Names and tags are short: compared in place.
    const char* p = pool_.data() + x.a;
    for (std::size_t i = 0; i < t.size(); ++i)
      if (p[i] != t[i]) return false;
    return true;
  }

  // Reading a value that must be bound: run-time error 1040 when the cell is
  // free (refint_int, refre_re, refstr_str, vid_str of the engine).
  std::int32_t refint_int(cell c) const;
  double refre_re(cell c) const;
  std::string refstr_str(cell c) const;
  std::string vid_str(cell c) const { return refstr_str(c); }

  // --- making cells (each a new cell)
  cell fresh() { return cell{alloc(1)}; }
  cell mk_int(std::int32_t v);
  cell mk_uint(std::uint32_t v);
  cell mk_real(double v);
  cell mk_text(std::string_view t);
  cell mk_char(char c);
  cell mk_nil();
  // A new node with fresh argument cells.
  cell mk_node(talt a);
  cell mk_part(palt a);
  cell mk_entry(ekind k);
  // A list cell with fresh head and tail.
  cell mk_cons();
  // A node whose arguments take the given cells (shared, not copied).
  cell mk(talt a, std::initializer_list<cell> args);
  // A closed list of the given cells.
  cell mk_list(std::initializer_list<cell> items);
  cell mk_list(const std::vector<cell>& items);

  // Builders for the common alternatives.
  term i(std::int32_t v) { return mk(talt::i, {mk_int(v)}); }
  term r(double v) { return mk(talt::r, {mk_real(v)}); }
  term s(std::string_view t) { return mk(talt::s, {mk_text(t)}); }
  term a(std::string_view t) { return mk(talt::a, {mk_text(t)}); }
  term c(std::string_view tag, std::initializer_list<cell> args) {
    return mk(talt::c, {mk_text(tag), mk_list(args)});
  }
  term n() { return mk_node(talt::n); }

  // --- binding
  // Binds the free cell var (after deref) to the value of val: a free val is
  // linked, a bound one shared. REQUIRES: var is free.
  void bind(cell var, cell val);
  // Plain unification of two engine terms (also lists, entries, parts and
  // simple cells): a free side is bound to the other, else the same
  // alternative with equal values and unified arguments. On failure every
  // binding it made is undone.
  bool unify(cell a, cell b);
  // The cell equal to a value: a free cell is bound to it, a bound one must
  // hold it.
  bool equal_int(cell c, std::int32_t v);
  bool equal_uint(cell c, std::uint32_t v);
  bool equal_real(cell c, double v);
  bool equal_text(cell c, std::string_view t) {
    c = deref(c);
    const Cell& x = cells_[c.at];
    if (x.k == kind::free) return bind_text(c, t);
    if (x.k != kind::str || x.len != t.size()) return false;
    const char* p = pool_.data() + x.a;
    for (std::size_t i = 0; i < t.size(); ++i)
      if (p[i] != t[i]) return false;
    return true;
  }
  bool equal_char(cell c, char v);
  // The cell becomes a node of alternative a: it is one, or it is free and is
  // bound to a new node with fresh arguments. False for another value.
  bool becomes(cell c, talt a) {
    c = deref(c);
    const Cell& x = cells_[c.at];
    if (x.k == kind::node) return x.sub == static_cast<std::uint8_t>(a);
    if (x.k != kind::free) return false;
    std::uint32_t args = alloc(static_cast<std::uint32_t>(arity(a)));
    Cell y;
    y.k = kind::node;
    y.sub = static_cast<std::uint8_t>(a);
    y.a = args;
    set(c, y);
    return true;
  }
  bool becomes_part(cell c, palt a);
  // Becomes the empty list / a list cell.
  bool becomes_nil(cell c) {
    c = deref(c);
    const Cell& x = cells_[c.at];
    if (x.k == kind::nil) return true;
    if (x.k != kind::free) return false;
    Cell y;
    y.k = kind::nil;
    set(c, y);
    return true;
  }
  bool becomes_cons(cell c) {
    c = deref(c);
    const Cell& x = cells_[c.at];
    if (x.k == kind::cons) return true;
    if (x.k != kind::free) return false;
    std::uint32_t ht = alloc(2);
    Cell y;
    y.k = kind::cons;
    y.a = ht;
    set(c, y);
    return true;
  }

 private:
  struct Cell {
    kind k = kind::free;
    std::uint8_t sub = 0;
    std::uint16_t pad = 0;
    std::uint32_t a = 0;  // ref target, first argument, value, text offset
    union {
      double d;
      std::uint64_t len;
    };
    Cell() : len(0) {}
  };
  static_assert(sizeof(Cell) == 16);

  // Cells and texts live in buffers that only grow; the parts in use are
  // the first used_ cells and pool_used_ bytes.
  std::uint32_t alloc(std::uint32_t n) {
    std::uint32_t at = used_;
    if (cells_.size() - at < n) grow_cells(n);
    Cell* c = cells_.data() + at;
    for (std::uint32_t i = 0; i < n; ++i) c[i] = Cell{};
    used_ = at + n;
    return at;
  }
  void grow_cells(std::uint32_t n);
  // Room for n more bytes of text; their offset.
  std::uint32_t pool_take(std::string_view t) {
    std::uint32_t at = pool_used_;
    if (pool_.size() - at < t.size()) grow_pool(t.size());
    char* p = pool_.data() + at;
    for (std::size_t i = 0; i < t.size(); ++i) p[i] = t[i];
    pool_used_ = at + static_cast<std::uint32_t>(t.size());
    return at;
  }
  void grow_pool(std::size_t n);
  // Binds the free cell c to the text t.
  bool bind_text(cell c, std::string_view t);
  // Binds a free cell, trailing it when it is older than the newest mark.
  void set(cell target, const Cell& v) {
    cells_[target.at] = v;
    if (target.at < boundary_) trail_.push_back(target.at);
  }
  bool unify_step(cell a, cell b, std::vector<std::pair<cell, cell>>& work);

  struct Note {
    std::uint32_t at;
    Mark since;
    bool within(const Mark& m) const {
      return since.trail <= m.trail && since.cells <= m.cells && since.pool <= m.pool;
    }
  };

  std::vector<Cell> cells_;
  std::uint32_t used_ = 0;
  std::string pool_;
  std::uint32_t pool_used_ = 0;
  std::vector<std::uint32_t> trail_;
  std::uint32_t boundary_ = 0;  // cells at or above it go with the branch
  std::vector<std::pair<cell, cell>> work_;
  // Oldest first; each `since` is at or after the one below it.
  std::vector<Note> notes_;
};

// Undoes to its mark when destroyed unless kept (a tentative step).
class Attempt {
 public:
  explicit Attempt(Store& s) : s_(s), m_(s.mark()) {}
  ~Attempt() {
    if (!kept_) s_.undo(m_);
  }
  Attempt(const Attempt&) = delete;
  Attempt& operator=(const Attempt&) = delete;
  // Keeps the bindings; returns true (for `return a.keep();`).
  bool keep() {
    kept_ = true;
    return true;
  }
  void undo() { s_.undo(m_); }

 private:
  Store& s_;
  Store::Mark m_;
  bool kept_ = false;
};

}  // namespace kq::inference
