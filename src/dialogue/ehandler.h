#pragma once
// The knowledge base's user rule "ehandler", as the system calls it for a
// timer tick (kind "timer", i(N)) and for a text from the peer that no other
// case takes (kind "str", s(Text)).

#include <string_view>

#include "syntax/sterm.h"

namespace kq {
struct Context;
}

namespace kq::dialogue {

// Proves #ehandler(s(kind), arg) against the knowledge base: the index stack
// marked at level 2, the call sentence in its stored form (sent_list), the
// first proof under a fresh environment, the index stack cut back to level
// 2 on both outcomes. True when it was proved. A run-time error is caught
// here as the loops catch it (beep, error box, answer file closed): no error
// leaves an event handler.
bool ehandler_goal(Context& ctx, std::string_view kind, const terms::sterm& arg);

}  // namespace kq::dialogue
