// The virtual machine: passes over the goals of the chain "goals" until a
// stop is asked for; a rule goal runs its main clause once per proof of its
// conditions.

#include <vector>

#include "context/context.h"
#include "dialogue/channels.h"
#include "dialogue/dialogue.h"
#include "dialogue/dialogue_state.h"
#include "inference/engine.h"
#include "inference/prove.h"
#include "parser/csynt.h"
#include "platform/facts/binary_codec.h"
#include "platform/termdb/engine.h"
#include "platform/text/run_error.h"
#include "platform/ui/ui.h"
#include "programs/programs.h"
#include "reactions/reaction.h"
#include "state/state.h"
#include "terms/convert.h"
#include "terms/kbentry.h"

namespace kq::programs {

using dialogue::stop_vm_flag;
using dialogue::vm_flag;

namespace {

void events(Context& ctx) { ctx.ui->process_events(); }

// The main clause with the bindings of the proof standing in env.
std::optional<parser::sent> bound_main(Context& ctx, const terms::sterm& main, inference::el env) {
  const auto* c = main.get_if<terms::sterm_c>();
  if (!c) return std::nullopt;
  inference::Engine& e = ctx.inference;
  auto engine_args = e.unify_terml1(c->elems, env);
  if (!engine_args) return std::nullopt;
  auto args = e.unify_terml1(*engine_args, env);
  if (!args) return std::nullopt;
  return terms::sent_list(terms::sterm{terms::sterm_c{c->tag, std::move(*args)}});
}

void act(Context& ctx, const parser::sent& s) {
  reactions::write_reply(ctx, reactions::execute(ctx, s));
}

}  // namespace

std::vector<parser::sent> get_vm_goal(Context& ctx) {
  std::vector<parser::sent> goals;
  ctx.db->chain_terms(db_selector::kb, kGoalsChain, [&](Ref, const std::string& data) {
    auto e = facts::from_binary<terms::kbentry>(data);
    if (auto* s = e.get_if<terms::kbentry_s>()) goals.push_back(std::move(s->sentence));
    return false;
  });
  return goals;
}

void run_vm4(Context& ctx, const parser::sent& goal) {
  const auto* rule = goal.get_if<parser::sent_c>();
  if (!rule) {
    act(ctx, goal);
    return;
  }
  auto main = terms::sent_list(parser::cla_sent(*rule->first));
  auto conditions = terms::body_list(rule->rest);
  if (!main || !conditions) return;
  inference::el env = ctx.inference.new_env();
  inference::run_goal(ctx, *conditions, env, [&](const terms::sterm&) {
    if (auto action = bound_main(ctx, *main, env)) {
      act(ctx, *action);
      events(ctx);
    }
    return false;  // the next proof
  });
}

void run_vm3(Context& ctx, const parser::sent& goal) {
  // Nothing a goal builds in the engine outlives it.
  inference::Attempt scratch(ctx.inference.store());
  try {
    state::work_turn(ctx.state.peer_work);
    run_vm4(ctx, goal);
  } catch (const RunError& e) {
    proc_err_vm(ctx, e.code());
  }
  events(ctx);
}

std::size_t run_vm2(Context& ctx) {
  std::vector<parser::sent> goals = get_vm_goal(ctx);
  for (const parser::sent& g : goals) run_vm3(ctx, g);
  return goals.size();
}

void run_vm1(Context& ctx) {
  for (;;) {
    std::size_t ran = run_vm2(ctx);
    // A break that no goal met (none reached inference) stops the machine
    // all the same, as it stops a chain.
    if (!ctx.dialogue.vm.has<stop_vm_flag>() && ctx.ui->break_requested()) proc_err_vm(ctx, 0);
    if (ctx.dialogue.vm.has<stop_vm_flag>()) return;
    // A pass without goals lets events in all the same, so that a stop can
    // arrive, and does not spin.
    if (ran == 0) ctx.ui->wait_ms(kVmIdleMs);
  }
}

void run_vm(Context& ctx) {
  auto& vm = ctx.dialogue.vm;
  vm.remove_all<stop_vm_flag>();
  vm.add(vm_flag{});
  try {
    run_vm1(ctx);
  } catch (...) {
    vm.remove_all<vm_flag>();
    throw;
  }
  vm.remove_all<vm_flag>();
}

void proc_err_vm(Context& ctx, int code) {
  dialogue::bee_beep(ctx);
  ctx.dialogue.vm.add(stop_vm_flag{});
  dialogue::show_error(ctx, code);
  dialogue::close_ansfil(ctx);
}

}  // namespace kq::programs
