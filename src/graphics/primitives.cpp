// The primitives: pen, width, device points, window, pen, brush, drawing,
// in that order for every shape.
#include <cmath>

#include "context/context.h"
#include "inference/engine.h"
#include "state/state.h"
#include "graphics/graphics.h"
#include "kb/kb.h"

namespace kq::graphics {

namespace {

// The object window's canvas: nullopt without a window; a window without a
// canvas gives nullptr (nothing is painted there).
std::optional<ui::Canvas*> target(Context& ctx) {
  auto w = object_window(ctx);
  if (!w) return std::nullopt;
  return ctx.ui->canvas(*w);
}

// Two user points as the device rectangle (round x0, round y1, round x1,
// round y0): the first point is the lower-left corner.
std::optional<rct> device_rect(Context& ctx, double x0, double y0, double x1, double y1) {
  // If the points map to (10, 90) and (50, 20), the result is left 10, top 20, right 50, bottom
  // 90: the second point supplies the top because device y grows downwards.
  auto a = dr_lp_to_dp(ctx, x0, y0);
  if (!a) return std::nullopt;
  auto b = dr_lp_to_dp(ctx, x1, y1);
  if (!b) return std::nullopt;
  return rct{round_int(a->x), round_int(b->y), round_int(b->x), round_int(a->y)};
}

std::optional<pnt> device_point(Context& ctx, double x, double y) {
  auto d = dr_lp_to_dp(ctx, x, y);
  if (!d) return std::nullopt;
  return pnt{round_int(d->x), round_int(d->y)};
}

// Everything that can fail is worked out before the first canvas call, so a false return leaves
// the canvas's pen and brush as they were. The other shapes below keep the same order.
bool filled(Context& ctx, std::int32_t fill, double x0, double y0, double x1, double y1,
            bool ellipse) {
  const Pen pen = get_dr_dot_p(ctx);
  auto width = dr_line_w(ctx, pen.size);
  if (!width) return false;
  auto r = device_rect(ctx, x0, y0, x1, y1);
  if (!r) return false;
  auto cv = target(ctx);
  if (!cv) return false;
  // A window without a canvas counts as success, so callers can tell it from a missing window or
  // scale, which give false.
  if (!*cv) return true;
  (*cv)->set_pen(ui::Pen{round_int(*width), ui::kPenSolid, pen.colour});
  (*cv)->set_brush(ui::Brush{ui::kBrushSolid, fill});
  ellipse ? (*cv)->ellipse(*r) : (*cv)->rectangle(*r);
  return true;
}

}  // namespace

// The width is the mean of the two scales times twice the size, in line with dr_dot, which reaches
// size to either side of its centre. With kx = 2, ky = -2 and size 1.5 it is (2 + 2) * 1.5 = 6.
// The absolute values keep scales of opposite sign from cancelling out.
std::optional<double> dr_line_w(Context& ctx, double size) {
  auto s = get_dr_scale(ctx);
  if (!s) return std::nullopt;
  std::int32_t n = round_int((std::fabs(s->kx) + std::fabs(s->ky)) * size);
  // A thin line at a small scale would round to 0; it is kept at one device unit. With scales of
  // 0.5 and size 0.2, 0.2 becomes 0 and then 1.
  if (n == 0) n = 1;
  return static_cast<double>(n);
}

// The pen's size is the radius in user units, so the dot grows with the scale while its outline
// stays 1 wide. The brush takes the pen's colour, which makes the dot solid. Size 2 at (10, 10)
// gives the corners (8, 8) and (12, 12).
bool dr_dot(Context& ctx, double x, double y) {
  const Pen pen = get_dr_dot_p(ctx);
  // The rectangle from (x - size, y + size) to (x + size, y - size).
  auto r = device_rect(ctx, x - pen.size, y - pen.size, x + pen.size, y + pen.size);
  if (!r) return false;
  auto cv = target(ctx);
  if (!cv) return false;
  if (!*cv) return true;
  (*cv)->set_pen(ui::Pen{1, ui::kPenSolid, pen.colour});
  (*cv)->set_brush(ui::Brush{ui::kBrushSolid, pen.colour});
  (*cv)->ellipse(*r);
  return true;
}

// Size and colour come from the current pen, not from the caller, so a segment drawn by
// dr_polyline follows a pen changed since the point before.
bool dr_line(Context& ctx, double x0, double y0, double x1, double y1) {
  const Pen pen = get_dr_dot_p(ctx);
  auto width = dr_line_w(ctx, pen.size);
  if (!width) return false;
  auto a = device_point(ctx, x0, y0);
  if (!a) return false;
  auto b = device_point(ctx, x1, y1);
  if (!b) return false;
  auto cv = target(ctx);
  if (!cv) return false;
  if (!*cv) return true;
  (*cv)->set_pen(ui::Pen{round_int(*width), ui::kPenSolid, pen.colour});
  (*cv)->line(*a, *b);
  return true;
}

// The corners are passed on in the order given; nothing here swaps them when x0 exceeds x1.
bool dr_rect(Context& ctx, std::int32_t fill, double x0, double y0, double x1, double y1) {
  return filled(ctx, fill, x0, y0, x1, y1, false);
}

// Takes radii and a centre, not corners: rx 4, ry 3 about (10, 20) gives (6, 23) and (14, 17). The
// upper-left corner is converted first, unlike in device_rect, which starts from the lower left.
bool dr_ell(Context& ctx, std::int32_t fill, double rx, double ry, double x, double y) {
  // (x - rx, y + ry) and (x + rx, y - ry), taken as the rectangle's corners
  // in that order: left, top, right, bottom.
  const Pen pen = get_dr_dot_p(ctx);
  auto width = dr_line_w(ctx, pen.size);
  if (!width) return false;
  auto a = device_point(ctx, x - rx, y + ry);
  if (!a) return false;
  auto b = device_point(ctx, x + rx, y - ry);
  if (!b) return false;
  auto cv = target(ctx);
  if (!cv) return false;
  if (!*cv) return true;
  (*cv)->set_pen(ui::Pen{round_int(*width), ui::kPenSolid, pen.colour});
  (*cv)->set_brush(ui::Brush{ui::kBrushSolid, fill});
  (*cv)->ellipse(rct{a->x, a->y, b->x, b->y});
  return true;
}

// The whole list is converted before the canvas is asked for, so a list that does not convert
// fails without painting a part of the shape.
bool dr_polygon(Context& ctx, std::int32_t fill, std::span<const double> reals) {
  const Pen pen = get_dr_dot_p(ctx);
  auto width = dr_line_w(ctx, pen.size);
  if (!width) return false;
  auto points = dr_relist_to_pntlist(ctx, reals);
  if (!points) return false;
  auto cv = target(ctx);
  if (!cv) return false;
  if (!*cv) return true;
  (*cv)->set_pen(ui::Pen{round_int(*width), ui::kPenSolid, pen.colour});
  (*cv)->set_brush(ui::Brush{ui::kBrushSolid, fill});
  (*cv)->polygon(*points);
  return true;
}

// Needs no pen or scale width. The text colour and font are whatever the canvas holds, and the
// transparent mode set here stays on the canvas afterwards.
bool dr_string(Context& ctx, std::string_view text, double x, double y) {
  auto p = device_point(ctx, x, y);
  if (!p) return false;
  auto cv = target(ctx);
  if (!cv) return false;
  if (!*cv) return true;
  (*cv)->set_bk_mode(ui::kTransparent);
  (*cv)->text_at(*p, text);
  return true;
}

// The rectangle bounds the text. The stored alignment and the word break go to the canvas as two
// separate flags.
bool dr_text(Context& ctx, std::string_view text, double x0, double y0, double x1, double y1) {
  auto r = device_rect(ctx, x0, y0, x1, y1);
  if (!r) return false;
  const std::int32_t align = get_dr_txt_p(ctx);
  auto cv = target(ctx);
  if (!cv) return false;
  if (!*cv) return true;
  (*cv)->set_bk_mode(ui::kTransparent);
  (*cv)->text_in(*r, align, ui::kTextWordBreak, text);
  return true;
}

// Stores one fact per corner, all under the same num, so the shape depends on the corners keeping
// their order in the chain. With an odd count the full pairs are stored before false is returned.
bool dr_store_polygon(Context& ctx, std::int32_t num, double size, std::int32_t colour,
                      std::int32_t fill, std::span<const double> reals) {
  using namespace terms::st;
  // Written as k + 1 < size() because size() - 1 would wrap round on an empty list.
  for (std::size_t k = 0; k + 1 < reals.size(); k += 2) {
    // The fields must stand in the order of the polygon row in the type table, as object_head
    // requires. The head is built anew for each corner because it is moved into the entry.
    sterm head = object_head("polygon", num, {r(size), col(colour), col(fill), r(reals[k]), r(reals[k + 1])});
    kb::insert_kb(ctx, 1, kObjects, terms::kbentry{terms::kbentry_c{std::move(head), a("true")}});
  }
  return reals.size() % 2 == 0;
}

}  // namespace kq::graphics
