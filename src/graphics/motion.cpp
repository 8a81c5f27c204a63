// Moving and rotating stored objects step by step: the argument checks, the
// step counter, the pause, the shift record and the position of each step,
// computed afresh from the values read and the step index.
#include <cmath>

#include "context/context.h"
#include "inference/engine.h"
#include "state/state.h"
#include "graphics/graphics.h"
#include "kb/kb.h"
#include "platform/text/run_error.h"
#include "platform/ui/ui.h"

namespace kq::graphics {

using inference::cell;
using inference::Store;
using inference::talt;
using namespace terms::st;

namespace {

double real_of(const sterm& t) { return t.as<terms::sterm_r>().value; }

// The x fields of the points a move shifts (each y follows its x).
std::optional<std::vector<std::size_t>> moved_points(std::string_view type) {
  // These numbers index the fields that follow type and number, so they must agree with the field
  // tables in objects.cpp. A dot is Radius, Color, X0, Y0, which puts X0 at 2; the second colour
  // of a rectangle pushes X0 to 3 and X1 to 5. An ellipse shifts X0 and Y0 while RX and RY stay.
  if (type == "dot") return std::vector<std::size_t>{2};
  if (type == "line") return std::vector<std::size_t>{2, 4};
  if (type == "rectangle") return std::vector<std::size_t>{3, 5};
  if (type == "ellipse") return std::vector<std::size_t>{5};
  if (type == "string") return std::vector<std::size_t>{3};
  // Polygon and text end up here, and dr_move1 then returns false for them.
  return std::nullopt;
}

// Guards the as<> reads of v[2] and v[3] that follow in the polyline branches.
bool polyline_point(const sterml& v) {
  return v.size() == 4 && v[0].is<terms::sterm_r>() && v[1].is<terms::sterm_col>() &&
         v[2].is<terms::sterm_r>() && v[3].is<terms::sterm_r>();
}

// Runs `step` with the step index 0 .. steps - 1, each after its pause.
void step_loop(Context& ctx, std::int32_t steps, double dt, FnRef<void(std::int32_t k)> step) {
  // A break thrown out of dr_wait leaves the counter stored, so a leftover one is dropped before
  // the new count goes in.
  ctx.draw.remove_all<dr_move_n>();
  ctx.draw.add(dr_move_n{steps});
  do {
    dr_wait(ctx, dt);
    // With steps = 3 the counter reads 3, 2, 1 and the step index is 0, 1, 2. The body runs before
    // the counter is taken down, hence at least once; a missing counter gives index 0.
    auto c = ctx.draw.first<dr_move_n>();
    step(steps - (c ? c->n : steps));
  } while (dr_move_repeat(ctx));
}

// A point as angle `a` (radians) and distance `r` from the rotation centre.
struct Polar {
  double a = 0;
  double r = 0;
};
Polar polar(XY p, double cx, double cy) {
  const double dx = p.x - cx, dy = p.y - cy;
  return {calc_ang(dx, dy), std::sqrt(dx * dx + dy * dy)};
}
// The turn is added to the starting angle, not to the previous step's result, so rounding does not
// build up over many steps.
XY turned(Polar p, double cx, double cy, double phi) {
  return {cx + p.r * std::cos(p.a + phi), cy + p.r * std::sin(p.a + phi)};
}

// The stored points of a polyline rewritten, each by `to`.
void update_points(Context& ctx, std::int32_t num, FnRef<XY(XY)> to) {
  // The solutions are collected in a vector first, so replacing facts inside the loop cannot
  // disturb the search.
  for (const auto& [head, ref] : solutions_with_refs(ctx, object_query("polyline", num))) {
    const terms::sterm_pred* p = pred_of(head);
    if (!p || p->name != "object" || p->args.size() != 6 || !p->args[0].is<terms::sterm_s>() ||
        p->args[0].as<terms::sterm_s>().text != "polyline" || !p->args[1].is<terms::sterm_i>())
      continue;
    // Type and number are cut off, leaving X at 2 and Y at 3. Size and colour go back as they were
    // read.
    sterml v(p->args.begin() + 2, p->args.end());
    if (!polyline_point(v)) continue;
    const XY n = to(XY{real_of(v[2]), real_of(v[3])});
    v[2] = r(n.x);
    v[3] = r(n.y);
    replace_fact(ctx, ref, object_head("polyline", p->args[1].as<terms::sterm_i>().value, v));
  }
}

// Type, Num, Steps and then `count` numbers; 1040 for unbound values.
struct Motion {
  std::string type;
  std::int32_t num = 0;
  std::int32_t steps = 1;
  std::vector<double> values;
};
// `element` moves `l` on, so the calls must keep the order of the arguments. A wrong form or count
// gives nullopt, but an unbound Steps raises 1040 before the count is compared.
std::optional<Motion> motion_args(Store& s, cell l, std::size_t count) {
  auto type = element(s, l, talt::s);
  if (!type) return std::nullopt;
  auto num = element(s, l, talt::i);
  if (!num) return std::nullopt;
  auto steps = element(s, l, talt::i);
  if (!steps) return std::nullopt;
  auto values = to_relist(s, l);
  if (!values) return std::nullopt;
  Motion m;
  m.steps = to_natural_num(s.refint_int(*steps));
  if (values->size() != count) return std::nullopt;
  m.type = s.refstr_str(*type);
  m.num = s.refint_int(*num);
  m.values = std::move(*values);
  return m;
}

}  // namespace

void dr_wait(Context& ctx, double seconds) {
  // 0.256 seconds becomes 26 hundredths, that is 260 ms. The product is taken in 64 bits because
  // ten times a large int32 would overflow.
  const std::int32_t hundredths = round_int(seconds * 100.0);
  if (ctx.ui) ctx.ui->wait_ms(static_cast<std::int64_t>(hundredths) * 10);
  // A break is seen at each pause, so that no step count outlasts it.
  if (ctx.inference.hooks().break_flag()) throw RunError(0);
}

bool dr_move_repeat(Context& ctx) {
  auto c = ctx.draw.first<dr_move_n>();
  if (!c) return false;
  ctx.draw.remove_all<dr_move_n>();
  // From 3 the calls give true (2 left), true (1 left), false; the last one leaves no counter
  // behind.
  if (c->n - 1 <= 0) return false;
  ctx.draw.add(dr_move_n{c->n - 1});
  return true;
}

namespace {
// All six arguments are variables, so the goal finds the shift record whatever it holds.
sterm shift_goal() {
  return pred_head("draw_shift", {v("@ShiftType#"), v("@Type#"), v("@Num#"), v("@X#"), v("@Y#"),
                                  v("@DAng#")});
}
bool is_shift(const sterm& h) {
  const terms::sterm_pred* p = pred_of(h);
  return p && p->name == "draw_shift" && p->args.size() == 6 && p->args[0].is<terms::sterm_i>() &&
         p->args[1].is<terms::sterm_s>() && p->args[2].is<terms::sterm_i>() &&
         p->args[3].is<terms::sterm_r>() && p->args[4].is<terms::sterm_r>() &&
         p->args[5].is<terms::sterm_r>();
}
}  // namespace

// Keeps a single record up to date: an existing one is overwritten in place, otherwise a new fact
// is inserted. For shift type 1 the callers pass the displacement of one step in x and y; for type
// 2 they pass the centre there and the angle of one step in `dang`.
void remember_dr_shift(Context& ctx, std::int32_t shift_type, std::string_view type,
                       std::int32_t num, double x, double y, double dang) {
  sterm head = pred_head("draw_shift", {i(shift_type), s(std::string(type)), i(num), r(x), r(y), r(dang)});
  std::optional<Ref> ref;
  first_solution(ctx, shift_goal(), [&](const sterm&) {
    // The reference is taken inside the callback, while the solution it belongs to is the current
    // one.
    ref = kb::get_curr_ref(ctx);
    return ref.has_value();
  });
  if (ref) {
    replace_fact(ctx, *ref, head);
    return;
  }
  kb::insert_kb(ctx, 1, kVars, terms::kbentry{terms::kbentry_c{std::move(head), a("true")}});
}

bool del_dr_shift(Context& ctx) {
  auto found = first_solution(ctx, shift_goal(), [](const sterm& h) { return is_shift(h); });
  if (!found) return false;
  // Forgets by the head just found, with its values filled in, so a record with other values is
  // not matched.
  forget(ctx, *found);
  return true;
}

// Step 0 starts from the stored coordinates themselves, because going through angle and radius can
// change their last digits and the old picture would then not be matched exactly.
XY chk_first_redraw1(std::int32_t k, XY stored, XY computed) { return k == 0 ? stored : computed; }
std::array<XY, 2> chk_first_redraw2(std::int32_t k, std::array<XY, 2> stored,
                                    std::array<XY, 2> computed) {
  return k == 0 ? stored : computed;
}
XY chk_first_redraw3(std::int32_t step, XY stored, XY computed) {
  return step == 0 ? stored : computed;
}

// ---- moving ---------------------------------------------------------------------

bool dr_move(Context& ctx, inference::terml args) {
  auto m = motion_args(ctx.inference.store(), args, 3);
  if (!m) return false;
  // The three numbers are the duration in seconds and the whole displacement in x and y, not that
  // of one step.
  return dr_move1(ctx, m->type, m->num, m->steps, m->values[0], m->values[1], m->values[2]);
}

// `steps` must not be 0, since duration and displacement are divided by it. True means the call
// was taken, even when no such object is stored; false is for types that cannot be moved here.
bool dr_move1(Context& ctx, std::string_view type, std::int32_t num, std::int32_t steps,
              double duration, double sx, double sy) {
  const double n = steps;
  const double dt = duration / n, stepx = sx / n, stepy = sy / n;
  if (type == "polyline") {
    auto found = dr_move2(ctx, object_query("polyline", num));
    if (found && polyline_point(found->values)) {
      const sterm size = found->values[0], colour = found->values[1];
      const Pen pen = get_dr_dot_p(ctx);
      step_loop(ctx, steps, dt, [&](std::int32_t k) {
        // The last two values are offsets from the starting position, not coordinates: with sx =
        // 10 and 4 steps, step 2 goes from 5 to 7.5.
        const sterml before{size, colour, r(k * stepx), r(k * stepy)};
        const sterml after{size, colour, r((k + 1) * stepx), r((k + 1) * stepy)};
        if (redraw_obj(ctx, 1, type, num, before, after, pen))
          remember_dr_shift(ctx, 1, type, num, stepx, stepy, 0.0);
      });
    }
    // The stored points keep their starting position until the loop is over, because the steps are
    // given as offsets from it. A break during the loop therefore leaves them unmoved.
    update_points(ctx, num, [&](XY p) { return XY{p.x + sx, p.y + sy}; });
    return true;
  }
  auto points = moved_points(type);
  if (!points) return false;
  const ObjectType* t = object_type(type);
  auto found = dr_move2(ctx, object_query(type, num));
  // Past this check real_of may be used on the listed fields. `t` is not null, as the types in
  // moved_points all have a field table.
  if (!found || !fits_fields(*t, found->values)) return true;
  const sterml& read = found->values;

  // The end position is stored before the first step is drawn; the second
  // corner follows the change the first one actually got.
  sterml end = read;
  const double x0 = real_of(read[(*points)[0]]), y0 = real_of(read[(*points)[0] + 1]);
  const double nx0 = x0 + sx, ny0 = y0 + sy;
  for (std::size_t k : *points) {
    end[k] = r(real_of(read[k]) + (nx0 - x0));
    end[k + 1] = r(real_of(read[k + 1]) + (ny0 - y0));
  }
  // The first point gets the sum itself, since subtracting x0 and adding it back may round
  // differently.
  end[(*points)[0]] = r(nx0);
  end[(*points)[0] + 1] = r(ny0);
  replace_fact(ctx, found->ref, object_head(type, num, end));

  const Pen pen = get_dr_dot_p(ctx);
  // Position k is worked out from the values read, so one step's `after` equals the next step's
  // `before` bit for bit and the erase meets what was drawn.
  auto at = [&](std::int32_t k) {
    sterml v = read;
    for (std::size_t f : *points) {
      v[f] = r(real_of(read[f]) + k * stepx);
      v[f + 1] = r(real_of(read[f + 1]) + k * stepy);
    }
    return v;
  };
  step_loop(ctx, steps, dt, [&](std::int32_t k) {
    if (redraw_obj(ctx, 1, type, num, k == 0 ? read : at(k), at(k + 1), pen))
      remember_dr_shift(ctx, 1, type, num, stepx, stepy, 0.0);
  });
  return true;
}

// ---- rotating -------------------------------------------------------------------

bool dr_rotate(Context& ctx, inference::terml args) {
  auto m = motion_args(ctx.inference.store(), args, 4);
  if (!m) return false;
  // Degrees to radians with the short kPi: 90 gives 1.570795.
  const double angle = m->values[3] * 2 * kPi / 360;
  return dr_rotate1(ctx, m->type, m->num, m->steps, m->values[0], m->values[1], m->values[2],
                    angle);
}

// Turns polylines, dots and lines; other types give false. As in dr_move1, `steps` must not be 0
// and a missing object still gives true.
bool dr_rotate1(Context& ctx, std::string_view type, std::int32_t num, std::int32_t steps,
                double duration, double cx, double cy, double angle) {
  const double n = steps;
  const double dt = duration / n, da = angle / n;
  if (type == "polyline") {
    auto found = dr_move2(ctx, object_query("polyline", num));
    if (found && polyline_point(found->values)) {
      const sterm size = found->values[0], colour = found->values[1];
      const Pen pen = get_dr_dot_p(ctx);
      step_loop(ctx, steps, dt, [&](std::int32_t k) {
        // Centre and total angle so far stand in place of coordinates. `before` also carries the
        // step index as a sixth value, which `after` lacks.
        const sterml before{size, colour, r(cx), r(cy), r(k * da), i(k)};
        const sterml after{size, colour, r(cx), r(cy), r((k + 1) * da)};
        if (redraw_obj(ctx, 2, type, num, before, after, pen))
          remember_dr_shift(ctx, 2, type, num, cx, cy, da);
      });
    }
    update_points(ctx, num, [&](XY p) { return turned(polar(p, cx, cy), cx, cy, angle); });
    return true;
  }
  if (type != "dot" && type != "line") return false;
  auto found = dr_move2(ctx, object_query(type, num));
  if (!found || !fits_fields(*object_type(type), found->values)) return true;
  const sterml& read = found->values;
  const std::size_t ends = type == "dot" ? 1 : 2;
  std::array<XY, 2> stored{};
  // For a dot the second entry stays zero; `at` turns it into the centre, and `values` leaves it
  // out.
  std::array<Polar, 2> pol{};
  for (std::size_t e = 0; e < ends; ++e) {
    stored[e] = XY{real_of(read[2 + 2 * e]), real_of(read[3 + 2 * e])};
    pol[e] = polar(stored[e], cx, cy);
  }
  // End 0 goes to fields 2 and 3, end 1 to fields 4 and 5; the rest is copied from the stored
  // object.
  auto values = [&](const std::array<XY, 2>& p) {
    sterml v = read;
    for (std::size_t e = 0; e < ends; ++e) {
      v[2 + 2 * e] = r(p[e].x);
      v[3 + 2 * e] = r(p[e].y);
    }
    return v;
  };
  auto at = [&](double phi) {
    return std::array<XY, 2>{turned(pol[0], cx, cy, phi), turned(pol[1], cx, cy, phi)};
  };
  // The end position is stored before the first pause, turned by the whole angle in one go, so a
  // break midway leaves the object at its goal.
  replace_fact(ctx, found->ref, object_head(type, num, values(at(angle))));
  const Pen pen = get_dr_dot_p(ctx);
  step_loop(ctx, steps, dt, [&](std::int32_t k) {
    std::array<XY, 2> before = at(k * da);
    if (ends == 1)
      before[0] = chk_first_redraw1(k, stored[0], before[0]);
    else
      before = chk_first_redraw2(k, stored, before);
    if (redraw_obj(ctx, 2, type, num, values(before), values(at((k + 1) * da)), pen))
      remember_dr_shift(ctx, 2, type, num, cx, cy, da);
  });
  return true;
}

}  // namespace kq::graphics
