#pragma once
// The phrase and word writers: every phrase of a parse tree back to English.
//
// Calling form, shared by every writer:
//   Text write_X(const Services& s, std::string text, const X& phrase, ...)
// takes the text written so far and gives it extended by the phrase, or
// nullopt when the phrase has no written form. A failure gives no partial
// text: the caller keeps its own text and tries its next case. Each word is
// appended with one blank in front of it, so a phrase written from "" begins
// with a blank; commas between list items and the end mark "|" come with no
// blank. The cases of each writer are tried in a fixed order; the first that
// applies wins. A writer gives at most one text.
//
// Question mode (`Flags::write_q_flag`): a named phrase f(Name) gives
// nothing and a named phrase with its value (fs, fn, fd, ...) is written as
// its value; otherwise both give " " + Name.
//
// Flags handed down besides the text:
//   modal   true when the phrase is the direct object of "can", "may" or
//           "must": no infinitive marker " tu" is written inside it;
//   finite  true for a verb phrase written as a predicate; chooses how its
//           negation is written;
//   kind    the pass of an adverbial modifier: "p" before the verb, "n"
//           after the direct object, "" at the end or for a modifier alone
//           (any other letter acts like "n").
//
// Errors: a RunError raised while an expression slot is evaluated (1040 for
// an unbound value) passes through every writer unchanged.
//
// List writers walk their chains in a loop: the depth of the calls grows
// with the nesting of the phrase, never with the length of a list.

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "lexicon/word_tests.h"
#include "lexicon/word_text.h"
#include "syntax/tree.h"
#include "writer/services.h"

