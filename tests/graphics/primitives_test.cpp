/*
 * Checks what the drawing calls send to the canvas. A test puts a scale into ctx.draw, or leaves
 * the default one to be made, and calls the primitives. The canvas records its calls as text
 * lines, which take_calls hands over in order, so a pen or brush is checked along with the shape
 * that follows it.
 */
#include "fixture.h"

namespace kq::graphics::testing {
namespace {

TEST_F(DrawTest, LineWidthFromPenSize) {
  ctx.draw.add(dr_scale{0, 0, 300, 4, 4});
  // The width is twice the size times the factor 4, rounded with halves away from zero: 1.3 gives
  // 10.4 and so 10, 0.0625 gives 0.5 and so 1. A result of 0 becomes 1, while a negative one
  // stays.
  const std::pair<double, double> cases[] = {{0.5, 4}, {0.1, 1}, {0.0625, 1}, {0.05, 1},
                                              {0.0, 1}, {1.3, 10}, {-1, -8}};
  for (auto [size, width] : cases) EXPECT_EQ(dr_line_w(ctx, size), width) << size;
}

TEST_F(DrawTest, PrimitivesCallTheCanvasInOrder) {
  // Factor 3 and height 300 map (x, y) to (3x, 300 - 3y). The dot at (10, 20) with size 1 is
  // centred on (30, 240) with radius 3. The ellipse takes its radii 10 and 5 before its centre
  // (50, 40).
  ctx.draw.add(dr_scale{0, 0, 300, 3, 3});
  dr_set_dot(ctx, 1, "blue");
  EXPECT_TRUE(dr_dot(ctx, 10, 20));
  EXPECT_TRUE(dr_line(ctx, 0, 0, 10, 10));
  EXPECT_TRUE(dr_rect(ctx, 0x0000FFFF, 10, 10, 0, 0));
  EXPECT_TRUE(dr_ell(ctx, 0xFF, 10, 5, 50, 40));
  const double pts[] = {0, 0, 10, 0, 10, 10};
  EXPECT_TRUE(dr_polygon(ctx, 0x00FF00, pts));
  EXPECT_TRUE(dr_string(ctx, "Hi", 10, 10));
  EXPECT_TRUE(dr_text(ctx, "Long text", 0, 0, 20, 10));
  EXPECT_EQ(take_calls(), (std::vector<std::string>{
                              "pen 1 0 0x00FF0000", "brush 2 0x00FF0000", "ellipse 27 237 33 243",
                              "pen 6 0 0x00FF0000", "line 0 300 30 270",
                              // Unsorted: the first corner is the lower left.
                              "pen 6 0 0x00FF0000", "brush 2 0x0000FFFF", "rectangle 30 300 0 270",
                              "pen 6 0 0x00FF0000", "brush 2 0x000000FF", "ellipse 120 165 180 195",
                              "pen 6 0 0x00FF0000", "brush 2 0x0000FF00", "polygon 0 300 30 300 30 270",
                              "bk_mode 1", "text_at 30 270 \"Hi\"",
                              "bk_mode 1", "text_in 0 270 60 300 5 13 \"Long text\""}));
}

TEST_F(DrawTest, DefaultPenGivesOnePixelAndAZeroDot) {
  EXPECT_TRUE(dr_dot(ctx, 50, 50));
  EXPECT_TRUE(dr_line(ctx, 0, 0, 1, 0));
  auto c = take_calls();
  EXPECT_EQ(c[2], "ellipse 150 150 150 150");
  EXPECT_EQ(c[3], "pen 1 0 0x00000000");
}

TEST_F(DrawTest, WithoutWindowNothingIsPainted) {
  ctx.draw.add(dr_scale{0, 0, 300, 3, 3});
  no_window();
  EXPECT_FALSE(dr_dot(ctx, 1, 1));
  EXPECT_FALSE(dr_rect(ctx, 0, 1, 1, 2, 2));
  EXPECT_FALSE(dr_text(ctx, "t", 0, 0, 1, 1));
  const double odd[] = {1, 2, 3};
  open_window(400, 300);
  EXPECT_FALSE(dr_polygon(ctx, 0, odd));
  EXPECT_TRUE(calls().empty());
}

TEST_F(DrawTest, StorePolygonPairsThenFailsOnOddCount) {
  // The pairs (1, 2) and (3, 4) are stored before the leftover 5 makes the call fail, and they
  // stay stored.
  const double pts[] = {1, 2, 3, 4, 5};
  EXPECT_FALSE(dr_store_polygon(ctx, 7, 0.5, 0xFF, 0xFF00, pts));
  EXPECT_EQ(chain(kObjects),
            (std::vector<std::string>{
                R"(c("pred",[pred("object",[s("polygon"),i(7),r(0.5),col(255),col(65280),r(1),r(2)])]))",
                R"(c("pred",[pred("object",[s("polygon"),i(7),r(0.5),col(255),col(65280),r(3),r(4)])]))"}));
}

}  // namespace
}  // namespace kq::graphics::testing
