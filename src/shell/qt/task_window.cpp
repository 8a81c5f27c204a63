/*
 * Implements the main window: menus, accelerators, toolbar, help line, the message window and the
 * table of open editors. User actions become TaskEvents or EditorEvents for the shell, which calls
 * back here to create, place and query windows by handle. Menus are built before a shell is
 * attached, so their handlers test shell_ first; start() then sends the create event. Rectangles
 * mostly use the coordinates of the document area, and sizes are settled at once by activating the
 * layout, because the shell measures windows directly after making them. On closing, the editors
 * get their destroy events before the task window does.
 */
#include "shell/qt/task_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QStyle>
#include <QTextBrowser>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/qt/cp1251.h"
#include "platform/qt/help_window.h"
#include "platform/text/run_error.h"
#include "shell/ids.h"
#include "shell/menus.h"
#include "shell/qt/editor_window.h"
#include "shell/shell.h"
#include "state/state.h"

namespace kq::shell::qt {

using ui::from_cp1251;

namespace {

constexpr const char* kBarStyle = "background-color: #C0C0C0;";

// The menu items that are switches. Their marks are set through check(), by the command that
// changes the setting.
bool checkable(int item) {
  switch (item) {
    case id::simplified_start: case id::indexing: case id::remember_windows:
    case id::file_io: case id::interrupts: case id::unpacked: case id::packed:
    case id::nullterminated:
      return true;
    default:
      return false;
  }
}

// Our own button pictures: a glyph on a bevelled square.
QIcon glyph_icon(const QString& glyph, const QColor& ink) {
  QPixmap pm(22, 22);
  pm.fill(Qt::transparent);
  // The half-pixel offsets put the one-pixel outline on pixel centres, which keeps its straight
  // sides sharp under antialiasing.
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QColor(0x80, 0x80, 0x80));
  p.setBrush(QColor(0xF4, 0xF4, 0xF0));
  p.drawRoundedRect(QRectF(1.5, 1.5, 19, 19), 3, 3);
  QFont f = p.font();
  f.setBold(true);
  f.setPixelSize(13);
  p.setFont(f);
  p.setPen(ink);
  p.drawText(QRect(0, 0, 22, 22), Qt::AlignCenter, glyph);
  return QIcon(pm);
}

// A command without a picture of its own gets a "?", so a new toolbar row still shows a usable
// button.
QIcon button_icon(int command) {
  switch (command) {
    case 10074: return glyph_icon("N", QColor(0x20, 0x60, 0x20));
    case 10075: return glyph_icon("O", QColor(0x90, 0x60, 0x10));
    case 10078: return glyph_icon("S", QColor(0x10, 0x30, 0x90));
    case 10082: return glyph_icon(QString::fromUtf8("\u21B6"), Qt::black);
    case 10083: return glyph_icon(QString::fromUtf8("\u21B7"), Qt::black);
    case 10084: return glyph_icon(QString::fromUtf8("\u2702"), QColor(0x90, 0x10, 0x10));
    case 10085: return glyph_icon("C", QColor(0x10, 0x30, 0x90));
    case 10086: return glyph_icon("P", QColor(0x60, 0x20, 0x80));
    default: return glyph_icon("?", QColor(0x10, 0x10, 0x90));
  }
}

// QRect::right() is the last column inside, while rct's right edge is one past it: left 10 and
// width 100 give 110 here, where right() would be 109. The same holds for the bottom.
rct to_rct(const QRect& r) { return rct{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

}  // namespace

TaskWindow::TaskWindow(ui::QtUi& ui) : ui_(ui), mdi_(new QMdiArea) {
  setObjectName("task_window");
  setWindowTitle("WinKQ");
  mdi_->setObjectName("mdi_area");
  setCentralWidget(mdi_);
  // From here on the interface layer knows this window by its handle; maximised(), client_rect()
  // and the others compare against it.
  handle_ = ui_.set_task_window(this);
  ui_.set_shell_windows(this);
  build_menu();
  build_accelerators();
}

TaskWindow::~TaskWindow() {
  // Skipped when a different object has been registered since, so that its registration is not
  // wiped.
  if (ui_.shell_windows() == this) ui_.set_shell_windows(nullptr);
  // The document area goes first, while the table of editors it updates
  // still exists.
  delete mdi_;
  editors_.clear();
}

void TaskWindow::start() {
  if (shell_) shell_->task_win_eh(TaskEvent{TaskEvent::create});
}

void TaskWindow::build_menu() {
  // The popups open at the current row, as in the editor menu. Here the top level may hold popups
  // only: items and separators go into the last open popup without a test for an empty list.
  std::vector<QMenu*> open;
  for (const MenuRow& row : task_menu()) {
    open.resize(static_cast<std::size_t>(row.depth));
    const QString caption = from_cp1251(row.caption) +
                            (row.key.empty() ? QString() : "\t" + from_cp1251(row.key));
    if (row.kind == MenuRow::popup) {
      QMenu* m = open.empty() ? menuBar()->addMenu(caption) : open.back()->addMenu(caption);
      open.push_back(m);
      continue;
    }
    if (row.kind == MenuRow::separator) {
      open.back()->addSeparator();
      continue;
    }
    QAction* a = open.back()->addAction(caption);
    a->setData(row.id);
    a->setCheckable(checkable(row.id));
    actions_[row.id] = a;
    const int command = row.id;
    connect(a, &QAction::triggered, this, [this, a, command] {
      // The check mark follows the switch, which the command sets.
      if (a->isCheckable()) a->setChecked(!a->isChecked());
      if (shell_) shell_->task_win_eh(TaskEvent{TaskEvent::menu, command});
    });
  }
}

void TaskWindow::build_accelerators() {
  for (const Accelerator& acc : accelerators()) {
    // The key is passed with its length because a string view need not end in a zero. The handler
    // below keeps its own copy of it.
    auto* s = new QShortcut(QKeySequence(QString::fromLatin1(acc.key.data(), acc.key.size())), this);
    s->setContext(Qt::WindowShortcut);
    const std::string key(acc.key);
    connect(s, &QShortcut::activated, this, [this, key] {
      // The active editor is looked up at the moment of the key press, and a zero handle tells the
      // shell that there is none.
      if (shell_) shell_->accelerator(key, active_editor());
    });
  }
}

QAction* TaskWindow::action(int item) const {
  auto it = actions_.find(item);
  return it == actions_.end() ? nullptr : it->second;
}

// The message window is a subwindow too but is not in editors_, so while it is active the result
// is the zero handle, as with no active window.
winhandle TaskWindow::active_editor() const {
  QMdiSubWindow* sub = mdi_->activeSubWindow();
  for (const auto& [h, w] : editors_)
    if (w == sub) return winhandle{h};
  return winhandle{0};
}

EditorWindow* TaskWindow::editor_window(winhandle w) const {
  auto it = editors_.find(w.id);
  return it == editors_.end() ? nullptr : it->second;
}

// ---- Frame ---------------------------------------------------------------------

void TaskWindow::maximise() {
  // The rectangle the window had is given back by restore(); a window
  // manager's own memory of it is lost by the resize below.
  if (!maximised(handle_)) normal_ = geometry();
  maximised_ = true;
  // The window manager maximises later: the size is taken at once so that
  // the windows placed next find the maximised client area.
  // The frame the window manager draws stays around it.
  if (QScreen* s = screen()) {
    // The available screen area less the frame on each side is what the inside may take: with a
    // frame of 4 at the left, right and bottom and 30 at the top, 1920 x 1040 leaves 1912 x 1006.
    const QRect outer = frameGeometry(), inner = geometry();
    const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(),
                         outer.right() - inner.right(), outer.bottom() - inner.bottom());
    setGeometry(s->availableGeometry().marginsRemoved(frame));
  }
  setWindowState(windowState() | Qt::WindowMaximized);
  // Gives the document area its new size immediately, so a client_rect() call right after this
  // sees it.
  if (QWidget::layout()) QWidget::layout()->activate();
}

void TaskWindow::restore() {
  maximised_ = false;
  setWindowState(windowState() & ~Qt::WindowMaximized);
  if (normal_) setGeometry(*normal_);
  // Emptied so that a later restore() without a maximise() before it does not move the window back
  // to an old place.
  normal_.reset();
  if (QWidget::layout()) QWidget::layout()->activate();
}

// maximised_ covers the time until the window manager has acted, isMaximized() a window maximised
// by the user. An editor's handle gives false.
bool TaskWindow::maximised(winhandle w) const {
  return w == handle_ && (maximised_ || isMaximized());
}

// The task window's client area is the viewport of the document area, without menu and bars. An
// editor's is the body inside its frame, which includes its menu bar.
std::optional<rct> TaskWindow::client_rect(winhandle w) const {
  if (w == handle_) return rct{0, 0, mdi_->viewport()->width(), mdi_->viewport()->height()};
  if (EditorWindow* e = editor_window(w))
    return rct{0, 0, e->widget()->width(), e->widget()->height()};
  return ui_.client_rect(w);
}

// The task window's rectangle is in screen coordinates, the others in those of the document area.
// A message or editor subwindow has its frame included.
std::optional<rct> TaskWindow::outer_rect(winhandle w) const {
  if (w == handle_) return to_rct(frameGeometry());
  if (EditorWindow* e = editor_window(w)) return to_rct(e->geometry());
  if (w == message_handle_ && message_sub_) return to_rct(message_sub_->geometry());
  QWidget* widget = ui_.window(w);
  if (widget == nullptr) return std::nullopt;
  // The bars, in the coordinates of the document area.
  const QPoint origin = mdi_->viewport()->mapTo(this, QPoint(0, 0));
  // Subtracting the area's origin makes bars above it negative: a toolbar at y 22 and 38 high,
  // with the area starting at y 60, gets top -38 and bottom 0. mapTo() needs the widget to be
  // inside this window.
  const QPoint at = widget->mapTo(this, QPoint(0, 0)) - origin;
  return to_rct(QRect(at, widget->size()));
}

// The reverse of convert() in placement.cpp. With frames of 4, a caption of 20 and a border of 1,
// a client top of 29 gives an outer top of 29 - 24 = 5.
QRect TaskWindow::outer_of(const rct& c) const {
  const FrameMetrics m = metrics();
  const int left = c.left - m.frame_x, right = c.right + m.frame_x;
  const int top = c.top - (m.frame_y + m.caption - m.border + 1), bottom = c.bottom + m.frame_y;
  return QRect(left, top, right - left, bottom - top);
}

// Takes a client rectangle. Qt's setGeometry() leaves out the frame of a top-level window but
// includes that of a subwindow, so only editors go through outer_of(). Other handles are ignored.
void TaskWindow::move(winhandle w, const rct& client) {
  if (w == handle_) {
    setGeometry(client.left, client.top, client.right - client.left, client.bottom - client.top);
    if (QWidget::layout()) QWidget::layout()->activate();
    return;
  }
  if (EditorWindow* e = editor_window(w)) e->setGeometry(outer_of(client));
}

// Serves the message window and the editors, frame included, in screen coordinates; any other
// handle gives nullopt.
std::optional<rct> TaskWindow::screen_rect(winhandle w) const {
  QWidget* widget = w == message_handle_ ? static_cast<QWidget*>(message_sub_) : editor_window(w);
  if (widget == nullptr) return std::nullopt;
  return to_rct(QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()));
}

