#pragma once
// ShellWindows: what the application shell lends the dialogs of the other
// subsystems (the command bar, the record dialogs): its MDI area, its editor
// windows and its remembered rectangles. The shell implements it and sets it
// on the QtUi (QtUi::set_shell_windows); the others reach it through
// QtUi::shell_windows(). Header only.
//
// Editors are QPlainTextEdit widgets reached through QtUi::window(handle).
// Each creator records its window as the shell records it (txt_flag in
// record mode, obj_flag, comm_flag) and remembers its rectangle.
// REQUIRES: the shell outlives every caller.

#include <string>

#include "platform/ui/ui.h"

class QMdiArea;

namespace kq::ui {

class ShellWindows {
 public:
  virtual ~ShellWindows() = default;

  // The task window's MDI area.
  virtual QMdiArea* mdi_area() = 0;
  // The editor titled "Description" with `text`; its handle.
  virtual winhandle win_editor_Create(winhandle parent, const std::string& text) = 0;
  // The object-text editor titled "Text" with the current record's text.
  virtual winhandle win_objeditor_Create(winhandle parent) = 0;
  // The command editor titled "Command" (the simplified-start script as its
  // text when one is set). Raises kq::RunError 7000 + errno for a script
  // that cannot be read.
  virtual winhandle win_command_Create(winhandle parent) = 0;
  // Remembers `rect` of `win` under `key`: commrect while `parent` is
  // maximised, rect otherwise (the entries of that key replaced).
  virtual void put_rect(winhandle parent, const std::string& key, winhandle win,
                        const rct& rect) = 0;
};

}  // namespace kq::ui
