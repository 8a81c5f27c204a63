#pragma once
// Word tests of the grammar: what a token or a word is, read from the word
// table of the current sentence (word_table.h) or from fixed word lists.
//
// Analysis rule: a dictionary test takes the first entry of the word, in
// table order, that fits it (class, base, pronoun group, exact class, and
// any further condition on the base or form number) and builds the slot
// w(Word, Base, Part, FormNo) from it; a later entry is never offered. A
// word without an entry fails every dictionary test.
//
// Every test succeeds once or fails (nullopt / false) and changes nothing,
// except is_num1, which raises RunError 1040 for an unbound number.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "syntax/store.h"
#include "syntax/token.h"
#include "lexicon/word_table.h"
#include "syntax/tree.h"
#include "platform/fn_ref.h"

namespace kq::lexicon {

using Slot = std::optional<parser::words1>;

// ---- tokens ------------------------------------------------------------------

// Determiner: t(W) adjective; i, r, s, p, v as themselves; t(W) noun;
// t(W) pro("demo"); t(W) pronoun whose base may_be_det, "many" or "one"; t(W) verb whose form
// number is a participle (3 or 4).
Slot is_det(const words_facts& t, const onetok& tok);
// t(W) adjective; i(N); r(R).
Slot is_det1(const words_facts& t, const onetok& tok);
// t(W) noun; t(W) pronoun whose base may_be_obj; s; p; v; fun.
Slot is_noun(const words_facts& t, const onetok& tok);
// t(W) noun; t(W) pronoun whose base may_be_subj; s; p; v.
Slot is_noun_s(const words_facts& t, const onetok& tok);
// t(W) noun; pronoun may_be_obj; pronoun may_be_subj; s; p; v; fun.
Slot is_noun_so(const words_facts& t, const onetok& tok);

// ---- words -------------------------------------------------------------------

Slot is_art(const words_facts& t, std::string_view word);
Slot is_verb(const words_facts& t, std::string_view word);
Slot is_adj(const words_facts& t, std::string_view word);
Slot is_adv(const words_facts& t, std::string_view word);
Slot is_rel(const words_facts& t, std::string_view word);   // exactly pro("rel")
Slot is_prep(const words_facts& t, std::string_view word);  // pre
Slot is_do(const words_facts& t, std::string_view word);    // verb with base "do"
// Verb with base "have", else verb with base "be".
Slot is_have_be(const words_facts& t, std::string_view word);
Slot is_be(const words_facts& t, std::string_view word);
// Slot to word: w(Form, "have", v(..), N) whose very entry is in the table
// gives Form; else the same with "be".
std::optional<std::string> is_have_be(const words_facts& t, const parser::words1& slot);
// w(Form, "be", v(..), N) whose very entry is in the table gives Form.
std::optional<std::string> is_be(const words_facts& t, const parser::words1& slot);
// w(Form, "be", v(..), any) gives Form, without the table.
std::optional<std::string> is_be1(const parser::words1& slot);
// Base "who" as pro("int"), else "what" as pro("int").
Slot is_who_what(const words_facts& t, std::string_view word);
// Base "what" as pro("int"), else "whom" as pro("int").
Slot is_what_whom(const words_facts& t, std::string_view word);
// Base "many" in any class, else base "much".
Slot is_many_much(const words_facts& t, std::string_view word);

// Whether the test of the same name gives a slot, without making it.
bool has_noun_so(const words_facts& t, const onetok& tok);
bool has_art(const words_facts& t, std::string_view word);
bool has_rel(const words_facts& t, std::string_view word);
bool has_prep(const words_facts& t, std::string_view word);
bool has_who_what(const words_facts& t, std::string_view word);
bool has_what_whom(const words_facts& t, std::string_view word);

// ---- fixed lists -------------------------------------------------------------

// 1 for "have" and "be", else 0; the checking form: ("have"|"be", 1) and
// (any, 0).
std::int32_t is_have_be1(std::string_view base);
bool is_have_be1(std::string_view base, std::int32_t flag);
// 1 for "can", "may", "must", "shall" (the bases of "could", "might",
// "should"), else 0; the checking form likewise.
std::int32_t is_modal(std::string_view word);
bool is_modal(std::string_view word, std::int32_t flag);
// is_modal with "ought" added, checking form.
bool is_modal_q(std::string_view word, std::int32_t flag);
// 3 gives 1, 4 gives 2.
std::optional<std::int32_t> is_participle(std::int32_t form_no);
// "time", or is0(word, "time") holds.
bool is_time(std::string_view word, FnRef<bool(std::string_view word, std::string_view cls)> is0);
bool is_compar(std::string_view text);  // "=", ">", ">=", "<", "<="
bool is_command(std::string_view word);   // the eleven one-word commands
bool is_command1(std::string_view text);  // the seven two-word commands
// A block command whose first argument token keeps the arguments raw.
bool simple_comm_arg(std::string_view command, const onetok& first);
// A command whose arguments stay raw tokens whatever follows.
bool simple_comm_arg1(std::string_view command);
// w(_, Base, pro("indef"), _) gives Base.
std::optional<std::string> is_indef(const parser::words1& slot);

// comma ("", ""), t("and") ("and", "and"), t("but") ("but", "and"),
// t("or") ("or", "or"): the separator and its class.
struct Separator {
  std::string sep, cls;
  friend bool operator==(const Separator&, const Separator&) = default;
};
std::optional<Separator> is_separator(const onetok& tok);
// The connective of two modifiers that stood side by side, with neither a
// comma nor a conjunction between them ("came home at night"): it joins
// them as the comma's "" does, and nothing is written for it.
inline constexpr std::string_view kSideBySide = " ";
// "", kSideBySide, "but" and "and".
bool is_and(std::string_view separator);
// Equal texts, else is_a1(word1, word2, "").
bool is_a(std::string_view word1, std::string_view word2,
          FnRef<bool(std::string_view word, std::string_view cls, std::string_view previous)> is_a1);

bool may_be_det(std::string_view base);   // the 22 determiner words
bool may_be_noun(std::string_view base);  // the 21 pronouns that stand as nouns
bool may_be_obj(std::string_view base);   // an object form, or may_be_noun
bool may_be_subj(std::string_view base);  // a subject form, or may_be_noun
// The nine pronoun pairs: the object form of a subject form, or the subject
// form of an object form.
std::optional<std::string> prn_obj_case_obj(std::string_view subject);
std::optional<std::string> prn_obj_case_subj(std::string_view object);

// r(R) gives R, i(N) gives N as a real; nullopt for other terms. RunError
// 1040 for a free term or an unbound value.
std::optional<double> is_num1(const inference::Store& s, inference::term t);

}  // namespace kq::lexicon
