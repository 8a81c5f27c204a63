// The desktop program: the task window titled "WinKQ" with its message
// window, the UI services over Qt and the program's Context. The current
// folder at start is the program folder.
#include <QApplication>
#include <QDockWidget>
#include <QMainWindow>
#include <QMdiArea>

#include "context/context.h"
#include "platform/qt/message_window.h"
#include "platform/qt/qt_ui.h"
#include "platform/termdb/engine.h"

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

  kq::termdb::Engine db;
  kq::Context ctx;
  ctx.ui = &ui;
  ctx.db = &db;

  task.resize(1024, 720);
  task.show();
  return app.exec();
}
