// The record database functions: open_db, close_db, ask, property, bin,
// browse, show, mark, unmark, change_type.
#include <cmath>

#include "context/context.h"
#include "dialogue/dialogue.h"
#include "dialogue/dialogue_state.h"
#include "functions/entries.h"
#include "functions/record_display.h"
#include "inference/engine.h"
#include "platform/termdb/engine.h"
#include "platform/text/run_error.h"
#include "platform/ui/ui.h"
#include "records/current.h"
#include "records/file.h"
#include "records/records_state.h"
#include "records/search.h"
#include "records/templates.h"
#include "state/draw_facts.h"
#include "state/record_services.h"
#include "state/registry.h"
#include "state/state.h"

namespace kq::functions {

using inference::cell;
using inference::Store;
using inference::talt;

namespace {

Store& records_store(Context& ctx) { return ctx.inference.store(); }

template <class F>
std::optional<std::string> first_text(const state::main_facts& m) {
  auto f = m.first<F>();
  if (!f) return std::nullopt;
  return f->value;
}

template <class F>
void put_text(state::main_facts& m, const std::optional<std::string>& v) {
  m.remove_all<F>();
  if (v) m.add(F{*v});
}

// `chk_od_filename`: a non-empty name moves the work folder to its folder
// (the empty text for a bare name) and becomes `db_name`.
void chk_od_filename(state::State& s, const std::string& name) {
  if (name.empty()) return;
  const auto at = name.find_last_of('/');
  put_text<state::work_dir>(s.main, at == std::string::npos ? std::string() : name.substr(0, at + 1));
  put_text<state::db_name>(s.main, name);
}

inline constexpr std::string_view kCantOpenDb = "Can't open database.";

// The space and F4 keys of the record browsing; only a beep while no
// database is open.
void press(Context& ctx, records::Key key) {
  if (!ctx.db || !ctx.db->is_open(db_selector::bib)) {
    ctx.ui->beep();
    return;
  }
  records::key_react(ctx, key);
}

bool marked(const Context& ctx) {
  bool yes = false;
  for (const auto& m : ctx.state.currec.all<state::mark>()) yes = yes || m.value == "1";
  return yes;
}

// `get_graph_count` by index: the value of the first gr_count with it.
double graph_count(const Context& ctx, double index) {
  if (!(index >= 0)) return 0.0;  // no plot line has a negative index
  for (const auto& g : ctx.graph.counts)
    if (g.index == index) return g.value;
  return 0.0;
}

// A real to a plot index, halves away from zero.
double whole(double x) {
  const double w = std::round(x);
  if (w > 4294967295.0) throw RunError(1031);
  return w;
}

}  // namespace

bool peer_refused(Context& ctx) {
  if (!ctx.dialogue.from_peer) return false;
  ++ctx.dialogue.peer_refusals;
  ctx.ui->write("\n");
  ctx.ui->write(dialogue::kPeerCommandRefused);
  return true;
}

// ---- the display's browse over the record core

bool RecordDisplay::browse(Context& ctx, std::string_view direction) {
  auto t = ctx.state.tml.first<state::template_>();
  if (!t || !ctx.db || !ctx.db->is_open(db_selector::bib)) return false;
  put_text<state::search_dir>(ctx.state.main, std::string(direction));
  auto ref = records::templ_s(ctx, t->form, direction);
  if (!ref) return false;
  records::read_value(ctx, *ref);
  return true;
}

RecordDisplay& record_display(Context& ctx) {
  static RecordDisplay stand_in;
  RecordDisplay* d = ctx.functions_facts.record_display;
  return d ? *d : stand_in;
}

// ---- open_db, close_db

// Entry 12: any failure before the database is open gives way to entry 13.
// An empty database counts as opened: browse then fails at once.
Result fn_open_db(Context& ctx, const Args& a) {
  const std::string file = records_store(ctx).refstr_str(a.v[0]);
  auto& m = ctx.state.main;
  const auto name_before = first_text<state::db_name>(m);
  if (file.empty() && !name_before) return Result::fail();
  // A database held open (by an earlier open_db or a record dialog).
  if (ctx.db->is_open(db_selector::bib)) throw RunError(1302);
  const auto dir_before = first_text<state::work_dir>(m);
  chk_od_filename(ctx.state, file);
  try {
    records::open_db(ctx);
  } catch (...) {
    // Nothing of the attempt stays behind.
    put_text<state::work_dir>(m, dir_before);
    put_text<state::db_name>(m, name_before);
    throw;
  }
  auto& cur = ctx.state.currec;
  cur.remove_all<state::obj>();
  cur.remove_all<state::value>();
  cur.remove_all<state::type>();
  cur.remove_all<state::mark>();
  put_text<state::search_dir>(m, std::string("down"));
  ctx.state.tml.remove_all<state::template_>();
  ctx.state.tml.add(state::template_{state::tmpl{"", {{}}}});
  const bool any = records::get_first_term(ctx).has_value();
  if (!any) m.remove_all<state::current_ref>();  // a position of another database
  ctx.records.next_flag = false;
  ctx.records.next_obj_flag = false;
  m.remove_all<state::del_flag>();
  m.remove_all<state::end_flag>();
  m.remove_all<state::w_mode>();
  m.add(state::w_mode{"kq"});
  if (!any) m.add(state::end_flag{});
  ctx.functions_facts.db_opened = true;
  ctx.functions_facts.db_name_before = name_before;
  return done(ctx);
}

Result fn_open_db_bad(Context& ctx, const Args&) {
  return fail_with(ctx, kCantOpenDb);
}

// `db_name` goes back to the name before the #open_db it closes, else to
// the default.
Result fn_close_db(Context& ctx, const Args&) {
  auto& m = ctx.state.main;
  m.remove_all<state::w_mode>();
  records::close_db(ctx);
  auto& f = ctx.functions_facts;
  std::optional<std::string> name = f.db_opened ? f.db_name_before : std::nullopt;
  put_text<state::db_name>(m, name ? *name : state::add_exe_path(ctx.state, records::kDefaultDb));
  f.db_opened = false;
  f.db_name_before.reset();
  return done(ctx);
}

// ---- ask, property, bin

Result fn_ask(Context& ctx, const Args& a) {
  Store& s = records_store(ctx);
  const std::string title = s.refstr_str(a.v[0]);
  const std::string prompt = s.refstr_str(a.v[1]);
  const std::string initial = s.refstr_str(a.v[2]);
  auto text = ctx.ui->input(title, prompt, initial);
  if (!text) return Result::fail_committed();
  if (text->size() > 499) text->resize(499);
  return Result::ok(s.s(*text));
}

std::optional<inference::term> conv_val(Store& s, std::string_view kind, const std::string& value) {
  if (kind == "str" || kind == "list") return s.s(value);
  if (kind == "int") {
    auto n = read_int(value);
    if (!n) return std::nullopt;
    return s.i(*n);
  }
  if (kind == "re") {
    auto r = read_real(value);
    if (!r) return std::nullopt;
    return s.r(*r);
  }
  return std::nullopt;
}

Result fn_property(Context& ctx, const Args& a) {
  Store& s = records_store(ctx);
  const std::string field = s.refstr_str(a.v[0]);
  const std::string kind = s.refstr_str(a.v[1]);
  auto t = conv_val(s, kind, records::get_val(ctx.state, field));
  if (!t) return Result::fail_committed();
  return Result::ok(*t);
}

Result fn_bin(Context& ctx, const Args& a) {
  Store& s = records_store(ctx);
  cell x = a.v[0];
  double v = 0.0;
  if (s.is(x, talt::i)) {
    v = graph_count(ctx, s.refint_int(s.arg(x, 0)));
  } else if (s.is(x, talt::r)) {
    v = graph_count(ctx, whole(s.refre_re(s.arg(x, 0))));
  } else if (auto e = ctx.inference.eval_value(x)) {
    v = graph_count(ctx, whole(*e));
  }
  return Result::ok(s.r(v));
}

// ---- browse, show

Result fn_browse(Context& ctx, const Args& a) {
  const std::string dir = records_store(ctx).refstr_str(a.v[1]);
  if (!record_display(ctx).browse(ctx, dir)) return Result::fail_committed();
  if (ctx.state.main.first<state::end_flag>()) return Result::fail_committed();
  return done(ctx);
}

Result fn_show_data(Context& ctx, const Args&) {
  auto& cur = ctx.state.currec;
  cur.remove_all<state::prevtype>();
  cur.add(state::prevtype{""});
  if (!record_display(ctx).show_datum(ctx)) return Result::fail();
  return done(ctx);
}

namespace {
Result show_picture(Context& ctx, cell file, std::int32_t mode) {
  if (peer_refused(ctx)) return Result::fail_committed();
  const std::string name = records_store(ctx).refstr_str(file);
  if (!record_display(ctx).show_picture(ctx, name, mode)) return Result::fail();
  return done(ctx);
}
}  // namespace

Result fn_show_picture(Context& ctx, const Args& a) {
  return show_picture(ctx, a.v[1], records_store(ctx).refint_int(a.v[2]));
}

Result fn_show_picture0(Context& ctx, const Args& a) { return show_picture(ctx, a.v[1], 0); }

// ---- mark, unmark, change_type

Result fn_mark(Context& ctx, const Args&) {
  if (marked(ctx)) return done(ctx);
  return Result::fail();
}

Result fn_mark2(Context& ctx, const Args&) {
  press(ctx, records::Key::ch(' '));
  return done(ctx);
}

Result fn_unmark(Context& ctx, const Args&) {
  if (!marked(ctx)) return Result::fail();
  press(ctx, records::Key::ch(' '));
  return done(ctx);
}

Result fn_unmark2(Context& ctx, const Args&) { return done(ctx); }

Result fn_change_type(Context& ctx, const Args& a) {
  const std::string type = records_store(ctx).refstr_str(a.v[0]);
  state::put_prevtype(ctx.state);
  auto& cur = ctx.state.currec;
  cur.remove_all<state::type>();
  cur.add(state::type{type});
  press(ctx, records::Key::f(4));
  return done(ctx);
}

}  // namespace kq::functions
