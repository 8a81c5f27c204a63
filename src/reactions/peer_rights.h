#pragma once
// What text from the peer may not do. It runs with the rights of chat: it
// may state, ask and run what does no harm, but not touch files, the
// record database or the system clock, erase or forget knowledge, open or
// close connections or write to them, switch modes or the trace, set what
// later local work runs under (where "write" goes, repeats, timers, the
// wait time, the drawing's settings, pauses, how answers are kept,
// forecasts, interrupts, program variables declared or assigned), or open
// boxes that wait for the local user.
// Every refusal writes the one text dialogue::kPeerCommandRefused, and a
// refused call adds no "Now I can't execute this action." of its own.
//
// Two checks use the list below: the built-in function table refuses a
// listed call while the running text came from the peer (so also inside a
// local rule or chain that the peer's text runs), and reaction1 refuses a
// whole sentence from the peer that holds a refused call or command
// anywhere (a rule's body and conditions, a block's items, a compile
// block's or a chapter's captured sentences), so that nothing refused is
// stored for the local user to run later with the local rights.

#include <string_view>

#include "syntax/tree.h"

namespace kq {
struct Context;
}

namespace kq::reactions {

// A built-in function that the peer may not call whatever its arguments.
bool peer_refused_function(std::string_view name);
// A built-in function refused for some arguments only (setting the clock,
// showing a picture file) or allowed by the local user (the protocol):
// called directly it decides itself; in a sentence that is stored or kept
// for later it is refused.
bool peer_refused_sometimes(std::string_view name);

// The sentence from the peer is refused as a whole: it calls a refused
// built-in function anywhere, holds a knowledge command that forgets or
// erases or switches the repeating forecast anywhere, declares or assigns
// program variables anywhere, holds a call or command that runs or tells
// a chain (#tell, "run:", "behavior:", "use chapter:") anywhere but as the
// sentence that runs now (in a rule or a captured sentence it would run
// later with the local user's rights), or is a switch of a
// mode or of the trace ("turn on OS", "turn off trace", "turn off
// interrupts", "pause", "add answers", "remember forecast", ...), "forget
// rules" or "erase knowledge".
bool peer_refused_sentence(const Context& ctx, const parser::sent& s);

}  // namespace kq::reactions
