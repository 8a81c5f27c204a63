// The user scale and the mapping of user points to the object window.
#include "context/context.h"
#include "inference/engine.h"
#include "state/state.h"
#include "graphics/graphics.h"
#include "platform/text/format.h"

namespace kq::graphics {

namespace {

void message(Context& ctx, const std::string& text) {
  ctx.ui->write("\n");
  ctx.ui->write(text);
}

}  // namespace

std::optional<Factors> dr_set_scale(Context& ctx, std::int32_t mode, double x0, double y0,
                                    double x1, double y1) {
  auto w = object_window(ctx);
  if (!w) return std::nullopt;
  const rct client = ctx.ui->client_rect(*w).value_or(rct{});
  const double width = client.right, height = client.bottom;
  const double dx = x1 - x0, dy = y1 - y0;
  if (dx == 0.0 || dy == 0.0) {
    message(ctx, kScaleSame);
    return std::nullopt;
  }
  if (client.right == 0 || client.bottom == 0) {
    message(ctx, kScaleRoom);
    return std::nullopt;
  }
  Factors f;
  if (mode == 1) {
    // The window's shape chooses the side, not the rectangle asked for.
    const double k = width < height ? width / dx : height / dy;
    f = {k, k};
    message(ctx, text::format("(X0,Y0,X1,Y1) -> (%, %, %, %)", x0, y0, x0 + width / f.kx,
                              y0 + height / f.ky));
  } else {
    f = {width / dx, height / dy};
  }
  ctx.draw.remove_all<dr_scale>();
  ctx.draw.add(dr_scale{x0, y0, client.bottom, f.kx, f.ky});
  ctx.draw.remove_all<dr_scale_on>();
  return f;
}

std::optional<dr_scale> get_dr_scale(Context& ctx) {
  const auto w = object_window(ctx);
  auto s = ctx.draw.first<dr_scale>();
  if (s) {
    // The default scale is the window's own: drawing into another window
    // sets it again there. A scale the user set stays for every window.
    auto on = ctx.draw.first<dr_scale_on>();
    if (!on || !w || on->win == *w) return s;
  }
  if (!w) return std::nullopt;
  if (!dr_set_scale(ctx, 1, 0.0, 0.0, 100.0, 100.0)) return s;
  ctx.draw.add(dr_scale_on{*w});
  return ctx.draw.first<dr_scale>();
}

std::optional<DevicePoint> dr_lp_to_dp(Context& ctx, double x, double y) {
  auto s = get_dr_scale(ctx);
  if (!s) return std::nullopt;
  return DevicePoint{(x - s->x0) * s->kx, static_cast<double>(s->height) - (y - s->y0) * s->ky};
}

std::optional<std::vector<pnt>> dr_relist_to_pntlist(Context& ctx,
                                                     std::span<const double> reals) {
  if (reals.size() % 2 != 0) return std::nullopt;
  std::vector<pnt> out;
  out.reserve(reals.size() / 2);
  for (std::size_t k = 0; k < reals.size(); k += 2) {
    auto d = dr_lp_to_dp(ctx, reals[k], reals[k + 1]);
    if (!d) return std::nullopt;
    out.push_back(pnt{round_int(d->x), round_int(d->y)});
  }
  return out;
}

}  // namespace kq::graphics
