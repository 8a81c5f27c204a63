#pragma once
// What the phrase rules know of words: the word table of the sentence (the
// scanner's `tw` facts, lexicon/word_table.h), the semantic relations, and
// the word tests built on them.
//
// The word tests are the lexicon's (lexicon/word_tests.h); the ones here take
// the Parse and give the dictionary word's slot w(Word, Base, Part, FormNo)
// as words1_w. Each takes the first analysis that fits it and never offers a
// later one; nullopt when none fits. Semantics answers the relation tests
// `means`(Word, Kind) and `is0`(Word, Class); SemanticTable is a plain
// in-memory one (tests, tools).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "syntax/part.h"
#include "syntax/token.h"
#include "lexicon/word_table.h"
#include "lexicon/word_tests.h"
#include "lexicon/word_text.h"
#include "parser/backtrack.h"
#include "syntax/tree.h"

namespace kq::parser {

using lexicon::part;

class Semantics {
 public:
  virtual ~Semantics() = default;
  virtual bool means(std::string_view word, std::string_view kind) const = 0;
  virtual bool is0(std::string_view word, std::string_view cls) const = 0;
};

class SemanticTable : public Semantics {
 public:
  void add_means(std::string word, std::string kind) {
    means_.emplace_back(std::move(word), std::move(kind));
  }
  void add_is0(std::string word, std::string cls) {
    is0_.emplace_back(std::move(word), std::move(cls));
  }
  bool means(std::string_view word, std::string_view kind) const override;
  bool is0(std::string_view word, std::string_view cls) const override;

 private:
  std::vector<std::pair<std::string, std::string>> means_, is0_;
};

// ---- dictionary word tests (word -> slot) -----------------------------------

// The dictionary word of a lexicon word test's slot; nullopt for none or for
// a slot of another kind.
std::optional<words1_w> dictionary_word(lexicon::Slot s);

std::optional<words1_w> is_art(const Parse& p, std::string_view word);
std::optional<words1_w> is_verb(const Parse& p, std::string_view word);  // first verb analysis
std::optional<words1_w> is_adv(const Parse& p, std::string_view word);
std::optional<words1_w> is_rel(const Parse& p, std::string_view word);   // part exactly pro("rel")
std::optional<words1_w> is_prep(const Parse& p, std::string_view word);
std::optional<words1_w> is_do(const Parse& p, std::string_view word);    // verb with base "do"
std::optional<words1_w> is_be(const Parse& p, std::string_view word);    // verb with base "be"
// The first verb analysis of `word` with form number `form_no`.
std::optional<words1_w> verb_form(const Parse& p, std::string_view word, int form_no);
// Whether is_art / is_rel / is_prep find an analysis (nothing is copied).
bool has_art(const Parse& p, std::string_view word);
bool has_rel(const Parse& p, std::string_view word);
bool has_prep(const Parse& p, std::string_view word);

// ---- slot -> word tests -----------------------------------------------------

// The slot is w(Form, "be", v(..), N) and the table holds exactly that entry.
bool is_be(const Parse& p, const words1& slot);
// The same for "have", then for "be".
bool is_have_be(const Parse& p, const words1& slot);

// ---- token tests -----------------------------------------------------------

// Nouns, pronouns whose base may stand as an object, s, p, v and fun tokens.
std::optional<words1> is_noun(const Parse& p, const onetok& tok);
// Nouns, pronouns whose base may stand as a subject, s, p and v tokens.
std::optional<words1> is_noun_s(const Parse& p, const onetok& tok);
// Nouns, object or subject pronouns, s, p, v and fun tokens.
std::optional<words1> is_noun_so(const Parse& p, const onetok& tok);
// Whether is_noun_so gives a slot (nothing is copied).
bool has_noun_so(const Parse& p, const onetok& tok);
// A token that can stand as a determiner (adjective, number, text, name,
// variable, noun, demonstrative, determiner pronoun, participle).
std::optional<words1> is_det(const Parse& p, const onetok& tok);
// An adjective or a number.
std::optional<words1> is_det1(const Parse& p, const onetok& tok);

// ---- fixed word lists -------------------------------------------------------

using lexicon::may_be_det;
using lexicon::may_be_noun;
using lexicon::may_be_obj;
using lexicon::may_be_subj;
// A number word ("one", "two", ...), "these", "those", "many", "few" or
// "several": a word that counts the noun after it.
bool counting_word(const onetok& tok);
// Exactly "can", "may" or "must".
inline bool is_modal(std::string_view base) { return lexicon::is_modal(base) == 1; }

// "time", or is0(word, "time").
bool is_time(const Parse& p, std::string_view word);

// ---- texts and list separators ----------------------------------------------

// The base text of a slot: Base of w, the text of s, v and f, the words of a
// proper name in reading order; nullopt for the other slots.
using lexicon::word_str;

// A comma ("", ""), "and" ("and", "and"), "but" ("but", "and"), "or"
// ("or", "or"): the separator and its class.
using lexicon::Separator;
using lexicon::is_separator;
inline std::optional<Separator> is_separator(Toks t) {
  return t.empty() ? std::nullopt : lexicon::is_separator(t.front());
}
// 1 when flag is 1 or the separator is "or", else 0.
using lexicon::set_sep_yesno;

// End of a clause: no tokens; exactly one ".", "?" or "!"; or a first ";",
// word "if", or the words "so", "as", "to".
using lexicon::tom;

}  // namespace kq::parser
