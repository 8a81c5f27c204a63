#pragma once
// The neighbours a Context's layers call upward, put in place together: the
// core installs its full set at start, a test installs the few it needs.
// A null member leaves its place empty: the reactions then use their
// stand-in neighbours, the inference its own hooks; there is no reactor, no
// answer channel, no sentence writer and there are no prover services.
// REQUIRES: every object named outlives its installation (uninstall()
// first).

#include "context/context.h"

namespace kq {
namespace dialogue {
class Reactor;
class Peer;
class ProgramHooks;
}
namespace reactions {
class Neighbours;
class Programs;
}
namespace kb {
class AnswerChannel;
class SentenceWriter;
}  // namespace kb
namespace inference {
class Hooks;
class Services;
}  // namespace inference
}  // namespace kq

namespace kq::startup {

struct Wiring {
  dialogue::Reactor* reactor = nullptr;         // under the dialogue loop
  reactions::Neighbours* neighbours = nullptr;  // under the reactions
  kb::AnswerChannel* channel = nullptr;         // under question answering
  kb::SentenceWriter* writer = nullptr;
  inference::Hooks* hooks = nullptr;        // under the inference
  inference::Services* services = nullptr;  // under the prover
  dialogue::Peer* peer = nullptr;           // the peer sessions
  reactions::Programs* programs = nullptr;  // the sentence programs
  dialogue::ProgramHooks* program_hooks = nullptr;  // the programs under the dialogue
};

// Puts every member of `w` in its place in ctx, null ones included.
void install(Context& ctx, const Wiring& w);
// Takes every neighbour out again.
inline void uninstall(Context& ctx) { install(ctx, Wiring{}); }

}  // namespace kq::startup
