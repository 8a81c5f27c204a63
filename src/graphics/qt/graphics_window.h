#pragma once
// GraphicsWindow: the "Graphics" document window, a QMdiSubWindow of the
// task window's QMdiArea with a white client area painted by a QtCanvas.
// A repaint shows the backing image; a resize keeps what was painted (new
// room is white) and reports the size event; closing reports destroy.
// The shell creates it for Ui::create_document and gives the core its
// canvas for Ui::canvas.
// REQUIRES: what on_event refers to outlives the window (destroy is sent
// from the destructor when closing did not send it).

#include <QMdiSubWindow>
#include <QWidget>

#include "graphics/qt/qt_canvas.h"
#include "platform/qt/qt_ui.h"
#include "platform/ui/ui.h"

namespace kq::graphics::qt {

class GraphicsWindow final : public QMdiSubWindow {
  Q_OBJECT
 public:
  // Titled `title`, its client area sized `client`; events go to on_event
  // with `handle` (create is sent by show_created()).
  GraphicsWindow(const QString& title, QSize client, ui::winhandle handle, ui::WinEventFn on_event,
                 QWidget* parent = nullptr);
  ~GraphicsWindow() override;

  QtCanvas& canvas() { return canvas_; }
  QWidget* client() const;
  ui::winhandle handle() const { return handle_; }
  // Sends the create event (after the window is placed and shown).
  void show_created();

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  class Client;
  void client_resized(QSize size);
  void send(ui::WinEvent::Kind k);

  QtCanvas canvas_;
  Client* client_ = nullptr;
  ui::winhandle handle_;
  ui::WinEventFn on_event_;
  bool destroyed_ = false;
};

// Makes the window in `area` with its client area at `client` (the area's
// coordinates), shows it and sends its create event.
GraphicsWindow* create_graphics_window(class QMdiArea* area, const QString& title,
                                       const ui::rct& client, ui::winhandle handle,
                                       ui::WinEventFn on_event);

// The document windows of the desktop program: graphics windows in the
// task window's document area (QtUi::set_documents).
// REQUIRES: the area outlives its setting; none set: no window is made.
class GraphicsDocuments final : public ui::Documents {
 public:
  explicit GraphicsDocuments(QMdiArea* area = nullptr) : area_(area) {}
  void set_area(QMdiArea* area) { area_ = area; }
  QWidget* create(std::string_view title, const ui::rct& client, ui::winhandle handle,
                  ui::WinEventFn on_event) override;
  void created(QWidget* w) override;
  ui::Canvas* canvas(QWidget* w) override;

 private:
  QMdiArea* area_ = nullptr;
};

}  // namespace kq::graphics::qt
