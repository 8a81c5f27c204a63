// The desktop program: the task window "WinKQ" of the application "vormak"
// over the core shell. The current folder at start is the program folder
// and the work folder, holding the dictionary, "inf.kbo" and the other data
// files; the create event opens them in its order.
#include <QApplication>
#include <QIcon>
#include <QPainter>
#include <QPixmap>

#include "dialogue/dialogue_state.h"
#include "dialogue/qt/dialogs_qt.h"
#include "graphics/qt/graphics_window.h"
#include "import_report/report.h"
#include "platform/qt/qt_ui.h"
#include "record_ui/record_dialogs.h"
#include "shell/qt/neighbours_qt.h"
#include "shell/qt/task_window.h"
#include "shell/shell.h"
#include "startup/startup.h"

namespace {

// The program's icon, set on every window and dialog.
QIcon program_icon() {
  QPixmap pix(32, 32);
  pix.fill(Qt::transparent);
  QPainter p(&pix);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(30, 80, 160));
  p.drawRoundedRect(pix.rect(), 6, 6);
  p.setPen(Qt::white);
  QFont f = p.font();
  f.setBold(true);
  f.setPixelSize(15);
  p.setFont(f);
  p.drawText(pix.rect(), Qt::AlignCenter, "KQ");
  return QIcon(pix);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("vormak");
  QApplication::setWindowIcon(program_icon());

  kq::ui::QtUi ui;
  // The graphics windows with their canvases (Ui::create_document, Ui::canvas).
  kq::graphics::qt::GraphicsDocuments documents;
  ui.set_documents(&documents);
  kq::startup::Core core(ui, kq::startup::Core::Deferred{});
  kq::shell::qt::TaskWindow task(ui);
  documents.set_area(task.mdi_area());
  kq::dialogue::qt::QtDialogs dialogs;
  core.ctx().dialogue.dialogs = &dialogs;
  kq::shell::qt::DialogueCommandBar bar(ui, task, core.ctx());
  kq::shell::qt::QtNeighbours neighbours(ui);
  kq::shell::Shell shell(core, task, bar, neighbours);
  task.attach(&shell);
  kq::record_ui::QtRecordDialogs records(core.ctx(), ui);
  records.set_reporter([&shell](const kq::RunError& e) { shell.report(e); });
  core.ctx().records.windows = &records;
  core.ctx().records.export_rec = kq::import_report::export_rec;

  task.resize(1024, 720);
  task.show();
  task.start();
  return app.exec();
}
