#pragma once
// Helpers shared by the writer's files; not part of the interface.

#include <optional>
#include <string>
#include <string_view>

#include "lexicon/word_tests.h"
#include "syntax/tree.h"
#include "writer/services.h"

namespace kq::writer::detail {

// text + " " + word.
inline std::string add_word(std::string text, std::string_view word) {
  text += ' ';
  text += word;
  return text;
}

// The separator after one list item: nothing when the rest of the chain is
// n (the item was the last) or the items stood side by side, "," for the
// empty connective, else " " + the connective. The end n1 is not n: its
// separator is written.
template <class Chain>
std::string list_sep(std::string text, std::string_view sep, const Chain& rest) {
  if (rest.template is<parser::nil>() || sep == lexicon::kSideBySide) return text;
  if (sep.empty()) {
    text += ',';
    return text;
  }
  return add_word(std::move(text), sep);
}

// The end mark of a closed list: the last character (the separator just
// written) becomes "|". Fails on an empty text.
inline bool close_list(std::string& text) {
  if (text.empty()) return false;
  text.back() = '|';
  return true;
}

// p(Preposition, n(List)): " " + Preposition and the noun list; fails for a
// named noun phrase.
std::optional<std::string> write_prep_phrase(const Services& s, std::string text,
                                             const parser::prep_phrase& p);

// The two structured forms of a verb phrase, for the writers that hold a
// vp(...) of another type (a gerund, a verbal modifier).
std::optional<std::string> write_vp(const Services& s, std::string text,
                                    const parser::verb_phrase& vp, bool modal);
std::optional<std::string> write_vp_negated(const Services& s, std::string text,
                                            std::string_view negator,
                                            const parser::verb_phrase& vp, bool modal,
                                            bool finite);

}  // namespace kq::writer::detail
