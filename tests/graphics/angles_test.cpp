/*
 * Checks vector angles, and the raising of numbers below one to 1, against exact values.
 */
#include <cmath>

#include "graphics/graphics.h"
#include <gtest/gtest.h>

namespace kq::graphics {
namespace {

TEST(CalcAng, Table) {
  struct Case {
    double dx, dy, angle;
  };
  // Half a turn is 3.14159 here, not full pi: (-1, -1) gives atan(1) + 3.14159 = 3.926988. Below
  // the positive x axis the angle stays negative.
  const Case cases[] = {
      {0, 0, 1.570795},        {0, 5, 1.570795},
      {0, -5, 4.712385},       {-0.0, -1, 4.712385},
      {-3, 0, 3.14159},        {7, 0, 0},
      {5e-101, -1, 4.712385},  {-5e-101, -1, 4.712385},
      {1, -1, -0.7853981633974483},
      {-1, -1, 3.926988163397448},
      {-1, 1, 2.3561918366025516},
      {-1e-90, 1, std::atan(-1e90) + 3.14159},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(calc_ang(c.dx, c.dy), c.angle) << c.dx << "," << c.dy;
  // A dx of -1e-90 still goes through atan, while 5e-101 counts as zero.
  EXPECT_NE(calc_ang(-1e-90, 1), calc_ang(0, 1));
}

TEST(ToNaturalNum, BelowOneGivesOne) {
  EXPECT_EQ(to_natural_num(1), 1);
  EXPECT_EQ(to_natural_num(7), 7);
  EXPECT_EQ(to_natural_num(0), 1);
  EXPECT_EQ(to_natural_num(-2147483647 - 1), 1);
}

}  // namespace
}  // namespace kq::graphics
