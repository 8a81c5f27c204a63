#pragma once
// The task window offscreen over a core started in a fresh folder that holds
// the default data files (the program folder), with the command bar, the
// dialogue's dialogs and the shell.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "../../support/data_folder.h"
#include "dialogue/qt/dialogs_qt.h"
#include "qt_test_app.h"
#include "shell/neighbours.h"
#include "shell/qt/task_window.h"
#include "shell/shell.h"
#include "startup/startup.h"

namespace kq::shell::qt::testing {

class TaskWindowFixture : public ::testing::Test {
 protected:
  // The folder, the core, the task window and the command bar.
  void open_window(const std::string& prefix) {
    ui::testing::app();
    old = std::filesystem::current_path();
    dir = kq::test::fresh_data_folder(prefix, KQ_DATA_OUT);
    std::filesystem::current_path(dir);
    qt_ui = std::make_unique<ui::QtUi>();
    core = std::make_unique<startup::Core>(*qt_ui, startup::Core::Deferred{});
    task = std::make_unique<TaskWindow>(*qt_ui);
    bar = std::make_unique<DialogueCommandBar>(*qt_ui, *task, core->ctx());
    core->ctx().dialogue.dialogs = &dialogs;
  }
  // The shell over them. REQUIRES: `neighbours` outlives close_window().
  void open_shell(Neighbours& neighbours) {
    shell = std::make_unique<Shell>(*core, *task, *bar, neighbours);
    task->attach(shell.get());
  }
  // Shows the window at 1024x720 and starts it.
  void start_window() {
    task->resize(1024, 720);
    task->show();
    task->start();
  }
  void close_window() {
    task->close();
    shell.reset();
    bar.reset();
    task.reset();
    core.reset();
    qt_ui.reset();
    std::filesystem::current_path(old);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }

  std::filesystem::path dir, old;
  std::unique_ptr<ui::QtUi> qt_ui;
  std::unique_ptr<startup::Core> core;
  std::unique_ptr<TaskWindow> task;
  dialogue::qt::QtDialogs dialogs;
  std::unique_ptr<DialogueCommandBar> bar;
  std::unique_ptr<Shell> shell;
};

}  // namespace kq::shell::qt::testing
