#pragma once
// The parser of record descriptions: "#Name: Value" entries back into the
// value facts of the current record.
//
// - Text before the first "#" is ignored. An entry's name runs from its "#"
//   to the first ":" after it, unchanged (blanks, line ends and "#" stay).
// - Its value runs from that ":" to the "#" that starts the next entry (a
//   line feed just before it excluded), or to the end; blanks, tabs and line
//   feeds are cut at both ends.
// - At a line's start, a run of "#" followed by a blank or a tab is the
//   value's as typed, with the rest of its line ("# Chapter 2: intro").
//   Any other run of "#" with a ":" after it on the line goes in pairs,
//   each pair one "#" of the text: an odd run starts an entry whose name is
//   the pairs' "#" and what follows up to the ":" (any name, also an empty
//   one or one beginning with a digit or "#"); an even run is the value's.
//   A name in double quotes whose inside begins with a blank or a tab (also
//   within further quotes it begins and ends with) loses those quotes. The
//   description writes every entry so (escape_name: a name beginning with
//   a blank in quotes) and a value's line that would start one with its
//   run doubled.
// - Within a line, a "#" starts the next entry only when a name beginning
//   with a letter (Latin or Cyrillic), with no line feed and no "#" in it,
//   then ":" follow. Any other "#" stays in the value, so "C# primer" and
//   "No. #3: the sequel" go through get_descr and back unchanged; "##"
//   before such a name and ":" stands for one "#" of the value.
// - A value in double quotes whose inside has white space at an end (also
//   within further quotes it begins and ends with) loses those quotes: the
//   description writes such values so. "Hamlet" in quotes stays as typed.
//   So every value reads back as it was written, and every field name
//   without a ":" or a line feed.
// - The first "#" of the text starts an entry wherever it stands: its name
//   runs to the first ":" after it.
// - A "#" without a ":" anywhere after it ends the reading.
// Positions are 1-based. Never fails.

#include <optional>
#include <string_view>

namespace kq::state {
struct State;
}

namespace kq::records {

void parse_descr(state::State& s, std::string_view text);
// An entry's start as the description writes it: "#" and the name, its
// leading "#" doubled, the rest in quotes when it begins with a blank or a
// tab.
std::string escape_name(std::string_view name);
// A value as the description writes it: each "#" that would start an entry
// doubled (a line's starting run of them), in quotes when white space at an
// end would be cut.
std::string escape_value(std::string_view value);
void parse_props(state::State& s, std::string_view text, int pos);
// Adds the first entry at or after `pos`; gives the position from which the
// next entry is sought, nullopt when no entry begins there.
std::optional<int> parse_prop(state::State& s, std::string_view text, int pos);

}  // namespace kq::records
