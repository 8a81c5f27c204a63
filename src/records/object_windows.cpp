/*
 * Opens, closes and reads the text and object windows of the current record through the host, and
 * remembers each window in a flag fact. Opening goes through record and closing through destroy,
 * so the facts are the one link between a window and the later calls that read, focus or close it.
 * FlagScreen offers the same operations to a dialog, with its parent window filled in.
 */
#include "records/object_windows.h"

#include "context/context.h"
#include "records/current.h"
#include "records/display.h"
#include "records/records_state.h"
#include "state/state.h"

namespace kq::records {

namespace {

template <class Flag>
void record(Context& ctx, ui::winhandle w) {
  // A failed opening leaves the earlier fact in place.
  if (w.id == 0) return;
  ctx.state.main.remove_all<Flag>();
  ctx.state.main.add(Flag{w});
}

template <class Flag>
void destroy(Context& ctx) {
  auto f = ctx.state.main.first<Flag>();
  if (!f) return;
  ctx.state.main.remove_first<Flag>([](const Flag&) { return true; });
  if (ctx.records.host) ctx.records.host->destroy_window(f->win);
}

template <class Flag>
std::optional<std::string> text_of(Context& ctx) {
  auto f = ctx.state.main.first<Flag>();
  if (!f || !ctx.records.host) return std::nullopt;
  return ctx.records.host->window_text(f->win);
}

}  // namespace

void create_obj(Context& ctx, ui::winhandle parent, std::string_view objtype) {
  RecordWindowHost* host = ctx.records.host;
  if (!host) return;
  if (objtype == "graphics") {
    // The numbers must be set before the window opens, because open_graphics plots the points as
    // they stand at that moment.
    if (auto o = ctx.state.currec.first<state::obj>()) host->put_graph(obj_text(o->object));
    record<state::obj_flag>(ctx, host->open_graphics(parent));
    return;
  }
  if (objtype == "multimedia") {
    const ui::winhandle w = host->open_graphics(parent);
    record<state::obj_flag>(ctx, w);
    // Without a window nothing is played. The text loses its trailing line ends first, so that
    // "a.avi\n" is passed on as "a.avi".
    if (w.id == 0) return;
    std::string file = get_txt(ctx.state);
    while (!file.empty() && (file.back() == '\n' || file.back() == '\r')) file.pop_back();
    play_multimedia(ctx, file);
    return;
  }
  record<state::obj_flag>(ctx, host->open_object_text(parent, get_obj_text(ctx.state)));
}

void create_txt(Context& ctx, ui::winhandle parent) {
  // Tested before get_descr, which takes the value facts into the description; without a window to
  // show it they stay untouched.
  if (!ctx.records.host) return;
  const std::string descr = get_descr(ctx);
  record<state::txt_flag>(ctx, ctx.records.host->open_record_text(parent, descr));
}

void destroy_obj(Context& ctx) { destroy<state::obj_flag>(ctx); }
void destroy_txt(Context& ctx) { destroy<state::txt_flag>(ctx); }
std::optional<std::string> txt_window_text(Context& ctx) { return text_of<state::txt_flag>(ctx); }
std::optional<std::string> obj_window_text(Context& ctx) { return text_of<state::obj_flag>(ctx); }

void FlagScreen::open_txt(const std::string& descr) {
  if (!ctx_.records.host) return;
  record<state::txt_flag>(ctx_, ctx_.records.host->open_record_text(parent_, descr));
}

void FlagScreen::show_obj() {
  auto f = ctx_.state.main.first<state::obj_flag>();
  if (f && ctx_.ui) ctx_.ui->set_focus(f->win);
}

void FlagScreen::focus_txt() {
  auto f = ctx_.state.main.first<state::txt_flag>();
  if (f && ctx_.ui) ctx_.ui->set_focus(f->win);
}

// The text argument is ignored, as the free function takes the object's text from the state. The
// qualifier is needed because the member of the same name hides that function.
void FlagScreen::create_obj(const std::string& objtype, const std::string&) {
  records::create_obj(ctx_, parent_, objtype);
}

}  // namespace kq::records
