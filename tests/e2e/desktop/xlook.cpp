// xlook: finds a line of text in a screenshot of the desktop program, the
// way a person reads it off the screen. Run on the display the program is
// shown on, it draws the text with the font the program uses there (the
// same fonts, resolution and renderer) and looks for those pixels:
//   xlook find SHOT.png TEXT [FAMILY POINTS]
// prints "X Y" of the first place where the text shows and exits 0, or
// exits 1 when it shows nowhere (2 on a usage or file error). Without a
// family the text is drawn in the system's fixed font, the message
// window's; the family "app" is the application font of boxes and dialogs.
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

// The pixels of `text` drawn black on white, cut to its ink.
QImage text_image(const QString& text, const QFont& font) {
  const QFontMetrics fm(font);
  QImage img(fm.horizontalAdvance(text) + 2, fm.height(), QImage::Format_RGB32);
  img.fill(Qt::white);
  {
    QPainter p(&img);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(1, fm.ascent(), text);
  }
  int left = img.width(), right = -1, top = img.height(), bottom = -1;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (img.pixel(x, y) != qRgb(255, 255, 255)) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  if (right < 0) return {};
  return img.copy(left, top, right - left + 1, bottom - top + 1);
}

int grey(QRgb c) { return (qRed(c) * 30 + qGreen(c) * 59 + qBlue(c) * 11) / 100; }

// Whether `t` stands at (x, y) of `shot`: every pixel within a small
// difference of shade, or nearly every one.
bool stands_at(const QImage& shot, const QImage& t, int x, int y) {
  const int budget = t.width() * t.height() / 50;
  int off = 0;
  for (int j = 0; j < t.height(); ++j) {
    const auto* s = reinterpret_cast<const QRgb*>(shot.constScanLine(y + j)) + x;
    const auto* r = reinterpret_cast<const QRgb*>(t.constScanLine(j));
    for (int i = 0; i < t.width(); ++i)
      if (std::abs(grey(s[i]) - grey(r[i])) > 48 && ++off > budget) return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc != 4 && argc != 6) {
    std::fprintf(stderr, "usage: xlook find SHOT.png TEXT [FAMILY POINTS]\n");
    return 2;
  }
  const QImage shot = QImage(QString::fromLocal8Bit(argv[2])).convertToFormat(QImage::Format_RGB32);
  if (shot.isNull()) {
    std::fprintf(stderr, "xlook: cannot read %s\n", argv[2]);
    return 2;
  }
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  if (argc == 6)
    font = std::string_view(argv[4]) == "app" ? QGuiApplication::font()
                                              : QFont(QString::fromLocal8Bit(argv[4]), std::atoi(argv[5]));
  const QImage t = text_image(QString::fromUtf8(argv[3]), font);
  if (t.isNull()) return 2;
  for (int y = 0; y + t.height() <= shot.height(); ++y)
    for (int x = 0; x + t.width() <= shot.width(); ++x)
      if (stands_at(shot, t, x, y)) {
        std::printf("%d %d\n", x, y);
        return 0;
      }
  return 1;
}
