// Showing a step: erase and draw of one figure, or the full redraw of every
// stored object; erasing an object before it is deleted.
#include <cmath>

#include "context/context.h"
#include "inference/engine.h"
#include "state/state.h"
#include "graphics/graphics.h"
#include "platform/ui/ui.h"

namespace kq::graphics {

using namespace terms::st;

namespace {

// The kinds of a value list: r real, c colour, s text, i integer.
bool kinds(const sterml& v, std::string_view k) {
  // Unequal sizes fail before any element is read, so v[n] stays in range; an empty k accepts only
  // an empty list.
  if (v.size() != k.size()) return false;
  for (std::size_t n = 0; n < k.size(); ++n) {
    const sterm& t = v[n];
    // A letter other than r, c and s falls through to the integer test, so "i" needs no case of
    // its own.
    const bool ok = k[n] == 'r'   ? t.is<terms::sterm_r>()
                    : k[n] == 'c' ? t.is<terms::sterm_col>()
                    : k[n] == 's' ? t.is<terms::sterm_s>()
                                  : t.is<terms::sterm_i>();
    if (!ok) return false;
  }
  return true;
}
// This reader and the three after it take the kind for granted; telling whether a term is of that
// kind is up to the caller, usually through kinds().
double redraw_rv(const sterm& t) { return t.as<terms::sterm_r>().value; }
std::int32_t cv(const sterm& t) { return t.as<terms::sterm_col>().colour; }
std::int32_t iv(const sterm& t) { return t.as<terms::sterm_i>().value; }
const std::string& sv(const sterm& t) { return t.as<terms::sterm_s>().text; }

// Null stands for both "no object window" and "no ui", so callers need one test and can skip the
// canvas work in either case.
ui::Canvas* window_canvas(Context& ctx) {
  auto w = object_window(ctx);
  return w && ctx.ui ? ctx.ui->canvas(*w) : nullptr;
}
// An empty back leaves the background colour as it is; the erasing paths use that, since they
// change only the text colour to white.
void set_text_colours(Context& ctx, std::int32_t fore, std::optional<std::int32_t> back) {
  if (ui::Canvas* c = window_canvas(ctx)) {
    c->set_text_colour(fore);
    if (back) c->set_back_colour(*back);
  }
}

// The pen, the text alignment and the window's text colours, put back when
// it goes.
class SavedSettings {
 public:
  // A setting that has no fact yet is saved as empty, and the destructor then leaves it absent
  // instead of inventing a value.
  explicit SavedSettings(Context& ctx)
      : ctx_(ctx), pen_(ctx.draw.first<dr_dot_p>()), txt_(ctx.draw.first<dr_txt_p>()) {
    if (ui::Canvas* c = window_canvas(ctx)) tools_ = c->draw_tools();
  }
  // Removal comes before the add, so the facts set while drawing cannot stay in front of the saved
  // one.
  ~SavedSettings() {
    ctx_.draw.remove_all<dr_dot_p>();
    if (pen_) ctx_.draw.add(*pen_);
    ctx_.draw.remove_all<dr_txt_p>();
    if (txt_) ctx_.draw.add(*txt_);
    ui::Canvas* c = window_canvas(ctx_);
    // Text colours can go back only if a canvas existed at the start and one still exists now; the
    // pen and alignment are already restored by this point.
    if (!tools_ || !c) return;
    const ui::DrawTools now = c->draw_tools();
    if (now.text_fore != tools_->text_fore) c->set_text_colour(tools_->text_fore);
    if (now.text_back != tools_->text_back) c->set_back_colour(tools_->text_back);
  }

