/*
 * Chooses between the objects installed in ctx and built-in fallbacks, and implements those
 * fallbacks. The program side passes sentences on to `reaction` and settles the flags of problems
 * and of the virtual machine; the neighbour side forwards to the answer channel, the user
 * interface, the writers and the forecast. The fallbacks have no fields: what they remember, such
 * as the wait time that set_wait_t stores for wait_tim, lives in the dialogue's facts.
 */
#include "dialogue/dialogue_state.h"
#include "kb/answer_facts.h"
#include "reactions/reactions_state.h"
#include "reactions/services.h"

#include <cmath>

#include "context/context.h"
#include "inference/prove.h"
#include "kb/answer.h"
#include "lexicon/store.h"
#include "platform/fs/fs.h"
#include "platform/text/run_error.h"
#include "platform/ui/ui.h"
#include "questions/answer_writer.h"
#include "reactions/reaction.h"
#include "reactions/writers.h"
#include "writer/sentence_writer.h"

namespace kq::reactions {

Programs& programs(Context& ctx) {
  // One object serves all contexts, which works because it holds no data. The pointer in ctx is
  // looked at on each call, so a later installation takes effect at once.
  static StandInPrograms stand_in;
  return ctx.reactions.programs ? *ctx.reactions.programs : stand_in;
}

Neighbours& neighbours(Context& ctx) {
  static StandInNeighbours stand_in;
  return ctx.reactions.neighbours ? *ctx.reactions.neighbours : stand_in;
}

// ---- the programs' fallback -----------------------------------------------------------

bool StandInPrograms::interpret(Context& ctx, int blanks, const std::string& text,
                                const parser::sent& s) {
  if (const auto* ss = s.get_if<parser::sent_s>(); ss && ss->type->is<parser::senttype_o>())
    return false;
  // The caller gets true whatever `reaction` did: it means handed on, not acted on.
  reaction(ctx, blanks, text, s);
  return true;
}

std::optional<parser::senttype> StandInPrograms::chk_get_probl(Context& ctx,
                                                                const parser::senttype& type) {
  auto& f = ctx.dialogue.facts;
  if (f.has<probl_flag>()) {
    // The predicate accepts the first fact, so one call uses up one probl_flag and two flags cover
    // two sentences.
    f.remove_first<probl_flag>([](const probl_flag&) { return true; });
    return type;
  }
  // Without a flag a statement is stored under code "n", whatever its own code was; other types
  // are not stored.
  if (type.is<parser::senttype_s>()) return parser::senttype{parser::senttype_s{"n"}};
  return std::nullopt;
}

void StandInPrograms::run_vm(Context& ctx) {
  auto& vm = ctx.dialogue.vm;
  // Clears a stop request left from before. The last step also takes any vm_flag that was there
  // earlier, so none remains.
  vm.remove_all<dialogue::stop_vm_flag>();
  vm.add(dialogue::vm_flag{});
  vm.remove_all<dialogue::vm_flag>();
}

// ---- the neighbours' fallback ---------------------------------------------------------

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
  // Joined without a separator, so the work folder's name has to end in one.
  std::string path = lexicon::get_work_dir(ctx) + "answer.txt";
  {
    // Append mode keeps the text already in the file, and the inner block is done with it before
    // it is read.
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
  // Without prover services this is false and no dialog is tried.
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

void StandInNeighbours::gen_contents(Context&, const std::string&, int) {}

std::optional<std::string> StandInNeighbours::sel_forec_args(Context& ctx,
                                                             const lexicon::onetokl& tokens) {
  const auto* first = tokens.empty() ? nullptr : tokens.front().get_if<lexicon::onetok_s>();
  // Tested before the token count, so "off" works with further tokens behind it, which are
  // ignored.
  if (first && first->text == "off") return forecast(ctx, "off", 0.0);
  // From here on exactly two tokens are needed, a string and a number; an integer 5 becomes the
  // period 5.0.
  if (!first || tokens.size() != 2) return std::nullopt;
  double period;
  if (const auto* i = tokens[1].get_if<lexicon::onetok_i>()) {
    period = static_cast<double>(i->value);
  } else if (const auto* r = tokens[1].get_if<lexicon::onetok_r>()) {
    period = r->value;
  } else {
    return std::nullopt;
  }
  return forecast(ctx, first->text, period);
}

bool StandInNeighbours::set_wait_t(Context& ctx, const terms::sterm& seconds) {
  double v;
  if (const auto* r = seconds.get_if<terms::sterm_r>()) {
    v = r->value;
  } else if (const auto* i = seconds.get_if<terms::sterm_i>()) {
    v = static_cast<double>(i->value);
  } else {
    throw RunError(1040);
  }
  // NaN needs its own test: it compares false with everything, so it would pass both range checks
  // and reach the cast.
  if (std::isnan(v) || v < 0) return false;
  double hundredths = std::round(v * 100.0);  // halves away from zero
  // Checked before the cast, as converting a double outside the target's range is undefined;
  // infinity ends here too. In range, 2.5 seconds give 250 and 0.125 give 13.
  if (hundredths > 4294967295.0) throw RunError(1031);
  dialogue::put(ctx.dialogue.facts, dialogue::wait_t{static_cast<std::uint32_t>(hundredths)});
  return true;
}

void StandInNeighbours::wait_tim(Context& ctx) {
  auto& f = ctx.dialogue.facts;
  auto t = f.first<dialogue::wait_t>();
  if (!t) {
    // With no wait time set, flags left by earlier waits are cleared and no event is pumped.
    f.remove_all<dialogue::wait_flag>();
    return;
  }
  // wait_flag outlives this call, while wait_flag1 marks just the time spent in the loop.
  f.add(dialogue::wait_flag{});
  f.add(dialogue::wait_flag1{});
  const std::int64_t start = ctx.ui->monotonic_ms();
  // Hundredths to milliseconds, 250 to 2500; widened first, since the largest mark times 10 does
  // not fit in 32 bits.
  const std::int64_t ms = static_cast<std::int64_t>(t->mark) * 10;
  // At least one pump, also for a wait of 0.
  do {
    // Waits in slices of at most 50 ms, measured anew from `start` so that late returns do not add
    // up: 120 ms is ideally 50, 50 and 20.
    std::int64_t left = ms - (ctx.ui->monotonic_ms() - start);
    ctx.ui->wait_ms(left < 50 ? left : 50);
  } while (ctx.ui->monotonic_ms() - start < ms);
  f.remove_all<dialogue::wait_flag1>();
}

}  // namespace kq::reactions
