/*
 * Computes dialog positions from window rectangles alone, working in doubles and rounding the
 * results.
 */
#include "dialogue/placement.h"

#include <cmath>

namespace kq::dialogue {

std::int32_t round_half_away(double x) { return static_cast<std::int32_t>(std::round(x)); }

ui::pnt box_corner(const ui::rct& task, double d) {
  return {round_half_away(task.right / d), round_half_away(task.bottom / 10.0)};
}

// One offset moves all four edges. With C (0, 0, 1000, 800), M.top 500, TH 30, D.left 100 and
// D.bottom 150, dx = 10 - 100 = -90 and dy = 522 - 150 = 372.
ui::rct bar_lines_rect(const BarPlace& p) {
  const double w = p.task_client.right - p.task_client.left;
  const double h = p.task_client.bottom - p.task_client.top;
  const double left = p.task_client.left + w / 100;
  const double bottom = p.task_client.top + p.message.top - h / 100 + p.toolbar_height;
  const std::int32_t dx = round_half_away(left - p.outer.left);
  const std::int32_t dy = round_half_away(bottom - p.outer.bottom);
  return {p.client.left + dx, p.client.top + dy, p.client.right + dx, p.client.bottom + dy};
}

}  // namespace kq::dialogue
