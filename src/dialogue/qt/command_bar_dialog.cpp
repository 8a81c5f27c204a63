#include "dialogue/qt/command_bar_dialog.h"
#include "state/state.h"

#include <QApplication>
#include <algorithm>
#include <QCloseEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTextBrowser>
#include <QTextCursor>

#include "context/context.h"
#include "platform/qt/cp1251.h"
#include "platform/qt/help_window.h"
#include "platform/qt/qt_ui.h"
#include "platform/qt/shell_windows.h"

namespace kq::dialogue::qt {

using ui::from_cp1251;
using ui::to_cp1251;

namespace {

ui::rct to_rct(const QRect& r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

QPlainTextEdit* editor(ui::QtUi& ui, ui::winhandle w) {
  return qobject_cast<QPlainTextEdit*>(ui.window(w));
}

QString menu_title(const QString& text) {
  QString t = text;
  t.remove('&');
  return t;
}

}  // namespace

QtBarHost::QtBarHost(ui::QtUi& ui, ui::ShellWindows* shell) : ui_(ui), shell_(shell) {}

QWidget* QtBarHost::task() const { return ui_.window(ui_.task_window()); }

// Through the shell when it can: a window manager maximises only later, and
// the windows placed next must find the maximised area.
void QtBarHost::maximise_task() {
  if (shell_ && shell_->set_task_maximised(true)) return;
  if (QWidget* t = task()) t->showMaximized();
}

void QtBarHost::restore_task() {
  if (shell_ && shell_->set_task_maximised(false)) return;
  if (QWidget* t = task()) t->showNormal();
}

bool QtBarHost::task_maximised() const {
  QWidget* t = task();
  return t && t->isMaximized();
}

void QtBarHost::enable_menu(std::string_view title, bool enabled) {
  auto* main = qobject_cast<QMainWindow*>(task());
  if (!main) return;
  const QString want = from_cp1251(title);
  for (QAction* a : main->menuBar()->actions())
    if (menu_title(a->text()) == want) a->setEnabled(enabled);
}

// The shell's creators record their windows (obj_flag, txt_flag, comm_flag).
void QtBarHost::create_obj(Context&, std::string_view) {
  if (shell_) shell_->win_objeditor_Create(ui_.task_window());
}

void QtBarHost::win_editor_Create(Context&, const std::string& text) {
  if (shell_) shell_->win_editor_Create(ui_.task_window(), text);
}

void QtBarHost::win_command_Create(Context&) {
  if (shell_) shell_->win_command_Create(ui_.task_window());
}

void QtBarHost::destroy_window(ui::winhandle w) {
  QWidget* widget = ui_.window(w);
  if (!widget) return;
  for (QWidget* p = widget; p; p = p->parentWidget()) {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(p)) {
      sub->close();
      sub->deleteLater();
      return;
    }
  }
  widget->close();
  widget->deleteLater();
}

std::optional<std::string> QtBarHost::editor_text(ui::winhandle w) {
  QPlainTextEdit* e = editor(ui_, w);
  if (!e) return std::nullopt;
  return to_cp1251(e->toPlainText());
}

std::int64_t QtBarHost::caret(ui::winhandle w) {
  QPlainTextEdit* e = editor(ui_, w);
  if (!e) return 1;
  // Bytes before the caret in the code page (one byte per character).
  return static_cast<std::int64_t>(e->textCursor().position()) + 1;
}

void QtBarHost::set_caret(ui::winhandle w, std::int64_t pos) {
  QPlainTextEdit* e = editor(ui_, w);
  if (!e) return;
  QTextCursor c = e->textCursor();
  const int end = e->document()->characterCount() - 1;
  c.setPosition(static_cast<int>(std::clamp<std::int64_t>(pos - 1, 0, end)));
  e->setTextCursor(c);
}

// The window that holds the editor becomes the active one too, so that
// what is typed next reaches the editor and not the bar's buttons.
void QtBarHost::focus(ui::winhandle w) { ui_.set_focus(w); }

// The message window's outer rectangle in the coordinates of the area that
// holds the task window's child windows (where it and the editors are
// placed), as the task window's client area below its bars is theirs.
ui::rct QtBarHost::message_rect() {
  QWidget* m = ui_.message_window();
  if (!m) return {};
  QWidget* outer = m;
  for (QWidget* p = m; p; p = p->parentWidget())
    if (qobject_cast<QMdiSubWindow*>(p)) {
      outer = p;
      break;
    }
  return to_rct(outer->geometry());
}

// A window's client area on the screen; the task window's lies below its
// menu bar (the toolbar is in it).
ui::rct QtBarHost::client_on_screen(ui::winhandle w) {
  QWidget* widget = ui_.window(w);
  if (!widget) return {};
  if (auto* main = qobject_cast<QMainWindow*>(widget)) {
    QRect g = main->geometry();
    if (QWidget* menu = main->menuWidget(); menu && menu->isVisible()) g.setTop(g.top() + menu->height());
    return to_rct(g);
  }
  if (widget->isWindow()) return to_rct(widget->geometry());
  const QPoint at = widget->mapToGlobal(QPoint(0, 0));
  return {at.x(), at.y(), at.x() + widget->width(), at.y() + widget->height()};
}

void QtBarHost::put_rect(Context& ctx, const std::string& key, ui::winhandle w, const ui::rct& r) {
  if (shell_) {
    shell_->put_rect(ui_.task_window(), key, w, r);
  } else {
    BarHost::put_rect(ctx, key, w, r);
  }
}

void QtBarHost::show_help(const std::string& path, std::function<void()> closed) {
  const QString file = QFile::decodeName(QByteArray::fromStdString(path));
  if (!QFile::exists(file)) {
    QMessageBox::critical(task(), "Error", "Help file not found: " + file);
    if (closed) closed();
    return;
  }
  QWidget* help = ui::show_help_window(file, task());
  // Esc or the close box deletes the help window; the focus goes back
  // where typing went before Help, not to the bar's buttons.
  if (help && closed && owner_) QObject::connect(help, &QObject::destroyed, owner_, std::move(closed));
}

CommandBarDialog::CommandBarDialog(Context& ctx, QWidget* task)
    : QDialog(task),
      ctx_(ctx),
      host_(*dynamic_cast<ui::QtUi*>(ctx.ui), dynamic_cast<ui::QtUi*>(ctx.ui)->shell_windows()),
      bar_(ctx, host_) {
  setObjectName("kq_command_bar");
  setModal(false);
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle("Command");
  QFont f("Times New Roman", 12);
  f.setStyleHint(QFont::Serif);
  setFont(f);
  setWindowIcon(QApplication::windowIcon());
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(4, 4, 4, 4);
  struct B {
    const char* caption;
    const char* name;
    void (CommandBarDialog::*press)();
  } buttons[] = {{"GO", "kq_bar_go", &CommandBarDialog::press_go},
                 {"Exit", "kq_bar_exit", &CommandBarDialog::press_exit},
                 {"Break", "kq_bar_break", &CommandBarDialog::press_break},
                 {"Help", "kq_bar_help", &CommandBarDialog::press_help}};
  host_.set_owner(this);
  for (const B& b : buttons) {
    auto* button = new QPushButton(b.caption, this);
    button->setObjectName(b.name);
    button->setAutoDefault(false);
    if (b.press == &CommandBarDialog::press_go) button->setDefault(true);
    if (b.press == &CommandBarDialog::press_break) {
      // Its events, and the Break key's, reach a running program whatever
      // the Interrupts setting.
      if (auto* q = dynamic_cast<ui::QtUi*>(ctx.ui)) q->add_break_button(button);
    }
    connect(button, &QPushButton::clicked, this, b.press);
    row->addWidget(button);
  }
  // The Break key (Pause, Ctrl+Pause) anywhere in the program.
  for (QKeySequence k : {QKeySequence(Qt::Key_Pause), QKeySequence(Qt::CTRL | Qt::Key_Pause)}) {
    auto* s = new QShortcut(k, this);
    s->setContext(Qt::ApplicationShortcut);
    connect(s, &QShortcut::activated, this, &CommandBarDialog::press_break);
  }
}

CommandBarDialog::~CommandBarDialog() { bar_.destroyed(); }

void CommandBarDialog::press_go() {
  if (!bar_.go()) close();
}

void CommandBarDialog::press_exit() {
  if (!bar_.exit()) close();
}

void CommandBarDialog::closeEvent(QCloseEvent* e) {
  // The close box is Exit: it stays while a dialogue or a wait runs.
  if (!closing_ && chk_cmd_ex(ctx_)) {
    e->ignore();
    return;
  }
  closing_ = true;
  e->accept();  // QDialog's own would call reject(), which is Exit here
}

CommandBarDialog* dlg_command_Create(Context& ctx, QWidget* task) {
  auto* q = dynamic_cast<ui::QtUi*>(ctx.ui);
  if (!q) return nullptr;
  auto* dlg = new CommandBarDialog(ctx, task);
  dlg->adjustSize();
  // The bar opens without taking the activation: the command editor it
  // opens keeps the focus, so typing goes there at once.
  dlg->setAttribute(Qt::WA_ShowWithoutActivating);
  dlg->show();
  dlg->bar().open(q->register_window(dlg));
  return dlg;
}

void press_go(CommandBarDialog* bar) {
  if (bar) bar->press_go();
}

}  // namespace kq::dialogue::qt
