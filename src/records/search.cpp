#include "records/search.h"

#include "context/context.h"
#include "platform/fs/fs.h"
#include "platform/termdb/engine.h"
#include "records/current.h"
#include "records/file.h"
#include "records/marks.h"
#include "records/match.h"
#include "records/records_state.h"
#include "records/store.h"
#include "records/templates.h"
#include "state/loops.h"
#include "state/record_services.h"
#include "state/state.h"
#include "state/strings.h"
#include "state/windows.h"

namespace kq::records {

namespace {

template <class F>
void set_flag(state::main_facts& m) {
  m.remove_all<F>();
  m.add(F{});
}

template <class F>
void put_ref(state::main_facts& m, Ref ref) {
  m.put(F{ref});
}

void beep(Context& ctx) {
  if (ctx.ui) ctx.ui->beep();
}

void wait_on(Context& ctx, ui::winhandle w) {
  if (ctx.ui) state::set_wait_cursor(*ctx.ui, ctx.state.main, w);
}
void wait_off(Context& ctx, ui::winhandle w) {
  if (ctx.ui) state::reset_cursor(*ctx.ui, w);
}

// The wait cursor over a run, reset on every way out.
struct WaitCursor {
  Context& ctx;
  ui::winhandle w;
  WaitCursor(Context& c, ui::winhandle win) : ctx(c), w(win) { wait_on(ctx, w); }
  ~WaitCursor() { wait_off(ctx, w); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

// The database closed on every way out of a mark or export search.
struct ClosesDb {
  Context& ctx;
  ~ClosesDb() { close_db(ctx); }
};

// The template test of one step; a reference no longer in the chain never
// matches.
bool matches(Context& ctx, const TemplateMatcher& t, Ref ref) {
  if (const dbrecord* rec = cached_record(ctx, ref)) return t(ctx, *rec);
  if (!record_live(ctx, ref)) return false;
  auto rec = record_at(ctx, ref);
  return rec && t(ctx, *rec);
}

// Moves to `ref` and tests it.
bool move_test(Context& ctx, const TemplateMatcher& t, Ref ref) {
  chg_current_ref(ctx.state, ref);
  if (!matches(ctx, t, ref)) return false;
  put_ref<state::prev_search_ref>(ctx.state.main, ref);
  return true;
}

bool check_next(Context& ctx, const TemplateMatcher& t, Ref current, std::string_view direction, bool first);

// The common start of a search; false on an empty chain.
bool search_start(Context& ctx, tmpl& t) {
  t = get_templ(ctx.state);
  ctx.state.tml.remove_all<state::template_>();
  ctx.state.tml.add(state::template_{t});
  ctx.state.main.remove_all<state::search_dir>();
  ctx.state.main.add(state::search_dir{"down"});
  if (!get_first_term(ctx)) return false;
  ctx.records.next_flag = false;
  ctx.records.next_obj_flag = false;
  return true;
}

bool ended(const Context& ctx) { return ctx.state.main.first<state::end_flag>().has_value(); }

// A Browse search that found nothing, or could not start on an empty
// database: the task window gets its rectangle back and the Template
// dialog opens again with the same template, the message saying why.
void search_again(Context& ctx, ui::winhandle parent, const std::string& why) {
  close_db(ctx);
  clear_current(ctx);
  restore_templ(ctx);
  if (ctx.ui) state::message_line(*ctx.ui, why);
  if (ctx.records.host) ctx.records.host->set_maximised(parent, false);
  if (ctx.records.windows) ctx.records.windows->dlg_template_Create(parent);
}

// The export loop: every match in chain order into `out`.
bool export_se(Context& ctx, ui::winhandle parent, const tmpl& t, std::string& out) {
  auto& m = ctx.state.main;
  WaitCursor wait(ctx, parent);
  m.remove_all<state::del_flag>();
  m.remove_all<state::end_flag>();
  while (!ended(ctx)) {
    auto ref = templ_s(ctx, t, get_search_dir(ctx.state).value_or("down"));
    if (!ref) break;
    read_value(ctx, *ref);
    if (!ended(ctx)) out += ctx.records.export_rec(ctx, *ref);
  }
  return true;
}

}  // namespace

// ---- search by template ------------------------------------------------------

bool proc_templ(Context& ctx, ui::winhandle parent, Key key) {
  if (key.kind == Key::esc) return true;
  if (key.kind != Key::fkey || key.n != 3) return false;
  tmpl t;
  if (state::chk_mode(ctx.state, "edit_search")) {
    if (search_start(ctx, t)) {
      templ_se(ctx, parent, t);
      return true;
    }
    search_again(ctx, parent, "No record in the record database " + db_file(ctx.state) + ".");
    return true;
  }
  if (state::chk_mode(ctx.state, "mark")) {
    ClosesDb closes{ctx};
    return search_start(ctx, t) && templ_se(ctx, parent, t);
  }
  if (state::chk_mode(ctx.state, "export")) {
    // Every way out closes the database; the file is written only here.
    std::string path;
    if (ctx.ui && ctx.records.export_rec)
      path = ctx.ui->file_save("Export", "*.txt", {{"*.txt", "*.txt"}}, "");
    if (path.empty()) {
      close_db(ctx);
      return false;
    }
    ClosesDb closes{ctx};
    std::string text;
    const bool ok = search_start(ctx, t) && export_se(ctx, parent, t, text);
    if (ok) fs::write_text(path, text);
    return ok;
  }
  return false;
}

bool templ_se(Context& ctx, ui::winhandle parent, const tmpl& t) {
  auto& m = ctx.state.main;
  if (state::chk_mode(ctx.state, "mark")) {
    WaitCursor wait(ctx, parent);
    m.remove_all<state::del_flag>();
    m.remove_all<state::end_flag>();
    auto sorting = get_tree(ctx, kSorting);
    if (!sorting || !get_tree(ctx, kSelection)) return false;
    while (!ended(ctx)) {
      auto dir = get_search_dir(ctx.state).value_or("down");
      auto ref = templ_s(ctx, t, dir);
      if (!ref) break;
      if (ended(ctx)) break;
      if (!is_marked(ctx, *ref)) mark_rec(ctx, *ref);
    }
    return true;
  }
  // The Browse search.
  bool found = false;
  {
    WaitCursor wait(ctx, parent);
    m.remove_all<state::del_flag>();
    m.remove_all<state::end_flag>();
    m.remove_all<state::prev_search_ref>();
    auto dir = get_search_dir(ctx.state).value_or("down");
    auto ref = templ_s(ctx, t, dir);
    if (ref && chk_empty_search(ctx.state)) {
      read_value(ctx, *ref);
      update_oldvals(ctx);
      found = true;
    }
  }
  if (found) {
    if (ctx.records.windows) ctx.records.windows->dlg_browse_Create(parent);
    return true;
  }
  search_again(ctx, parent, "No record matches the template.");
  return false;
}

std::optional<Ref> get_first_term(Context& ctx) {
  auto first = ctx.db->chain_first(db_selector::bib, kGeneral);
  if (first) chg_current_ref(ctx.state, *first);
  return first;
}

std::optional<std::string> get_search_dir(const state::State& s) {
  auto d = s.main.first<state::search_dir>();
  if (!d) return std::nullopt;
  return d->value;
}

bool chk_empty_search(state::State& s) {
  if (!s.main.first<state::end_flag>()) return true;
  s.main.remove_first<state::end_flag>([](const state::end_flag&) { return true; });
  return false;
}

// ---- stepping ----------------------------------------------------------------

std::optional<Ref> get_current_ref(const state::State& s) {
  auto c = s.main.first<state::current_ref>();
  if (!c) return std::nullopt;
  return c->ref;
}

void chg_current_ref(state::State& s, Ref ref) { put_ref<state::current_ref>(s.main, ref); }

std::optional<Ref> templ_s(Context& ctx, const tmpl& t, std::string_view direction) {
  ctx.state.main.remove_all<state::end_flag>();
  const TemplateMatcher matcher(ctx.state, t);
  bool first = true;
  // "home" and "end" go to the first and the last record and walk on from
  // there toward the other end until a record matches.
  std::string_view dir = direction;
  // Every failed attempt has moved to a record further on, so the loop ends
  // at an end of the chain at the latest.
  for (;;) {
    auto cur = get_current_ref(ctx.state);
    if (!cur) return std::nullopt;
    if (check_next(ctx, matcher, *cur, dir, first)) return get_current_ref(ctx.state);
    first = false;
    if (dir == "home") dir = "down";
    else if (dir == "end") dir = "up";
  }
}

bool check_next_term(Context& ctx, const tmpl& t, Ref current, std::string_view direction,
                     bool first) {
  return check_next(ctx, TemplateMatcher(ctx.state, t), current, direction, first);
}

namespace {

bool check_next(Context& ctx, const TemplateMatcher& t, Ref current, std::string_view direction, bool first) {
  auto& m = ctx.state.main;
  const bool deleting = m.first<state::del_flag>().has_value();
  const bool jump = direction == "end" || direction == "home";
  if (!deleting && !ctx.records.next_flag && !jump) {
    ctx.records.next_flag = true;
    if (matches(ctx, t, current)) {
      put_ref<state::prev_search_ref>(m, current);
      return true;
    }
  }
  const bool down = direction == "down";
  const bool up = direction == "up";
  if (deleting && first && down) {
    if (auto n = m.first<state::next_ref>()) return move_test(ctx, t, n->ref);
  }
  if (deleting && first && up) {
    if (auto p = m.first<state::prev_ref>()) return move_test(ctx, t, p->ref);
  }
  // A step between records of the decoded cache, with the record in hand.
  if ((down || up) && (!deleting || !first)) {
    if (const CachedRecord* n = down ? next_cached(ctx, current) : prev_cached(ctx, current)) {
      chg_current_ref(ctx.state, n->ref);
      if (!t(ctx, *n->rec)) return false;
      put_ref<state::prev_search_ref>(m, n->ref);
      return true;
    }
  }
  // The neighbours of a record that is no longer in the chain are unknown:
  // the walk ends there.
  const bool live = record_live(ctx, current);
  if (down && live && (!deleting || !first)) {
    if (auto n = next_record(ctx, current)) return move_test(ctx, t, *n);
  }
  if (up && live && (!deleting || !first)) {
    if (auto p = prev_record(ctx, current)) return move_test(ctx, t, *p);
  }
  if (jump) {
    auto r = direction == "end" ? ctx.db->chain_last(db_selector::bib, kGeneral)
                                : ctx.db->chain_first(db_selector::bib, kGeneral);
    if (r) {
      // Tested like any other record; the next step moves on from it.
      ctx.records.next_flag = true;
      return move_test(ctx, t, *r);
    }
  }
  // The end of the walk.
  if (state::chk_mode(ctx.state, "export") || state::chk_mode(ctx.state, "mark") ||
      state::chk_mode(ctx.state, "kq")) {
    set_flag<state::end_flag>(m);
    return true;
  }
  if (auto last = m.first<state::prev_search_ref>()) {
    chg_current_ref(ctx.state, last->ref);
    beep(ctx);
    return true;
  }
  set_flag<state::end_flag>(m);
  beep(ctx);
  return true;
}

}  // namespace

// ---- browse keys ---------------------------------------------------------------

void put_prev_ref(Context& ctx, Ref ref) {
  ctx.state.main.remove_all<state::prev_ref>();
  if (auto p = ctx.db->chain_prev(db_selector::bib, ref)) ctx.state.main.add(state::prev_ref{*p});
}

void put_next_ref(Context& ctx, Ref ref) {
  ctx.state.main.remove_all<state::next_ref>();
  if (auto n = ctx.db->chain_next(db_selector::bib, ref)) ctx.state.main.add(state::next_ref{*n});
}

void key_react(Context& ctx, Key key) {
  auto& m = ctx.state.main;
  const bool deleting = m.first<state::del_flag>().has_value();
  auto ref = get_current_ref(ctx.state);
  switch (key.kind) {
    case Key::cr:
      if (state::chk_mode(ctx.state, "search")) return;
      break;
    case Key::fkey:
      if (key.n == 4 && !deleting && ref && record_live(ctx, *ref)) {
        update_rec(ctx, *ref);
        update_oldvals(ctx);
        return;
      }
      break;
    case Key::del:
      if (!m.first<state::keybrowse>() && !deleting && ref && record_live(ctx, *ref) && ctx.ui &&
          state::yes_no_bib(*ctx.ui, "Delete current record ?")) {
        put_prev_ref(ctx, *ref);
        put_next_ref(ctx, *ref);
        set_flag<state::del_flag>(m);
        delete_rec(ctx, *ref);
        read_value(ctx, *ref);
        return;
      }
      break;
    case Key::up:
    case Key::down:
    case Key::esc:
      return;
    case Key::chr: {
      if (key.c != ' ' || deleting || !ref || !record_live(ctx, *ref)) break;
      auto& cur = ctx.state.currec;
      auto mk = cur.first<state::mark>();
      if (mk && mk->value == "1" && unmark_rec(ctx, *ref)) {
        cur.remove_all<state::mark>();
        cur.add(state::mark{"0"});
        return;
      }
      // Both trees first, so a record never shows a mark that is not stored.
      if (!get_tree(ctx, kSorting) || !get_tree(ctx, kSelection)) break;
      cur.remove_all<state::mark>();
      cur.add(state::mark{"1"});
      if (mark_rec(ctx, *ref)) return;
      break;
    }
    default:
      break;
  }
  beep(ctx);
}

std::string mkval_mode(std::string_view field) {
  return field == "text" || field == "authors" || field == "keywords" ? "append" : "replace";
}

std::optional<std::string> make_value(const state::State& s, std::string_view mode,
                                      std::string_view field, std::string_view picked) {
  if (mode == "append") {
    std::string present = get_str_value(s, field);
    if (present.empty()) return std::string(picked);
    return present + ", " + std::string(picked);
  }
  if (mode == "replace") return std::string(picked);
  return std::nullopt;
}

}  // namespace kq::records
