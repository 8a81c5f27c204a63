#pragma once
// Canvas: the GUI layer's drawing on one window, as the drawing commands and
// the plot use it. Colours are 0x00BBGGRR (red in the low byte). Rectangles
// are passed as built, never sorted; what a shape in an unsorted rectangle
// or a polygon without points shows is the implementation's.
//
// Settings stay on the canvas until changed: pen (width, style 0 solid,
// colour), brush (pattern 2 solid, colour), drawing mode, text colour, text
// background colour, background mode (1 transparent, 2 opaque) and font.
// Text is bytes in Windows-1251; an implementation that shows it converts.
//
// RecordingCanvas keeps that state and logs one line per call:
//   pen W S C | brush P C | mode M | text_colour C | back_colour C |
//   bk_mode M | font SIZE STYLES | clear C | ellipse L T R B |
//   rectangle L T R B | line X0 Y0 X1 Y1 | polyline X Y ... |
//   polygon X Y ... | text_at X Y "T" | text_in L T R B F1 F2 "T" |
//   picture W H L T R B L T R B   (the picture's size, source, destination)
// with C written 0x and 8 upper-case hex digits. Its text is measured as
// 7 pixels a byte with an ascent of 11 pixels.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/ui.h"

namespace kq::ui {

inline constexpr int kPenSolid = 0;
inline constexpr int kBrushSolid = 2;
inline constexpr int kTransparent = 1;
inline constexpr int kOpaque = 2;
inline constexpr int kCopyPen = 13;  // the pen's colour replaces the pixels
// Text flags: horizontal alignment and word break.
inline constexpr int kTextCentre = 2;
inline constexpr int kTextLeft = 5;
inline constexpr int kTextRight = 8;
inline constexpr int kTextWordBreak = 13;
// Font styles, or-ed.
inline constexpr int kBold = 1;
inline constexpr int kItalic = 2;
inline constexpr int kUnderline = 4;

struct Pen {
  int width = 1;
  int style = kPenSolid;
  std::int32_t colour = 0;
  friend bool operator==(const Pen&, const Pen&) = default;
};
struct Brush {
  int pattern = kBrushSolid;
  std::int32_t colour = 0x00FFFFFF;
  friend bool operator==(const Brush&, const Brush&) = default;
};
struct Font {
  std::string family = "Sans";
  int points = 10;
  int styles = 0;
  friend bool operator==(const Font&, const Font&) = default;
};
// `win_GetDrawTools`: the window's drawing tools; text_fore and text_back
// (the fifth and sixth members) are the text colours.
struct DrawTools {
  Pen pen;
  Brush brush;
  int draw_mode = kCopyPen;
  int bk_mode = kOpaque;
  std::int32_t text_fore = 0;
  std::int32_t text_back = 0x00FFFFFF;
};

// A bitmap picture in memory (Ui::load_picture): rows from the top, each
// pixel 0x00RRGGBB; pixels holds width x height of them.
struct Picture {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::vector<std::uint32_t> pixels;
};

// A font made from `from` with a new size in points (0 keeps it, a
// negative size counts as its absolute value) and styles that replace the
// old ones.
Font make_font(const Font& from, int size_points, int styles);

class Canvas {
 public:
  virtual ~Canvas() = default;

  virtual void set_pen(const Pen& p) = 0;
  virtual void set_brush(const Brush& b) = 0;
  virtual void set_draw_mode(int mode) = 0;
  virtual void set_text_colour(std::int32_t c) = 0;
  virtual void set_back_colour(std::int32_t c) = 0;
  virtual void set_bk_mode(int mode) = 0;
  virtual DrawTools draw_tools() const = 0;
  virtual Font font() const = 0;
  virtual void set_font(const Font& f) = 0;

  // Fills the whole client area.
  virtual void clear(std::int32_t colour) = 0;
  // Outline in the pen, inside in the brush.
  virtual void ellipse(const rct& r) = 0;
  virtual void rectangle(const rct& r) = 0;
  virtual void line(pnt a, pnt b) = 0;
  virtual void polyline(const std::vector<pnt>& points) = 0;
  // Closed and filled.
  virtual void polygon(const std::vector<pnt>& points) = 0;
  // The left end of the text's baseline at p, in the text colour.
  virtual void text_at(pnt p, std::string_view text) = 0;
  // Top-aligned in r and clipped to it; flags as above (alignment, word break).
  virtual void text_in(const rct& r, int flag1, int flag2, std::string_view text) = 0;
  virtual int text_width(std::string_view text) const = 0;
  virtual int font_ascent() const = 0;
  // The part `src` of the picture drawn stretched into `dst` by a plain
  // copy (no smoothing); right and bottom lie just outside, as for every
  // rectangle; what falls outside the client area is cut off.
  virtual void stretch_picture(const Picture& pic, const rct& src, const rct& dst) = 0;
};

// The state of a canvas that only remembers: the base of RecordingCanvas and
// of the painting canvases.
class CanvasState : public Canvas {
 public:
  void set_pen(const Pen& p) override { tools_.pen = p; }
  void set_brush(const Brush& b) override { tools_.brush = b; }
  void set_draw_mode(int mode) override { tools_.draw_mode = mode; }
  void set_text_colour(std::int32_t c) override { tools_.text_fore = c; }
  void set_back_colour(std::int32_t c) override { tools_.text_back = c; }
  void set_bk_mode(int mode) override { tools_.bk_mode = mode; }
  DrawTools draw_tools() const override { return tools_; }
  Font font() const override { return font_; }
  void set_font(const Font& f) override { font_ = f; }

 protected:
  DrawTools tools_;
  Font font_;
};

class RecordingCanvas final : public CanvasState {
 public:
  void set_pen(const Pen& p) override;
  void set_brush(const Brush& b) override;
  void set_draw_mode(int mode) override;
  void set_text_colour(std::int32_t c) override;
  void set_back_colour(std::int32_t c) override;
  void set_bk_mode(int mode) override;
  void set_font(const Font& f) override;
  void clear(std::int32_t colour) override;
  void ellipse(const rct& r) override;
  void rectangle(const rct& r) override;
  void line(pnt a, pnt b) override;
  void polyline(const std::vector<pnt>& points) override;
  void polygon(const std::vector<pnt>& points) override;
  void text_at(pnt p, std::string_view text) override;
  void text_in(const rct& r, int flag1, int flag2, std::string_view text) override;
  int text_width(std::string_view text) const override {
    return static_cast<int>(text.size()) * 7;
  }
  int font_ascent() const override { return 11; }
  void stretch_picture(const Picture& pic, const rct& src, const rct& dst) override;

  const std::vector<std::string>& log() const { return log_; }
  // A line of the caller's between the calls ("wait MS" for a pause); a
  // replay passes over a line beginning "wait".
  void note(std::string line) { log_.push_back(std::move(line)); }
  void clear_log() { log_.clear(); }

 private:
  std::vector<std::string> log_;
};

// "0x" and 8 upper-case hex digits.
std::string colour_text(std::int32_t c);

// Replays a call log (the lines RecordingCanvas writes) onto a canvas;
// false at the first line it cannot read (the lines before it replayed).
bool replay(const std::vector<std::string>& log, Canvas& onto);

}  // namespace kq::ui
