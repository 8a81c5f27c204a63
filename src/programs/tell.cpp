// Telling: a chain's entries written out as sentences to the answer file,
// its functions executed.

#include "context/context.h"
#include "dialogue/channels.h"
#include "dialogue/dialogue_state.h"
#include "kb/kb.h"
#include "platform/facts/binary_codec.h"
#include "platform/termdb/engine.h"
#include "platform/text/run_error.h"
#include "platform/ui/ui.h"
#include "programs/programs.h"
#include "reactions/reaction.h"
#include "reactions/reactions_state.h"
#include "reactions/services.h"
#include "terms/convert.h"

namespace kq::programs {

using namespace dialogue;

namespace {

void tell_sent(Context& ctx, const terms::kbentry& e) {
  auto& nb = reactions::neighbours(ctx);
  if (const auto* s = e.get_if<terms::kbentry_s>()) {
    const parser::sent& st = s->sentence;
    if (st.is<parser::sent_fun>()) {
      reactions::write_reply(ctx, reactions::execute(ctx, st));
      return;
    }
    if (const auto* c = st.get_if<parser::sent_comm>(); c && c->word == "use chapter") {
      reactions::programs(ctx).run_chapt(ctx, *c->arg);
      return;
    }
    if (auto w = nb.write_sent(ctx, st)) nb.cond_write(ctx, *w);
    return;
  }
  const auto* c = e.get_if<terms::kbentry_c>();
  if (!c) return;
  const auto* a = c->body.get_if<terms::sterm_a>();
  if (!a || a->text != "true") return;  // rules are not told
  auto head = terms::sent_list(c->head);
  if (!head) return;
  if (auto w = nb.write_sent(ctx, *head)) nb.cond_write(ctx, *w);
}

}  // namespace

void tell_o(Context& ctx, const std::string& chain) {
  auto& f = ctx.dialogue.facts;
  while (f.has<pause_flag>() && !ctx.ui->break_requested()) ctx.ui->process_events();
  f.remove_all<stop_flag>();
  f.remove_all<not_shift_cpos_flag>();
  f.remove_all<first_cpos>();
  f.add_front(cur_chain{chain});
  f.add_front(tell_flag{});
  f.add(first_cpos{});
  auto end = [&] {
    f.remove_first<cur_chain>([](const auto&) { return true; });
    f.remove_first<tell_flag>([](const auto&) { return true; });
  };
  try {
    for (;;) {
      while (f.has<pause_flag>() && !f.has<stop_flag>() && !ctx.ui->break_requested())
        ctx.ui->process_events();
      auto name = get_cur_chain(ctx);
      if (!name) break;
      auto step = get_chain_sent(ctx, *name);
      if (!step) break;
      auto e = facts::from_binary<terms::kbentry>(ctx.db->ref_term(db_selector::kb, step->ref));
      try {
        auto& nb = reactions::neighbours(ctx);
        nb.open_ansstream(ctx);
        // The answer file is closed on every way out of the entry.
        struct Close {
          Context& ctx;
          reactions::Neighbours& nb;
          ~Close() { nb.close_ansstream(ctx); }
        } close{ctx, nb};
        tell_sent(ctx, e);
        ctx.ui->process_events();
        reactions::neighbours(ctx).wait_tim(ctx);
      } catch (const RunError& err) {
        proc_err_ch(ctx, err.code());
      }
    }
  } catch (...) {
    end();
    throw;
  }
  end();
}

}  // namespace kq::programs
