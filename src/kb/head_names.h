#pragma once
// The parts of a clause head a proper name can meet, shared by the quick
// reject of candidates (inference's name filter) and the store's index of
// heads by proper name, so that the two never disagree.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/termdb/selectors.h"
#include "syntax/sterm.h"

namespace kq::parser {
class Relations;
}

namespace kq::kb {

// Appends the head arguments' proper names (p), texts (s), nouns and
// pronouns (w) to `out`; false when the head holds a variable or a labelled
// phrase, or is nested too deep (then `out` is to be ignored).
bool head_name_leaves(const terms::sterml& head_args, std::vector<const terms::sterm*>& out);

// The same leaves read straight from the binary form of a stored entry (a
// kbentry), without decoding the rest of it: appends them to `out` (each a
// whole p, s or w term) and gives true exactly when head_name_leaves gives
// true for the head arguments of the entry decoded (the entry decodes, is a
// c clause and its head a c term).
bool head_name_leaves_of_entry(std::string_view entry, std::vector<terms::sterm>& out);

// A proper name every match of a goal must meet: its words, and its text
// (prop_str) when it has one.
struct GoalName {
  std::vector<std::string> words;
  std::optional<std::string> text;
};

// What ind_clause may narrow its candidates by: a clause whose head is a
// c term with no variable and no labelled phrase may be left out when, for
// one of the names, no proper name of the head holds all its words and no
// text, noun or proper name of the head is a kind of its text (is_a over
// `relations`: equal, or reached through parser::is_a1). The caller passes
// it only where such a clause would be passed over without an effect.
struct NameNarrowing {
  std::vector<GoalName> names;
  const parser::Relations* relations = nullptr;
};

}  // namespace kq::kb
