/*
 * Sends answer text through the Ui's current output, which between open and close is the file
 * owned by ctx.answers.ansfil, while previous_ remembers the output to return to.
 */
#include "kb/answer_facts.h"
#include "kb/answer_stream.h"

#include <memory>
#include <stdexcept>

#include "context/context.h"
#include "lexicon/store.h"
#include "platform/fs/fs.h"

namespace kq::kb {

void open_ansfil(Context& ctx) {
  const AnswerChannel* ch = ctx.answers.channel;
  if (!ch) throw std::logic_error("answer file: no answer channel installed");
  std::string name = lexicon::get_work_dir(ctx) + "answer.txt";
  auto file = std::make_unique<fs::TextFile>();
  // Opened while still a local, so a throw here leaves the old ansfil in place.
  file->open(name, ch->add_flag(ctx) ? fs::TextFile::Mode::append : fs::TextFile::Mode::write);
  // A file still open under the symbol is closed by the replacement.
  ctx.answers.ansfil = std::move(file);
}

void AnswerStream::open_ansstream(Context& ctx) {
  open_ansfil(ctx);
  previous_ = ctx.ui->output();
  ctx.ui->set_output(ctx.answers.ansfil.get());
}

void AnswerStream::close_ansstream(Context& ctx) {
  if (!ctx.answers.ansfil) return;
  // Must precede the reset, which destroys the sink the Ui points to; an output set by others
  // meanwhile is kept.
  if (ctx.ui->output() == ctx.answers.ansfil.get()) ctx.ui->set_output(previous_);
  previous_ = nullptr;
  ctx.answers.ansfil.reset();
}

bool AnswerStream::write_stream(Context& ctx, std::string_view text) {
  ctx.ui->write(text);
  if (window) window->append(text);
  return true;
}

void AnswerStream::clear_txt(Context&) {
  if (window && !add) window->clear();
}

}  // namespace kq::kb
