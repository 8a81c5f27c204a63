/*
 * Opens and closes the windows that show a record's object and text. The object's type picks the
 * window: the drawing module's for graphics and multimedia, a shell editor for the rest. Flag
 * facts in the state hold the handles of the open windows, and destroying or reading one starts
 * from its flag, so a window without a flag is not found here.
 */
#include "shell/record_objects.h"

#include "context/context.h"
#include "graphics/graphics.h"
#include "records/current.h"
#include "shell/shell.h"
#include "state/state.h"
#include "state/strings.h"

namespace kq::shell {

void RecordObjects::create_obj(Context& ctx, ui::winhandle parent, const std::string& objtype) {
  if (objtype == "graphics") {
    if (ctx.state.currec.has<state::obj>())
      graphics::put_graph(ctx, records::obj_text(records::get_obj(ctx.state)));
    graphics::win_graph_Create(ctx, parent);
    return;
  }
  if (objtype == "multimedia") {
    graphics::win_graph_Create(ctx, parent);
    std::string file = records::get_txt(ctx.state);
    while (!file.empty() && (file.back() == '\n' || file.back() == '\r')) file.pop_back();
    records::play_multimedia(ctx, file);
    return;
  }
  shell_.win_objeditor_Create(parent);
}

void RecordObjects::close(Context& ctx, ui::winhandle w) {
  if (shell_.frame().editor(w)) {
    shell_.frame().destroy_editor(w);
    return;
  }
  ctx.ui->destroy_window(w);
}

// The flag is removed before the window goes, so code that runs during the closing no longer finds
// it.
void RecordObjects::destroy_obj(Context& ctx) {
  auto f = ctx.state.main.first<state::obj_flag>();
  if (!f) return;
  ctx.state.main.remove_first<state::obj_flag>([](const state::obj_flag&) { return true; });
  close(ctx, f->win);
}

void RecordObjects::destroy_txt(Context& ctx) {
  auto f = ctx.state.main.first<state::txt_flag>();
  if (!f) return;
  ctx.state.main.remove_first<state::txt_flag>([](const state::txt_flag&) { return true; });
  close(ctx, f->win);
}

void RecordObjects::win_editor_Create(Context&, ui::winhandle parent, const std::string& text) {
  shell_.win_editor_Create(parent, text);
}

std::optional<std::string> RecordObjects::record_text() {
  Context& ctx = shell_.ctx();
  auto f = ctx.state.main.first<state::txt_flag>();
  // Nullopt covers both a missing flag and a flag whose window is not an editor; an empty string
  // is an editor without text.
  if (!f) return std::nullopt;
  EditorControl* ed = shell_.frame().editor(f->win);
  if (!ed) return std::nullopt;
  return ed->text();
}

}  // namespace kq::shell
