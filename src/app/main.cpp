// The desktop program: the task window titled "WinKQ" with its message
// window, the UI services over Qt and the core opened as the program opens
// it (src/startup): the current folder at start is the program folder and
// the work folder, with the dictionary, "inf.kbo" and the other data files.
#include <QApplication>
#include <QDockWidget>
#include <QMainWindow>
#include <QMdiArea>

#include <memory>
#include <string>

#include "platform/qt/message_window.h"
#include "platform/qt/qt_ui.h"
#include "platform/text/run_error.h"
#include "startup/startup.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("vormak");

  QMainWindow task;
  task.setObjectName("task_window");
  task.setWindowTitle("WinKQ");
  auto* mdi = new QMdiArea(&task);
  mdi->setObjectName("mdi_area");
  task.setCentralWidget(mdi);

  auto* dock = new QDockWidget("Messages", &task);
  dock->setObjectName("message_dock");
  dock->setFeatures(QDockWidget::NoDockWidgetFeatures);
  auto* messages = new kq::ui::MessageWindow(dock);
  dock->setWidget(messages);
  task.addDockWidget(Qt::BottomDockWidgetArea, dock);

  kq::ui::QtUi ui;
  ui.set_task_window(&task);
  ui.set_message_window(messages);

  task.resize(1024, 720);
  task.show();
  std::unique_ptr<kq::startup::Core> core;
  try {
    core = std::make_unique<kq::startup::Core>(ui);
  } catch (const kq::RunError& e) {
    ui.error(std::string("The data files of the program folder could not be opened: ") + e.what());
    return 1;
  }
  return app.exec();
}
