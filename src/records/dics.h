#pragma once
// Field dictionaries: one tree per field with a has_dic setting (named by
// the lower-cased field name), and "type" for the record types; key length
// 200, order 4, duplicates.
//
// Key (dic_key, the one place keys are made, for adding and for the
// duplicate check): the text cut to 200 bytes, then folded by the tree's
// dic_case setting ("lower" / "upper"), unchanged without one.
// Data: the placeholder reference 1 ("~1"), or with db_format 3 (mode 1)
// the head of the key's run in "refnums": rf2(First, Last), then rf1(R) per
// further record in the order added; a run's entries stand together.
//
// Settings are looked up with lower-case field names. Errors: the engine's.
// REQUIRES: `bib` open.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/fn_ref.h"
#include "platform/ref.h"
#include "platform/termdb/selectors.h"
#include "records/record_terms.h"

namespace kq {
struct Context;
}
namespace kq::state {
struct State;
}

namespace kq::records {

inline constexpr Ref kPlaceholder{1};

std::string dic_key(const state::State& s, std::string_view tree, std::string_view text);

// The record's type into "type" and its has_dic values into their trees
// (mode 1). False for r2 (nothing added) and for an empty object list
// (after the type).
bool add_dics(Context& ctx, const dbrecord& rec, Ref ref);
// Makes the dictionary of `field` (a lower-cased name with a has_dic
// setting) hold the values of every stored record: a record stored before
// the has_dic line, or while it was away, has its values added (the tree
// made when missing). Nothing without the has_dic setting, nor for a
// dictionary known whole (read_whole_marks); else the records are walked
// once and the dictionary is known whole from then on, its mark written
// at the close. Errors: the engine's.
void complete_dic(Context& ctx, std::string_view field);
// Dictionaries recorded whole. The chain "wholedics" holds a mark
// (dic_whole, record_terms.h) per dictionary known whole: it names the
// field, the folding it was made whole under, the last record of
// "general" and the tree's first and last key as they were at the last
// commit. A mark is trusted only while all of these are as the database
// has them: a record stored since without the mark kept (by another
// program), a tree deleted or made anew, a folding changed, each makes
// the dictionary be made whole again at its next look-up.
// read_whole_marks reads the marks once per opening, before its first
// change of the records (add_rec, update_rec and delete_rec call it) or
// look-up (complete_dic). A record stored while a dictionary's has_dic
// line is away (add_dics) and a change of its folding make it no longer
// whole. keep_whole_marks brings the marks of the dictionaries known whole
// up to the database as it now stands and takes out the stale ones; every
// commit of the records calls it. A dictionary made whole in this opening
// gets its mark only with `add_new` (close_db, gen_dics), so that the
// records stored in one opening take references one after another.
// Nothing before read_whole_marks. Errors: the engine's; a mark that does
// not decode is damage of the database.
void read_whole_marks(Context& ctx);
void keep_whole_marks(Context& ctx, bool add_new = false);
// One key into the tree `tree`, opening or creating the tree first.
void add_str_todic(Context& ctx, std::string_view tree, std::string_view text, int mode, Ref ref);
// Whether `key` (cut as the tree cuts it) is in the tree, as key_search
// answers. The answer for the last key asked in each tree is kept while the
// tree stays as it was, so the duplicate check and the dictionary entry of one record,
// and a type that every record shares, cost one look-up; the tree's
// cursor does not move.
bool key_present(Context& ctx, btree_sel bt, const std::string& key);
// Moves the cursor |to - from| keys (rounded up), forward when to >= from;
// false when it runs off an end (the moves made stay).
bool shift_keys1(Context& ctx, db_selector db, btree_sel bt, double from, double to);
// Rebuilds "type" and every field dictionary from the stored records (the
// mark trees, "objects" and "codes" stay) and empties "refnums" first, whose
// runs nothing refers to any more; every dictionary with a has_dic line is
// then recorded whole, and no other; commits. Beeps when a step fails.
void gen_dics(Context& ctx);

// The records of the run behind a dictionary key's data, in the order
// added, skipping records no longer stored; nothing for the placeholder.
bool run_records(Context& ctx, Ref head, FnRef<bool(Ref rec)> each);
// Takes `rec` out of every run of "refnums": a run left empty goes, and its
// key keeps the placeholder instead.
void drop_from_runs(Context& ctx, Ref rec);

}  // namespace kq::records
