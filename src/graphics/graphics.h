#pragma once
// The drawing objects and the graphics window: settings and colour names,
// the user scale, the primitives that paint into the current object window
// (`obj_flag`), numbering, polylines and clearing, the nine draw clauses that
// create objects, the numeric plot and the graphics window.
//
// Every function takes the Context: its Ui (the current output for the
// replies, the object window's canvas), its knowledge base (open, REQUIRES)
// and its `draw` and `graph` members (draw_facts.h).
//
// Failure is the ordinary result (false / nullopt). Run-time errors
// (kq::RunError): 1040 for an unbound value of an engine term, 1031 for a
// device value that does not fit 32 bits, and what the knowledge base and
// the prover raise. The replies of the knowledge-base commands go to the
// current output: "\nAccepted." per fact remembered, "\nDeleted N." per
// forget.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "functions/drawing.h"
#include "state/draw_facts.h"
#include "graphics/objects.h"
#include "syntax/store.h"
#include "platform/fn_ref.h"
#include "platform/ref.h"
#include "platform/ui/canvas.h"

namespace kq {
struct Context;
}

namespace kq::graphics {

using ui::pnt;
using ui::rct;
using ui::winhandle;

inline constexpr double kPi = 3.14159;
inline constexpr std::int32_t kWhite = 0x00FFFFFF;
inline constexpr const char* kScaleSame = "Error while setting scale for drawing. X0=X1 or Y0=Y1.";
inline constexpr const char* kScaleRoom =
    "Error while setting scale for drawing. No room in the window.";
inline constexpr const char* kTitle = "Graphics";

// ---- numbers and angles -------------------------------------------------------

// Nearest integer, halves away from zero; RunError 1031 beyond int32 (NaN
// included).
std::int32_t round_int(double x);
double calc_ang(double dx, double dy);
double calc_ang1(double dy);
double calc_ang2(double dx);
std::int32_t to_natural_num(std::int32_t i);

// ---- the knowledge-base commands the drawing uses ---------------------------

// "remember" (functions::comm): stores c(Head, a("true")) at the end of
// "general"; writes "\nAccepted.".
void remember(Context& ctx, const sterm& head);
// "forget" (functions::comm): deletes every stored fact whose head matches
// `head` (variables v(...) match anything); writes "\nDeleted N.".
void forget(Context& ctx, const sterm& head);
// The first solution of a goal (an object, counter or name query) between
// the index-stack mark and cut of level 2; nullopt when none.
std::optional<sterm> first_solution(Context& ctx, const sterm& goal,
                                    FnRef<bool(const sterm&)> accept);
// Every solution, in order.
std::vector<sterm> all_solutions(Context& ctx, const sterm& goal);

// ---- settings and colour names ---------------------------------------------

struct ColourName {
  std::string_view name;
  std::int32_t value;
};
std::span<const ColourName> colour_table();
std::optional<std::int32_t> str_color(std::string_view name);
std::optional<std::string_view> str_color(std::int32_t value);
bool str_color(std::string_view name, std::int32_t value);
// #str_color's cells (the text of an s node, the value of a col node).
std::optional<std::int32_t> str_color1(Context& ctx, inference::cell name, inference::cell colour);
std::optional<std::int32_t> str_color2(Context& ctx, inference::cell name, inference::cell colour);
std::optional<std::int32_t> str_dtxtflag(std::string_view word);
std::optional<int> to_fontstyle(Context& ctx, inference::term t);

struct Pen {
  double size = 0;
  std::int32_t colour = 0;
};
// The pen; the default (0.0, black) is stored on first read.
Pen get_dr_dot_p(Context& ctx);
std::int32_t get_dr_txt_p(Context& ctx);
bool get_redraw_flag(const Context& ctx);
bool dr_set_dot(Context& ctx, double size, std::string_view colour);
bool dr_set_string(Context& ctx, std::string_view back, std::string_view fore);
bool dr_set_bcolor(Context& ctx, winhandle w, std::string_view name);
bool dr_set_fcolor(Context& ctx, winhandle w, std::string_view name);
bool dr_set_text(Context& ctx, std::string_view align);
bool dr_set_font(Context& ctx, std::int32_t size, const std::vector<int>& styles);

// The current object window (the first `obj_flag`).
std::optional<winhandle> object_window(const Context& ctx);

// ---- the user scale ---------------------------------------------------------

struct Factors {
  double kx = 0;
  double ky = 0;
};
std::optional<Factors> dr_set_scale(Context& ctx, std::int32_t mode, double x0, double y0,
                                    double x1, double y1);
// The stored scale, else the default (mode 1, 0..100) set in the object
// window; nullopt when neither can be had. A default scale is set again
// when the object window is another than the one it was set on (the stored
// one stays when that fails); a scale set by dr_set_scale stays.
std::optional<dr_scale> get_dr_scale(Context& ctx);
struct DevicePoint {
  double x = 0;
  double y = 0;
};
std::optional<DevicePoint> dr_lp_to_dp(Context& ctx, double x, double y);
std::optional<std::vector<pnt>> dr_relist_to_pntlist(Context& ctx, std::span<const double> reals);

// ---- primitives -------------------------------------------------------------

std::optional<double> dr_line_w(Context& ctx, double size);
bool dr_dot(Context& ctx, double x, double y);
bool dr_line(Context& ctx, double x0, double y0, double x1, double y1);
bool dr_rect(Context& ctx, std::int32_t fill, double x0, double y0, double x1, double y1);
bool dr_ell(Context& ctx, std::int32_t fill, double rx, double ry, double x, double y);
bool dr_polygon(Context& ctx, std::int32_t fill, std::span<const double> reals);
bool dr_string(Context& ctx, std::string_view text, double x, double y);
bool dr_text(Context& ctx, std::string_view text, double x0, double y0, double x1, double y1);
bool dr_store_polygon(Context& ctx, std::int32_t num, double size, std::int32_t colour,
                      std::int32_t fill, std::span<const double> reals);

// ---- numbering, polylines, clearing -----------------------------------------

std::int32_t inc_obj_count(Context& ctx, std::string_view type);
std::int32_t inc_polyline_count(Context& ctx, std::string_view name);
bool dr_polyline(Context& ctx, std::string_view name, std::int32_t num, double x, double y);
void dr_end_polyline(Context& ctx, std::string_view name);
void dr_polyline1(Context& ctx, std::int32_t mode, std::int32_t num, double a, double b,
                  double c, std::int32_t step);
bool dr_polyline2(Context& ctx, std::int32_t num, double x, double y);
std::optional<DevicePoint> chg_polyline_curr(Context& ctx, std::int32_t num, double x, double y);
std::optional<std::string> take_polyline_name(Context& ctx, std::int32_t num);
sterml clear_polyline_arglist(std::int32_t mode, std::string_view type, sterml attributes);
void dr_clear_obj(Context& ctx);

// The polygon scratch tables.
bool dr_put_polygon1(Context& ctx, double size, std::int32_t colour, std::int32_t fill,
                     std::span<const double> reals);
std::optional<polygon1> dr_get_polygon1(Context& ctx);
struct PolygonPoints {
  double size = 0;
  std::int32_t colour = kWhite;
  std::int32_t fill = kWhite;
  std::vector<double> reals;
};
PolygonPoints dr_restore_polygon(Context& ctx);
// The head of every clause of "draw_objects" in chain order.
bool dr_take_obj(Context& ctx, FnRef<bool(const sterm& head)> each);

// ---- engine argument lists ----------------------------------------------------

// The numbers of an engine list as reals; nullopt at an element that is no
// number; 1040 for an unbound list, tail or value.
std::optional<std::vector<double>> to_relist(inference::Store& s, inference::cell l);
// The list's next element in the form `a` (s, i, r, ...): its value cell
// (maybe unbound), `l` moved to the rest. A free list cell or element takes
// the form.
std::optional<inference::cell> element(inference::Store& s, inference::cell& l, inference::talt a);
// element(s, l, talt::s).
std::optional<inference::cell> text_element(inference::Store& s, inference::cell& l);

// ---- reading and rewriting stored objects ------------------------------------

struct Found {
  Ref ref;
  sterml values;  // the fields after the type and the number
};
// `dr_move2`: the first stored entry answering an object query.
std::optional<Found> dr_move2(Context& ctx, const sterm& query);
// Every solution of a goal with the reference of its entry.
std::vector<std::pair<sterm, Ref>> solutions_with_refs(Context& ctx, const sterm& goal);
// Replaces the fact under `ref` by c(head, a("true")) in place.
void replace_fact(Context& ctx, Ref ref, const sterm& head);
// The fact c(head, a("true")) stored in "draw_objects" right after `after`.
Ref store_fact_after(Context& ctx, Ref after, const sterm& head);
// Deletes the fact c(head, a("true")) under `ref` with its index entries,
// silently.
void remove_fact(Context& ctx, Ref ref, const sterm& head);
// "forget" without its reply line; gives the number deleted.
std::int32_t forget_silently(Context& ctx, const sterm& head);
void set_pen(Context& ctx, Pen pen);

// ---- motion ---------------------------------------------------------------------

// Pauses `seconds` (hundredths, halves away; 1031 beyond int32) while the
// events are handled at least once; RunError 0 after a user break.
void dr_wait(Context& ctx, double seconds);
// One pass of the step loop: takes one off `dr_move_n`; false (and no
// counter) once it has run out.
bool dr_move_repeat(Context& ctx);
void remember_dr_shift(Context& ctx, std::int32_t shift_type, std::string_view type,
                       std::int32_t num, double x, double y, double dang);
// Forgets the shift record ("Deleted N."); false when there is none.
bool del_dr_shift(Context& ctx);

struct XY {
  double x = 0;
  double y = 0;
};
XY chk_first_redraw1(std::int32_t k, XY stored, XY computed);
std::array<XY, 2> chk_first_redraw2(std::int32_t k, std::array<XY, 2> stored,
                                    std::array<XY, 2> computed);
XY chk_first_redraw3(std::int32_t step, XY stored, XY computed);

bool dr_move(Context& ctx, inference::terml args);
bool dr_move1(Context& ctx, std::string_view type, std::int32_t num, std::int32_t steps,
              double duration, double sx, double sy);
bool dr_rotate(Context& ctx, inference::terml args);
bool dr_rotate1(Context& ctx, std::string_view type, std::int32_t num, std::int32_t steps,
                double duration, double cx, double cy, double angle);

// ---- redraw and erase -------------------------------------------------------------

// One step shown: erase and draw while the redraw switch is off, else (or
// when that fails) the full redraw.
bool redraw_obj(Context& ctx, std::int32_t mode, std::string_view type, std::int32_t num,
                const sterml& before, const sterml& after, Pen pen);
bool redraw_obj1(Context& ctx, std::int32_t mode, std::string_view type, std::int32_t num,
                 const sterml& before, const sterml& after, Pen pen);
// The full redraw: white, every stored object in chain order (the moving
// one with `after`); forgets the shift record; pen, text alignment and
// window text colours are put back. False without an object window.
bool redraw_full(Context& ctx, std::int32_t mode, std::string_view type, std::int32_t num,
                 const sterml& after);
bool erase_obj(Context& ctx, std::string_view type, std::int32_t num, const sterml& values,
               Pen pen);

// ---- change, delete, checks -------------------------------------------------------

bool dr_change(Context& ctx, inference::terml args);
bool dr_change1(Context& ctx, std::string_view type, std::int32_t num, inference::cell rest);
// Polygon `num` made of exactly the corners `points` (X1, Y1, X2, ...):
// false, with nothing changed, for no point, an odd count or no stored
// corner.
bool dr_change2(Context& ctx, std::int32_t num, double size, std::int32_t colour,
                std::int32_t fill, const std::vector<double>& points);
bool dr_delete(Context& ctx, inference::terml args);
bool dr_delete1(Context& ctx, std::string_view type, std::int32_t num);

// Contact tests: true on contact (the collision record then replaced).
// Mover 2: the first object of the pair moves; 1: the second. 1030 for a
// non-finite intermediate value.
bool chk_restrict2(Context& ctx, std::int32_t mover, std::int32_t line, double x0, double y0,
                   double x1, double y1, std::int32_t rect, double rx0, double ry0, double rx1,
                   double ry1);
bool in_ellipse(double px, double py, double a, double b, double cx, double cy);
bool chk_restrict3(Context& ctx, std::int32_t mover, std::int32_t line, double x0, double y0,
                   double x1, double y1, std::int32_t ell, double a, double b, double cx,
                   double cy);
// True when the rectangles are apart.
bool chk_restrict4(double ax0, double ay0, double ax1, double ay1, double bx0, double by0,
                   double bx1, double by1);
bool chk_restrict6(Context& ctx, std::int32_t mover, std::int32_t rect, double x0, double y0,
                   double x1, double y1, std::int32_t ell, double a, double b, double cx,
                   double cy);
bool rem_collision(Context& ctx, std::int32_t mover, std::string_view ta, std::int32_t na,
                   std::string_view tb, std::int32_t nb);
void clear_collision(Context& ctx);
std::optional<std::int32_t> get_self(Context& ctx, std::string_view type, std::int32_t num);
bool chk_self(Context& ctx, const sterm& head, std::int32_t self_num);
// The checks: true when the object is free to go.
bool chk_restrict(Context& ctx, inference::terml args);
bool chk_restrict_1(Context& ctx, inference::terml args);
bool chk_link(Context& ctx, inference::terml args);

// ---- the draw clauses ---------------------------------------------------------

// The creating clauses ("dot" ... "text"), then "move", "rotate", "change",
// "delete", "chk_restrict", "chk_restrict1", "chk_link", tried in order on
// #draw's argument list; true when one took the call.
bool draw_objects(Context& ctx, inference::terml args);
std::span<const std::string_view> draw_clause_names();

// functions::Drawing over the above; install it in ctx.drawing.
class GraphicsDrawing final : public functions::Drawing {
 public:
  std::optional<std::int32_t> str_color1(Context& ctx, inference::cell name,
                                         inference::cell colour) override;
  bool dr_clear_obj(Context& ctx) override;
  bool dr_set_scale(Context& ctx, std::int32_t mode, double x0, double y0, double x1,
                    double y1) override;
  bool dr_set_dot(Context& ctx, double size, std::string_view colour) override;
  bool dr_set_string(Context& ctx, std::string_view back, std::string_view fore) override;
  bool dr_set_text(Context& ctx, std::string_view align) override;
  bool dr_set_font(Context& ctx, std::int32_t size, const std::vector<int>& styles) override;
  std::optional<int> to_fontstyle(Context& ctx, inference::term t) override;
  bool draw_objects(Context& ctx, inference::terml args) override;
};

// ---- the plot -------------------------------------------------------------------

// Replaces the plot data by the numbers of Text, one a line, ended by "\n";
// the first line that is not a number ends the data.
void put_graph(Context& ctx, std::string_view text);
// The plot into a window; nothing when there are no points, no value above
// 0, no canvas or an empty client area.
void draw_graph(Context& ctx, winhandle w);
std::int32_t get_obj_n(const Context& ctx);
std::int32_t inc_obj_n(Context& ctx);

// ---- the graphics window ------------------------------------------------------

// What the rectangle of a new graphics window depends on.
struct GraphRectInput {
  bool parent_maximised = false;
  bool remember = false;                // "Remember windows"
  std::optional<rct> commrect, rect;    // remembered under "graphics"
  rct parent_client;
  std::optional<rct> toolbar_outer;     // the toolbar's current outer rect
  std::optional<rct> help_rect;         // remembered under "help"
};
// `outer_to_client` converts case 4's outer rectangle.
std::optional<rct> calc_graph_rect(const GraphRectInput& in, FnRef<rct(const rct&)> outer_to_client);
std::optional<rct> calc_graph_rect(Context& ctx, winhandle parent);
// Creates the window under parent; nullopt (nothing made) without a rectangle.
std::optional<winhandle> win_graph_Create(Context& ctx, winhandle parent);
// True for an event it treats.
bool win_graph_eh(Context& ctx, winhandle w, const ui::WinEvent& e);

}  // namespace kq::graphics
