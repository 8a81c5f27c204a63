#pragma once
// The reactions' member of kq::Context (`reactions`):
//   relations   `relations_facts`, the semantic relations (relations.h)
//   programs    the sentence programs (chains, blocks, problems), installed
//               by start-up; nullptr (contexts without start-up): the
//               fallback of services.h
//   neighbours  the dialogue's answer channel, the built-in answer writer
//               and the writers; nullptr: the fallback of services.h
//   editors     the editor control of each window that `txt_flag` may name
//               as the answer text window, registered by whoever opens it
//               (a record dialog's Description is none: the answer
//               functions find no window while it is the `txt_flag` one)
//
// The switches and program states the reactions read and write (stop_flag,
// edit_flag, os_flag, stream_type, block_flag, ...) are the dialogue's
// engine_facts, ctx.dialogue.facts (dialogue/engine_facts.h).

#include <cstdint>
#include <map>
#include <string>

#include "dialogue/engine_facts.h"
#include "platform/facts/describe.h"
#include "platform/facts/fact_table.h"
#include "platform/ref.h"
#include "reactions/relations.h"

namespace kq::reactions {

class Programs;
class Neighbours;
class Editor;

// The dialogue switches the reactions read and write live in the dialogue's
// engine_facts (ctx.dialogue.facts); their names are used here as they are.
using dialogue::add_flag;
using dialogue::block_flag;
using dialogue::block_flag1;
using dialogue::call_flag;
using dialogue::conscience_flag;
using dialogue::edit_flag;
using dialogue::end_cycle_flag;
using dialogue::end_if_flag;
using dialogue::flag;
using dialogue::got_consc_flag;
using dialogue::os_flag;
using dialogue::probl_flag;
using dialogue::run_chain_flag;
using dialogue::stop_flag;
using dialogue::stream_type;
using dialogue::tell_flag;
using dialogue::trace_flag;

struct Reactions {
  relations_facts relations;
  Programs* programs = nullptr;
  Neighbours* neighbours = nullptr;
  // REQUIRES: a registered editor stays alive until it is removed.
  std::map<Ref, Editor*> editors;
};

}  // namespace kq::reactions
