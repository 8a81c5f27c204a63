// Behaviours: "behavior: "on" "N"." runs chain N; "behavior: "on"
// "conversation" "T"." shows the conversation so far and tells T;
// "behavior: "off" <any> "N"." stops what is running.

#include "context/context.h"
#include "dialogue/dialogue_state.h"
#include "kb/answer.h"
#include "kb/answer_facts.h"
#include "platform/termdb/engine.h"
#include "programs/programs.h"
#include "reactions/reaction.h"
#include "reactions/services.h"

namespace kq::programs {

using namespace dialogue;

namespace {

const std::string* quoted(const lexicon::onetokl& toks, std::size_t i) {
  if (i >= toks.size()) return nullptr;
  const auto* q = toks[i].get_if<lexicon::onetok_s>();
  return q ? &q->text : nullptr;
}

bool is(const std::string* t, std::string_view word) { return t && *t == word; }

bool running(const engine_facts& f) {
  return f.has<run_chain_flag>() || f.has<run_chain_consc_flag>() || f.has<tell_flag>();
}

}  // namespace

bool exe_behav(Context& ctx, const lexicon::onetokl& tokens) {
  const std::string* a = quoted(tokens, 0);
  const std::string* b = quoted(tokens, 1);
  const std::string* c = quoted(tokens, 2);
  if (is(a, "on") && b && ctx.db && ctx.db->chain_first(db_selector::kb, *b)) {
    run_chain(ctx, *b);
    return true;
  }
  if (is(a, "on") && is(b, "conversation") && c) {
    if (ctx.answers.channel) ctx.answers.channel->tell_sent3(ctx, "\n");
    std::string so_far = reactions::neighbours(ctx).stream_str(ctx);
    if (reactions::clear_txt2(ctx)) reactions::add_txt1(ctx, so_far);
    tell_o(ctx, *c);
    return true;
  }
  if (is(a, "off") && c) {
    reactions::put_stop(ctx);
    del_behav_flags(ctx, *c);
    return true;
  }
  return false;
}

// The runs and tellings that are going on end at their next step with the
// stop, each taking its own cur_chain and tell_flag as it ends; what this
// takes out here are only entries that no running activity owns.
void del_behav_flags(Context& ctx, const std::string& name) {
  auto& f = ctx.dialogue.facts;
  if (running(f)) return;
  while (f.has<cur_chain>()) {
    std::string top = f.all<cur_chain>().front().name;
    pop<cur_chain>(f);
    del_behav_flags1(ctx);
    if (top == name) return;
  }
}

void del_behav_flags1(Context& ctx) { pop<tell_flag>(ctx.dialogue.facts); }

}  // namespace kq::programs
