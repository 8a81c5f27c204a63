#pragma once
// The parser of record descriptions: "#Name: Value" entries back into the
// value facts of the current record.
//
// - Text before the first "#" is ignored. An entry's name runs from its "#"
//   to the first ":" after it, unchanged (blanks, line ends and "#" stay).
// - Its value runs from that ":" to the "#" that starts the next entry (a
//   line feed just before it excluded), or to the end; blanks, tabs and line
//   feeds are cut at both ends.
// - A "#" starts the next entry only when a field name and a ":" follow it:
//   a name beginning with a letter (Latin or Cyrillic), with no line feed
//   and no "#" in it, then ":". Any other "#" stays in the value, so "C#
//   primer" and "No. #3: the sequel" go through get_descr and back unchanged.
// - "##" before such a name and ":" stands for one "#" of the value: the
//   description writes a value's "#name:" so (escape_value).
// - A value in double quotes whose inside has white space at an end (also
//   within further quotes it begins and ends with) loses those quotes: the
//   description writes such values so. "Hamlet" in quotes stays as typed.
//   So every value reads back as it was written.
// - A "#" without a ":" anywhere after it ends the reading.
// Positions are 1-based. Never fails.

#include <optional>
#include <string_view>

namespace kq::state {
struct State;
}

namespace kq::records {

void parse_descr(state::State& s, std::string_view text);
// A value as the description writes it: each "#" that would start an entry
// doubled, in quotes when white space at an end would be cut.
std::string escape_value(std::string_view value);
void parse_props(state::State& s, std::string_view text, int pos);
// Adds the first entry at or after `pos`; gives the position from which the
// next entry is sought, nullopt when no entry begins there.
std::optional<int> parse_prop(state::State& s, std::string_view text, int pos);

}  // namespace kq::records
