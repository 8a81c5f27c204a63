#pragma once
// The text of a message window with a bounded history: at most `max_lines`
// lines (a text that ends in a line break has an empty last line after
// it, so a window of N lines holds at most N - 1 line breaks) and at most
// `max_bytes` bytes. What passes either bound goes from the front, whole
// lines first; a last line longer than `max_bytes` keeps its end.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kq::ui {

// The desktop program's message window keeps its last 100 lines, and at
// most 1 MiB of text.
inline constexpr std::size_t kMessageWindowLines = 100;
inline constexpr std::size_t kMessageWindowBytes = std::size_t{1} << 20;

class MessageHistory {
 public:
  MessageHistory(std::size_t max_lines, std::size_t max_bytes);

  void append(std::string_view text);
  // Empties it (what it held counts as dropped).
  void clear();
  std::string_view text() const { return std::string_view(buf_).substr(start_); }
  std::size_t size() const { return buf_.size() - start_; }
  bool empty() const { return size() == 0; }
  bool at_line_start() const { return empty() || buf_.back() == '\n'; }
  // The bytes taken from the front since it was made, by the bounds or by
  // clear: byte i of text() is byte dropped() + i of all that was appended.
  std::uint64_t dropped() const { return dropped_; }
  std::size_t max_lines() const { return max_lines_; }
  std::size_t max_bytes() const { return max_bytes_; }

 private:
  // Moves the front to `at` (an index of buf_), counting what goes.
  void drop_to(std::size_t at);
  void keep_bounds();

  std::size_t max_lines_;
  std::size_t max_bytes_;
  std::string buf_;
  std::size_t start_ = 0;   // where the text begins in buf_
  std::size_t breaks_ = 0;  // line breaks in text()
  std::uint64_t dropped_ = 0;
};

}  // namespace kq::ui
