// "SettImp" and "SettRep" offscreen: the shown defaults, Check doubles
// switching its two boxes, OK storing every value, Cancel storing none.
#include "record_ui/settings_dialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTextBrowser>
#include <QTest>
#include <fstream>
#include <functional>
#include <string>
#include <memory>
#include <vector>

#include "../support/temp_dir.h"
#include "import_report/settings.h"
#include "state/state.h"

namespace {

using namespace kq;

// A widget cannot be built before the application object, so each test calls this first. The
// static variables behind argc and argv must live as long as the application, which keeps
// referring to them.
QApplication& settings_app() {
  static int argc = 1;
  static char name[] = "test_record_ui";
  static char* argv[] = {name, nullptr};
  static auto* a = new QApplication(argc, argv);
  return *a;
}

// Finds a control by its number, used as object name. The result is null when no child has that
// name and type, and the tests use it without asking.
template <class W>
W* control(QWidget& d, int id) {
  return d.findChild<W*>(QString::number(id));
}

TEST(SettImp, CheckDoublesSwitchesItsBoxesAndOkStores) {
  settings_app();
  test::TempDir tmp;
  state::State s;
  // The database name points into a temporary directory, so a file made under it stays there and
  // two tests do not meet.
  s.main.add(state::db_name{tmp.file("t.dba")});
  // The dialog starts from values read out of the settings, not from the settings themselves.
  // Nothing done in it reaches them before settimp_update.
  record_ui::SettImpDialog d(import_report::get_settimp(s.dbcfg), nullptr);
  EXPECT_EQ(d.windowTitle(), "SettImp");
  EXPECT_EQ(control<QLineEdit>(d, 10034)->text(), "");  // no start mark in force
  control<QLineEdit>(d, 10034)->setText("#");
  EXPECT_EQ(control<QLineEdit>(d, 10035)->text(), "");
  auto* chk = control<QCheckBox>(d, 10030);
  EXPECT_TRUE(control<QCheckBox>(d, 10031)->isEnabled());
  // Marked before the switching begins, so the test can tell a box that was merely disabled from
  // one that was also cleared.
  control<QCheckBox>(d, 10031)->setChecked(true);
  QTest::mouseClick(chk, Qt::LeftButton);  // on
  QTest::mouseClick(chk, Qt::LeftButton);  // off: both disabled, marks kept
  EXPECT_FALSE(control<QCheckBox>(d, 10031)->isEnabled());
  EXPECT_FALSE(control<QCheckBox>(d, 10032)->isEnabled());
  EXPECT_TRUE(control<QCheckBox>(d, 10031)->isChecked());
  // Switched on again, since the flags read below need the check to be on when the values are
  // taken.
  QTest::mouseClick(chk, Qt::LeftButton);
  EXPECT_TRUE(control<QCheckBox>(d, 10032)->isEnabled());
  control<QCheckBox>(d, 10038)->setChecked(true);
  control<QLineEdit>(d, 10035)->setText("!");
  import_report::settimp_update(s, d.values());
  // The flags follow the boxes: 10030 is the check itself, 10031 the log and 10038 the vsl flag.
  // Box 10032 was enabled but not marked, so its flag must be absent.
  EXPECT_TRUE(s.dbcfg.has<state::imp_chk_double_flag>());
  EXPECT_TRUE(s.dbcfg.has<state::imp_out_log_flag>());
  EXPECT_FALSE(s.dbcfg.has<state::imp_nonstop_flag>());
  EXPECT_TRUE(s.dbcfg.has<state::imp_vsl_flag>());
  EXPECT_EQ(s.dbcfg.first<state::imp_fldnst_val>()->value, "#");
  EXPECT_EQ(s.dbcfg.first<state::imp_fldnstn_val>()->value, "!");
}

TEST(SettRep, OkAndCancel) {
  settings_app();
  test::TempDir tmp;
  state::State s;
  s.main.add(state::db_name{tmp.file("t.dba")});
  {
    record_ui::SettRepDialog d(import_report::get_settrep(s.dbcfg), nullptr);
    // The settings are empty, so these are the defaults: a colon with a blank between name and
    // value, and no other text.
    EXPECT_EQ(control<QLineEdit>(d, 10011)->text(), ": ");
    EXPECT_EQ(control<QLineEdit>(d, 10013)->text(), "");  // the reports write no head
    EXPECT_EQ(control<QLineEdit>(d, 10015)->text(), "");
    control<QLineEdit>(d, 10017)->setText("----");
    // Clicked without showing the dialog. The result is set even so.
    QTest::mouseClick(control<QPushButton>(d, 2), Qt::LeftButton);
    EXPECT_EQ(d.result(), QDialog::Rejected);
  }
  // The text typed before Cancel has left no trace, and neither has opening the dialog: not even a
  // default was written.
  EXPECT_EQ(s.dbcfg.size(), 0u);
  // A second dialog over the same settings, which must start from the defaults again and not from
  // the cancelled text.
  record_ui::SettRepDialog d(import_report::get_settrep(s.dbcfg), nullptr);
  control<QLineEdit>(d, 10017)->setText("----");
  control<QLineEdit>(d, 10013)->setText("*** Record ");
  control<QCheckBox>(d, 10018)->setChecked(true);
  QTest::mouseClick(control<QPushButton>(d, 1), Qt::LeftButton);
  ASSERT_EQ(d.result(), QDialog::Accepted);
  // Storing is the caller's step after OK. The dialog just hands over its values.
  import_report::settrep_update(s, d.values());
  EXPECT_EQ(s.dbcfg.first<state::rep_recsep_val>()->value, "----");
  EXPECT_EQ(s.dbcfg.first<state::rep_rechead_val>()->a1, "*** Record ");
  EXPECT_TRUE(s.dbcfg.has<state::rep_showined_flag>());
}

// Each dialog opens with the settings in force, so OK on what it shows
// leaves what the import and the reports read as it was: a record head or
// a start mark not stored stays unset, a stored empty one stays stored.
TEST(SettingsDialogs, OkOnWhatTheyShowChangesNoSetting) {
  settings_app();
  test::TempDir tmp;
  // What the import and the reports read of the settings.
  auto in_force = [](const state::dbcfg_facts& cfg) {
    std::string out;
    // Walking over all facts keeps "not stored" apart from "stored empty": no fact adds nothing,
    // an empty head adds head[|].
    for (const auto& h : cfg.all<state::rep_rechead_val>()) out += "head[" + h.a1 + "|" + h.a2 + "]";
    for (const auto& m : cfg.all<state::imp_fldnst_val>()) out += "start[" + m.value + "]";
    // Here an empty value counts as none, so a dialog may store an empty one without failing the
    // test.
    for (const auto& m : cfg.all<state::imp_fldnstn_val>()) out += m.value.empty() ? "" : "not[" + m.value + "]";
    // The separators are read through their getters, so a default that gets written out as a fact
    // still counts as no change.
    out += "sep[" + import_report::get_rep_fldnamsep_val(cfg) + "|" + import_report::get_rep_recsep_val(cfg) + "]";
    for (int on : {import_report::get_switch<state::imp_vsl_flag>(cfg),
                   import_report::get_switch<state::rep_showined_flag>(cfg)})
      out += std::to_string(on);
    return out;
  };
  // Three starting points: nothing stored, head and start mark stored but empty, and real values.
  // The middle one is the case a dialog could easily confuse with the first.
  const std::vector<std::function<void(state::dbcfg_facts&)>> files = {
      [](state::dbcfg_facts&) {},
      [](state::dbcfg_facts& c) { c.add(state::rep_rechead_val{"", ""}); c.add(state::imp_fldnst_val{""}); },
      [](state::dbcfg_facts& c) {
        c.add(state::rep_rechead_val{"<", ">"});
        c.add(state::imp_fldnst_val{"#"});
        c.add(state::imp_vsl_flag{});
        c.add(state::rep_fldnamsep_val{" = "});
      },
  };
  for (std::size_t n = 0; n < files.size(); ++n) {
    state::State s;
    s.main.add(state::db_name{tmp.file("t" + std::to_string(n) + ".dba")});
    files[n](s.dbcfg);
    const std::string before = in_force(s.dbcfg);
    {
      record_ui::SettImpDialog d(import_report::get_settimp(s.dbcfg), nullptr);
      // The values are taken without a touch on any control, which is what OK on an unchanged
      // dialog amounts to.
      import_report::settimp_update(s, d.values());
    }
    record_ui::SettRepDialog d(import_report::get_settrep(s.dbcfg), nullptr);
    // The second update works on the settings the first one left, so a change made by either
    // dialog shows in the comparison.
    import_report::settrep_update(s, d.values());
    EXPECT_EQ(in_force(s.dbcfg), before) << "file " << n;
  }
}

// Help opens the help file in the help window and leaves the dialog open;
// without a help file it does nothing.
TEST(SettingsHelp, OpensTheGuideAndLeavesTheDialogOpen) {
  settings_app();
  test::TempDir tmp;
  // The stream is a temporary, so the file is written and closed at the end of this statement,
  // before a dialog opens it.
  std::ofstream(tmp.file("guide.hlp")) << "<html><body><p>Report settings</p></body></html>";
  // Collects the help windows by object name among the top-level widgets. A hidden one does not
  // count, so the list tells what the user would see.
  auto help_windows = [] {
    std::vector<QTextBrowser*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == "help_window" && w->isVisible()) out.push_back(qobject_cast<QTextBrowser*>(w));
    return out;
  };
  state::State s;
  {
    // Built without a help file. The button is there all the same, and pressing it must neither
    // open a window nor close the dialog.
    record_ui::SettImpDialog none(import_report::get_settimp(s.dbcfg), nullptr);
    none.show();
    QTest::mouseClick(control<QPushButton>(none, 3), Qt::LeftButton);
    EXPECT_TRUE(help_windows().empty());
    EXPECT_TRUE(none.isVisible());
  }
  const QString file = QString::fromStdString(tmp.file("guide.hlp"));
  record_ui::SettRepDialog rep(import_report::get_settrep(s.dbcfg), nullptr, file);
  rep.show();
  QTest::mouseClick(control<QPushButton>(rep, 3), Qt::LeftButton);
  auto shown = help_windows();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_TRUE(shown[0]->toPlainText().contains("Report settings"));
  EXPECT_TRUE(rep.isVisible());
  // The result stays at its starting value, which together with the visible dialog shows that Help
  // neither accepted nor ended it.
  EXPECT_EQ(rep.result(), 0);
  // Removed so that the count of 1 after the next click can come just from the import dialog's own
  // window.
  delete shown[0];
  record_ui::SettImpDialog imp(import_report::get_settimp(s.dbcfg), nullptr, file);
  imp.show();
  QTest::mouseClick(control<QPushButton>(imp, 3), Qt::LeftButton);
  EXPECT_EQ(help_windows().size(), 1u);
  EXPECT_TRUE(imp.isVisible());
  // The loop runs over a list made beforehand, so deleting the windows does not disturb it, and
  // none is left for a later test.
  for (QTextBrowser* w : help_windows()) delete w;
}

}  // namespace
