/*
 * Turns drawing calls into lines of text and plays such lines back as calls on another canvas. The
 * recording setters store the value in the shared canvas state and then append a line; the drawing
 * calls only append. Replay hands each line to a parser that picks the call by its first word and
 * reads the arguments in the order they were written. Writer and parser therefore have to change
 * together, field for field.
 */
#include "platform/ui/canvas.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace kq::ui {

Font make_font(const Font& from, int size_points, int styles) {
  Font f = from;
  if (size_points != 0) f.points = std::abs(size_points);
  f.styles = styles;
  return f;
}

std::string colour_text(std::int32_t c) {
  // "0x", 8 digits and the closing null take 11 of the 16 bytes. The cast prints a negative value
  // as its bit pattern: -1 gives 0xFFFFFFFF.
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%08X", static_cast<unsigned>(c));
  return buf;
}

namespace {

// Escapes quote, backslash and line feed, so an inner quote can't end the text early and a line
// feed can't split the entry. A, quote, B becomes "A\"B". Other bytes go through unchanged.
std::string quoted(std::string_view t) {
  std::string out = "\"";
  for (char c : t) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else {
      out += c;
    }
  }
  return out + '"';
}

// Each number brings its own leading space, so the caller adds none after the word, and an empty
// list leaves the bare word.
std::string points_text(const std::vector<pnt>& ps) {
  std::string out;
  for (const pnt& p : ps) out += " " + std::to_string(p.x) + " " + std::to_string(p.y);
  return out;
}

std::string rect_text(const rct& r) {
  return std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right) +
         " " + std::to_string(r.bottom);
}

}  // namespace

void RecordingCanvas::set_pen(const Pen& p) {
  // The base call keeps draw_tools() in step with the log. A line is added even when the value is
  // the same as before.
  CanvasState::set_pen(p);
  log_.push_back("pen " + std::to_string(p.width) + " " + std::to_string(p.style) + " " +
                 colour_text(p.colour));
}
void RecordingCanvas::set_brush(const Brush& b) {
  CanvasState::set_brush(b);
  log_.push_back("brush " + std::to_string(b.pattern) + " " + colour_text(b.colour));
}
void RecordingCanvas::set_draw_mode(int mode) {
  CanvasState::set_draw_mode(mode);
  log_.push_back("mode " + std::to_string(mode));
}
void RecordingCanvas::set_text_colour(std::int32_t c) {
  CanvasState::set_text_colour(c);
  log_.push_back("text_colour " + colour_text(c));
}
void RecordingCanvas::set_back_colour(std::int32_t c) {
  CanvasState::set_back_colour(c);
  log_.push_back("back_colour " + colour_text(c));
}
void RecordingCanvas::set_bk_mode(int mode) {
  CanvasState::set_bk_mode(mode);
  log_.push_back("bk_mode " + std::to_string(mode));
}
void RecordingCanvas::set_font(const Font& f) {
  CanvasState::set_font(f);
  // The family is not logged; a replay takes it from the canvas it draws on.
  log_.push_back("font " + std::to_string(f.points) + " " + std::to_string(f.styles));
}
void RecordingCanvas::clear(std::int32_t colour) { log_.push_back("clear " + colour_text(colour)); }
void RecordingCanvas::ellipse(const rct& r) { log_.push_back("ellipse " + rect_text(r)); }
void RecordingCanvas::rectangle(const rct& r) { log_.push_back("rectangle " + rect_text(r)); }
void RecordingCanvas::line(pnt a, pnt b) {
  log_.push_back("line " + std::to_string(a.x) + " " + std::to_string(a.y) + " " +
                 std::to_string(b.x) + " " + std::to_string(b.y));
}
void RecordingCanvas::polyline(const std::vector<pnt>& ps) {
  log_.push_back("polyline" + points_text(ps));
}
void RecordingCanvas::polygon(const std::vector<pnt>& ps) {
  log_.push_back("polygon" + points_text(ps));
}
void RecordingCanvas::text_at(pnt p, std::string_view text) {
  log_.push_back("text_at " + std::to_string(p.x) + " " + std::to_string(p.y) + " " +
                 quoted(text));
}
void RecordingCanvas::text_in(const rct& r, int f1, int f2, std::string_view text) {
  log_.push_back("text_in " + rect_text(r) + " " + std::to_string(f1) + " " +
                 std::to_string(f2) + " " + quoted(text));
}

