#pragma once
// The logic of the Add and Template dialogs, and the rules the three record
// dialogs share, over interfaces: events in, the dialog's controls (a
// RecordScreen), its window (DialogWindow) and the record windows out. The
// Qt dialogs and test fakes drive them; nothing here sees a widget.
//
// Each model is opened once (open), takes events (handle) and closes itself
// on OK, Cancel and the close box: it runs its destruction, then asks its
// window to close. Events after that are ignored.
//
// Shared rules:
// - placement: on creation a dialog moves to round(0.02 R), round(0.77 B),
//   round(0.98 R), round(0.95 B) of the rectangle remembered under "screen"
//   (R its right, B its bottom); where that lies over the bottom of the
//   message window, it moves up until the message window's last
//   round(0.09 B) pixels are below it, so that the newest lines (its lower
//   left corner) stay in sight. Without "screen" the dialog stays where it
//   is.
// - the current field: the Type edit getting the focus sets `curr_field`
//   "type"; another control getting it removes `curr_field`.
// - Dictionary: the picker (RecordWindows::dlg_dbmenu_Create), then
//   dlg_refresh.
// - Text: the object window ("Text") comes to the front with the focus;
//   when either record window is closed, what an open one holds goes back
//   into the record and both open anew first.
// - a record window closed by the user gives its values or its text back
//   to the record (txt_closed, obj_closed), so Text shows them as typed and
//   Update, Add and OK never store a record emptied by a closed window.
//
// Errors: the engine's and the fact reader's RunError pass to the caller
// with the dialog as it was at that step; the Break answer of the duplicate
// check (Abandon) is caught by Add and OK: nothing stored, the dialog stays.
// An error in the Template dialog's OK closes it all the same, with the
// database closed and the parent given its normal rectangle back; so does
// an error of its opening (settings that do not read): no dialog stays
// over a database that is not open.

#include <optional>
#include <string_view>

#include "platform/ui/ui.h"

namespace kq {
struct Context;
}
namespace kq::state {
struct screencfg_facts;
}

namespace kq::records {

class RecordScreen;

// The record dialog's own window.
class DialogWindow {
 public:
  virtual ~DialogWindow() = default;
  // Moves the dialog to `r` in its parent's client coordinates.
  virtual void move(const ui::rct& r) = 0;
  virtual ui::rct client_rect() = 0;
  // Shows the Form menu at `at` of the client area; its commands come back
  // as the events load, save and set.
  virtual void popup_menu(ui::pnt at) = 0;
  // The model has closed: the window goes.
  virtual void close() = 0;
};

// ---- shared rules ---------------------------------------------------------------
ui::rct place_rect(const ui::rct& screen);
// place_rect of the "screen" rectangle, moved up off the bottom band of
// `messages` (the message window on the screen); nullopt without "screen".
std::optional<ui::rct> record_dialog_rect(const state::screencfg_facts& cfg,
                                          std::optional<ui::rct> messages = std::nullopt);
// The same with the host's message window.
std::optional<ui::rct> record_dialog_rect(Context& ctx);
// (round(R.right / 5), round(R.bottom / 10)) of the "task" rectangle R.
std::optional<ui::pnt> form_menu_point(const state::screencfg_facts& cfg);
// The first value of "type" into the Type edit; false (nothing set) without.
bool dlg_refresh(Context& ctx, RecordScreen& screen);
void focus_rule(Context& ctx, bool type_edit);
// The picker over `self`, then dlg_refresh; false when either fails.
bool dictionary(Context& ctx, RecordScreen& screen, ui::winhandle self);
// The object window, a pause of 20 hundredths, the record-text window.
void open_record_windows(Context& ctx, RecordScreen& screen);
void text_toggle(Context& ctx, RecordScreen& screen);

// ---- Add ----------------------------------------------------------------------------
// REQUIRES: the record database open (add_db); the dialog closes it.
inline constexpr std::string_view kEmptyRecord =
    "The record has no field value and no text: it is not stored.";

class AddDialog {
 public:
  enum Event { ok, cancel, close_box, form, load, save, set, type_focus, other_focus, dictionary,
               add, text, mark_box, help };
  // `self` is the dialog's window handle (recorded under "add").
  AddDialog(Context& ctx, RecordScreen& screen, DialogWindow& win, ui::winhandle parent,
            ui::winhandle self);
  // The entry form into the record, the controls, placement, the log
  // "kq.log", the task window maximised, the record windows.
  void open();
  void handle(Event e);
  bool is_open() const { return open_; }

 private:
  // read_screen, add_rec, update_oldvals; false on Break, and for a record
  // with no field value and no text (kEmptyRecord on the message window,
  // the entry form given the focus).
  bool store();
  void destroy();
  void load_form();
  void save_form();
  Context& ctx_;
  RecordScreen& screen_;
  DialogWindow& win_;
  ui::winhandle parent_, self_;
  bool open_ = false;
};

// ---- Template -----------------------------------------------------------------------
class TemplateDialog {
 public:
  enum Event { ok, cancel, close_box, type_focus, other_focus, dictionary, help };
  TemplateDialog(Context& ctx, RecordScreen& screen, DialogWindow& win, ui::winhandle parent,
                 ui::winhandle self);
  // The current record as the template, placement, the record-text window,
  // then the record database opened.
  void open();
  void handle(Event e);
  bool is_open() const { return open_; }

 private:
  void finish();
  Context& ctx_;
  RecordScreen& screen_;
  DialogWindow& win_;
  ui::winhandle parent_, self_;
  bool open_ = false;
};

// The template on screen into the current record: the Type edit's text as
// `type`, the record-text window's fields as the values (the held values
// stay without a window), no `mark`.
void dlg_template_update(Context& ctx, RecordScreen& screen);

}  // namespace kq::records
