// The numeric plot of a graphics object and the line counter of #draw.
#include <cmath>
#include <cstdlib>

#include "context/context.h"
#include "inference/engine.h"
#include "state/state.h"
#include "graphics/graphics.h"
#include "platform/text/numbers.h"
#include "platform/text/run_error.h"

namespace kq::graphics {

namespace {

// One line of plot data: a real with blanks around it and a digit before
// any decimal point.
std::optional<double> data_value(std::string_view line) {
  std::size_t p = 0;
  while (p < line.size() && line[p] == ' ') ++p;
  for (std::size_t k = 0; k < line.size(); ++k)
    if (line[k] != ' ' && text::is_white(line[k])) return std::nullopt;
  std::size_t q = p;
  if (q < line.size() && (line[q] == '-' || line[q] == '+')) ++q;
  if (q >= line.size() || line[q] < '0' || line[q] > '9') return std::nullopt;
  double v = 0;
  try {
    if (!text::str_to_real(line, v)) return std::nullopt;
  } catch (const RunError&) {
    return std::nullopt;
  }
  return v;
}

// The axis step: from the "%-e" text of Max, the mantissa chooses 0.1, 0.5
// or 1 times the power of ten.
double axis_step(double max) {
  const std::string e = text::real_to_exp_text(max);
  const std::size_t at = e.find('E');
  if (at == std::string::npos) return 0;
  const double m = std::strtod(e.substr(0, at).c_str(), nullptr);
  const double p = std::strtod(("1" + e.substr(at)).c_str(), nullptr);
  const double f = m < 3 ? 0.1 : m < 5 ? 0.5 : 1.0;
  return f * p;
}

class Plot {
 public:
  Plot(graph_facts& g, ui::Canvas& cv) : g_(g), cv_(cv) {}

  pnt dp(double x, double y) const {
    const graph_facts::Scale& s = *g_.scale;
    return pnt{round_int((x - s.x0) / s.sx), round_int(s.bottom + (y - s.y0) / s.sy)};
  }

  void axis(bool x_axis, double xmax, double ymax) {
    const double max = x_axis ? xmax : ymax;
    const double step = axis_step(max);
    (x_axis ? g_.step_x : g_.step_y) = step;
    if (x_axis)
      cv_.line(dp(0, 0), dp(xmax, 0));
    else
      cv_.line(dp(0, 0), dp(0, ymax));
    const double d = (0.0 - (x_axis ? ymax : xmax)) * 0.02;
    if (x_axis) g_.dy = d;
    if (!(step > 0) || !std::isfinite(step)) return;
    for (double cur = 0.0; cur <= max; cur += step) {
      if (x_axis) {
        cv_.line(dp(cur, 0), dp(cur, d));
        continue;
      }
      cv_.line(dp(0, cur), dp(d, cur));
      const std::string t = text::real_to_text(cur);
      const pnt p = dp(d, cur);
      cv_.text_at(pnt{p.x - cv_.text_width(t), p.y}, t);
    }
  }

 private:
  graph_facts& g_;
  ui::Canvas& cv_;
};

}  // namespace

void put_graph(Context& ctx, std::string_view text) {
  std::vector<gr_count>& counts = ctx.graph.counts;
  counts.clear();
  std::size_t pos = 0;
  for (std::uint32_t index = 1;; ++index) {
    const std::size_t lf = text.find('\n', pos);
    if (lf == std::string_view::npos) return;
    auto v = data_value(text.substr(pos, lf - pos));
    if (!v) return;
    counts.push_back(gr_count{index, "", "1", *v});
    pos = lf + 1;
  }
}

void draw_graph(Context& ctx, winhandle w) {
  graph_facts& g = ctx.graph;
  const std::string series = "1";
  g.xmax = g.ymax = 0.0;
  g.get_max_flag = false;
  for (const gr_count& c : g.counts) {
    if (c.series != series) continue;
    g.get_max_flag = true;
    g.xmax += 1.0;
    if (c.value > g.ymax) g.ymax = c.value;
  }
  if (!g.get_max_flag) return;
  const double xmax = g.xmax, ymax = g.ymax;
  if (!(xmax > 0 && ymax > 0)) return;
  const rct r = ctx.ui->client_rect(w).value_or(rct{});
  // An empty client area (a minimised window) has no scale.
  if (r.right == 0 || r.bottom == 0) return;
  ui::Canvas* cv = ctx.ui->canvas(w);
  if (!cv) return;
  const double dx = xmax * 0.1, dy = ymax * 0.1;
  g.scale = graph_facts::Scale{dx * -2.0, (xmax + dx * 3.0) / r.right, 0.0 - dy,
                               -(ymax + dy * 2.0) / r.bottom, r.bottom};
  Plot plot(g, *cv);
  try {
    cv->set_pen(ui::Pen{1, ui::kPenSolid, 0});
    cv->set_draw_mode(ui::kCopyPen);
    plot.axis(true, xmax, ymax);
    plot.axis(false, xmax, ymax);
    cv->set_pen(ui::Pen{2, ui::kPenSolid, 0x000000FF});
    g.pnts.clear();
    g.i = 0;
    g.xnstep = 0.0;
    for (const gr_count& c : g.counts) {
      if (c.series != series) continue;
      g.i += 1;
      const double x = g.i - 1.0;
      g.pnts.push_back(plot.dp(x, c.value));
      // The label window is never recorded: the labels only move on.
      if (x >= g.xnstep) g.xnstep += g.step_x.value_or(0);
    }
    cv->polyline(g.pnts);
  } catch (const RunError&) {
    // A point beyond the device range ends the plot inside a window event;
    // what was drawn stays.
  }
}

std::int32_t get_obj_n(const Context& ctx) {
  auto n = ctx.state.main.first<state::obj_n>();
  return n ? n->value : 0;
}

std::int32_t inc_obj_n(Context& ctx) {
  const std::int32_t n = get_obj_n(ctx) + 1;
  ctx.state.main.remove_all<state::obj_n>();
  ctx.state.main.add(state::obj_n{n});
  return n;
}

}  // namespace kq::graphics
