#pragma once
// The two windows of the current record beside a record dialog: the
// record-text window ("Description", `txt_flag`) and the object window
// (`obj_flag`): the object-text editor "Text", or the graphics window
// "Graphics" for the object types "graphics" and "multimedia".
//
// RecordWindowHost is what the shell gives the record database to make and
// close these windows (installed as Records::host; the core never sees a
// widget). The host only makes windows; the functions below record them in
// `txt_flag` / `obj_flag` (one fact each, replaced) and take the fact out
// before they destroy a window, so the window's own destroy handling finds
// nothing more to remove.
//
// Without a host nothing is opened and the destroyers only drop the facts.

#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/ui.h"
#include "records/screen.h"

namespace kq {
struct Context;
}

namespace kq::records {

class RecordWindowHost {
 public:
  virtual ~RecordWindowHost() = default;
  // Child windows of `parent`; Ref{0} when none could be made.
  virtual ui::winhandle open_record_text(ui::winhandle parent, const std::string& descr) = 0;
  virtual ui::winhandle open_object_text(ui::winhandle parent, const std::string& text) = 0;
  // The graphics window, plotting the data points as they stand.
  virtual ui::winhandle open_graphics(ui::winhandle parent) = 0;
  // Replaces the data points by the numbers of `text`, one a line.
  virtual void put_graph(std::string_view text) = 0;
  // The text of an editor window; "" for the graphics window, nullopt for a
  // window that is gone.
  virtual std::optional<std::string> window_text(ui::winhandle w) = 0;
  virtual void destroy_window(ui::winhandle w) = 0;
  // The task window maximised (true) or restored.
  virtual void set_maximised(ui::winhandle w, bool on) = 0;
  // An Add, Template or Browse dialog has opened (true) or closed; each
  // opening is followed by one closing.
  virtual void record_dialog(bool open) { (void)open; }
  // The message window's outer rectangle on the screen; nullopt unknown.
  virtual std::optional<ui::rct> message_rect() { return std::nullopt; }
};

// Opens the object window for `objtype` (compared exactly): "graphics"
// replots the object's numbers (or the points as they stand without an
// object), "multimedia" opens the graphics window and shows the file the
// object names (play_multimedia of display.h), every other type opens the
// object-text editor. Never fails.
void create_obj(Context& ctx, ui::winhandle parent, std::string_view objtype);
// The record-text window with the current record's description (get_descr
// takes the value facts into it).
void create_txt(Context& ctx, ui::winhandle parent);
// Close the window of the first `obj_flag` / `txt_flag`; nothing without one.
void destroy_obj(Context& ctx);
void destroy_txt(Context& ctx);
// The text of the window of the first `txt_flag` / `obj_flag`.
std::optional<std::string> txt_window_text(Context& ctx);
std::optional<std::string> obj_window_text(Context& ctx);

// RecordScreen over the record windows above, for a dialog whose own
// controls (type edit, check box) its subclass gives.
class FlagScreen : public RecordScreen {
 public:
  FlagScreen(Context& ctx, ui::winhandle parent) : ctx_(ctx), parent_(parent) {}
  std::optional<std::string> txt_text() override { return txt_window_text(ctx_); }
  void destroy_txt() override { records::destroy_txt(ctx_); }
  void open_txt(const std::string& descr) override;
  std::optional<std::string> obj_text() override { return obj_window_text(ctx_); }
  void destroy_obj() override { records::destroy_obj(ctx_); }
  void create_obj(const std::string& objtype, const std::string& text) override;
  void show_obj() override;
  void focus_txt() override;
  ui::winhandle parent_window() const { return parent_; }

 protected:
  Context& ctx_;
  ui::winhandle parent_;
};

}  // namespace kq::records
