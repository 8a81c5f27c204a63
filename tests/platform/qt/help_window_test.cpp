/*
 * Tests the geometry and the life of the help window. The parameterized cases feed plain
 * rectangles to help_window_rect, and the fixture then opens real windows on a generated HTML file
 * beside a shown main window. These tests follow one window through closing, reopening and
 * scrolling, then closing by key, then opening from inside a modal dialog's event loop.
 */
#include "platform/qt/help_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QScreen>
#include <QScrollBar>
#include <QPointer>
#include <QTest>
#include <QTextBrowser>
#include <fstream>
#include <memory>

#include "../../support/temp_dir.h"
#include "qt_test_app.h"

namespace kq::ui {
namespace {

struct RectCase {
  const char* what;
  QRect anchor, available;
  QMargins frame;
  QRect want;  // the client rectangle
};

class HelpRect : public ::testing::TestWithParam<RectCase> {};

TEST_P(HelpRect, WholeOnTheScreenCentredOnTheAnchor) {
  const RectCase& c = GetParam();
  const QRect r = help_window_rect(c.anchor, c.available, c.frame);
  EXPECT_EQ(r, c.want);
  EXPECT_TRUE(c.available.contains(r.marginsAdded(c.frame))) << c.what;
}

// The wanted numbers follow QRect's integer centre: for 1280 by 800 it is (639, 399), so x = 639 -
// 380 = 259 and y = 399 - 290 = 109. With the frame, the outer height is 608, so y = 399 - 304 +
// 24 = 119. The low anchor is held at 800 - 4 - 580 = 216.
INSTANTIATE_TEST_SUITE_P(
    Cases, HelpRect,
    ::testing::Values(
        RectCase{"centred", {0, 0, 1280, 800}, {0, 0, 1280, 800}, {}, {259, 109, 760, 580}},
        RectCase{"centred with its frame", {0, 0, 1280, 800}, {0, 0, 1280, 800}, {4, 24, 4, 4},
                 {259, 119, 760, 580}},
        RectCase{"anchor low on the screen: moved up", {30, 500, 1220, 496}, {0, 0, 1280, 800},
                 {4, 24, 4, 4}, {259, 216, 760, 580}},
        RectCase{"anchor at the right edge: moved left", {1000, 100, 600, 400}, {0, 0, 1280, 800}, {},
                 {520, 9, 760, 580}},
        RectCase{"small screen: shrunk", {0, 0, 640, 480}, {0, 20, 640, 460}, {2, 20, 2, 2},
                 {2, 40, 636, 438}}));

class HelpWindowTest : public ::testing::Test {
 protected:
  HelpWindowTest() {
    // The application must exist before the QMainWindow below is made.
    testing::app();
    std::ofstream out(path_);
    out << "<html><body><h1>Guide</h1><p>GO runs the text.</p>";
    // The many paragraphs make the text taller than the window, which gives the scrolling test a
    // range to move in.
    for (int k = 0; k < 200; ++k) out << "<p>More text " << k << "</p>";
    out << "</body></html>";
    task_ = std::make_unique<QMainWindow>();
    task_->setGeometry(100, 80, 600, 400);
    task_->show();
  }
  ~HelpWindowTest() override {
    // Closed windows may only be hidden, so the search goes by name and ignores visibility.
    // topLevelWidgets returns its own list, so deleting here does not disturb the loop.
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == kHelpWindowName) delete w;
  }
  static int open_help_windows() {
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == kHelpWindowName && w->isVisible()) ++n;
    return n;
  }
  test::TempDir tmp_;
  std::string path_ = tmp_.file("guide.hlp");
  QString file_name_ = QString::fromStdString(path_);
  std::unique_ptr<QMainWindow> task_;
};

TEST_F(HelpWindowTest, OneTopLevelWindowShowingTheFileAgainAndAgain) {
  QTextBrowser* help = show_help_window(file_name_, task_.get());
  ASSERT_NE(help, nullptr);
  EXPECT_TRUE(help->isWindow());
  EXPECT_TRUE(help->isVisible());
  EXPECT_EQ(help->windowTitle(), "WinKQ Help");
  EXPECT_TRUE(help->toPlainText().contains("GO runs the text."));
  const QRect screen = task_->screen()->availableGeometry();
  EXPECT_TRUE(screen.contains(help->frameGeometry())) << help->frameGeometry().y();
  help->close();
  QApplication::processEvents();
  // The pointer is not compared with the closed window's: a reopened window may be the same object
  // or a new one.
  QTextBrowser* again = show_help_window(file_name_, task_.get());
  EXPECT_TRUE(again->isVisible());
  // Asked for again after scrolling: the same window, at the start.
  again->verticalScrollBar()->setValue(again->verticalScrollBar()->maximum());
  ASSERT_GT(again->verticalScrollBar()->value(), 0);
  EXPECT_EQ(show_help_window(file_name_, task_.get()), again);
  EXPECT_EQ(again->verticalScrollBar()->value(), 0);
  EXPECT_EQ(open_help_windows(), 1);
}

// Esc closes the viewer, as it closes the program's other windows, with
// the focus on its text or anywhere in it.
TEST_F(HelpWindowTest, EscClosesIt) {
  // A QPointer turns null if closing deletes the window, so the check below can accept either a
  // deleted or a hidden one.
  QPointer<QTextBrowser> help = show_help_window(file_name_, task_.get());
  ASSERT_TRUE(help);
  QTest::keyClick(help, Qt::Key_Escape);
  QApplication::processEvents();
  EXPECT_TRUE(!help || !help->isVisible());
  EXPECT_EQ(open_help_windows(), 0);
}

TEST_F(HelpWindowTest, UnderAModalDialogTheWindowBelongsToIt) {
  QTextBrowser* beside = show_help_window(file_name_, task_.get());
  QDialog dialog(task_.get());
  QTextBrowser* help = nullptr;
  bool owned = false;
  // Set up before exec, which blocks until the callback rejects the dialog.
  testing::on_next_modal([&](QWidget* d) {
    help = show_help_window(file_name_, task_.get());
    owned = help->parentWidget() == d && help->isWindow() && help->isVisible();
    static_cast<QDialog*>(d)->reject();
  });
  dialog.exec();
  // The task window's help window is blocked by the dialog: another one
  // opens, the dialog's own.
  EXPECT_NE(help, beside);
  EXPECT_TRUE(owned);
}

}  // namespace
}  // namespace kq::ui
