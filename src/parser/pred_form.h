#pragma once
// Predicate-form checks and the rewrites of wh-questions.
//
// The passive conversion is two functions, one per direction, inverse on
// every predicate they convert:
//   to_active   a simple passive predicate without a direct object: the old
//               subject becomes the direct object, the agent of the first
//               "by" phrase the subject (the parser's direction);
//   to_passive  the same predicate in active form back to the passive (the
//               writer's direction).
// Both keep the verb with its passive mark and the modifiers as they are.
// When nothing is converted they give the pair unchanged with flag 0 and
// fail (nullopt) with flag 1.
//
// All functions are pure; failure is std::nullopt or false, never a message.

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "parser/backtrack.h"
#include "syntax/tree.h"

namespace kq::parser {

using SubjPred = std::pair<subjp, predp>;

// The verb phrase of a predicate p(vp(ml(F, ll(Sep, vp(...), n)))) with
// exactly one unnegated, unnamed item; nullptr otherwise. `or_flag` and
// `sep` receive F and Sep when given.
const verb_phrase* one_verb_phrase(const predp& pred, int* or_flag = nullptr,
                                   const std::string** sep = nullptr);
// A simple predicate: one verb phrase whose separator is the empty text.
const verb_phrase* simple_predicate(const predp& pred, int* or_flag = nullptr);
// p(vp(ml(F, ll("", vp, n)))).
predp make_predicate(int or_flag, verb_phrase vp);

std::optional<SubjPred> chk_pred_form_to_active(int flag, const subjp& subject,
                                                const predp& pred);
// The same for a subject and predicate the caller gives up: kept as they are,
// they are moved into the result.
std::optional<SubjPred> chk_pred_form_to_active(int flag, subjp&& subject, predp&& pred);
std::optional<SubjPred> chk_pred_form_to_passive(int flag, const subjp& subject,
                                                 const predp& pred);

// A verb word whose form number carries the passive mark.
bool chk_pred_form1(const words1& word);
// The first verb of the sentence's predicate carries the passive mark.
bool chk_p_v(const sent& s);

// A question "by whom ...": with `prep` "by" and a simple predicate with
// or-flag 0, no indirect object and a passive verb, the subject becomes
// f(name); otherwise both come back unchanged.
SubjPred chk_pred_form2(std::string_view prep, const std::string& name, const subjp& subject,
                        const predp& pred);

// A "what" question whose simple predicate (or-flag 0) has a form of "have"
// or "be" held in the word table as its verb fails; every other succeeds.
bool check_qdirobj(const Parse& p, std::string_view question_word, const predp& pred);

// The wh rewrites. Each fails (nullopt) for a phrase already named.
// set_am: n -> f("Advm"); a(ml(F, C)) -> fa("Advm", ml(F, ll("", fa("Advm1",
// f("Advm2"), type), C))).
std::optional<adv_m> set_am(std::string_view type, const adv_m& mods);
// set_predp: n -> f(N); a simple predicate with or-flag 0 -> fp(N, ...) with
// the verb emptied. N is `name`, "Predp" when empty.
std::optional<predp> set_predp(const std::string& name, const predp& pred);
// set_det: n -> f(N); d(ml(F, C)) -> fd(N, ml(F, ll("", f("Determ1"), C))).
// N is `name`, "Determ" when empty.
std::optional<determ> set_det(const std::string& name, const determ& det);

}  // namespace kq::parser
