// "Add", "Template", "Browse" and "Dictionary" offscreen: typing and
// pressing store records that are read back, the search cycle opens the
// next dialog, the picker's OK writes the field.
#include "record_ui/record_dialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <map>

#include "context/context.h"
#include "platform/qt/cp1251.h"
#include "platform/termdb/engine.h"
#include "records/records.h"
#include "state/registry.h"
#include "state/state.h"


namespace {

using namespace kq;

// Builds the application at the first call and hands out that one object from then on. argc and
// argv are static because Qt keeps referring to them as long as the application lives. The object
// is not deleted, so it outlasts the fixtures.
QApplication& app() {
  static int argc = 1;
  static char name[] = "test_record_ui";
  static char* argv[] = {name, nullptr};
  static auto* a = new QApplication(argc, argv);
  return *a;
}

// The shell's record windows: texts by handle.
struct Host : records::RecordWindowHost {
  std::map<std::uint32_t, std::pair<std::string, std::string>> wins;  // title, text
  // Handles count up and are not given out twice, so the handle of a destroyed window cannot name
  // a later one.
  std::uint32_t next = 1000;
  // The entry is filled under the current number before that number is handed out and raised, so
  // the returned handle finds it.
  ui::winhandle make(const char* title, const std::string& t) {
    wins[next] = {title, t};
    return ui::winhandle{next++};
  }
  ui::winhandle open_record_text(ui::winhandle, const std::string& d) override { return make("Description", d); }
  ui::winhandle open_object_text(ui::winhandle, const std::string& t) override { return make("Text", t); }
  ui::winhandle open_graphics(ui::winhandle) override { return make("Graphics", ""); }
  void put_graph(std::string_view) override {}
  // A handle that was destroyed or never made gives nullopt, which differs from a window with an
  // empty text.
  std::optional<std::string> window_text(ui::winhandle w) override {
    auto it = wins.find(w.id);
    if (it == wins.end()) return std::nullopt;
    return it->second.second;
  }
  // Erasing the entry lets a test check with wins.empty() that a dialog took its windows down with
  // it.
  void destroy_window(ui::winhandle w) override { wins.erase(w.id); }
  void set_maximised(ui::winhandle, bool) override {}
  // Returns the live text of the first window with that title, so writing through the pointer
  // stands for typing into the window. It is null without such a window, and the tests that
  // dereference it need the dialog open. Closing the window ends the pointer's use.
  std::string* text(const std::string& title) {
    for (auto& [id, w] : wins)
      if (w.first == title) return &w.second;
    return nullptr;
  }
};

// Ties a real termdb engine, the Qt interface and the record dialogs to one context, with Host in
// place of the shell's windows. The tests start the dialogs through the records functions, press
// real buttons and read the results back from the database.
class RecordDialogs : public ::testing::Test {
 protected:
  RecordDialogs() : dialogs(ctx, ui) {
    task_handle = ui.set_task_window(&task);
    task.resize(800, 600);
    ctx.ui = &ui;
    ctx.db = &db;
    // The database lives in memory, but the records still go by the name set next, and a test can
    // close and reopen them.
    ctx.records.place = db_place::in_memory;
    ctx.state.main.add(state::db_name{"t.dba"});
    ctx.records.windows = &dialogs;
    ctx.records.host = &host;
    // Errors are collected instead of shown. The tests check that the list is empty at the end.
    dialogs.set_reporter([this](const RunError& e) { errors.push_back(e.what()); });
  }
  // A test that stopped early may leave a dialog or the database open. Both are cleared here,
  // while the context, the engine and the host still exist: members go after this body.
  ~RecordDialogs() override {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (qobject_cast<QDialog*>(w)) delete w;
    if (db.is_open(db_selector::bib)) records::close_db(ctx);
  }
  // The visible dialog of that caption.
  QDialog* shown(const char* caption) {
    // Pending events run first, so a dialog that was just opened or closed is seen in its new
    // state.
    QApplication::processEvents();
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible() && d->objectName() == caption) return d;
    return nullptr;
  }
  template <class W>
  static W* control(QWidget* d, int id) {
    // The controls carry their number as object name. A wrong number or a wrong widget type gives
    // null.
    return d->findChild<W*>(QString::number(id));
  }
  // A simulated mouse click, not a direct call of the slot, so a disabled button stays without
  // effect.
  static void press(QWidget* d, int id) { QTest::mouseClick(control<QPushButton>(d, id), Qt::LeftButton); }
  // Reads the records as text in the order of the walk. The database must be open. Returning false
  // from the callback keeps the walk going.
  std::vector<std::string> stored() {
    std::vector<std::string> out;
    records::for_each_record(ctx, [&](Ref, const records::dbrecord& r) {
      out.push_back(facts::to_text(r));
      return false;
    });
    return out;
  }

