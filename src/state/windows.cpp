#include "state/windows.h"

namespace kq::state {

std::optional<RectFact> get_rect(const screencfg_facts& cfg, std::string_view key,
                                 std::string_view kind) {
  if (kind == "normal") {
    if (auto f = cfg.first<rect>([&](const rect& f) { return f.key == key; }))
      return RectFact{f->win, f->area};
  } else if (kind == "command") {
    if (auto f = cfg.first<commrect>([&](const commrect& f) { return f.key == key; }))
      return RectFact{f->win, f->area};
  }
  return std::nullopt;
}

std::optional<RectKey> get_rect1(screencfg_facts& cfg, window win) {
  if (auto f = cfg.first<rect>([&](const rect& f) { return f.win == win; })) {
    cfg.remove_first<rect>([&](const rect& f) { return f.win == win; });
    return RectKey{f->key, "normal"};
  }
  if (auto f = cfg.first<commrect>([&](const commrect& f) { return f.win == win; })) {
    cfg.remove_first<commrect>([&](const commrect& f) { return f.win == win; });
    return RectKey{f->key, "command"};
  }
  return std::nullopt;
}

bool put_rect1(screencfg_facts& cfg, std::string_view kind, std::string_view key, window win,
               const rct& area) {
  if (kind == "normal") {
    cfg.add(rect{std::string(key), win, area});
    return true;
  }
  if (kind == "command") {
    cfg.add(commrect{std::string(key), win, area});
    return true;
  }
  return false;
}

void set_wait_cursor(ui::Ui& ui, main_facts& m, window win) {
  const int cur = ui.cursor(win);
  ui.process_events();
  // A nested call finds the wait cursor it set itself: the cursor from before
  // the outermost call stays remembered, so the last reset puts it back.
  const bool nested = cur == ui::kWaitCursor &&
                      m.first<prev_cursor>([&](const prev_cursor& f) { return f.win == win; });
  if (!nested) {
    m.remove_all<prev_cursor>();
    m.add(prev_cursor{win, cur});
  }
  ui.begin_wait_cursor(win);
  ui.process_events();
}

void reset_cursor(ui::Ui& ui, window win) {
  // The Ui keeps the nesting: the outermost end puts back the cursor the
  // window had (the one `prev_cursor` remembers); an end for a window
  // without a wait cursor sets the arrow.
  ui.end_wait_cursor(win);
  ui.process_events();
}

int get_prev_cursor(const main_facts& m, window win) {
  auto f = m.first<prev_cursor>([&](const prev_cursor& f) { return f.win == win; });
  return f ? f->cursor : ui::kArrowCursor;
}

}  // namespace kq::state
