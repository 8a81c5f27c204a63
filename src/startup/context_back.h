#pragma once
// The last part of kq::Context's members (context_members.h).

#include "dialogue/dialogue_state.h"
#include "functions/functions.h"
#include "records/records_state.h"
#include "state/draw_facts.h"

namespace kq::startup {

struct ContextBack {
  ContextBack();
  ~ContextBack();
  dialogue::Dialogue dialogue;
  graphics::draw_facts draw;
  graphics::graph_facts graph;
  records::Records records;
  functions::functions_facts functions_facts;
};

}  // namespace kq::startup
