#include "kb/answer_stream.h"

#include "context/context.h"

namespace kq::kb {

void AnswerStream::open_ansstream(Context& ctx) {
  open_ansfil(ctx);
  previous_ = ctx.ui->output();
  ctx.ui->set_output(ctx.answers.ansfil.get());
}

void AnswerStream::close_ansstream(Context& ctx) {
  if (!ctx.answers.ansfil) return;
  if (ctx.ui->output() == ctx.answers.ansfil.get()) ctx.ui->set_output(previous_);
  previous_ = nullptr;
  ctx.answers.ansfil.reset();
}

bool AnswerStream::write_stream(Context& ctx, std::string_view text) {
  ctx.ui->write(text);
  if (window) {
    if (!add) window->clear();
    window->append(text);
  }
  return true;
}

void AnswerStream::clear_txt(Context&) {
  if (window && !add) window->clear();
}

}  // namespace kq::kb
