/*
 * Keeps the marks of records and walks tree keys for callers. A mark is three linked entries: a
 * stored order number, a sorting key made from that number and leading to the record, and a
 * selection key made from the record's reference and leading to the stored number. Unmarking
 * follows that path from the reference to the number to the sorting key, so the three must be
 * written and removed together.
 */
#include "records/marks.h"

#include <cstdio>
#include <cstdlib>

#include "context/context.h"
#include "platform/facts/binary_codec.h"
#include "platform/termdb/engine.h"
#include "records/file.h"
#include "records/record_terms.h"
#include "records/records_state.h"
#include "records/store.h"
#include "state/registry.h"
#include "state/state.h"

namespace kq::records {

namespace {

termdb::Engine& marks_engine(Context& ctx) { return *ctx.db; }

// Empties a tree by deleting it and making it anew; its old handle is closed and unregistered
// first, and callers must fetch the new one.
void recreate(Context& ctx, std::string_view name) {
  ctx.records.key_memos.clear();
  if (auto t = get_tree(ctx, name)) {
    marks_engine(ctx).bt_close(*t);
    state::remove_bt_sel(ctx.state.main, db_selector::bib, name);
  }
  marks_engine(ctx).bt_delete(db_selector::bib, name);
  create_tree(ctx, name, kMarkKeyLen);
}

}  // namespace

// Padding with blanks makes text order agree with number order: 9 sorts before 10. The largest
// int32 has ten digits, which just fills the key length.
std::string sort_key(std::int32_t n) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%10d", static_cast<int>(n));
  return buf;
}

void clear_sel(Context& ctx) {
  if (get_tree(ctx, kSelection)) recreate(ctx, kSelection);
  recreate(ctx, kSorting);
  marks_engine(ctx).chain_delete(db_selector::bib, kOrdnums);
}

// Gives the highest number in use, or 1 for an empty tree, so the first mark gets 2 and the next
// 3. Gaps left by unmarking lower numbers are not filled.
std::int32_t get_sort_num(Context& ctx, btree_sel sort_tree) {
  if (!marks_engine(ctx).key_last(sort_tree)) return 1;
  auto e = marks_engine(ctx).key_current(sort_tree);
  return e ? static_cast<std::int32_t>(std::strtol(e->key.c_str(), nullptr, 10)) : 1;
}

bool mark_rec(Context& ctx, Ref ref) {
  auto sel = get_tree(ctx, kSelection);
  auto sort = get_tree(ctx, kSorting);
  if (!sel || !sort) return false;
  termdb::Engine& db = marks_engine(ctx);
  const std::int32_t n = get_sort_num(ctx, *sort) + 1;
  // Stored first, because the selection key needs its reference.
  Ref ord = db.chain_insertz(db_selector::bib, kOrdnums, facts::to_binary(n));
  db.key_insert(*sort, sort_key(n), ref);
  db.key_insert(*sel, ref_text(ref), ord);
  return true;
}

bool unmark_rec(Context& ctx, Ref ref) {
  auto sel = get_tree(ctx, kSelection);
  auto sort = get_tree(ctx, kSorting);
  if (!sel || !sort) return false;
  termdb::Engine& db = marks_engine(ctx);
  const std::string key = ref_text(ref);
  auto ord = db.key_search(*sel, key);
  if (!ord) return false;
  std::int32_t n;
  try {
    n = facts::from_binary<std::int32_t>(db.ref_term(db_selector::bib, *ord));
  } catch (const RunError&) {
    return false;
  }
  // The last of the lookups: nothing is deleted until all have succeeded, so a false result leaves
  // the database unchanged.
  if (!db.key_search(*sort, sort_key(n), ref)) return false;
  db.term_delete(db_selector::bib, *ord);
  db.key_delete(*sel, key, *ord);
  db.key_delete(*sort, sort_key(n), ref);
  return true;
}

bool is_marked(Context& ctx, Ref ref) {
  auto sel = get_tree(ctx, kSelection);
  if (!sel) return false;
  // Browsing asks at every step; the marks are few beside the records.
  if (ctx.records.marks_in_memory != *sel) {
    // Asked for again only when the tree's handle differs from the one remembered.
    marks_engine(ctx).bt_keep_in_memory(*sel);
    ctx.records.marks_in_memory = *sel;
  }
  return marks_engine(ctx).key_search(*sel, ref_text(ref)).has_value();
}

void read_mark(Context& ctx, Ref ref) {
  const bool marked = is_marked(ctx, ref);
  ctx.state.currec.remove_all<state::mark>();
  ctx.state.currec.add(state::mark{marked ? "1" : "0"});
}

void set_selection(Context& ctx) {
  open_db(ctx);
  try {
    StreamingWalk walk(ctx);
    // Old marks go first, so no record is marked twice and numbering starts afresh.
    clear_sel(ctx);
    // The references only: no record is read or decoded.
    for (Ref ref : record_refs(ctx)) mark_rec(ctx, ref);
  } catch (...) {
    close_db(ctx);
    throw;
  }
  close_db(ctx);
}

void clear_selection(Context& ctx) {
  open_db(ctx);
  try {
    clear_sel(ctx);
  } catch (...) {
    close_db(ctx);
    throw;
  }
  close_db(ctx);
}

// The tree must already stand on an entry, since `each` sees that one before any step. True from
// `each` ends the walk; a direction other than "up" or "down" visits just that entry.
bool shift_key(Context& ctx, std::string_view direction, db_selector, btree_sel bt,
               FnRef<bool()> each) {
  if (each()) return true;
  if (direction != "down" && direction != "up") return false;
  for (;;) {
    auto r = direction == "down" ? marks_engine(ctx).key_next(bt) : marks_engine(ctx).key_prev(bt);
    if (!r) return false;
    if (each()) return true;
  }
}

bool bt_keys(Context& ctx, db_selector db, btree_sel bt,
             FnRef<bool(const std::string& key, Ref ref)> each) {
  if (!marks_engine(ctx).key_first(bt)) return false;
  return shift_key(ctx, "down", db, bt, [&] {
    // Read from the tree's own position at each step, so `each` must not move it.
    auto e = marks_engine(ctx).key_current(bt);
    return e && each(e->key, e->ref);
  });
}

}  // namespace kq::records
