/*
 * Lets the user edit the import and report settings in two modal dialogs. Each dlg_ function reads
 * the current values from the database configuration, has the constructor copy them into controls,
 * and waits in exec(). Only after OK are the controls read back by values() and passed to the
 * update function; any other way out leaves the state as it was. Texts cross between byte strings
 * and Qt as Latin-1 in both directions.
 */
#include "record_ui/settings_dialogs.h"

#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include "platform/qt/help_window.h"
#include "state/state.h"

namespace kq::record_ui {

namespace {

constexpr int kDialogScale = 2;  // pixels per dialog unit

// Sizes are doubled to pixels, as for the dialogs themselves: 243 by 153 units make a SettImp
// window of 486 by 306.
void place_control(QWidget* w, int id, int x, int y, int width, int height) {
  w->setObjectName(QString::number(id));
  w->setGeometry(x * kDialogScale, y * kDialogScale, width * kDialogScale, height * kDialogScale);
}

QLineEdit* edit(QDialog* d, int id, const std::string& text, int x, int y, int w) {
  // Latin-1 maps each byte to the character with the same number, so byte 0xE9 shows as U+00E9 and
  // text_of() turns it back into 0xE9. The length is passed so that the text isn't cut at a zero
  // byte.
  auto* e = new QLineEdit(QString::fromLatin1(text.data(), static_cast<int>(text.size())), d);
  place_control(e, id, x, y, w, 12);
  return e;
}

// Help opens the help file in the help window and leaves the dialog open;
// with no help file it does nothing.
void buttons(QDialog* d, const char* ok, const char* cancel, const char* help, int x, const int (&y)[3],
             const QString& help_file) {
  auto* b1 = new QPushButton(ok, d);
  place_control(b1, 1, x, y[0], 40, 12);
  b1->setDefault(true);
  QObject::connect(b1, &QPushButton::clicked, d, &QDialog::accept);
  auto* b2 = new QPushButton(cancel, d);
  place_control(b2, 2, x, y[1], 40, 12);
  QObject::connect(b2, &QPushButton::clicked, d, &QDialog::reject);
  auto* b3 = new QPushButton(help, d);
  place_control(b3, 3, x, y[2], 40, 12);
  if (help_file.isEmpty()) return;
  // help_file is captured by value, because the click comes after this function has returned and
  // the caller's string may be gone. With d as the context object, the connection ends with the
  // dialog.
  QObject::connect(b3, &QPushButton::clicked, d, [d, help_file] {
    // Tested at each click rather than when the dialog is built, so a file that appears or
    // vanishes meanwhile is treated correctly.
    if (!QFile::exists(help_file)) {
      QMessageBox::critical(d, "Error", "Help file not found: " + help_file);
      return;
    }
    ui::show_help_window(help_file, d->parentWidget() ? d->parentWidget() : d);
  });
}

std::string text_of(const QLineEdit* e) {
  const QByteArray b = e->text().toLatin1();
  return std::string(b.constData(), static_cast<std::size_t>(b.size()));
}

}  // namespace

// The dialog is the Qt parent and deletes the box; the returned pointer is only for reading and
// setting it.
QCheckBox* SettImpDialog::box(int id, const char* caption, int x, int y, int w, bool on) {
  auto* b = new QCheckBox(caption, this);
  place_control(b, id, x, y, w, 10);
  b->setChecked(on);
  return b;
}

SettImpDialog::SettImpDialog(const import_report::SettImp& v, QWidget* parent, const QString& help_file)
    : QDialog(parent) {
  setWindowTitle("SettImp");
  setFixedSize(243 * kDialogScale, 153 * kDialogScale);
  buttons(this, "OK", "Cancel", "Help", 187, {10, 29, 48}, help_file);
  chk_double_ = box(10030, "Check doubles", 13, 10, 57, v.chk_double);
  chk_double_->setToolTip(
      "Compares the field of ident(\"FIELD\") with its dictionary: both ident(\"FIELD\") and "
      "has_dic(\"FIELD\") are lines of the database's .cfg file");
  out_log_ = box(10031, "Output LOG", 13, 31, 50, v.out_log);
  nonstop_ = box(10032, "Non stop", 13, 51, 50, v.nonstop);
  auto* group = new QGroupBox("Start of field name", this);
  place_control(group, 10033, 14, 65, 70, 27);
  // The edits inside the frame are its siblings, not its children, and use dialog coordinates. The
  // group covers 14 to 84 across and 65 to 92 down, the first edit starts at 20, 77, so the frame
  // is put at the bottom of the stack to keep it from covering them.
  group->lower();
  fldnst_ = edit(this, 10034, v.fldnst, 20, 77, 11);
  // A placeholder shows only while the field is empty and is not part of its text, so values()
  // yields an empty string here, not "none".
  if (v.fldnst_unset) fldnst_->setPlaceholderText("none");
  fldnst_unset_ = v.fldnst_unset;
  auto* not_label = new QLabel("not:", this);
  place_control(not_label, 10036, 48, 79, 17, 10);
  fldnstn_ = edit(this, 10035, v.fldnstn, 68, 77, 11);
  sepflds_ = box(10037, "Separate fields", 75, 10, 61, v.sepflds);
  vsl_ = box(10038, "Value on the same line", 69, 30, 86, v.vsl);
  emplin_ = box(10039, "Empty line as field name", 68, 50, 93, v.emplin);
  sepfilrec_ = box(10040, "Records in separate files", 91, 69, 94, v.sepfilrec);
  addtxtsep_ = box(10041, "Add text separator to text", 91, 84, 93, v.addtxtsep);
  // Disabling greys the two boxes but keeps their marks, and values() reads them whether they are
  // enabled or not.
  connect(chk_double_, &QCheckBox::toggled, this, [this](bool on) {
    out_log_->setEnabled(on);
    nonstop_->setEnabled(on);
  });
}

import_report::SettImp SettImpDialog::values() const {
  import_report::SettImp v;
  v.chk_double = chk_double_->isChecked();
  v.out_log = out_log_->isChecked();
  v.nonstop = nonstop_->isChecked();
  v.fldnst = text_of(fldnst_);
  v.fldnstn = text_of(fldnstn_);
  v.sepflds = sepflds_->isChecked();
  v.vsl = vsl_->isChecked();
  v.emplin = emplin_->isChecked();
  v.sepfilrec = sepfilrec_->isChecked();
  v.addtxtsep = addtxtsep_->isChecked();
  // No control shows this flag; it goes back as it came in, next to whatever text the field now
  // holds.
  v.fldnst_unset = fldnst_unset_;
  return v;
}

SettRepDialog::SettRepDialog(const import_report::SettRep& v, QWidget* parent, const QString& help_file)
    : QDialog(parent) {
  setWindowTitle("SettRep");
  setFixedSize(251 * kDialogScale, 139 * kDialogScale);
  buttons(this, "&OK", "&Cancel", "&Help", 205, {6, 20, 35}, help_file);
  // Captures by reference, which is fine because it is used only within this constructor. The
  // labels keep ids too, but no pointers, as nothing reads them later.
  auto label = [&](int id, const char* text, int x, int y, int w) {
    auto* l = new QLabel(text, this);
    place_control(l, id, x, y, w, 10);
  };
  label(10010, "Separator of field names: ", 6, 3, 83);
  fldnamsep_ = edit(this, 10011, v.fldnamsep, 92, 2, 48);
  label(10012, "Record header: ", 6, 55, 51);
  // The record header is edited as two parts around a fixed "N". They stand on one line: the
  // prefix runs from 61 to 188, the "N" from 190 to 195, and the suffix starts at 197.
  head_ = edit(this, 10013, v.head_prefix, 61, 54, 127);
  label(10014, "N", 190, 55, 5);
  tail_ = edit(this, 10015, v.head_suffix, 197, 54, 48);
  if (v.head_unset) head_->setPlaceholderText("none");
  head_unset_ = v.head_unset;
  label(10016, "Record separator: ", 6, 69, 60);
  recsep_ = edit(this, 10017, v.recsep, 69, 68, 48);
  show_ = new QCheckBox("Show in editor", this);
  place_control(show_, 10018, 6, 125, 58, 10);
  show_->setChecked(v.show_in_editor);
}

// As in the import dialog, the unset flag is carried through unchanged beside the prefix text.
import_report::SettRep SettRepDialog::values() const {
  import_report::SettRep v;
  v.fldnamsep = text_of(fldnamsep_);
  v.head_prefix = text_of(head_);
  v.head_suffix = text_of(tail_);
  v.recsep = text_of(recsep_);
  v.show_in_editor = show_->isChecked();
  v.head_unset = head_unset_;
  return v;
}

bool dlg_settimp_Create(state::State& s, QWidget* parent, const std::string& help_file) {
  // The path is decoded with the system's file name encoding, unlike the setting texts, which are
  // Latin-1.
  SettImpDialog d(import_report::get_settimp(s.dbcfg), parent, QFile::decodeName(QByteArray::fromStdString(help_file)));
  // Escape and the window's close box end exec() with Rejected, just as Cancel does.
  if (d.exec() != QDialog::Accepted) return false;
  import_report::settimp_update(s, d.values());
  return true;
}

bool dlg_settrep_Create(state::State& s, QWidget* parent, const std::string& help_file) {
  SettRepDialog d(import_report::get_settrep(s.dbcfg), parent, QFile::decodeName(QByteArray::fromStdString(help_file)));
  if (d.exec() != QDialog::Accepted) return false;
  // exec() has only hidden the dialog; its controls live until d leaves scope, so their values can
  // still be read.
  import_report::settrep_update(s, d.values());
  return true;
}

}  // namespace kq::record_ui
