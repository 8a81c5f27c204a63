/*
 * Puts the small questions to the user through `ctx.ui` and keeps the trace dialog's open state in
 * step with `dlg_continue_flag`. `open_step_dialog` goes through `dlg_continue_Create1` to the
 * installed dialogs' `open_trace`, whose creation event stores the flag; closing runs the destroy
 * event, which removes it. A waiting step is then ended by `trace_continue` or `trace_break`.
 */
#include "dialogue/dialogs.h"
#include "dialogue/dialogue_state.h"
#include "inference/prove.h"
#include "state/state.h"

#include "context/context.h"
#include "state/windows.h"

namespace kq::dialogue {

namespace {

std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // The separator goes before each line but the first: "a" and "b" give "a\nb", and an empty
    // list gives "".
    if (i > 0) out += "\n";
    out += lines[i];
  }
  return out;
}

}  // namespace

int UiDialogs::unknown_word(Context& ctx, ui::winhandle, const std::string& word) {
  // `ask` counts buttons from 0, the callers from 1: Continue is index 1 and returns 2.
  return ctx.ui->ask(kUnknownWordTitle, word,
                     {std::string(kAddWordButton), std::string(kContinueDialogueButton)}) +
         1;
}

int UiDialogs::check_forms(Context& ctx, ui::winhandle, const std::vector<std::string>& lines) {
  return ctx.ui->ask(kCheckFormsTitle, joined(lines), {"&Yes", "&No"}) + 1;
}

std::string UiDialogs::input_line(Context& ctx, ui::winhandle, std::string_view title,
                                  std::string_view prompt, std::string_view initial) {
  // An emptied line and Cancel both give "", so callers cannot tell them apart.
  return ctx.ui->input(title, prompt, initial).value_or("");
}

bool UiDialogs::open_trace(Context& ctx, ui::winhandle) {
  open_ = true;
  trace_created(ctx, ui::winhandle{});
  return true;
}

void UiDialogs::close_trace(Context& ctx) {
  // A repeated close stops here and fires no second destroy event.
  if (!open_) return;
  open_ = false;
  trace_destroyed(ctx);
}

void UiDialogs::step_waits(Context& ctx) {
  int answer = 1;
  if (!trace_answers_.empty()) {
    answer = trace_answers_.front();
    trace_answers_.pop_front();
  }
  // Answers 1, 2 continue the first wait, then break and close at the second.
  if (answer == 2) {
    trace_break(ctx);
    close_trace(ctx);
  } else {
    trace_continue(ctx);
  }
}

Dialogs& dialogs(Context& ctx) {
  // One default per program run is enough: it keeps no state of a Context
  // but the scripted answers and whether its trace is open.
  static UiDialogs fallback;
  return ctx.dialogue.dialogs ? *ctx.dialogue.dialogs : fallback;
}

bool dlg_continue_Create1(Context& ctx) {
  if (ctx.dialogue.facts.has<dlg_continue_flag>()) return true;
  auto screen = state::get_rect(ctx.state.screencfg, "screen", "normal");
  if (!screen) return false;
  return dialogs(ctx).open_trace(ctx, screen->win);
}

void rmv_continue_dlog(Context& ctx) {
  if (!ctx.dialogue.facts.has<dlg_continue_flag>()) return;
  Dialogs& d = dialogs(ctx);
  if (d.trace_open()) {
    d.close_trace(ctx);
  }
  // A window that went without its destroy event leaves no flag behind.
  trace_destroyed(ctx);
}

void trace_continue(Context& ctx) { ctx.prover.continue_step(); }

void trace_break(Context& ctx) {
  // Requested before the wait is released, so the break is already pending when the step goes on.
  ctx.ui->request_break();
  ctx.prover.continue_step();
}

void trace_created(Context& ctx, ui::winhandle window) {
  put(ctx.dialogue.facts, dlg_continue_flag{window});
}

void trace_destroyed(Context& ctx) { ctx.dialogue.facts.remove_all<dlg_continue_flag>(); }

bool open_step_dialog(Context& ctx) {
  if (!dlg_continue_Create1(ctx)) return false;
  if (ctx.prover.wait_click_flag > 0) dialogs(ctx).step_waits(ctx);
  // True even when `step_waits` has just closed the dialog on a Break.
  return true;
}

bool step_dialog_open(Context& ctx) {
  // The flag alone can outlive its window, so both are tested.
  return ctx.dialogue.facts.has<dlg_continue_flag>() && dialogs(ctx).trace_open();
}

std::string dlg_myinpline_Create(Context& ctx, ui::winhandle parent, std::string_view title,
                                 std::string_view prompt, std::string_view initial) {
  return dialogs(ctx).input_line(ctx, parent, title, prompt, initial);
}

}  // namespace kq::dialogue
