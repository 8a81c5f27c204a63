#pragma once
// Where the dialogs of the dialogue are put, as pure functions of the
// rectangles they are computed from. Rectangles are in pixels; amounts that
// come out as reals are rounded to the nearest whole number, halves away
// from zero.

#include <cstdint>

#include "platform/ui/ui.h"

namespace kq::dialogue {

std::int32_t round_half_away(double x);

// The top-left corner of a box placed from the task window's remembered
// rectangle: (right / d, bottom / 10). The Unknown word dialog and the input
// line take d = 5, the Check forms dialog d = 80.
inline constexpr double kUnknownWordDivisor = 5;
inline constexpr double kCheckFormsDivisor = 80;
inline constexpr double kInputLineDivisor = 5;
ui::pnt box_corner(const ui::rct& task, double d);

// What the command bar's and the trace dialog's computed place is made of:
//   task_client     the task window's client rectangle on the screen (C)
//   message         the message window's outer rectangle in the task
//                   window's client coordinates (M)
//   toolbar_height  of the remembered "toolbar" rectangle (0 without one)
//   outer, client   the dialog's own outer rectangle (D) and its client
//                   rectangle (B), both on the screen
struct BarPlace {
  ui::rct task_client;
  ui::rct message;
  std::int32_t toolbar_height = 0;
  ui::rct outer;
  ui::rct client;
};
// The client rectangle that puts the dialog's frame with its left edge on
// C.left + W / 100 and its bottom edge on C.top + M.top - H / 100 + TH
// (W, H the width and height of C), its size kept.
ui::rct bar_lines_rect(const BarPlace& p);

}  // namespace kq::dialogue
