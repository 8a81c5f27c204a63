#include <cmath>

#include "fixture.h"

namespace kq::graphics::testing {
namespace {

struct ScaleCase {
  int w, h, mode;
  double x0, y0, x1, y1;
  double kx, ky;
  std::string message;
};

class Scale : public DrawTest, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(Scale, FactorsAndReport) {
  const ScaleCase& c = GetParam();
  open_window(c.w, c.h);
  auto f = dr_set_scale(ctx, c.mode, c.x0, c.y0, c.x1, c.y1);
  ASSERT_TRUE(f);
  EXPECT_DOUBLE_EQ(f->kx, c.kx);
  EXPECT_DOUBLE_EQ(f->ky, c.ky);
  EXPECT_EQ(ui.message_text(), c.message);
  auto s = ctx.draw.first<dr_scale>();
  EXPECT_EQ(s->height, c.h);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Scale,
    ::testing::Values(
        ScaleCase{400, 300, 1, 0, 0, 100, 100, 3, 3, "\n(X0,Y0,X1,Y1) -> (0, 0, 133.3333333, 100)"},
        ScaleCase{300, 400, 1, 0, 0, 100, 100, 3, 3, "\n(X0,Y0,X1,Y1) -> (0, 0, 100, 133.3333333)"},
        ScaleCase{200, 600, 1, 0, 0, 100, 100, 2, 2, "\n(X0,Y0,X1,Y1) -> (0, 0, 100, 300)"},
        ScaleCase{300, 300, 1, 0, 0, 100, 50, 6, 6, "\n(X0,Y0,X1,Y1) -> (0, 0, 50, 50)"},
        ScaleCase{400, 300, 0, 0, 0, 100, 50, 4, 6, ""},
        ScaleCase{400, 300, 2, 100, 0, 0, 100, -4, 3, ""}));

TEST_F(DrawTest, ScaleMessagesAndMapping) {
  EXPECT_FALSE(dr_set_scale(ctx, 1, 5, 0, 5, 10));
  EXPECT_EQ(take_messages(), std::string("\n") + kScaleSame);
  // An empty rectangle is reported before an empty window.
  open_window(0, 0);
  EXPECT_FALSE(dr_set_scale(ctx, 1, 5, 0, 5, 10));
  EXPECT_EQ(take_messages(), std::string("\n") + kScaleSame);
  EXPECT_FALSE(dr_set_scale(ctx, 1, 0, 0, 10, 10));
  EXPECT_EQ(take_messages(), std::string("\n") + kScaleRoom);
  EXPECT_FALSE(ctx.draw.has<dr_scale>());
  // The default scale: 0..100 in mode 1, reported once.
  open_window(400, 300);
  auto p = dr_lp_to_dp(ctx, 50, 50);
  ASSERT_TRUE(p);
  EXPECT_DOUBLE_EQ(p->x, 150);
  EXPECT_DOUBLE_EQ(p->y, 150);
  dr_lp_to_dp(ctx, 1, 1);
  EXPECT_EQ(take_messages(), "\n(X0,Y0,X1,Y1) -> (0, 0, 133.3333333, 100)");
  // The scale outlives the window.
  no_window();
  EXPECT_TRUE(dr_lp_to_dp(ctx, 0, 0));
  EXPECT_FALSE(dr_set_scale(ctx, 0, 0, 0, 1, 1));
}

// The default scale is the window's own: a taller window drawn into next
// gets its own (the origin on its bottom edge); a scale the user set stays
// for every window, as does the last default while no window is open.
TEST_F(DrawTest, DefaultScaleFollowsTheObjectWindow) {
  open_window(400, 100);
  auto small = dr_lp_to_dp(ctx, 0, 0);
  ASSERT_TRUE(small);
  EXPECT_DOUBLE_EQ(small->y, 100);
  take_messages();
  open_window(400, 300);
  auto tall = dr_lp_to_dp(ctx, 0, 0);
  ASSERT_TRUE(tall);
  EXPECT_DOUBLE_EQ(tall->y, 300);
  EXPECT_DOUBLE_EQ(dr_lp_to_dp(ctx, 100, 100)->y, 0);
  EXPECT_EQ(take_messages(), "\n(X0,Y0,X1,Y1) -> (0, 0, 133.3333333, 100)");
  // The same window again: no new scale, nothing written.
  dr_lp_to_dp(ctx, 5, 5);
  EXPECT_EQ(take_messages(), "");
  no_window();
  EXPECT_DOUBLE_EQ(dr_lp_to_dp(ctx, 0, 0)->y, 300);
  // A scale set with set_scale stays when the window changes.
  open_window(400, 100);
  ASSERT_TRUE(dr_set_scale(ctx, 0, 0, 0, 10, 10));
  open_window(400, 300);
  auto kept = dr_lp_to_dp(ctx, 10, 10);
  ASSERT_TRUE(kept);
  EXPECT_DOUBLE_EQ(kept->x, 400);
  EXPECT_DOUBLE_EQ(kept->y, 0);
  EXPECT_DOUBLE_EQ(dr_lp_to_dp(ctx, 0, 0)->y, 100);
}

TEST_F(DrawTest, NoScaleWithoutWindow) {
  no_window();
  EXPECT_FALSE(dr_lp_to_dp(ctx, 1, 1));
  EXPECT_FALSE(dr_line_w(ctx, 1));
}

TEST_F(DrawTest, PointListsRoundHalvesAwayFromZero) {
  ctx.draw.add(dr_scale{0, 0, 100, 1, 1});
  const double two[] = {1.5, 2.5};
  EXPECT_EQ(*dr_relist_to_pntlist(ctx, two), (std::vector<pnt>{{2, 98}}));
  const double neg[] = {-2.5, 102.5};
  EXPECT_EQ(*dr_relist_to_pntlist(ctx, neg), (std::vector<pnt>{{-3, -3}}));
  const double odd[] = {1, 2, 3};
  EXPECT_FALSE(dr_relist_to_pntlist(ctx, odd));
  EXPECT_TRUE(dr_relist_to_pntlist(ctx, std::span<const double>{})->empty());
  const double far[] = {3e9, 0};
  try {
    dr_relist_to_pntlist(ctx, far);
    ADD_FAILURE() << "no error";
  } catch (const RunError& e) {
    EXPECT_EQ(e.code(), 1031);
  }
}

TEST(Rounding, Int32RangeOrError1031) {
  EXPECT_EQ(round_int(2.5), 3);
  EXPECT_EQ(round_int(-2.5), -3);
  EXPECT_EQ(round_int(2147483647.4), 2147483647);
  EXPECT_EQ(round_int(-2147483648.0), -2147483647 - 1);
  for (double bad : {2147483647.5, -2147483648.6, 1e300, std::nan("")}) {
    try {
      round_int(bad);
      ADD_FAILURE() << bad;
    } catch (const RunError& e) {
      EXPECT_EQ(e.code(), 1031);
    }
  }
}

}  // namespace
}  // namespace kq::graphics::testing
