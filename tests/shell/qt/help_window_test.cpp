// Help > Contents (Ctrl+F1) opens the help viewer whole on the screen,
// centred on the task window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QScreen>
#include <QTextBrowser>
#include <cstdlib>
#include <memory>

#include "platform/qt/help_window.h"
#include "qt_test_app.h"
#include "shell/qt/task_window.h"

namespace kq::shell::qt {
namespace {

TEST(HelpContents, OpensWholeOnTheScreenCentredOnTheTaskWindow) {
  ui::testing::app();
  ui::QtUi qt_ui;
  TaskWindow task(qt_ui);
  const QRect screen = task.screen()->availableGeometry();
  // Low on the screen, as after the window was moved down.
  task.setGeometry(screen.left() + 40, screen.top() + screen.height() / 2, 500, screen.height() / 2 - 40);
  task.show();
  task.show_help(std::string(KQ_DATA_OUT) + "/vormak.hlp");
  QTextBrowser* help = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == ui::kHelpWindowName) help = qobject_cast<QTextBrowser*>(w);
  ASSERT_NE(help, nullptr);
  EXPECT_TRUE(help->isVisible());
  EXPECT_TRUE(screen.contains(help->frameGeometry()));
  EXPECT_EQ(help->windowTitle(), "WinKQ Help");
  EXPECT_TRUE(help->toPlainText().contains("user's guide"));
  // Centred on the task window as far as the screen allows: off centre
  // only where it stands against the screen's edge.
  const QRect f = help->frameGeometry();
  const QPoint d = f.center() - task.frameGeometry().center();
  EXPECT_TRUE(std::abs(d.x()) <= 1 || (d.x() > 0 ? f.left() == screen.left() : f.right() == screen.right()))
      << d.x();
  EXPECT_TRUE(std::abs(d.y()) <= 1 || (d.y() > 0 ? f.top() == screen.top() : f.bottom() == screen.bottom()))
      << d.y();
  delete help;
}

}  // namespace
}  // namespace kq::shell::qt