  // Members are built in the order they are declared and a QWidget needs a QApplication, so this
  // one must stay ahead of the main window.
  struct AppFirst {
    AppFirst() { app(); }
  } app_first;
  QMainWindow task;
  ui::QtUi ui;
  termdb::Engine db;
  Context ctx;
  Host host;
  // Declared after the context and the interface it is built from, so it is built later and
  // destroyed earlier than they are.
  record_ui::QtRecordDialogs dialogs;
  ui::winhandle task_handle;
  std::vector<std::string> errors;
};

TEST_F(RecordDialogs, AddTypedRecordsAreStored) {
  // The dialog's place is worked out from this rectangle. With a width of 1000 it starts at 20 and
  // is 960 wide, which leaves 20 on the right; 616 and 144 end at 760 of 800.
  ctx.state.screencfg.add(state::rect{"screen", task_handle, {0, 0, 1000, 800}});
  ASSERT_TRUE(records::add_db(ctx, task_handle));
  QDialog* add = shown("Add");
  ASSERT_TRUE(add);
  EXPECT_EQ(add->geometry(), QRect(20, 616, 960, 144));
  EXPECT_EQ(host.wins.size(), 2u);
  auto* type = control<QLineEdit>(add, 10048);
  QTest::keyClicks(type, "paper");
  *host.text("Description") = "#title: First\n";
  press(add, 10051);  // Add
  // Add stores the record but keeps the dialog and the typed type for the next one. OK stores too,
  // then closes the dialog, its windows and the database.
  EXPECT_TRUE(add->isVisible());
  EXPECT_EQ(type->text(), "paper");
  *host.text("Description") = "#title: Second\n";
  QTest::mouseClick(control<QCheckBox>(add, 10049), Qt::LeftButton);
  press(add, 1);  // OK
  EXPECT_FALSE(shown("Add"));
  EXPECT_FALSE(db.is_open(db_selector::bib));
  EXPECT_TRUE(host.wins.empty());
  // OK has closed the database, so it must be opened again before the records can be read.
  records::open_db(ctx);
  auto recs = stored();
  ASSERT_EQ(recs.size(), 2u);
  // The line "#title: First" becomes a title field with the value First: the mark, the colon, the
  // blank and the line end are gone. The type comes from the edit field.
  EXPECT_EQ(recs[0], "r(\"paper\",[[pr(\"title\",s(\"First\"),\"string\")]],$[00])");
  EXPECT_EQ(recs[1], "r(\"paper\",[[pr(\"title\",s(\"Second\"),\"string\")]],$[00])");
  EXPECT_TRUE(errors.empty());
}

