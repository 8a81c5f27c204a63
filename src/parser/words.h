#pragma once
// What the phrase rules know of words: the word table of the sentence, the
// semantic relations, and the word tests and token tests built on them.
//
// WordSource is the word table `tw` seen from the parser: every analysis of a
// word, in the order the scanner added them. Semantics answers the relation
// tests `means`(Word, Kind) and `is0`(Word, Class). WordTable and
// SemanticTable are plain in-memory implementations (tests, tools, and the
// adapters of the subsystems that own the real tables).
//
// Every dictionary word test takes the first analysis that fits it and never
// offers a later one; it gives the word slot w(Word, Base, Part, FormNo) or
// nullopt. Tests that take a token accept the token kinds named with them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lexicon/part.h"
#include "lexicon/token.h"
#include "parser/backtrack.h"
#include "parser/tree.h"
#include "platform/fn_ref.h"

namespace kq::parser {

using lexicon::part;

using AnalysisFn = FnRef<bool(const std::string& base, const part& cls, int form_no)>;

class WordSource {
 public:
  virtual ~WordSource() = default;
  // Calls each with every analysis of `word`, in table order, until it
  // returns true; returns whether it did.
  virtual bool analyses(std::string_view word, AnalysisFn each) const = 0;
};

class Semantics {
 public:
  virtual ~Semantics() = default;
  virtual bool means(std::string_view word, std::string_view kind) const = 0;
  virtual bool is0(std::string_view word, std::string_view cls) const = 0;
};

// tw(Form, Base, Part, FormNo) entries in the order added.
class WordTable : public WordSource {
 public:
  struct Entry {
    std::string form, base;
    part cls;
    int form_no = 0;
  };
  void add(std::string form, std::string base, part cls, int form_no) {
    entries_.push_back({std::move(form), std::move(base), std::move(cls), form_no});
  }
  void clear() { entries_.clear(); }
  const std::vector<Entry>& entries() const { return entries_; }
  bool analyses(std::string_view word, AnalysisFn each) const override;

 private:
  std::vector<Entry> entries_;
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

std::optional<words1_w> is_art(const Parse& p, std::string_view word);
std::optional<words1_w> is_verb(const Parse& p, std::string_view word);  // first verb analysis
std::optional<words1_w> is_adv(const Parse& p, std::string_view word);
std::optional<words1_w> is_rel(const Parse& p, std::string_view word);   // part exactly pro("rel")
std::optional<words1_w> is_prep(const Parse& p, std::string_view word);
std::optional<words1_w> is_do(const Parse& p, std::string_view word);    // verb with base "do"
std::optional<words1_w> is_be(const Parse& p, std::string_view word);    // verb with base "be"
// The first verb analysis of `word` with form number `form_no`.
std::optional<words1_w> verb_form(const Parse& p, std::string_view word, int form_no);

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
// A token that can stand as a determiner (adjective, number, text, name,
// variable, noun, demonstrative, determiner pronoun, participle).
std::optional<words1> is_det(const Parse& p, const onetok& tok);
// An adjective or a number.
std::optional<words1> is_det1(const Parse& p, const onetok& tok);

// ---- fixed word lists -------------------------------------------------------

bool is_modal(std::string_view base);      // "can", "may", "must"
bool may_be_det(std::string_view base);    // the 22 determiner pronouns
bool may_be_noun(std::string_view base);   // the 21 pronouns that stand as nouns
bool may_be_obj(std::string_view base);    // object case or may_be_noun
bool may_be_subj(std::string_view base);   // subject case or may_be_noun

// "time", or is0(word, "time").
bool is_time(const Parse& p, std::string_view word);

// ---- texts and list separators ----------------------------------------------

// The base text of a slot (the scanner's word_str): Base of w, the text of
// s, v and f, the words of a proper name in reading order; nullopt for the
// other slots.
std::optional<std::string> word_str(const words1& slot);

struct Separator {
  std::string sep;  // "" for a comma, else the word
  std::string cls;  // "", "and" ("and", "but") or "or"
};
std::optional<Separator> is_separator(const onetok& tok);
inline std::optional<Separator> is_separator(Toks t) {
  return t.empty() ? std::nullopt : is_separator(t.front());
}
// 1 when flag is 1 or cls is "or", else 0.
inline int set_sep_yesno(std::string_view cls, int flag) { return flag == 1 || cls == "or" ? 1 : 0; }

// End of a clause: no tokens; exactly one ".", "?" or "!"; or a first ";",
// word "if", or the words "so", "as", "to".
bool tom(Toks t);

}  // namespace kq::parser
