/*
 * Turns the current record's type and value facts into a template, and puts a stored template back
 * into those facts. The entry form and the search template share this path and differ in whether
 * values are kept and in which fact of the shared tml store holds them. A save removes the old
 * fact before adding the new one, so one of that kind remains.
 */
#include "records/templates.h"

#include "context/context.h"
#include "platform/facts/fact_table.h"
#include "records/current.h"
#include "records/records_state.h"
#include "state/settings.h"
#include "state/state.h"
#include "state/strings.h"

namespace kq::records {

namespace {

// The object list starts with one empty object, so front() is valid even for a record without
// values. restore then still sees a template with an object and puts back its type instead of
// removing it.
tmpl build(const state::State& s, bool with_values) {
  tmpl out{state::up_low_r(get_type(s)), {{}}};
  const std::string sep = state::get_listsep(s);
  for (const state::value& v : s.currec.all<state::value>()) {
    std::string field = state::up_low_r(v.field);
    std::string kind = get_prop_type(s, field);
    propval pv = state::str_val(kind, with_values ? state::up_low_r(v.text) : std::string(), sep);
    out.objects.front().push_back(prop_pr{std::move(field), std::move(pv), std::move(kind)});
  }
  return out;
}

void restore(Context& ctx, const std::optional<tmpl>& t) {
  if (t && !t->objects.empty()) {
    put_type(ctx.state, t->type);
    put_objs5(ctx, t->objects);
    return;
  }
  ctx.state.currec.remove_all<state::value>();
  ctx.state.currec.remove_all<state::type>();
}

}  // namespace

tmpl get_templ(const state::State& s) { return build(s, true); }
tmpl get_templ_empty(const state::State& s) { return build(s, false); }

void save_templ(state::State& s) {
  tmpl t = get_templ(s);
  s.tml.remove_all<state::template_>();
  s.tml.add(state::template_{std::move(t)});
}

void save_r_templ(state::State& s) {
  tmpl t = get_templ_empty(s);
  s.tml.remove_all<state::r_template>();
  s.tml.add(state::r_template{std::move(t)});
}

void restore_templ(Context& ctx) {
  auto t = ctx.state.tml.first<state::template_>();
  restore(ctx, t ? std::optional<tmpl>(t->form) : std::nullopt);
}

void restore_r_templ(Context& ctx) {
  auto t = ctx.state.tml.first<state::r_template>();
  restore(ctx, t ? std::optional<tmpl>(t->form) : std::nullopt);
}

void put_type(state::State& s, std::string_view inftype) {
  s.currec.remove_all<state::type>();
  s.currec.add(state::type{std::string(inftype)});
}

bool templ_match(Context& ctx, ui::winhandle parent) {
  ctx.state.main.remove_all<state::edwin_flag>();
  ctx.state.main.add(state::edwin_flag{"rec"});
  ctx.state.main.remove_all<state::keybrowse>();
  // Emptying comes before restoring, since the restored type and values live in the same current
  // record.
  clear_current(ctx);
  restore_templ(ctx);
  return ctx.records.windows && ctx.records.windows->dlg_template_Create(parent);
}

void remember_templates(Context& ctx) {
  restore_templ(ctx);
  // Read after restore_templ, so the emptied form takes its type and fields from the search
  // template, not from the record that was current before.
  tmpl empty = get_templ_empty(ctx.state);
  ctx.state.tml.remove_all<state::template_>();
  ctx.state.tml.add(state::template_{std::move(empty)});
  facts::save_fact_file(ctx.state.tml, state::tml_file_name(ctx.state));
}

}  // namespace kq::records
