/*
 * Shows a local HTML file in a help window centred over an anchor window and kept within its
 * screen. An open help window with the same owner is reused and given the new file; otherwise one
 * is created that deletes itself on closing. Placement runs twice, before showing and shortly
 * after, because the frame size is known only once the window is on screen.
 */
#include "platform/qt/help_window.h"

#include <QApplication>
#include <QPointer>
#include <QKeyEvent>
#include <QScreen>
#include <QTextBrowser>
#include <QTimer>
#include <QUrl>
#include <algorithm>

namespace kq::ui {

namespace {

constexpr int kPreferredWidth = 760;
constexpr int kPreferredHeight = 580;

// Differences of like edges, so QRect's right() and bottom() being one less than left plus width
// or top plus height cancels out.
QMargins frame_of(const QWidget* w) {
  const QRect f = w->frameGeometry(), g = w->geometry();
  return {g.left() - f.left(), g.top() - f.top(), f.right() - g.right(), f.bottom() - g.bottom()};
}

QRect available_for(const QWidget* w) {
  const QScreen* s = w ? w->screen() : QGuiApplication::primaryScreen();
  return s ? s->availableGeometry() : QRect(0, 0, 1024, 768);
}

// Closes its parent window on Esc.
class EscCloses final : public QObject {
 public:
  // The window is also the QObject parent, so the filter is destroyed with it and window_ cannot
  // outlive its target.
  explicit EscCloses(QWidget* window) : QObject(window), window_(window) {}
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(e)->key() != Qt::Key_Escape)
      return QObject::eventFilter(o, e);
    window_->close();
    return true;
  }

 private:
  QWidget* window_;
};

// Without an anchor the available screen area stands in for it, which centres the window on the
// screen.
void place(QWidget* help, QWidget* anchor, const QMargins& frame) {
  const QRect at = anchor ? anchor->frameGeometry() : available_for(help);
  help->setGeometry(help_window_rect(at, available_for(anchor ? anchor : help), frame));
}

}  // namespace

// Returns the client area, without the frame. With a screen of 1024 by 768 at 0,0, an anchor of
// 400 by 300 there and margins 8, 30, 8, 8, the centre 199,149 gives left -189 and top -160; both
// clamp to 0, and the result is 8,30 at 760 by 580.
QRect help_window_rect(const QRect& anchor, const QRect& available, const QMargins& frame) {
  const int fw = frame.left() + frame.right(), fh = frame.top() + frame.bottom();
  const int w = std::max(1, std::min(kPreferredWidth, available.width() - fw));
  const int h = std::max(1, std::min(kPreferredHeight, available.height() - fh));
  const QPoint c = anchor.isValid() ? anchor.center() : available.center();
  int left = c.x() - (w + fw) / 2, top = c.y() - (h + fh) / 2;
  // The inner max keeps the upper bound from falling below the lower one, which std::clamp
  // requires; a window too big for the screen is pinned to its left and top edges.
  left = std::clamp(left, available.left(), std::max(available.left(), available.right() + 1 - (w + fw)));
  top = std::clamp(top, available.top(), std::max(available.top(), available.bottom() + 1 - (h + fh)));
  return {left + frame.left(), top + frame.top(), w, h};
}

QTextBrowser* show_help_window(const QString& file, QWidget* anchor) {
  if (anchor) anchor = anchor->window();
  // A modal dialog blocks input to windows outside its own children, so an active one must own the
  // help window for it to be usable.
  QWidget* owner = QApplication::activeModalWidget();
  if (!owner && anchor) owner = anchor->window();
  QTextBrowser* help = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == kHelpWindowName && w->parentWidget() == owner)
      if ((help = qobject_cast<QTextBrowser*>(w))) break;
  if (!help) {
    help = new QTextBrowser(owner);
    // With a parent, the browser would otherwise be embedded in it instead of being a window, and
    // the search above would not find it.
    help->setWindowFlags(Qt::Window);
    help->setObjectName(kHelpWindowName);
    help->setAttribute(Qt::WA_DeleteOnClose);
    help->setWindowTitle("WinKQ Help");
    // Esc closes it, as it closes the program's other windows.
    auto* esc = new EscCloses(help);
    help->installEventFilter(esc);
    help->viewport()->installEventFilter(esc);
  }
  help->setSource(QUrl::fromLocalFile(file), QTextDocument::HtmlResource);
  // Before it is shown the frame is guessed from the anchor's; once the
  // window manager has framed it, it is placed again with its own.
  place(help, anchor, anchor ? frame_of(anchor) : QMargins());
  help->show();
  help->raise();
  help->activateWindow();
  // Either window may be destroyed before the timer fires. QPointer then reads as null, and a lost
  // anchor means centring on the screen.
  QPointer<QWidget> h = help, a = anchor;
  QTimer::singleShot(150, help, [h, a] {
    if (h && h->isVisible()) place(h, a, frame_of(h));
  });
  return help;
}

}  // namespace kq::ui
