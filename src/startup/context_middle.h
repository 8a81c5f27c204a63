#pragma once
// The middle part of kq::Context's members (context_members.h).

#include "inference/engine.h"
#include "inference/prove.h"
#include "kb/answer_facts.h"
#include "kb/kb_facts.h"
#include "reactions/reactions_state.h"

namespace kq::startup {

struct ContextMiddle {
  ContextMiddle();
  ~ContextMiddle();
  inference::Engine inference;
  inference::Prover prover;
  kb::Kb kb;
  kb::Answers answers;
  reactions::Reactions reactions;
};

}  // namespace kq::startup
