// Help > Contents (Ctrl+F1) opens the help viewer whole on the screen,
// centred on the task window.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QScreen>
#include <QTextBrowser>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "dialogue/dialogue_state.h"
#include "dialogue/qt/dialogs_qt.h"
#include "platform/qt/help_window.h"
#include "qt_test_app.h"
#include "shell/ids.h"
#include "shell/qt/task_window.h"
#include "shell/shell.h"
#include "startup/startup.h"

namespace kq::shell::qt {
namespace {

QTextBrowser* shown_help_window() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == ui::kHelpWindowName && w->isVisible()) return qobject_cast<QTextBrowser*>(w);
  return nullptr;
}

TEST(HelpContents, OpensWholeOnTheScreenCentredOnTheTaskWindow) {
  ui::testing::app();
  ui::QtUi qt_ui;
  TaskWindow task(qt_ui);
  const QRect screen = task.screen()->availableGeometry();
  // Low on the screen, as after the window was moved down.
  task.setGeometry(screen.left() + 40, screen.top() + screen.height() / 2, 500, screen.height() / 2 - 40);
  task.show();
  task.show_help(std::string(KQ_DATA_OUT) + "/vormak.hlp");
  QTextBrowser* help = shown_help_window();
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

// The command bar's Help opens the same viewer over the maximised task
// window, centred on it, not a window of its own at the screen's edge.
TEST(HelpContents, TheCommandBarsHelpOpensTheSameViewerCentred) {
  namespace fsys = std::filesystem;
  ui::testing::app();
  const fsys::path old = fsys::current_path();
  const fsys::path dir = fsys::temp_directory_path() / ("kq_help_bar_" + std::to_string(::getpid()));
  fsys::remove_all(dir);
  fsys::create_directories(dir);
  for (const auto& e : fsys::directory_iterator(KQ_DATA_OUT)) {
    const std::string name = e.path().filename().string();
    if (name.find("-wal") == std::string::npos && name.find("-shm") == std::string::npos)
      fsys::copy_file(e.path(), dir / name);
  }
  fsys::current_path(dir);
  {
    ui::QtUi qt_ui;
    startup::Core core(qt_ui, startup::Core::Deferred{});
    TaskWindow task(qt_ui);
    DialogueCommandBar bar(qt_ui, task, core.ctx());
    dialogue::qt::QtDialogs dialogs;
    core.ctx().dialogue.dialogs = &dialogs;
    StandInNeighbours neighbours;
    Shell shell(core, task, bar, neighbours);
    task.attach(&shell);
    task.resize(1024, 720);
    task.show();
    task.start();
    task.action(id::dialogue)->trigger();
    auto* help_button = task.findChild<QPushButton*>("kq_bar_help");
    ASSERT_NE(help_button, nullptr);
    help_button->click();
    QTextBrowser* help = shown_help_window();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isWindow());
    const QRect screen = task.screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(help->frameGeometry()));
    const QPoint d = help->frameGeometry().center() - task.frameGeometry().center();
    EXPECT_LE(std::abs(d.x()), 1);
    EXPECT_LE(std::abs(d.y()), 1);
    task.action(id::contents)->trigger();
    EXPECT_EQ(shown_help_window(), help);  // one viewer
    delete help;
    task.close();
  }
  fsys::current_path(old);
  std::error_code ec;
  fsys::remove_all(dir, ec);
}

}  // namespace
}  // namespace kq::shell::qt