// Only the size and the two rectangles are logged, not the pixels, so the line alone can't rebuild
// the picture.
void RecordingCanvas::stretch_picture(const Picture& pic, const rct& src, const rct& dst) {
  log_.push_back("picture " + std::to_string(pic.width) + " " + std::to_string(pic.height) + " " +
                 rect_text(src) + " " + rect_text(dst));
}

namespace {

// Reads the quoted text that ends the line (after the numbers).
bool read_quoted(std::istringstream& in, std::string& out) {
  in >> std::ws;
  if (in.get() != '"') return false;
  out.clear();
  // The int keeps byte 0xFF, a valid letter in Windows-1251, distinct from EOF.
  for (int c; (c = in.get()) != EOF;) {
    if (c == '"') return true;
    if (c == '\\') {
      int d = in.get();
      if (d == EOF) return false;
      // Undoes quoted(): "\n" becomes a line feed, and any other escaped byte stands for itself.
      out += d == 'n' ? '\n' : static_cast<char>(d);
    } else {
      out += static_cast<char>(c);
    }
  }
  // The line ended before a closing quote.
  return false;
}

bool read_colour(std::istringstream& in, std::int32_t& c) {
  std::string t;
  if (!(in >> t) || t.size() != 10 || t.compare(0, 2, "0x") != 0) return false;
  char* end = nullptr;
  unsigned long v = std::strtoul(t.c_str() + 2, &end, 16);
  if (*end != '\0') return false;
  // Narrowing to 32 bits first brings the sign back: 0xFFFFFFFF reads as -1.
  c = static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
  return true;
}

bool read_rect(std::istringstream& in, rct& r) {
  return static_cast<bool>(in >> r.left >> r.top >> r.right >> r.bottom);
}

// Each branch reads all its arguments before it calls the canvas, so a line that fails draws
// nothing.
bool replay_line(const std::string& line, Canvas& c) {
  std::istringstream in(line);
  std::string op;
  // A blank line has no first word and counts as unreadable.
  if (!(in >> op)) return false;
  // The pause is skipped, not waited out.
  if (op == "wait") return true;
  if (op == "pen") {
    Pen p;
    if (!(in >> p.width >> p.style) || !read_colour(in, p.colour)) return false;
    c.set_pen(p);
  } else if (op == "brush") {
    Brush b;
    if (!(in >> b.pattern) || !read_colour(in, b.colour)) return false;
    c.set_brush(b);
  } else if (op == "mode" || op == "bk_mode") {
    int m;
    if (!(in >> m)) return false;
    op == "mode" ? c.set_draw_mode(m) : c.set_bk_mode(m);
  } else if (op == "text_colour" || op == "back_colour" || op == "clear") {
    std::int32_t col;
    if (!read_colour(in, col)) return false;
    if (op == "text_colour") c.set_text_colour(col);
    else if (op == "back_colour") c.set_back_colour(col);
    else c.clear(col);
  } else if (op == "font") {
    int size, styles;
    if (!(in >> size >> styles)) return false;
    // Starts from the target's current font, so its family stays; a logged size of 0 would keep
    // its size too.
    c.set_font(make_font(c.font(), size, styles));
  } else if (op == "ellipse" || op == "rectangle") {
    rct r;
    if (!read_rect(in, r)) return false;
    op == "ellipse" ? c.ellipse(r) : c.rectangle(r);
  } else if (op == "line") {
    pnt a, b;
    if (!(in >> a.x >> a.y >> b.x >> b.y)) return false;
    c.line(a, b);
  } else if (op == "polyline" || op == "polygon") {
    std::vector<pnt> ps;
    pnt p;
    while (in >> p.x >> p.y) ps.push_back(p);
    // The loop ends on a failed read. At the end of the line eof is set and the points stand, even
    // none; a word such as "x" leaves it unset and the line is refused.
    if (!in.eof()) return false;
    op == "polyline" ? c.polyline(ps) : c.polygon(ps);
  } else if (op == "text_at") {
    pnt p;
    std::string t;
    if (!(in >> p.x >> p.y) || !read_quoted(in, t)) return false;
    c.text_at(p, t);
  } else if (op == "text_in") {
    rct r;
    int f1, f2;
    std::string t;
    if (!read_rect(in, r) || !(in >> f1 >> f2) || !read_quoted(in, t)) return false;
    c.text_in(r, f1, f2, t);
  } else {
    return false;
  }
  return true;
}

}  // namespace

bool replay(const std::vector<std::string>& log, Canvas& onto) {
  for (const std::string& line : log)
    if (!replay_line(line, onto)) return false;
  return true;
}

}  // namespace kq::ui
