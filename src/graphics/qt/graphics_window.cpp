/*
 * Hosts a canvas in an MDI child window and turns Qt's paint, resize and close events into calls
 * of one callback. Drawing goes into the canvas's image; its change notice schedules a repaint of
 * the inner widget, which copies the image to the screen. Events all leave through send, which
 * falls silent once destroy has gone out. GraphicsDocuments makes a window and announces it in two
 * separate calls, create first and then created.
 */
#include "graphics/qt/graphics_window.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>

#include "platform/qt/cp1251.h"

namespace kq::graphics::qt {

class GraphicsWindow::Client final : public QWidget {
 public:
  explicit Client(GraphicsWindow& owner) : owner_(owner) {
    // Qt then does not clear the background, so paintEvent has to cover the whole exposed area
    // itself; the white fill also covers any part the image does not reach.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
  }

 protected:
  void paintEvent(QPaintEvent* e) override {
    QPainter p(this);
    p.fillRect(e->rect(), Qt::white);
    p.drawImage(e->rect().topLeft(), owner_.canvas_.image(), e->rect());
    // Sent after the copy, so what a listener paints now goes into the image and shows at the next
    // repaint.
    owner_.send(ui::WinEvent::update);
  }
  void resizeEvent(QResizeEvent* e) override { owner_.client_resized(e->size()); }

 private:
  GraphicsWindow& owner_;
};

GraphicsWindow::GraphicsWindow(const QString& title, QSize client, ui::winhandle handle,
                               ui::WinEventFn on_event, QWidget* parent)
    : QMdiSubWindow(parent), canvas_(client), handle_(handle), on_event_(std::move(on_event)) {
  setWindowTitle(title);
  client_ = new Client(*this);
  setWidget(client_);
  client_->setMinimumSize(1, 1);
  // Set last because the callback uses client_. update() only schedules, so several drawing calls
  // in a row can share one repaint.
  canvas_.on_change([this] { client_->update(); });
}

QWidget* GraphicsWindow::client() const { return client_; }

GraphicsWindow::~GraphicsWindow() { send(ui::WinEvent::destroy); }

void GraphicsWindow::show_created() { send(ui::WinEvent::create); }

void GraphicsWindow::closeEvent(QCloseEvent* e) {
  // Sent while the window is still whole; the destructor's own send then does nothing.
  send(ui::WinEvent::destroy);
  QMdiSubWindow::closeEvent(e);
}

void GraphicsWindow::client_resized(QSize size) {
  // The image is resized before the event, so a listener that redraws on it paints at the new
  // size.
  canvas_.resize(size);
  send(ui::WinEvent::size);
}

void GraphicsWindow::send(ui::WinEvent::Kind k) {
  if (destroyed_ || !on_event_) return;
  // Set before the callback runs, so a listener that closes the window again cannot bring about a
  // second destroy.
  if (k == ui::WinEvent::destroy) destroyed_ = true;
  on_event_(handle_, ui::WinEvent{k, 0});
}

namespace {

GraphicsWindow* make_window(QMdiArea* area, const QString& title, const ui::rct& client,
                            ui::winhandle handle, ui::WinEventFn on_event) {
  const QSize size(client.right - client.left, client.bottom - client.top);
  auto* w = new GraphicsWindow(title, size, handle, std::move(on_event));
  w->setAttribute(Qt::WA_DeleteOnClose);
  area->addSubWindow(w);
  // Shown before it is measured, as the frame's extent below is read from the laid-out window.
  w->show();
  // Size and place the frame so that the client area lands on `client`.
  w->resize(size + (w->size() - w->client()->size()));
  // The client's place inside the frame: with an offset of (4, 28), a client wanted at (100, 50)
  // puts the frame at (96, 22).
  const QPoint offset = w->client()->mapTo(w, QPoint(0, 0));
  w->move(client.left - offset.x(), client.top - offset.y());
  return w;
}

}  // namespace

// Showing and sizing the window can already send size events, so a listener may get these before
// create.
GraphicsWindow* create_graphics_window(QMdiArea* area, const QString& title,
                                       const ui::rct& client, ui::winhandle handle,
                                       ui::WinEventFn on_event) {
  GraphicsWindow* w = make_window(area, title, client, handle, std::move(on_event));
  w->show_created();
  return w;
}

// Does not send the create event; the caller does that through created().
QWidget* GraphicsDocuments::create(std::string_view title, const ui::rct& client,
                                   ui::winhandle handle, ui::WinEventFn on_event) {
  if (area_ == nullptr) return nullptr;
  return make_window(area_, ui::from_cp1251(title), client, handle, std::move(on_event));
}

void GraphicsDocuments::created(QWidget* w) {
  // The cast gives null for a null pointer or another kind of widget, and the call then does
  // nothing.
  if (auto* g = qobject_cast<GraphicsWindow*>(w)) g->show_created();
}

ui::Canvas* GraphicsDocuments::canvas(QWidget* w) {
  auto* g = qobject_cast<GraphicsWindow*>(w);
  return g ? &g->canvas() : nullptr;
}

}  // namespace kq::graphics::qt
