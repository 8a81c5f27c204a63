#pragma once
// The record windows the shell makes for the record database: the
// record-text editor "Description" and the object-text editor "Text" at
// their remembered rectangles, the graphics window of the drawing module.
// The Shell installs one as Records::host for its lifetime.

#include "records/object_windows.h"

namespace kq::shell {

class Shell;

class RecordHost final : public records::RecordWindowHost {
 public:
  explicit RecordHost(Shell& shell) : shell_(shell) {}
  ui::winhandle open_record_text(ui::winhandle parent, const std::string& descr) override;
  ui::winhandle open_object_text(ui::winhandle parent, const std::string& text) override;
  ui::winhandle open_graphics(ui::winhandle parent) override;
  void put_graph(std::string_view text) override;
  std::optional<std::string> window_text(ui::winhandle w) override;
  void destroy_window(ui::winhandle w) override;
  void set_maximised(ui::winhandle w, bool on) override;
  void record_dialog(bool open) override;
  std::optional<ui::rct> message_rect() override;

 private:
  Shell& shell_;
};

}  // namespace kq::shell