// A blank typed after a click on a button does not press it again; a
// button reached with Tab takes it as ever.
TEST_F(RecordDialogs, ABlankPressesOnlyAButtonReachedByTheKeyboard) {
  ASSERT_TRUE(records::add_db(ctx, task_handle));
  QDialog* add = shown("Add");
  ASSERT_TRUE(add);
  add->activateWindow();
  auto* add_button = control<QPushButton>(add, 10051);
  *host.text("Description") = "#title: First\n";
  press(add, 10051);
  // Set by hand so that the reason for the focus is certain. The reason decides whether a blank
  // counts as a press.
  add_button->setFocus(Qt::MouseFocusReason);  // where a click leaves the focus
  ASSERT_EQ(stored().size(), 1u);
  *host.text("Description") = "#title: Second\n";
  // One blank, two blanks and the key below make four chances to press. A single one getting
  // through would store "Second" and bring the count to 2.
  for (const char* typed : {" ", "  "}) QTest::keyClicks(add_button, typed);
  QTest::keyClick(add_button, Qt::Key_Space);
  EXPECT_EQ(stored().size(), 1u);
  EXPECT_EQ(*host.text("Description"), "#title: Second\n");
  auto* mark = control<QCheckBox>(add, 10049);
  // The same rule is tried on the check box, where a press would show in its mark.
  mark->setFocus(Qt::MouseFocusReason);
  QTest::keyClick(mark, Qt::Key_Space);
  EXPECT_FALSE(mark->isChecked());
  // The same button and key as before, with just the reason for the focus changed, now store the
  // second record.
  add_button->setFocus(Qt::TabFocusReason);
  QTest::keyClick(add_button, Qt::Key_Space);
  EXPECT_EQ(stored().size(), 2u);
  press(add, 2);  // Cancel
  EXPECT_TRUE(errors.empty());
}

// Check doubles in the Add dialog finds a record stored before the settings
// asked for the check.
TEST_F(RecordDialogs, AddLeavesOutADoubleOfARecordStoredBeforeTheCheck) {
  ASSERT_TRUE(records::add_db(ctx, task_handle));
  QDialog* add = shown("Add");
  ASSERT_TRUE(add);
  *host.text("Description") = "#title: Tea and sets\n";
  press(add, 1);  // OK
  // The settings come after the first record was stored, so that record went in without any check.
  // The second dialog must still find it.
  auto& cfg = ctx.state.dbcfg;
  cfg.add(state::ident{"title"});
  cfg.add(state::has_dic{"title"});
  cfg.add(state::imp_chk_double_flag{});
  cfg.add(state::imp_nonstop_flag{});
  ASSERT_TRUE(records::add_db(ctx, task_handle));
  add = shown("Add");
  ASSERT_TRUE(add);
  *host.text("Description") = "#title: Tea and sets\n";
  press(add, 10051);  // Add: left out
  // Leaving out a double keeps the dialog open, just as storing with Add does.
  EXPECT_TRUE(add->isVisible());
  *host.text("Description") = "#title: Coffee\n";
  press(add, 1);
  records::open_db(ctx);
  const auto recs = stored();
  ASSERT_EQ(recs.size(), 2u);
  // Nothing was typed as the type, so it is stored empty. Tea and Coffee are the two records.
  EXPECT_EQ(recs[1], "r(\"\",[[pr(\"title\",s(\"Coffee\"),\"string\")]],$[00])");
  EXPECT_TRUE(errors.empty());
}

// The dictionary made whole for the check stays recorded whole: the Add
// dialogs opened after the first walk no records.
TEST_F(RecordDialogs, AddDialogsAfterTheFirstCheckWalkNoRecords) {
  auto& cfg = ctx.state.dbcfg;
  cfg.add(state::ident{"title"});
  cfg.add(state::has_dic{"title"});
  cfg.add(state::imp_chk_double_flag{});
  cfg.add(state::imp_nonstop_flag{});
  // Each round offers the same title with Add and a new one with OK. The repeated title is stored
  // in the first round alone, so 1 and 3 make the 4 records expected below.
  for (const char* title : {"Coffee", "Milk", "Sugar"}) {
    SCOPED_TRACE(title);
    ASSERT_TRUE(records::add_db(ctx, task_handle));
    QDialog* add = shown("Add");
    ASSERT_TRUE(add);
    *host.text("Description") = "#title: Tea and sets\n";
    press(add, 10051);  // Add: stored the first time, then left out
    *host.text("Description") = std::string("#title: ") + title + "\n";
    press(add, 1);
  }
  // Three dialogs with the check on have been opened and closed by now, and the counter must still
  // stand at one.
  EXPECT_EQ(ctx.records.dic_walks, 1u);
  records::open_db(ctx);
  EXPECT_EQ(stored().size(), 4u);
  EXPECT_TRUE(errors.empty());
}

