// Contact tests between a shifted object and the stored ones, the collision
// record, self groups and the link check. The checks draw nothing.
#include <cmath>

#include "context/context.h"
#include "inference/engine.h"
#include "state/state.h"
#include "graphics/graphics.h"
#include "kb/kb.h"
#include "platform/text/run_error.h"

namespace kq::graphics {

using inference::cell;
using inference::Store;
using inference::talt;
using namespace terms::st;

namespace {

// A non-finite intermediate value is a floating-point fault; underflow is not.
double fin(double x) {
  if (!std::isfinite(x)) throw RunError(1030);
  return x;
}

// Reads the term as a real without testing it, so the caller must know the field's type; for the
// mover, fits_fields has checked it.
double rv(const sterm& t) { return t.as<terms::sterm_r>().value; }

// A bound text element; nullopt for another kind or an unbound one.
std::optional<std::string> bound_text(Store& s, cell& l) {
  // The kind is only looked at and nothing is bound. `l` moves on only when a text is returned, so
  // after a nullopt it still points at the element that did not fit.
  if (s.kind_of(l) != inference::kind::cons) return std::nullopt;
  const cell e = s.head(l);
  if (!s.is(e, talt::s) || s.is_free(s.arg(e, 0))) return std::nullopt;
  l = s.tail(l);
  return s.refstr_str(s.arg(e, 0));
}
// An integer element; 1040 when its value is unbound.
std::optional<std::int32_t> int_element(Store& s, cell& l) {
  if (!s.becomes_cons(l)) return std::nullopt;
  const cell e = s.head(l);
  if (!s.becomes(e, talt::i)) return std::nullopt;
  l = s.tail(l);
  return s.refint_int(s.arg(e, 0));
}

// The object to be shifted: `type` and `num` as given in the arguments, `rest` the argument list
// behind them, where the offsets stand, and `values` the stored fields before the shift.
struct Mover {
  std::string type;
  std::int32_t num = 0;
  cell rest;
  sterml values;
};

// `chk_restrict0`: the line, rectangle or ellipse named at the list's head.
std::optional<Mover> chk_restrict0(Context& ctx, cell args) {
  Store& s = ctx.inference.store();
  cell l = args;
  auto type = bound_text(s, l);
  if (!type || (*type != "line" && *type != "rectangle" && *type != "ellipse"))
    return std::nullopt;
  auto num = int_element(s, l);
  if (!num) return std::nullopt;
  auto found = dr_move2(ctx, object_query(*type, *num));
  // The object must be stored and its fields must fit its type, because the contact tests index
  // `values` and read reals from it without further checks.
  if (!found || !fits_fields(*object_type(*type), found->values)) return std::nullopt;
  return Mover{*type, *num, l, std::move(found->values)};
}

// `chk_restrict1`: contact between the shifted mover and one stored head.
bool chk_restrict1(Context& ctx, const Mover& m, const std::optional<std::vector<double>>& shift,
                   const sterm& head) {
  if (!shift || shift->size() != 2) return false;
  auto o = match_object(head);
  if (!o) return false;
  const double dx = (*shift)[0], dy = (*shift)[1];
  // Coordinates sit at different indexes by type: a line has its two ends at 2 to 5, a rectangle
  // its two corners at 3 to 6, an ellipse its radii at 3 and 4 and its centre at 5 and 6. Only the
  // mover gets the shift; the stored object stays as it is.
  const sterml& a = m.values;
  const sterml& b = o->fields;
  if (m.type == "line") {
    const double x0 = fin(rv(a[2]) + dx), y0 = fin(rv(a[3]) + dy), x1 = fin(rv(a[4]) + dx),
                 y1 = fin(rv(a[5]) + dy);
    // The number after `ctx` tells rem_collision which of the pair moves: 2 for the first named
    // type, 1 for the second. The helpers name the line first, then the rectangle, so a moving
    // line passes 2 and a rectangle moved against a line passes 1.
    if (o->type == "rectangle")
      return chk_restrict2(ctx, 2, m.num, x0, y0, x1, y1, o->num, rv(b[3]), rv(b[4]), rv(b[5]),
                           rv(b[6]));
    if (o->type == "ellipse")
      return chk_restrict3(ctx, 2, m.num, x0, y0, x1, y1, o->num, rv(b[3]), rv(b[4]), rv(b[5]),
                           rv(b[6]));
    return false;
  }
  if (m.type == "rectangle") {
    const double x0 = fin(rv(a[3]) + dx), y0 = fin(rv(a[4]) + dy), x1 = fin(rv(a[5]) + dx),
                 y1 = fin(rv(a[6]) + dy);
    if (o->type == "line")
      return chk_restrict2(ctx, 1, o->num, rv(b[2]), rv(b[3]), rv(b[4]), rv(b[5]), m.num, x0, y0,
                           x1, y1);
    if (o->type == "rectangle") {
      // The stored objects include the mover itself, which would overlap its own shifted copy, so
      // its number is skipped. chk_restrict4 is true when the two are apart, the reverse of the
      // other helpers.
      if (o->num == m.num || chk_restrict4(x0, y0, x1, y1, rv(b[3]), rv(b[4]), rv(b[5]), rv(b[6])))
        return false;
      return rem_collision(ctx, 2, "rectangle", m.num, "rectangle", o->num);
    }
    if (o->type == "ellipse")
      return chk_restrict6(ctx, 2, m.num, x0, y0, x1, y1, o->num, rv(b[3]), rv(b[4]), rv(b[5]),
                           rv(b[6]));
    return false;
  }
  // An ellipse: radii first, the centre shifted.
  const double ea = rv(a[3]), eb = rv(a[4]), cx = fin(rv(a[5]) + dx), cy = fin(rv(a[6]) + dy);
  if (o->type == "line")
    return chk_restrict3(ctx, 1, o->num, rv(b[2]), rv(b[3]), rv(b[4]), rv(b[5]), m.num, ea, eb,
                         cx, cy);
  if (o->type == "rectangle")
    return chk_restrict6(ctx, 1, o->num, rv(b[3]), rv(b[4]), rv(b[5]), rv(b[6]), m.num, ea, eb,
                         cx, cy);
  return false;
}

// True means no contact was found, and also covers arguments that name no usable object. With
// `self`, an object without a group passes at once, and members of its own group are left out of
// the tests.
bool check(Context& ctx, inference::terml args, bool self) {
  auto m = chk_restrict0(ctx, args);
  if (!m) return true;
  std::optional<std::int32_t> group;
  if (self && !(group = get_self(ctx, m->type, m->num))) return true;
  std::vector<sterm> heads;
  // The heads are copied out first and tested after the walk, because a contact removes and
  // inserts facts.
  dr_take_obj(ctx, [&](const sterm& h) {
    heads.push_back(h);
    return false;
  });
  if (heads.empty()) return true;
  // Unreadable offsets are no offsets: no entry is then a contact.
  const auto shift = to_relist(ctx.inference.store(), m->rest);
  for (const sterm& h : heads) {
    if (group && !chk_self(ctx, h, *group)) continue;
    // The first contact ends the check, so one call records at most one collision. A call that
    // finds none leaves an earlier collision record in place.
    if (chk_restrict1(ctx, *m, shift, h)) return false;
  }
  return true;
}

// Both bounds are excluded, so a point exactly on an edge is not within the band.
bool band(double lo, double x, double hi) { return lo < x && x < hi; }

}  // namespace

bool in_ellipse(double px, double py, double a, double b, double cx, double cy) {
  const double dx = std::fabs(fin(px - cx)), dy = std::fabs(fin(py - cy));
  const double d = fin(std::sqrt(fin(fin(dx * dx) + fin(dy * dy))));
  // The centre itself is inside.
  if (d == 0) return true;
  const double sn = dy / d, cs = dx / d;
  return dx <= fin(a * cs) && dy <= fin(b * sn);
}

bool chk_restrict2(Context& ctx, std::int32_t mover, std::int32_t line, double x0, double y0,
                   double x1, double y1, std::int32_t rect, double rx0, double ry0, double rx1,
                   double ry1) {
  const bool inside_y = band(ry0, y0, ry1) && band(ry0, y1, ry1);
  const bool inside_x = band(rx0, x0, rx1) && band(rx0, x1, rx1);
  // Contact is an end strictly inside the rectangle, or a line running right across it with both
  // ends inside the other band. For the rectangle (0,0)-(10,10) and the line (-5,5)-(15,5) no end
  // is inside, but `inside_y` holds and x runs from -5 to 15, so they touch. The paired conditions
  // serve the two drawing directions. The bands need rx0 < rx1 and ry0 < ry1.
  const bool contact = (band(rx0, x0, rx1) && band(ry0, y0, ry1)) ||
                       (band(rx0, x1, rx1) && band(ry0, y1, ry1)) ||
                       (x0 < x1 && x0 <= rx0 && x1 >= rx1 && inside_y) ||
                       (x0 >= x1 && x1 <= rx0 && x0 >= rx1 && inside_y) ||
                       (y0 < y1 && y0 <= ry0 && y1 >= ry1 && inside_x) ||
                       (y0 >= y1 && y1 <= ry0 && y0 >= ry1 && inside_x);
  // The short circuit matters: without contact the stored collision is not touched.
  return contact && rem_collision(ctx, mover, "line", line, "rectangle", rect);
}

bool chk_restrict3(Context& ctx, std::int32_t mover, std::int32_t line, double x0, double y0,
                   double x1, double y1, std::int32_t ell, double a, double b, double cx,
                   double cy) {
  const double ylo = fin(cy - b), yhi = fin(cy + b), xlo = fin(cx - a), xhi = fin(cx + a);
  const bool in_y = band(ylo, y0, yhi) && band(ylo, y1, yhi);
  const bool in_x = band(xlo, x0, xhi) && band(xlo, x1, xhi);
  // Besides ends inside the ellipse, a line passing the centre's x or y counts when both ends lie
  // in the other band of the bounding box. The second form of each pair includes equality, so a
  // vertical line at x = cx is caught there, provided both y values lie between `ylo` and `yhi`.
  const bool contact = in_ellipse(x0, y0, a, b, cx, cy) || in_ellipse(x1, y1, a, b, cx, cy) ||
                       (x0 < cx && cx < x1 && in_y) || (x1 <= cx && cx <= x0 && in_y) ||
                       (y0 < cy && cy < y1 && in_x) || (y1 <= cy && cy <= y0 && in_x);
  return contact && rem_collision(ctx, mover, "line", line, "ellipse", ell);
}

bool chk_restrict4(double ax0, double ay0, double ax1, double ay1, double bx0, double by0,
                   double bx1, double by1) {
  // True when the rectangles are apart. A shared edge counts as apart: with ax0 = 10 and bx1 = 10
  // the first test already holds, so objects may be placed side by side.
  return ax0 >= bx1 || ay0 >= by1 || ax1 <= bx0 || ay1 <= by0;
}

bool chk_restrict6(Context& ctx, std::int32_t mover, std::int32_t rect, double x0, double y0,
                   double x1, double y1, std::int32_t ell, double a, double b, double cx,
                   double cy) {
  const double ylo = fin(cy - b), yhi = fin(cy + b), xlo = fin(cx - a), xhi = fin(cx + a);
  // Tests the four corners, then each edge that spans the centre and lies within the bounding box.
  // For the rectangle (0,0)-(10,10) and radii 3 around (5,-2) no corner is near enough, but y0 = 0
  // lies between -5 and 1 and 5 lies between 0 and 10, so it is contact. Expects x0 < x1 and y0 <
  // y1.
  const bool contact = in_ellipse(x0, y0, a, b, cx, cy) || in_ellipse(x1, y0, a, b, cx, cy) ||
                       in_ellipse(x1, y1, a, b, cx, cy) || in_ellipse(x0, y1, a, b, cx, cy) ||
                       (x0 < cx && cx < x1 && band(ylo, y0, yhi)) ||
                       (x0 < cx && cx < x1 && band(ylo, y1, yhi)) ||
                       (y0 < cy && cy < y1 && band(xlo, x0, xhi)) ||
                       (y0 < cy && cy < y1 && band(xlo, x1, xhi));
  return contact && rem_collision(ctx, mover, "rectangle", rect, "ellipse", ell);
}

// Replaces the collision record and returns true, so that callers can return its result as the
// contact. The moved object comes first: chk_restrict6 with mover 1, rectangle 3 and ellipse 7
// stores collision("ellipse", 7, "rectangle", 3). Another mover value stores nothing and returns
// false.
bool rem_collision(Context& ctx, std::int32_t mover, std::string_view ta, std::int32_t na,
                   std::string_view tb, std::int32_t nb) {
  if (mover != 1 && mover != 2) return false;
  clear_collision(ctx);
  sterm head = mover == 2 ? pred_head("collision", {s(std::string(ta)), i(na), s(std::string(tb)), i(nb)})
                          : pred_head("collision", {s(std::string(tb)), i(nb), s(std::string(ta)), i(na)});
  kb::insert_kb(ctx, 1, kVars, terms::kbentry{terms::kbentry_c{std::move(head), a("true")}});
  return true;
}

void clear_collision(Context& ctx) {
  for (const sterm& h :
       all_solutions(ctx, pred_head("collision", {v("@Type1#"), v("@Num1#"), v("@Type2#"), v("@Num2#")}))) {
    // Only facts of the shape text, integer, text, integer are removed; a collision fact of
    // another shape stays.
    const terms::sterm_pred* p = pred_of(h);
    if (!p || p->args.size() != 4 || !p->args[0].is<terms::sterm_s>() ||
        !p->args[1].is<terms::sterm_i>() || !p->args[2].is<terms::sterm_s>() ||
        !p->args[3].is<terms::sterm_i>())
      continue;
    forget(ctx, h);
  }
}

// Looks up self(Group, Type, Num) and takes the first solution whose group is an integer, passing
// over others. The same test lets the result be read below without another check.
std::optional<std::int32_t> get_self(Context& ctx, std::string_view type, std::int32_t num) {
  auto found = first_solution(ctx, pred_head("self", {v("@SelfN#"), s(std::string(type)), i(num)}),
                              [](const sterm& h) {
                                const terms::sterm_pred* p = pred_of(h);
                                return p && !p->args.empty() && p->args[0].is<terms::sterm_i>();
                              });
  if (!found) return std::nullopt;
  return pred_of(*found)->args[0].as<terms::sterm_i>().value;
}

// True means the stored object is still to be tested. That holds for another group, for an object
// without a group, and for a head that cannot be read as an object, which is left to match_object
// to judge.
bool chk_self(Context& ctx, const sterm& head, std::int32_t self_num) {
  const terms::sterm_pred* p = pred_of(head);
  if (!p || p->name != "object" || p->args.size() < 2 || !p->args[0].is<terms::sterm_s>() ||
      !p->args[1].is<terms::sterm_i>())
    return true;
  auto g = get_self(ctx, p->args[0].as<terms::sterm_s>().text, p->args[1].as<terms::sterm_i>().value);
  return !g || *g != self_num;
}

bool chk_restrict(Context& ctx, inference::terml args) { return check(ctx, args, false); }
bool chk_restrict_1(Context& ctx, inference::terml args) { return check(ctx, args, true); }

bool chk_link(Context& ctx, inference::terml args) {
  Store& s = ctx.inference.store();
  cell l = args;
  // Each successful bound_text moves `l` on, so the calls must stay in this order. A missing or
  // unbound text compares unequal and ends the check with true.
  if (bound_text(s, l) != "linear" || bound_text(s, l) != "line") return true;
  auto n1 = int_element(s, l);
  if (!n1 || bound_text(s, l) != "line") return true;
  auto n2 = int_element(s, l);
  if (!n2) return true;
  auto shift = to_relist(s, l);
  if (!shift || shift->size() != 2) return true;
  const ObjectType& line = *object_type("line");
  auto a = dr_move2(ctx, object_query("line", *n1));
  if (!a || !fits_fields(line, a->values)) return true;
  auto b = dr_move2(ctx, object_query("line", *n2));
  if (!b || !fits_fields(line, b->values)) return true;
  const double px = rv(b->values[2]) + (*shift)[0], py = rv(b->values[3]) + (*shift)[1];
  const sterml& av = a->values;
  return !(rv(av[2]) <= px && px <= rv(av[4]) && rv(av[3]) <= py && py <= rv(av[5]));
}

}  // namespace kq::graphics
