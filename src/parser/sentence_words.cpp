// Word tests and end tests of the sentence rules, and the Grammar.

#include "parser/expression.h"
#include "parser/sentence.h"
#include "platform/text/case_map.h"

namespace kq::parser {

// Only the address of forms is kept, so a temporary passed here would leave forms() dangling.
Grammar::Grammar(const lexicon::words_facts& words, const Semantics& sem, const WordForms& forms,
                 Limits limits)
    : Parse(words, sem, limits), forms_(&forms) {
  // The Parse base is complete by now, so its rules table can be filled.
  install_sentence_rules(*this);
}

void install_sentence_rules(Parse& p) {
  p.rules.s_stat3 = &synt::s_stat3;
  // The lambdas capture nothing and work on the Parse handed to them as q, not on the p being set
  // up.
  p.rules.s_exp1 = [](Parse& q, Toks t, Out<sterm> k) { return s_exp1(q, t, k); };
  p.rules.s_logexp1 = [](Parse& q, Toks t, Out<sterm> k) { return s_logexp1(q, t, k); };
}

// The lexicon does the lookup and dictionary_word makes the words1_w from its result; has_who_what
// skips that step when only the yes or no matters.
std::optional<words1_w> is_who_what(const Parse& p, std::string_view word) {
  return dictionary_word(lexicon::is_who_what(p.words(), word));
}

std::optional<words1_w> is_what_whom(const Parse& p, std::string_view word) {
  return dictionary_word(lexicon::is_what_whom(p.words(), word));
}

bool has_who_what(const Parse& p, std::string_view word) {
  return lexicon::has_who_what(p.words(), word);
}

bool has_what_whom(const Parse& p, std::string_view word) {
  return lexicon::has_what_whom(p.words(), word);
}

std::optional<words1_w> is_many_much(const Parse& p, std::string_view word) {
  return dictionary_word(lexicon::is_many_much(p.words(), word));
}

std::optional<words1_w> is_have_be(const Parse& p, std::string_view word) {
  return dictionary_word(lexicon::is_have_be(p.words(), word));
}

// "who" becomes "Who", which varname_str turns back into "who". Empty text stays empty here
// instead of failing.
std::string upper_first(std::string_view word) {
  std::string out(word);
  if (!out.empty()) out[0] = text::to_upper(out[0]);
  return out;
}

}  // namespace kq::parser
