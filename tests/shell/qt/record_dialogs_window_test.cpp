// The record dialogs in the task window as a person meets them, offscreen:
// the real Add, Template and Browse dialogs over the real record windows,
// driven through the menus and their buttons.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "task_window_fixture.h"
#include "qt_test_app.h"
#include "dialogue/engine_facts.h"
#include "dialogue/peer.h"
#include "dialogue/qt/dialogs_qt.h"
#include "import_report/report.h"
#include "platform/qt/cp1251.h"
#include "record_ui/record_dialogs.h"
#include "records/records.h"
#include "shell/ids.h"
#include "shell/qt/editor_window.h"
#include "shell/qt/neighbours_qt.h"
#include "shell/qt/task_window.h"
#include "shell/shell.h"
#include "startup/startup.h"
#include "state/settings.h"
#include "state/state.h"

namespace kq::shell::qt {
namespace {

namespace fsys = std::filesystem;
using ui::testing::on_next_modal;

class RecordDialogsWindow : public testing::TaskWindowFixture {
 protected:
  void SetUp() override {
    open_window("kq_record_window_");
    neighbours = std::make_unique<QtNeighbours>(*qt_ui);
    open_shell(*neighbours);
    records = std::make_unique<record_ui::QtRecordDialogs>(core->ctx(), *qt_ui);
    records->set_reporter([this](const RunError& e) { errors.push_back(e.what()); });
    ctx().records.windows = records.get();
    ctx().records.export_rec = import_report::export_rec;
    start_window();
  }
  void TearDown() override {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (qobject_cast<QDialog*>(w)) delete w;
    close_window();
  }
  Context& ctx() { return shell->ctx(); }
  std::string path(const std::string& name) const { return (dir / name).string(); }
  std::string read(const std::string& name) const {
    std::ifstream in(path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // The database "books" with its ".cfg", chosen as Open database does,
  // holding marked records of these titles.
  void books(const std::vector<std::string>& titles) {
    std::ofstream(path("books.cfg"), std::ios::binary) << "repfield(\"title\")\nrepfield(\"authors\")\n";
    ctx().state.main.remove_all<state::db_name>();
    ctx().state.main.add(state::db_name{path("books.dba")});
    state::load_cfg(ctx().state);
    records::open_db(ctx());
    for (const std::string& t : titles) {
      ctx().state.currec.clear();
      ctx().state.currec.add(state::type{"book"});
      ctx().state.currec.add(state::value{"title", t});
      ctx().state.currec.add(state::value{"authors", "Smith, J."});
      records::add_rec(ctx());
    }
    records::close_db(ctx());
    records::set_selection(ctx());
  }
  QDialog* shown(const char* caption) {
    QApplication::processEvents();
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible() && d->objectName() == caption) return d;
    return nullptr;
  }
  static void press(QWidget* d, int id) {
    QTest::mouseClick(d->findChild<QPushButton*>(QString::number(id)), Qt::LeftButton);
  }
  EditorWindow* window_of(bool object) {
    if (object) {
      auto f = ctx().state.main.first<state::obj_flag>();
      return f ? task->editor_window(f->win) : nullptr;
    }
    auto f = ctx().state.main.first<state::txt_flag>();
    return f ? task->editor_window(f->win) : nullptr;
  }
  void answer_file(const std::string& file) {
    on_next_modal([file](QWidget* w) {
      auto* dlg = qobject_cast<QFileDialog*>(w);
      if (dlg == nullptr) return static_cast<QDialog*>(w)->reject();
      dlg->selectFile(QString::fromStdString(file));
      static_cast<QDialog*>(dlg)->accept();
    });
  }
  bool enabled(int item) const { return task->action(item)->isEnabled(); }
  // Every record in the database, one term a line (also while a record
  // dialog holds it open).
  std::string stored() {
    const bool held = ctx().db->is_open(db_selector::bib);
    if (!held) records::open_db(ctx());
    std::string all;
    records::for_each_record(ctx(), [&](Ref, const records::dbrecord& r) {
      all += facts::to_text(r) + "\n";
      return false;
    });
    if (!held) records::close_db(ctx());
    return all;
  }
  bool bar_open() {
    QApplication::processEvents();
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible() && w->windowTitle() == "Command") return true;
    return ctx().state.main.has<state::commdlg_flag>();
  }
  // The editor windows in sight beside the message window.
  std::vector<std::string> editors_shown() const {
    std::vector<std::string> titles;
    for (QMdiSubWindow* s : task->mdi_area()->subWindowList())
      if (s->objectName() != "messages" && s->isVisible()) titles.push_back(s->windowTitle().toStdString());
    return titles;
  }
  // The newest line of the message window, on the screen.
  QRect newest_line() const {
    ui::MessageWindow* m = task->messages();
    QTextBlock last = m->document()->lastBlock();
    while (last.isValid() && last.text().isEmpty()) last = last.previous();
    QTextCursor c(last);
    QRect r = m->cursorRect(c);
    r.setLeft(0);
    r.setRight(m->fontMetrics().horizontalAdvance(last.text()));
    return QRect(m->viewport()->mapToGlobal(r.topLeft()), r.size());
  }
  // Nothing placed over the message window covers its newest line.
  void newest_line_in_sight(const char* when) {
    const QRect line = newest_line();
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w != task.get() && w->isVisible()) {
        EXPECT_FALSE(w->frameGeometry().intersects(line))
            << when << ": " << w->objectName().toStdString() << " over the line at y " << line.top();
      }
    QMdiArea* area = task->mdi_area();
    for (QMdiSubWindow* s : area->subWindowList()) {
      if (s->objectName() == "messages" || !s->isVisible()) continue;
      const QRect g(s->mapToGlobal(QPoint(0, 0)), s->size());
      EXPECT_FALSE(g.intersects(line)) << when << ": " << s->windowTitle().toStdString();
    }
  }

