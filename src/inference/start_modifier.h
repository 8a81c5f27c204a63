#pragma once
// A stored statement's start adverbial as a modifier of its verbs: the head
// a goal meets when the stored head itself does not match it, so that
// "Yesterday John came home." answers "did John come home yesterday?" and
// "when did John come home?" as "John came home yesterday." does.

#include <optional>

#include "syntax/sterm.h"

namespace kq::inference {

// The head c("s", [Start, Subject, Predicate, Type]) whose Start is
// c("a1", [Content, s(Kind)]) of a kind of when, where or how ("t", "p",
// "d", "m"), with Start kept and also added at the end of the modifiers of
// each verb phrase of the predicate: of manner in the manner slot, else in
// the modifier list, of an infinitive after a modal or "will" in the
// infinitive's own phrase. nullopt when the head has no such start or no
// verb phrase takes it (a list joined by "or" takes none).
std::optional<terms::sterm_c> start_among_modifiers(const terms::sterm_c& head);

}  // namespace kq::inference