void TaskWindow::set_title(const std::string& title) { setWindowTitle(from_cp1251(title)); }

void TaskWindow::check(int item, bool on) {
  // setChecked() does not emit triggered, so updating the mark does not run the command again.
  if (QAction* a = action(item)) a->setChecked(on);
}

void TaskWindow::enable(int item, bool on) {
  if (QAction* a = action(item)) a->setEnabled(on);
}

void TaskWindow::show_help(const std::string& path) {
  ui::show_help_window(QString::fromLocal8Bit(path.c_str()), this);
}

void TaskWindow::about() {
  QDialog dlg(this);
  dlg.setObjectName("about_dialog");
  dlg.setWindowTitle("About");
  QFont f = dlg.font();
  f.setPointSize(10);
  dlg.setFont(f);
  auto* layout = new QVBoxLayout(&dlg);
  for (const char* line : {"WinKQ", "Version 0.1.0", "2026",
                           "A knowledge base in English for one user"}) {
    auto* l = new QLabel(line);
    l->setAlignment(Qt::AlignCenter);
    layout->addWidget(l);
  }
  auto* buttons = new QDialogButtonBox;
  QPushButton* ok = buttons->addButton("OK", QDialogButtonBox::AcceptRole);
  ok->setObjectName("about_ok");
  ok->setDefault(true);
  QPushButton* help = buttons->addButton("Help", QDialogButtonBox::HelpRole);
  help->setObjectName("about_help");
  buttons->setCenterButtons(true);
  layout->addWidget(buttons);
  connect(ok, &QPushButton::clicked, &dlg, &QDialog::accept);
  // Runs modally; the dialog and the widgets in its layout go when this function returns.
  dlg.exec();
}

