/*
 * Moves one Wiring into the Context without testing for null, so installing again replaces the
 * whole earlier set rather than merging with it.
 */
#include "dialogue/dialogue_state.h"
#include "inference/engine.h"
#include "inference/prove.h"
#include "kb/answer_facts.h"
#include "reactions/reactions_state.h"
#include "startup/wiring.h"

namespace kq::startup {

void install(Context& ctx, const Wiring& w) {
  ctx.dialogue.reactor = w.reactor;
  ctx.reactions.neighbours = w.neighbours;
  ctx.reactions.programs = w.programs;
  ctx.answers.channel = w.channel;
  ctx.answers.writer = w.writer;
  // The one place filled through a call; the others are assigned directly.
  ctx.inference.set_hooks(w.hooks);
  ctx.prover.services = w.services;
  ctx.dialogue.peer = w.peer;
  ctx.dialogue.programs = w.program_hooks;
}

}  // namespace kq::startup
