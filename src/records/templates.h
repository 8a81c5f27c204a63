#pragma once
// Templates: tmpl(Type, [Properties]) built from the current record, the
// entry form `r_template` and the search template `template` (tml_facts of
// the shared state), and the start of a template search.
//
// A template built here has one object; type, field names and (get_templ)
// values lower-cased; each property pr(Field, Value, Kind) with Kind from
// get_prop_type of the lower-cased name and Value str_val(Kind, Text):
// sl (items last first) for "list", s otherwise. Wildcards and ranges stay
// in the values as typed.
// Nothing here fails; templ_match is false when the Template dialog cannot
// be opened (no RecordWindows installed, or the dialog refuses).

#include <string_view>

#include "platform/ui/ui.h"
#include "records/record_terms.h"

namespace kq {
struct Context;
}
namespace kq::state {
struct State;
}

namespace kq::records {

tmpl get_templ(const state::State& s);
tmpl get_templ_empty(const state::State& s);
void save_templ(state::State& s);    // `template` := get_templ
void save_r_templ(state::State& s);  // `r_template` := get_templ_empty
// The template into the current record (type and one value per property of
// its first object, in lower case as stored); without one, or with no
// object, the type and values are removed.
void restore_templ(Context& ctx);
void restore_r_templ(Context& ctx);
void put_type(state::State& s, std::string_view inftype);
// edwin_flag "rec", keybrowse off, the record emptied, restore_templ, then
// the Template dialog over `parent`.
bool templ_match(Context& ctx, ui::winhandle parent);
// Leaving a database: the search template into the record, `template`
// replaced by get_templ_empty, both written to the ".tml" file.
void remember_templates(Context& ctx);

}  // namespace kq::records
