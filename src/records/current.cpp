/*
 * Moves data between stored records, the current-record facts, the undo copy and the description
 * text. read_value replaces the facts from a stored term, with put_obj5a or put_objs5 chosen by
 * the database's format, and both hand their properties to put_prop. update_oldvals copies the
 * values for undo and restore_value brings them back. get_descr takes the values out as text and
 * read_descr parses the edited text back in.
 */
#include "records/current.h"
#include "records/object_windows.h"

#include "context/context.h"
#include "platform/ui/ui.h"
#include "records/descr.h"
#include "records/marks.h"
#include "records/records_state.h"
#include "records/store.h"
#include "state/record_services.h"
#include "state/registry.h"
#include "state/state.h"
#include "state/strings.h"

namespace kq::records {

using state::value;

std::string get_type(const state::State& s) {
  auto t = s.currec.first<state::type>();
  return t ? t->inftype : std::string();
}

Binary get_obj(const state::State& s) {
  auto o = s.currec.first<state::obj>();
  return o ? o->object : make_obj("");
}

// Only the stored name is lower-cased, so the caller must pass lower case: "title" finds a value
// of "Title", but "Title" finds nothing.
std::optional<std::string> get_value1(const state::State& s, std::string_view field) {
  for (const value& v : s.currec.all<value>())
    if (state::up_low_r(v.field) == field) return v.text;
  return std::nullopt;
}

std::string get_val(const state::State& s, std::string_view field) {
  auto v = s.currec.first<value>([&](const value& f) { return f.field == field; });
  return v ? v->text : std::string();
}

std::string get_str_value(const state::State& s, std::string_view field) {
  return state::cutspaces(get_val(s, field));
}

std::string get_txt(const state::State& s) {
  auto o = s.currec.first<state::obj>();
  if (!o) return {};
  std::string text = obj_text(o->object);
  if (state::chk_mode(s, "search")) return text;
  if (!text.empty() && text.back() != '\n') text += '\n';
  return text;
}

std::string get_obj_text(const state::State& s) {
  auto o = s.currec.first<state::obj>();
  return o ? obj_text(o->object) : std::string();
}

std::string get_objtype(const state::State& s) {
  auto t = s.currec.first<state::type>();
  if (!t) return "text";
  return state::up_low_r(state::conv_inftype_objtype(s, t->inftype));
}

std::string conv_exp_val(const state::State& s, std::string_view v) {
  if (s.dbcfg.has<state::exp_conv>()) return state::conv_str(s, v);
  return std::string(v);
}

bool get_value(const state::State& s,
               FnRef<bool(const std::string& field, const std::string& value)> each) {
  if (state::chk_mode(s, "export")) {
    for (const value& v : s.currec.all<value>())
      if (each(v.field, conv_exp_val(s, v.text))) return true;
    return false;
  }
  // The settings give the order, not the record: with settings title, author and values stored as
  // author, title, the title comes first. A field without a setting is left out.
  for (const state::repfield& r : s.dbcfg.all<state::repfield>())
    for (const value& v : s.currec.all<value>())
      if (v.field == r.value && each(v.field, v.text)) return true;
  return false;
}

// ---- reading a stored record ------------------------------------------------

void put_prop(Context& ctx, const prop& p) {
  // A plain string is taken as it is, a string list only under kind "list"; the rest falls through
  // to the beep and adds no fact.
  if (const auto* pr = p.get_if<prop_pr>()) {
    std::optional<std::string> text;
    if (const auto* s = pr->value.get_if<propval_s>()) text = s->text;
    else if (pr->kind == "list" && pr->value.is<propval_sl>()) text = state::str_val(pr->kind, pr->value);
    if (text) {
      ctx.state.currec.add(value{pr->name, std::move(*text)});
      return;
    }
  }
  if (ctx.ui) ctx.ui->beep();
}

bool put_objs5(Context& ctx, const objl& objects) {
  if (objects.empty()) return false;
  ctx.state.currec.remove_all<value>();
  for (const prop& p : objects.front()) put_prop(ctx, p);
  return true;
}

bool put_obj5a(Context& ctx, const recbody& body) {
  const auto* rf = body.get_if<recbody_obrf>();
  if (!rf) return false;
  ctx.state.currec.remove_all<value>();
  const std::vector<prnam> fields = find_tml(ctx, rf->tml);
  std::size_t i = 0;
  for (const propval& val : rf->values) {
    // Values and fields pair by position. With two fields, a third value gives false after two
    // were handed on; with three fields and two values the result is true and the third field gets
    // nothing.
    if (i == fields.size()) return false;
    put_prop(ctx, prop_pr{fields[i].name, val, fields[i].kind});
    ++i;
  }
  return true;
}

bool read_value1(Context& ctx, const dbrecord& rec) {
  const auto* r = rec.get_if<rec_r>();
  return r && put_objs5(ctx, r->objects);
}

void read_value(Context& ctx, Ref ref) {
  // While a delete is pending the reference is not looked up, since that could raise for one no
  // longer in use; the null record gives the empty one.
  if (ctx.state.main.has<state::del_flag>()) return read_value(ctx, ref, nullptr, false);
  auto rec = record_at(ctx, ref);
  read_value(ctx, ref, rec.get(), std::nullopt);
}

void read_value(Context& ctx, Ref ref, const dbrecord* rec, std::optional<bool> marked) {
  auto& cur = ctx.state.currec;
  cur.remove_all<value>();
  // Has to run before the type facts are removed, since it keeps the outgoing type as the previous
  // one.
  state::put_prevtype(ctx.state);
  cur.remove_all<state::type>();
  cur.remove_all<state::mark>();
  cur.remove_all<state::obj>();
  if (rec && !ctx.state.main.has<state::del_flag>()) {
    const std::string* type = nullptr;
    const Binary* object = nullptr;
    // The format decides which form is accepted: an r record in a format 2 database, or an r2
    // record in another, leaves type null.
    if (get_db_format(ctx.state, 2)) {
      if (const auto* r2 = rec->get_if<rec_r2>(); r2 && put_obj5a(ctx, r2->body)) {
        type = &r2->type;
        object = &r2->object;
      }
    } else if (const auto* r = rec->get_if<rec_r>(); r && put_objs5(ctx, r->objects)) {
      type = &r->type;
      object = &r->object;
    }
    if (type) {
      cur.add(state::type{*type});
      cur.add(state::obj{*object});
      if (marked) cur.add(state::mark{*marked ? "1" : "0"});
      else read_mark(ctx, ref);
      return;
    }
  }
  // These facts exist even for the empty record, so BrowseDialog::open accepts it, whereas after
  // clear_current it returns false.
  cur.add(state::type{""});
  cur.add(state::obj{make_obj("")});
  cur.add(state::mark{"0"});
}

// ---- undo copy ------------------------------------------------------------------

void put_oldval(Context& ctx, std::string_view field, std::string_view val) {
  auto& t = ctx.records.oldvals;
  // Removes every earlier copy of the field, so there is at most one per field; when a record
  // holds a field twice, the later value is kept.
  while (t.remove_first<oldval>([&](const oldval& o) { return o.field == field; })) {
  }
  t.add(oldval{std::string(field), std::string(val)});
}

void update_oldvals(Context& ctx) {
  const auto values = ctx.state.currec.all<value>();  // a copy: put_oldval is free to run
  for (const value& v : values) put_oldval(ctx, v.field, v.text);
}

std::string get_oldval(const Context& ctx, std::string_view field) {
  auto o = ctx.records.oldvals.first<oldval>([&](const oldval& f) { return f.field == field; });
  return o ? o->value : std::string();
}

void clear_current(Context& ctx) {
  auto& cur = ctx.state.currec;
  cur.remove_all<state::obj>();
  cur.remove_all<value>();
  cur.remove_all<state::type>();
  cur.remove_all<state::mark>();
}

void restore_value(Context& ctx) {
  ctx.state.currec.remove_all<value>();
  for (const oldval& o : ctx.records.oldvals.all<oldval>())
    ctx.state.currec.add(value{o.field, o.value});
}

// ---- description text -------------------------------------------------------------

std::string values_txt(Context& ctx, std::string acc) {
  auto& cur = ctx.state.currec;
  // Each pass takes out the fact it writes, which is what ends the loop.
  while (auto v = cur.first<value>()) {
    cur.remove_first<value>([](const value&) { return true; });
    acc += escape_name(v->field);
    acc += ": ";
    acc += escape_value(v->text);
    acc += '\n';
  }
  return acc;
}

std::string get_descr(Context& ctx) { return values_txt(ctx, std::string()); }

// parse_descr adds values and removes none, so they must already be out of the record, as
// get_descr leaves them, or fields would be there twice. With no text from either window source
// nothing changes.
void read_descr(Context& ctx) {
  if (auto text = txt_window_text(ctx)) return parse_descr(ctx.state, *text);
  if (!ctx.records.windows) return;
  if (auto text = ctx.records.windows->record_text()) parse_descr(ctx.state, *text);
}

}  // namespace kq::records
