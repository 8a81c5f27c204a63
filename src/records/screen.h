#pragma once
// The exchange between the current record and a record dialog's screen:
// the Type edit (10048), the mark check box (10049), the record-text
// window and the object window. RecordScreen is implemented by the record
// dialogs and by test fakes.
//
// Opening the record-text window fills it with get_descr, which TAKES the
// value facts; while it is open the values live in the window. read_screen
// brings them back. With no record-text window open read_screen keeps the
// value facts the record holds, and with no object window the record's
// text, so an Update or Add never stores a record emptied by a closed
// window.

#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/ui.h"

namespace kq {
struct Context;
}

namespace kq::records {

class RecordScreen {
 public:
  virtual ~RecordScreen() = default;
  virtual std::string type_text() = 0;  // control 10048
  virtual void set_type_text(const std::string& text) = 0;
  virtual bool mark_checked() = 0;  // control 10049
  virtual void set_mark_checked(bool on) = 0;
  // The record-text window: its text, nullopt when none is open.
  virtual std::optional<std::string> txt_text() = 0;
  virtual void destroy_txt() = 0;
  // Opens a record-text window holding `descr`.
  virtual void open_txt(const std::string& descr) = 0;
  // The object window: its editor text (nullopt when none is open, "" for
  // the graphics window), and its kind.
  virtual std::optional<std::string> obj_text() = 0;
  virtual void destroy_obj() = 0;
  // Opens the object window for `objtype` showing `text`.
  virtual void create_obj(const std::string& objtype, const std::string& text) = 0;
  // Brings the object window to the front with the focus.
  virtual void show_obj() {}
  // Gives the record-text window the focus (the entry form takes what is
  // typed next).
  virtual void focus_txt() {}
};

// Type and mark into the controls, both windows opened again; false (the
// controls set, no window opened) without a type, a mark or a record-text
// window.
bool update_screen(Context& ctx, RecordScreen& screen);
bool update_txt(Context& ctx, RecordScreen& screen);
bool update_obj(Context& ctx, RecordScreen& screen);
// Removes the object, then update_obj.
bool clear_obj(Context& ctx, RecordScreen& screen);
// The record from the screen; mode "current" (Add) or "with_prev" (Browse).
void read_screen(Context& ctx, RecordScreen& screen, std::string_view mode);
// The record-text window closed by the user with `text`: its values go
// back into the record, so the values are held while no window shows them.
void txt_closed(Context& ctx, std::string_view text);
// The object-text window closed by the user with `text`: it becomes the
// record's text, so the Text button and a store find it as typed.
void obj_closed(Context& ctx, std::string_view text);
void read_obj(Context& ctx, RecordScreen& screen, std::string_view mode);
void read_obj1(Context& ctx, RecordScreen& screen, std::string_view objtype);
void read_obj2(Context& ctx, RecordScreen& screen, std::string_view kind);
inline void show_txt() {}

}  // namespace kq::records
