// The members of kq::Context, built and destroyed with it: front, middle and
// back part in this order (context_members.h).
#include "context/context.h"

#include "startup/context_members.h"

namespace kq {

struct Context::Members {
  startup::ContextFront front;
  startup::ContextMiddle middle;
  startup::ContextBack back;
};

Context::Context()
    : members_(std::make_unique<Members>()),
      lexicon(members_->front.lexicon),
      words(members_->front.words),
      state(members_->front.state),
      inference(members_->middle.inference),
      prover(members_->middle.prover),
      kb(members_->middle.kb),
      answers(members_->middle.answers),
      reactions(members_->middle.reactions),
      dialogue(members_->back.dialogue),
      draw(members_->back.draw),
      graph(members_->back.graph),
      records(members_->back.records),
      functions_facts(members_->back.functions_facts) {
  kb.relations = &reactions.relations;
}

Context::~Context() = default;

}  // namespace kq
