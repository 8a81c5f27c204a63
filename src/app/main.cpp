// The desktop program: the task window titled "WinKQ".
#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QMainWindow w;
  w.setWindowTitle("WinKQ");
  w.show();
  return app.exec();
}
