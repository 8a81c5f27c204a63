#include "dialogue/dialogue_state.h"
#include "kb/answer_facts.h"
#include "reactions/reactions_state.h"
#include "reactions/services.h"

#include "context/context.h"
#include "inference/prove.h"
#include "kb/answer.h"
#include "lexicon/store.h"
#include "platform/fs/fs.h"
#include "platform/ui/ui.h"
#include "questions/answer_writer.h"
#include "reactions/reaction.h"
#include "reactions/writers.h"
#include "writer/sentence_writer.h"

namespace kq::reactions {

Programs& programs(Context& ctx) {
  static StandInPrograms stand_in;
  return ctx.reactions.programs ? *ctx.reactions.programs : stand_in;
}

Neighbours& neighbours(Context& ctx) {
  static StandInNeighbours stand_in;
  return ctx.reactions.neighbours ? *ctx.reactions.neighbours : stand_in;
}

// ---- the program stand-in ------------------------------------------------------------

bool StandInPrograms::interpret(Context& ctx, int blanks, const std::string& text,
                                const parser::sent& s) {
  if (const auto* ss = s.get_if<parser::sent_s>(); ss && ss->type->is<parser::senttype_o>())
    return false;
  reaction(ctx, blanks, text, s);
  return true;
}

std::optional<parser::senttype> StandInPrograms::chk_get_probl(Context& ctx,
                                                                const parser::senttype& type) {
  auto& f = ctx.dialogue.facts;
  if (f.has<probl_flag>()) {
    f.remove_first<probl_flag>([](const probl_flag&) { return true; });
    return type;
  }
  if (type.is<parser::senttype_s>()) return parser::senttype{parser::senttype_s{"n"}};
  return std::nullopt;
}

// ---- the neighbours' stand-in ---------------------------------------------------------

namespace {

bool stream_is(const Context& ctx, std::string_view kind) {
  return dialogue::stream_type_is(ctx.dialogue.facts, kind);
}

}  // namespace

void StandInNeighbours::open_ansstream(Context& ctx) {
  if (ctx.answers.channel) ctx.answers.channel->open_ansstream(ctx);
}

void StandInNeighbours::close_ansstream(Context& ctx) {
  if (ctx.answers.channel) ctx.answers.channel->close_ansstream(ctx);
}

std::string StandInNeighbours::stream_str(Context& ctx) {
  if (!stream_is(ctx, "ansfile")) return "";
  std::string path = lexicon::get_work_dir(ctx) + "answer.txt";
  {
    fs::TextFile f;
    f.open(path, fs::TextFile::Mode::append);
    f.close();
  }
  return fs::read_text(path);
}

bool StandInNeighbours::chk_write_inet(Context& ctx, std::string_view line) {
  if (!stream_is(ctx, "inet")) return true;
  ctx.ui->write("\nWrite: ");
  ctx.ui->write(line);
  return false;  // no peer connection here
}

bool StandInNeighbours::dlg_continue_create(Context& ctx) {
  return ctx.prover.services && ctx.prover.services->open_step_dialog(ctx);
}

void StandInNeighbours::cond_write(Context& ctx, std::string_view text) {
  ctx.ui->write("\n");
  ctx.ui->write(text);
}

std::optional<std::string> StandInNeighbours::write_sent(Context& ctx, const parser::sent& s) {
  questions::SentenceText w(ctx);
  return w.write_sent(ctx, s);
}

std::optional<std::string> StandInNeighbours::write_nounp1(Context& ctx,
                                                           const parser::nounp1& np) {
  return write_nounp1_text(ctx, np);
}

}  // namespace kq::reactions
