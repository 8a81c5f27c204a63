#pragma once
// Frame: what the core shell asks of the windows: the task window (state,
// rectangles, title, the check marks and enabling of its menu items, its
// destruction, the help window and the About box), its bars and message
// window, the frame metrics, and the editor windows with their controls.
// Two implementations: the Qt task window (shell/qt) and HeadlessFrame
// (headless_frame.h) for tests and kqtool.
//
// Rectangles are in the coordinates of the parent's client area; a client
// rectangle given to move() or create_editor() is the area the window's
// client covers.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/ui.h"
#include "reactions/services.h"
#include "state/settings.h"

namespace kq::shell {

using ui::rct;
using ui::winhandle;

// The system metrics of a window with a sizing frame and a title bar.
struct FrameMetrics {
  int frame_x = 0;  // width of a sizing frame
  int frame_y = 0;  // height of a sizing frame
  int caption = 0;  // height of a title bar
  int border = 0;   // height of a thin border
  int menu = 0;     // height of a menu bar
};

// The client rectangle of a window with sizing border and title bar and no
// menu bar whose outer rectangle is `outer`.
rct convert(const FrameMetrics& m, const rct& outer);

// The editor control of an editor window. Text is bytes (Windows-1251);
// positions count from 1, the caret at p standing before character p. As a
// reactions::Editor it is the answer text window when `txt_flag` names it.
class EditorControl : public reactions::Editor {
 public:
  virtual std::string text() const = 0;
  // Selects everything, deletes it and inserts `text` at the caret.
  virtual void replace_all(std::string_view text) = 0;
  virtual std::int64_t caret() const = 0;
  virtual void clear_modified() = 0;
  // The control's own commands and dialogs.
  enum class Op {
    undo, redo, cut, copy, paste, del, search, search_again, replace, goto_line, goto_pos
  };
  virtual void run(Op op) = 0;
  // The font dialog for this window; the chosen font, nullopt on Cancel.
  virtual std::optional<state::edit_font> font_dialog() = 0;
  virtual void set_clipboard(std::string_view text) = 0;
};

struct EditorParams {
  winhandle parent;
  std::string title;
  rct client;
  std::string text;
  state::edit_font font;
  bool close_box = false;  // the separate editor: close box, Exit enabled
  bool drawing = false;    // an object editor: takes drawing over its text
};

class Frame {
 public:
  virtual ~Frame() = default;

  // ---- The task window.
  virtual winhandle task_window() const = 0;
  virtual void maximise() = 0;
  virtual void restore() = 0;
  // Whether window w (a parent) is maximised.
  virtual bool maximised(winhandle w) const = 0;
  virtual std::optional<rct> client_rect(winhandle w) const = 0;
  virtual std::optional<rct> outer_rect(winhandle w) const = 0;
  // Moves a window so that its client covers `client`.
  virtual void move(winhandle w, const rct& client) = 0;
  // A window's outer rectangle on the screen; nullopt where unknown.
  virtual std::optional<rct> screen_rect(winhandle w) const { (void)w; return std::nullopt; }
  virtual void set_title(const std::string& title) = 0;
  virtual void check(int id, bool on) = 0;   // a task-menu item's check mark
  virtual void enable(int id, bool on) = 0;  // a task-menu item
  // Destroys the task window; its destroy event follows.
  virtual void destroy() = 0;
  virtual void show_help(const std::string& path) = 0;
  virtual void about() = 0;
  virtual FrameMetrics metrics() const = 0;

  // ---- Bars and the message window ("Messages", at most 100 lines; it
  // becomes the current output).
  virtual winhandle create_toolbar() = 0;
  virtual winhandle create_help_line() = 0;
  virtual winhandle create_message_window() = 0;
  virtual winhandle message_window() const = 0;
  // The size event: the bars laid out again and the message window fitted.
  virtual void relayout() = 0;

  // ---- Editor windows. create_editor gives the new window; its create
  // event has run when it returns.
  virtual winhandle create_editor(const EditorParams& params) = 0;
  virtual EditorControl* editor(winhandle w) = 0;
  // Destroys an editor window; its destroy event runs first.
  virtual void destroy_editor(winhandle w) = 0;
};

// The command bar of the dialogue (the Command dialog), as the shell opens
// it: open gives the dialog, press_go presses its GO button.
class CommandBar {
 public:
  virtual ~CommandBar() = default;
  virtual winhandle open(winhandle parent) = 0;
  virtual void press_go(winhandle dialog) = 0;
};

}  // namespace kq::shell
