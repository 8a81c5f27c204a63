/*
 * Number text goes through put_graph into ctx.graph.counts, and draw_graph turns those points into
 * calls that the recording canvas of the object window logs. The plot tests therefore store first,
 * then draw, then read geometry and step sizes back from the log and from ctx.graph. The rectangle
 * tests check pure arithmetic on hand-made input. The window tests build on it with a task window,
 * toolbar, help line and command window, and follow the object-window flag and the remembered
 * rectangle through creation, resizing and closing.
 */
#include <algorithm>

#include "fixture.h"
#include "state/windows.h"

namespace kq::graphics::testing {
namespace {

std::vector<double> values(const Context& ctx) {
  std::vector<double> out;
  for (const gr_count& c : ctx.graph.counts) out.push_back(c.value);
  return out;
}

// A value counts only when its line ends in a newline, so "3" gives nothing and "3\n5" gives just
// 3. Blanks around the number and an exponent are accepted, while an empty line, a carriage return
// before the newline or a leading point ends the reading. Later lines are then ignored even if
// they are numbers.
TEST_F(DrawTest, PutGraphReadsLinesUntilTheFirstThatIsNoNumber) {
  const std::pair<std::string, std::vector<double>> cases[] = {
      {"", {}},
      {"3", {}},
      {"3\n5\n", {3, 5}},
      {"3\n5", {3}},
      {" 3 \n-2.5e1\n7", {3, -25}},
      {"1\n\n2\n", {1}},
      {"1\n2\r\n3\n", {1}},
      {"1\n.5\n", {1}},
      {"1\nx\n2\n", {1}},
  };
  for (const auto& [text, expected] : cases) {
    put_graph(ctx, text);
    EXPECT_EQ(values(ctx), expected) << text;
  }
  put_graph(ctx, "3\n5\n");
  // Indexes count from 1, so the second point in the vector carries 2.
  EXPECT_EQ(ctx.graph.counts[1].index, 2u);
  EXPECT_EQ(ctx.graph.counts[1].label, "");
  EXPECT_EQ(ctx.graph.counts[1].series, "1");
}

// The log is emptied between storing and drawing, so the result holds the calls of this plot alone
// and c[0] is its first call. Drawing goes to t.win, so a test that opens another window must
// assign it to win first.
std::vector<std::string> plot(DrawTest& t, const std::string& text) {
  put_graph(t.ctx, text);
  t.ui.recording(t.win)->clear_log();
  draw_graph(t.ctx, t.win);
  return t.calls();
}

long ticks(const std::vector<std::string>& calls, bool x_axis) {
  // Tick lines follow the axis line; x ticks go down, y ticks left.
  long n = 0;
  for (const std::string& c : calls) {
    if (c.rfind("line ", 0) != 0) continue;
    int x0, y0, x1, y1;
    std::sscanf(c.c_str(), "line %d %d %d %d", &x0, &y0, &x1, &y1);
    if (x_axis ? (x0 == x1 && y1 > y0) : (y0 == y1 && x1 < x0)) ++n;
  }
  return n;
}

TEST_F(DrawTest, PlotGeometry) {
  // Ten points: x step 1, ticks 0..10; largest value 7.3: y step 1, 0..7.
  std::string ten;
  // Each value gets its newline, the last included, since put_graph would otherwise drop the tenth
  // point.
  for (double v : {1.0, 2.0, 7.3, 4.0, 5.0, 6.0, 1.0, 2.0, 3.0, 4.0}) ten += std::to_string(v) + "\n";
  auto c = plot(*this, ten);
  EXPECT_EQ(c[0], "pen 1 0 0x00000000");
  EXPECT_EQ(c[1], "mode 13");
  EXPECT_EQ(ticks(c, true), 11);
  EXPECT_EQ(ticks(c, false), 8);
  // One label for each y tick, 0 to 7.
  EXPECT_EQ(std::count_if(c.begin(), c.end(), [](auto& l) { return l.rfind("text_at", 0) == 0; }), 8);
  EXPECT_EQ(*ctx.graph.step_x, 1);
  EXPECT_EQ(*ctx.graph.step_y, 1);
  // The origin 2/13 of the width from the left, 1/12 of the height above
  // the bottom; the red polyline through x = k - 1.
  EXPECT_EQ(c[2], "line 62 275 369 275");
  // With a width of 400 the origin is at 61.5 and the ten x units span 307.7, about 30.8 each. The
  // first point therefore lies on the origin at 62 and the second at 92. The value 1 puts the
  // first point at height 241, above the axis at 275.
  auto pen = std::find(c.begin(), c.end(), "pen 2 0 0x000000FF");
  ASSERT_NE(pen, c.end());
  EXPECT_EQ((pen + 1)->substr(0, 18), "polyline 62 241 92");
  EXPECT_EQ(ctx.graph.pnts.size(), 10u);

  // Two points: the running sum passes 2.0, so 20 x ticks.
  EXPECT_EQ(ticks(plot(*this, "1\n1\n"), true), 20);
  // One point: 11 ticks from 0 to 1.
  EXPECT_EQ(ticks(plot(*this, "1\n"), true), 11);
  // 0.25 largest: y step 0.01, 25 ticks.
  EXPECT_EQ(ticks(plot(*this, "0.25\n"), false), 25);
  std::string thirty, fifty;
  for (int k = 0; k < 30; ++k) thirty += "1\n";
  for (int k = 0; k < 50; ++k) fifty += "1\n";
  // The x step grows with the number of points: 1 for ten, 5 for thirty, 10 for fifty.
  plot(*this, thirty);
  EXPECT_EQ(*ctx.graph.step_x, 5);
  plot(*this, fifty);
  EXPECT_EQ(*ctx.graph.step_x, 10);
}

TEST_F(DrawTest, NothingToPlot) {
  EXPECT_TRUE(plot(*this, "").empty());
  // Points exist here, but none is above zero, so not even the axes are drawn.
  EXPECT_TRUE(plot(*this, "0\n-1\n").empty());
  // An empty client area skips the plot.
  win = open_window(0, 0);
  EXPECT_TRUE(plot(*this, "1\n2\n").empty());
}

TEST_F(DrawTest, APointBeyondTheDeviceRangeEndsThePlotQuietly) {
  std::vector<std::string> c;
  // Scaled to pixels, -1e12 is far outside a 32-bit int. The calls made before the conversion stay
  // in the log, but the polyline is never issued and no exception reaches the caller.
  EXPECT_NO_THROW(c = plot(*this, "1\n-1e12\n"));
  EXPECT_FALSE(c.empty());
  EXPECT_EQ(std::count_if(c.begin(), c.end(), [](auto& l) { return l.rfind("polyline", 0) == 0; }), 0);
}

TEST_F(DrawTest, LineCounter) {
  EXPECT_EQ(get_obj_n(ctx), 0);
  EXPECT_EQ(inc_obj_n(ctx), 1);
  EXPECT_EQ(inc_obj_n(ctx), 2);
  EXPECT_EQ(get_obj_n(ctx), 2);
  // An increment replaces the stored counter; a second fact beside it would leave two values to
  // read.
  EXPECT_EQ(ctx.state.main.count<state::obj_n>(), 1u);
}

TEST(GraphRect, FourCases) {
  GraphRectInput in;
  in.parent_client = rct{0, 0, 1000, 700};
  in.commrect = rct{1, 2, 3, 4};
  in.rect = rct{5, 6, 7, 8};
  in.toolbar_outer = rct{0, 0, 1000, 30};
  in.help_rect = rct{0, 680, 1000, 700};
  // Turns an outer rectangle into a client one with the margins open_window uses: 4 at the sides
  // and bottom, 23 on top.
  auto conv = [](const rct& o) { return rct{o.left + 4, o.top + 23, o.right - 4, o.bottom - 4}; };
  in.parent_maximised = true;
  in.remember = true;
  // Remembered rectangles come back as they are, without conv. A maximised parent selects
  // commrect, and a normal one selects rect.
  EXPECT_EQ(calc_graph_rect(in, conv), (rct{1, 2, 3, 4}));
  in.remember = false;
  EXPECT_EQ(calc_graph_rect(in, conv), (rct{10, 35, 490, 396}));
  in.parent_maximised = false;
  in.remember = true;
  EXPECT_EQ(calc_graph_rect(in, conv), (rct{5, 6, 7, 8}));
  in.remember = false;
  // Outer (10, 5, 490, 700 - 20 - 30 - 5) made a client rectangle.
  EXPECT_EQ(calc_graph_rect(in, conv), (rct{14, 28, 486, 641}));
  in.help_rect.reset();
  // The default place for a parent that is not maximised is worked out from the help line, so
  // without it there is no answer.
  EXPECT_EQ(calc_graph_rect(in, conv), std::nullopt);
}

// Adds the surroundings that win_graph_Create reads from the state: the toolbar and help
// rectangles for placing the window, and the command window that gets the focus.
struct WindowTest : DrawTest {
  ui::winhandle task, toolbar, help, command;
  WindowTest() {
    task = win;  // the first window made is the task window
    toolbar = ui.add_window(rct{0, 0, 800, 30}, rct{0, 0, 800, 30});
    help = ui.add_window(rct{0, 580, 800, 600}, rct{0, 580, 800, 600});
    command = ui.add_window(rct{0, 0, 10, 10}, rct{0, 0, 10, 10});
    ctx.state.screencfg.add(state::rect{"toolbar", toolbar, rct{0, 0, 800, 30}});
    ctx.state.screencfg.add(state::rect{"help", help, rct{0, 580, 800, 600}});
    ctx.state.main.add(state::comm_flag{command});
  }
};

TEST_F(WindowTest, CreateRecordsPlotsAndRemembers) {
  put_graph(ctx, "1\n2\n");
  auto g = win_graph_Create(ctx, task);
  ASSERT_TRUE(g);
  EXPECT_EQ(object_window(ctx), *g);
  EXPECT_EQ(ctx.state.main.count<state::obj_flag>(), 1u);
  EXPECT_EQ(ui.focused(), command);
  auto r = state::get_rect(ctx.state.screencfg, "graphics", "normal");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->win, *g);
  // Painted on create and again by the creator.
  auto log = ui.recording(*g)->log();
  // A plot logs "mode 13" once, which makes it a count of paintings.
  EXPECT_EQ(std::count(log.begin(), log.end(), "mode 13"), 2);

