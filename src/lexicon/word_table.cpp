/*
 * Answers questions about the current sentence by walking the word entries from the front and
 * stopping at the first match, so table order decides between several analyses of one word.
 * tw_first builds on tw_find, and the end-of-clause tests share only_end_mark and word_at to look
 * at the head of a token span.
 */
#include "lexicon/word_table.h"

namespace kq::lexicon {

bool tw_each(const words_facts& t, std::string_view word, FnRef<bool(const tw&)> each) {
  for (const tw& e : t.tws)
    if (e.word == word && each(e)) return true;
  return false;
}

const tw* tw_find(const words_facts& t, std::string_view word, FnRef<bool(const tw&)> fits) {
  for (const tw& e : t.tws)
    if (e.word == word && fits(e)) return &e;
  return nullptr;
}

std::optional<tw> tw_first(const words_facts& t, std::string_view word,
                           FnRef<bool(const tw&)> fits) {
  // Copying the entry lets the result outlive a later add, which may move the vector's storage and
  // leave a tw_find pointer dangling.
  if (const tw* e = tw_find(t, word, fits)) return *e;
  return std::nullopt;
}

bool tw_holds(const words_facts& t, std::string_view word, std::string_view base,
              const part& cls, std::int32_t form_no) {
  for (const tw& e : t.tws)
    if (e.word == word && e.base == base && e.form_no == form_no && e.cls == cls) return true;
  return false;
}

const intlist* part_codes(const part& cls) {
  if (auto* v = cls.get_if<part_v>()) return &v->codes;
  if (auto* n = cls.get_if<part_n>()) return &n->codes;
  if (auto* a = cls.get_if<part_adj>()) return &a->codes;
  if (auto* a = cls.get_if<part_adv>()) return &a->codes;
  return nullptr;
}

namespace {

bool only_end_mark(std::span<const onetok> t) {
  return t.size() == 1 && (t[0].is<onetok_fullstop>() || t[0].is<onetok_questionmark>() ||
                           t[0].is<onetok_exclmmark>());
}

bool word_at(std::span<const onetok> t, std::size_t i, std::string_view w) {
  // The bounds check lets tom ask for positions 1 and 2 unchecked: a lone "so" gives false.
  if (i >= t.size()) return false;
  const auto* x = t[i].get_if<onetok_t>();
  return x && x->word == w;
}

}  // namespace

bool tom(std::span<const onetok> t) {
  if (t.empty() || only_end_mark(t)) return true;
  if (t[0].is<onetok_semicolon>()) return true;
  if (word_at(t, 0, "if")) return true;
  return word_at(t, 0, "so") && word_at(t, 1, "as") && word_at(t, 2, "to");
}

bool tom1(std::span<const onetok> t) { return t.empty() || only_end_mark(t); }

bool tom2(std::span<const onetok> t) {
  // This must come first, because the last line reads t[0].
  if (t.empty()) return true;
  if (t.size() == 1 && t[0].is<onetok_fullstop>()) return true;
  return t[0].is<onetok_rpar>();
}

std::int32_t set_sep_yesno(std::string_view separator, std::int32_t flag_in) {
  // The flag is sticky: separators "or" then "and" give 1, then 1 again.
  if (flag_in == 1) return 1;
  return separator == "or" ? 1 : 0;
}

}  // namespace kq::lexicon
