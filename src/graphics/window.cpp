// The graphics window: its rectangle, creation and event handler.
#include <algorithm>

#include "context/context.h"
#include "inference/engine.h"
#include "state/state.h"
#include "graphics/graphics.h"
#include "state/windows.h"

namespace kq::graphics {

namespace {

// The stored rectangle is written and looked up under this same key; a change on one side only
// would lose the remembered place.
constexpr const char* kKey = "graphics";

bool maximised(const Context& ctx, winhandle w) {
  const std::vector<int> s = ctx.ui->window_state(w);
  return std::find(s.begin(), s.end(), ui::kStateMaximised) != s.end();
}

// `put_rect`: under the maximised parent as `commrect`, else as `rect`,
// replacing the key's earlier record of that kind.
void put_rect(Context& ctx, winhandle parent, std::string_view key, winhandle w, const rct& r) {
  auto& cfg = ctx.state.screencfg;
  if (maximised(ctx, parent)) {
    // remove_first() takes one record at a time, so the loop runs until it finds none; the add
    // after it then leaves one record for the key.
    while (cfg.remove_first<state::commrect>([&](const state::commrect& c) { return c.key == key; })) {
    }
    cfg.add(state::commrect{std::string(key), w, r});
  } else {
    while (cfg.remove_first<state::rect>([&](const state::rect& c) { return c.key == key; })) {
    }
    cfg.add(state::rect{std::string(key), w, r});
  }
}

}  // namespace

// The choices go from the most specific down: a remembered rectangle for the parent's present
// state, then a computed one. The maximised and normal cases keep separate records, so one does
// not overwrite the other.
std::optional<rct> calc_graph_rect(const GraphRectInput& in,
                                   FnRef<rct(const rct&)> outer_to_client) {
  const rct& c = in.parent_client;
  const double w = c.right - c.left, h = c.bottom - c.top;
  if (in.parent_maximised && in.remember && in.commrect) return in.commrect;
  // For a client area of 1000 by 460 at (0, 0) this gives left 10, top 23, right 490 and bottom
  // 260: the left half, less a margin, and a little over half the height.
  if (in.parent_maximised)
    return rct{round_int(w / 100 + c.left), round_int(h / 20 + c.top), round_int(w / 2 - w / 100),
               round_int(c.bottom - h / 2.3)};
  if (in.remember && in.rect) return in.rect;
  // The height below depends on both neighbours, so without either of them there is no rectangle
  // and the window is not created.
  if (!in.toolbar_outer || !in.help_rect) return std::nullopt;
  const std::int32_t tb = in.toolbar_outer->bottom;
  const std::int32_t hh = in.help_rect->bottom - in.help_rect->top;
  // The bottom edge leaves room for the help window, the toolbar and 5 more: 700 - 150 - 40 - 5 =
  // 505. This is an outer rectangle, hence the conversion to a client one.
  return outer_to_client(rct{round_int(w / 100 + c.left), 5, round_int(w / 2 - w / 100),
                             c.bottom - hh - tb - 5});
}

std::optional<rct> calc_graph_rect(Context& ctx, winhandle parent) {
  const auto& cfg = ctx.state.screencfg;
  GraphRectInput in;
  in.parent_maximised = maximised(ctx, parent);
  in.remember = cfg.has<state::remember_win_flag>();
  if (auto r = state::get_rect(cfg, kKey, "command")) in.commrect = r->area;
  if (auto r = state::get_rect(cfg, kKey, "normal")) in.rect = r->area;
  // A parent without a client rectangle counts as an empty one.
  in.parent_client = ctx.ui->client_rect(parent).value_or(rct{});
  // The toolbar's size is asked from the window itself, while the help window's comes from its
  // stored record.
  if (auto t = state::get_rect(cfg, "toolbar", "normal")) in.toolbar_outer = ctx.ui->outer_rect(t->win);
  if (auto h = state::get_rect(cfg, "help", "normal")) in.help_rect = h->area;
  return calc_graph_rect(in, [&](const rct& outer) { return ctx.ui->outer_to_client(outer); });
}

std::optional<winhandle> win_graph_Create(Context& ctx, winhandle parent) {
  auto r = calc_graph_rect(ctx, parent);
  if (!r) return std::nullopt;
  // The handler holds ctx by reference, so ctx must outlive the window.
  const winhandle w = ctx.ui->create_document(
      parent, kTitle, *r, [&ctx](winhandle win, const ui::WinEvent& e) { return win_graph_eh(ctx, win, e); });
  // A failed creation returns before the flag is touched, so an earlier object window stays the
  // current one.
  if (w.id == 0) return std::nullopt;
  // Replacing the flag makes the new window the one object_window() reports, before it is drawn.
  ctx.state.main.remove_all<state::obj_flag>();
  ctx.state.main.add(state::obj_flag{w});
  put_rect(ctx, parent, kKey, w, *r);
  draw_graph(ctx, w);
  return w;
}

// True means the event was handled; kinds not listed give false.
bool win_graph_eh(Context& ctx, winhandle w, const ui::WinEvent& e) {
  switch (e.kind) {
    case ui::WinEvent::create: {
      draw_graph(ctx, w);
      auto comm = ctx.state.main.first<state::comm_flag>();
      if (!comm) return false;
      ctx.ui->set_focus(comm->win);
      return true;
    }
    case ui::WinEvent::destroy:
      // Only flags with this handle go, so closing an old window does not unset a newer one.
      while (ctx.state.main.remove_first<state::obj_flag>(
          [&](const state::obj_flag& f) { return f.win == w; })) {
      }
      return true;
    case ui::WinEvent::update:
      // The window shows its backing image; a repaint takes no focus.
      return true;
    case ui::WinEvent::size: {
      // Only a window with a stored rectangle is followed; the new size goes back under the same
      // kind and key.
      auto key = state::get_rect1(ctx.state.screencfg, w);
      if (!key) return false;
      auto outer = ctx.ui->outer_rect(w);
      const rct client = outer ? ctx.ui->outer_to_client(*outer) : rct{};
      state::put_rect1(ctx.state.screencfg, key->kind, key->key, w, client);
      return true;
    }
    case ui::WinEvent::menu:
      // Menu choices are handled by the parent, so they are passed on with their id unchanged.
      ctx.ui->send_menu(ctx.ui->parent_of(w), e.menu_id);
      return true;
  }
  return false;
}

}  // namespace kq::graphics
