#include "platform/ui/message_history.h"

#include <algorithm>

namespace kq::ui {

MessageHistory::MessageHistory(std::size_t max_lines, std::size_t max_bytes)
    : max_lines_(std::max<std::size_t>(max_lines, 1)), max_bytes_(std::max<std::size_t>(max_bytes, 1)) {}

void MessageHistory::append(std::string_view text) {
  if (text.size() > max_bytes_) {
    // All that was held goes, and the front of the text: only its last
    // max_bytes bytes can stay, from a line's start where one is in them.
    const std::size_t cut = text.size() - max_bytes_;
    const bool at_line = text[cut - 1] == '\n';
    dropped_ += size() + cut;
    buf_.clear();
    start_ = 0;
    breaks_ = 0;
    text.remove_prefix(cut);
    if (!at_line) {
      const std::size_t nl = text.find('\n');
      if (nl != std::string_view::npos) {
        dropped_ += nl + 1;
        text.remove_prefix(nl + 1);
      }
    }
  }
  buf_.append(text);
  breaks_ += static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
  keep_bounds();
}

void MessageHistory::clear() {
  dropped_ += size();
  if (buf_.capacity() > (std::size_t{64} << 10)) {
    std::string().swap(buf_);
  } else {
    buf_.clear();
  }
  start_ = 0;
  breaks_ = 0;
}

void MessageHistory::drop_to(std::size_t at) {
  breaks_ -= static_cast<std::size_t>(
      std::count(buf_.begin() + static_cast<std::ptrdiff_t>(start_),
                 buf_.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
  dropped_ += at - start_;
  start_ = at;
}

void MessageHistory::keep_bounds() {
  if (breaks_ >= max_lines_) {
    // Past the line that makes the text max_lines lines long.
    std::size_t at = start_;
    for (std::size_t n = breaks_ - (max_lines_ - 1); n > 0; --n) at = buf_.find('\n', at) + 1;
    drop_to(at);
  }
  if (size() > max_bytes_) {
    const std::size_t from = buf_.size() - max_bytes_;  // the first byte that may stay
    const std::size_t nl = from > 0 ? buf_.find('\n', from - 1) : std::string::npos;
    drop_to(nl == std::string::npos ? from : nl + 1);
  }
  // The dropped front is given back once it is the larger part.
  if (start_ > 4096 && start_ >= buf_.size() - start_) {
    buf_.erase(0, start_);
    start_ = 0;
  }
}

}  // namespace kq::ui
