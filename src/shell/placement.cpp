/*
 * Works out where a new editor window opens inside the task window and stores the places windows
 * had. Each calc function tries in turn a remembered rectangle, if its rule has one, and then a
 * place worked out from the parent's client area and bars. Default places are mostly outer
 * rectangles, frame included, and pass through convert() to become client rectangles. put_rect()
 * writes the records that the calc functions later read back by key.
 */
#include "shell/placement.h"

#include <cmath>

namespace kq::shell {

std::int32_t nearest(double x) { return static_cast<std::int32_t>(std::round(x)); }

// Takes frame and caption off an outer rectangle. With frames of 4, a caption of 20 and a border
// of 1, a left of 10 becomes 14 and a top of 5 becomes 5 + 4 + 20 - 1 + 1 = 29.
// TaskWindow::outer_of does the reverse with the same terms, so the two must change together.
rct convert(const FrameMetrics& m, const rct& outer) {
  return rct{outer.left + m.frame_x, outer.top + m.frame_y + m.caption - m.border + 1,
             outer.right - m.frame_x, outer.bottom - m.frame_y};
}

namespace {

template <class K>
std::optional<rct> remembered(const state::screencfg_facts& cfg, std::string_view key) {
  auto f = cfg.first<K>([&](const K& r) { return r.key == key; });
  if (!f) return std::nullopt;
  return f->area;
}

// The full width and height of the client area, held as doubles so that the divisions in the rules
// keep their fractions until nearest().
struct Half {
  double w, h;
};

Half half(const Geometry& g) {
  return {static_cast<double>(g.client.right - g.client.left),
          static_cast<double>(g.client.bottom - g.client.top)};
}

// The two half-screen rules; `right_half` for the record-text editor.
std::optional<rct> half_rule(const state::screencfg_facts& cfg, const Geometry& g,
                             std::string_view key, bool right_half) {
  const bool remember = cfg.has<state::remember_win_flag>();
  const auto [w, h] = half(g);
  const rct& cr = g.client;
  const double left = right_half ? w / 100 + (w / 2 + cr.left) : w / 100 + cr.left;
  const double right = right_half ? cr.right - w / 100 : (w / 2 + cr.left) - w / 100;
  if (g.maximised) {
    if (remember)
      if (auto r = remembered<state::commrect>(cfg, key)) return r;
    // This rectangle is already a client rectangle, so it skips convert(). For a 1000 x 600 area
    // at the origin the right half gives (510, 30, 990, 339), the left half the same heights from
    // 10 to 490.
    return rct{nearest(left), nearest(h / 20 + cr.top), nearest(right), nearest(cr.bottom - h / 2.3)};
  }
  if (remember)
    if (auto r = remembered<state::rect>(cfg, key)) return r;
  // The bars are needed only from here on: a remembered rectangle, or a maximised parent, gives a
  // place without them.
  if (!g.toolbar || !g.help) return std::nullopt;
  const std::int32_t help_h = g.help->bottom - g.help->top;
  return convert(g.metrics, rct{nearest(left), 5, nearest(right),
                                cr.bottom - help_h - g.toolbar->bottom - 5});
}

}  // namespace

std::optional<rct> calc_edit_rect(const state::screencfg_facts& cfg, const Geometry& g) {
  return half_rule(cfg, g, "editor", true);
}

std::optional<rct> calc_obj_rect(const state::screencfg_facts& cfg, const Geometry& g) {
  return half_rule(cfg, g, "object", false);
}

std::optional<rct> calc_plain_rect(const Geometry& g) {
  if (!g.toolbar || !g.help) return std::nullopt;
  const auto [w, h] = half(g);
  (void)h;
  const rct& cr = g.client;
  const std::int32_t help_h = g.help->bottom - g.help->top;
  return convert(g.metrics, rct{nearest(w / 80 + cr.left), 1, nearest(cr.right - w / 80),
                                cr.bottom - help_h - g.toolbar->bottom - 1});
}

// Unlike the half-screen rules, this one looks up no remembered place while the parent is not
// maximised. The right and bottom edges are those of the message window; in a 1300 x 936 area at
// the origin the outer left is 500 and the top 936 - 400 = 536.
std::optional<rct> calc_comm_rect(const state::screencfg_facts& cfg, const Geometry& g) {
  if (g.maximised && cfg.has<state::remember_win_flag>())
    if (auto r = remembered<state::commrect>(cfg, "command")) return r;
  if (!g.messages) return std::nullopt;
  const auto [w, h] = half(g);
  const rct& cr = g.client;
  return convert(g.metrics, rct{nearest(w / 2.6 + cr.left), nearest(cr.bottom - h / 2.34),
                                g.messages->right, g.messages->bottom});
}

void put_rect(state::screencfg_facts& cfg, bool parent_maximised, std::string_view key,
              winhandle win, const rct& area) {
  // Removing in a loop before adding leaves one record per key and kind. The record of the other
  // kind stays, so a window keeps separate places for the two parent states.
  auto put = [&]<class K>(K fact) {
    while (cfg.remove_first<K>([&](const K& r) { return r.key == key; })) {
    }
    cfg.add(std::move(fact));
  };
  if (parent_maximised)
    put(state::commrect{std::string(key), win, area});
  else
    put(state::rect{std::string(key), win, area});
}

rct task_rect(std::int32_t width, std::int32_t height) {
  const double w = width, h = height;
  return rct{nearest(0.02 * w), nearest(0.05 * h), nearest(0.98 * w), nearest(0.75 * h)};
}

}  // namespace kq::shell
