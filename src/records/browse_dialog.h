#pragma once
// The Browse dialog's logic over a RecordScreen: events in, the screen's
// controls and windows out. The Qt dialog and test fakes drive it.
//
// Opened on the current record of a successful search with the database
// open; closing it (OK, Cancel, the close box) closes the database and both
// record windows, loads the search template into the record and opens a
// new Template dialog (RecordWindows). Events after closing are ignored.

#include "platform/ui/ui.h"

namespace kq {
struct Context;
}

namespace kq::records {

class RecordScreen;
class DialogWindow;

class BrowseDialog {
 public:
  enum Event { ok, cancel, close_box, down, up, home, end, update, mark_button, mark_box, del,
               type_focus, other_focus, dictionary, text, help };
  // `win` (placement, closing) may be null; `self` is the dialog's window,
  // the picker's parent.
  BrowseDialog(Context& ctx, RecordScreen& screen, ui::winhandle parent,
               DialogWindow* win = nullptr, ui::winhandle self = {});
  // False, opening nothing, without a `type` or `mark` fact.
  bool open();
  void handle(Event e);
  bool is_open() const { return open_; }

 private:
  void move(const char* direction);
  void destroy();
  Context& ctx_;
  RecordScreen& screen_;
  ui::winhandle parent_;
  DialogWindow* win_;
  ui::winhandle self_;
  bool open_ = false;
};

}  // namespace kq::records
