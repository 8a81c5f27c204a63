/*
 * Runs the dialogue's questions as Qt windows. The three modal ones live on the stack: each builds
 * its layout, is placed relative to the task window, blocks in exec() and turns the number of the
 * pressed button into its result. The trace dialog is modeless and lives on the heap; it reports
 * its end through trace_destroyed, while QtDialogs follows it through a QPointer that turns null
 * once it is deleted.
 */
#include "dialogue/qt/dialogs_qt.h"
#include "dialogue/dialogue_state.h"
#include "inference/prove.h"
#include "state/state.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "context/context.h"
#include "dialogue/placement.h"
#include "dialogue/qt/command_bar_dialog.h"
#include "platform/qt/cp1251.h"
#include "platform/qt/qt_ui.h"
#include "state/windows.h"

namespace kq::dialogue::qt {

using ui::from_cp1251;
using ui::to_cp1251;

namespace {

ui::QtUi* qt_ui(Context& ctx) { return dynamic_cast<ui::QtUi*>(ctx.ui); }

// The parent for a dialog: the widget behind the handle, or the task window when the handle has
// none. Null when the interface is not a QtUi, and the dialog then has no parent.
QWidget* widget_of(Context& ctx, ui::winhandle w) {
  ui::QtUi* q = qt_ui(ctx);
  if (!q) return nullptr;
  QWidget* widget = q->window(w);
  return widget ? widget : q->window(q->task_window());
}

// Moves the dialog's frame to the corner computed from rect("task", ...);
// without that rectangle the dialog stays where Qt puts it.
void place_from_task(Context& ctx, QDialog& dlg, double d) {
  auto task = state::get_rect(ctx.state.screencfg, "task", "normal");
  if (!task) return;
  const ui::pnt corner = box_corner(task->area, d);
  dlg.adjustSize();
  dlg.move(corner.x, corner.y);
}

// A modal dialog whose buttons answer with their number; Help (3) has no
// action of its own; Esc and the close box answer `cancel`.
class NumberedDialog : public QDialog {
 public:
  NumberedDialog(QWidget* parent, int cancel) : QDialog(parent), cancel_(cancel) {}
  void answer_with(QPushButton* b, int number) {
    if (number == 3) return;
    connect(b, &QPushButton::clicked, this, [this, number] { done(number); });
  }
  // QDialog sends both Esc and the close box here. Its own version would make exec() return 0, a
  // number that belongs to no button; this one returns `cancel_`, which is 2 for the three dialogs
  // below.
  void reject() override { done(cancel_); }

