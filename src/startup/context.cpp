// The members of kq::Context, built and destroyed with it.
#include "context/context.h"

#include "dialogue/dialogue_state.h"
#include "functions/functions.h"
#include "state/draw_facts.h"
#include "inference/engine.h"
#include "inference/prove.h"
#include "kb/answer_facts.h"
#include "kb/kb_facts.h"
#include "lexicon/lexicon.h"
#include "lexicon/word_table.h"
#include "reactions/reactions_state.h"
#include "records/records_state.h"
#include "state/state.h"

namespace kq {

// Declared in the order of the old by-value members, so that they are built
// and destroyed in the same order.
struct Context::Members {
  lexicon::Lexicon lexicon;
  lexicon::words_facts words;
  state::State state;
  inference::Engine inference;
  inference::Prover prover;
  kb::Kb kb;
  kb::Answers answers;
  reactions::Reactions reactions;
  dialogue::Dialogue dialogue;
  graphics::draw_facts draw;
  graphics::graph_facts graph;
  records::Records records;
  functions::functions_facts functions_facts;
};

Context::Context()
    : members_(std::make_unique<Members>()),
      lexicon(members_->lexicon),
      words(members_->words),
      state(members_->state),
      inference(members_->inference),
      prover(members_->prover),
      kb(members_->kb),
      answers(members_->answers),
      reactions(members_->reactions),
      dialogue(members_->dialogue),
      draw(members_->draw),
      graph(members_->graph),
      records(members_->records),
      functions_facts(members_->functions_facts) {
  kb.relations = &reactions.relations;
}

Context::~Context() = default;

}  // namespace kq
