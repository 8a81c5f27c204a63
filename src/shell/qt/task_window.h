#pragma once
// TaskWindow: the task window "WinKQ" on Qt Widgets, the Frame of the core
// shell and the ShellWindows of the other subsystems' windows. A
// QMainWindow with the menu 10097 built from task_menu(), the toolbar of
// nine buttons, the help line (a status bar whose field 10168 shows the
// help text of the button under the pointer), the accelerators of 9001
// (sent to the active editor first), and a QMdiArea holding the message
// window "Messages" (at most 100 lines, fitted to the area, beneath every
// other window of the area whatever is clicked) and the editor windows. Its events go to the Shell set with attach(): start() sends the
// create event, closing the window the destroy event.
//
// DialogueCommandBar: the shell's command bar, the dialogue's "Command"
// dialog over this task window; it deletes the dialog before the task window
// goes (the dialog reads its task window while it closes).

#include <QDialog>
#include <QMainWindow>
#include <QPointer>
#include <QRect>
#include <map>
#include <optional>

#include "dialogue/qt/command_bar_dialog.h"
#include "platform/qt/message_window.h"
#include "platform/qt/qt_ui.h"
#include "platform/qt/shell_windows.h"
#include "shell/frame.h"

class QMdiArea;
class QMdiSubWindow;
class QAction;
class QLabel;
class QToolBar;

namespace kq::shell {
class Shell;
}

namespace kq::shell::qt {

class EditorWindow;

class TaskWindow final : public QMainWindow, public Frame, public ui::ShellWindows {
  Q_OBJECT

 public:
  explicit TaskWindow(ui::QtUi& ui);
  ~TaskWindow() override;
  void attach(Shell* shell) { shell_ = shell; }
  // The create event.
  void start();

  QAction* action(int id) const;
  QToolBar* tool_bar() const { return toolbar_; }
  QLabel* help_field() const { return help_field_; }
  ui::MessageWindow* messages() const { return messages_; }
  // The active editor window (0 when none).
  winhandle active_editor() const;
  EditorWindow* editor_window(winhandle w) const;

  // ---- Frame.
  winhandle task_window() const override { return handle_; }
  void maximise() override;
  void restore() override;
  bool maximised(winhandle w) const override;
  std::optional<rct> client_rect(winhandle w) const override;
  std::optional<rct> outer_rect(winhandle w) const override;
  void move(winhandle w, const rct& client) override;
  std::optional<rct> screen_rect(winhandle w) const override;
  void set_title(const std::string& title) override;
  void check(int id, bool on) override;
  void enable(int id, bool on) override;
  void destroy() override { close(); }
  void show_help(const std::string& path) override;
  void about() override;
  FrameMetrics metrics() const override;
  winhandle create_toolbar() override;
  winhandle create_help_line() override;
  winhandle create_message_window() override;
  winhandle message_window() const override { return message_handle_; }
  void relayout() override;
  winhandle create_editor(const EditorParams& params) override;
  EditorControl* editor(winhandle w) override;
  void destroy_editor(winhandle w) override;

  // ---- ShellWindows.
  QMdiArea* mdi_area() override { return mdi_; }
  bool win_editor_Create(winhandle parent, const std::string& text) override;
  bool win_objeditor_Create(winhandle parent) override;
  bool win_command_Create(winhandle parent) override;
  void put_rect(winhandle parent, const std::string& key, winhandle win,
                const rct& rect) override;
  bool set_task_maximised(bool on) override;
  ui::Canvas* canvas(winhandle w) override;

 protected:
  void closeEvent(QCloseEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  void build_menu();
  void build_accelerators();
  QRect outer_of(const rct& client) const;

  ui::QtUi& ui_;
  Shell* shell_ = nullptr;
  winhandle handle_;
  QMdiArea* mdi_;
  std::map<int, QAction*> actions_;
  QToolBar* toolbar_ = nullptr;
  QLabel* help_field_ = nullptr;
  ui::MessageWindow* messages_ = nullptr;
  QMdiSubWindow* message_sub_ = nullptr;
  winhandle toolbar_handle_, help_handle_, message_handle_;
  std::map<std::uint32_t, EditorWindow*> editors_;
  bool maximised_ = false;
  bool destroyed_ = false;
  bool lowering_ = false;  // the message window being sent down
  std::optional<QRect> normal_;  // the geometry before maximise()
};

class DialogueCommandBar final : public CommandBar {
 public:
  DialogueCommandBar(ui::QtUi& ui, TaskWindow& task, Context& ctx)
      : ui_(ui), task_(task), ctx_(ctx) {}
  ~DialogueCommandBar() override;
  winhandle open(winhandle parent) override;
  void press_go(winhandle dialog) override;

 private:
  ui::QtUi& ui_;
  TaskWindow& task_;
  Context& ctx_;
  QPointer<dialogue::qt::CommandBarDialog> dialog_;
};

}  // namespace kq::shell::qt
