/*
 * Paints shapes, text and pictures into an in-memory image, using the pen, brush, colours and font
 * held by the base class. A painting call first sets up a Changed guard, then a short-lived
 * painter, so the painter has finished with the image by the time the guard notifies the listener.
 * resize swaps the image without notifying. The replay function at the end drives the same canvas
 * from a call log and saves the result.
 */
#include "graphics/qt/qt_canvas.h"

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPolygon>
#include <cstdlib>
#include <memory>

#include "platform/qt/cp1251.h"

namespace kq::graphics::qt {

namespace {

// Used for both drawing and measuring, so text_width agrees with what text_at paints. A point size
// of 0 or less becomes 10.
QFont qt_font(const ui::Font& f) {
  QFont q(QString::fromStdString(f.family));
  q.setPointSize(f.points > 0 ? f.points : 10);
  q.setBold(f.styles & ui::kBold);
  q.setItalic(f.styles & ui::kItalic);
  q.setUnderline(f.styles & ui::kUnderline);
  // Unsmoothed, as the shapes are: text painted again in white (an erase)
  // covers exactly the pixels its first drawing touched.
  q.setStyleStrategy(QFont::NoAntialias);
  return q;
}

// Windows rectangles leave right and bottom outside.
QRect qt_rect(const ui::rct& r) {
  // QRect counts both corners as inside, hence the - 1: left 10 and right 50 give columns 10 to
  // 49, a width of 40. normalized() puts sides that arrive in reverse order the right way round.
  return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)).normalized();
}

QPolygon qt_points(const std::vector<ui::pnt>& ps) {
  QPolygon q;
  q.reserve(static_cast<int>(ps.size()));
  for (const ui::pnt& p : ps) q << QPoint(p.x, p.y);
  return q;
}

}  // namespace

// Red is the low byte: 0x00FF8000 gives red 0, green 128, blue 255. The top byte is ignored and
// the colour is opaque.
QColor qt_colour(std::int32_t c) {
  const auto u = static_cast<std::uint32_t>(c);
  return QColor(u & 0xFF, (u >> 8) & 0xFF, (u >> 16) & 0xFF);
}

// Paints with the canvas's pen, brush and font.
class Painter {
 public:
  // Shapes take the pen and brush, text the fore colour and font. The tools are read once here, so
  // a painter serves a single call.
  Painter(QImage& image, const ui::DrawTools& t, const ui::Font& f, bool shapes)
      : p_(&image) {
    p_.setRenderHint(QPainter::Antialiasing, false);
    if (shapes) {
      const int w = std::abs(t.pen.width);
      // Width 0 is Qt's cosmetic pen, one pixel wide, used for widths 0 and 1. A negative width
      // counts by its magnitude.
      p_.setPen(QPen(qt_colour(t.pen.colour), w <= 1 ? 0 : w, Qt::SolidLine, Qt::RoundCap,
                     Qt::RoundJoin));
      // Any pattern other than solid leaves the shape unfilled.
      p_.setBrush(t.brush.pattern == ui::kBrushSolid ? QBrush(qt_colour(t.brush.colour))
                                                     : QBrush(Qt::NoBrush));
    } else {
      p_.setPen(qt_colour(t.text_fore));
      p_.setFont(qt_font(f));
    }
  }
  QPainter* operator->() { return &p_; }

 private:
  QPainter p_;
};

QtCanvas::QtCanvas(QSize size) : image_(size, QImage::Format_RGB32) { image_.fill(Qt::white); }

// A layer needs the alpha channel, which the RGB32 format of the plain canvas does not have.
QtCanvas::QtCanvas(QSize size, Layer)
    : image_(size, QImage::Format_ARGB32_Premultiplied), layer_(true) {
  image_.fill(Qt::transparent);
}

// The old image is copied to the top left corner. Shrinking from 100 to 60 wide loses the right 40
// columns, and growing again does not bring them back.
void QtCanvas::resize(QSize size) {
  if (size == image_.size()) return;
  QImage next(size, image_.format());
  // A new QImage holds undefined pixels, so it is filled before the old content goes on top.
  next.fill(layer_ ? QColor(Qt::transparent) : QColor(Qt::white));
  // An empty size gives a null image, on which QPainter cannot work.
  if (!image_.isNull() && !next.isNull()) {
    QPainter p(&next);
    p.drawImage(0, 0, image_);
  }
  image_ = std::move(next);
}

// Tells the window after a call that painted.
class QtCanvas::Changed {
 public:
  // Declared first in each painting method so that it is destroyed last, after the painter. Being
  // a destructor's work, the notice also goes out when a method returns early.
  explicit Changed(const QtCanvas& c) : c_(c) {}
  ~Changed() {
    if (c_.on_change_) c_.on_change_();
  }

 private:
  const QtCanvas& c_;
};

void QtCanvas::clear(std::int32_t colour) {
  Changed changed(*this);
  constexpr std::int32_t kWhite = 0x00FFFFFF;
  // On a layer white means "nothing drawn", so it clears to transparent and lets the content below
  // show; other colours fill it opaquely.
  image_.fill(layer_ && colour == kWhite ? QColor(Qt::transparent) : qt_colour(colour));
}

