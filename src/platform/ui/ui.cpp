/*
 * Builds the shared part of the GUI interface from its virtual primitives. Text goes to the sink
 * or the message window, the question boxes reduce to the button index of ask, and waiting loops
 * over the event pump and the clock. Wait cursors keep one entry per window id in waits_, made by
 * the first begin and erased by the last end.
 */
#include "platform/ui/ui.h"

#include "platform/text/run_error.h"
#include "platform/ui/canvas.h"

namespace kq::ui {

void Ui::write(std::string_view text) {
  if (output_ != nullptr) {
    output_->write(text);
  } else {
    message_append(text);
  }
}

bool Ui::message_at_line_start() const {
  const std::string text = message_text();
  return text.empty() || text.back() == '\n';
}

void Ui::message(std::string_view text) {
  if (!message_at_line_start()) message_append("\n");
  message_append(text);
}

bool Ui::yes_no(std::string_view title, std::string_view text) {
  return ask(title, text, {"Yes", "No"}) == 0;
}

Answer Ui::yes_no_cancel(std::string_view title, std::string_view text) {
  switch (ask(title, text, {"Yes", "No", "Cancel"})) {
    case 0:
      return Answer::yes;
    case 1:
      return Answer::no;
    default:
      return Answer::cancel;
  }
}

void Ui::wait_ms(std::int64_t ms) {
  // The plain form of a wait: pump until the deadline, without sleeping.
  const std::int64_t deadline = monotonic_ms() + ms;
  do {
    process_events();
  } while (monotonic_ms() < deadline);
}

void Ui::begin_wait_cursor(winhandle w) {
  WaitState& s = waits_[w.id];
  // A nested begin must not save: it would store the wait cursor itself, and the outermost end
  // would bring that back.
  if (s.depth == 0) s.saved = cursor(w);
  ++s.depth;
  set_cursor(w, kWaitCursor);
}

void Ui::end_wait_cursor(winhandle w) {
  auto it = waits_.find(w.id);
  if (it == waits_.end() || it->second.depth == 0) {
    set_cursor(w, kArrowCursor);
    return;
  }
  if (--it->second.depth > 0) return;
  const int saved = it->second.saved;
  waits_.erase(it);
  set_cursor(w, saved);
}

int Ui::wait_depth(winhandle w) const {
  auto it = waits_.find(w.id);
  return it == waits_.end() ? 0 : it->second.depth;
}

Picture Ui::load_picture(const std::string& path) { throw RunError(7002, path); }

void Ui::check_break() {
  if (!break_) return;
  // Cleared before the throw, so one request raises one error.
  break_ = false;
  throw RunError(0);
}

}  // namespace kq::ui
