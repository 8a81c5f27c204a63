/*
 * Turns the record dialog's events into key reactions, moves to another record and changes of the
 * current-record facts, and has the screen redrawn from those facts. Nothing is handled until open
 * has returned true, and the closing events go through destroy, after which handle returns at
 * once. The update event reads the screen into the facts before its key acts on them.
 */
#include "records/browse_dialog.h"

#include "context/context.h"
#include "records/current.h"
#include "records/file.h"
#include "records/object_windows.h"
#include "records/record_dialogs.h"
#include "records/records_state.h"
#include "records/screen.h"
#include "records/search.h"
#include "records/templates.h"
#include "state/state.h"

namespace kq::records {

BrowseDialog::BrowseDialog(Context& ctx, RecordScreen& screen, ui::winhandle parent,
                           DialogWindow* win, ui::winhandle self)
    : ctx_(ctx), screen_(screen), parent_(parent), win_(win), self_(self) {}

bool BrowseDialog::open() {
  auto& cur = ctx_.state.currec;
  auto type = cur.first<state::type>();
  auto mark = cur.first<state::mark>();
  if (!type || !mark) return false;
  // handle keeps this fact in step with the focus; the old one is removed before each add, so
  // there is at most one.
  ctx_.state.main.remove_all<state::curr_field>();
  ctx_.state.main.add(state::curr_field{"type"});
  screen_.set_type_text(type->inftype);
  screen_.set_mark_checked(mark->value == "1");
  if (win_)
    if (auto r = record_dialog_rect(ctx_)) win_->move(*r);
  open_ = true;
  if (ctx_.records.host) ctx_.records.host->record_dialog(true);
  open_record_windows(ctx_, screen_);
  return true;
}

void BrowseDialog::move(const char* direction) {
  auto t = ctx_.state.tml.first<state::template_>();
  if (!t) return;
  auto ref = templ_s(ctx_, t->form, direction);
  // Without a reference in that direction the shown record stays. Otherwise the record is read
  // first, because update_oldvals copies the values that read_value has just put in place.
  if (!ref) return;
  read_value(ctx_, *ref);
  update_oldvals(ctx_);
  update_screen(ctx_, screen_);
}

void BrowseDialog::destroy() {
  // Cleared first, so an event that arrives while the windows below are closing is dropped by
  // handle and cannot start a second destroy.
  open_ = false;
  // Told after the Template dialog that follows has opened.
  struct Told {
    Context& ctx;
    ~Told() {
      if (ctx.records.host) ctx.records.host->record_dialog(false);
    }
  } told{ctx_};
  close_db(ctx_);
  screen_.destroy_txt();
  screen_.destroy_obj();
  // Must come before restore_templ: it drops the type, mark, values and object, and would wipe the
  // template just loaded.
  clear_current(ctx_);
  restore_templ(ctx_);
  if (win_) win_->close();
  if (ctx_.records.windows) ctx_.records.windows->dlg_template_Create(parent_);
}

void BrowseDialog::handle(Event e) {
  if (!open_) return;
  auto& main = ctx_.state.main;
  switch (e) {
    case ok:
    case cancel:
    case close_box:
      destroy();
      return;
    case type_focus:
      main.remove_all<state::curr_field>();
      main.add(state::curr_field{"type"});
      return;
    case other_focus:
      main.remove_all<state::curr_field>();
      return;
    case mark_box:
      key_react(ctx_, Key::ch(' '));
      return;
    case mark_button: {
      key_react(ctx_, Key::ch(' '));
      auto m = ctx_.state.currec.first<state::mark>();
      // The box is set from the mark fact as the key left it; no mark fact shows as unchecked.
      screen_.set_mark_checked(m && m->value == "1");
      return;
    }
    case update:
      read_screen(ctx_, screen_, "with_prev");
      key_react(ctx_, Key::f(4));
      update_screen(ctx_, screen_);
      return;
    case del: {
      // Only a delete done changes the screen: on No the record stays as it
      // is shown, edits and all (reopening the windows would show the
      // record's values, which live in the Description window meanwhile).
      const bool pending = ctx_.state.main.has<state::del_flag>();
      key_react(ctx_, Key{Key::del});
      if (!pending && ctx_.state.main.has<state::del_flag>()) update_screen(ctx_, screen_);
      return;
    }
    case dictionary:
      records::dictionary(ctx_, screen_, self_);
      return;
    case text:
      return text_toggle(ctx_, screen_);
    case help:
      return;
    case down: return move("down");
    case up: return move("up");
    case home: return move("home");
    case end: return move("end");
  }
}

}  // namespace kq::records