  std::unique_ptr<QtNeighbours> neighbours;
  std::unique_ptr<record_ui::QtRecordDialogs> records;
  std::vector<std::string> errors;
};

// While a record dialog holds the database open, the commands that would
// open it again are off; after a Delete in Browse the reports write the
// records as stored.
TEST_F(RecordDialogsWindow, MenusOffWhileADialogIsOpenAndReportsAfterADelete) {
  books({"Salt and pepper", "Sugar"});
  const int opening[] = {id::table_format, id::export_ascii, id::open_database, id::new_database,
                         id::add_record, id::search_edit, id::mark_all, id::import,
                         id::dialogue, id::notebook};
  task->action(id::search_edit)->trigger();
  QDialog* t = shown("Template");
  ASSERT_TRUE(t);
  for (int item : opening) EXPECT_FALSE(enabled(item)) << item << " with Template open";
  EXPECT_TRUE(enabled(id::import_settings));
  ASSERT_TRUE(window_of(false));
  window_of(false)->control().replace_all("#title: salt*\n");
  press(t, 1);
  QDialog* b = shown("Browse");
  ASSERT_TRUE(b);
  for (int item : opening) EXPECT_FALSE(enabled(item)) << item << " with Browse open";
  QString question;
  on_next_modal([&](QWidget* w) {
    auto* box = qobject_cast<QMessageBox*>(w);
    ASSERT_TRUE(box);
    question = box->text();
    for (QAbstractButton* button : box->buttons())
      if (button->text() == "Yes") button->click();
  });
  press(b, 10057);  // Delete
  EXPECT_EQ(question, "Delete current record ?");
  press(b, 2);  // Cancel
  QDialog* t2 = shown("Template");
  ASSERT_TRUE(t2);
  for (int item : opening) EXPECT_FALSE(enabled(item)) << item << " with the next Template open";
  press(t2, 2);
  EXPECT_FALSE(shown("Template"));
  for (int item : opening) EXPECT_TRUE(enabled(item)) << item << " with no record dialog";

  answer_file(path("table.txt"));
  task->action(id::table_format)->trigger();
  EXPECT_NE(read("table.txt").find("\"Sugar\",\"Smith, J.\""), std::string::npos) << read("table.txt");
  answer_file(path("export.txt"));
  task->action(id::export_ascii)->trigger();
  EXPECT_NE(read("export.txt").find("#title:\r\nSugar\r\n"), std::string::npos) << read("export.txt");
  EXPECT_TRUE(errors.empty());
}

// The Text button shows the record's free text in the Text window, over the
// message window; what is typed there is part of the record. Add, Template
// and Browse leave the message window's newest line in sight.
TEST_F(RecordDialogsWindow, TextShowsTheTextWindowAndTheNewestMessageStaysInSight) {
  books({"Tea"});
  qt_ui->message("A line to read meanwhile.\n");
  task->action(id::add_record)->trigger();
  QDialog* add = shown("Add");
  ASSERT_TRUE(add);
  QApplication::processEvents();
  newest_line_in_sight("Add");
  EditorWindow* text = window_of(true);
  ASSERT_TRUE(text);
  press(add, 10050);  // Text
  QApplication::processEvents();
  ASSERT_EQ(window_of(true), text) << "the Text window stays";
  EXPECT_TRUE(text->isVisible());
  QMdiArea* area = task->mdi_area();
  EXPECT_EQ(area->activeSubWindow(), text);
  EXPECT_EQ(area->subWindowList(QMdiArea::StackingOrder).front()->objectName(), "messages");
  EXPECT_EQ(area->subWindowList(QMdiArea::StackingOrder).back(), text);
  QTest::keyClicks(text->edit(), "Typed in Text.");
  QTest::keyClicks(add->findChild<QLineEdit*>("10048"), "note");
  window_of(false)->control().replace_all("#title: Coffee\n");
  press(add, 1);  // OK
  EXPECT_FALSE(shown("Add"));
  records::open_db(ctx());
  std::string stored;
  records::for_each_record(ctx(), [&](Ref, const records::dbrecord& r) {
    stored += facts::to_text(r) + "\n";
    return false;
  });
  records::close_db(ctx());
  EXPECT_NE(stored.find("Coffee"), std::string::npos) << stored;
  EXPECT_NE(stored.find(facts::to_text(records::make_obj("Typed in Text."))), std::string::npos) << stored;

  task->action(id::search_edit)->trigger();
  QDialog* t = shown("Template");
  ASSERT_TRUE(t);
  newest_line_in_sight("Template");
  press(t, 1);
  ASSERT_TRUE(shown("Browse"));
  newest_line_in_sight("Browse");
  press(shown("Browse"), 2);
  press(shown("Template"), 2);
  EXPECT_TRUE(errors.empty());
}

// While Add, Template or Browse is open nothing but the user changes the
// record on screen: the command bar does not open (from the menu or a
// command id), text from the peer goes to the message window only, and
// Update stores the fields shown. No record window stays after the dialogs.
TEST_F(RecordDialogsWindow, NothingElseEmptiesTheRecordOnScreen) {
  books({"Tea and sets"});
  auto try_bar = [&](const char* when) {
    for (int item : {id::dialogue, id::notebook}) {
      EXPECT_FALSE(enabled(item)) << item << " with " << when << " open";
      task->action(item)->trigger();
      shell->task_win_eh(TaskEvent{TaskEvent::menu, item});
      EXPECT_FALSE(bar_open()) << item << " with " << when << " open";
    }
  };
  task->action(id::add_record)->trigger();
  QDialog* add = shown("Add");
  ASSERT_TRUE(add);
  try_bar("Add");
  press(add, 2);  // Cancel
  task->action(id::search_edit)->trigger();
  QDialog* t = shown("Template");
  ASSERT_TRUE(t);
  try_bar("Template");
  press(t, 1);  // OK with an empty template: Browse on the first record
  QDialog* b = shown("Browse");
  ASSERT_TRUE(b);
  try_bar("Browse");
  ASSERT_TRUE(window_of(false));
  const std::string descr = window_of(false)->control().text();
  EXPECT_NE(descr.find("#title: Tea and sets"), std::string::npos) << descr;

  // The peer's chat is not taken (the message window shows it); a question
  // it sends runs with the dialogue.
  auto& f = ctx().dialogue.facts;
  dialogue::put(f, dialogue::talk_to{"remote_user"});
  EXPECT_FALSE(dialogue::proc_inet_str(ctx(), "Hello from the peer."));
  f.remove_all<dialogue::talk_to>();
  dialogue::put(f, dialogue::inet_protocol{"natural"});
  dialogue::proc_inet_str(ctx(), "John likes Mary. who likes Mary?");
  f.remove_all<dialogue::inet_protocol>();
  ASSERT_TRUE(window_of(false));
  EXPECT_EQ(window_of(false)->control().text(), descr);
  EXPECT_NE(qt_ui->message_text().find("JOHN likes MARY."), std::string::npos);

  press(b, 10056);  // Update
  const std::string all = stored();
  EXPECT_NE(all.find("\"Tea and sets\""), std::string::npos) << all;
  EXPECT_NE(all.find("\"Smith, J.\""), std::string::npos) << all;
  press(b, 2);  // Cancel: the Template dialog again
  QDialog* t2 = shown("Template");
  ASSERT_TRUE(t2);
  press(t2, 2);
  EXPECT_FALSE(shown("Template"));
  EXPECT_TRUE(editors_shown().empty()) << editors_shown().front();
  EXPECT_TRUE(enabled(id::dialogue));
  EXPECT_TRUE(errors.empty());
}

// The Text button shows the record's text as it is now, what was typed in
// a Text window the user has closed included, exactly as typed, in front
// with the focus; a record stored while its Text window is closed keeps its
// text. After Add the entry form has the focus for the next record.
TEST_F(RecordDialogsWindow, TextComesBackAsTypedWithTheFocus) {
  books({});
  auto closed_by_user = [&](bool object) {
    ASSERT_TRUE(window_of(object));
    window_of(object)->close();  // its close box
    QApplication::processEvents();
    EXPECT_FALSE(window_of(object));
  };
  auto type_at_end = [&](const char* text) {
    ASSERT_TRUE(window_of(true));
    window_of(true)->edit()->moveCursor(QTextCursor::End);
    QTest::keyClicks(window_of(true)->edit(), text);
  };
  // Text, in front with the focus, showing `text`.
  auto text_shown = [&](QDialog* d, const std::string& text, const char* when) {
    SCOPED_TRACE(when);
    press(d, 10050);
    QApplication::processEvents();
    EditorWindow* w = window_of(true);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->control().text(), text);
    EXPECT_EQ(task->mdi_area()->activeSubWindow(), w);
    EXPECT_EQ(QApplication::focusWidget(), w->edit());
    EXPECT_TRUE(task->isActiveWindow());
  };
  task->action(id::add_record)->trigger();
  QDialog* add = shown("Add");
  ASSERT_TRUE(add);
  QTest::keyClicks(add->findChild<QLineEdit*>("10048"), "book");
  window_of(false)->control().replace_all("#title: Green tea\n");
  type_at_end("alpha");
  closed_by_user(true);
  text_shown(add, "alpha", "Add, Text closed");
  closed_by_user(false);
  text_shown(add, "alpha", "Add, Description closed");
  EXPECT_EQ(window_of(false)->control().text(), "#title: Green tea\n");
  type_at_end(" beta");
  closed_by_user(true);
  text_shown(add, "alpha beta", "Add, Text closed again");
  closed_by_user(true);
  text_shown(add, "alpha beta", "Add, Text closed once more");
  closed_by_user(true);
  press(add, 10051);  // Add, with the Text window closed
  EXPECT_NE(stored().find(facts::to_text(records::make_obj("alpha beta"))), std::string::npos) << stored();
  QApplication::processEvents();
  ASSERT_TRUE(window_of(false));
  EXPECT_EQ(QApplication::focusWidget(), window_of(false)->edit());  // the entry form
  EXPECT_TRUE(task->isActiveWindow());
  press(add, 2);

