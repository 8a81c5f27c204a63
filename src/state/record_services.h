#pragma once
// The least of the record database's services that the shared state needs:
// its folders and file names, the work mode, the record type of an object
// and the search template of the current record. The record database owns
// these and extends them.

#include <string>
#include <string_view>

#include "state/record_terms.h"

namespace kq::state {

struct State;

// The program folder (the first `exe_dir` fact, ending in "/"), or the empty
// text when none is set.
std::string get_exe_dir(const State& s);
// The program folder followed by `name`; `name` when no folder is set.
std::string add_exe_path(const State& s, std::string_view name);
// The current record database's file name without its extension; without a
// `db_name` fact, the program folder joined with "kq.dba" (extension kept).
std::string get_db_name0(const State& s);
// True when the work mode (`w_mode`) is `mode`; "edit_search" matches the
// modes "edit" and "search".
bool chk_mode(const State& s, std::string_view mode);
// The object type the first setting `inftype_objtype`(inftype, T) gives, or
// `inftype` itself.
std::string conv_inftype_objtype(const State& s, std::string_view inftype);

// Puts the search template (the first `template` fact) into the current
// record: its type and one `value` fact per property of its first object.
// Without a template (or with no object in it), removes the type and value
// facts. Always succeeds.
void restore_templ(State& s);
// A template of the current record with every value emptied (an empty list
// for the kind "list"), type and field names lower-cased, kinds from the
// `prop_type` settings (default "string"). One object, also for no fields.
tmpl get_templ_empty(const State& s);

}  // namespace kq::state
