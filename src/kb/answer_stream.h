#pragma once
// AnswerStream: a simple answer channel over the Ui's current output and
// the answer file. The dialogue's own channel (conversation partner, the
// telling of chains) replaces it; until then the program and the tests
// install this one (ctx.answers.channel = &stream).
//
//   open_ansstream   opens "answer.txt" (open_ansfil) and makes it the
//                    current output
//   close_ansstream  the previous output again; the file is closed
//   write_stream     writes to the current output; the answer window, when
//                    open, gets the text added (the question emptied it)
//   clear_txt        empties the answer window unless add_flag holds
//   tell_sent3       nothing (no chain is told here)
// REQUIRES: ctx.ui is set while a stream is open or a text is written.

#include <optional>
#include <string>

#include "kb/answer.h"
#include "platform/ui/ui.h"

namespace kq::kb {

class AnswerStream final : public AnswerChannel {
 public:
  bool add = false;         // add_flag
  bool short_mode = false;  // the fact flag(1, 1)
  bool tell = false;        // tell_flag
  // The answer window's text; nullopt while no answer window is open.
  std::optional<std::string> window;

  bool add_flag(const Context&) const override { return add; }
  bool short_answers(const Context&) const override { return short_mode; }
  bool get_tell_flag(const Context&) const override { return tell; }
  void tell_sent3(Context&, std::string_view) override {}
  void open_ansstream(Context& ctx) override;
  void close_ansstream(Context& ctx) override;
  bool write_stream(Context& ctx, std::string_view text) override;
  void clear_txt(Context& ctx) override;

 private:
  ui::Ui::Sink* previous_ = nullptr;
};

}  // namespace kq::kb