TEST_F(RecordDialogs, TypedCharactersOutsideWindows1251GetAMessage) {
  ASSERT_TRUE(records::add_db(ctx, task_handle));
  QDialog* add = shown("Add");
  ASSERT_TRUE(add);
  auto* type = control<QLineEdit>(add, 10048);
  QTest::keyClicks(type, "a ");
  type->insert(QString::fromUtf8("\xD0\x9C\xD0\xB8\xD1\x80 "));  // Мир: kept
  // The Cyrillic letters exist in Windows-1251, so text outside ASCII is not by itself a reason
  // for the message.
  EXPECT_EQ(ui.message_text(), "");
  type->insert(QString::fromUtf8("M\xC3\xBCller"));  // ü: pasted, not kept
  EXPECT_EQ(ui.message_text(), "1 character here cannot be kept in Windows-1251: it is stored as \"?\".\n");
  type->insert(QString::fromUtf8(" Dvo\xC5\x99\xC3\xA1k"));
  // The count covers the whole field, not the last insertion: the ü from before and the two
  // letters of this word make 3.
  EXPECT_NE(ui.message_text().find("3 characters here cannot"), std::string::npos) << ui.message_text();
  // Each letter that cannot be kept becomes one question mark, so the length stays the same. The
  // Cyrillic letters become one byte each.
  EXPECT_EQ(ui::to_cp1251(type->text()), "a \xCC\xE8\xF0 M?ller Dvo??k");
  press(add, 2);  // Cancel
}

TEST_F(RecordDialogs, TemplateOkOpensBrowseWhichStepsAndReopensTheTemplate) {
  records::open_db(ctx);
  for (const char* x : {"yes", "no", "yes"}) {
    // Cleared in each round, or the values of the record before would be stored again with the
    // next one.
    ctx.state.currec.clear();
    ctx.state.currec.add(state::type{"b"});
    ctx.state.currec.add(state::value{"x", x});
    records::add_rec(ctx);
  }
  records::close_db(ctx);
  // The search mode is set before the template opens. OK there leads to Browse instead of ending
  // the work.
  ctx.state.main.add(state::w_mode{"search"});
  ASSERT_TRUE(records::templ_match(ctx, task_handle));
  QDialog* t = shown("Template");
  ASSERT_TRUE(t);
  QTest::keyClicks(control<QLineEdit>(t, 10048), "b");
  *host.text("Description") = "#x: yes\n";
  press(t, 1);
  EXPECT_FALSE(shown("Template"));
  QDialog* b = shown("Browse");
  ASSERT_TRUE(b);
  EXPECT_EQ(control<QLineEdit>(b, 10048)->text(), "b");
  EXPECT_EQ(*host.text("Description"), "#x: yes\n");
  // Two of the three records have x as yes, so there is a second match for Down to go to.
  const auto first = records::get_current_ref(ctx.state);
  press(b, 10059);  // Down
  EXPECT_NE(records::get_current_ref(ctx.state), first);
  press(b, 10060);  // Mark
  EXPECT_TRUE(control<QCheckBox>(b, 10049)->isChecked());
  // Leaving Browse with Escape goes back to a new Template dialog with the database still open.
  // Closing the template is what ends the cycle and closes the database.
  QTest::keyClick(b, Qt::Key_Escape);
  EXPECT_FALSE(shown("Browse"));
  QDialog* t2 = shown("Template");
  ASSERT_TRUE(t2);
  EXPECT_TRUE(db.is_open(db_selector::bib));
  t2->close();  // the close box ends the cycle
  EXPECT_FALSE(shown("Template"));
  EXPECT_FALSE(db.is_open(db_selector::bib));
  EXPECT_TRUE(errors.empty());
}

