#pragma once
// Context: everything one running copy of the program holds. Each subsystem
// keeps its fact tables in a struct of its own (declared in its folder) and
// adds one member here; functions take Context& or the narrower parts they
// need. There are no mutable globals: a test builds a fresh Context with
// in-memory databases and a scripted UI.

#include "dialogue/dialogue_state.h"
#include "inference/engine.h"
#include "inference/prove.h"
#include "kb/answer_facts.h"
#include "kb/kb_facts.h"
#include "lexicon/lexicon.h"
#include "lexicon/word_table.h"
#include "reactions/reactions_state.h"
#include "state/state.h"

namespace kq {

namespace ui {
class Ui;
}
namespace termdb {
class Engine;
}

struct Context {
  // Platform services, owned by whoever builds the Context (the program's
  // start-up or a test fixture).
  ui::Ui* ui = nullptr;
  termdb::Engine* db = nullptr;

  // Subsystem state follows, one member per subsystem.
  lexicon::Lexicon lexicon;  // the dictionary
  lexicon::words_facts words;  // the word table of the current sentence
  state::State state;        // the shared state: windows, folders, settings, registry
  inference::Engine inference;  // engine terms, trail, variable generator
  inference::Prover prover;     // the running proof and the services it calls
  kb::Kb kb;                    // the knowledge-base store: its facts and the index stack
  kb::Answers answers;          // question answering: amounts, answer file, its neighbours
  reactions::Reactions reactions;
  dialogue::Dialogue dialogue;  // engine_facts, vm_facts, error messages, upward interfaces  // semantic relations, reaction switches, neighbours
};

}  // namespace kq
