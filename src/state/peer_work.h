#pragma once
// The bound of work of a text received from the peer.
//
// While the innermost running loop runs the peer's text (`counting`, set
// and put back with ctx.dialogue.from_peer by the loop), each unit of work
// it does is a turn: a goal the prover enters, a jump of a sentence
// program (a cycle sent back or to its end, a call of a subroutine, a
// return from one), a step of a chain run or a telling, a goal of the
// virtual machine, a further solution of #repeat. Work, not time, is counted, so where a text stops never
// depends on the machine's load. A typed-text loop inside the peer's text
// is the local user's: its work is not counted.
//
// Past `bound` turns the text is stopped as Break stops a local program:
// work_turn raises RunError kErrPeerTextTurns, whose message goes to the
// message window and to the peer. Every turn after that raises it again
// until the text ends, so a trap that goes on after an error meets it at
// its next turn, and the loop ends the text after the sentence that met it
// (`ended`): the text cannot run on.

#include <cstdint>

#include "platform/text/run_error.h"

namespace kq::state {

// Far above what an ordinary text does (the texts of the tests take 20
// turns at most), and low enough that a text that would run for ever ends
// within seconds: a cycle that stores a statement at each turn stops at
// its 5000th with a knowledge base grown by 1 MB.
inline constexpr std::uint64_t kPeerTextTurns = 10000;
inline constexpr int kErrPeerTextTurns = 1012;

struct PeerWork {
  bool counting = false;
  std::uint64_t turns = 0;
  std::uint64_t bound = kPeerTextTurns;  // tests may lower it
  // The text met the bound: it ends at its next sentence whatever trap
  // took the stop.
  bool stopped = false;
  // The stop was shown for the running text: it is shown once.
  bool reported = false;

  bool ended() const { return counting && stopped; }
};

// One turn of work; nothing while not counting.
inline void work_turn(PeerWork& w) {
  if (!w.counting) return;
  if (w.turns < w.bound) {
    ++w.turns;
    return;
  }
  w.stopped = true;
  throw RunError(kErrPeerTextTurns);
}

}  // namespace kq::state
