#pragma once
// The modal dialogs "SettImp" and "SettRep": they show the settings in
// force (the getters' defaults where those hold; an empty box, "none", for
// a start mark or record head that is not stored), and OK stores what they
// show and saves the settings file, so OK on what they opened with changes
// no setting; Cancel and the close box store nothing. In "SettImp",
// toggling "Check doubles" enables or disables "Output LOG" and "Non stop"
// (their check marks stay). Help shows the help file given (none: Help
// does nothing) in the help window and leaves the dialog open. Controls
// carry their ids as object names.
#include <QDialog>
#include <QString>
#include <string>

#include "import_report/settings.h"

class QCheckBox;
class QLineEdit;

namespace kq::state {
struct State;
}

namespace kq::record_ui {

class SettImpDialog : public QDialog {
 public:
  SettImpDialog(const import_report::SettImp& v, QWidget* parent, const QString& help_file = {});
  import_report::SettImp values() const;

 private:
  QCheckBox* box(int id, const char* caption, int x, int y, int w, bool on);
  QCheckBox *chk_double_, *out_log_, *nonstop_, *sepflds_, *vsl_, *emplin_, *sepfilrec_, *addtxtsep_;
  QLineEdit *fldnst_, *fldnstn_;
  bool fldnst_unset_ = false;
};

class SettRepDialog : public QDialog {
 public:
  SettRepDialog(const import_report::SettRep& v, QWidget* parent, const QString& help_file = {});
  import_report::SettRep values() const;

 private:
  QLineEdit *fldnamsep_, *head_, *tail_, *recsep_;
  QCheckBox* show_;
  bool head_unset_ = false;
};

// Opens the dialog over `parent`; on OK stores and saves. True on OK.
bool dlg_settimp_Create(state::State& s, QWidget* parent, const std::string& help_file);
bool dlg_settrep_Create(state::State& s, QWidget* parent, const std::string& help_file);

}  // namespace kq::record_ui
