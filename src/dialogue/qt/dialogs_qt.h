#pragma once
// The dialogs of the dialogue on Qt Widgets: Unknown word, Check forms, the
// input line (modal) and the modeless "   Trace" dialog, with the captions,
// buttons and placement of the core's defaults. Help never closes a dialog;
// Esc and the close box give the second button (Continue dialogue, No,
// Cancel).
//
// Object names, for tests: "kq_unknown_word", "kq_check_forms" (its list
// "kq_check_forms_list"), "kq_input_line" (its field "kq_input_field",
// prompt "kq_input_prompt"), "kq_trace"; buttons "kq_button_N" with the
// button's number (1, 2, 3).
// REQUIRES: ctx.ui is the QtUi; a QApplication exists.

#include <QDialog>
#include <QPointer>
#include <string>
#include <vector>

#include "dialogue/dialogs.h"

class QPushButton;

namespace kq::ui {
class QtUi;
}

namespace kq::dialogue::qt {

// A push button numbered for tests.
QPushButton* numbered_button(QWidget* parent, const char* caption, int number);

class TraceDialog final : public QDialog {
  Q_OBJECT
 public:
  TraceDialog(Context& ctx, QWidget* parent);
  ~TraceDialog() override;
  // Closed by its Break button (deleted later).
  bool broken() const { return broken_; }

 private:
  Context& ctx_;
  bool broken_ = false;
};

class QtDialogs final : public Dialogs {
 public:
  int unknown_word(Context& ctx, ui::winhandle parent, const std::string& word) override;
  int check_forms(Context& ctx, ui::winhandle parent,
                  const std::vector<std::string>& lines) override;
  std::string input_line(Context& ctx, ui::winhandle parent, std::string_view title,
                         std::string_view prompt, std::string_view initial) override;
  bool open_trace(Context& ctx, ui::winhandle parent) override;
  void close_trace(Context& ctx) override;
  bool trace_open() const override;
  TraceDialog* trace() const { return trace_; }

 private:
  QPointer<TraceDialog> trace_;
};

// Where the trace dialog goes: its frame's left and bottom edges on the
// command bar's lines, computed from the task window, the message window
// and the remembered toolbar.
void place_trace(Context& ctx, QWidget* dialog);

}  // namespace kq::dialogue::qt
