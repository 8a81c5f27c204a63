// A move shown in the graphics window: each step is painted into its
// backing image and shown while the pause pumps the events.
#include <QApplication>
#include <QMdiArea>
#include <QTest>

#include "../fixture.h"
#include "graphics/qt/graphics_window.h"

namespace kq::graphics::testing {
namespace {

QApplication& app() {
  static int argc = 1;
  static char name[] = "test_graphics_qt";
  static char* argv[] = {name, nullptr};
  static auto* a = new QApplication(argc, argv);
  return *a;
}

// A graphics window in a shown document area.
qt::GraphicsWindow* graphics_in(QMdiArea& area) {
  area.resize(600, 500);
  area.show();
  return qt::create_graphics_window(&area, "Graphics", ui::rct{10, 10, 410, 310},
                                    ui::winhandle{99},
                                    [](ui::winhandle, const ui::WinEvent&) { return true; });
}

QImage shown(qt::GraphicsWindow& w) {
  return w.client()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

TEST_F(DrawTest, MoveInTheGraphicsWindowLeavesTheOldPlaceWhite) {
  app();
  QMdiArea area;
  qt::GraphicsWindow* w = graphics_in(area);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
  ui.attach_canvas(win, &w->canvas());
  std::vector<QImage> at_pause;
  ui.on_wait([&](std::int64_t) {
    QApplication::processEvents();
    at_pause.push_back(shown(*w));
  });

  dr_set_dot(ctx, 2.0, "red");
  ASSERT_TRUE(draw({s("dot"), i(10), i(20)}));
  ASSERT_TRUE(draw({s("move"), s("dot"), i(1), i(2), i(0), i(20), i(0)}));
  QApplication::processEvents();
  const QImage end = shown(*w);
  const QRgb red = qRgb(255, 0, 0), white = qRgb(255, 255, 255);
  ASSERT_EQ(at_pause.size(), 2u);
  EXPECT_EQ(at_pause[0].pixel(30, 240), red);   // the created dot
  EXPECT_EQ(at_pause[1].pixel(30, 240), white);  // step one, shown at the next pause
  EXPECT_EQ(at_pause[1].pixel(60, 240), red);
  EXPECT_EQ(end.pixel(30, 240), white);
  EXPECT_EQ(end.pixel(60, 240), white);
  EXPECT_EQ(end.pixel(90, 240), red);
  ui.on_wait(nullptr);
}

// Pixels of the backing image that are not white.
int marked(const QImage& image) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) n += image.pixel(x, y) != qRgb(255, 255, 255);
  return n;
}

// Deleted or moved text leaves no trace, not even the smoothed edges of
// its letters: a deleted string or text leaves the image white, a moved
// string leaves as many marked pixels as it had.
TEST_F(DrawTest, DeletedAndMovedTextLeavesNoTrace) {
  app();
  QMdiArea area;
  qt::GraphicsWindow* w = graphics_in(area);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
  ui.attach_canvas(win, &w->canvas());
  struct Case {
    const char* what;
    sterml make, change;
    bool gone;
  };
  const std::vector<Case> cases = {
      {"a deleted string", {s("string"), s("Gone"), i(10), i(80)}, {s("delete"), s("string"), i(1)}, true},
      {"a deleted text", {s("text"), s("Gone away"), i(10), i(80), i(90), i(60)},
       {s("delete"), s("text"), i(1)}, true},
      {"a moved string", {s("string"), s("Gone"), i(10), i(80)},
       {s("move"), s("string"), i(2), i(1), i(0), i(40), i(0)}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(draw(c.make));
    const int drawn = marked(w->canvas().image());
    ASSERT_GT(drawn, 0);
    ASSERT_TRUE(draw(c.change));
    EXPECT_EQ(marked(w->canvas().image()), c.gone ? 0 : drawn);
  }
}

}  // namespace
}  // namespace kq::graphics::testing
