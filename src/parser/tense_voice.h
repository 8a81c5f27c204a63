#pragma once
// Tense and voice: the pieces the passive conversion is built from and the
// is-a search over the semantic relations. (The verb group check and the
// modifier kinds are with the phrase rules, phrase.h.)
//
// Every function is pure: it builds new values, reads only its arguments
// (and the relations given), and fails with std::nullopt / false, never
// with a message.
//
// Passive mark: bit 0x8000 (kPassive) of a verb slot's form number.

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "parser/relations.h"
#include "syntax/tree.h"

namespace kq::parser {

// The other case of a personal pronoun: i-me, he-him, she-her, it-it, we-us,
// you-you, they-them, who-whom, whoever-whomever. `subject_given` says which
// side `word` is. nullopt for any other word.
std::optional<std::string> pronoun_case(std::string_view word, bool subject_given);

// Subject to direct object: n -> n, s(n(L)) -> d(n(L')), f(N) -> f(N), the
// pronouns of L changed to the object case. Every other subject fails, and so
// does a list whose or-flag is 1 or whose chain ends in n1.
std::optional<dirobj> subj_to_obj(const subjp& subject);
// Direct object to subject, the mirror image: n -> n, d(n(L)) -> s(n(L')),
// f(N) -> f(N); n1, fd(...) and d(f/fn ...) fail.
std::optional<subjp> obj_to_subj(const dirobj& object);

// One noun phrase with its pronoun case changed (unchanged when it is no
// pronoun with a pair). Never fails.
nounp1 obj_to_subj2(const nounp1& np, bool subject_given);

// Passive to active: the first "by" phrase of the passive's indirect object
// leaves it and its noun phrase becomes the active subject. Gives (active
// indirect object, active subject). Fails for a named indirect object, an
// agent that cannot be a subject, and the or-flag cases of the list walk.
std::optional<std::pair<indirobj, subjp>> chk_by0_to_active(const indirobj& passive);
// Active to passive: the subject becomes p("by", NP) in front of the indirect
// objects, with the empty separator. A subject n leaves them unchanged.
std::optional<indirobj> chk_by0_to_passive(const indirobj& active, const subjp& subject);

// equal0(Word1, Word2) with both given: eq0 in either order.
bool equal0(const Relations& rel, std::string_view word1, std::string_view word2);
// equal0(Word) -> the second word of the first eq0(Word, X), else the first
// word of the first eq0(X, Word).
std::optional<std::string> equal0(const Relations& rel, std::string_view word);

// Is `word` a `cls`: synonyms, then is0, then along the one synonym (or the
// first is0 class) that is not the word just come from. `previous` is the
// empty text at the start. The walk answers "no" when it comes back to a word
// it has already passed, so it ends on cycles of any length.
bool is_a1(const Relations& rel, std::string_view word, std::string_view cls,
           std::string_view previous = {});

}  // namespace kq::parser
