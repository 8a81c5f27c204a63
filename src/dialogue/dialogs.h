#pragma once
// The small dialogs of the dialogue as the core calls them: Unknown word,
// Check forms, the input line and the modeless trace dialog "   Trace".
//
// The Qt front end installs its dialogs (dialogue/qt) in ctx.dialogue.dialogs;
// without one the defaults over ctx.ui (UiDialogs) are used:
//   unknown_word  ask("Unknown word", WORD, {"&Add word to dictionary",
//                 "&Continue dialogue"}); closing the box is Continue
//   check_forms   ask("Check forms", the lines joined by "\n", {"&Yes",
//                 "&No"}); closing the box is No
//   input_line    input(title, prompt, initial); Cancel gives ""
//   trace         open and closed in memory (no window); a stepping trace
//                 step that waits takes the next scripted trace answer
//                 (1 Continue, 2 Break; Continue when none is left)
//
// The trace dialog's behaviour is here (dlg_continue_*); a dialog only
// calls the event functions below from its buttons and its destruction.
// REQUIRES: installed dialogs outlive their installation.

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/ui.h"

namespace kq {
struct Context;
}

namespace kq::dialogue {

class Dialogs {
 public:
  virtual ~Dialogs() = default;

  // The Unknown word dialog over `parent`: 1 add the word, 2 continue.
  virtual int unknown_word(Context& ctx, ui::winhandle parent, const std::string& word) = 0;
  // The Check forms dialog over `parent` showing `lines`: 1 Yes, 2 No.
  virtual int check_forms(Context& ctx, ui::winhandle parent,
                          const std::vector<std::string>& lines) = 0;
  // The input line (modal): the edited text, "" on Cancel.
  virtual std::string input_line(Context& ctx, ui::winhandle parent, std::string_view title,
                                 std::string_view prompt, std::string_view initial) = 0;
  // Creates the trace dialog over `parent`; its creation calls
  // trace_created. False when it cannot be created.
  virtual bool open_trace(Context& ctx, ui::winhandle parent) = 0;
  // Destroys the trace dialog; its destruction calls trace_destroyed.
  virtual void close_trace(Context& ctx) = 0;
  // The trace dialog's window exists.
  virtual bool trace_open() const = 0;
  // A stepping trace step waits in the open dialog (wait_click_flag holds).
  // Nothing by default: the dialog's buttons end the wait while the step
  // lets events through.
  virtual void step_waits(Context& ctx) { (void)ctx; }
};

class UiDialogs final : public Dialogs {
 public:
  // The answers of the next waiting trace steps: 1 Continue, 2 Break.
  void answer_trace(int button) { trace_answers_.push_back(button); }

  int unknown_word(Context& ctx, ui::winhandle parent, const std::string& word) override;
  int check_forms(Context& ctx, ui::winhandle parent,
                  const std::vector<std::string>& lines) override;
  std::string input_line(Context& ctx, ui::winhandle parent, std::string_view title,
                         std::string_view prompt, std::string_view initial) override;
  bool open_trace(Context& ctx, ui::winhandle parent) override;
  void close_trace(Context& ctx) override;
  bool trace_open() const override { return open_; }
  void step_waits(Context& ctx) override;

 private:
  std::deque<int> trace_answers_;
  bool open_ = false;
};

// The installed dialogs, or the defaults.
Dialogs& dialogs(Context& ctx);

inline constexpr std::string_view kUnknownWordTitle = "Unknown word";
inline constexpr std::string_view kCheckFormsTitle = "Check forms";
inline constexpr std::string_view kAddWordButton = "&Add word to dictionary";
inline constexpr std::string_view kContinueDialogueButton = "&Continue dialogue";
inline constexpr std::string_view kTraceTitle = "   Trace";

// `dlg_continue_Create1`: opens the trace dialog unless dlg_continue_flag
// holds, over the window of the first rect("screen", ...); false when no
// such rectangle is remembered or the dialog cannot be made.
bool dlg_continue_Create1(Context& ctx);
// `rmv_continue_dlog`: closes the trace dialog when it is open.
void rmv_continue_dlog(Context& ctx);
// The trace dialog's events (`dlg_continue_eh`):
//   Continue  every wait_click_flag removed; the dialog stays
//   Break     a break requested, every wait_click_flag removed; the dialog
//             then closes (the caller closes it)
//   create    dlg_continue_flag(window) replaces the others
//   destroy   every dlg_continue_flag removed
void trace_continue(Context& ctx);
void trace_break(Context& ctx);
void trace_created(Context& ctx, ui::winhandle window);
void trace_destroyed(Context& ctx);
// The prover's step dialog: dlg_continue_Create1, then, while a step waits,
// the dialogs' step_waits.
bool open_step_dialog(Context& ctx);
bool step_dialog_open(Context& ctx);

// `dlg_myinpline_Create`: the input line over `parent`.
std::string dlg_myinpline_Create(Context& ctx, ui::winhandle parent, std::string_view title,
                                 std::string_view prompt, std::string_view initial);

}  // namespace kq::dialogue