TEST_F(RecordDialogs, DictionaryPickerWritesTheChosenKey) {
  records::open_db(ctx);
  btree_sel bt = records::create_tree(ctx, "authors", 40);
  // The keys run from a11 to a22. All have two digits, so their order as text is also their order
  // as numbers.
  for (std::uint32_t i = 1; i <= 12; ++i) db.key_insert(bt, "a" + std::to_string(10 + i), Ref{i});
  ctx.state.main.add(state::curr_field{"authors"});
  ctx.state.currec.add(state::value{"authors", "Old"});
  // The picker does not return until it is closed, so the steps inside it are queued beforehand
  // and run from its own event loop.
  QTimer::singleShot(0, [this] {
    QDialog* d = shown("Dictionary");
    ASSERT_TRUE(d);
    auto* list = control<QListWidget>(d, 10045);
    // The list shows 9 of the 12 keys, so it is a window on the tree and not a full copy.
    EXPECT_EQ(list->count(), 9);
    EXPECT_EQ(list->item(0)->text(), "a11");
    EXPECT_EQ(control<QLineEdit>(d, 10043)->text(), "a11");  // the selected row
    list->setCurrentRow(2);
    EXPECT_EQ(control<QLineEdit>(d, 10043)->text(), "a13");
    control<QScrollBar>(d, 10044)->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    // The scroll bar moves the choice itself: from a13, picked in the third row, one step leads to
    // the next key, and the edit field follows.
    EXPECT_EQ(control<QLineEdit>(d, 10043)->text(), "a14");
    EXPECT_EQ(control<QScrollBar>(d, 10044)->value(), 250);
    press(d, 1);
  });
  EXPECT_TRUE(dialogs.dlg_dbmenu_Create(task_handle));
  ASSERT_EQ(ctx.state.currec.all<state::value>().size(), 1u);
  // For this field the chosen key is added after the old value with a comma. The field "type" in
  // the next test is replaced instead.
  EXPECT_EQ(ctx.state.currec.all<state::value>()[0].text, "Old, a14");
  // Cancel writes nothing.
  QTimer::singleShot(0, [this] { QTest::keyClick(shown("Dictionary"), Qt::Key_Escape); });
  EXPECT_FALSE(dialogs.dlg_dbmenu_Create(task_handle));
  EXPECT_EQ(ctx.state.currec.all<state::value>()[0].text, "Old, a14");
}

// OK with the first row as the picker opened (a click on it changes no
// selection) takes that row: the field is not emptied.
TEST_F(RecordDialogs, DictionaryPickerOkOnTheFirstRowAsOpenedTakesIt) {
  records::open_db(ctx);
  // This tree is already there once the database is open, so it is fetched and not created.
  btree_sel bt = *records::get_tree(ctx, "type");  // the record types
  for (std::uint32_t i = 1; i <= 3; ++i) db.key_insert(bt, "paper" + std::to_string(i), Ref{i});
  ctx.state.main.add(state::curr_field{"type"});
  ctx.state.currec.add(state::value{"type", "book"});
  QTimer::singleShot(0, [this] {
    QDialog* d = shown("Dictionary");
    ASSERT_TRUE(d);
    auto* list = control<QListWidget>(d, 10045);
    // The click goes to the viewport because the item's rectangle is measured in the viewport's
    // coordinates.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    EXPECT_EQ(control<QLineEdit>(d, 10043)->text(), "paper1");
    press(d, 1);
  });
  EXPECT_TRUE(dialogs.dlg_dbmenu_Create(task_handle));
  ASSERT_EQ(ctx.state.currec.all<state::value>().size(), 1u);
  // The old value "book" is gone: there is one type, not a list.
  EXPECT_EQ(ctx.state.currec.all<state::value>()[0].text, "paper1");
}

}  // namespace
