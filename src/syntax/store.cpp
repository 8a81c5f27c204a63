/*
 * Makes, binds and unifies engine terms, which are indices into one cell buffer backed by a text
 * pool and a trail. New cells are filled directly, while a free cell that already exists is bound
 * through set(), which trails it when it is older than the newest mark so that undo() can free it
 * again. unify() feeds pairs of cells to unify_step() through a work list and rolls back to its
 * own mark if a step fails. Making a cell or text may move the buffers, so handles are indices and
 * no Cell reference may be used after an allocation.
 */
#include "syntax/store.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "platform/text/run_error.h"

namespace kq::inference {

namespace {


// Indexed by talt, so the order must be that of the enum: talt::ml is 5 and kNames[5] is "ml".
constexpr std::string_view kNames[talt_count] = {
    "v", "f", "c",  "n", "n1", "ml", "ll", "a",    "i",    "r",  "s",
    "ch", "w", "e", "le", "p",  "fun", "pred", "comm", "no", "sck", "col"};

constexpr int kUnbound = 1040;

}  // namespace

std::string_view alt_name(talt a) { return kNames[static_cast<int>(a)]; }
int arity(palt a) {
  switch (a) {
    case palt::pre:
    case palt::c:
    case palt::unknown:
      return 0;
    default:
      return 1;
  }
}



// Sorted because settled() looks cells up by binary search. Cells too new to be trailed are
// missing here; settled() rejects those by its `cells` limit.
std::vector<std::uint32_t> Store::bound_since(std::uint32_t trail) const {
  std::vector<std::uint32_t> late(trail_.begin() + trail, trail_.end());
  std::sort(late.begin(), late.end());
  return late;
}

bool Store::settled(cell c, std::uint32_t cells, const std::vector<std::uint32_t>& late,
                    std::vector<std::pair<std::uint32_t, bool>>& seen) const {
  for (;;) {
    std::uint32_t at = c.at;
    for (;;) {
      // Tested for each link of the reference chain, not just its end: undoing a late link would
      // cut the term off from its value.
      if (at >= cells || std::binary_search(late.begin(), late.end(), at)) return false;
      if (cells_[at].k != kind::ref) break;
      at = cells_[at].a;
    }
    const Cell& x = cells_[at];
    std::uint32_t n = 0;
    switch (x.k) {
      case kind::free:
      case kind::entry:
        return false;
      case kind::node:
        n = kArity[x.sub];
        break;
      case kind::part:
        n = static_cast<std::uint32_t>(arity(static_cast<palt>(x.sub)));
        break;
      case kind::cons:
        n = 2;
        break;
      default:
        return true;
    }
    if (n == 0) return true;
    for (const auto& [i, v] : seen)
      if (i == at) return v;
    // Recurses into all arguments but the last. For ll with n = 3 that is arguments 0 and 1;
    // argument 2 is left to the code below.
    for (std::uint32_t i = 0; i + 1 < n; ++i) {
      if (!settled(cell{x.a + i}, cells, late, seen)) {
        seen.emplace_back(at, false);
        return false;
      }
    }
    // The last argument (a list's tail) by the loop, not by recursion; the
    // verdict of this cell is that of the rest.
    c = cell{x.a + n - 1};
    // A cons goes round the loop with its tail, so a long list does not deepen the recursion, and
    // its own verdict is stored only when its head fails. Nodes and parts recurse once more to
    // record theirs.
    if (x.k != kind::cons) {
      bool v = settled(c, cells, late, seen);
      seen.emplace_back(at, v);
      return v;
    }
  }
}

// Doubles, or takes exactly what is needed if that is more: with 4096 cells, 4090 used and n = 10,
// the new size is max(8192, 4100) = 8192. The sum is widened to size_t so it cannot wrap at 32
// bits.
void Store::grow_cells(std::uint32_t n) {
  cells_.resize(std::max<std::size_t>(cells_.size() * 2, std::size_t{used_} + n));
}

void Store::grow_pool(std::size_t n) {
  pool_.resize(std::max<std::size_t>(pool_.size() * 2, pool_used_ + n));
}

// The buffers keep their size. Old contents do no harm, as alloc() clears each cell it hands out.
// With boundary_ at 0 nothing is trailed until the next mark.
void Store::reset() {
  used_ = 0;
  pool_used_ = 0;
  trail_.clear();
  notes_.clear();
  boundary_ = 0;
}




std::int32_t Store::refint_int(cell c) const {
  if (is_free(c)) throw RunError(kUnbound);
  return int_value(c);
}
double Store::refre_re(cell c) const {
  if (is_free(c)) throw RunError(kUnbound);
  return real_value(c);
}
// Returns a copy, so the result stays valid when the pool later grows or is undone.
std::string Store::refstr_str(cell c) const {
  if (is_free(c)) throw RunError(kUnbound);
  return std::string(text(c));
}


// Written without set(): undoing to an earlier mark discards the new cell whole, so it needs no
// trail entry. The cast keeps the bits, and int_value() casts back, so -1 survives.
cell Store::mk_int(std::int32_t v) {
  cell c = fresh();
  cells_[c.at].k = kind::i32;
  cells_[c.at].a = static_cast<std::uint32_t>(v);
  return c;
}
cell Store::mk_uint(std::uint32_t v) {
  cell c = fresh();
  cells_[c.at].k = kind::u32;
  cells_[c.at].a = v;
  return c;
}
cell Store::mk_real(double v) {
  cell c = fresh();
  cells_[c.at].k = kind::real;
  cells_[c.at].d = v;
  return c;
}
cell Store::mk_text(std::string_view t) {
  cell c = fresh();
  std::uint32_t off = pool_take(t);
  cells_[c.at].k = kind::str;
  cells_[c.at].a = off;
  cells_[c.at].len = t.size();
  return c;
}
// Going through unsigned char avoids sign extension; equal_char() compares in the same form.
cell Store::mk_char(char v) {
  cell c = fresh();
  cells_[c.at].k = kind::chr;
  cells_[c.at].a = static_cast<unsigned char>(v);
  return c;
}
cell Store::mk_nil() {
  cell c = fresh();
  cells_[c.at].k = kind::nil;
  return c;
}
cell Store::mk_node(talt a) {
  cell c = fresh();
  std::uint32_t args = alloc(static_cast<std::uint32_t>(arity(a)));
  // Taken only after alloc(), which may move cells_ and leave an earlier reference dangling.
  Cell& x = cells_[c.at];
  x.k = kind::node;
  x.sub = static_cast<std::uint8_t>(a);
  x.a = args;
  return c;
}
cell Store::mk_part(palt a) {
  cell c = fresh();
  std::uint32_t args = alloc(static_cast<std::uint32_t>(arity(a)));
  Cell& x = cells_[c.at];
  x.k = kind::part;
  x.sub = static_cast<std::uint8_t>(a);
  x.a = args;
  return c;
}
cell Store::mk_entry(ekind k) {
  cell c = fresh();
  std::uint32_t args = alloc(2);
  Cell& x = cells_[c.at];
  x.k = kind::entry;
  x.sub = static_cast<std::uint8_t>(k);
  x.a = args;
  return c;
}
cell Store::mk_cons() {
  cell c = fresh();
  std::uint32_t ht = alloc(2);
  cells_[c.at].k = kind::cons;
  cells_[c.at].a = ht;
  return c;
}

// args must hold no more cells than arity(a), since arg() does not check its index; arguments not
// given stay free.
cell Store::mk(talt a, std::initializer_list<cell> args) {
  cell c = mk_node(a);
  unsigned i = 0;
  for (cell x : args) bind(arg(c, i++), x);
  return c;
}

cell Store::mk_list(std::initializer_list<cell> items) {
  return mk_list(std::vector<cell>(items));
}

cell Store::mk_list(const std::vector<cell>& items) {
  if (items.empty()) return mk_nil();
  cell first = mk_cons();
  cell at = first;
  for (std::size_t k = 0; k < items.size(); ++k) {
    bind(head(at), items[k]);
    if (k + 1 == items.size()) {
      cells_[tail(at).at].k = kind::nil;
    } else {
      // next is already a cons, so bind() copies its cell into the tail. Both copies point to the
      // same head and tail pair, which is why filling the list through next also fills it as seen
      // from first.
      cell next = mk_cons();
      bind(tail(at), next);
      at = next;
    }
  }
  return first;
}


void Store::bind(cell var, cell val) {
  var = deref(var);
  val = deref(val);
  // Linking a cell to itself would make deref() loop forever.
  if (var == val) return;
  const Cell& v = cells_[val.at];
  if (v.k == kind::free) {
    // Link the younger to the older, so no old cell refers to a newer one.
    if (var.at < val.at) std::swap(var, val);
    Cell r;
    r.k = kind::ref;
    r.a = val.at;
    set(var, r);
    return;
  }
  // The copy is shallow: a bound node or cons keeps the index of its arguments, so both cells
  // share them.
  Cell copy = v;
  copy.pad = 0;  // notes stay on the cell they were made for
  set(var, copy);
}

bool Store::equal_int(cell c, std::int32_t v) {
  c = deref(c);
  const Cell& x = cells_[c.at];
  if (x.k == kind::free) {
    Cell y;
    y.k = kind::i32;
    y.a = static_cast<std::uint32_t>(v);
    set(c, y);
    return true;
  }
  // The kind must match too: a u32 cell with the same bits is not equal.
  return x.k == kind::i32 && static_cast<std::int32_t>(x.a) == v;
}
bool Store::equal_uint(cell c, std::uint32_t v) {
  c = deref(c);
  const Cell& x = cells_[c.at];
  if (x.k == kind::free) {
    Cell y;
    y.k = kind::u32;
    y.a = v;
    set(c, y);
    return true;
  }
  return x.k == kind::u32 && x.a == v;
}
bool Store::equal_real(cell c, double v) {
  c = deref(c);
  const Cell& x = cells_[c.at];
  if (x.k == kind::free) {
    Cell y;
    y.k = kind::real;
    y.d = v;
    set(c, y);
    return true;
  }
  return x.k == kind::real && x.d == v;
}
// Does not deref or test c: equal_text() has already done both, and set() overwrites whatever the
// cell holds.
bool Store::bind_text(cell c, std::string_view t) {
  std::uint32_t off = pool_take(t);
  Cell y;
  y.k = kind::str;
  y.a = off;
  y.len = t.size();
  set(c, y);
  return true;
}
bool Store::equal_char(cell c, char v) {
  c = deref(c);
  const Cell& x = cells_[c.at];
  if (x.k == kind::free) {
    Cell y;
    y.k = kind::chr;
    y.a = static_cast<unsigned char>(v);
    set(c, y);
    return true;
  }
  return x.k == kind::chr && x.a == static_cast<unsigned char>(v);
}


bool Store::becomes_part(cell c, palt a) {
  c = deref(c);
  const Cell& x = cells_[c.at];
  // An existing part keeps its arguments; new ones are made only for a free cell.
  if (x.k == kind::part) return x.sub == static_cast<std::uint8_t>(a);
  if (x.k != kind::free) return false;
  std::uint32_t args = alloc(static_cast<std::uint32_t>(arity(a)));
  Cell y;
  y.k = kind::part;
  y.sub = static_cast<std::uint8_t>(a);
  y.a = args;
  set(c, y);
  return true;
}



// The mark raises boundary_ to the current end of the store, so every binding made from here on is
// trailed and can be undone on failure.
bool Store::unify(cell a, cell b) {
  Mark m = mark();
  // The work list belongs to this call (unify is not re-entered from here).
  std::vector<std::pair<cell, cell>> work;
  // Borrows the buffer kept in work_ to reuse its capacity. The clear drops pairs left over from
  // an earlier call that failed midway.
  work.swap(work_);
  work.clear();
  work.emplace_back(a, b);
  bool ok = true;
  while (ok && !work.empty()) {
    auto [x, y] = work.back();
    work.pop_back();
    ok = unify_step(x, y, work);
  }
  work.swap(work_);
  if (!ok) undo(m);
  return ok;
}

bool Store::unify_step(cell a, cell b, std::vector<std::pair<cell, cell>>& work) {
  a = deref(a);
  b = deref(b);
  if (a == b) return true;
  const Cell& x = cells_[a.at];
  const Cell& y = cells_[b.at];
  if (x.k == kind::free) {
    bind(a, b);
    return true;
  }
  if (y.k == kind::free) {
    bind(b, a);
    return true;
  }
  // Both sides hold values from here on, and values of different kinds, such as i32 and u32, do
  // not unify.
  if (x.k != y.k) return false;
  int n = 0;
  switch (x.k) {
    case kind::node:
      if (x.sub != y.sub) return false;
      n = arity(static_cast<talt>(x.sub));
      break;
    case kind::part:
      if (x.sub != y.sub) return false;
      n = arity(static_cast<palt>(x.sub));
      break;
    case kind::entry:
      if (x.sub != y.sub) return false;
      n = 2;
      break;
    case kind::cons:
      n = 2;
      break;
    case kind::nil:
      return true;
    case kind::i32:
    case kind::u32:
    case kind::chr:
      return x.a == y.a;
    case kind::real:
      return x.d == y.d;
    case kind::str:
      return x.len == y.len &&
             (x.len == 0 || std::memcmp(pool_.data() + x.a, pool_.data() + y.a, x.len) == 0);
    default:
      return false;
  }
  // Push in reverse so that the arguments are unified left to right.
  std::uint32_t xa = x.a, ya = y.a;
  // The list is a stack: for w with n = 4, pairs 3, 2, 1, 0 are pushed and pair 0 is popped first.
  // Whatever it pushes is finished before pair 1, and with n = 0 nothing is pushed.
  for (int i = n - 1; i >= 0; --i)
    work.emplace_back(cell{xa + static_cast<std::uint32_t>(i)},
                      cell{ya + static_cast<std::uint32_t>(i)});
  return true;
}

}  // namespace kq::inference
