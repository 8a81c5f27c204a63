#pragma once
// The drawing's memory state (not saved): `draw_facts` with the pen, the
// text alignment, the user scale, the polylines being drawn and the polygon
// scratch tables; `graph_facts` with the plot data and the working state of
// the last plot. Both are members of kq::Context; they keep the drawing's
// namespace (src/graphics works on them).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/facts/describe.h"
#include "platform/facts/fact_table.h"
#include "platform/ui/ui.h"

namespace kq::graphics {

// The pen: size in user units, colour 0x00BBGGRR.
struct dr_dot_p {
  double size = 0;
  std::int32_t colour = 0;
  KQ_TERM(dr_dot_p, "dr_dot_p", size, colour);
};
// The alignment of text objects: 2 centre, 5 left, 8 right.
struct dr_txt_p {
  std::int32_t flag = 5;
  KQ_TERM(dr_txt_p, "dr_txt_p", flag);
};
// The user scale: device x = (x - x0) * kx, y = height - (y - y0) * ky.
struct dr_scale {
  double x0 = 0;
  double y0 = 0;
  std::int32_t height = 0;
  double kx = 0;
  double ky = 0;
  KQ_TERM(dr_scale, "dr_scale", x0, y0, height, kx, ky);
};
// The window the default scale was set on (none once set_scale sets one):
// a default scale follows the object window, one the user set stays.
struct dr_scale_on {
  ui::winhandle win;
  KQ_TERM(dr_scale_on, "dr_scale_on", win);
};
// The last point of a polyline being drawn (empty name: a redraw by number).
struct polyline {
  std::string name;
  std::int32_t num = 0;
  double size = 0;
  std::int32_t colour = 0;
  double x = 0;
  double y = 0;
  KQ_TERM(polyline, "polyline", name, num, size, colour, x, y);
};
// The points of one stored polygon, and the new points of a changed one.
struct polygon {
  double size = 0;
  std::int32_t colour = 0;
  std::int32_t fill = 0;
  double x = 0;
  double y = 0;
  KQ_TERM(polygon, "polygon", size, colour, fill, x, y);
};
struct polygon1 {
  double size = 0;
  std::int32_t colour = 0;
  std::int32_t fill = 0;
  double x = 0;
  double y = 0;
  KQ_TERM(polygon1, "polygon1", size, colour, fill, x, y);
};

// The steps a motion has still to run.
struct dr_move_n {
  std::int32_t n = 0;
  KQ_TERM(dr_move_n, "dr_move_n", n);
};
// The polygon whose corners the full redraw is gathering.
struct skip_polygon {
  std::int32_t num = 0;
  KQ_TERM(skip_polygon, "skip_polygon", num);
};

struct draw_facts : facts::FactTable<dr_dot_p, dr_txt_p, dr_scale, dr_scale_on, polyline, polygon,
                                     polygon1, dr_move_n, skip_polygon> {
  KQ_FACT_TABLE_MEMBERS(draw_facts);
};

// One data point of the plot: `gr_count`(Index, Label, Series, Value).
struct gr_count {
  std::uint32_t index = 0;
  std::string label;
  std::string series;
  double value = 0;
  KQ_TERM(gr_count, "gr_count", index, label, series, value);
};

// `graph_facts`: the plot data and the working state of the last plot. The
// label window, device and printer rectangle are never recorded, so they
// are not kept.
struct graph_facts {
  std::vector<gr_count> counts;
  struct Scale {
    double x0 = 0, sx = 0, y0 = 0, sy = 0;
    std::int32_t bottom = 0;
  };
  std::optional<Scale> scale;
  std::optional<double> step_x, step_y;  // `step`("x"/"y", Step)
  std::optional<double> dy;              // the x ticks' length
  double xnstep = 0;                     // where the next label may go
  std::vector<ui::pnt> pnts;             // the device points of the plot
  double xmax = 0, ymax = 0;             // working facts of the maxima
  bool get_max_flag = false;
  std::uint32_t i = 0;
};

}  // namespace kq::graphics