// Measured from the current style, so these values match the frames Qt draws. outer_of() relies on
// them, as does convert() for the rectangles it gets.
FrameMetrics TaskWindow::metrics() const {
  FrameMetrics m;
  m.frame_x = m.frame_y = style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth);
  m.caption = style()->pixelMetric(QStyle::PM_TitleBarHeight);
  m.border = 1;
  m.menu = menuBar()->sizeHint().height();
  return m;
}

winhandle TaskWindow::create_toolbar() {
  toolbar_ = new QToolBar("Toolbar", this);
  toolbar_->setObjectName("toolbar");
  toolbar_->setMovable(false);
  toolbar_->setStyleSheet(kBarStyle);
  addToolBar(Qt::TopToolBarArea, toolbar_);
  int separators_in_a_row = 0;
  for (const ToolButton& b : toolbar()) {
    // Id 0 marks a separator. A run of them is cut to two, so three zero rows in the table still
    // give two separators.
    if (b.id == 0) {
      if (++separators_in_a_row <= 2) toolbar_->addSeparator();
      continue;
    }
    separators_in_a_row = 0;
    QAction* a = toolbar_->addAction(button_icon(b.id), from_cp1251(tooltip(b)));
    a->setToolTip(from_cp1251(tooltip(b)));
    a->setData(b.id);
    const int command = b.id;
    connect(a, &QAction::triggered, this, [this, command] {
      if (!shell_) return;
      // One button serves both levels: the command goes to the active editor if there is one,
      // otherwise to the task window.
      const winhandle ed = active_editor();
      if (ed.id != 0)
        shell_->win_editor_eh(ed, EditorEvent{EditorEvent::menu, command, {}});
      else
        shell_->task_win_eh(TaskEvent{TaskEvent::menu, command});
    });
    QWidget* w = toolbar_->widgetForAction(a);
    w->setObjectName(QString("button_%1").arg(b.id));
    // The help text travels with the button as a property; eventFilter() shows it in the help line
    // while the mouse is over the button.
    w->setProperty("kq_help", from_cp1251(help_text(b)));
    w->installEventFilter(this);
  }
  // Shown now, not at the next turn of the event loop: the start measures it
  // and the document area beneath it at once.
  toolbar_->show();
  if (QWidget::layout()) QWidget::layout()->activate();
  toolbar_handle_ = ui_.register_window(toolbar_);
  return toolbar_handle_;
}

