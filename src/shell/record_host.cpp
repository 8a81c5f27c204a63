/*
 * Passes the record database's window requests on to the shell, the frame and the drawing module,
 * asking the frame first whether a handle is one of its editors when a window is read or
 * destroyed, and turning to the user interface only when it is not.
 */
#include "shell/record_host.h"

#include "graphics/graphics.h"
#include "shell/shell.h"

namespace kq::shell {

ui::winhandle RecordHost::open_record_text(ui::winhandle parent, const std::string& descr) {
  return shell_.record_window(parent, descr, false);
}

ui::winhandle RecordHost::open_object_text(ui::winhandle parent, const std::string& text) {
  return shell_.record_window(parent, text, true);
}

ui::winhandle RecordHost::open_graphics(ui::winhandle parent) {
  return graphics::win_graph_Create(shell_.ctx(), parent).value_or(ui::winhandle{});
}

void RecordHost::put_graph(std::string_view text) { graphics::put_graph(shell_.ctx(), text); }

// Nullopt means that neither the frame nor the user interface knows the window; an empty string
// can also stand for a window that exists but has no text to give.
std::optional<std::string> RecordHost::window_text(ui::winhandle w) {
  if (EditorControl* ed = shell_.frame().editor(w)) return ed->text();
  Context& c = shell_.ctx();
  if (c.ui && c.ui->outer_rect(w)) return std::string();  // the graphics window
  return std::nullopt;
}

void RecordHost::destroy_window(ui::winhandle w) {
  if (shell_.frame().editor(w)) return shell_.frame().destroy_editor(w);
  if (shell_.ctx().ui) shell_.ctx().ui->destroy_window(w);
}

void RecordHost::set_maximised(ui::winhandle w, bool on) {
  if (w != shell_.frame().task_window()) return;
  if (on) shell_.frame().maximise();
  else shell_.frame().restore();
}

void RecordHost::record_dialog(bool open) { shell_.record_dialog(open); }

std::optional<ui::rct> RecordHost::message_rect() {
  return shell_.frame().screen_rect(shell_.frame().message_window());
}

}  // namespace kq::shell