  task->action(id::search_edit)->trigger();
  QDialog* t = shown("Template");
  ASSERT_TRUE(t);
  press(t, 1);
  QDialog* b = shown("Browse");
  ASSERT_TRUE(b);
  ASSERT_TRUE(window_of(true));
  EXPECT_EQ(window_of(true)->control().text(), "alpha beta");
  type_at_end(" gamma");
  closed_by_user(true);
  text_shown(b, "alpha beta gamma", "Browse, Text closed");
  closed_by_user(true);
  press(b, 10056);  // Update, with the Text window closed
  const std::string all = stored();
  EXPECT_NE(all.find(facts::to_text(records::make_obj("alpha beta gamma"))), std::string::npos) << all;
  EXPECT_NE(all.find("Green tea"), std::string::npos) << all;
  press(b, 2);
  press(shown("Template"), 2);
  EXPECT_TRUE(errors.empty());
}

// Until a database is opened Check doubles and Output LOG are on; OK in
// Settings > Import with Check doubles on names what the check lacks.
TEST_F(RecordDialogsWindow, CheckDoublesSaysWhatItNeeds) {
  struct Case {
    const char* cfg;  // the database's settings file
    const char* says;  // in the message window after OK, "" for nothing
  };
  for (const Case& c : {Case{nullptr, "add the lines ident(\"title\") and has_dic(\"title\") to \"kq"},
                        Case{"imp_chk_double_flag\nident(\"title\")\n", "add the line has_dic(\"title\") to \"books.cfg\""},
                        Case{"imp_chk_double_flag\nident(\"title\")\nhas_dic(\"title\")\n", ""}}) {
    SCOPED_TRACE(c.cfg ? c.cfg : "start-up");
    if (c.cfg) {
      std::ofstream(path("books.cfg"), std::ios::binary) << c.cfg;
      ctx().state.main.remove_all<state::db_name>();
      ctx().state.main.add(state::db_name{path("books.dba")});
      state::load_cfg(ctx().state);
    }
    qt_ui->message_clear();
    QString tip;
    bool checked = false;
    on_next_modal([&](QWidget* w) {
      auto* box = w->findChild<QCheckBox*>("10030");
      ASSERT_TRUE(box);
      checked = box->isChecked();
      tip = box->toolTip();
      press(w, 1);
    });
    task->action(id::import_settings)->trigger();
    EXPECT_TRUE(checked);
    EXPECT_TRUE(tip.contains("ident(\"FIELD\")") && tip.contains("has_dic(\"FIELD\")")) << tip.toStdString();
    const std::string m = qt_ui->message_text();
    if (*c.says) EXPECT_NE(m.find(c.says), std::string::npos) << m;
    else EXPECT_EQ(m.find("Check doubles"), std::string::npos) << m;
  }
}

}  // namespace
}  // namespace kq::shell::qt
