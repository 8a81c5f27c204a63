#pragma once
// The word table of the current sentence (`words_facts`, one member of
// kq::Context) and the end-of-clause tests of the grammar.
//
// tw(Word, Base, Part, FormNo): one dictionary analysis of one word of the
// sentence. Only the scanner adds entries, at the end, in the order of the
// words and, for one word, in the order of the dictionary's analyses; the
// sentence runner and the Check forms command empty the table. A word that
// was entered through the new-word entry keeps its fallback entry
// (Word, Word, unknown, 0) in front of its real analyses.
// w_an(Base, FormNo, Form): working facts of the new-word entry, which
// empties and fills them itself.
//
// The look-ups walk the entries of one word in table order; none changes
// anything. Strings compare exactly (letter case matters).

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "syntax/part.h"
#include "syntax/token.h"
#include "platform/facts/describe.h"
#include "platform/fn_ref.h"

namespace kq::lexicon {

struct tw {
  std::string word;
  std::string base;
  part cls;
  std::int32_t form_no = 0;
  KQ_TERM(tw, "tw", word, base, cls, form_no);
};

struct w_an {
  std::string base;
  std::int32_t form_no = 0;
  std::string form;
  KQ_TERM(w_an, "w_an", base, form_no, form);
};

struct words_facts {
  std::vector<tw> tws;      // in the order added
  std::vector<w_an> w_ans;  // the new-word entry's

  void add(tw entry) { tws.push_back(std::move(entry)); }
  // Removes every tw entry (the sentence runner, before each scan).
  void clear_tw() { tws.clear(); }
};

// Each entry of `word`, in table order, until `each` returns true; returns
// whether it did.
bool tw_each(const words_facts& t, std::string_view word, FnRef<bool(const tw&)> each);

// The first entry of `word` that `fits` accepts, in the table (nullptr for
// none; valid until the table changes).
const tw* tw_find(const words_facts& t, std::string_view word, FnRef<bool(const tw&)> fits);

// The first entry of `word` that `fits` accepts, as a copy.
std::optional<tw> tw_first(const words_facts& t, std::string_view word,
                           FnRef<bool(const tw&)> fits);

// The first entry of `word` whose class is the alternative P (v, n, adj,
// pro, art, adv, pre, ...).
template <class P>
std::optional<tw> tw_first_of(const words_facts& t, std::string_view word) {
  return tw_first(t, word, [](const tw& e) { return e.cls.is<P>(); });
}

// tw(word, base, cls, form_no) is in the table (class compared as a whole).
bool tw_holds(const words_facts& t, std::string_view word, std::string_view base,
              const part& cls, std::int32_t form_no);

// The code list of a v, n, adj or adv class; nullptr for the others.
const intlist* part_codes(const part& cls);

// ---- end of a clause or sentence --------------------------------------------

// End of a clause: no tokens; exactly one fullstop, questionmark or
// exclmmark; or the tokens begin with semicolon, with t("if"), or with
// t("so") t("as") t("to").
bool tom(std::span<const onetok> tokens);
// End of a sentence: no tokens, or exactly one fullstop, questionmark or
// exclmmark.
bool tom1(std::span<const onetok> tokens);
// End inside parentheses: no tokens, exactly one fullstop, or the tokens
// begin with rpar.
bool tom2(std::span<const onetok> tokens);

// The or-flag of a coordinated list after one more separator: 1 when
// flag_in is 1 or the separator is "or", else 0.
std::int32_t set_sep_yesno(std::string_view separator, std::int32_t flag_in);

}  // namespace kq::lexicon