 private:
  int cancel_;
};

}  // namespace

QPushButton* numbered_button(QWidget* parent, const char* caption, int number) {
  auto* b = new QPushButton(QString::fromLatin1(caption), parent);
  // Number 2, for example, gives "kq_button_2". The name does not make the button answer;
  // answer_with connects it separately.
  b->setObjectName(QStringLiteral("kq_button_%1").arg(number));
  b->setAutoDefault(false);
  return b;
}

// The word is not shown, so its parameter has no name. Returns 1 to add the word, 2 to go on
// without it.
int QtDialogs::unknown_word(Context& ctx, ui::winhandle parent, const std::string&) {
  NumberedDialog dlg(widget_of(ctx, parent), 2);
  dlg.setObjectName("kq_unknown_word");
  dlg.setWindowTitle(from_cp1251(kUnknownWordTitle));
  ui::fit_caption(dlg);
  auto* layout = new QVBoxLayout(&dlg);
  auto* add = numbered_button(&dlg, "&Add word to dictionary", 1);
  auto* cont = numbered_button(&dlg, "&Continue dialogue", 2);
  auto* help = numbered_button(&dlg, "&Help", 3);
  add->setDefault(true);
  layout->addWidget(add);
  layout->addWidget(cont);
  layout->addWidget(help, 0, Qt::AlignRight);
  dlg.answer_with(add, 1);
  dlg.answer_with(cont, 2);
  dlg.answer_with(help, 3);
  // Comes after the layout is filled, because adjustSize() inside takes the size from the widgets
  // present at that moment.
  place_from_task(ctx, dlg, kUnknownWordDivisor);
  return dlg.exec();
}

int QtDialogs::check_forms(Context& ctx, ui::winhandle parent,
                           const std::vector<std::string>& lines) {
  NumberedDialog dlg(widget_of(ctx, parent), 2);
  dlg.setObjectName("kq_check_forms");
  dlg.setWindowTitle(from_cp1251(kCheckFormsTitle));
  ui::fit_caption(dlg);
  auto* layout = new QVBoxLayout(&dlg);
  layout->addWidget(new QLabel("Are all forms correct?", &dlg));
  layout->addWidget(new QLabel("Check it and remember the number of wrong form.", &dlg));
  auto* list = new QListWidget(&dlg);
  list->setObjectName("kq_check_forms_list");
  list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  for (const std::string& l : lines) list->addItem(from_cp1251(l));
  list->setMinimumSize(440, 180);
  layout->addWidget(list);
  auto* row = new QHBoxLayout;
  auto* yes = numbered_button(&dlg, "&Yes", 1);
  auto* no = numbered_button(&dlg, "&No", 2);
  auto* help = numbered_button(&dlg, "&Help", 3);
  yes->setDefault(true);
  row->addStretch();
  for (QPushButton* b : {yes, no, help}) row->addWidget(b);
  row->addStretch();
  layout->addLayout(row);
  dlg.answer_with(yes, 1);
  dlg.answer_with(no, 2);
  dlg.answer_with(help, 3);
  place_from_task(ctx, dlg, kCheckFormsDivisor);
  return dlg.exec();
}

std::string QtDialogs::input_line(Context& ctx, ui::winhandle parent, std::string_view title,
                                  std::string_view prompt, std::string_view initial) {
  NumberedDialog dlg(widget_of(ctx, parent), 2);
  dlg.setObjectName("kq_input_line");
  dlg.setWindowTitle(title.empty() ? QString("MyInpLine") : from_cp1251(title));
  ui::fit_caption(dlg);
  auto* layout = new QVBoxLayout(&dlg);
  auto* label = new QLabel(from_cp1251(prompt), &dlg);
  label->setObjectName("kq_input_prompt");
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label->setMinimumSize(320, 100);
  layout->addWidget(label);
  auto* field = new QLineEdit(from_cp1251(initial), &dlg);
  field->setObjectName("kq_input_field");
  layout->addWidget(field);
  auto* row = new QHBoxLayout;
  auto* ok = numbered_button(&dlg, "&OK", 1);
  auto* cancel = numbered_button(&dlg, "&Cancel", 2);
  auto* help = numbered_button(&dlg, "&Help", 3);
  ok->setDefault(true);
  for (QPushButton* b : {ok, cancel, help}) row->addWidget(b);
  layout->addLayout(row);
  dlg.answer_with(ok, 1);
  dlg.answer_with(cancel, 2);
  dlg.answer_with(help, 3);
  place_from_task(ctx, dlg, kInputLineDivisor);
  // Closing only hides the dialog, so the field can still be read here. An empty result means
  // either a cancelled dialog or OK on an empty field; the caller cannot tell which.
  return dlg.exec() == 1 ? to_cp1251(field->text()) : std::string();
}

TraceDialog::TraceDialog(Context& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
  setObjectName("kq_trace");
  setModal(false);
  // Closing also deletes the dialog, so it must be created with new. Continue does not close it:
  // the same dialog serves the following steps.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(from_cp1251(kTraceTitle));
  ui::fit_caption(*this);
  QFont f("Times New Roman", 12);
  f.setStyleHint(QFont::Serif);
  setFont(f);
  setWindowIcon(QApplication::windowIcon());
  auto* row = new QHBoxLayout(this);
  auto* cont = numbered_button(this, "C&ontinue", 1);
  auto* brk = numbered_button(this, "&Break", 2);
  auto* help = numbered_button(this, "&Help", 3);
  cont->setDefault(true);
  for (QPushButton* b : {cont, brk, help}) row->addWidget(b);
  connect(cont, &QPushButton::clicked, this, [this] { trace_continue(ctx_); });
  connect(brk, &QPushButton::clicked, this, [this] {
    trace_break(ctx_);
    // Closed at once: the next trace line opens a new dialog, even before
    // this one is deleted.
    broken_ = true;
    // Reported here because the destructor runs only later, when Qt carries out the deferred
    // deletion. `broken_` is already set, so the destructor does not report a second time and
    // clear the state of a newer dialog.
    trace_destroyed(ctx_);
    close();
  });
}

// Covers every end other than Break, such as the close box or close_trace, so trace_destroyed is
// called once per dialog. It uses ctx_, so the context must outlive the dialog.
TraceDialog::~TraceDialog() {
  if (!broken_) trace_destroyed(ctx_);
}

void place_trace(Context& ctx, QWidget* dialog) {
  ui::QtUi* q = qt_ui(ctx);
  QWidget* task = q ? q->window(q->task_window()) : nullptr;
  // Without a QtUi or a task window there is nothing to measure against, and the dialog keeps its
  // position.
  if (!task) return;
  dialog->adjustSize();
  BarPlace p;
  // Measured as for the command bar, whose lines it shares.
  QtBarHost host(*q, q->shell_windows());
  p.task_client = host.client_on_screen(q->task_window());
  p.message = host.message_rect();
  if (auto t = state::get_rect(ctx.state.screencfg, "toolbar", "normal"))
    p.toolbar_height = t->area.bottom - t->area.top;
  const QRect d = dialog->frameGeometry();
  const QRect b = dialog->geometry();
  // Right and bottom are computed as exclusive edges: left 10 and width 200 give 210, where
  // QRect::right() would give 209. The widths taken from `r` below rely on the same convention.
  p.outer = {d.left(), d.top(), d.left() + d.width(), d.top() + d.height()};
  p.client = {b.left(), b.top(), b.left() + b.width(), b.top() + b.height()};
  const ui::rct r = bar_lines_rect(p);
  dialog->setGeometry(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

// A dialog closed by Break may exist for a while longer but already counts as closed, so a new one
// can be opened.
bool QtDialogs::trace_open() const { return trace_ && !trace_->broken(); }

bool QtDialogs::open_trace(Context& ctx, ui::winhandle parent) {
  auto* dlg = new TraceDialog(ctx, widget_of(ctx, parent));
  // May replace a broken dialog still awaiting deletion; that one is not leaked, since it deletes
  // itself.
  trace_ = dlg;
  place_trace(ctx, dlg);
  ui::winhandle h = qt_ui(ctx) ? qt_ui(ctx)->register_window(dlg) : ui::winhandle{};
  // Announced before the dialog is shown; without a QtUi the handle is a default one.
  trace_created(ctx, h);
  dlg->show();
  return true;
}

void QtDialogs::close_trace(Context&) {
  // Deleted directly, not through close(), so that trace_destroyed has run by the time this
  // returns. A broken dialog is skipped: it has reported its end, and its deletion is already due.
  if (trace_ && !trace_->broken()) delete trace_.data();  // its destructor clears the flag
}

}  // namespace kq::dialogue::qt
