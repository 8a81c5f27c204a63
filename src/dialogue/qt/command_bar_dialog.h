#pragma once
// The command bar on Qt Widgets: the modeless dialog "Command" with GO
// (default), Exit, Break and Help in one row, in "Times New Roman" 12 pt
// (the nearest serif), with the program's icon. Enter is GO, Esc is Exit,
// the Break key (Pause, Ctrl+Pause) anywhere in the program is Break.
// Its BarHost works over the QtUi and the shell's ShellWindows; it closes
// itself when Exit is allowed or GO finds its editors gone, and its
// destruction is the bar's destroy event.
//
// Object names, for tests: the dialog "kq_command_bar", its buttons
// "kq_bar_go", "kq_bar_exit", "kq_bar_break", "kq_bar_help".
// REQUIRES: ctx.ui is the QtUi with its task window (a QMainWindow) set;
// the shell's windows set on it; ctx outlives the dialog; the bar is closed
// (or deleted) before its task window is destroyed.

#include <QDialog>
#include <memory>

#include "dialogue/command_bar.h"

class QMainWindow;

namespace kq::ui {
class QtUi;
class ShellWindows;
}  // namespace kq::ui

namespace kq::dialogue::qt {

// The bar's host over the QtUi: the task window a QMainWindow whose menu
// bar holds the menus, the editors QPlainTextEdit windows of the shell.
class QtBarHost final : public BarHost {
 public:
  QtBarHost(ui::QtUi& ui, ui::ShellWindows* shell);
  void maximise_task() override;
  void restore_task() override;
  bool task_maximised() const override;
  void enable_menu(std::string_view title, bool enabled) override;
  void create_obj(Context& ctx, std::string_view kind) override;
  void win_editor_Create(Context& ctx, const std::string& text) override;
  void win_command_Create(Context& ctx) override;
  void destroy_window(ui::winhandle w) override;
  std::optional<std::string> editor_text(ui::winhandle w) override;
  std::int64_t caret(ui::winhandle w) override;
  void set_caret(ui::winhandle w, std::int64_t pos) override;
  void focus(ui::winhandle w) override;
  ui::rct message_rect() override;
  ui::rct client_on_screen(ui::winhandle w) override;
  void put_rect(Context& ctx, const std::string& key, ui::winhandle w, const ui::rct& r) override;
  void show_help(const std::string& path, std::function<void()> closed) override;
  // The object whose end ends the help's `closed` call (the bar dialog).
  void set_owner(QObject* owner) { owner_ = owner; }

 private:
  QWidget* task() const;
  ui::QtUi& ui_;
  ui::ShellWindows* shell_;
  QObject* owner_ = nullptr;
};

class CommandBarDialog final : public QDialog {
  Q_OBJECT
 public:
  CommandBarDialog(Context& ctx, QWidget* task);
  ~CommandBarDialog() override;
  CommandBar& bar() { return bar_; }
  // The buttons.
  void press_go();
  void press_exit();
  void press_break() { bar_.break_pressed(); }
  void press_help() { bar_.help(); }
  // A timer tick of the built-in timers.
  bool timer(std::int32_t id) { return bar_.timer(id); }

 protected:
  void reject() override { press_exit(); }
  void closeEvent(QCloseEvent* e) override;

 private:
  Context& ctx_;
  QtBarHost host_;
  CommandBar bar_;
  bool closing_ = false;
};

// `dlg_command_Create`: the bar over the task window, opened; nullptr when
// ctx.ui is not the QtUi.
CommandBarDialog* dlg_command_Create(Context& ctx, QWidget* task);
// GO on a bar (the shell's simplified start).
void press_go(CommandBarDialog* bar);

}  // namespace kq::dialogue::qt
