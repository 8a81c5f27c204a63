// The record display on Qt offscreen: a ".bmp" file drawn into a graphics
// window as object window, and a linked record in the box "Note".
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMdiArea>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include "context/context.h"
#include "graphics/qt/graphics_window.h"
#include "platform/fs/fs.h"
#include "platform/qt/qt_ui.h"
#include "platform/termdb/engine.h"
#include "platform/text/run_error.h"
#include "records/records.h"
#include "state/state.h"
#include "../../support/temp_dir.h"

namespace kq::graphics::qt {
namespace {

QApplication& display_app() {
  static int argc = 1;
  static char name[] = "test_graphics_qt";
  static char* argv[] = {name, nullptr};
  // One application for the whole program (the other tests may have made it).
  static auto* a = qApp ? qApp : new QApplication(argc, argv);
  return *a;
}

// Sets up the path from the records functions to a Qt window: ctx uses ui, ui makes its documents
// through docs, and docs puts them into area. A test gets a window from object_window(), calls a
// records function on ctx and reads the pixels back with shown().
class RecordDisplay : public ::testing::Test {
 protected:
  RecordDisplay() : docs(&area) {
    display_app();
    area.resize(700, 500);
    ui.set_documents(&docs);
    area.show();
    ctx.ui = &ui;
    ctx.db = &engine;
    // Bare names such as half.bmp are found in this folder, while the current folder of the
    // process is left as it was.
    ctx.state.main.add(state::work_dir{tmp.dir()});
  }
  ui::winhandle object_window() {
    const ui::winhandle w =
        ui.create_document(ui.task_window(), "Graphics", ui::rct{10, 10, 411, 211}, {});
    ctx.state.main.add(state::obj_flag{w});
    return w;
  }
  QImage shown(ui::winhandle w) {
    // Pending repaints are handled before the grab. A handle that belongs to no graphics window
    // gives a null image, so a comparison of sizes or pixels fails instead of crashing on a null
    // pointer.
    QApplication::processEvents();
    auto* g = qobject_cast<GraphicsWindow*>(ui.window(w));
    return g ? g->client()->grab().toImage().convertToFormat(QImage::Format_RGB32) : QImage();
  }

  // Members are built in the order of their declaration, and Qt aborts when a widget is made
  // without an application. This member must therefore stay above area; display_app() in the
  // constructor's body would come too late.
  struct App {
    App() { display_app(); }
  } app_;  // before the first widget
  QMdiArea area;
  ui::QtUi ui;
  GraphicsDocuments docs;
  termdb::Engine engine;
  Context ctx;
  test::TempDir tmp;
};

TEST_F(RecordDisplay, ABmpFileIsFittedIntoTheObjectWindow) {
  // 100 x 100: red left half, blue right half.
  QImage pic(100, 100, QImage::Format_RGB32);
  pic.fill(Qt::red);
  for (int y = 0; y < 100; ++y)
    for (int x = 50; x < 100; ++x) pic.setPixel(x, y, qRgb(0, 0, 255));
  ASSERT_TRUE(pic.save(QString::fromStdString(tmp.file("half.bmp")), "BMP"));
  const std::string before = fs::current_folder();

  const ui::winhandle w = object_window();
  ASSERT_NE(w.id, 0u);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
  EXPECT_EQ(ui.client_rect(w), (ui::rct{0, 0, 401, 201}));
  // KX = 4.02 > KY = 2.02: the height is filled, d = trunc((401 - 199) / 2) = 101.
  records::play_multimedia(ctx, "half.bmp");
  EXPECT_EQ(fs::current_folder(), before);
  // The picture is 199 pixels wide and starts at x = 101, so its colours meet near x = 200. Pixel
  // 130 lies in the red half and 270 in the blue one, while 50 and 350 fall into the margins.
  const QImage img = shown(w);
  ASSERT_EQ(img.size(), QSize(401, 201));
  EXPECT_EQ(img.pixel(50, 100), qRgb(255, 255, 255)) << "left margin";
  EXPECT_EQ(img.pixel(350, 100), qRgb(255, 255, 255)) << "right margin";
  EXPECT_EQ(img.pixel(130, 100), qRgb(255, 0, 0));
  EXPECT_EQ(img.pixel(270, 100), qRgb(0, 0, 255));
  EXPECT_EQ(img.pixel(130, 5), qRgb(255, 0, 0));
  EXPECT_EQ(ui.window(w)->windowTitle(), "Picture");

  // Fill: the picture covers the window.
  ASSERT_TRUE(records::show_picture(ctx, "half.bmp", 1));
  const QImage filled = shown(w);
  EXPECT_EQ(filled.pixel(2, 100), qRgb(255, 0, 0));
  EXPECT_EQ(filled.pixel(398, 100), qRgb(0, 0, 255));

  // A file that is no bitmap: the loader's error, nothing drawn.
  fs::write_text(tmp.file("bad.bmp"), "not a picture");
  try {
    records::show_picture(ctx, "bad.bmp", 0);
    ADD_FAILURE() << "no error";
  } catch (const RunError& e) {
    EXPECT_EQ(e.code(), ui::Ui::kErrBadPicture);
  }
  // The whole image is compared with the one before the call, so a failed load must not whiten the
  // window first.
  EXPECT_EQ(shown(w), filled);
  EXPECT_EQ(fs::current_folder(), before);

  // An empty name whitens the window.
  ASSERT_TRUE(records::show_picture(ctx, "", 0));
  EXPECT_EQ(shown(w).pixel(2, 100), qRgb(255, 255, 255));
}

// Stands in for the text window: the record text names the author in small letters, while the
// database below stores SMITH, so the link has to change the case to find the record.
struct Editor : records::RecordWindows {
  std::optional<std::string> record_text() override { return "#author: smith\n"; }
  bool dlg_template_Create(ui::winhandle) override { return false; }
  bool dlg_add_Create(ui::winhandle) override { return false; }
};

TEST_F(RecordDisplay, TheLinkedRecordShowsInTheNoteBox) {
  const std::string persons = tmp.file("persons.dba");
  ctx.state.main.add(state::exe_dir{tmp.dir()});
  ctx.state.main.add(state::db_name{persons});
  ctx.state.dbcfg.add(state::has_dic{"name"});
  ctx.state.dbcfg.add(state::db_format{3});
  records::open_db(ctx);
  ctx.state.currec.add(state::type{"person"});
  ctx.state.currec.add(state::value{"name", "SMITH"});
  ctx.state.currec.add(state::value{"born", "1900"});
  records::add_rec(ctx);
  records::close_db(ctx);
  // The settings used to build persons.dba and the record just stored are dropped, so that
  // show_link has to get the file and its field from the link fact alone.
  ctx.state.dbcfg.clear();
  ctx.state.dbcfg.add(state::link{"author", persons, "name", "up"});
  ctx.state.currec.clear();
  Editor editor;
  ctx.records.windows = &editor;
  ctx.state.main.add(state::txt_flag{ui::winhandle{99}});

  QString title, text;
  // The box is modal and holds show_link until it is closed, so the timer must be set before the
  // call. It fires inside the box's event loop, copies the title and text, and accepts the box. If
  // another widget is active, both strings stay empty and the checks below fail.
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    title = box->windowTitle();
    text = box->text();
    box->accept();
  });
  ASSERT_TRUE(records::show_link(ctx, "author"));
  EXPECT_EQ(title, "Note");
  EXPECT_EQ(text, "#name: SMITH\n#born: 1900\n");
  EXPECT_FALSE(engine.is_open(db_selector::bib1));
}

}  // namespace
}  // namespace kq::graphics::qt
