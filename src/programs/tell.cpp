// Telling: a chain's entries written out as sentences to the answer file
// and the answer text window, its built-in calls executed.

#include <filesystem>
#include <system_error>

#include "context/context.h"
#include "dialogue/channels.h"
#include "dialogue/dialogue_state.h"
#include "inference/engine.h"
#include "kb/answer.h"
#include "lexicon/store.h"
#include "platform/facts/binary_codec.h"
#include "platform/termdb/engine.h"
#include "platform/text/run_error.h"
#include "platform/ui/ui.h"
#include "programs/internal.h"
#include "programs/programs.h"
#include "reactions/reaction.h"
#include "reactions/services.h"
#include "state/state.h"
#include "terms/convert.h"

namespace kq::programs {

using namespace dialogue;

namespace {

bool ansfile(const Context& ctx) { return stream_type_is(ctx.dialogue.facts, "ansfile"); }

// The answer file opened for one write (appended to while add_flag holds,
// else emptied). On every way out the output that was current comes back
// and the file is closed. An answer file that was the current output is
// closed by the opening: the message window comes back then.
class AnswerFile {
 public:
  explicit AnswerFile(Context& ctx) : ctx_(ctx), before_(ctx.ui->output()) {
    if (ctx.answers.ansfil && before_ == ctx.answers.ansfil.get()) before_ = nullptr;
    kb::open_ansfil(ctx);
  }
  ~AnswerFile() {
    ctx_.ui->set_output(before_);
    ctx_.answers.ansfil.reset();
  }
  AnswerFile(const AnswerFile&) = delete;
  AnswerFile& operator=(const AnswerFile&) = delete;

  // What the file held when it was opened: nothing unless appending.
  bool empty_at_open() const {
    if (!ctx_.answers.channel->add_flag(ctx_)) return true;
    std::error_code ec;
    auto size = std::filesystem::file_size(lexicon::get_work_dir(ctx_) + std::string(kAnswerFile), ec);
    return ec || size == 0;
  }
  void write(std::string_view text) {
    ctx_.ui->set_output(ctx_.answers.ansfil.get());
    ctx_.ui->write(text);
    ctx_.ui->set_output(before_);
  }

 private:
  Context& ctx_;
  ui::Ui::Sink* before_;
};

// `tell_sent5`: one told text into the answer file and the answer window,
// then the events and the wait. False, the wait skipped, when the stream is
// not the answer file or there is no answer window.
bool tell_sent5(Context& ctx, const std::string& text) {
  if (!ansfile(ctx)) return false;
  {
    AnswerFile file(ctx);
    file.write(text);
  }
  if (!reactions::clear_txt(ctx) || !reactions::add_txt(ctx, text)) return false;
  ctx.ui->process_events();
  reactions::neighbours(ctx).wait_tim(ctx);
  return true;
}

// `wait_for_fun`: a picture shown stays for twice the wait time.
void wait_for_fun(Context& ctx, const parser::sent_fun& fn) {
  if (fn.name != "show" || fn.args.size() < 2) return;
  const auto* kind = fn.args[0].get_if<terms::sterm_s>();
  const auto* file = fn.args[1].get_if<terms::sterm_s>();
  if (!kind || kind->text != "picture" || !file || file->text.empty()) return;
  auto& nb = reactions::neighbours(ctx);
  nb.wait_tim(ctx);
  nb.wait_tim(ctx);
}

bool is_command_or_question(const parser::sent& s) {
  const auto* ss = s.get_if<parser::sent_s>();
  return ss && (ss->type->is<parser::senttype_o>() || ss->type->is<parser::senttype_q>());
}

// `tell_sent1`: the text of a stored fact; a "use chapter" entry tells
// that chapter now and has the empty text. False for what is passed over.
bool tell_sent1(Context& ctx, const terms::kbentry& e, std::string& text) {
  if (const auto* c = e.get_if<terms::kbentry_c>()) {
    const auto* a = c->body.get_if<terms::sterm_a>();
    if (!a || a->text != "true") return false;  // rules are not told
    auto head = terms::sent_list(c->head);
    if (!head) return false;
    auto w = reactions::neighbours(ctx).write_sent(ctx, *head);
    if (!w) return false;
    text = *w;
    return true;
  }
  const auto* s = e.get_if<terms::kbentry_s>();
  if (!s) return false;
  const auto* c = s->sentence.get_if<parser::sent_comm>();
  if (!c || c->word != "use chapter") return false;
  if (!reactions::programs(ctx).run_chapt(ctx, *c->arg)) return false;
  text.clear();
  return true;
}

// Only a continue command (typed into a nested dialogue, from the peer or a
// timer) or the Break button ends the pause; the break then acts at the
// check after it.
void chk_pause(Context& ctx) {
  while (ctx.dialogue.facts.has<pause_flag>() && !ctx.ui->break_requested()) ctx.ui->wait_ms(10);
}

}  // namespace

std::string mark_head(Context& ctx, bool first, const std::string& text) {
  auto& f = ctx.dialogue.facts;
  if (!first) {
    f.remove_all<mark_head_flag>();
    return text;
  }
  if (f.has<mark_head_flag>()) return text + "\n";
  f.add(mark_head_flag{});
  return "\n" + text + "\n";
}

bool tell_sent(Context& ctx, const terms::kbentry& e, bool first) {
  if (const auto* s = e.get_if<terms::kbentry_s>()) {
    const parser::sent& st = s->sentence;
    if (const auto* fn = st.get_if<parser::sent_fun>()) {
      reactions::write_reply(ctx, reactions::execute(ctx, st));
      ctx.ui->process_events();
      wait_for_fun(ctx, *fn);
      return true;
    }
    if (is_command_or_question(st)) {
      auto text = reactions::neighbours(ctx).write_sent(ctx, st);
      if (text && tell_sent5(ctx, *text)) return true;
    }
  }
  std::string text;
  if (!tell_sent1(ctx, e, text)) return false;
  return tell_sent5(ctx, mark_head(ctx, first, text));
}

bool tell_sent3(Context& ctx, std::string_view text) {
  try {
    if (!ansfile(ctx)) return false;
    auto& f = ctx.dialogue.facts;
    AnswerFile file(ctx);
    if (file.empty_at_open()) {
      f.add(mark_head_flag{});
      return true;
    }
    f.remove_all<mark_head_flag>();
    file.write(text);
    return reactions::clear_txt(ctx) && reactions::add_txt(ctx, text);
  } catch (const RunError& err) {
    proc_err_ch(ctx, err.code());
    return false;
  }
}

void tell_o(Context& ctx, const std::string& chain) {
  auto& f = ctx.dialogue.facts;
  f.remove_all<stop_flag>();
  f.remove_all<first_cpos>();
  f.add_front(cur_chain{chain});
  f.add_front(tell_flag{});
  f.add(first_cpos{});
  detail::ChainScope<tell_flag> scope(ctx.dialogue, chain);
  for (;;) {
    chk_pause(ctx);
    auto name = get_cur_chain(ctx);
    if (!name) break;
    auto step = get_chain_sent(ctx, *name);
    if (!step) break;
    auto e = facts::from_binary<terms::kbentry>(ctx.db->ref_term(db_selector::kb, step->ref));
    inference::Attempt step_terms(ctx.inference.store());
    try {
      state::work_turn(ctx.state.peer_work);
      tell_sent(ctx, e, step->first);
    } catch (const RunError& err) {
      proc_err_ch(ctx, err.code());
    }
  }
}

}  // namespace kq::programs
