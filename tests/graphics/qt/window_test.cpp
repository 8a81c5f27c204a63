// The graphics window offscreen: its client area shows what a call log
// replayed onto a QtCanvas image shows, and keeps it through a resize.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <QTest>
#include <memory>

#include "graphics/qt/graphics_window.h"
#include "graphics/qt/qt_canvas.h"
#include "platform/qt/qt_ui.h"

namespace kq::graphics::qt {
namespace {

QApplication& window_app() {
  // QApplication keeps a reference to argc and uses argv for as long as it lives, so neither may
  // be a plain local variable.
  static int argc = 1;
  static char name[] = "test_graphics_qt";
  static char* argv[] = {name, nullptr};
  // Kept to the end of the process: Qt is not torn down by static
  // destructors.
  static auto* a = new QApplication(argc, argv);
  return *a;
}

std::vector<std::string> picture() {
  // The recorder turns each call into a log line, which replay() can then perform on another
  // canvas. Pen, brush and text settings last until they are changed, so their order among the
  // shapes matters: the red pen set first also draws the ellipse, the line and the polygon.
  ui::RecordingCanvas rec;
  rec.set_pen(ui::Pen{3, ui::kPenSolid, 0x000000FF});
  rec.set_brush(ui::Brush{ui::kBrushSolid, 0x0000FFFF});
  // The top, 150, is greater than the bottom, 40, so a rectangle with its corners swapped is
  // compared too.
  rec.rectangle(ui::rct{20, 150, 120, 40});
  rec.set_brush(ui::Brush{ui::kBrushSolid, 0x00FF0000});
  rec.ellipse(ui::rct{150, 20, 280, 120});
  rec.line(ui::pnt{0, 199}, ui::pnt{299, 0});
  rec.polygon({{200, 190}, {290, 190}, {245, 140}});
  rec.set_text_colour(0x00008000);
  rec.set_bk_mode(ui::kTransparent);
  rec.text_at(ui::pnt{10, 30}, "Graphics \xC0\xE1");
  rec.text_in(ui::rct{10, 160, 140, 200}, ui::kTextCentre, ui::kTextWordBreak, "words to wrap here");
  return rec.log();
}

// Grabs what the widget paints, not its backing image, so a fault in the painting shows up as
// well. QImage treats images of different formats as unequal, hence the conversion to one fixed
// format.
QImage shown(GraphicsWindow& w) {
  return w.client()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

TEST(GraphicsWindow, ShowsTheReplayedImageAndKeepsItThroughAResize) {
  window_app();
  QMdiArea area;
  area.resize(800, 600);
  area.show();
  std::vector<ui::WinEvent::Kind> events;
  GraphicsWindow* w = create_graphics_window(
      &area, "Graphics", ui::rct{10, 10, 310, 210}, ui::winhandle{7},
      [&](ui::winhandle h, const ui::WinEvent& e) {
        EXPECT_EQ(h.id, 7u);
        events.push_back(e.kind);
        return true;
      });
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
  EXPECT_EQ(w->windowTitle(), "Graphics");
  // The rectangle gives edges, not a width and height: 310 - 10 is 300 and 210 - 10 is 200. They
  // bound the client area, without the frame.
  EXPECT_EQ(w->client()->size(), QSize(300, 200));
  EXPECT_NE(std::find(events.begin(), events.end(), ui::WinEvent::create), events.end());

  const auto log = picture();
  ASSERT_TRUE(ui::replay(log, w->canvas()));
  w->client()->update();
  QtCanvas expected(QSize(300, 200));
  ASSERT_TRUE(ui::replay(log, expected));
  EXPECT_EQ(shown(*w), expected.image());
  // The picture is not blank.
  EXPECT_NE(expected.image(), QtCanvas(QSize(300, 200)).image());

  events.clear();
  // w->size() includes the frame. The frame keeps its thickness, so the client area grows by the
  // same 60 and 40 pixels.
  w->resize(w->size() + QSize(60, 40));
  QApplication::processEvents();
  EXPECT_EQ(w->client()->size(), QSize(360, 240));
  EXPECT_NE(std::find(events.begin(), events.end(), ui::WinEvent::size), events.end());
  const QImage after = shown(*w);
  // The old picture stays at the top left, neither scaled nor moved. Pixel (340, 230) lies beyond
  // the old 300 x 200 area in both directions and must be white.
  EXPECT_EQ(after.copy(0, 0, 300, 200), expected.image());
  EXPECT_EQ(after.pixel(340, 230), qRgb(255, 255, 255));

  events.clear();
  w->close();
  QApplication::processEvents();
  EXPECT_NE(std::find(events.begin(), events.end(), ui::WinEvent::destroy), events.end());
}

TEST(QtCanvas, ColoursAreBlueGreenRedFromTheTop) {
  // Red sits in the lowest byte and blue in the third, so 0x00FF0000 is pure blue. A conversion
  // that swapped the two would still pass the grey case but not the first two.
  EXPECT_EQ(qt_colour(0x00FF0000), QColor(0, 0, 255));
  EXPECT_EQ(qt_colour(0x000000FF), QColor(255, 0, 0));
  EXPECT_EQ(qt_colour(0x00404040), QColor(64, 64, 64));
}

}  // namespace
}  // namespace kq::graphics::qt

namespace kq::graphics::qt {
namespace {

// The desktop program's path: the core makes a document through QtUi and
// paints on the canvas Ui::canvas gives; the window shows it.
TEST(GraphicsDocuments, TheCoreMakesAndPaintsADocumentThroughQtUi) {
  window_app();
  QMdiArea area;
  area.resize(800, 600);
  ui::QtUi ui;
  GraphicsDocuments docs(&area);
  EXPECT_EQ(ui.create_document(ui.task_window(), "Graphics", ui::rct{0, 0, 10, 10}, {}).id, 0u)
      << "no documents set";
  ui.set_documents(&docs);
  area.show();
  int created = 0, destroyed = 0;
  ui::Canvas* at_create = nullptr;
  const ui::winhandle h = ui.create_document(
      ui.task_window(), "Graphics", ui::rct{20, 20, 220, 170},
      [&](ui::winhandle w, const ui::WinEvent& e) {
        // This runs before create_document has returned, so h is not yet set and the handle must
        // come from the argument. ui has to know the window by then, or canvas(w) would give no
        // canvas. The comma puts both steps under the one condition.
        if (e.kind == ui::WinEvent::create) ++created, at_create = ui.canvas(w);
        if (e.kind == ui::WinEvent::destroy) ++destroyed;
        return true;
      });
  ASSERT_NE(h.id, 0u);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
  EXPECT_EQ(created, 1);
  ui::Canvas* cv = ui.canvas(h);
  ASSERT_NE(cv, nullptr);
  EXPECT_EQ(at_create, cv) << "the canvas is reachable from the create event";
  EXPECT_EQ(ui.client_rect(h), (ui::rct{0, 0, 200, 150}));

  cv->set_brush(ui::Brush{ui::kBrushSolid, 0x000000FF});
  // With pen and brush both red, the outline cannot be told from the inside: (30, 30) is red and
  // (100, 100), outside the rectangle, stays white.
  cv->set_pen(ui::Pen{1, ui::kPenSolid, 0x000000FF});
  cv->rectangle(ui::rct{10, 10, 60, 60});
  ui.set_title(h, "Picture");
  QApplication::processEvents();  // the repaint the canvas asked for
  auto* win = qobject_cast<GraphicsWindow*>(ui.window(h));
  ASSERT_NE(win, nullptr);
  EXPECT_EQ(win->windowTitle(), "Picture");
  EXPECT_EQ(shown(*win).pixel(30, 30), qRgb(255, 0, 0));
  EXPECT_EQ(shown(*win).pixel(100, 100), qRgb(255, 255, 255));

  EXPECT_TRUE(ui.destroy_window(h));
  QApplication::processEvents();
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(ui.canvas(h), nullptr);
  // The handle is dead after the first call, so a second one reports failure and sends no further
  // destroy event that would raise the count.
  EXPECT_FALSE(ui.destroy_window(h));
}

}  // namespace
}  // namespace kq::graphics::qt
