#pragma once
// Context: everything one running copy of the program holds. Each subsystem
// keeps its fact tables in a struct of its own (declared in its folder) and
// adds one member here; functions take Context& or the narrower parts they
// need. There are no mutable globals: a test builds a fresh Context with
// in-memory databases and a scripted UI.
//
// This header only names the member structs, so including it costs nothing:
// a file that uses a member includes that subsystem's state header (e.g.
// "kb/kb_facts.h" for ctx.kb). The members are built together with the
// Context (src/startup/context.cpp, which sees them all).

#include <memory>

namespace kq {

namespace ui {
class Ui;
}
namespace termdb {
class Engine;
}
namespace lexicon {
struct Lexicon;      // lexicon/lexicon.h
struct words_facts;  // lexicon/word_table.h
}  // namespace lexicon
namespace state {
struct State;  // state/state.h
}
namespace inference {
class Engine;   // inference/engine.h
struct Prover;  // inference/prove.h
}  // namespace inference
namespace kb {
struct Kb;       // kb/kb_facts.h
struct Answers;  // kb/answer_facts.h
}  // namespace kb
namespace reactions {
struct Reactions;  // reactions/reactions_state.h
}
namespace graphics {
struct draw_facts;   // state/draw_facts.h
struct graph_facts;  // state/draw_facts.h
}  // namespace graphics
namespace functions {
class Drawing;           // functions/drawing.h
struct functions_facts;  // functions/functions.h
}  // namespace functions
namespace dialogue {
struct Dialogue;  // dialogue/dialogue_state.h
}
namespace records {
struct Records;  // records/records_state.h
}

struct Context {
  Context();
  ~Context();
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;

  // Platform services, owned by whoever builds the Context (the program's
  // start-up or a test fixture).
  ui::Ui* ui = nullptr;
  termdb::Engine* db = nullptr;

 private:
  struct Members;
  std::unique_ptr<Members> members_;  // owns what the references below name

 public:
  // Subsystem state follows, one member per subsystem.
  lexicon::Lexicon& lexicon;     // the dictionary
  lexicon::words_facts& words;   // the word table of the current sentence
  state::State& state;           // the shared state: windows, folders, settings, registry
  inference::Engine& inference;  // engine terms, trail, variable generator
  inference::Prover& prover;     // the running proof and the services it calls
  kb::Kb& kb;                    // the knowledge-base store: its facts and the index stack
  kb::Answers& answers;          // question answering: amounts, answer file, its neighbours
  reactions::Reactions& reactions;  // semantic relations, reaction switches, neighbours
  dialogue::Dialogue& dialogue;  // engine_facts, vm_facts, error messages, upward interfaces
  // The drawing: settings, scale, polylines, plot data.
  graphics::draw_facts& draw;
  graphics::graph_facts& graph;
  records::Records& records;  // the record database: undo copy, holding facts, log, cache
  // The drawing's side of the function table, installed at start-up
  // (nullptr: every draw call fails).
  functions::Drawing* drawing = nullptr;
  // The built-in functions' own facts (goto, repeat flags, timers) and file.
  functions::functions_facts& functions_facts;
};

}  // namespace kq
