#pragma once
// ShellWindows: what the application shell gives the windows of other
// subsystems (the command bar, the record dialogs) without their linking to
// it: the task window's document area, the editor windows' creators and the
// remembering of a window's rectangle. The shell installs its implementation
// with QtUi::set_shell_windows; QtUi::shell_windows() reaches it.
//
// Editor windows are QPlainTextEdit widgets reached through
// QtUi::window(handle); the handles are those the creators record in
// `txt_flag`, `obj_flag` and `comm_flag`.
//
// Errors: win_command_Create raises kq::RunError{7000 + errno} when the
// simplified-start script cannot be read (no window is made then). The
// creators give false when the placement fails (no window is made).

#include <string>

#include "platform/ui/ui.h"

class QMdiArea;

namespace kq::ui {

class ShellWindows {
 public:
  virtual ~ShellWindows() = default;
  // The task window's multiple-document area.
  virtual QMdiArea* mdi_area() = 0;
  // The "Description" window (the record-text editor in record mode).
  virtual bool win_editor_Create(winhandle parent, const std::string& text) = 0;
  // The "Text" window of the current record's object text.
  virtual bool win_objeditor_Create(winhandle parent) = 0;
  // The "Command" window of the dialogue.
  virtual bool win_command_Create(winhandle parent) = 0;
  // Remembers `rect` under `key`: `commrect` while `parent` is maximised,
  // `rect` otherwise, replacing the record of that key.
  virtual void put_rect(winhandle parent, const std::string& key, winhandle win,
                        const rct& rect) = 0;
  // Maximises the task window (on) or gives it back its rectangle, the new
  // size taken at once; false when the caller is left to do it.
  virtual bool set_task_maximised(bool on) {
    (void)on;
    return false;
  }
  // The canvas of an object editor window (drawing goes onto a layer over
  // its text); nullptr for any other window.
  virtual Canvas* canvas(winhandle) { return nullptr; }
};

}  // namespace kq::ui
