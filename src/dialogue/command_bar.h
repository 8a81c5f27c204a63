#pragma once
// The command bar: the modeless "Command" dialog with GO, Exit, Break and
// Help over the task window, and the three editors it opens (the object
// text "Text", the answer window "Description", the command editor
// "Command"). The dialog itself is the front end's (dialogue/qt, or a
// headless one); this is its behaviour over a BarHost.
//
// Opening: the task window's menus File, Browse, Report and Miscellaneous
// disabled, the task window maximised, the bar placed (calc_commdlg_rect)
// and remembered under "commdlg", commdlg_flag naming it, the three editors
// opened, the block state of an earlier run dropped.
// GO: the command editor's text and caret (1-based) go to the dialogue
// loop; afterwards the caret stands at err_pos. While a dialogue runs GO
// only writes "Please wait...". Exit: "Please wait..." while a dialogue or
// a timed wait runs, else the bar closes. Break: a break requested. Help:
// "vormak.hlp" of the program folder; once it is closed, the command editor
// has the focus again. A timer tick proves
// ehandler("timer", N) under the loop's trap. Closing: the bar's rectangle
// remembered, the menus enabled, the editors closed, the task window
// restored (also when the bar's rectangle entry has gone).
// REQUIRES: ctx.ui, the host and the bar window outlive the CommandBar.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/ui.h"
#include "syntax/sterm.h"

namespace kq {
struct Context;
}

namespace kq::dialogue {

// What the bar needs of the task window and the editor windows.
class BarHost {
 public:
  virtual ~BarHost() = default;
  // The task window's state.
  virtual void maximise_task() = 0;
  virtual void restore_task() = 0;
  virtual bool task_maximised() const = 0;
  // Enables or disables the task window's top-level menu of that title.
  virtual void enable_menu(std::string_view title, bool enabled) = 0;
  // Open the editors; each records its window (obj_flag, txt_flag in record
  // mode, comm_flag).
  virtual void create_obj(Context& ctx, std::string_view kind) = 0;
  virtual void win_editor_Create(Context& ctx, const std::string& text) = 0;
  virtual void win_command_Create(Context& ctx) = 0;
  // Destroys an editor window; nothing for one that is gone.
  virtual void destroy_window(ui::winhandle w) = 0;
  // An editor's text (nullopt when the window is gone), its caret counted
  // from 1, moving the caret, the input focus.
  virtual std::optional<std::string> editor_text(ui::winhandle w) = 0;
  virtual std::int64_t caret(ui::winhandle w) = 0;
  virtual void set_caret(ui::winhandle w, std::int64_t pos) = 0;
  virtual void focus(ui::winhandle w) = 0;
  // The message window's outer rectangle in the task window's client
  // coordinates.
  virtual ui::rct message_rect() = 0;
  // A window's client rectangle on the screen.
  virtual ui::rct client_on_screen(ui::winhandle w) = 0;
  // `put_rect`: commrect(key, ...) while the task window is maximised,
  // rect(key, ...) otherwise, replacing the entries of that key.
  virtual void put_rect(Context& ctx, const std::string& key, ui::winhandle w, const ui::rct& r);
  // Shows a help file; `closed` runs once the help window has been closed
  // (never after the bar has gone).
  virtual void show_help(const std::string& path, std::function<void()> closed) = 0;
};

inline constexpr std::string_view kPleaseWait = "Please wait...";
inline constexpr std::string_view kHelpFile = "vormak.hlp";
inline constexpr std::string_view kBarMenus[4] = {"File", "Browse", "Report", "Miscellaneous"};

// `put_rect` over the screen settings.
void put_rect_fact(Context& ctx, bool maximised, const std::string& key, ui::winhandle w,
                   const ui::rct& r);

class CommandBar {
 public:
  CommandBar(Context& ctx, BarHost& host) : ctx_(ctx), host_(host) {}

  // The opening steps, once the dialog `bar` exists (its create event
  // first).
  void open(ui::winhandle bar);
  ui::winhandle window() const { return bar_; }
  bool is_open() const { return open_; }

  // GO; false when the command editor or the text window is gone (the
  // dialog then closes as for OK).
  bool go();
  // Exit (`chk_cmd_ex`): true when the bar stays open; otherwise the dialog
  // closes (and calls destroyed()).
  bool exit();
  void break_pressed();
  void help();
  // A timer tick: true when the ehandler goal was proved (handled).
  bool timer(std::int32_t id);
  // The destroy event.
  void destroyed();

 private:
  Context& ctx_;
  BarHost& host_;
  ui::winhandle bar_;
  bool open_ = false;
};

// `calc_commdlg_rect`: the client rectangle the bar `bar` is moved to.
ui::rct calc_commdlg_rect(Context& ctx, BarHost& host, ui::winhandle bar);
// `chk_cmd_ex`: true, after "\nPlease wait...", while noexit_flag or
// wait_flag1 holds.
bool chk_cmd_ex(Context& ctx);
// GO's run: tmp_str1 = text, pos = caret - 1, no break, the dialogue loop.
// While a dialogue runs: "\nPlease wait..." and nothing else (false).
bool run_go(Context& ctx, const std::string& text, std::int64_t caret);
// `destroy_comm`, `destroy_txt`, `destroy_obj`: the first comm_flag /
// txt_flag / obj_flag taken out and its window destroyed; nothing when
// there is none.
void destroy_comm(Context& ctx, BarHost& host);
void destroy_txt(Context& ctx, BarHost& host);
void destroy_obj(Context& ctx, BarHost& host);

}  // namespace kq::dialogue
