#pragma once
// EditorWindow: an editor window of the task window's document area, a
// QMdiSubWindow holding the editor menu (10072) over a word-wrapping
// QPlainTextEdit. Its menu commands and keys go to the shell's
// win_editor_eh; closing it runs the destroy event first. An object editor
// (EditorParams::drawing) takes drawing: a QtCanvas layer over the whole
// editor control, transparent where nothing is drawn and to the mouse,
// shown from its backing image on every repaint. QtEditorControl
// is the control as the core sees it: text is converted between
// Windows-1251 and Unicode here, one character to one byte.

#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <map>
#include <memory>

#include "graphics/qt/qt_canvas.h"
#include "shell/frame.h"

class QMenuBar;
class QAction;

namespace kq::shell {
class Shell;
}

namespace kq::shell::qt {

class QtEditorControl final : public EditorControl {
 public:
  explicit QtEditorControl(QPlainTextEdit* edit) : edit_(edit) {}
  std::string text() const override;
  void replace_all(std::string_view text) override;
  std::int64_t caret() const override;
  void clear_modified() override;
  void run(Op op) override;
  std::optional<state::edit_font> font_dialog() override;
  void set_clipboard(std::string_view text) override;
  void caret_to_end() override;
  void set_caret(std::int64_t pos) override;
  void select(std::int64_t from, std::int64_t to) override;
  void delete_selection() override;
  void insert(std::string_view text) override;
  void append(std::string_view text) override;

 private:
  bool find(const QString& what);
  QPlainTextEdit* edit_;
  QString last_search_;
};

class EditorWindow final : public QMdiSubWindow {
  Q_OBJECT

 public:
  EditorWindow(Shell& shell, const EditorParams& params, QWidget* parent);
  void set_handle(winhandle w) { handle_ = w; }
  winhandle handle() const { return handle_; }
  QPlainTextEdit* edit() const { return edit_; }
  QtEditorControl& control() { return control_; }
  QMenuBar* menu_bar() const { return menu_; }
  // The menu action of a command id (nullptr for none).
  QAction* action(int id) const;
  // Runs the destroy event now (once); close() runs it too.
  void run_destroy();
  // The drawing layer's canvas of an object editor (nullptr for another).
  graphics::qt::QtCanvas* canvas() { return canvas_.get(); }

 protected:
  void closeEvent(QCloseEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  Shell& shell_;
  winhandle handle_;
  QPlainTextEdit* edit_;
  QMenuBar* menu_;
  QtEditorControl control_;
  std::map<int, QAction*> actions_;
  std::unique_ptr<graphics::qt::QtCanvas> canvas_;
  QWidget* layer_ = nullptr;
  bool destroyed_ = false;
};

// "F3", "Shift+Del", "Ctrl+F8", ... of a key event; "" for a key without a
// name here.
std::string key_name(int key, Qt::KeyboardModifiers mods);

}  // namespace kq::shell::qt
