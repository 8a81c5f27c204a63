// The nine draw clauses that create objects, in the table's order. Each
// checks the list, numbers the object, takes the settings, stores the entry
// and paints it; the replies of the numbering go to the current output.
#include <array>

#include "context/context.h"
#include "inference/engine.h"
#include "state/state.h"
#include "graphics/graphics.h"
#include "kb/kb.h"
#include "platform/text/run_error.h"

namespace kq::graphics {

using inference::cell;
using inference::kind;
using inference::Store;
using inference::talt;
using namespace terms::st;

// `to_relist`: the numbers of an engine list as reals; nullopt at an
// element that is no number; 1040 for an unbound list, tail or value.
std::optional<std::vector<double>> to_relist(Store& s, cell l) {
  std::vector<double> out;
  for (;;) {
    const kind k = s.kind_of(l);
    // The unbound test comes first, on the list and again on each element, so an open tail raises
    // 1040 instead of passing for the end of the list or for a wrong element.
    if (k == kind::free) throw RunError(1040);
    if (k == kind::nil) return out;
    if (k != kind::cons) return std::nullopt;
    const cell e = s.head(l);
    if (s.is_free(e)) throw RunError(1040);
    // Integers and reals may be mixed and both end up as doubles: the list 1, 2.5 gives {1.0,
    // 2.5}.
    if (s.is(e, talt::i)) {
      out.push_back(s.refint_int(s.arg(e, 0)));
    } else if (s.is(e, talt::r)) {
      out.push_back(s.refre_re(s.arg(e, 0)));
    } else {
      return std::nullopt;
    }
    l = s.tail(l);
  }
}

// Takes one element off the front of the list if it has the constructor `a`, and returns the
// argument inside it. `l` is set to the tail only after both tests pass, so successive calls read
// successive elements.
std::optional<cell> element(Store& s, cell& l, talt a) {
  if (!s.becomes_cons(l)) return std::nullopt;
  const cell e = s.head(l);
  if (!s.becomes(e, a)) return std::nullopt;
  l = s.tail(l);
  return s.arg(e, 0);
}

std::optional<cell> text_element(Store& s, cell& l) { return element(s, l, talt::s); }

namespace {

// Adds a fact under kObjects whose head is built from type, number and fields and whose body is
// "true". dr_change1 rebuilds the fields in the same order, so a new field order here has to be
// matched there.
void store(Context& ctx, std::string_view type, std::int32_t num, sterml fields) {
  kb::insert_kb(ctx, 1, kObjects,
                terms::kbentry{terms::kbentry_c{object_head(type, num, std::move(fields)), a("true")}});
}

// Demands exactly `count` numbers up to the end of the list: three numbers where two are wanted
// fail just as one does. `rest` is a copy, so the caller's position does not move; the 1040 of
// to_relist passes through.
std::optional<std::vector<double>> numbers(Store& s, cell rest, std::size_t count) {
  auto n = to_relist(s, rest);
  if (!n || n->size() != count) return std::nullopt;
  return n;
}

// A colour name element, then its value; fails for an unknown name.
std::optional<std::int32_t> colour_element(Store& s, cell& rest) {
  // The name is taken off the list before it is looked up, so after an unknown name `rest` is
  // already past it. The callers give up at that point and draw_objects starts the next clause
  // from its own arguments.
  auto name = text_element(s, rest);
  if (!name) return std::nullopt;
  return str_color(s.refstr_str(*name));
}

// The numbers are checked before inc_obj_count, so a malformed list uses up no object number and
// prints no reply. The entry holds pen size, pen colour, x and y. The result is that of the
// painting, which comes after the entry is stored.
bool dot(Context& ctx, Store& s, cell rest) {
  auto n = numbers(s, rest, 2);
  if (!n) return false;
  const std::int32_t num = inc_obj_count(ctx, "dot");
  const Pen pen = get_dr_dot_p(ctx);
  store(ctx, "dot", num, {r(pen.size), col(pen.colour), r((*n)[0]), r((*n)[1])});
  return dr_dot(ctx, (*n)[0], (*n)[1]);
}

// Same order of steps as dot, with four numbers kept in the order given. The stored entry has six
// fields: size, colour and the four numbers.
bool line(Context& ctx, Store& s, cell rest) {
  auto n = numbers(s, rest, 4);
  if (!n) return false;
  const std::int32_t num = inc_obj_count(ctx, "line");
  const Pen pen = get_dr_dot_p(ctx);
  const auto& v = *n;
  store(ctx, "line", num, {r(pen.size), col(pen.colour), r(v[0]), r(v[1]), r(v[2]), r(v[3])});
  return dr_line(ctx, v[0], v[1], v[2], v[3]);
}

// Adds one point per call. The number comes from inc_polyline_count, which is given the name, and
// not from inc_obj_count. The name is not among the stored fields; end_polyline gets from name to
// number through the polyline fact in ctx.draw.
bool polyline_point(Context& ctx, Store& s, cell rest) {
  auto name_cell = text_element(s, rest);
  if (!name_cell) return false;
  auto n = numbers(s, rest, 2);
  if (!n) return false;
  const std::string name = s.refstr_str(*name_cell);
  const std::int32_t num = inc_polyline_count(ctx, name);
  const Pen pen = get_dr_dot_p(ctx);
  store(ctx, "polyline", num, {r(pen.size), col(pen.colour), r((*n)[0]), r((*n)[1])});
  return dr_polyline(ctx, name, num, (*n)[0], (*n)[1]);
}

// Takes a name and nothing after it. No new number is drawn: the closing entry carries the number
// of the polyline fact with that name, so dr_delete1 can remove it by the same number. Without
// such a fact the clause fails and stores nothing.
bool end_polyline(Context& ctx, Store& s, cell rest) {
  auto name_cell = text_element(s, rest);
  if (!name_cell || !s.becomes_nil(rest)) return false;
  const std::string name = s.refstr_str(*name_cell);
  auto p = ctx.draw.first<polyline>([&](const polyline& x) { return x.name == name; });
  if (!p) return false;
  store(ctx, "end_polyline", p->num, {});
  dr_end_polyline(ctx, name);
  return true;
}

// The fill colour name stands before the four numbers, and an unknown name fails before a number
// is taken. The fill is stored third, after pen size and pen colour, which makes seven fields.
bool rectangle(Context& ctx, Store& s, cell rest) {
  auto fill = colour_element(s, rest);
  if (!fill) return false;
  auto n = numbers(s, rest, 4);
  if (!n) return false;
  const std::int32_t num = inc_obj_count(ctx, "rectangle");
  const Pen pen = get_dr_dot_p(ctx);
  const auto& v = *n;
  store(ctx, "rectangle", num,
        {r(pen.size), col(pen.colour), col(*fill), r(v[0]), r(v[1]), r(v[2]), r(v[3])});
  return dr_rect(ctx, *fill, v[0], v[1], v[2], v[3]);
}

// Takes the same arguments and stores the same field layout as rectangle; dr_change1 relies on
// that when it treats the two types alike.
bool ellipse(Context& ctx, Store& s, cell rest) {
  auto fill = colour_element(s, rest);
  if (!fill) return false;
  auto n = numbers(s, rest, 4);
  if (!n) return false;
  const std::int32_t num = inc_obj_count(ctx, "ellipse");
  const Pen pen = get_dr_dot_p(ctx);
  const auto& v = *n;
  store(ctx, "ellipse", num,
        {r(pen.size), col(pen.colour), col(*fill), r(v[0]), r(v[1]), r(v[2]), r(v[3])});
  return dr_ell(ctx, *fill, v[0], v[1], v[2], v[3]);
}

bool polygon_corners(Context& ctx, Store& s, cell rest) {
  auto fill = colour_element(s, rest);
  if (!fill) return false;
  auto n = to_relist(s, rest);
  // An odd or empty list fails before anything is numbered or stored.
  if (!n || n->empty() || n->size() % 2 != 0) return false;
  // One number serves the whole polygon, however many corners it has: six reals make three corners
  // under a single number.
  const std::int32_t num = inc_obj_count(ctx, "polygon");
  const Pen pen = get_dr_dot_p(ctx);
  dr_store_polygon(ctx, num, pen.size, pen.colour, *fill, *n);
  return dr_polygon(ctx, *fill, *n);
}

// "string" and "text": the window's text colours; they commit once the
// object window is found.
std::optional<ui::DrawTools> window_tools(Context& ctx) {
  auto w = object_window(ctx);
  if (!w) return std::nullopt;
  ui::Canvas* cv = ctx.ui->canvas(*w);
  // A window without a canvas yields default tools, so the object can still be stored; nullopt is
  // left for the case that there is no object window.
  return cv ? cv->draw_tools() : ui::DrawTools{};
}

bool string_object(Context& ctx, Store& s, cell rest) {
  auto text_cell = text_element(s, rest);
  if (!text_cell) return false;
  auto n = numbers(s, rest, 2);
  if (!n) return false;
  const std::int32_t num = inc_obj_count(ctx, "string");
  // The object has already been numbered here, so a missing window fails with the number used up
  // and no entry stored.
  auto tools = window_tools(ctx);
  if (!tools) return false;
  const std::string text = s.refstr_str(*text_cell);
  // The entry keeps the window's text colours of this moment in place of pen size and colour. The
  // builder is written terms::st::s because the parameter `s` hides the short name.
  store(ctx, "string", num,
        {terms::st::s(text), col(tools->text_fore), col(tools->text_back), r((*n)[0]), r((*n)[1])});
  dr_string(ctx, text, (*n)[0], (*n)[1]);
  return true;
}

// Differs from string_object in taking four numbers and in storing the alignment from get_dr_txt_p
// straight after the text.
bool text_object(Context& ctx, Store& s, cell rest) {
  auto text_cell = text_element(s, rest);
  if (!text_cell) return false;
  auto n = numbers(s, rest, 4);
  if (!n) return false;
  const std::int32_t num = inc_obj_count(ctx, "text");
  auto tools = window_tools(ctx);
  if (!tools) return false;
  const std::int32_t align = get_dr_txt_p(ctx);
  const std::string text = s.refstr_str(*text_cell);
  const auto& v = *n;
  store(ctx, "text", num,
        {terms::st::s(text), i(align), col(tools->text_fore), col(tools->text_back), r(v[0]),
         r(v[1]), r(v[2]), r(v[3])});
  dr_text(ctx, text, v[0], v[1], v[2], v[3]);
  return true;
}

// The clauses that act on stored objects recognise their word only and
// hand the rest on.
template <bool (*Entry)(Context&, inference::terml)>
bool hand_on(Context& ctx, Store&, cell rest) {
  // `rest` starts after the clause word, and Entry reads its own arguments from it. As Entry is a
  // template argument, each instance is a plain function that fits DrawClause::body.
  return Entry(ctx, rest);
}

// `body` gets the argument list without the clause word. When it returns false, draw_objects
// undoes the engine store and goes on to the next row.
struct DrawClause {
  std::string_view name;
  bool (*body)(Context&, Store&, cell rest);
};
constexpr std::array<DrawClause, 16> kClauses = {{
    {"dot", dot},
    {"line", line},
    {"polyline", polyline_point},
    {"end_polyline", end_polyline},
    {"rectangle", rectangle},
    {"ellipse", ellipse},
    {"polygon", polygon_corners},
    {"string", string_object},
    {"text", text_object},
    {"move", hand_on<dr_move>},
    {"rotate", hand_on<dr_rotate>},
    {"change", hand_on<dr_change>},
    {"delete", hand_on<dr_delete>},
    {"chk_restrict", hand_on<chk_restrict>},
    {"chk_restrict1", hand_on<chk_restrict_1>},
    {"chk_link", hand_on<chk_link>},
}};
// Repeats the names of kClauses in the same order. Nothing ties the two tables together, so a
// clause added to one must be added to the other.
constexpr std::array<std::string_view, 16> kNames = {
    "dot",  "line",   "polyline", "end_polyline", "rectangle",    "ellipse",       "polygon", "string",
    "text", "move",   "rotate",   "change", "delete", "chk_restrict", "chk_restrict1", "chk_link"};

}  // namespace

std::span<const std::string_view> draw_clause_names() { return kNames; }

// Tries the rows from the top until one matches the word and its body succeeds. The names all
// differ, so a body that fails is followed by no other body and the call ends in false.
bool draw_objects(Context& ctx, inference::terml args) {
  Store& s = ctx.inference.store();
  for (const DrawClause& c : kClauses) {
    const Store::Mark m = s.mark();
    // Each row starts again from `args`, because text_element moves `rest` past the word.
    cell rest = args;
    auto word = text_element(s, rest);
    if (word && s.refstr_str(*word) == c.name && c.body(ctx, s, rest)) return true;
    // Reached only when the row did not match or its body failed; after a success the bindings
    // stay for the caller.
    s.undo(m);
  }
  return false;
}

std::optional<std::int32_t> GraphicsDrawing::str_color1(Context& ctx, cell name, cell colour) {
  // The graphics:: prefix is needed in these forwarding members: the bare name would find the
  // member itself and call it without end.
  return graphics::str_color1(ctx, name, colour);
}
bool GraphicsDrawing::dr_clear_obj(Context& ctx) {
  graphics::dr_clear_obj(ctx);
  return true;
}
bool GraphicsDrawing::dr_set_scale(Context& ctx, std::int32_t mode, double x0, double y0,
                                   double x1, double y1) {
  // The computed scale is dropped here; the caller learns only whether there was one.
  return graphics::dr_set_scale(ctx, mode, x0, y0, x1, y1).has_value();
}
bool GraphicsDrawing::dr_set_dot(Context& ctx, double size, std::string_view colour) {
  return graphics::dr_set_dot(ctx, size, colour);
}
bool GraphicsDrawing::dr_set_string(Context& ctx, std::string_view back, std::string_view fore) {
  return graphics::dr_set_string(ctx, back, fore);
}
bool GraphicsDrawing::dr_set_text(Context& ctx, std::string_view align) {
  return graphics::dr_set_text(ctx, align);
}
bool GraphicsDrawing::dr_set_font(Context& ctx, std::int32_t size, const std::vector<int>& styles) {
  return graphics::dr_set_font(ctx, size, styles);
}
std::optional<int> GraphicsDrawing::to_fontstyle(Context& ctx, inference::term t) {
  return graphics::to_fontstyle(ctx, t);
}
bool GraphicsDrawing::draw_objects(Context& ctx, inference::terml args) {
  return graphics::draw_objects(ctx, args);
}

}  // namespace kq::graphics
