#pragma once
// Marks: records chosen for reports and export, kept in the order marked.
//
// A marked record has three entries, written together and removed together:
//   chain "ordnums"   its order number N (int32), reference OrdRef
//   "selection"       key ref_text(record) ("~1A2B"), data OrdRef
//   "sorting"         key sort_key(N) (N right-aligned in ten characters:
//                     "         2"), data the record
// A record is marked exactly when its reference text is a key of
// "selection". A new mark takes get_sort_num + 1; an empty "sorting" counts
// as 1, so the first mark is 2.
//
// set_selection and clear_selection open and close the database themselves;
// the rest work on the open database. clear_sel also empties "ordnums", whose
// terms nothing refers to any more.
// REQUIRES: ctx.db set; `bib` open where it is used.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/fn_ref.h"
#include "platform/ref.h"
#include "platform/termdb/selectors.h"

namespace kq {
struct Context;
}

namespace kq::records {

// N formatted with "%10".
std::string sort_key(std::int32_t n);

// "Mark all records": every record, in chain order, after removing all marks.
void set_selection(Context& ctx);
// "Unmark all records".
void clear_selection(Context& ctx);
// Empties "selection" and "sorting" by deleting and re-creating them (a
// missing "selection" stays missing, a missing "sorting" is created).
void clear_sel(Context& ctx);
// The greatest order number in `sort_tree` (its last key), 1 when empty.
std::int32_t get_sort_num(Context& ctx, btree_sel sort_tree);
// Every key of the tree with its reference, ascending; false at once for an
// empty tree. Stops when `each` returns true; returns whether it did.
bool bt_keys(Context& ctx, db_selector db, btree_sel bt,
             FnRef<bool(const std::string& key, Ref ref)> each);
// The cursor's positions: first unmoved, then one key further per call
// ("down" next, "up" previous); any other direction gives the first only.
bool shift_key(Context& ctx, std::string_view direction, db_selector db, btree_sel bt,
               FnRef<bool()> each);
// Replaces `mark` by "1" when ref_text(ref) is a key of "selection", else "0".
void read_mark(Context& ctx, Ref ref);

// Marks `ref` with the next number; false (nothing written) when
// "selection" or "sorting" is missing.
bool mark_rec(Context& ctx, Ref ref);
// Removes the three entries of `ref`'s mark; false (nothing removed) when
// one of them is missing.
bool unmark_rec(Context& ctx, Ref ref);
bool is_marked(Context& ctx, Ref ref);

}  // namespace kq::records
