/*
 * Carries the current record between `ctx.state.currec` and a dialog's controls and windows. The
 * update functions go outward by destroying a window and opening it again from the state;
 * `read_screen` and the two closed handlers go inward, removing the old facts before adding what
 * the screen held. An empty optional from `txt_text` or `obj_text` means no such window, and the
 * state is then left as it is.
 */
#include "records/screen.h"

#include "context/context.h"
#include "records/current.h"
#include "records/descr.h"
#include "records/record_terms.h"
#include "state/registry.h"
#include "state/state.h"

namespace kq::records {

namespace {

void reopen_obj(Context& ctx, RecordScreen& screen) {
  screen.destroy_obj();
  screen.create_obj(get_objtype(ctx.state), get_obj_text(ctx.state));
}

void reopen_txt(Context& ctx, RecordScreen& screen) {
  screen.destroy_txt();
  screen.open_txt(get_descr(ctx));
}

}  // namespace

bool update_screen(Context& ctx, RecordScreen& screen) {
  auto& cur = ctx.state.currec;
  auto type = cur.first<state::type>();
  if (!type) return false;
  screen.set_type_text(type->inftype);
  auto mark = cur.first<state::mark>();
  // The type control has already changed when a missing mark stops the update here.
  if (!mark) return false;
  screen.set_mark_checked(mark->value == "1");
  if (!screen.txt_text()) return false;
  screen.destroy_txt();
  // Opens an object window even when none was open, unlike `update_obj`.
  reopen_obj(ctx, screen);
  screen.open_txt(get_descr(ctx));
  return true;
}

bool update_txt(Context& ctx, RecordScreen& screen) {
  if (!screen.txt_text()) return false;
  reopen_txt(ctx, screen);
  return true;
}

bool update_obj(Context& ctx, RecordScreen& screen) {
  if (!screen.obj_text()) return false;
  reopen_obj(ctx, screen);
  return true;
}

bool clear_obj(Context& ctx, RecordScreen& screen) {
  // The object goes even when no window is open and the result is false.
  ctx.state.currec.remove_all<state::obj>();
  return update_obj(ctx, screen);
}

void read_screen(Context& ctx, RecordScreen& screen, std::string_view mode) {
  // Must run before the type facts are replaced, since `read_obj1` compares the previous type with
  // the new one.
  state::put_prevtype(ctx.state);
  auto& cur = ctx.state.currec;
  const auto text = screen.txt_text();
  if (text) cur.remove_all<state::value>();
  cur.remove_all<state::type>();
  cur.remove_all<state::mark>();
  cur.add(state::type{screen.type_text()});
  cur.add(state::mark{screen.mark_checked() ? "1" : "0"});
  read_obj(ctx, screen, mode);
  if (text) parse_descr(ctx.state, *text);
}

void txt_closed(Context& ctx, std::string_view text) {
  ctx.state.currec.remove_all<state::value>();
  parse_descr(ctx.state, text);
}

void obj_closed(Context& ctx, std::string_view text) {
  ctx.state.currec.remove_all<state::obj>();
  ctx.state.currec.add(state::obj{make_obj(std::string(text))});
}

void read_obj(Context& ctx, RecordScreen& screen, std::string_view mode) {
  const std::string objtype = get_objtype(ctx.state);
  if (mode == "current") read_obj2(ctx, screen, objtype);
  else read_obj1(ctx, screen, objtype);
}

// The open window still belongs to the previous type, so that decides whether its text is stored.
// From text to graphics, the kind passed is "text" and the editor's text is kept; from graphics to
// text it is "graphics" and nothing is read.
void read_obj1(Context& ctx, RecordScreen& screen, std::string_view objtype_in) {
  // Every kind but graphics and multimedia counts as text here.
  auto norm = [](std::string_view k) -> std::string {
    return k == "graphics" || k == "multimedia" ? std::string(k) : "text";
  };
  const std::string prev = norm(state::get_prevtype(ctx.state));
  const std::string objtype = norm(objtype_in);
  if ((objtype == "graphics" || objtype == "multimedia") && prev == "text") return read_obj2(ctx, screen, "text");
  if (objtype == "text" && prev != "text") return read_obj2(ctx, screen, prev);
  read_obj2(ctx, screen, objtype);
}

void read_obj2(Context& ctx, RecordScreen& screen, std::string_view kind) {
  // A graphics window reports "" as its text, which would otherwise overwrite the stored object.
  if (kind == "graphics" || kind == "multimedia") return;
  // No object window: the record keeps the text it holds.
  const auto t = screen.obj_text();
  if (!t) return;
  ctx.state.currec.remove_all<state::obj>();
  ctx.state.currec.add(state::obj{make_obj(*t)});
}

}  // namespace kq::records
