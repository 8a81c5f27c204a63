// Changing and deleting stored objects.
#include "context/context.h"
#include "inference/engine.h"
#include "state/state.h"
#include "graphics/graphics.h"
#include "inference/prove.h"
#include "kb/kb.h"

namespace kq::graphics {

using inference::cell;
using inference::Store;
using inference::talt;
using namespace terms::st;

namespace {

// Type and Num at the head of the list; 1040 when unbound.
std::optional<std::pair<std::string, std::int32_t>> type_and_num(Store& s, cell& l) {
  // element moves `l` on each time, so on success `l` stands at the first argument after the
  // number.
  auto type = element(s, l, talt::s);
  if (!type) return std::nullopt;
  auto num = element(s, l, talt::i);
  if (!num) return std::nullopt;
  return std::pair{s.refstr_str(*type), s.refint_int(*num)};
}

std::optional<std::int32_t> colour_name(Store& s, cell& l) {
  auto name = text_element(s, l);
  if (!name) return std::nullopt;
  return str_color(s.refstr_str(*name));
}

// The term must already be known to be a real; callers use it on fields of entries that
// match_object has accepted.
double edit_rv(const sterm& t) { return t.as<terms::sterm_r>().value; }

// The stored entries of a polygon or polyline that have its form.
std::vector<std::pair<Object, Ref>> points_of(Context& ctx, std::string_view type,
                                              std::int32_t num) {
  // The entries keep the order in which the search finds them. dr_change2 pairs new corners with
  // old ones by that order.
  std::vector<std::pair<Object, Ref>> out;
  for (auto& [head, ref] : solutions_with_refs(ctx, object_query(type, num))) {
    auto o = match_object(head);
    if (o && o->type == type) out.emplace_back(std::move(*o), ref);
  }
  return out;
}

}  // namespace

bool dr_change(Context& ctx, inference::terml args) {
  Store& s = ctx.inference.store();
  cell l = args;
  auto tn = type_and_num(s, l);
  return tn && dr_change1(ctx, tn->first, tn->second, l);
}

// A polygon is spread over several entries and goes to dr_change2; the other types have one entry,
// which is replaced here. All arguments are read and checked before anything stored is touched.
bool dr_change1(Context& ctx, std::string_view type, std::int32_t num, cell rest) {
  Store& s = ctx.inference.store();
  if (type == "polygon") {
    auto size = element(s, rest, talt::r);
    if (!size) return false;
    // Remembers where the two colour names start. They are skipped first so that the points are
    // read before the colours are looked up: an unbound point raises 1040 even if a colour name is
    // unknown.
    cell names = rest;
    if (!text_element(s, rest) || !text_element(s, rest)) return false;
    auto points = to_relist(s, rest);
    if (!points) return false;
    auto colour = colour_name(s, names);
    if (!colour) return false;
    auto fill = colour_name(s, names);
    if (!fill) return false;
    return dr_change2(ctx, num, s.refre_re(*size), *colour, *fill, *points);
  }
  // `count` is the number of coordinates after the colours. A line therefore gets 2 + 4 = 6
  // fields, and a filled rectangle 3 + 4 = 7.
  std::size_t count = 0;
  bool filled = false;
  if (type == "dot") {
    count = 2;
  } else if (type == "line") {
    count = 4;
  } else if (type == "rectangle" || type == "ellipse") {
    count = 4;
    filled = true;
  } else {
    // Polylines, strings and texts end here too: this clause does not change them.
    return false;
  }
  // The object is looked up before the new settings are read, so an unknown number fails first.
  // The old values are kept because the redraw needs them beside the new ones.
  auto found = dr_move2(ctx, object_query(type, num));
  if (!found || !fits_fields(*object_type(type), found->values)) return false;
  auto size = element(s, rest, talt::r);
  if (!size) return false;
  const double sz = s.refre_re(*size);
  auto colour = colour_name(s, rest);
  if (!colour) return false;
  std::optional<std::int32_t> fill;
  // The fill name is read only for filled types; for a dot or line `fill` stays empty and no field
  // is added for it below.
  if (filled && !(fill = colour_name(s, rest))) return false;
  auto numbers = to_relist(s, rest);
  if (!numbers || numbers->size() != count) return false;
  sterml now{r(sz), col(*colour)};
  if (fill) now.push_back(col(*fill));
  for (double x : *numbers) now.push_back(r(x));
  replace_fact(ctx, found->ref, object_head(type, num, now));
  const Pen pen = get_dr_dot_p(ctx);
  if (filled) return redraw_obj(ctx, 1, type, num, found->values, now, pen);
  return redraw_obj1(ctx, 1, type, num, found->values, now, pen);
}

// The polygon takes exactly the given corners, so that what is drawn is
// what a later redraw, move or contact test finds: the stored corners, in
// the order they are found, get the new points one by one in place; corners
// beyond the new points are deleted, and new points beyond the stored
// corners are stored after the last one. The whole old outline is drawn
// over in white before the new polygon is drawn.
bool dr_change2(Context& ctx, std::int32_t num, double size, std::int32_t colour,
                std::int32_t fill, const std::vector<double>& points) {
  // These facts are cleared before the points are checked, so they are gone even when the change
  // then fails.
  ctx.draw.remove_all<polygon>();
  ctx.draw.remove_all<polygon1>();
  if (points.empty() || points.size() % 2 != 0) return false;
  auto stored = points_of(ctx, "polygon", num);
  if (stored.empty()) return false;
  const std::size_t corners = points.size() / 2;
  // Corner k takes the reals at 2k and 2k + 1: corner 1 gets points[2] and points[3].
  auto corner = [&](std::size_t k) {
    return object_head("polygon", num,
                       {r(size), col(colour), col(fill), r(points[2 * k]), r(points[2 * k + 1])});
  };
  std::vector<double> old;
  for (std::size_t k = 0; k < stored.size(); ++k) {
    // Fields 0 to 4 are size, colour, fill, x and y. They come from the copy made by points_of, so
    // replacing the facts in this loop does not alter the old outline being gathered.
    const sterml& v = stored[k].first.fields;
    old.push_back(edit_rv(v[3]));
    old.push_back(edit_rv(v[4]));
    // With five stored corners and eight reals there are four new corners: k = 0 to 3 are replaced
    // and k = 4 is removed.
    if (k < corners)
      replace_fact(ctx, stored[k].second, corner(k));
    else
      remove_fact(ctx, stored[k].second, object_head("polygon", num, v));
  }
  // The loop below runs only when there are more new corners than stored ones; then none was
  // removed and the last reference still stands. With three stored and five new, it adds k = 3 and
  // 4, each after the one before.
  Ref last = stored.back().second;
  for (std::size_t k = stored.size(); k < corners; ++k) last = store_fact_after(ctx, last, corner(k));
  const Pen pen = get_dr_dot_p(ctx);
  // Uses the old pen size, not the new one, so that the white outline is as wide as the one it
  // covers.
  set_pen(ctx, {edit_rv(stored[0].first.fields[0]), kWhite});
  // The result is kept in a variable so that the new polygon is drawn and the pen put back even if
  // the erasing reports failure.
  const bool erased = dr_polygon(ctx, kWhite, old);
  set_pen(ctx, {size, colour});
  const bool drawn = dr_polygon(ctx, fill, points);
  set_pen(ctx, pen);
  return erased && drawn;
}

bool dr_delete(Context& ctx, inference::terml args) {
  Store& s = ctx.inference.store();
  cell l = args;
  auto tn = type_and_num(s, l);
  return tn && dr_delete1(ctx, tn->first, tn->second);
}

bool dr_delete1(Context& ctx, std::string_view type, std::int32_t num) {
  if (type == "polyline") {
    bool removed = false;
    // The picture is erased with the size and colour of the first matching entry; the two zeros
    // only fill the coordinate fields. If no entry fits, the erasing is skipped and the facts are
    // still removed.
    auto first = dr_move2(ctx, object_query("polyline", num));
    if (first && fits_fields(*object_type("polyline"), first->values)) {
      const sterml& v = first->values;
      erase_obj(ctx, "polyline", num, {v[0], v[1], r(0.0), r(0.0)}, get_dr_dot_p(ctx));
    }
    for (const auto& [o, ref] : points_of(ctx, "polyline", num)) {
      forget(ctx, object_head("polyline", num, o.fields));
      removed = true;
    }
    // Done without a reply and without counting as a removal: a polyline that was never ended has
    // no such entry.
    forget_silently(ctx, object_head("end_polyline", num, {}));
    if (auto name = take_polyline_name(ctx, num)) {
      forget(ctx, pred_head("polyline", {s(*name), i(num)}));
      removed = true;
    }
    // Once its points are gone the polyline is deleted, name fact or not.
    return removed;
  }
  // The corners are gathered while their facts are forgotten, since the outline can no longer be
  // read from the knowledge base afterwards. It is then painted over in white at the stored pen
  // size, and the previous pen is put back.
  if (type == "polygon") {
    auto stored = points_of(ctx, "polygon", num);
    if (stored.empty()) return false;
    std::vector<double> reals;
    for (const auto& [o, ref] : stored) {
      reals.push_back(edit_rv(o.fields[3]));
      reals.push_back(edit_rv(o.fields[4]));
      forget(ctx, object_head("polygon", num, o.fields));
    }
    const Pen pen = get_dr_dot_p(ctx);
    set_pen(ctx, {edit_rv(stored[0].first.fields[0]), kWhite});
    const bool ok = dr_polygon(ctx, kWhite, reals);
    set_pen(ctx, pen);
    return ok;
  }
  const ObjectType* t = object_type(type);
  // An end_polyline entry cannot be deleted alone; it goes together with its polyline above.
  if (!t || type == "end_polyline") return false;
  auto found = dr_move2(ctx, object_query(type, num));
  if (!found || !fits_fields(*t, found->values)) return false;
  // The head is rebuilt from the values just found, so it names this very entry. The same values
  // then tell erase_obj what to paint over.
  forget(ctx, object_head(type, num, found->values));
  return erase_obj(ctx, type, num, found->values, get_dr_dot_p(ctx));
}

}  // namespace kq::graphics
