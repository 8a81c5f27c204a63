// Chain runs: the step loop over cpos, each step under its own trap.

#include "context/context.h"
#include "dialogue/channels.h"
#include "dialogue/dialogue.h"
#include "dialogue/dialogue_state.h"
#include "inference/engine.h"
#include "kb/kb.h"
#include "platform/facts/binary_codec.h"
#include "platform/termdb/engine.h"
#include "platform/text/run_error.h"
#include "platform/ui/ui.h"
#include "programs/internal.h"
#include "programs/programs.h"
#include "reactions/reaction.h"
#include "reactions/reactions_state.h"
#include "state/loops.h"
#include "state/state.h"

namespace kq::programs {

using namespace dialogue;

namespace {

int nesting = 0;

template <class K>
void remove_first(engine_facts& f) {
  f.template remove_first<K>([](const K&) { return true; });
}

terms::kbentry read_entry(Context& ctx, Ref ref) {
  return facts::from_binary<terms::kbentry>(ctx.db->ref_term(db_selector::kb, ref));
}

template <class RunFlag>
void run(Context& ctx, const std::string& chain, bool consc) {
  auto& f = ctx.dialogue.facts;
  f.remove_all<stop_flag>();
  f.remove_all<not_shift_cpos_flag>();
  f.remove_all<first_cpos>();
  f.add_front(cur_chain{chain});
  f.add_front(RunFlag{});
  f.add(first_cpos{});
  // A break or an unreadable entry leaves the run; its own facts go all
  // the same, so no stale chain or flag stays behind.
  detail::ChainScope<RunFlag> scope(ctx.dialogue, chain);
  const std::deque<call_flag> searching = f.all<call_flag>();
  for (;;) {
    auto name = get_cur_chain(ctx);
    if (!name) break;
    auto step = get_chain_sent(ctx, *name);
    if (!step) break;
    terms::kbentry e = read_entry(ctx, step->ref);
    // The engine terms made by the step go with it: a run takes constant
    // memory whatever the chain's length.
    inference::Attempt step_terms(ctx.inference.store());
    try {
      state::work_turn(ctx.state.peer_work);
      state::let_events_run(*ctx.ui, ctx.state.screencfg);
      const auto* s = e.get_if<terms::kbentry_s>();
      if (!s) continue;
      bee_beep(ctx);
      show_object(ctx, s->sentence);
      reactions::reaction(ctx, 0, "", s->sentence);
    } catch (const RunError& err) {
      proc_err_ch(ctx, err.code());
    }
  }
  // A call that restarted the chain and never met its definition. Calls in
  // a run of the command processor search the typed text, which reports
  // them at its own end.
  if (!consc) report_missing_subs(ctx, searching);
}

}  // namespace

bool run_chain(Context& ctx, const std::string& chain) {
  run<run_chain_flag>(ctx, chain, false);
  return true;
}

bool run_chain_consc(Context& ctx, const std::string& chain) {
  run<run_chain_consc_flag>(ctx, chain, true);
  return true;
}

std::optional<std::string> get_cur_chain(Context& ctx) {
  auto& f = ctx.dialogue.facts;
  if (f.has<stop_flag>() && f.has<cpos>()) {
    remove_first<cpos>(f);
    return std::nullopt;
  }
  if (ctx.ui->break_requested()) {
    f.remove_all<cpos>();
    throw RunError(0);
  }
  const auto& c = f.all<cur_chain>();
  if (c.empty()) return std::nullopt;
  return c.front().name;
}

std::optional<Step> get_chain_sent(Context& ctx, const std::string& chain) {
  auto& f = ctx.dialogue.facts;
  if (f.has<first_cpos>()) {
    remove_first<first_cpos>(f);
    auto r = ctx.db->chain_first(db_selector::kb, chain);
    if (!r) return std::nullopt;
    f.add_front(cpos{*r});
    return Step{*r, true};
  }
  if (f.has<not_shift_cpos_flag>()) {
    remove_first<not_shift_cpos_flag>(f);
    auto r = get_cpos(ctx);
    if (!r) return std::nullopt;
    return Step{*r, false};
  }
  auto r = get_cpos(ctx);
  if (!r) return std::nullopt;
  remove_first<cpos>(f);
  auto n = ctx.db->chain_next(db_selector::kb, *r);
  if (!n) return std::nullopt;
  f.add_front(cpos{*n});
  return Step{*n, false};
}

void proc_err_ch(Context& ctx, int code) {
  bee_beep(ctx);
  ctx.dialogue.facts.add(stop_flag{});
  ctx.dialogue.facts.add(edit_flag{});
  show_error(ctx, code);
  close_ansfil(ctx);
}

namespace detail {

void enter_nesting() {
  if (nesting >= kMaxNesting) throw RunError(kErrTooDeep, "chain runs nested too deep");
  ++nesting;
}
void leave_nesting() { --nesting; }

void check_break(Context& ctx) {
  state::work_turn(ctx.state.peer_work);
  if (!ctx.ui) return;
  // With Interrupts on, events ran before the step; off, only Break's run.
  if (!state::chk_interr_flag(ctx.state.screencfg)) ctx.ui->process_break_events();
  if (ctx.ui->break_requested()) throw RunError(0);
}

namespace {

std::string recorded_key(std::string_view fact, const std::string& name) {
  return std::string(fact) + " " + name;
}

std::uint64_t reading(const Context& ctx, bool chain) {
  return chain ? ctx.dialogue.chain_run : ctx.dialogue.text;
}

}  // namespace

void recorded_here(Context& ctx, std::string_view fact, const std::string& name, bool chain) {
  ctx.dialogue.recorded_in[recorded_key(fact, name)] = reading(ctx, chain);
}

bool read_here(const Context& ctx, std::string_view fact, const std::string& name, bool chain) {
  const auto& r = ctx.dialogue.recorded_in;
  auto it = r.find(recorded_key(fact, name));
  return it != r.end() && it->second == reading(ctx, chain);
}

}  // namespace detail

std::optional<Ref> get_cpos(Context& ctx) {
  const auto& c = ctx.dialogue.facts.all<cpos>();
  if (c.empty()) return std::nullopt;
  return c.front().ref;
}

}  // namespace kq::programs