  // A repaint takes no focus; a resize remembers the new client rectangle.
  ui.set_focus(ui::winhandle{});
  EXPECT_TRUE(ui.repaint(*g));
  EXPECT_EQ(ui.focused(), ui::winhandle{});
  ui.resize(*g, rct{20, 60, 300, 260});
  EXPECT_EQ(state::get_rect(ctx.state.screencfg, "graphics", "normal")->area, (rct{20, 60, 300, 260}));
  // A menu command goes to the task window.
  ui.send_menu(*g, 42);
  ASSERT_EQ(ui.menus_sent().size(), 2u);
  EXPECT_EQ(ui.menus_sent()[1].to, task);
  EXPECT_EQ(ui.menus_sent()[1].id, 42);
  // Closing leaves no object window; the rectangle stays.
  ui.close(*g);
  EXPECT_EQ(object_window(ctx), std::nullopt);
  EXPECT_TRUE(state::get_rect(ctx.state.screencfg, "graphics", "normal"));
}

// The name under which the rectangle is kept follows the task window's state, so a place chosen
// while maximised does not replace the normal one.
TEST_F(WindowTest, MaximisedTaskWindowRemembersACommandRect) {
  ui.set_window_state(task, {ui::kStateMaximised});
  auto g = win_graph_Create(ctx, task);
  ASSERT_TRUE(g);
  EXPECT_TRUE(state::get_rect(ctx.state.screencfg, "graphics", "command"));
  EXPECT_FALSE(state::get_rect(ctx.state.screencfg, "graphics", "normal"));
}

TEST_F(WindowTest, NoRectangleNoWindow) {
  ctx.state.screencfg.remove_all<state::rect>();
  EXPECT_EQ(win_graph_Create(ctx, task), std::nullopt);
  // A failed creation must leave the old object window flagged, or later drawing would have no
  // target.
  EXPECT_EQ(object_window(ctx), win);
}

}  // namespace
}  // namespace kq::graphics::testing