winhandle TaskWindow::create_help_line() {
  QStatusBar* bar = statusBar();
  bar->setObjectName("help_line");
  bar->setStyleSheet(kBarStyle);
  bar->setSizeGripEnabled(false);
  help_field_ = new QLabel;
  help_field_->setObjectName(QString("help_%1").arg(id::help_line));
  // With a fixed width, a change of text does not resize the field.
  help_field_->setFixedWidth(452);
  QFont f = help_field_->font();
  f.setPointSize(10);
  help_field_->setFont(f);
  help_field_->setStyleSheet("color: #000000;");
  bar->addWidget(help_field_);
  bar->show();
  if (QWidget::layout()) QWidget::layout()->activate();
  // The handle stands for the whole bar, not the text field, so outer_rect() gives the height that
  // the placement rules subtract.
  help_handle_ = ui_.register_window(bar);
  return help_handle_;
}

winhandle TaskWindow::create_message_window() {
  messages_ = new ui::MessageWindow;
  // Once there are more than 100 lines, the oldest are dropped from the top.
  messages_->setMaximumBlockCount(100);
  message_sub_ = mdi_->addSubWindow(messages_, Qt::SubWindow | Qt::CustomizeWindowHint |
                                                   Qt::WindowTitleHint);
  message_sub_->setObjectName("messages");
  message_sub_->setWindowTitle("Messages");
  // Beneath every other window of the area: whatever raises it (a click,
  // an activation) sends it back down (eventFilter).
  message_sub_->installEventFilter(this);
  // It follows the area's size, which also changes without the task window
  // being resized (the bars are shown only at the next turn of the event
  // loop after they are made).
  mdi_->viewport()->installEventFilter(this);
  message_sub_->show();
  ui_.set_message_window(messages_);
  // The subwindow is registered, not the text control inside it, so the rectangles asked for by
  // this handle include the title bar.
  message_handle_ = ui_.register_window(message_sub_);
  relayout();
  return message_handle_;
}

void TaskWindow::relayout() {
  // The pending layout has to run first; otherwise the message window would be fitted to the
  // area's old size.
  if (QWidget::layout()) QWidget::layout()->activate();
  if (message_sub_) {
    message_sub_->setGeometry(mdi_->viewport()->rect());
    message_sub_->lower();
  }
}

void TaskWindow::resizeEvent(QResizeEvent* e) {
  QMainWindow::resizeEvent(e);
  // Resizes before the message window exists are not reported, so the shell gets no size event in
  // the early part of start-up.
  if (shell_ && message_sub_) shell_->task_win_eh(TaskEvent{TaskEvent::size});
}

