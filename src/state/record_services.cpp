#include "state/record_services.h"

#include "state/state.h"
#include "state/strings.h"

namespace kq::state {

namespace {

// The name without its extension: everything before the last "." of the
// last path component.
std::string strip_extension(const std::string& name) {
  auto slash = name.find_last_of('/');
  auto dot = name.find_last_of('.');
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

void restore_templ(State& s) {
  auto t = s.tml.first<template_>();
  s.currec.remove_all<value>();
  s.currec.remove_all<type>();
  if (!t || t->form.objects.empty()) return;
  s.currec.add(type{t->form.type});
  for (const auto& p : t->form.objects.front()) {
    const auto* pr = p.get_if<prop_pr>();
    if (!pr) continue;  // a property by reference has no field name to show
    auto text = str_val(pr->kind, pr->value);
    s.currec.add(value{pr->name, text.value_or(std::string())});
  }
}

tmpl get_templ_empty(const State& s) {
  auto t = s.currec.first<type>();
  tmpl out{up_low_r(t ? t->inftype : std::string()), {{}}};
  const std::string sep = get_listsep(s);
  for (const auto& v : s.currec.all<value>()) {
    std::string field = up_low_r(v.field);
    auto pt = s.dbcfg.first<prop_type>([&](const prop_type& p) { return p.field == field; });
    std::string kind = pt ? pt->kind : "string";
    propval pv = str_val(kind, "", sep);
    out.objects.front().push_back(prop_pr{std::move(field), std::move(pv), std::move(kind)});
  }
  return out;
}

}  // namespace kq::state
