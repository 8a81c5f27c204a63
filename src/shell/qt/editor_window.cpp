/*
 * Implements the editor window and the control through which the core edits its text. Menu choices
 * and a few keys become EditorEvents for Shell::win_editor_eh, which finds the window by its
 * handle; the handle is set after construction, before any event may be sent. The core counts
 * caret positions from 1 and Qt from 0, so each crossing adds or takes off one. An object editor
 * also gets a canvas and a layer that paints it over the text, both kept at the size of the text
 * control. Closing sends the destroy event once, while the control still exists, and then lets Qt
 * delete the window.
 */
#include "shell/qt/editor_window.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFontDialog>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPaintEvent>
#include <QPainter>
#include <QTextBlock>
#include <QVBoxLayout>

#include "platform/qt/cp1251.h"
#include "shell/menus.h"
#include "shell/shell.h"

namespace kq::shell::qt {

using ui::from_cp1251;
using ui::to_cp1251;

// Modifiers come in the fixed order Ctrl, Alt, Shift, so Ctrl+Shift+F8 gives "Ctrl+Shift+F8" and
// does not match a comparison with "Ctrl+F8". A letter pressed without modifiers still gets a
// name, such as "A".
std::string key_name(int key, Qt::KeyboardModifiers mods) {
  std::string base;
  if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
    base = "F" + std::to_string(key - Qt::Key_F1 + 1);
  else if (key == Qt::Key_Delete)
    base = "Del";
  else if (key == Qt::Key_Insert)
    base = "Ins";
  else if (key >= Qt::Key_A && key <= Qt::Key_Z)
    base = std::string(1, static_cast<char>('A' + key - Qt::Key_A));
  else
    return "";
  std::string name;
  if (mods & Qt::ControlModifier) name += "Ctrl+";
  if (mods & Qt::AltModifier) name += "Alt+";
  if (mods & Qt::ShiftModifier) name += "Shift+";
  return name + base;
}

// ---- The control ------------------------------------------------------------

std::string QtEditorControl::text() const { return to_cp1251(edit_->toPlainText()); }

// Edits through the cursor instead of calling setPlainText(), which would throw away the undo
// history.
void QtEditorControl::replace_all(std::string_view text) {
  edit_->selectAll();
  edit_->textCursor().removeSelectedText();
  edit_->insertPlainText(from_cp1251(text));
}

std::int64_t QtEditorControl::caret() const { return edit_->textCursor().position() + 1; }

void QtEditorControl::clear_modified() { edit_->document()->setModified(false); }

// Searches from the caret to the end, then once more from the start. Empty text counts as not
// found, which is what makes "search again" beep before a first search.
bool QtEditorControl::find(const QString& what) {
  if (what.isEmpty()) return false;
  if (edit_->find(what)) return true;
  QTextCursor c = edit_->textCursor();  // wrap round once
  c.movePosition(QTextCursor::Start);
  edit_->setTextCursor(c);
  return edit_->find(what);
}

void QtEditorControl::run(Op op) {
  bool ok = false;
  switch (op) {
    case Op::undo: edit_->undo(); break;
    case Op::redo: edit_->redo(); break;
    case Op::cut: edit_->cut(); break;
    case Op::copy: edit_->copy(); break;
    case Op::paste: edit_->paste(); break;
    // textCursor() returns a copy, but an edit made through the copy changes the document itself,
    // so nothing has to be set back.
    case Op::del: edit_->textCursor().removeSelectedText(); break;
    case Op::search: {
      const QString what = QInputDialog::getText(edit_, "Search", "Search for:", QLineEdit::Normal,
                                                 last_search_, &ok);
      if (ok) {
        // Stored even when nothing is found, so the next dialog offers it again. Cancel keeps the
        // previous text.
        last_search_ = what;
        if (!find(what)) QApplication::beep();
      }
      break;
    }
    case Op::search_again:
      if (!find(last_search_)) QApplication::beep();
      break;
    case Op::replace: {
      const QString what = QInputDialog::getText(edit_, "Replace", "Search for:", QLineEdit::Normal,
                                                 last_search_, &ok);
      // An empty search text would match between all characters, so it ends the command. An empty
      // replacement, asked for next, is allowed and deletes the matches.
      if (!ok || what.isEmpty()) break;
      const QString with =
          QInputDialog::getText(edit_, "Replace", "Replace with:", QLineEdit::Normal, "", &ok);
      if (!ok) break;
      last_search_ = what;
      QString all = edit_->toPlainText();
      // Tested before editing, so that a text without a match is not rewritten and gains no undo
      // step. Matching here is case-sensitive, QString's default.
      const int n = all.count(what);
      if (n == 0) {
        QApplication::beep();
        break;
      }
      QTextCursor c = edit_->textCursor();
      // The edit block joins the removal and the insertion of the whole text into one undo step.
      c.beginEditBlock();
      c.select(QTextCursor::Document);
      c.insertText(all.replace(what, with));
      c.endEditBlock();
      break;
    }
    case Op::goto_line: {
      // Lines are text blocks, meaning paragraphs ended by a line break; a long paragraph wrapped
      // over several rows counts as one. An empty document has one block, so the range 1 to lines
      // is never empty.
      const int lines = edit_->document()->blockCount();
      const int line = QInputDialog::getInt(edit_, "Go to line", "Line:",
                                            edit_->textCursor().blockNumber() + 1, 1, lines, 1, &ok);
      if (!ok) break;
      QTextCursor c(edit_->document()->findBlockByNumber(line - 1));
      edit_->setTextCursor(c);
      break;
    }
    case Op::goto_pos: {
      // characterCount() includes the closing paragraph mark, so it equals the highest position
      // counted from 1. For "abc" it is 4, the place after the c.
      const int length = edit_->document()->characterCount();
      const int pos = QInputDialog::getInt(edit_, "Go to position", "Position:",
                                           edit_->textCursor().position() + 1, 1, length, 1, &ok);
      if (!ok) break;
      set_caret(pos);
      break;
    }
  }
}

std::optional<state::edit_font> QtEditorControl::font_dialog() {
  bool ok = false;
  const QFont f = QFontDialog::getFont(&ok, edit_->font(), edit_, "Font");
  if (!ok) return std::nullopt;
  edit_->setFont(f);
  // Style bits: 1 bold, 2 italic, 4 underline. The window's constructor reads the same bits, so
  // both places must agree.
  std::int32_t style = (f.bold() ? 1 : 0) | (f.italic() ? 2 : 0) | (f.underline() ? 4 : 0);
  return state::edit_font{to_cp1251(f.family()), style, f.pointSize()};
}

void QtEditorControl::set_clipboard(std::string_view text) {
  QApplication::clipboard()->setText(from_cp1251(text));
}

void QtEditorControl::caret_to_end() { edit_->moveCursor(QTextCursor::End); }

// Positions outside the text are clamped: in "abc", 0 goes before the a and 99 goes after the c.
// The changed cursor is a copy and moves the caret only through setTextCursor().
void QtEditorControl::set_caret(std::int64_t pos) {
  QTextCursor c = edit_->textCursor();
  const int last = edit_->document()->characterCount() - 1;
  c.setPosition(static_cast<int>(std::clamp<std::int64_t>(pos - 1, 0, last)));
  edit_->setTextCursor(c);
}

// The anchor goes to `from` and the caret to `to`, and the character at `to` is left out:
// select(2, 4) in "abc" marks "bc". With `from` beyond `to` the selection runs backwards.
void QtEditorControl::select(std::int64_t from, std::int64_t to) {
  QTextCursor c = edit_->textCursor();
  const int last = edit_->document()->characterCount() - 1;
  c.setPosition(static_cast<int>(std::clamp<std::int64_t>(from - 1, 0, last)));
  c.setPosition(static_cast<int>(std::clamp<std::int64_t>(to - 1, 0, last)), QTextCursor::KeepAnchor);
  edit_->setTextCursor(c);
}

void QtEditorControl::delete_selection() { edit_->textCursor().removeSelectedText(); }

void QtEditorControl::insert(std::string_view text) { edit_->insertPlainText(from_cp1251(text)); }

// Uses a cursor of its own, so a caret or selection before the end stays where it is. No line
// break is added; the caller's text must bring one.
void QtEditorControl::append(std::string_view text) {
  QTextCursor c(edit_->document());
  c.movePosition(QTextCursor::End);
  c.insertText(from_cp1251(text));
}

// ---- The window ---------------------------------------------------------------

namespace {

// The drawing over an object editor's text: its canvas's image.
class DrawingLayer final : public QWidget {
 public:
  // The attributes let clicks reach the text beneath and stop Qt from filling the background,
  // which would hide that text. Without focus the layer takes no keys from the editor.
  DrawingLayer(graphics::qt::QtCanvas& canvas, QWidget* parent)
      : QWidget(parent), canvas_(canvas) {
    setObjectName("drawing_layer");
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
  }

