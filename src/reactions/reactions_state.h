#pragma once
// The reactions' member of kq::Context (`reactions`):
//   relations   `relations_facts`, the semantic relations (relations.h)
//   facts       the dialogue switches the reactions read and write
//               (`reaction_facts` below); the dialogue's state will take
//               them over when it exists, with the same names and meaning
//   programs    the sentence programs (chains, blocks, problems), installed
//               by their layer; nullptr: the stand-in (services.h)
//   neighbours  the dialogue's answer channel, the built-in answer writer
//               and the writers; nullptr: the stand-in (services.h)
//   editors     the editor control of each window that `txt_flag` may name
//               (the answer text window), registered by whoever opens it
//
// A switch is on while one instance of its fact is present (readers test
// presence; turning one off removes every instance).

#include <cstdint>
#include <map>
#include <string>

#include "platform/facts/describe.h"
#include "platform/facts/fact_table.h"
#include "platform/ref.h"
#include "reactions/relations.h"

namespace kq::reactions {

class Programs;
class Neighbours;
class Editor;

// ---- switches and program states ---------------------------------------------

struct os_flag {
  KQ_TERM(os_flag, "os_flag");
};
struct stop_flag {
  KQ_TERM(stop_flag, "stop_flag");
};
struct edit_flag {
  KQ_TERM(edit_flag, "edit_flag");
};
struct add_flag {
  KQ_TERM(add_flag, "add_flag");
};
struct trace_flag {
  KQ_TERM(trace_flag, "trace_flag");
};
struct conscience_flag {
  KQ_TERM(conscience_flag, "conscience_flag");
};
struct got_consc_flag {
  KQ_TERM(got_consc_flag, "got_consc_flag");
};
struct probl_flag {
  KQ_TERM(probl_flag, "probl_flag");
};
struct run_chain_flag {
  KQ_TERM(run_chain_flag, "run_chain_flag");
};
struct tell_flag {
  KQ_TERM(tell_flag, "tell_flag");
};
// The answer channel: "ansfile" (answer.txt and the answer text window) or
// "inet" (the peer).
struct stream_type {
  std::string kind;
  KQ_TERM(stream_type, "stream_type", kind);
};
// Open program blocks: "stat", "rul", "comp", "sub <name>", "if <level>".
struct block_flag {
  std::string kind;
  KQ_TERM(block_flag, "block_flag", kind);
};
// A named block; kind "chapt" is the chapter being written.
struct block_flag1 {
  std::string kind;
  std::string name;
  KQ_TERM(block_flag1, "block_flag1", kind, name);
};
// The rest of this cycle is skipped up to its "end block".
struct end_cycle_flag {
  std::string name;
  KQ_TERM(end_cycle_flag, "end_cycle_flag", name);
};
// The start of this subroutine is sought.
struct call_flag {
  std::string name;
  KQ_TERM(call_flag, "call_flag", name);
};
// The block of a false condition of this level (a number's text) is skipped.
struct end_if_flag {
  std::string level;
  KQ_TERM(end_if_flag, "end_if_flag", level);
};
// Numbered options; flag(1, 1) is short answers.
struct flag {
  std::int32_t option = 0;
  std::int32_t value = 0;
  KQ_TERM(flag, "flag", option, value);
};

struct reaction_facts
    : facts::FactTable<os_flag, stop_flag, edit_flag, add_flag, trace_flag, conscience_flag,
                       got_consc_flag, probl_flag, run_chain_flag, tell_flag, stream_type,
                       block_flag, block_flag1, end_cycle_flag, call_flag, end_if_flag, flag> {};

struct Reactions {
  relations_facts relations;
  reaction_facts facts;
  Programs* programs = nullptr;
  Neighbours* neighbours = nullptr;
  // REQUIRES: a registered editor stays alive until it is removed.
  std::map<Ref, Editor*> editors;
};

}  // namespace kq::reactions
