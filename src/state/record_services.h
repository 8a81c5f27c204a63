#pragma once
// The look-ups of the record database that the shared state needs: its
// folders and file names, the work mode and the object type of a record
// type. The record database (src/records) builds on them.

#include <string>
#include <string_view>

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

}  // namespace kq::state