void QtCanvas::ellipse(const ui::rct& r) {
  Changed changed(*this);
  if (image_.isNull()) return;
  Painter(image_, tools_, font_, true)->drawEllipse(qt_rect(r));
}
void QtCanvas::rectangle(const ui::rct& r) {
  Changed changed(*this);
  if (image_.isNull()) return;
  Painter(image_, tools_, font_, true)->drawRect(qt_rect(r));
}
void QtCanvas::line(ui::pnt a, ui::pnt b) {
  Changed changed(*this);
  if (image_.isNull()) return;
  Painter(image_, tools_, font_, true)->drawLine(QPoint(a.x, a.y), QPoint(b.x, b.y));
}
void QtCanvas::polyline(const std::vector<ui::pnt>& ps) {
  Changed changed(*this);
  // A single point makes no segment.
  if (image_.isNull() || ps.size() < 2) return;
  Painter(image_, tools_, font_, true)->drawPolyline(qt_points(ps));
}
void QtCanvas::polygon(const std::vector<ui::pnt>& ps) {
  Changed changed(*this);
  if (image_.isNull() || ps.empty()) return;
  // drawPolygon joins the last point to the first, so the list need not repeat the first point.
  Painter(image_, tools_, font_, true)->drawPolygon(qt_points(ps));
}

// p is the left end of the text's baseline, not its top corner.
void QtCanvas::text_at(ui::pnt p, std::string_view text) {
  Changed changed(*this);
  if (image_.isNull()) return;
  Painter painter(image_, tools_, font_, false);
  const QString t = ui::from_cp1251(text);
  if (tools_.bk_mode == ui::kOpaque) {
    const QFontMetrics m(painter->font());
    // The background reaches from the ascent above the baseline through the full font height: for
    // y 50, ascent 12 and height 15 it covers rows 38 to 52. It is painted before the text so as
    // not to cover it.
    painter->fillRect(QRect(p.x, p.y - m.ascent(), m.horizontalAdvance(t), m.height()),
                      qt_colour(tools_.text_back));
  }
  painter->drawText(QPoint(p.x, p.y), t);
}

void QtCanvas::text_in(const ui::rct& r, int flag1, int flag2, std::string_view text) {
  Changed changed(*this);
  if (image_.isNull()) return;
  Painter painter(image_, tools_, font_, false);
  int flags = Qt::AlignTop;
  // The flags may come in either order. Each is compared as a whole value, not bit by bit, and one
  // that matches nothing here is ignored.
  for (int f : {flag1, flag2}) {
    if (f == ui::kTextCentre) flags |= Qt::AlignHCenter;
    if (f == ui::kTextLeft) flags |= Qt::AlignLeft;
    if (f == ui::kTextRight) flags |= Qt::AlignRight;
    if (f == ui::kTextWordBreak) flags |= Qt::TextWordWrap;
  }
  const QRect box = qt_rect(r);
  // Keeps lines that do not fit from running out of the box.
  painter->setClipRect(box);
  if (tools_.bk_mode == ui::kOpaque) painter->fillRect(box, qt_colour(tools_.text_back));
  painter->drawText(box, flags, ui::from_cp1251(text));
}

void QtCanvas::stretch_picture(const ui::Picture& pic, const ui::rct& src, const ui::rct& dst) {
  Changed changed(*this);
  // Fewer pixels than width times height would let Qt read past the end of the vector. The product
  // is taken in size_t so that it does not overflow an int.
  if (image_.isNull() || pic.width <= 0 || pic.height <= 0 ||
      pic.pixels.size() < static_cast<std::size_t>(pic.width) * static_cast<std::size_t>(pic.height))
    return;
  // Wraps the picture's pixels without copying, at 4 bytes each; pic outlives the wrapper, which
  // ends with this call.
  const QImage from(reinterpret_cast<const uchar*>(pic.pixels.data()), pic.width, pic.height,
                    pic.width * 4, QImage::Format_RGB32);
  QPainter p(&image_);
  p.setRenderHint(QPainter::SmoothPixmapTransform, false);
  // QRectF takes a real extent, so right - left is the full width and no - 1 is needed, unlike in
  // qt_rect.
  p.drawImage(QRectF(dst.left, dst.top, dst.right - dst.left, dst.bottom - dst.top), from,
              QRectF(src.left, src.top, src.right - src.left, src.bottom - src.top));
}

int QtCanvas::text_width(std::string_view text) const {
  return QFontMetrics(qt_font(font_)).horizontalAdvance(ui::from_cp1251(text));
}

int QtCanvas::font_ascent() const { return QFontMetrics(qt_font(font_)).ascent(); }

bool write_replay(const std::vector<std::string>& log, int w, int h, const std::string& path,
                  std::string& why) {
  if (!QCoreApplication::instance()) {
    // Must come before the application is made, as Qt picks its platform then. A platform already
    // set in the environment is kept.
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // QGuiApplication keeps a reference to argc and the argv pointer, so both must live as long as
    // it does.
    static int argc = 1;
    static char name[] = "kqtool";
    static char* argv[] = {name, nullptr};
    // Kept to the end of the process: Qt is not torn down by static
    // destructors.
    new QGuiApplication(argc, argv);
  }
  QtCanvas canvas(QSize(w, h));
  // The log is replayed in full before the file is written, so a bad line leaves no new file.
  if (!ui::replay(log, canvas)) {
    why = "a call of the log does not read";
    return false;
  }
  // Only a lower-case ".png" ending selects PNG; "a.PNG" is written as PPM. The length test keeps
  // size() - 4 from wrapping on short paths.
  const bool png = path.size() >= 4 && path.compare(path.size() - 4, 4, ".png") == 0;
  if (!canvas.image().save(QString::fromStdString(path), png ? "PNG" : "PPM")) {
    why = "cannot write " + path;
    return false;
  }
  return true;
}

}  // namespace kq::graphics::qt
