/*
 * A polyline is drawn one point at a time, so the last point waits in a record in ctx.draw while
 * every point goes into the chain of stored objects. The tests follow that record when drawing
 * fails, when the objects are cleared and when dr_polyline1 draws the stored points again, shifted
 * or turned. The polygon tables get similar checks: reading them gathers the points and empties
 * them.
 */
#include "fixture.h"

namespace kq::graphics::testing {
namespace {

TEST_F(DrawTest, PolylineThatCannotBeDrawnKeepsItsRecord) {
  EXPECT_TRUE(draw({s("polyline"), s("p"), i(0), i(0)}));
  no_window();
  // Drawing fails, yet the point is stored and becomes the one from which the next line starts.
  EXPECT_FALSE(draw({s("polyline"), s("p"), i(10), i(0)}));
  win = open_window(400, 300);
  take_messages();
  EXPECT_TRUE(draw({s("polyline"), s("p"), i(20), i(0)}));
  // Same number, no new counter (only the default scale, set again for the
  // new window): the line goes on from the stored point.
  EXPECT_EQ(take_messages(), "\n(X0,Y0,X1,Y1) -> (0, 0, 133.3333333, 100)");
  EXPECT_EQ(calls().back(), "line 30 300 60 300");
  EXPECT_EQ(chain(kObjects).size(), 3u);
}

TEST_F(DrawTest, ClearingForgetsObjectsCountersAndNamesThenRenumbers) {
  draw({s("dot"), i(1), i(1)});
  draw({s("polygon"), s("red"), i(0), i(0), i(1), i(0), i(1), i(1)});
  draw({s("polyline"), s("p"), i(0), i(0)});
  take_messages();
  dr_clear_obj(ctx);
  EXPECT_EQ(take_messages(),
            "\nDeleted 1.\nDeleted 1.\nDeleted 1.\nDeleted 1.\nDeleted 1."
            "\nDeleted 1.\nDeleted 1.\nDeleted 1.\nDeleted 1.");
  EXPECT_TRUE(chain(kObjects).empty());
  EXPECT_TRUE(chain(kGeneral).empty());
  // The unfinished polyline keeps its record; the screen is untouched.
  EXPECT_EQ(ctx.draw.count<polyline>(), 1u);
  ui.recording(win)->clear_log();
  dr_clear_obj(ctx);
  EXPECT_EQ(take_messages(), "");
  EXPECT_TRUE(calls().empty());
  draw({s("dot"), i(1), i(1)});
  // The counters went with the objects, so numbering starts again at 1.
  EXPECT_EQ(chain(kObjects)[0], R"(c("pred",[pred("object",[s("dot"),i(1),r(0),col(0),r(1),r(1)])]))");
}

TEST_F(DrawTest, RedrawOfAStoredPolyline) {
  // One pixel for each unit with y measured up from 100, so that the expected numbers can be read
  // directly: (15, 5) becomes 15 95.
  ctx.draw.add(dr_scale{0, 0, 100, 1, 1});
  draw({s("polyline"), s("p"), i(10), i(0)});
  draw({s("polyline"), s("p"), i(20), i(0)});
  draw({s("end_polyline"), s("p")});
  ui.recording(win)->clear_log();
  // Shifted.
  dr_polyline1(ctx, 1, 1, 5, 5, 0, 0);
  EXPECT_EQ(take_calls(), (std::vector<std::string>{"pen 1 0 0x00000000", "brush 2 0x00000000",
                                                    "ellipse 15 95 15 95", "pen 1 0 0x00000000",
                                                    "line 15 95 25 95"}));
  EXPECT_EQ(ctx.draw.count<polyline>(), 0u);
  // Turned a quarter about (10, 0); step 0 draws the stored points.
  dr_polyline1(ctx, 2, 1, 10, 0, kPi / 2, 1);
  auto c = take_calls();
  EXPECT_EQ(c[2], "ellipse 10 100 10 100");
  EXPECT_EQ(c[4], "line 10 100 10 90");
  dr_polyline1(ctx, 2, 1, 10, 0, kPi / 2, 0);
  EXPECT_EQ(take_calls()[4], "line 10 100 20 100");
  // Another mode only drops the record.
  ctx.draw.add(polyline{"", 1, 0, 0, 1, 1});
  dr_polyline1(ctx, 3, 1, 0, 0, 0, 0);
  EXPECT_TRUE(calls().empty());
  EXPECT_EQ(ctx.draw.count<polyline>(), 0u);
}

TEST_F(DrawTest, PolylineNamesByNumber) {
  draw({s("polyline"), s("road"), i(0), i(0)});
  EXPECT_EQ(take_polyline_name(ctx, 1), "road");
  EXPECT_EQ(take_polyline_name(ctx, 2), std::nullopt);
  forget(ctx, pred_head("polyline", {s("road"), i(1)}));
  EXPECT_EQ(take_polyline_name(ctx, 1), std::nullopt);
}

TEST(PolylineArgs, OnlyAMovedPolylinePointLosesItsPlace) {
  const sterml point = {r(1), col(2), r(3), r(4)};
  // In mode 1 the last two of four fields, the coordinates, become 0, while size and colour are
  // kept. A list of another length comes back unchanged.
  EXPECT_EQ(clear_polyline_arglist(1, "polyline", point), (sterml{r(1), col(2), r(0), r(0)}));
  EXPECT_EQ(clear_polyline_arglist(2, "polyline", point), point);
  EXPECT_EQ(clear_polyline_arglist(1, "dot", point), point);
  EXPECT_EQ(clear_polyline_arglist(1, "polyline", {r(1), col(2), r(3)}), (sterml{r(1), col(2), r(3)}));
}

TEST_F(DrawTest, PolygonScratchTables) {
  PolygonPoints empty = dr_restore_polygon(ctx);
  EXPECT_EQ(empty.size, 0.0);
  EXPECT_EQ(empty.colour, kWhite);
  EXPECT_EQ(empty.fill, kWhite);
  EXPECT_TRUE(empty.reals.empty());
  ctx.draw.add(polygon{2, 3, 4, 1, 2});
  ctx.draw.add(polygon{9, 9, 9, 3, 4});
  // Size and colours are taken from the first record; the second adds only its pair, so its 9s do
  // not appear.
  PolygonPoints p = dr_restore_polygon(ctx);
  EXPECT_EQ(p.size, 2.0);
  EXPECT_EQ(p.reals, (std::vector<double>{1, 2, 3, 4}));
  EXPECT_EQ(ctx.draw.count<polygon>(), 0u);
  const double five[] = {1, 2, 3, 4, 5};
  // The two whole pairs are stored before the odd fifth number makes the call fail. They come back
  // in the order they were put, each read removing its record, until nothing is left.
  EXPECT_FALSE(dr_put_polygon1(ctx, 1, 2, 3, five));
  EXPECT_EQ(dr_get_polygon1(ctx)->x, 1);
  EXPECT_EQ(dr_get_polygon1(ctx)->x, 3);
  EXPECT_FALSE(dr_get_polygon1(ctx));
}

}  // namespace
}  // namespace kq::graphics::testing
