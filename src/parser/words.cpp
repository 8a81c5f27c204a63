/*
 * Connects the phrase rules to the lexicon's word tests: each wrapper takes the word table, or the
 * semantic relations, out of the Parse and passes them on. Tests that start from a word's text
 * narrow the lexicon's slot to a words1_w through dictionary_word, while token tests return the
 * slot as it comes. SemanticTable answers relation questions from pairs held in memory.
 */
#include "parser/words.h"

#include <algorithm>

#include "parser/question_vars.h"

namespace kq::parser {

// An empty slot and a slot of another kind both give nullopt, so callers cannot tell them apart.
// The parameter is taken by value, which lets the word be moved out.
std::optional<words1_w> dictionary_word(lexicon::Slot s) {
  if (!s) return std::nullopt;
  if (auto* w = s->get_if<words1_w>()) return std::move(*w);
  return std::nullopt;
}

// A linear search for the exact pair: an empty table answers false, and a pair added twice changes
// nothing.
bool SemanticTable::means(std::string_view word, std::string_view kind) const {
  return std::any_of(means_.begin(), means_.end(),
                     [&](const auto& f) { return f.first == word && f.second == kind; });
}
// Only stored pairs count. With is0(a, b) and is0(b, c) added, is0(a, c) is still false.
bool SemanticTable::is0(std::string_view word, std::string_view cls) const {
  return std::any_of(is0_.begin(), is0_.end(),
                     [&](const auto& f) { return f.first == word && f.second == cls; });
}

std::optional<words1_w> is_art(const Parse& p, std::string_view word) {
  return dictionary_word(lexicon::is_art(p.words(), word));
}
std::optional<words1_w> is_verb(const Parse& p, std::string_view word) {
  return dictionary_word(lexicon::is_verb(p.words(), word));
}
std::optional<words1_w> is_adv(const Parse& p, std::string_view word) {
  return dictionary_word(lexicon::is_adv(p.words(), word));
}
std::optional<words1_w> is_rel(const Parse& p, std::string_view word) {
  return dictionary_word(lexicon::is_rel(p.words(), word));
}
std::optional<words1_w> is_prep(const Parse& p, std::string_view word) {
  return dictionary_word(lexicon::is_prep(p.words(), word));
}
std::optional<words1_w> is_do(const Parse& p, std::string_view word) {
  return dictionary_word(lexicon::is_do(p.words(), word));
}
std::optional<words1_w> is_be(const Parse& p, std::string_view word) {
  return dictionary_word(lexicon::is_be(p.words(), word));
}
// is_verb settles for the first verb analysis, whatever its form; this one passes over analyses
// with another form number. So s_pred can ask for form 2 of "saw" after is_verb gave form 1.
std::optional<words1_w> verb_form(const Parse& p, std::string_view word, int form_no) {
  const lexicon::tw* e = lexicon::tw_find(p.words(), word, [&](const lexicon::tw& e) {
    return e.cls.is<lexicon::part_v>() && e.form_no == form_no;
  });
  if (!e) return std::nullopt;
  return words1_w{e->word, e->base, e->cls, e->form_no};
}

// Unlike the overload for a word's text, this one tests a slot already built and gives only yes or
// no.
bool is_be(const Parse& p, const words1& slot) {
  return lexicon::is_be(p.words(), slot).has_value();
}
bool is_have_be(const Parse& p, const words1& slot) {
  return lexicon::is_have_be(p.words(), slot).has_value();
}

// The result stays a words1 because a noun slot need not be a dictionary word; dictionary_word
// would drop the other kinds.
std::optional<words1> is_noun(const Parse& p, const onetok& tok) {
  return lexicon::is_noun(p.words(), tok);
}
std::optional<words1> is_noun_s(const Parse& p, const onetok& tok) {
  return lexicon::is_noun_s(p.words(), tok);
}
std::optional<words1> is_noun_so(const Parse& p, const onetok& tok) {
  return lexicon::is_noun_so(p.words(), tok);
}
bool has_noun_so(const Parse& p, const onetok& tok) { return lexicon::has_noun_so(p.words(), tok); }
bool has_art(const Parse& p, std::string_view word) { return lexicon::has_art(p.words(), word); }
bool has_rel(const Parse& p, std::string_view word) { return lexicon::has_rel(p.words(), word); }
bool has_prep(const Parse& p, std::string_view word) { return lexicon::has_prep(p.words(), word); }
std::optional<words1> is_det(const Parse& p, const onetok& tok) {
  return lexicon::is_det(p.words(), tok);
}
std::optional<words1> is_det1(const Parse& p, const onetok& tok) {
  return lexicon::is_det1(p.words(), tok);
}

// Only a onetok_t token can count, and the listed words are compared exactly, so a different
// spelling or letter case does not match them.
bool counting_word(const onetok& tok) {
  const auto* t = tok.get_if<lexicon::onetok_t>();
  if (!t) return false;
  const std::string& w = t->word;
  return number_word(w) || w == "these" || w == "those" || w == "many" || w == "few" ||
         w == "several";
}

// The lexicon's test knows nothing of the Parse, so the relation lookup is handed to it as a
// callback. The lambda holds p by reference and is used only during this call.
bool is_time(const Parse& p, std::string_view word) {
  return lexicon::is_time(word, [&](std::string_view w, std::string_view cls) {
    return p.sem().is0(w, cls);
  });
}

}  // namespace kq::parser
