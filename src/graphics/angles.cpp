/*
 * Rounds reals to 32-bit integers, raising a run error when they do not fit, and turns an offset
 * into an angle in radians between -pi/2 and 3*pi/2.
 */
#include <cmath>
#include <limits>

#include "graphics/graphics.h"
#include "platform/text/run_error.h"

namespace kq::graphics {

std::int32_t round_int(double x) {
  const double r = std::round(x);  // halves away from zero
  // Written as a negation so that NaN, which fails both comparisons, also throws.
  if (!(r >= -2147483648.0 && r <= 2147483647.0)) throw RunError(1031);
  return static_cast<std::int32_t>(r);
}

double calc_ang1(double dy) { return dy >= 0 ? kPi / 2 : 1.5 * kPi; }
double calc_ang2(double dx) { return dx >= 0 ? 0.0 : kPi; }

double calc_ang(double dx, double dy) {
  if (dx == 0) return calc_ang1(dy);
  if (dy == 0) return calc_ang2(dx);
  if (std::fabs(dx) < 1e-100) return calc_ang1(dy);
  if (dx < 0) return std::atan(dy / dx) + kPi;
  return std::atan(dy / dx);
}

std::int32_t to_natural_num(std::int32_t i) { return i >= 1 ? i : 1; }

}  // namespace kq::graphics
