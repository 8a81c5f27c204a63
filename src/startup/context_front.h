#pragma once
// The first part of kq::Context's members (context_members.h).

#include "lexicon/lexicon.h"
#include "lexicon/word_table.h"
#include "state/state.h"

namespace kq::startup {

struct ContextFront {
  ContextFront();
  ~ContextFront();
  lexicon::Lexicon lexicon;
  lexicon::words_facts words;
  state::State state;
};

}  // namespace kq::startup
