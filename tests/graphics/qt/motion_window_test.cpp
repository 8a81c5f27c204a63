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

QImage shown(qt::GraphicsWindow& w) {
  return w.client()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

TEST_F(DrawTest, MoveInTheGraphicsWindowLeavesTheOldPlaceWhite) {
  app();
  QMdiArea area;
  area.resize(600, 500);
  area.show();
  qt::GraphicsWindow* w = qt::create_graphics_window(
      &area, "Graphics", ui::rct{10, 10, 410, 310}, ui::winhandle{99},
      [](ui::winhandle, const ui::WinEvent&) { return true; });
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

}  // namespace
}  // namespace kq::graphics::testing
