#pragma once
// The current record (`currec_facts` of the shared state: type, prevtype,
// mark, value, tmptxt, obj): its getters, reading a stored record into it,
// the undo copy `oldval` (Records::oldvals) and the description text.
//
// Description text: one entry per value fact, "#%s: %s\n" (field, value;
// the name's leading "#" and a value's "#" before a name and ":" doubled,
// descr.h).
// It is read back by parse_descr (descr.h).
//
// Nothing here fails except where a result is optional; read_value raises
// the engine's RunError for a reference not in use and the codec's for a
// stored term that is not a record.

#include <optional>
#include <string>
#include <string_view>

#include "platform/fn_ref.h"
#include "platform/ref.h"
#include "records/record_terms.h"

namespace kq {
struct Context;
}
namespace kq::state {
struct State;
}

namespace kq::records {

// ---- simple getters ----------------------------------------------------------
std::string get_type(const state::State& s);   // first `type`, else ""
Binary get_obj(const state::State& s);         // first `obj`, else the empty object
// The first value whose field name, lower-cased, equals `field`.
std::optional<std::string> get_value1(const state::State& s, std::string_view field);
// The first value of `field` (exact name), else "".
std::string get_val(const state::State& s, std::string_view field);
// get_val with trailing blanks, tabs and line feeds cut.
std::string get_str_value(const state::State& s, std::string_view field);
// The object text: unchanged in work mode "search"; elsewhere a non-empty
// text not ending in a line feed gets one; "" without an `obj` fact.
std::string get_txt(const state::State& s);
// The object text as stored, in every work mode: what the record windows
// open with, so a text closed and opened again comes back as typed.
std::string get_obj_text(const state::State& s);
// conv_inftype_objtype of the type, lower-cased; "text" without a type.
std::string get_objtype(const state::State& s);
// The value through conv_str when any exp_conv setting exists.
std::string conv_exp_val(const state::State& s, std::string_view value);
// The pairs of reports and export: work mode "export": every value fact
// through conv_exp_val; otherwise the values of each repfield in settings
// order. Stops when `each` returns true; returns whether it did.
bool get_value(const state::State& s,
               FnRef<bool(const std::string& field, const std::string& value)> each);

// ---- reading a stored record --------------------------------------------------
// Makes the record at `ref` the current record (prevtype kept, type, values,
// obj, mark); a record of the other storage form, a full record without
// objects, a compact record with more values than fields, or a pending
// delete (`del_flag`) give the empty record. Does not touch `current_ref`.
void read_value(Context& ctx, Ref ref);
// The same with the record at `ref` in hand (null: no record there) and,
// when known, its mark.
void read_value(Context& ctx, Ref ref, const dbrecord* rec, std::optional<bool> marked);
// Empties the current record: its objects, values, type and mark.
void clear_current(Context& ctx);
// For r(Type, Objects, Object): put_objs5(Objects); false for r2.
bool read_value1(Context& ctx, const dbrecord& rec);
// The properties of the first object as value facts (replacing them);
// false for an empty list.
bool put_objs5(Context& ctx, const objl& objects);
// One property as one value fact; a property without a text form beeps.
void put_prop(Context& ctx, const prop& p);
// A compact body's values paired with its fields; false for ob(...) and
// when the fields run out first (the values paired stay).
bool put_obj5a(Context& ctx, const recbody& body);

// ---- undo copy ------------------------------------------------------------------
void put_oldval(Context& ctx, std::string_view field, std::string_view value);
void update_oldvals(Context& ctx);
std::string get_oldval(const Context& ctx, std::string_view field);
void restore_value(Context& ctx);

// ---- description text -----------------------------------------------------------
// The description of the values; TAKES the value facts out of the record.
std::string get_descr(Context& ctx);
std::string values_txt(Context& ctx, std::string acc);
// The record-text window's text through parse_descr; nothing without one.
void read_descr(Context& ctx);

}  // namespace kq::records
