/*
 * Turns dialog events into changes of the current record, the template facts and the database,
 * reaching controls and windows only through interfaces. Both dialogs fill the record and set
 * curr_field in open(), then act on events in handle() until destroy() or finish() clears open_.
 * What is on screen and the facts in ctx.state are two copies: storing and saving first read the
 * screen into the facts, and loading or resetting a form pushes the facts back out. Add starts
 * with the database open and closes it on leaving; Template opens it as the last step of open()
 * and, on OK, leaves it to proc_templ.
 */
#include "records/record_dialogs.h"

#include <algorithm>
#include <cmath>

#include "context/context.h"
#include "platform/facts/fact_table.h"
#include "platform/text/run_error.h"
#include "records/current.h"
#include "records/descr.h"
#include "records/doubles.h"
#include "records/file.h"
#include "records/object_windows.h"
#include "records/records_state.h"
#include "records/screen.h"
#include "records/search.h"
#include "records/store.h"
#include "records/templates.h"
#include "state/loops.h"
#include "state/settings.h"
#include "state/state.h"
#include "state/windows.h"

namespace kq::records {

namespace {


std::int32_t round_half_away32(double x) { return static_cast<std::int32_t>(std::lround(x)); }

// Removing the old facts first keeps curr_field single, so a look-up of the first one finds the
// newest field.
void set_curr_field(Context& ctx, const char* field) {
  ctx.state.main.remove_all<state::curr_field>();
  ctx.state.main.add(state::curr_field{field});
}

void set_empty_obj(Context& ctx) {
  ctx.state.currec.remove_all<state::obj>();
  ctx.state.currec.add(state::obj{make_obj("")});
}

void save_templates(Context& ctx) {
  facts::save_fact_file(ctx.state.tml, state::tml_file_name(ctx.state));
}

void restore_parent(Context& ctx, ui::winhandle parent) {
  if (ctx.records.host) ctx.records.host->set_maximised(parent, false);
}

void tell_host(Context& ctx, bool open) {
  if (ctx.records.host) ctx.records.host->record_dialog(open);
}

void place(Context& ctx, DialogWindow& win) {
  if (auto r = record_dialog_rect(ctx)) win.move(*r);
}

bool blank(std::string_view text) { return text.find_first_not_of(" \t\r\n") == std::string_view::npos; }

// A record with no field value and no text holds nothing a person typed.
bool empty_record(const state::State& s) {
  // The field's name plays no part: one non-blank value, be it of "type", makes the record count
  // as filled.
  for (const auto& v : s.currec.all<state::value>())
    if (!blank(v.text)) return false;
  return blank(get_obj_text(s));
}

const std::vector<ui::FileFilter> kFormFilters = {
    {"tml", "*.tml"}, {"txt", "*.txt"}, {"doc", "*.doc"}};

// An empty path means that no file is to be used, which is also the answer without a user
// interface; both callers then return with nothing changed.
std::string ask_form_file(Context& ctx) {
  if (!ctx.ui) return {};
  return ctx.ui->file_open("", "*.tml", kFormFilters, "");
}

}  // namespace

// ---- shared rules ---------------------------------------------------------------

ui::rct place_rect(const ui::rct& s) {
  // Only right and bottom are used, so the area is taken to start at 0,0. For right 1000 and
  // bottom 800 the result is left 20, top 616, right 980, bottom 760.
  return {round_half_away32(0.02 * s.right), round_half_away32(0.77 * s.bottom),
          round_half_away32(0.98 * s.right), round_half_away32(0.95 * s.bottom)};
}

std::optional<ui::rct> record_dialog_rect(const state::screencfg_facts& cfg,
                                          std::optional<ui::rct> messages) {
  auto s = state::get_rect(cfg, "screen", "normal");
  if (!s) return std::nullopt;
  ui::rct r = place_rect(s->area);
  // The message window's last lines stand at its bottom edge: a dialog over
  // them moves up until a band of them is in sight below it.
  if (!messages || r.top >= messages->bottom) return r;
  // With a screen bottom of 800 and messages ending at 700, the band is 72 and the limit 628; a
  // dialog from 616 to 760 moves up 132, to 484 and 628.
  const std::int32_t limit = messages->bottom - round_half_away32(0.09 * s->area.bottom);
  if (r.bottom > limit) {
    // The move is capped at r.top, so the dialog keeps its height and stops at the upper edge,
    // even if part of the band then stays covered.
    const std::int32_t up = std::min(r.bottom - limit, r.top);
    r.top -= up;
    r.bottom -= up;
  }
  return r;
}

std::optional<ui::rct> record_dialog_rect(Context& ctx) {
  std::optional<ui::rct> messages;
  if (ctx.records.host) messages = ctx.records.host->message_rect();
  return record_dialog_rect(ctx.state.screencfg, messages);
}

std::optional<ui::pnt> form_menu_point(const state::screencfg_facts& cfg) {
  auto t = state::get_rect(cfg, "task", "normal");
  if (!t) return std::nullopt;
  return ui::pnt{round_half_away32(t->area.right / 5.0), round_half_away32(t->area.bottom / 10.0)};
}

// Looks at the value facts, not at the separate type fact; the first "type" value wins even when
// its text is empty.
bool dlg_refresh(Context& ctx, RecordScreen& screen) {
  for (const auto& v : ctx.state.currec.all<state::value>()) {
    if (v.field != "type") continue;
    screen.set_type_text(v.text);
    return true;
  }
  return false;
}

void focus_rule(Context& ctx, bool type_edit) {
  if (type_edit) return set_curr_field(ctx, "type");
  ctx.state.main.remove_all<state::curr_field>();
}

bool dictionary(Context& ctx, RecordScreen& screen, ui::winhandle self) {
  if (!ctx.records.windows || !ctx.records.windows->dlg_dbmenu_Create(self)) return false;
  return dlg_refresh(ctx, screen);
}

void open_record_windows(Context& ctx, RecordScreen& screen) {
  screen.create_obj(get_objtype(ctx.state), get_obj_text(ctx.state));
  if (ctx.ui) ctx.ui->wait_ms(200);
  screen.open_txt(get_descr(ctx));
}

void text_toggle(Context& ctx, RecordScreen& screen) {
  const auto txt = screen.txt_text();
  const bool obj = screen.obj_text().has_value();
  if (txt && obj) return screen.show_obj();
  // A window left open keeps what was typed into it: its text goes back
  // into the record before both open anew.
  if (txt) {
    txt_closed(ctx, *txt);
    screen.destroy_txt();
  }
  if (obj) {
    // The object is read back while its window still exists, and open_record_windows later fills
    // the new window from the record, so skipping this step would lose the edits.
    read_obj2(ctx, screen, get_objtype(ctx.state));
    screen.destroy_obj();
  }
  open_record_windows(ctx, screen);
  // The record-text window opened last; the object window comes to the
  // front all the same.
  screen.show_obj();
}

// ---- Add ----------------------------------------------------------------------------

AddDialog::AddDialog(Context& ctx, RecordScreen& screen, DialogWindow& win, ui::winhandle parent,
                     ui::winhandle self)
    : ctx_(ctx), screen_(screen), win_(win), parent_(parent), self_(self) {}

// The record is cleared before the entry form goes in, and the type is read after that, so the
// Type edit shows the form's type.
void AddDialog::open() {
  clear_current(ctx_);
  restore_r_templ(ctx_);
  auto& cur = ctx_.state.currec;
  cur.add(state::obj{make_obj("")});
  set_curr_field(ctx_, "type");
  screen_.set_type_text(get_type(ctx_.state));
  screen_.set_mark_checked(false);
  // The task window is maximised first, so that the placement finds the
  // message window where it will be.
  if (ctx_.records.host) ctx_.records.host->set_maximised(parent_, true);
  // The creation event: placement and "add" only with a "screen"
  // rectangle; the log always, so the duplicate check has it.
  if (auto r = record_dialog_rect(ctx_)) {
    win_.move(*r);
    auto& cfg = ctx_.state.screencfg;
    // Every earlier "add" rectangle goes, not just the first, so exactly one remains; the new one
    // is measured after the move.
    while (cfg.remove_first<state::rect>([](const state::rect& f) { return f.key == "add"; })) {
    }
    cfg.add(state::rect{"add", self_, win_.client_rect()});
  }
  open_log(ctx_, std::string(kLogFile));
  open_ = true;
  tell_host(ctx_, true);
  open_record_windows(ctx_, screen_);
}

// The screen is read first because the emptiness test looks at the facts. The undo copy is renewed
// only after add_rec succeeds, so a Break leaves it as it was.
bool AddDialog::store() {
  read_screen(ctx_, screen_, "current");
  if (empty_record(ctx_.state)) {
    if (ctx_.ui) state::message_line(*ctx_.ui, kEmptyRecord);
    screen_.focus_txt();
    return false;
  }
  try {
    add_rec(ctx_);
  } catch (const Abandon&) {
    return false;
  }
  update_oldvals(ctx_);
  return true;
}

// Clearing open_ first makes handle() ignore events that arrive during the teardown. Told's
// destructor tells the host last, and also when a step such as close_db throws.
void AddDialog::destroy() {
  open_ = false;
  struct Told {
    Context& ctx;
    ~Told() { tell_host(ctx, false); }
  } told{ctx_};
  restore_parent(ctx_, parent_);
  screen_.destroy_txt();
  screen_.destroy_obj();
  close_db(ctx_);
  close_log(ctx_);
  win_.close();
}

void AddDialog::load_form() {
  const std::string path = ask_form_file(ctx_);
  if (path.empty()) return;
  // Read it whole first: a file that does not parse changes nothing.
  state::tml_facts loaded;
  facts::consult_fact_file(loaded, path);
  auto& tml = ctx_.state.tml;
  // Each kind is replaced only when the file holds some of it: a file with just template_ facts
  // leaves the present r_template in force.
  if (loaded.has<state::r_template>()) {
    tml.remove_all<state::r_template>();
    for (const auto& f : loaded.all<state::r_template>()) tml.add(f);
  }
  if (loaded.has<state::template_>()) {
    tml.remove_all<state::template_>();
    for (const auto& f : loaded.all<state::template_>()) tml.add(f);
  }
  clear_obj(ctx_, screen_);
  restore_r_templ(ctx_);
  update_txt(ctx_, screen_);
}

void AddDialog::save_form() {
  const std::string path = ask_form_file(ctx_);
  if (path.empty()) return;
  read_screen(ctx_, screen_, "current");
  save_r_templ(ctx_.state);
  // The form on screen has by now become the r_template in memory as well; if there is none, the
  // file is written empty.
  auto form = ctx_.state.tml.first<state::r_template>();
  facts::replace_file(path, form ? facts::to_text(*form) : std::string());
}

void AddDialog::handle(Event e) {
  if (!open_) return;
  switch (e) {
    case ok:
      if (store()) destroy();
      return;
    case cancel:
      // Cancel writes the template facts, including a loaded form, to their file, which the close
      // box does not. It does so before destroy(), so an error in writing leaves the dialog open.
      save_templates(ctx_);
      destroy();
      return;
    case close_box:
      destroy();
      return;
    case form:
      if (auto at = form_menu_point(ctx_.state.screencfg)) win_.popup_menu(*at);
      return;
    case load:
      return load_form();
    case save:
      return save_form();
    case set:
      read_screen(ctx_, screen_, "current");
      save_r_templ(ctx_.state);
      return;
    case type_focus:
      return focus_rule(ctx_, true);
    case other_focus:
      return focus_rule(ctx_, false);
    case dictionary:
      // A failed picker goes on as a focus change elsewhere would.
      if (!records::dictionary(ctx_, screen_, self_)) focus_rule(ctx_, false);
      return;
    case add:
      // A false result leaves the typed record on screen to be corrected; only after a successful
      // store is it replaced by a fresh entry form.
      if (!store()) return;
      clear_obj(ctx_, screen_);
      restore_r_templ(ctx_);
      update_txt(ctx_, screen_);
      // The next record is typed into the entry form, never into the
      // button just pressed.
      screen_.focus_txt();
      return;
    case text:
      return text_toggle(ctx_, screen_);
    case mark_box:
    case help:
      return;
  }
}

// ---- Template -----------------------------------------------------------------------

void dlg_template_update(Context& ctx, RecordScreen& screen) {
  const std::string type = screen.type_text();
  auto& cur = ctx.state.currec;
  const auto text = screen.txt_text();
  // An open window with empty text still counts as a window, so the held values are removed then
  // too; they stay only when no window is open.
  if (text) cur.remove_all<state::value>();
  cur.remove_all<state::type>();
  cur.remove_all<state::mark>();
  cur.add(state::type{type});
  if (text) parse_descr(ctx.state, *text);
}

TemplateDialog::TemplateDialog(Context& ctx, RecordScreen& screen, DialogWindow& win,
                               ui::winhandle parent, ui::winhandle self)
    : ctx_(ctx), screen_(screen), win_(win), parent_(parent), self_(self) {}

void TemplateDialog::open() {
  const std::string type = get_type(ctx_.state);
  set_empty_obj(ctx_);
  set_curr_field(ctx_, "type");
  screen_.set_type_text(type);
  place(ctx_, win_);
  open_ = true;
  tell_host(ctx_, true);
  screen_.open_txt(get_descr(ctx_));
  try {
    // Opening the database comes last, so a failure has to undo the steps before it: the text
    // window, the parent's size and, through finish(), the dialog itself.
    open_db(ctx_);
  } catch (...) {
    screen_.destroy_txt();
    restore_parent(ctx_, parent_);
    finish();
    throw;
  }
}

void TemplateDialog::finish() {
  open_ = false;
  tell_host(ctx_, false);
  win_.close();
}

void TemplateDialog::handle(Event e) {
  if (!open_) return;
  switch (e) {
    case ok: {
      // The dialog closes whatever the search does.
      struct Closer {
        // Declared outside the try block, so it runs after the catch block too: the dialog closes
        // once the search has returned or the database clean-up is over.
        TemplateDialog& d;
        ~Closer() { d.finish(); }
      } closer{*this};
      try {
        dlg_template_update(ctx_, screen_);
        screen_.destroy_txt();
        proc_templ(ctx_, parent_, Key::f(3));
      } catch (...) {
        // No record dialog is left: the task window gets its rectangle
        // back and the database this dialog opened closes.
        restore_parent(ctx_, parent_);
        // An error in closing is dropped here so that the rethrow below passes on the first error,
        // the one that explains the failure.
        try {
          close_db(ctx_);
        } catch (const RunError&) {
        }
        throw;
      }
      return;
    }
    case cancel:
    case close_box:
      // Closing the database comes first: if it throws, the text window and the dialog are still
      // there and open_ is still set.
      close_db(ctx_);
      screen_.destroy_txt();
      if (e == cancel) save_templates(ctx_);
      restore_parent(ctx_, parent_);
      finish();
      return;
    case type_focus:
      return focus_rule(ctx_, true);
    case other_focus:
      return focus_rule(ctx_, false);
    case dictionary:
      if (!records::dictionary(ctx_, screen_, self_)) focus_rule(ctx_, false);
      return;
    case help:
      return;
  }
}

}  // namespace kq::records