 protected:
  void paintEvent(QPaintEvent* e) override {
    QPainter p(this);
    // Layer and image share one coordinate system, so only the exposed part is copied, to the same
    // place.
    p.drawImage(e->rect().topLeft(), canvas_.image(), e->rect());
  }

 private:
  // Owned by the EditorWindow that creates the layer.
  graphics::qt::QtCanvas& canvas_;
};

}  // namespace

// control_ is built from edit_, which works because edit_ is declared before it in the class. The
// text control and the menu bar start without a parent and get one from the layout below.
EditorWindow::EditorWindow(Shell& shell, const EditorParams& params, QWidget* parent)
    : QMdiSubWindow(parent), shell_(shell), edit_(new QPlainTextEdit), menu_(new QMenuBar),
      control_(edit_) {
  setObjectName("editor_window");
  // Qt deletes the window after it closes; the task window drops its table entry on the resulting
  // destroyed signal.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(from_cp1251(params.title));
  // CustomizeWindowHint turns off the default title bar buttons, so a close button appears only
  // when close_box asks for it.
  Qt::WindowFlags flags = Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowMinMaxButtonsHint;
  if (params.close_box) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  setWindowFlags(flags);

  auto* body = new QWidget;
  auto* layout = new QVBoxLayout(body);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(menu_);
  layout->addWidget(edit_);
  setWidget(body);
  ui::watch_cp1251(edit_, [this](const std::string& m) { shell_.ctx().ui->message(m + "\n"); });

  // The popups now open, outermost first. Each row cuts the list to its depth, so the last element
  // is its parent: after a popup at depth 0, an item at depth 1 goes into it, and a next row at
  // depth 0 goes to the bar. A row may be at most one level deeper than the popup before it, and a
  // separator has to be inside a popup.
  std::vector<QMenu*> open;
  for (const MenuRow& row : editor_menu()) {
    open.resize(static_cast<std::size_t>(row.depth));
    const QString caption = from_cp1251(row.caption) +
                            (row.key.empty() ? QString() : "\t" + from_cp1251(row.key));
    if (row.kind == MenuRow::popup) {
      QMenu* m = open.empty() ? menu_->addMenu(caption) : open.back()->addMenu(caption);
      open.push_back(m);
      continue;
    }
    if (row.kind == MenuRow::separator) {
      open.back()->addSeparator();
      continue;
    }
    QAction* a = open.empty() ? menu_->addAction(caption) : open.back()->addAction(caption);
    a->setData(row.id);
    // Command 10080 may be disabled in the menu table and is then enabled for windows with a close
    // box.
    a->setEnabled(row.enabled || (row.id == 10080 && params.close_box));
    actions_[row.id] = a;
    const int id = row.id;
    // handle_ is read when the item is chosen, not captured here, because it is not set until the
    // window has been registered.
    connect(a, &QAction::triggered, this, [this, id] {
      shell_.win_editor_eh(handle_, EditorEvent{EditorEvent::menu, id, {}});
    });
  }

  edit_->setObjectName("editor");
  edit_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  QFont font(from_cp1251(params.font.family), params.font.points > 0 ? params.font.points : 10);
  font.setBold(params.font.style & 1);
  font.setItalic(params.font.style & 2);
  font.setUnderline(params.font.style & 4);
  edit_->setFont(font);
  // setPlainText() also clears the undo history and the modified flag, so the opening text cannot
  // be undone and does not count as a change.
  edit_->setPlainText(from_cp1251(params.text));
  edit_->moveCursor(QTextCursor::Start);
  edit_->installEventFilter(this);
  // The canvas comes first because the layer keeps a reference to it. Each change of the canvas
  // only schedules a repaint of the layer.
  if (params.drawing) {
    canvas_ = std::make_unique<graphics::qt::QtCanvas>(edit_->size(),
                                                       graphics::qt::QtCanvas::Layer::over_content);
    layer_ = new DrawingLayer(*canvas_, edit_);
    layer_->setGeometry(edit_->rect());
    layer_->raise();
    canvas_->on_change([this] { layer_->update(); });
  }
}

QAction* EditorWindow::action(int id) const {
  auto it = actions_.find(id);
  return it == actions_.end() ? nullptr : it->second;
}

void EditorWindow::run_destroy() {
  if (destroyed_) return;
  // Set before the call, so a handler that closes this window again does not get a second destroy
  // event.
  destroyed_ = true;
  shell_.win_editor_eh(handle_, EditorEvent{EditorEvent::destroy});
}

void EditorWindow::closeEvent(QCloseEvent* e) {
  // Before the base class, so that the handler can still read the text and the window's place.
  run_destroy();
  QMdiSubWindow::closeEvent(e);
}

bool EditorWindow::eventFilter(QObject* o, QEvent* e) {
  // The control already has its new size when this event arrives. layer_ is null for editors
  // without drawing and until the constructor has made it.
  if (o == edit_ && e->type() == QEvent::Resize && layer_) {
    // The layer covers the control's client area; what was drawn stays.
    canvas_->resize(edit_->size());
    layer_->setGeometry(edit_->rect());
    layer_->raise();
  }
  if (o == edit_ && e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    const std::string name = key_name(k->key(), k->modifiers());
    // Only these five keys are offered to the shell. When it consumes one, returning true keeps it
    // from the text control; otherwise the control's own handling follows, such as pasting on
    // Shift+Ins.
    if (name == "Ctrl+F8" || name == "Ctrl+F7" || name == "Ctrl+Ins" || name == "Shift+Del" ||
        name == "Shift+Ins") {
      if (shell_.win_editor_eh(handle_, EditorEvent{EditorEvent::keystroke, 0, name}) ==
          Outcome::consumed)
        return true;
    }
  }
  return QMdiSubWindow::eventFilter(o, e);
}

}  // namespace kq::shell::qt