 private:
  Context& ctx_;
  std::optional<dr_dot_p> pen_;
  std::optional<dr_txt_p> txt_;
  std::optional<ui::DrawTools> tools_;
};

// One figure in the pen (size, colour) with this fill; the values of the
// type's table.
bool figure(Context& ctx, std::string_view type, const sterml& v, std::int32_t colour,
            std::int32_t fill) {
  // The indexes follow shape_kinds(): size, colour, then the coordinates from v[2] for dot and
  // line, but from v[3] for rectangle and ellipse, where v[2] is the fill. The colour comes as a
  // parameter instead of from v[1], so an erase can pass white with the same geometry.
  if (type == "dot") {
    set_pen(ctx, {redraw_rv(v[0]), colour});
    return dr_dot(ctx, redraw_rv(v[2]), redraw_rv(v[3]));
  }
  if (type == "line") {
    set_pen(ctx, {redraw_rv(v[0]), colour});
    return dr_line(ctx, redraw_rv(v[2]), redraw_rv(v[3]), redraw_rv(v[4]), redraw_rv(v[5]));
  }
  set_pen(ctx, {redraw_rv(v[0]), colour});
  if (type == "rectangle") return dr_rect(ctx, fill, redraw_rv(v[3]), redraw_rv(v[4]), redraw_rv(v[5]), redraw_rv(v[6]));
  // Every type not named above ends here as an ellipse, so callers must first let through only
  // types that shape_kinds() knows.
  return dr_ell(ctx, fill, redraw_rv(v[3]), redraw_rv(v[4]), redraw_rv(v[5]), redraw_rv(v[6]));
}

// Gives the layout that kinds() must confirm before figure() indexes the list. Null means the type
// is not one of the four simple figures, and callers use that to go on to their other branches.
const char* shape_kinds(std::string_view type) {
  if (type == "dot") return "rcrr";
  if (type == "line") return "rcrrrr";
  if (type == "rectangle" || type == "ellipse") return "rccrrrr";
  return nullptr;
}

// The marker goes first, so that heads after this one are no longer taken for corners of the
// finished polygon.
void draw_gathered_polygon(Context& ctx) {
  ctx.draw.remove_all<skip_polygon>();
  PolygonPoints p = dr_restore_polygon(ctx);
  set_pen(ctx, {p.size, p.colour});
  dr_polygon(ctx, p.fill, p.reals);
}

// One figure of the full redraw.
bool redraw_obj3(Context& ctx, int role, int mode, const sterml& stored, std::string_view t,
                 std::int32_t n, const sterml& v) {
  // v holds the values to draw and stored those the object has now; they differ for the object
  // being changed, and only the polyline branch needs both.
  if (const char* k = shape_kinds(t)) {
    if (!kinds(v, k)) return false;
    return figure(ctx, t, v, cv(v[1]), t == "rectangle" || t == "ellipse" ? cv(v[2]) : 0);
  }
  // Only size and colour are required of v here, because its tail depends on the mode; the point
  // itself comes from stored.
  if (t == "polyline") {
    if (!kinds(stored, "rcrr") || v.size() < 2 || !v[0].is<terms::sterm_r>() ||
        !v[1].is<terms::sterm_col>())
      return false;
    const double x = redraw_rv(stored[2]), y = redraw_rv(stored[3]);
    // Both the moved forms and the plain one go through this helper. It reports failure when no
    // name is available or the drawing fails, which lets the next form be tried.
    auto add = [&](double px, double py) {
      set_pen(ctx, {redraw_rv(v[0]), cv(v[1])});
      auto name = take_polyline_name(ctx, n);
      return name && dr_polyline(ctx, *name, n, px, py);
    };
    // In mode 1 the values are an offset: a stored point (10, 20) with v[2] = 5 and v[3] = -3 is
    // drawn at (15, 17).
    if (mode == 1 && kinds(v, "rcrr") && add(x + redraw_rv(v[2]), y + redraw_rv(v[3]))) return true;
    // In mode 2 the stored point turns by a radians around (cx, cy), keeping its distance. With
    // centre (10, 5), point (12, 5), ang 0 and a = pi/2, rad is 2 and the result is (10, 7).
    if (role == 1 && mode == 2 && kinds(v, "rcrrr")) {
      const double cx = redraw_rv(v[2]), cy = redraw_rv(v[3]), a = redraw_rv(v[4]);
      const double dx = x - cx, dy = y - cy;
      const double ang = calc_ang(dx, dy), rad = std::sqrt(dx * dx + dy * dy);
      if (add(cx + rad * std::cos(ang + a), cy + rad * std::sin(ang + a))) return true;
    }
    // With no usable move the point is drawn where it is stored, so the polyline does not lose a
    // corner.
    return add(x, y);
  }
  if (t == "end_polyline") {
    if (!v.empty()) return false;
    // A number without a polyline in progress counts as success, as there is nothing to end.
    if (auto p = ctx.draw.first<polyline>([&](const polyline& x) { return x.num == n; }))
      dr_end_polyline(ctx, p->name);
    return true;
  }
  // Nothing is drawn yet. Old corners are dropped, this one becomes the first, and the
  // skip_polygon marker sends the following heads to redraw_obj4() until one does not belong to
  // polygon n.
  if (t == "polygon") {
    if (!kinds(v, "rccrr")) return false;
    ctx.draw.remove_all<polygon>();
    ctx.draw.add(polygon{redraw_rv(v[0]), cv(v[1]), cv(v[2]), redraw_rv(v[3]), redraw_rv(v[4])});
    ctx.draw.remove_all<skip_polygon>();
    ctx.draw.add(skip_polygon{n});
    return true;
  }
  if (t == "string") {
    if (!kinds(v, "sccrr")) return false;
    set_text_colours(ctx, cv(v[1]), cv(v[2]));
    return dr_string(ctx, sv(v[0]), redraw_rv(v[3]), redraw_rv(v[4]));
  }
  if (t == "text") {
    if (!kinds(v, "siccrrrr")) return false;
    // The object's own alignment replaces the current one; redraw_full() puts the user's back
    // through SavedSettings.
    ctx.draw.remove_all<dr_txt_p>();
    ctx.draw.add(dr_txt_p{iv(v[1])});
    set_text_colours(ctx, cv(v[2]), cv(v[3]));
    return dr_text(ctx, sv(v[0]), redraw_rv(v[4]), redraw_rv(v[5]), redraw_rv(v[6]), redraw_rv(v[7]));
  }
  return false;
}

// Gathers a corner of the polygon in progress; any other head draws it
// and fails.
bool redraw_obj4(Context& ctx, std::int32_t k, const std::optional<Object>& o) {
  if (o && o->type == "polygon" && o->num == k) {
    const sterml& v = o->fields;
    // Unlike the first corner, this one is added without clearing, so the corners pile up in the
    // order of the heads.
    ctx.draw.add(polygon{redraw_rv(v[0]), cv(v[1]), cv(v[2]), redraw_rv(v[3]), redraw_rv(v[4])});
    return true;
  }
  // Reached also when the head matched no object. The false result tells redraw_obj2() that the
  // current head is still to be drawn itself.
  draw_gathered_polygon(ctx);
  return false;
}

void redraw_obj2(Context& ctx, int mode, std::string_view type, std::int32_t num,
                 const sterml& after, const sterm& head) {
  // The polygon check runs before the test for an empty match, because a head without an object
  // must still close a polygon in progress.
  auto o = match_object(head);
  if (auto skip = ctx.draw.first<skip_polygon>(); skip && redraw_obj4(ctx, skip->num, o)) return;
  if (!o) return;
  // The object being changed is tried with its new values first; if they do not fit, it falls
  // through and is drawn as stored.
  if (o->type == type && o->num == num && redraw_obj3(ctx, 1, mode, o->fields, type, num, after))
    return;
  redraw_obj3(ctx, 2, mode, o->fields, o->type, o->num,
              clear_polyline_arglist(mode, o->type, o->fields));
}

}  // namespace

// Clearing before adding keeps a single pen fact, so first<dr_dot_p>() finds the new one.
void set_pen(Context& ctx, Pen pen) {
  ctx.draw.remove_all<dr_dot_p>();
  ctx.draw.add(dr_dot_p{pen.size, pen.colour});
}

// The quick way is erase and draw of the one object. If the redraw flag is set or that way reports
// failure, the whole window is drawn again.
bool redraw_obj(Context& ctx, std::int32_t mode, std::string_view type, std::int32_t num,
                const sterml& before, const sterml& after, Pen pen) {
  if (!get_redraw_flag(ctx) && redraw_obj1(ctx, mode, type, num, before, after, pen)) return true;
  return redraw_full(ctx, mode, type, num, after);
}

// Erasing means drawing the old values in white, the colour redraw_full() clears the window to,
// and then drawing the new ones. A false result makes redraw_obj() fall back to the full redraw.
bool redraw_obj1(Context& ctx, std::int32_t mode, std::string_view type, std::int32_t num,
                 const sterml& before, const sterml& after, Pen pen) {
  bool ok = false;
  if (const char* k = shape_kinds(type)) {
    // Both lists are checked before the first stroke, so a bad new value does not leave the old
    // figure half replaced.
    if (!kinds(before, k) || !kinds(after, k)) return false;
    const bool filled = type == "rectangle" || type == "ellipse";
    ok = figure(ctx, type, before, kWhite, kWhite) &&
         figure(ctx, type, after, cv(after[1]), filled ? cv(after[2]) : 0);
  } else if (type == "polyline") {
    if (mode == 2) {
      // Both angles must refer to the same centre; when it differs, the full redraw has to do the
      // work. The old list carries one more value, an integer, than the new one.
      if (!kinds(before, "rcrrri") || !kinds(after, "rcrrr") || redraw_rv(before[2]) != redraw_rv(after[2]) ||
          redraw_rv(before[3]) != redraw_rv(after[3]))
        return false;
      set_pen(ctx, {redraw_rv(before[0]), kWhite});
      dr_polyline1(ctx, 2, num, redraw_rv(before[2]), redraw_rv(before[3]), redraw_rv(before[4]), iv(before[5]));
      set_pen(ctx, {redraw_rv(after[0]), cv(after[1])});
      // The integer goes up by one from erase to draw: with 3 in before[5], the white pass gets 3
      // and the coloured pass 4.
      dr_polyline1(ctx, 2, num, redraw_rv(after[2]), redraw_rv(after[3]), redraw_rv(after[4]), iv(before[5]) + 1);
    } else {
      if (!kinds(before, "rcrr") || !kinds(after, "rcrr")) return false;
      set_pen(ctx, {redraw_rv(before[0]), kWhite});
      dr_polyline1(ctx, mode, num, redraw_rv(before[2]), redraw_rv(before[3]), 0.0, 1);
      set_pen(ctx, {redraw_rv(after[0]), cv(after[1])});
      dr_polyline1(ctx, mode, num, redraw_rv(after[2]), redraw_rv(after[3]), 0.0, 1);
    }
    // The results of dr_polyline1() are not used; having an object window is what counts as
    // success.
    ok = object_window(ctx).has_value();
  } else if (type == "string") {
    if (!kinds(before, "sccrr") || !kinds(after, "sccrr")) return false;
    if (!object_window(ctx)) return false;
    set_text_colours(ctx, kWhite, std::nullopt);
    if (!dr_string(ctx, sv(before[0]), redraw_rv(before[3]), redraw_rv(before[4]))) return false;
    set_text_colours(ctx, cv(after[1]), cv(after[2]));
    return dr_string(ctx, sv(before[0]), redraw_rv(after[3]), redraw_rv(after[4]));
  } else {
    return false;
  }
  // The figures and polylines above changed the pen, so the caller's pen is set again whether or
  // not the drawing succeeded.
  set_pen(ctx, pen);
  return ok;
}

bool redraw_full(Context& ctx, std::int32_t mode, std::string_view type, std::int32_t num,
                 const sterml& after) {
  bool drawn = false;
  {
    // The inner block ends the life of saved before del_dr_shift() runs, so pen, alignment and
    // text colours are back by then.
    SavedSettings saved(ctx);
    // A marker left from earlier would make the first head look like a corner of an old polygon.
    ctx.draw.remove_all<skip_polygon>();
    if (object_window(ctx)) {
      drawn = true;
      if (ui::Canvas* c = window_canvas(ctx)) c->clear(kWhite);
      std::vector<sterm> heads;
      // Returning false keeps the walk going to the next head. The heads are collected first so
      // that drawing, which changes facts, happens after the walk.
      dr_take_obj(ctx, [&](const sterm& h) {
        heads.push_back(h);
        return false;
      });
      for (const sterm& h : heads) redraw_obj2(ctx, mode, type, num, after, h);
    }
    // A polygon closes when a head of another kind follows it; when it is the last object, nothing
    // follows and it is drawn here.
    if (ctx.draw.has<skip_polygon>()) draw_gathered_polygon(ctx);
    ctx.draw.remove_all<polyline>();
  }
  // This runs without an object window too, while the result then stays false.
  del_dr_shift(ctx);
  return drawn;
}

bool erase_obj(Context& ctx, std::string_view type, std::int32_t num, const sterml& values,
               Pen pen) {
  // Every return below, including a failed check, passes through this object's destructor, which
  // undoes the white pen and text colour.
  SavedSettings saved(ctx);
  if (const char* k = shape_kinds(type)) {
    if (!kinds(values, k)) return false;
    return figure(ctx, type, values, kWhite, kWhite);
  }
  if (type == "polyline") {
    if (!kinds(values, "rcrr")) return false;
    set_pen(ctx, {redraw_rv(values[0]), kWhite});
    // Zero offsets and a zero angle leave the polyline in place, so the white strokes fall on the
    // lines already shown.
    dr_polyline1(ctx, 1, num, 0.0, 0.0, 0.0, 0);
    return object_window(ctx).has_value();
  }
  if (type == "string") {
    if (!kinds(values, "sccrr")) return false;
    set_text_colours(ctx, kWhite, std::nullopt);
    return dr_string(ctx, sv(values[0]), redraw_rv(values[3]), redraw_rv(values[4]));
  }
  if (type == "text") {
    if (!kinds(values, "siccrrrr")) return false;
    set_text_colours(ctx, kWhite, std::nullopt);
    return dr_text(ctx, sv(values[0]), redraw_rv(values[4]), redraw_rv(values[5]), redraw_rv(values[6]), redraw_rv(values[7]));
  }
  (void)pen;
  return false;
}

}  // namespace kq::graphics