namespace kq::writer {

using Text = std::optional<std::string>;

// ---- word slots -------------------------------------------------------------

// The written text of a word slot, without a leading blank: the form as
// typed, a number, "\"text\"", a name ("" in question mode), a variable's
// value (or its name), a proper name, an expression's value ("_Expression"
// when it cannot be evaluated). nullopt for n, n1, fun, pred, no and a
// proper name with no words or an empty word.
Text wform_str(const Services& s, const parser::words1& w);
// The base text of a word slot: "" for n and n1, the base form of a
// dictionary word, the text of s, the name of v and f, a proper name.
// nullopt for i, r, e, fun, pred and no.
using lexicon::word_str1;
// Exactly "can", "may" or "must".
inline bool is_modal(std::string_view base) { return lexicon::is_modal(base) == 1; }
// Exactly "have" or "be".
inline bool is_have_be1(std::string_view base) { return lexicon::is_have_be1(base) == 1; }
// The form as typed of a dictionary verb whose base is "be"; nullopt else.
using lexicon::is_be1;
// A dictionary verb whose form code carries the passive mark 0x8000.
bool chk_pred_form1(const parser::words1& w);

// The class term "be" is filed under: v([258..265]).
lexicon::part be_class();
// Form `form_no` of "be" (1 be, 2 was, 3 being, 4 been, 5 is, 6 am, 7 are,
// 8 was, 9 were) from the dictionary; nullopt when it has none.
Text be_form(const Services& s, int form_no);
// Form `form_no` (1..5) of "do" under v([258, 260]), whose past and past
// participle are irregular, from the dictionary; nullopt when it has none.
Text do_form(const Services& s, int form_no);

// A word with its future (" will"), passive (the form of "be") or
// negation (" not") mark. nullopt for fun, pred and a negation of either.
Text write_word(const Services& s, std::string text, const parser::words1& w);
// The plain word: " " + wform_str; n and n1 leave the text unchanged.
Text write_word1(const Services& s, std::string text, const parser::words1& w);
Text write_wordllist(const Services& s, std::string text, const parser::words& list);
Text write_wordllist1(const Services& s, std::string text, const parser::llwords& chain);
// The separator after one item: nothing after the last, "," for the empty
// connective, else " " + connective. Never fails.
std::string write_words_comma(std::string text, std::string_view sep, const parser::llwords& rest);

// ---- noun phrases and determiners -------------------------------------------

Text write_subjp(const Services& s, std::string text, const parser::subjp& p);
Text write_nounp(const Services& s, std::string text, const parser::nounp& p, bool modal);
Text write_nounpllist(const Services& s, std::string text, const parser::nounps& list, bool modal);
// A chain closed by n1 ends in "|" in place of the separator just written;
// n1 on an empty text fails.
Text write_nounpllist1(const Services& s, std::string text, const parser::llnounps& chain,
                       bool modal);
std::string write_nounp_comma(std::string text, std::string_view sep,
                              const parser::llnounps& rest);
Text write_nounp1(const Services& s, std::string text, const parser::nounp1& p, bool modal);

Text write_determ(const Services& s, std::string text, const parser::determ& d);
Text write_determllist(const Services& s, std::string text, const parser::lldeterms& chain);
std::string write_determs_comma(std::string text, std::string_view sep,
                                const parser::lldeterms& rest);
// One determiner; a named one is written in question mode too.
Text write_determ1(const Services& s, std::string text, const parser::determ1& d);

// ---- predicates and verb phrases --------------------------------------------

Text write_predp(const Services& s, std::string text, const parser::predp& p);
Text write_verbp(const Services& s, std::string text, const parser::verbp& p);
Text write_verbpllist(const Services& s, std::string text, const parser::verbps& list);
// Each item as a predicate: modal false, finite true.
Text write_verbpllist1(const Services& s, std::string text, const parser::llverbps& chain);
std::string write_verbp_comma(std::string text, std::string_view sep,
                              const parser::llverbps& rest);
// One verb phrase: negation before the verb, " tu", the modifiers of pass
// "p", the verb, " nt", the direct object, the modifiers of pass "n", the
// indirect object, the closing modifiers.
Text write_verbp1(const Services& s, std::string text, const parser::verbp1& p, bool modal,
                  bool finite);
// The verb slot; an empty verb n with `modal_do_flag` set gives " do" and
// removes one flag (the removal stands even when the caller fails later).
Text write_pred(const Services& s, std::string text, const parser::words1& verb);
// " tu" before an infinitive (a verb of form number 0) unless `modal` or
// `modal_do_flag`. Never fails.
std::string write_tu(const Services& s, std::string text, const parser::words1& verb, bool modal);
// The negation before the verb: " Neg not" (finite, no auxiliary), nothing
// (finite auxiliary), " not" (not finite). Never fails.
std::string write_donot(std::string text, std::string_view negator, bool aux, bool finite);
// The negation after the verb: " nt" for a finite auxiliary. Never fails.
std::string write_donot1(std::string text, bool aux, bool finite);
// " like" after a form of "be" (the "what ... like?" question). Never fails.
std::string w_q_do(std::string text, const parser::words1& verb);

// ---- objects and prepositional phrases --------------------------------------

// The direct object; the end mark n1 appends "|".
Text write_dirobj(const Services& s, std::string text, const parser::dirobj& d, bool modal);
Text write_indirobj(const Services& s, std::string text, const parser::indirobj& i);
Text write_prepp(const Services& s, std::string text, const parser::prepp& list);
Text write_prepp_1(const Services& s, std::string text, const parser::llprepp& chain);
std::string write_prepp_comma(std::string text, std::string_view sep,
                              const parser::llprepp& rest);
Text write_prepp1(const Services& s, std::string text, const parser::prepp1& p);

// ---- adverbial modifiers ----------------------------------------------------

// A modifier phrase in pass `kind`. A named phrase is written in the passes
// "n" and "" only, so a named first modifier slot appears once.
Text write_advm(const Services& s, std::string text, const parser::adv_m& a,
                std::string_view kind);
Text write_advmllist(const Services& s, std::string text, const parser::adv_ms& list,
                     std::string_view kind);
Text write_advmllist1(const Services& s, std::string text, const parser::lladv_ms& chain,
                      std::string_view kind);
// The separator after `item`, left out after a questioned named item, at
// "p" before a plain adverb and at "n" after a pre-verb adverb. Never fails.
std::string write_advm_comma(const Services& s, std::string text, std::string_view sep,
                             const parser::lladv_ms& rest, const parser::adv_m1& item,
                             std::string_view kind);
// The start adverbial: n, or one adverb a(a(Word)) written " Word,".
Text write_start_adv(const Services& s, std::string text, const parser::adv_m1& a);
// One modifier in pass `kind`: the text unchanged where it does not belong.
// Never fails in pass "p".
Text write_advm1(const Services& s, std::string text, const parser::adv_m1& a,
                 std::string_view kind);

// ---- clauses ----------------------------------------------------------------

Text write_relcl(const Services& s, std::string text, const parser::relcl& r);
Text write_subcla(const Services& s, std::string text, const parser::subcla& c);
Text write_subclallist(const Services& s, std::string text, const parser::subclas& list);
Text write_subclallist1(const Services& s, std::string text, const parser::llsubclas& chain);
std::string write_subcla_comma(std::string text, std::string_view sep,
                               const parser::llsubclas& rest);
// One clause: " Word" and the clause, or " Word (" the clause ")"; a clause
// stored with a passive verb is written in passive order.
Text write_subcla1(const Services& s, std::string text, const parser::subcla1& c);
// The text without its first character; "" stays "".
std::string write_subcla1_1(std::string_view text);

// Puts a clause stored with a passive-marked verb back into passive order:
// the direct object becomes the subject (pronouns in subject form), the old
// subject the phrase "by" + it (pronouns in object form) in front of the
// indirect object. When the rule does not apply, flag 0 gives the phrases
// unchanged and flag 1 gives nullopt.
std::optional<std::pair<parser::subjp, parser::predp>> chk_pred_form(int flag,
                                                                     const parser::subjp& subj,
                                                                     const parser::predp& pred);

}  // namespace kq::writer
