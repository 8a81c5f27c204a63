/*
 * Answers questions about folders, file names, work mode and object types by reading the first
 * matching fact in State, with a fallback when there is none. Nothing here changes the state, so
 * each call sees the facts as they are at that moment.
 */
#include "state/record_services.h"

#include "state/state.h"

namespace kq::state {

namespace {

// The name without its extension: everything before the last "." of the
// last path component.
std::string strip_extension(const std::string& name) {
  auto slash = name.find_last_of('/');
  auto dot = name.find_last_of('.');
  // A dot before the last slash belongs to a folder: "data.v1/base" stays whole, while
  // "data.v1/base.dba" becomes "data.v1/base".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return name;
  return name.substr(0, dot);
}

}  // namespace

std::string get_exe_dir(const State& s) {
  auto d = s.main.first<exe_dir>();
  return d ? d->value : std::string();
}

std::string add_exe_path(const State& s, std::string_view name) {
  return get_exe_dir(s) + std::string(name);
}

std::string get_db_name0(const State& s) {
  if (auto n = s.main.first<db_name>()) return strip_extension(n->value);
  return add_exe_path(s, "kq.dba");
}

bool chk_mode(const State& s, std::string_view mode) {
  auto m = s.main.first<w_mode>();
  if (!m) return false;
  if (mode == "edit_search") return m->value == "edit" || m->value == "search";
  return m->value == mode;
}

std::string conv_inftype_objtype(const State& s, std::string_view inftype) {
  auto f = s.dbcfg.first<inftype_objtype>(
      [&](const inftype_objtype& f) { return f.inftype == inftype; });
  return f ? f->objtype : std::string(inftype);
}

}  // namespace kq::state
