/*
 * Drives the life of the command bar over two interfaces: a BarHost for windows and menus, and the
 * Context whose facts carry the state between steps. Opening records the bar and editor windows as
 * facts; GO, help and closing look those windows up again each time, so a window that has gone
 * shows up as a missing fact or missing text. GO hands text and caret to the dialogue loop through
 * facts and runs that loop inside the call, so other bar events can arrive before it returns.
 * Closing undoes the opening and does nothing unless the bar is open.
 */
#include "dialogue/command_bar.h"

#include "dialogue/ehandler.h"
#include "dialogue/dialogue_state.h"
#include "state/state.h"

#include "context/context.h"
#include "dialogue/dialogue.h"
#include "dialogue/placement.h"
#include "platform/text/run_error.h"
#include "state/record_services.h"
#include "state/windows.h"

namespace kq::dialogue {

namespace {

constexpr const char* kBarKey = "commdlg";

void enable_menus(BarHost& host, bool enabled) {
  for (std::string_view m : kBarMenus) host.enable_menu(m, enabled);
}

void process_events(Context& ctx) { ctx.ui->process_events(); }

// Without a remembered "normal" toolbar rectangle the height counts as 0. A top of 2 and a bottom
// of 30 give 28.
std::int32_t toolbar_height(const Context& ctx) {
  auto t = state::get_rect(ctx.state.screencfg, "toolbar", "normal");
  return t ? t->area.bottom - t->area.top : 0;
}

}  // namespace

void BarHost::put_rect(Context& ctx, const std::string& key, ui::winhandle w, const ui::rct& r) {
  put_rect_fact(ctx, task_maximised(), key, w, r);
}

void put_rect_fact(Context& ctx, bool maximised, const std::string& key, ui::winhandle w,
                   const ui::rct& r) {
  auto& cfg = ctx.state.screencfg;
  if (maximised) {
    // The condition does the work: each pass takes out one entry of the key until none is left, so
    // duplicates go too and one entry remains after the add. The entry for the other window state
    // is untouched.
    while (cfg.remove_first<state::commrect>([&](const state::commrect& c) { return c.key == key; })) {
    }
    cfg.add(state::commrect{key, w, r});
  } else {
    while (cfg.remove_first<state::rect>([&](const state::rect& c) { return c.key == key; })) {
    }
    cfg.add(state::rect{key, w, r});
  }
}

ui::rct calc_commdlg_rect(Context& ctx, BarHost& host, ui::winhandle bar) {
  // A remembered place counts only while the task window is maximised and remembering is switched
  // on; in other cases the place is computed from the current windows.
  if (host.task_maximised() && ctx.state.screencfg.has<state::remember_win_flag>()) {
    if (auto r = state::get_rect(ctx.state.screencfg, kBarKey, "command")) return r->area;
  }
  BarPlace p;
  p.task_client = host.client_on_screen(ctx.ui->task_window());
  p.message = host.message_rect();
  p.toolbar_height = toolbar_height(ctx);
  p.outer = ctx.ui->outer_rect(bar).value_or(ui::rct{});
  p.client = host.client_on_screen(bar);
  return bar_lines_rect(p);
}

bool chk_cmd_ex(Context& ctx) {
  const auto& f = ctx.dialogue.facts;
  if (!f.has<noexit_flag>() && !f.has<wait_flag1>()) return false;
  ctx.ui->write("\n");
  ctx.ui->write(kPleaseWait);
  return true;
}

bool run_go(Context& ctx, const std::string& text, std::int64_t caret) {
  auto& f = ctx.dialogue.facts;
  if (f.has<noexit_flag>()) {
    // A second GO reaches the bar only while the running dialogue lets
    // events through: it must not start another loop over the same state.
    ctx.ui->write("\n");
    ctx.ui->write(kPleaseWait);
    return false;
  }
  ctx.state.main.remove_all<state::tmp_str1>();
  ctx.state.main.add(state::tmp_str1{text});
  // The caret counts from 1 and the stored position from 0: a caret at 1 is stored as 0.
  put_pos(f, static_cast<std::int32_t>(caret - 1));
  // A break requested before this run must not stop it, so it is cleared just before the loop
  // starts.
  ctx.ui->clear_break();
  dialogue(ctx);
  return true;
}

void destroy_comm(Context& ctx, BarHost& host) {
  auto w = ctx.state.main.first<state::comm_flag>();
  if (!w) return;
  // The fact goes before the window, so code that runs during the destruction no longer finds this
  // entry.
  ctx.state.main.remove_first<state::comm_flag>([](const state::comm_flag&) { return true; });
  host.destroy_window(w->win);
}

void destroy_txt(Context& ctx, BarHost& host) {
  auto w = ctx.state.main.first<state::txt_flag>();
  if (!w) return;
  ctx.state.main.remove_first<state::txt_flag>([](const state::txt_flag&) { return true; });
  host.destroy_window(w->win);
}

void destroy_obj(Context& ctx, BarHost& host) {
  auto w = ctx.state.main.first<state::obj_flag>();
  if (!w) return;
  ctx.state.main.remove_first<state::obj_flag>([](const state::obj_flag&) { return true; });
  host.destroy_window(w->win);
}

void CommandBar::open(ui::winhandle bar) {
  bar_ = bar;
  open_ = true;
  enable_menus(host_, false);  // the create event
  // Must come before the rectangle is calculated, which depends on whether the task window is
  // maximised.
  host_.maximise_task();
  const ui::rct r = calc_commdlg_rect(ctx_, host_, bar);
  ctx_.ui->move_window(bar, r);
  process_events(ctx_);
  ctx_.state.main.remove_all<state::commdlg_flag>();
  ctx_.state.main.add(state::commdlg_flag{bar});
  host_.put_rect(ctx_, kBarKey, bar, r);
  host_.create_obj(ctx_, "text");
  process_events(ctx_);
  host_.win_editor_Create(ctx_, "");
  process_events(ctx_);
  host_.win_command_Create(ctx_);
  process_events(ctx_);
  // Typing goes into the command editor at once.
  if (auto comm = ctx_.state.main.first<state::comm_flag>()) host_.focus(comm->win);
  command_bar_opens(ctx_.dialogue.facts);
}

bool CommandBar::go() {
  auto comm = ctx_.state.main.first<state::comm_flag>();
  auto txt = ctx_.state.main.first<state::txt_flag>();
  if (!comm || !txt) return false;
  auto text = host_.editor_text(comm->win);
  // The answer window's text is fetched only to learn whether that window still exists.
  if (!text || !host_.editor_text(txt->win)) return false;
  const std::int64_t caret = host_.caret(comm->win);
  if (ctx_.dialogue.facts.has<noexit_flag>()) {
    run_go(ctx_, *text, caret);  // "Please wait..."
    return true;
  }
  // The focus rests on the answer window during the run and returns to the command editor
  // afterwards.
  host_.focus(txt->win);
  run_go(ctx_, *text, caret);
  host_.focus(comm->win);
  host_.set_caret(comm->win, get_err_pos(ctx_.dialogue.facts));
  return true;
}

bool CommandBar::exit() { return chk_cmd_ex(ctx_); }

void CommandBar::break_pressed() { ctx_.ui->request_break(); }

void CommandBar::help() {
  host_.show_help(state::add_exe_path(ctx_.state, kHelpFile), [this] {
    // The help window may close after the bar has; then there is no editor to focus.
    if (!open_) return;
    if (auto comm = ctx_.state.main.first<state::comm_flag>()) host_.focus(comm->win);
  });
}

bool CommandBar::timer(std::int32_t id) {
  // The handler traps its own run-time errors.
  return ehandler_goal(ctx_, "timer", terms::sterm{terms::sterm_i{id}});
}

void CommandBar::destroyed() {
  if (!open_) return;
  // Cleared before the teardown, so a second call arriving while windows are being destroyed
  // returns at once.
  open_ = false;
  auto& cfg = ctx_.state.screencfg;
  if (auto entry = state::get_rect1(cfg, bar_))
    state::put_rect1(cfg, entry->kind, entry->key, bar_, host_.client_on_screen(bar_));
  // The rest does not depend on the entry: a second bar may have taken it.
  enable_menus(host_, true);
  destroy_txt(ctx_, host_);
  destroy_obj(ctx_, host_);
  destroy_comm(ctx_, host_);
  host_.restore_task();
}

}  // namespace kq::dialogue
