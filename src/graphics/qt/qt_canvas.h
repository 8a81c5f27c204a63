#pragma once
// QtCanvas: the Canvas (platform/ui/canvas.h) painted with QPainter onto a
// backing QImage of the client size; the graphics window shows the image.
// Texts are converted from Windows-1251 here. Painting, text included, is
// not antialiased, so a replayed call log gives the same pixels as the
// window and an erase in white covers what the drawing touched.
// REQUIRES: a QGuiApplication exists while text is measured or drawn.

#include <QImage>
#include <QSize>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/canvas.h"

namespace kq::graphics::qt {

class QtCanvas final : public ui::CanvasState {
 public:
  // A white image of that size (an empty size gives an empty image).
  explicit QtCanvas(QSize size);
  // A layer over a window that shows content of its own (an editor's
  // text): the image starts transparent, and clearing it to white takes
  // the drawing off again.
  enum class Layer { over_content };
  QtCanvas(QSize size, Layer);

  const QImage& image() const { return image_; }
  // A new size; what was painted stays, new room is white (transparent on
  // a layer).
  void resize(QSize size);
  // Called after every call that paints (the window schedules a repaint).
  void on_change(std::function<void()> f) { on_change_ = std::move(f); }

  void clear(std::int32_t colour) override;
  void ellipse(const ui::rct& r) override;
  void rectangle(const ui::rct& r) override;
  void line(ui::pnt a, ui::pnt b) override;
  void polyline(const std::vector<ui::pnt>& points) override;
  void polygon(const std::vector<ui::pnt>& points) override;
  void text_at(ui::pnt p, std::string_view text) override;
  void text_in(const ui::rct& r, int flag1, int flag2, std::string_view text) override;
  int text_width(std::string_view text) const override;
  int font_ascent() const override;
  void stretch_picture(const ui::Picture& pic, const ui::rct& src, const ui::rct& dst) override;

 private:
  class Changed;
  QImage image_;
  bool layer_ = false;
  std::function<void()> on_change_;
};

// 0x00BBGGRR as a Qt colour.
QColor qt_colour(std::int32_t c);

// Replays a call log onto a white image of w x h and writes it, PNG or PPM
// by the extension of `path`; makes an offscreen QGuiApplication when there
// is none. False, saying why, when a line does not read or the file cannot
// be written.
bool write_replay(const std::vector<std::string>& log, int w, int h, const std::string& path,
                  std::string& why);

}  // namespace kq::graphics::qt
