/*
 * Carries the program's messages, questions, timers, descriptors and windows over to Qt Widgets.
 * Message text is gathered first and put into the window in one go by flush_messages, which the
 * event pumps and the reading of the text call too. Windows are looked up by handle in a map of
 * guarded pointers, so a destroyed widget reads as no window. Boxes, dialogs and wait_ms run
 * nested event loops, in which timers and watched descriptors can call their handlers;
 * process_break_events instead makes one short pass through a filter that holds those handlers
 * back.
 */
#include "platform/qt/qt_ui.h"

#include <time.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QSpacerItem>
#include <QInputDialog>
#include <QKeyEvent>
#include <QWindow>
#include <QLabel>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSocketNotifier>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>

#include <QImage>
#include <QImageReader>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStyle>
#include <cerrno>
#include <sys/stat.h>

#include "platform/qt/cp1251.h"
#include "platform/text/run_error.h"
#include "platform/ui/canvas.h"

namespace kq::ui {

namespace {

int code_of(Qt::CursorShape shape) {
  switch (shape) {
    case Qt::WaitCursor:
      return kWaitCursor;
    case Qt::IBeamCursor:
      return kIBeamCursor;
    case Qt::CrossCursor:
      return kCrossCursor;
    // A shape without a code of its own reads back as the arrow, just as shape_of turns an unknown
    // code into the arrow.
    default:
      return kArrowCursor;
  }
}

Qt::CursorShape shape_of(int code) {
  switch (code) {
    case kWaitCursor:
      return Qt::WaitCursor;
    case kIBeamCursor:
      return Qt::IBeamCursor;
    case kCrossCursor:
      return Qt::CrossCursor;
    default:
      return Qt::ArrowCursor;
  }
}

// The right and bottom of an rct lie one past the last pixel, while QRect::right() is the last
// pixel itself, so they are made from the width and height. A QRect at 10, 20 of size 100 by 50
// gives 10, 20, 110, 70; right() would give 109.
rct to_rct(const QRect& r) {
  return rct{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

bool set_system_clock(const QDateTime& utc) {
  const qint64 ms = utc.toMSecsSinceEpoch();
  timespec ts{};
  // The milliseconds are split into whole seconds and a rest in nanoseconds: 1500 ms become 1 s
  // and 500000000 ns. The call fails, and false is returned, when the process lacks the right to
  // set the clock.
  ts.tv_sec = static_cast<time_t>(ms / 1000);
  ts.tv_nsec = static_cast<long>(ms % 1000) * 1000000L;
  return clock_settime(CLOCK_REALTIME, &ts) == 0;
}

}  // namespace

QString box_title(std::string_view title) {
  return title.empty() ? QStringLiteral("WinKQ") : from_cp1251(title);
}

namespace {

int caption_width(const QWidget& w) {
  QFont f = QApplication::font();
  f.setBold(true);
  // Room for the window's icon, its three title-bar buttons and margins.
  constexpr int kTitleBarRoom = 130;
  return QFontMetrics(f).horizontalAdvance(w.windowTitle()) + kTitleBarRoom;
}

// A message box sizes itself from its layout when shown: a row as wide as
// the caption needs keeps the caption whole.
void fit_caption(QMessageBox& box) {
  auto* grid = qobject_cast<QGridLayout*>(box.layout());
  if (!grid) return;
  // The spacer takes a new last row across all the columns, so it widens the box without moving
  // its icon, text or buttons. The layout owns it from here on.
  grid->addItem(new QSpacerItem(caption_width(box), 0, QSizePolicy::Fixed, QSizePolicy::Minimum),
                grid->rowCount(), 0, 1, grid->columnCount());
}

}  // namespace

// Call it after the title is set and before the window is shown: the width is measured from the
// title as it stands at the call, and a later title is not followed.
void fit_caption(QWidget& w) {
  if (auto* box = qobject_cast<QMessageBox*>(&w)) return fit_caption(*box);
  const int need = caption_width(w);
  if (w.minimumWidth() < need) w.setMinimumWidth(need);
}

QtUi::QtUi() {
  clock_.start();
  flush_timer_ = new QTimer;
  flush_timer_->setSingleShot(true);
  flush_timer_->setInterval(0);
  QObject::connect(flush_timer_, &QTimer::timeout, [this] { flush_messages(); });
}

QtUi::~QtUi() {
  delete flush_timer_;
  // The timers and notifiers are made without a parent object, so these maps own them and nothing
  // else would delete them.
  for (auto& [id, t] : timers_) delete t;
  for (auto& [fd, w] : fds_) {
    delete w.read;
    delete w.write;
  }
  while (overrides_ > 0) {
    QGuiApplication::restoreOverrideCursor();
    --overrides_;
  }
}

winhandle QtUi::set_task_window(QWidget* w) {
  task_ = register_window(w);
  return task_;
}

void QtUi::set_message_window(QPlainTextEdit* w) {
  message_ = w;
  if (w != nullptr) {
    // A block count of 0 means no limit to Qt, so it is replaced as a too large one is. A smaller
    // limit set on the widget beforehand stands.
    if (w->maximumBlockCount() <= 0 ||
        w->maximumBlockCount() > static_cast<int>(kMessageWindowLines))
      w->setMaximumBlockCount(static_cast<int>(kMessageWindowLines));
    if (!pending_message_.empty()) {
      // The kept text is copied out before its history is cleared, then goes the usual way through
      // message_append. That works only because message_ is already set; otherwise the text would
      // land in pending_message_ again.
      const std::string kept(pending_message_.text());
      pending_message_.clear();
      message_append(kept);
    }
  }
}

winhandle QtUi::register_window(QWidget* w) {
  for (auto& [id, p] : windows_) {
    if (p == w) return winhandle{id};
  }
  // Numbers only go up and are not given out again, so an old handle cannot come to mean a newer
  // window. A destroyed widget's entry holds null, so a new widget at the same address does not
  // match it.
  const std::uint32_t id = next_window_++;
  windows_[id] = w;
  return winhandle{id};
}

QWidget* QtUi::window(winhandle w) const {
  auto it = windows_.find(w.id);
  return it == windows_.end() ? nullptr : it->second.data();
}

QWidget* QtUi::parent() const { return window(task_); }

void QtUi::message_append(std::string_view text) {
  if (message_ == nullptr) {
    pending_message_.append(text);
    return;
  }
  // Shown at the next turn of the event loop (or when the text is asked
  // for), so that many small writes cost one insertion.
  unshown_.append(text);
  if (!flush_timer_->isActive()) flush_timer_->start();
}

void QtUi::flush_messages() const {
  if (unshown_.empty() || message_ == nullptr) return;
  const std::string text(unshown_.text());
  // Lines of it went past the history's bounds: so did every line shown.
  if (unshown_.dropped() > unshown_dropped_) message_->clear();
  unshown_.clear();
  // Taken after the clear, so that the next flush compares with the count as the clear left it and
  // empties the window only for lines dropped since.
  unshown_dropped_ = unshown_.dropped();
  QTextDocument* doc = message_->document();
  // A cursor of its own, not the window's: text inserted through the window's cursor would replace
  // whatever the reader has selected.
  QTextCursor c(doc);
  c.movePosition(QTextCursor::End);
  c.insertText(from_cp1251(text));
  // At most kMessageWindowBytes characters: whole lines go from the front,
  // the start of a last line longer than that.
  const int max = static_cast<int>(kMessageWindowBytes);
  if (doc->characterCount() - 1 > max) {
    // The count includes the closing separator, hence the 1 taken off. Say the text is 50
    // characters over, so from is 50: a line starting at 50 stays whole, while one that starts at
    // 40 and is 30 long goes entirely, with to = 70. If that line is the last, only its first part
    // goes, with to = 50, so that the newest text is not lost.
    const int from = doc->characterCount() - 1 - max;
    QTextBlock b = doc->findBlock(from);
    int to = b.position() == from ? from : b.position() + b.length();
    if (!b.next().isValid() && to > from) to = from;
    QTextCursor cut(doc);
    cut.setPosition(0);
    cut.setPosition(to, QTextCursor::KeepAnchor);
    cut.removeSelectedText();
  }
  // Every flush that shows text scrolls to the newest line, also when the reader had scrolled
  // back.
  message_->verticalScrollBar()->setValue(message_->verticalScrollBar()->maximum());
}

void QtUi::message_clear() {
  pending_message_.clear();
  // Text still waiting goes too, or it would show up after the clear. A flush timer already
  // running then finds nothing to show.
  unshown_.clear();
  unshown_dropped_ = unshown_.dropped();
  if (message_ != nullptr) message_->clear();
}

std::string QtUi::message_text() const {
  if (message_ == nullptr) return std::string(pending_message_.text());
  // Without this the answer would lack what was appended since the last turn of the event loop. It
  // is why the unshown text is mutable and flush_messages is const.
  flush_messages();
  return to_cp1251(message_->toPlainText());
}

bool QtUi::message_at_line_start() const {
  // The text not yet shown ends the window's text; else the document's
  // last character (its paragraphs are the lines).
  const MessageHistory& held = message_ == nullptr ? pending_message_ : unshown_;
  if (!held.empty()) return held.at_line_start();
  if (message_ == nullptr) return true;
  const QTextDocument* doc = message_->document();
  const int n = doc->characterCount();  // with the closing paragraph separator
  if (n <= 1) return true;
  // The text "ab" with a line end counts 4: two letters, its separator and the closing one.
  // Position 2 is then a separator, so a new line has begun. Plain "ab" counts 3, and position 1
  // is a letter.
  const QChar last = doc->characterAt(n - 2);
  return last == QChar::ParagraphSeparator || last == QLatin1Char('\n');
}

void QtUi::note(std::string_view text, std::string_view title) {
  QMessageBox box(QMessageBox::Information, from_cp1251(title.empty() ? "Note" : title),
                  from_cp1251(text), QMessageBox::Ok, parent());
  fit_caption(box);
  box.exec();
}

void QtUi::error(std::string_view text, std::string_view title) {
  QMessageBox box(QMessageBox::Critical, from_cp1251(title.empty() ? "Error" : title),
                  from_cp1251(text), QMessageBox::Ok, parent());
  fit_caption(box);
  box.exec();
}

// Gives the index of the button pressed, or -1 without a box when there are no buttons. Enter
// takes the first button and Esc the last: with Yes and No, Enter gives 0 and Esc gives 1.
int QtUi::ask(std::string_view title, std::string_view text,
              const std::vector<std::string>& buttons) {
  if (buttons.empty()) return -1;
  QMessageBox box(QMessageBox::Question, box_title(title), from_cp1251(text),
                  QMessageBox::NoButton, parent());
  std::vector<QPushButton*> pushed;
  for (const std::string& b : buttons) {
    pushed.push_back(box.addButton(from_cp1251(b), QMessageBox::ActionRole));
  }
  box.setDefaultButton(pushed.front());
  box.setEscapeButton(pushed.back());
  fit_caption(box);
  box.exec();
  auto it = std::find(pushed.begin(), pushed.end(), box.clickedButton());
  // Closed without a button: the last one.
  return it == pushed.end() ? static_cast<int>(pushed.size()) - 1
                            : static_cast<int>(it - pushed.begin());
}

std::optional<std::vector<int>> QtUi::list_dialog(std::string_view title,
                                                  const std::vector<std::string>& items,
                                                  const std::vector<int>& preselected,
                                                  bool many, std::string_view text) {
  QDialog dlg(parent());
  dlg.setObjectName("kq_choose");
  dlg.setWindowTitle(box_title(title));
  fit_caption(dlg);
  auto* list = new QListWidget(&dlg);
  list->setObjectName("kq_choose_list");
  list->setSelectionMode(many ? QAbstractItemView::MultiSelection
                              : QAbstractItemView::SingleSelection);
  for (const std::string& item : items) list->addItem(from_cp1251(item));
  for (int i : preselected) {
    // An index outside the list is passed over, so a caller can give -1 for no preselection.
    if (i < 0 || i >= list->count()) continue;
    list->item(i)->setSelected(true);
    // NoUpdate moves only the current row, where the keyboard starts. The plain call would also
    // change the selection just made.
    list->setCurrentRow(i, QItemSelectionModel::NoUpdate);
  }
  auto* bb = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
  QObject::connect(bb, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
  QObject::connect(bb, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
  if (!many) {
    QObject::connect(list, &QListWidget::itemDoubleClicked, &dlg, [&dlg](QListWidgetItem* item) {
      item->setSelected(true);
      dlg.accept();
    });
  }
  auto* layout = new QVBoxLayout(&dlg);
  if (!text.empty()) {
    auto* label = new QLabel(from_cp1251(text), &dlg);
    label->setObjectName("kq_choose_text");
    layout->addWidget(label);
  }
  layout->addWidget(list);
  layout->addWidget(bb);
  if (dlg.exec() != QDialog::Accepted) return std::nullopt;
  std::vector<int> chosen;
  // The rows are read from top to bottom, so the result is in ascending order, whatever the order
  // of the clicks or of preselected.
  for (int i = 0; i < list->count(); ++i) {
    if (list->item(i)->isSelected()) chosen.push_back(i);
  }
  // A single choice confirmed with no row selected counts as cancelled. choose and
  // choose_with_text depend on this when they take front() of the result. With many, an empty
  // vector means that nothing was chosen and nullopt that the dialog was cancelled.
  if (!many && chosen.empty()) return std::nullopt;
  return chosen;
}

std::optional<int> QtUi::choose(std::string_view title, const std::vector<std::string>& items,
                                int preselected) {
  auto chosen = list_dialog(title, items, {preselected}, false);
  if (!chosen) return std::nullopt;
  return chosen->front();
}

std::optional<int> QtUi::choose_with_text(std::string_view title, std::string_view text,
                                          const std::vector<std::string>& items, int preselected) {
  auto chosen = list_dialog(title, items, {preselected}, false, text);
  if (!chosen) return std::nullopt;
  return chosen->front();
}

std::optional<std::vector<int>> QtUi::choose_many(std::string_view title,
                                                  const std::vector<std::string>& items,
                                                  const std::vector<int>& preselected) {
  return list_dialog(title, items, preselected, true);
}

std::optional<std::string> QtUi::input(std::string_view title, std::string_view prompt,
                                       std::string_view initial) {
  QInputDialog dlg(parent());
  dlg.setInputMode(QInputDialog::TextInput);
  dlg.setWindowTitle(box_title(title));
  fit_caption(dlg);
  dlg.setLabelText(from_cp1251(prompt));
  dlg.setTextValue(from_cp1251(initial));
  // Cancelling gives nullopt, while OK on an empty field gives an empty string, so a caller can
  // tell the two apart.
  if (dlg.exec() != QDialog::Accepted) return std::nullopt;
  return to_cp1251(dlg.textValue());
}

namespace {

QStringList name_filters(std::string_view mask, const std::vector<FileFilter>& filters,
                         QString* selected) {
  QStringList out;
  for (const FileFilter& f : filters) {
    QString entry = from_cp1251(f.label) + " (" + from_cp1251(f.mask) + ")";
    if (f.mask == mask) *selected = entry;
    out << entry;
  }
  if (out.isEmpty()) out << from_cp1251(mask);
  return out;
}

}  // namespace

static QStringList run_file_dialog(QWidget* parent, QFileDialog::FileMode mode, bool save,
                                   std::string_view title, std::string_view mask,
                                   const std::vector<FileFilter>& filters,
                                   std::string_view start_dir) {
  // The title is Windows-1251 text, but the directory is a path and is decoded from the file
  // system's encoding. Mixing the two would spoil names with letters outside ASCII.
  QFileDialog dlg(parent, from_cp1251(title), QFile::decodeName(QByteArray(start_dir.data(),
                                                                           static_cast<int>(start_dir.size()))));
  dlg.setFileMode(mode);
  dlg.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  QString selected;
  dlg.setNameFilters(name_filters(mask, filters, &selected));
  if (!selected.isEmpty()) dlg.selectNameFilter(selected);
  if (dlg.exec() != QDialog::Accepted) return {};
  return dlg.selectedFiles();
}

std::string QtUi::file_open(std::string_view title, std::string_view mask,
                            const std::vector<FileFilter>& filters, std::string_view start_dir) {
  // AnyFile also accepts a name that does not exist, so the caller must be ready for a path it
  // cannot open. An empty string means cancelled.
  QStringList f = run_file_dialog(parent(), QFileDialog::AnyFile, false, title, mask, filters,
                                  start_dir);
  return f.isEmpty() ? std::string() : QFile::encodeName(f.front()).toStdString();
}

std::vector<std::string> QtUi::file_open_many(std::string_view title, std::string_view mask,
                                              const std::vector<FileFilter>& filters,
                                              std::string_view start_dir) {
  std::vector<std::string> out;
  for (const QString& p : run_file_dialog(parent(), QFileDialog::ExistingFiles, false, title,
                                          mask, filters, start_dir))
    out.push_back(QFile::encodeName(p).toStdString());
  return out;
}

std::string QtUi::file_save(std::string_view title, std::string_view mask,
                            const std::vector<FileFilter>& filters, std::string_view start_dir) {
  QStringList f = run_file_dialog(parent(), QFileDialog::AnyFile, true, title, mask, filters,
                                  start_dir);
  return f.isEmpty() ? std::string() : QFile::encodeName(f.front()).toStdString();
}

void QtUi::process_events() {
  // Flushed before the events are handled, so that the new text can be painted in this same pass.
  flush_messages();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// The filter of process_break_events: true drops an event (or keeps it back:
// a timer ticks again, a socket stays ready).
class QtUi::BreakOnly final : public QObject {
 public:
  explicit BreakOnly(QtUi& ui) : ui_(ui) {}
  bool eventFilter(QObject* o, QEvent* e) override {
    switch (e->type()) {
      case QEvent::KeyPress:
      case QEvent::ShortcutOverride:
        if (is_break_key(*static_cast<QKeyEvent*>(e))) {
          ui_.request_break();
          return true;
        }
        // Other keys pass only when they are on their way to a Break button, which can then be
        // pressed from the keyboard.
        return !ui_.on_break_button(o);
      // Qt does not count these as input events, so the default case would let them through, and a
      // menu command or the closing of a window could run in the middle of the program's work.
      case QEvent::Shortcut:
      case QEvent::Close:
      case QEvent::DragEnter:
      case QEvent::DragMove:
      case QEvent::Drop:
        return true;
      case QEvent::Timer:
        // Only the timers made by start_timer are held back. Qt's own timers and flush_timer_ go
        // on, so the display stays alive.
        return ui_.is_program_timer(o);
      case QEvent::SockAct:
        return ui_.is_watched_fd(o);
      default:
        return e->isInputEvent() && !ui_.on_break_button(o);
    }
  }

 private:
  QtUi& ui_;
};

bool QtUi::is_break_key(const QKeyEvent& e) {
  constexpr quint32 kXBreak = 0xff6b, kXPause = 0xff13;  // X key symbols
  return e.key() == Qt::Key_Pause || e.nativeVirtualKey() == kXBreak ||
         e.nativeVirtualKey() == kXPause;
}

void QtUi::add_break_button(QWidget* b) {
  // Buttons go away with their dialogs, so dead entries are dropped at each addition and the list
  // does not grow without end.
  std::erase_if(break_buttons_, [](const QPointer<QWidget>& p) { return p.isNull(); });
  break_buttons_.emplace_back(b);
}

bool QtUi::on_break_button(const QObject* o) const {
  for (const QPointer<QWidget>& b : break_buttons_) {
    if (!b) continue;
    // The window system's input reaches the top-level window first, which
    // hands it to the widget under the mouse or with the focus.
    if (o == b->window()->windowHandle()) return true;
    // When the window has handed the event on, the filter sees it again with the widget as its
    // target. The walk up the parents accepts the button and what lies inside it, and refuses its
    // neighbours in the same window.
    for (const QObject* p = o; p; p = p->parent())
      if (p == b.data()) return true;
  }
  return false;
}

bool QtUi::is_program_timer(const QObject* o) const {
  for (const auto& [id, t] : timers_)
    if (t == o) return true;
  return false;
}

bool QtUi::is_watched_fd(const QObject* o) const {
  for (const auto& [fd, w] : fds_)
    if (w.read == o || w.write == o) return true;
  return false;
}

void QtUi::process_break_events() {
  const std::int64_t now = monotonic_ms();
  // Cheap enough for a tight loop: at 100 ms after a pass at 80 ms, only 20 have gone by and it
  // returns. The starting value of -kBreakPumpMs lets the very first call through. The flag stops
  // a handler run by this pass from starting another inside it.
  if (in_break_pump_ || now - last_break_pump_ < kBreakPumpMs) return;
  last_break_pump_ = now;
  in_break_pump_ = true;
  flush_messages();
  BreakOnly filter(*this);
  // A filter on the application sees the events of all objects in its thread before they do. It
  // lives on the stack, so it is taken off again right after the pass.
  QCoreApplication::instance()->installEventFilter(&filter);
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  QCoreApplication::instance()->removeEventFilter(&filter);
  in_break_pump_ = false;
}

void QtUi::watch_fd(int fd, unsigned events, FdHandler on_ready) {
  // A descriptor has one watch at most: a new call replaces the handler and the directions of the
  // old one.
  unwatch_fd(fd);
  FdWatch w;
  // Both notifiers share one handler, and state kept in it is common to reading and writing. Each
  // closure holds a reference, so the handler outlives an unwatch_fd called from inside it. A
  // descriptor ready both ways gets two calls, one with each flag.
  auto handler = std::make_shared<FdHandler>(std::move(on_ready));
  auto make = [&](QSocketNotifier::Type type, unsigned ready) {
    auto* n = new QSocketNotifier(static_cast<qintptr>(fd), type);
    QObject::connect(n, &QSocketNotifier::activated, [handler, fd, ready] { (*handler)(fd, ready); });
    return n;
  };
  if (events & kFdRead) w.read = make(QSocketNotifier::Read, kFdRead);
  if (events & kFdWrite) w.write = make(QSocketNotifier::Write, kFdWrite);
  fds_[fd] = w;
}

void QtUi::unwatch_fd(int fd) {
  auto it = fds_.find(fd);
  if (it == fds_.end()) return;
  // May be inside the notifier's own signal.
  for (QSocketNotifier* n : {it->second.read, it->second.write}) {
    if (!n) continue;
    // deleteLater acts only when the event loop gets to it. Disabling the notifier at once keeps
    // the handler from being called after unwatch_fd has returned.
    n->setEnabled(false);
    n->deleteLater();
  }
  fds_.erase(it);
}

std::int32_t QtUi::start_timer(std::int32_t interval_ms, TimerHandler on_tick) {
  const std::int32_t id = next_timer_++;
  auto* t = new QTimer;
  // A negative interval counts as 0, which ticks at each turn of the event loop. The timer repeats
  // until stop_timer is called with its id.
  t->setInterval(std::max<std::int32_t>(interval_ms, 0));
  QObject::connect(t, &QTimer::timeout, [id, on_tick = std::move(on_tick)] { on_tick(id); });
  timers_[id] = t;
  t->start();
  return id;
}

bool QtUi::stop_timer(std::int32_t id) {
  auto it = timers_.find(id);
  if (it == timers_.end()) return false;
  it->second->stop();
  it->second->deleteLater();  // may be inside its own tick
  timers_.erase(it);
  return true;
}

void QtUi::beep() { QApplication::beep(); }

void QtUi::tone(int /*frequency_hz*/, int duration_hundredths) {
  // Qt has no tone generator: the system beep, holding the thread as a tone
  // would.
  QApplication::beep();
  if (duration_hundredths > 0) {
    // Hundredths of a second become milliseconds: 50 gives 500 ms. No events are handled during
    // the sleep, so the windows stand still for its length.
    std::this_thread::sleep_for(std::chrono::milliseconds(duration_hundredths * 10LL));
  }
}

// Waits while events go on being handled. With `ms` zero or negative it handles the waiting events
// once and returns.
void QtUi::wait_ms(std::int64_t ms) {
  const std::int64_t deadline = monotonic_ms() + ms;
  process_events();
  // Between events the thread sleeps in a nested loop instead of spinning.
  for (std::int64_t left = deadline - monotonic_ms(); left > 0; left = deadline - monotonic_ms()) {
    QEventLoop loop;
    // The timer takes an int, so a longer wait is cut into pieces of at most 1 << 30 ms, about 12
    // days. The loop measures what is left after each piece, so a timer that fires a little early
    // only brings one more short round.
    QTimer::singleShot(static_cast<int>(std::min<std::int64_t>(left, 1 << 30)), &loop,
                       &QEventLoop::quit);
    loop.exec();
  }
}

TimeOfDay QtUi::local_time() const {
  const QTime t = QTime::currentTime();
  return TimeOfDay{t.hour(), t.minute(), t.second(), t.msec()};
}

Date QtUi::local_date() const {
  const QDate d = QDate::currentDate();
  return Date{d.year(), d.month(), d.day()};
}

bool QtUi::set_utc_time(const TimeOfDay& t) {
  const QTime time(t.hours, t.minutes, t.seconds, t.milliseconds);
  if (!time.isValid()) return false;
  // Only the time of day changes: the date is today's in UTC, read just before. set_utc_date does
  // the reverse and keeps the time.
  return set_system_clock(QDateTime(QDateTime::currentDateTimeUtc().date(), time, Qt::UTC));
}

bool QtUi::set_utc_date(const Date& d) {
  const QDate date(d.year, d.month, d.day);
  if (!date.isValid()) return false;
  return set_system_clock(QDateTime(date, QDateTime::currentDateTimeUtc().time(), Qt::UTC));
}

std::optional<rct> QtUi::outer_rect(winhandle w) const {
  QWidget* widget = window(w);
  if (widget == nullptr) return std::nullopt;
  return to_rct(widget->frameGeometry());
}

std::optional<rct> QtUi::client_rect(winhandle w) const {
  QWidget* widget = window(w);
  if (widget == nullptr) return std::nullopt;
  // A document window's client area is the widget inside its frame.
  if (auto* sub = qobject_cast<QMdiSubWindow*>(widget); sub && sub->widget())
    widget = sub->widget();
  return rct{0, 0, widget->width(), widget->height()};
}

bool QtUi::move_window(winhandle w, const rct& client) {
  QWidget* widget = window(w);
  if (widget == nullptr) return false;
  widget->setGeometry(client.left, client.top, client.right - client.left,
                      client.bottom - client.top);
  return true;
}

int QtUi::cursor(winhandle w) const {
  QWidget* widget = window(w);
  if (widget == nullptr) return kArrowCursor;
  return code_of(widget->cursor().shape());
}

void QtUi::set_cursor(winhandle w, int code) {
  if (QWidget* widget = window(w)) widget->setCursor(shape_of(code));
}

void QtUi::begin_wait_cursor(winhandle w) {
  Ui::begin_wait_cursor(w);
  // The override cursor shows over child widgets too, which keep their own.
  if (overrides_++ == 0) QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

void QtUi::end_wait_cursor(winhandle w) {
  // The depth is read before the base class handles the end, which may change it. An end without a
  // begin leaves the count alone, so it cannot take down a cursor that another window still needs.
  const bool nested = wait_depth(w) > 0;
  Ui::end_wait_cursor(w);
  if (nested && --overrides_ == 0) QGuiApplication::restoreOverrideCursor();
}

namespace {

// The frame (a QMdiSubWindow) of a window, or the window itself.
QWidget* frame_of(QWidget* w) {
  for (QWidget* p = w; p; p = p->parentWidget())
    if (auto* sub = qobject_cast<QMdiSubWindow*>(p)) return sub;
  return w;
}

}  // namespace

Canvas* QtUi::canvas(winhandle w) {
  QWidget* widget = window(w);
  if (widget == nullptr) return nullptr;
  if (documents_)
    if (Canvas* c = documents_->canvas(widget)) return c;
  return shell_windows_ ? shell_windows_->canvas(w) : nullptr;
}

std::vector<int> QtUi::window_state(winhandle w) const {
  QWidget* widget = window(w);
  if (widget == nullptr) return {};
  // A document is maximised or minimised through its QMdiSubWindow, so the state is asked of the
  // frame and not of the widget inside it.
  widget = w == task_ ? widget : frame_of(widget);
  std::vector<int> s;
  if (widget->isMaximized()) s.push_back(kStateMaximised);
  if (widget->isMinimized()) s.push_back(kStateMinimised);
  return s;
}

rct QtUi::outer_to_client(const rct& o) const {
  QStyle* st = QApplication::style();
  const int fw = st->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth);
  const int cap = st->pixelMetric(QStyle::PM_TitleBarHeight);
  // The frame width comes off all four sides and the title bar off the top as well. With a frame
  // of 4 and a title bar of 24, the outer rectangle 0, 0, 200, 150 gives 4, 28, 196, 146.
  return rct{o.left + fw, o.top + fw + cap, o.right - fw, o.bottom - fw};
}

winhandle QtUi::create_document(winhandle parent, std::string_view title, const rct& client,
                                WinEventFn on_event) {
  if (documents_ == nullptr) return winhandle{};
  // The handle is drawn first because the maker needs it for the window's events. If no window can
  // be made, the number is simply passed over.
  const winhandle h{next_window_++};
  QWidget* w = documents_->create(title, client, h, std::move(on_event));
  if (w == nullptr) return winhandle{};
  windows_[h.id] = w;
  parents_[h.id] = parent;
  // Comes after the maps are filled, so that a handler of the create event can already use the
  // handle.
  documents_->created(w);
  return h;
}

winhandle QtUi::parent_of(winhandle w) const {
  auto it = parents_.find(w.id);
  // The entry of a document whose widget was destroyed some other way can still be in the map, so
  // the widget is checked as well. A registered window without an entry has the task window as its
  // parent, and the task window has none.
  if (it != parents_.end() && window(w)) return it->second;
  return window(w) && w != task_ ? task_ : winhandle{};
}

void QtUi::set_focus(winhandle w) {
  QWidget* widget = window(w);
  if (widget == nullptr) return;
  if (auto* sub = qobject_cast<QMdiSubWindow*>(frame_of(widget)); sub && sub->mdiArea())
    sub->mdiArea()->setActiveSubWindow(sub);
  // From a dialog of its own (a record dialog's Text button) the task
  // window becomes the active one, so that typing reaches the window.
  if (!widget->window()->isActiveWindow()) widget->window()->activateWindow();
  // Comes last, since activating a subwindow or a top-level window can give the focus to another
  // widget in it.
  widget->setFocus();
}

bool QtUi::destroy_window(winhandle w) {
  QWidget* widget = window(w);
  if (widget == nullptr) return false;
  QWidget* frame = frame_of(widget);
  frame->close();  // the destroy event
  // Deletion waits for the event loop because the call may come from one of the window's own
  // events.
  frame->deleteLater();
  // The handle is dropped only after the close, so code run by the close event can still look the
  // window up.
  windows_.erase(w.id);
  parents_.erase(w.id);
  return true;
}

void QtUi::set_title(winhandle w, std::string_view title) {
  if (QWidget* widget = window(w)) frame_of(widget)->setWindowTitle(from_cp1251(title));
}

Picture QtUi::load_picture(const std::string& path) {
  struct stat st {};
  // stat is asked first because it gives the exact reason: a missing file has errno 2 and so
  // raises 7002. The reader's own not-found error below raises the same number, for a file that
  // vanishes in between.
  if (stat(path.c_str(), &st) != 0) throw RunError(7000 + errno, path);
  QImageReader reader(QString::fromLocal8Bit(path.data(), static_cast<qsizetype>(path.size())),
                      "BMP");
  QImage img = reader.read();
  if (img.isNull()) {
    if (reader.error() == QImageReader::FileNotFoundError) throw RunError(7002, path);
    throw RunError(kErrBadPicture, path);
  }
  img = img.convertToFormat(QImage::Format_RGB32);
  Picture p;
  p.width = img.width();
  p.height = img.height();
  // Both factors are widened before the multiplication, so a large picture does not overflow int.
  p.pixels.resize(static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height));
  for (int y = 0; y < p.height; ++y) {
    // Rows are fetched one by one because QImage may store them with a stride of its own, while
    // `pixels` is packed, top row first: with width 10, x = 3 in row 2 is element 23. In this
    // format the top byte of a pixel is filler, so it is masked off: 0xFFFF0000 becomes
    // 0x00FF0000.
    const auto* row = reinterpret_cast<const std::uint32_t*>(img.constScanLine(y));
    for (int x = 0; x < p.width; ++x)
      p.pixels[static_cast<std::size_t>(y) * p.width + x] = row[x] & 0x00FFFFFFu;
  }
  return p;
}

}  // namespace kq::ui
