#pragma once
// Helpers shared by the question writers; not part of the interface.

#include <optional>
#include <string>

#include "syntax/tree.h"

namespace kq::writer::qdetail {

// The verb phrase of p(vp(ml(_, ll(_, vp(...), n)))): exactly one structured
// item, whatever its or-flag and connective; nullptr otherwise.
const parser::verb_phrase* single_vp(const parser::predp& pred);

// p(vp(ml(0, ll("", vp, n)))).
parser::predp rebuilt(parser::verb_phrase vp);

// The one simple noun phrase n(ml(_, ll(_, n(Det, Word, Attr), n))) of a
// noun phrase; nullptr otherwise. `plain` receives whether its or-flag is 0
// and its connective empty.
const parser::nounp1_n* single_np(const parser::nounp& np, bool* plain = nullptr);

// The name with its first character in lower case; nullopt for "".
std::optional<std::string> lowered(const std::string& name);

}  // namespace kq::writer::qdetail
