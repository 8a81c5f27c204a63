#pragma once
// The neighbours of question answering (src/questions), installed by the
// layers above in ctx.answers (answer_facts.h), and the answer file:
//   SentenceWriter  `write_sent` and `write_sentterm` with the start text "";
//   AnswerChannel   the answer stream and window of the dialogue, and the
//                   dialogue flags the answering reads (add_flag, flag(1,1),
//                   tell_flag); AnswerStream (answer_stream.h) is a simple
//                   one over the current output and "answer.txt".
// Neither needs the engine, so they sit at the store's level.

#include <optional>
#include <string>
#include <string_view>

#include "kb/answer_facts.h"
#include "syntax/tree.h"
#include "terms/convert.h"

namespace kq {
struct Context;
}

namespace kq::kb {

class SentenceWriter {
 public:
  // The English text of a sentence on one line; nullopt when a part of it
  // cannot be written.
  virtual std::optional<std::string> write_sent(Context& ctx, const parser::sent& s) = 0;
  // The English text of one sentence part, written by its kind.
  virtual std::optional<std::string> write_sentterm(Context& ctx, const terms::stkind& part) = 0;

 protected:
  ~SentenceWriter() = default;
};

class AnswerChannel {
 public:
  // Dialogue flags: answers added to the answer file (`add_flag`), short
  // answers (the fact flag(1, 1)), a chain being told (`tell_flag`).
  virtual bool add_flag(const Context& ctx) const = 0;
  virtual bool short_answers(const Context& ctx) const = 0;
  virtual bool get_tell_flag(const Context& ctx) const = 0;
  // The telling's write of a text into the answer file.
  virtual void tell_sent3(Context& ctx, std::string_view text) = 0;
  // Opens the answer stream (the answer file as the current output unless
  // the answers go to a conversation partner); closes it again.
  virtual void open_ansstream(Context& ctx) = 0;
  virtual void close_ansstream(Context& ctx) = 0;
  // Sends a text down the answer stream and mirrors it in the answer
  // window when one is open. False only when the text reached no output;
  // a missing answer window is not a failure.
  virtual bool write_stream(Context& ctx, std::string_view text) = 0;
  // Empties the answer window unless add_flag is set; nothing when no
  // window is open.
  virtual void clear_txt(Context& ctx) = 0;

 protected:
  ~AnswerChannel() = default;
};

// Opens the answer file ctx.answers.ansfil: the work folder (lexicon
// get_work_dir, "" = the current folder) followed by "answer.txt", for
// appending while the installed channel's add_flag is set, else emptied. It
// is not made the current output. File errors raise RunError(7000 + errno).
// REQUIRES: ctx.answers.channel is installed.
void open_ansfil(Context& ctx);

}  // namespace kq::kb
