// Numbering, named polylines, the polygon scratch tables and clearing.
#include <cmath>

#include "context/context.h"
#include "inference/engine.h"
#include "state/state.h"
#include "graphics/graphics.h"

namespace kq::graphics {

using namespace terms::st;

namespace {

// pred(_, [s(...), i(...)]) of a solved name or counter goal.
std::optional<std::pair<std::string, std::int32_t>> text_and_int(const sterm& head) {
  // Also turns down a null from pred_of, and any argument list that is not exactly a text followed
  // by an integer, so callers need no checks of their own beyond the optional.
  const terms::sterm_pred* p = pred_of(head);
  if (!p || p->args.size() != 2) return std::nullopt;
  const auto* t = p->args[0].get_if<terms::sterm_s>();
  const auto* n = p->args[1].get_if<terms::sterm_i>();
  if (!t || !n) return std::nullopt;
  return std::pair{t->text, n->value};
}

// The filter given to first_solution. The callers then dereference text_and_int(*found) unchecked,
// which relies on the solution having passed this test.
bool is_text_and_int(const sterm& head) { return text_and_int(head).has_value(); }

sterm counter(std::string_view type, std::int32_t n) {
  return pred_head("object_num", {s(std::string(type)), i(n)});
}

// Each remove_first takes out one record, so the call is repeated until it reports that no match
// is left.
void remove_polylines(Context& ctx, auto pred) {
  while (ctx.draw.remove_first<graphics::polyline>(pred)) {
  }
}

}  // namespace

// The counter holds the last number given out. With no counter stored, 1 is stored and returned;
// with 4 stored, 4 is replaced by 5 and 5 is returned.
std::int32_t inc_obj_count(Context& ctx, std::string_view type) {
  auto found = first_solution(ctx, pred_head("object_num", {s(std::string(type)), v("@Num#")}),
                              [](const sterm& h) { return is_text_and_int(h); });
  if (!found) {
    remember(ctx, counter(type, 1));
    return 1;
  }
  const std::int32_t n = text_and_int(*found)->second;
  // The old fact is forgotten before the new one is remembered, so a type keeps a single counter.
  // Forgetting needs the exact stored value, which is why n is read first.
  forget(ctx, counter(type, n));
  remember(ctx, counter(type, n + 1));
  return n + 1;
}

// A name with an open record in ctx.draw keeps that record's number; otherwise the next number is
// taken and its name remembered. The record itself is added by dr_polyline, not here.
std::int32_t inc_polyline_count(Context& ctx, std::string_view name) {
  if (auto p = ctx.draw.first<polyline>([&](const polyline& r) { return r.name == name; }))
    return p->num;
  const std::int32_t num = inc_obj_count(ctx, "polyline");
  remember(ctx, pred_head("polyline", {s(std::string(name)), i(num)}));
  return num;
}

// The first point of a number is drawn as a dot, each later one as a line from the point before.
// The record keeps the pen size and colour of its first point.
bool dr_polyline(Context& ctx, std::string_view name, std::int32_t num, double x, double y) {
  auto old = ctx.draw.first<polyline>([&](const polyline& r) { return r.num == num; });
  if (old) {
    ctx.draw.remove_first<polyline>([&](const polyline& r) { return r.num == num; });
    // The record moves on before the line is drawn, so that a line that
    // cannot be drawn leaves the polyline going on from its stored point.
    ctx.draw.add(polyline{std::string(name), num, old->size, old->colour, x, y});
    return dr_line(ctx, old->x, old->y, x, y);
  }
  const Pen pen = get_dr_dot_p(ctx);
  ctx.draw.add(polyline{std::string(name), num, pen.size, pen.colour, x, y});
  return dr_dot(ctx, x, y);
}

// Only the scratch records go; the stored facts stay. The next inc_polyline_count for this name
// finds no record and so takes a new number.
void dr_end_polyline(Context& ctx, std::string_view name) {
  remove_polylines(ctx, [&](const polyline& r) { return r.name == name; });
}

// Moves the record to (x, y) and returns the point it stood at, the start of the next line.
// Without a record nothing changes.
std::optional<DevicePoint> chg_polyline_curr(Context& ctx, std::int32_t num, double x, double y) {
  auto old = ctx.draw.first<polyline>([&](const polyline& r) { return r.num == num; });
  if (!old) return std::nullopt;
  ctx.draw.remove_first<polyline>([&](const polyline& r) { return r.num == num; });
  // The name is emptied here, so from now on the record is found by its number and no longer by
  // its name.
  ctx.draw.add(polyline{"", num, old->size, old->colour, x, y});
  return DevicePoint{old->x, old->y};
}

bool dr_polyline2(Context& ctx, std::int32_t num, double x, double y) {
  if (!ctx.draw.first<polyline>([&](const polyline& r) { return r.num == num; })) {
    const Pen pen = get_dr_dot_p(ctx);
    ctx.draw.add(polyline{"", num, pen.size, pen.colour, x, y});
    return dr_dot(ctx, x, y);
  }
  // The test above has shown that a record exists, so old holds a value.
  auto old = chg_polyline_curr(ctx, num, x, y);
  return dr_line(ctx, old->x, old->y, x, y);
}

// Redraws the stored points of polyline num, moved. Mode 1 shifts by (a, b): with a = 5 and b =
// -2, (10, 10) goes to (15, 8). Mode 2 turns by c radians about (a, b): for (13, 14) about (10,
// 10), r is 5 and c is added to the angle. Step 0 in mode 2 leaves the points in place.
void dr_polyline1(Context& ctx, std::int32_t mode, std::int32_t num, double a, double b,
                  double c, std::int32_t step) {
  if (mode == 1 || mode == 2) {
    for (const sterm& solved : all_solutions(ctx, object_query("polyline", num))) {
      auto o = match_object(solved);
      // match_object has checked the field kinds, so fields 2 and 3, X and Y, can be read as reals
      // below.
      if (!o || o->type != "polyline") continue;
      const double x = o->fields[2].as<terms::sterm_r>().value;
      const double y = o->fields[3].as<terms::sterm_r>().value;
      double nx = x + a, ny = y + b;
      if (mode == 2) {
        const double dx = x - a, dy = y - b;
        const double ang = calc_ang(dx, dy), r = std::sqrt(dx * dx + dy * dy);
        nx = step == 0 ? x : r * std::cos(ang + c) + a;
        ny = step == 0 ? y : r * std::sin(ang + c) + b;
      }
      dr_polyline2(ctx, num, nx, ny);
    }
  }
  // Without this, the next redraw of num would begin with a line from the last point drawn here
  // instead of a dot. Other modes do nothing but this removal.
  remove_polylines(ctx, [&](const polyline& r) { return r.num == num; });
}

// The way back from a number to its name, through the fact that inc_polyline_count remembered.
std::optional<std::string> take_polyline_name(Context& ctx, std::int32_t num) {
  auto found = first_solution(ctx, pred_head("polyline", {v("@Name#"), i(num)}),
                              [](const sterm& h) { return is_text_and_int(h); });
  if (!found) return std::nullopt;
  return text_and_int(*found)->first;
}

// In mode 1, points of a polyline that differ only in position come out alike: X 5, Y 7 and X 9, Y
// 1 both become 0, 0. Attributes of another type, count or kind pass through unchanged.
sterml clear_polyline_arglist(std::int32_t mode, std::string_view type, sterml attrs) {
  if (mode == 1 && type == "polyline" && attrs.size() == 4 && attrs[0].is<terms::sterm_r>() &&
      attrs[1].is<terms::sterm_col>() && attrs[2].is<terms::sterm_r>() &&
      attrs[3].is<terms::sterm_r>()) {
    attrs[2] = r(0.0);
    attrs[3] = r(0.0);
  }
  return attrs;
}

void dr_clear_obj(Context& ctx) {
  // The heads are collected before anything is forgotten: forgetting
  // deletes entries of the chain being walked.
  std::vector<sterm> heads;
  dr_take_obj(ctx, [&](const sterm& h) {
    heads.push_back(h);
    return false;
  });
  for (const sterm& h : heads) forget(ctx, h);
  // The counters and names go as well, so inc_obj_count starts again from 1.
  for (const char* name : {"object_num", "polyline"}) {
    for (const sterm& solved : all_solutions(ctx, pred_head(name, {v("@A#"), v("@B#")}))) {
      auto x = text_and_int(solved);
      if (x) forget(ctx, pred_head(name, {s(x->first), i(x->second)}));
    }
  }
}

// Takes x, y pairs. A leftover value is not stored and gives false, but the pairs before it stay:
// {1, 2, 3} adds (1, 2) and returns false. An empty list adds nothing and returns true.
bool dr_put_polygon1(Context& ctx, double size, std::int32_t colour, std::int32_t fill,
                     std::span<const double> reals) {
  for (std::size_t k = 0; k + 1 < reals.size(); k += 2)
    ctx.draw.add(polygon1{size, colour, fill, reals[k], reals[k + 1]});
  return reals.size() % 2 == 0;
}

// Takes one record out per call, so repeated calls empty the table and then give nullopt.
std::optional<polygon1> dr_get_polygon1(Context& ctx) {
  auto p = ctx.draw.first<polygon1>();
  if (p) ctx.draw.remove_first<polygon1>([](const polygon1&) { return true; });
  return p;
}

// Reads the polygon table, not the polygon1 table used above. Size, colour and fill come from the
// first record, and the points are laid out as x, y, x, y.
PolygonPoints dr_restore_polygon(Context& ctx) {
  PolygonPoints out;
  const auto& all = ctx.draw.all<polygon>();
  if (!all.empty()) {
    out.size = all.front().size;
    out.colour = all.front().colour;
    out.fill = all.front().fill;
  }
  for (const polygon& p : all) {
    out.reals.push_back(p.x);
    out.reals.push_back(p.y);
  }
  // Must follow the loop, as all is a reference to the table being emptied.
  ctx.draw.remove_all<polygon>();
  return out;
}

}  // namespace kq::graphics
