#pragma once
// RecordObjects: the record windows of the desktop program for the record
// display (records/display.h) over the shell's editor windows and the
// graphics window, and the record-text window's text for the record
// database (records::RecordWindows; its dialogs are not made here).
//
// create_obj: "graphics" puts the object text into the plot (when the
// record has an object) and opens the graphics window; "multimedia" opens
// the graphics window and shows the object's file, its trailing line end
// cut; any other type opens the object-text editor "Text".
// REQUIRES: the shell outlives this.

#include <optional>
#include <string>

#include "records/display.h"
#include "records/records_state.h"

namespace kq::shell {

class Shell;

class RecordObjects final : public records::ObjectWindows, public records::RecordWindows {
 public:
  explicit RecordObjects(Shell& shell) : shell_(shell) {}

  void create_obj(Context& ctx, ui::winhandle parent, const std::string& objtype) override;
  void destroy_obj(Context& ctx) override;
  void destroy_txt(Context& ctx) override;
  void win_editor_Create(Context& ctx, ui::winhandle parent, const std::string& text) override;

  std::optional<std::string> record_text() override;
  bool dlg_template_Create(ui::winhandle) override { return false; }
  bool dlg_add_Create(ui::winhandle) override { return false; }

 private:
  void close(Context& ctx, ui::winhandle w);
  Shell& shell_;
};

}  // namespace kq::shell