// Needs an attached shell, which it uses without a test. The handle is registered for the text
// control, while the table leads from it to the window around it.
winhandle TaskWindow::create_editor(const EditorParams& params) {
  auto* w = new EditorWindow(*shell_, params, nullptr);
  mdi_->addSubWindow(w, w->windowFlags());
  const winhandle h = ui_.register_window(w->edit());
  w->set_handle(h);
  editors_[h.id] = w;
  // By the time this signal comes the object is no longer an EditorWindow, so the handler uses the
  // handle alone to find the entry.
  connect(w, &QObject::destroyed, this, [this, h] { editors_.erase(h.id); });
  w->setGeometry(outer_of(params.client));
  w->show();
  // Sent last: by now the handle resolves to a shown window in its place, and the shell can use
  // editor() on it.
  shell_->win_editor_eh(h, EditorEvent{EditorEvent::create});
  return h;
}

EditorControl* TaskWindow::editor(winhandle w) {
  EditorWindow* e = editor_window(w);
  return e ? &e->control() : nullptr;
}

void TaskWindow::destroy_editor(winhandle w) {
  // close() sends the destroy event at once, but Qt deletes the window later from the event loop;
  // until then the handle still finds it in editors_.
  if (EditorWindow* e = editor_window(w)) e->close();
}

void TaskWindow::closeEvent(QCloseEvent* e) {
  if (!destroyed_) {
    destroyed_ = true;
    // Goes over a copy, because a destroy handler may change editors_. run_destroy() does nothing
    // for an editor that has already had its event.
    for (auto [h, w] : std::map(editors_)) w->run_destroy();
    if (shell_) shell_->task_win_eh(TaskEvent{TaskEvent::destroy});
  }
  // Accepted in all cases; no handler can keep the window open.
  e->accept();
}

bool TaskWindow::eventFilter(QObject* o, QEvent* e) {
  // The filter watches the area's viewport, the message window and the toolbar buttons. It
  // consumes nothing: all events go on to the base class.
  if (e->type() == QEvent::Resize && message_sub_ && o == mdi_->viewport())
    message_sub_->setGeometry(mdi_->viewport()->rect());
  // lower() itself causes a change of order, so without the flag this would call itself again and
  // again.
  if (o == message_sub_ && e->type() == QEvent::ZOrderChange && !lowering_) {
    lowering_ = true;
    message_sub_->lower();
    lowering_ = false;
  }
  if (help_field_ && (e->type() == QEvent::Enter || e->type() == QEvent::Leave)) {
    const QVariant help = o->property("kq_help");
    // Only widgets with the property touch the help line. Leaving a button empties the line.
    if (help.isValid()) help_field_->setText(e->type() == QEvent::Enter ? help.toString() : QString());
  }
  return QMainWindow::eventFilter(o, e);
}

// ---- ShellWindows ----------------------------------------------------------------

bool TaskWindow::win_editor_Create(winhandle parent, const std::string& text) {
  // This call and the next two go straight to the shell, which chooses the place and comes back
  // through create_editor(). Without a shell they return false.
  return shell_ && shell_->win_editor_Create(parent, text);
}

bool TaskWindow::win_objeditor_Create(winhandle parent) {
  return shell_ && shell_->win_objeditor_Create(parent);
}

bool TaskWindow::win_command_Create(winhandle parent) {
  return shell_ && shell_->win_command_Create(parent);
}

void TaskWindow::put_rect(winhandle parent, const std::string& key, winhandle win,
                          const rct& rect) {
  if (shell_) shell_->put_rect(parent, key, win, rect);
}

bool TaskWindow::set_task_maximised(bool on) {
  if (on) maximise();
  else restore();
  return true;
}

ui::Canvas* TaskWindow::canvas(winhandle w) {
  EditorWindow* e = editor_window(w);
  // Null for an unknown handle and also for an editor opened without drawing, so callers have to
  // test for it.
  return e ? e->canvas() : nullptr;
}

// ---- The command bar ---------------------------------------------------------------

DialogueCommandBar::~DialogueCommandBar() { delete dialog_.data(); }

winhandle DialogueCommandBar::open(winhandle) {
  // A dialog that is already open is used again instead of creating a second one. The parent
  // argument is ignored, as the dialog is made over the task window; if creation fails, an empty
  // handle is returned.
  if (dialog_) return ui_.register_window(dialog_);
  dialog_ = dialogue::qt::dlg_command_Create(ctx_, &task_);
  return dialog_ ? ui_.register_window(dialog_) : winhandle{};
}

void DialogueCommandBar::press_go(winhandle) { dialogue::qt::press_go(dialog_); }

}  // namespace kq::shell::qt
