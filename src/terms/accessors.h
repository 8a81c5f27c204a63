#pragma once
// Accessors: single parts of a parsed sentence, read straight from its tree.
//
// An accessor with several solutions takes a callback and calls it once per
// solution, in the stated order; the callback returns true to stop. The
// accessor returns whether some call returned true. An accessor with at most
// one solution returns a pointer to it, or nullptr when there is none.
//
// Every part handed out (by pointer or by reference to the callback) is a
// sub-term of the argument, not a copy.
// REQUIRES: the argument outlives every use of what it gives.
//
// Coordinated lists are walked item by item in list order, the or-flag and
// the separators ignored, up to the first end (n, or n1 in a noun-phrase
// chain).
//
// Each accessor also has the modes in which the caller supplies the part
// (the overloads with a part argument): the same walk runs, and each
// solution whose part equals the supplied one (term equality, texts by
// content, letter case significant) is one success. An accessor with at most
// one solution then returns whether it has it; one with several calls the
// callback once per success (or with the parts not supplied), so that a
// part that occurs twice succeeds twice.

#include <optional>
#include <string>

#include "syntax/tree.h"
#include "platform/fn_ref.h"

namespace kq::terms {

using NounpFn = FnRef<bool(const parser::nounp1&)>;
using WordFn = FnRef<bool(const parser::words1&)>;
// A noun-phrase list with the preposition that governs it.
using NounpsPrepFn = FnRef<bool(const parser::nounps&, const std::string&)>;
// A noun phrase with the preposition that governs it.
using NounpPrepFn = FnRef<bool(const parser::nounp1&, const std::string&)>;
// One success of a mode that supplies every part.
using EachFn = FnRef<bool()>;
using NounpsFn = FnRef<bool(const parser::nounps&)>;
using PrepFn = FnRef<bool(const std::string&)>;

// ---- subject, predicate, verb, modifiers ------------------------------------

// s(_, _, _, Type); or the first clause of a rule body, when that is s(...).
const parser::senttype* get_senttype(const parser::sent& s);
// s(_, Subject, _, _).
const parser::subjp* get_subjp(const parser::sent& s);
// Each noun phrase of s(n(List)); fs(Name, NPs) is read as s(NPs).
bool get_subjnounp_(const parser::subjp& subj, NounpFn fn);
bool get_subjnounp(const parser::sent& s, NounpFn fn);
// The noun (get_noun_) of each subject noun phrase that has one.
bool get_subjnoun(const parser::sent& s, WordFn fn);
// s(_, _, Predicate, _).
const parser::predp* get_predp(const parser::sent& s);
// Each verb phrase of p(vp(List)); fp(Name, VPs) is read as p(VPs).
bool get_predp1_(const parser::predp& pred, FnRef<bool(const parser::verbp1&)> fn);
bool get_predp1(const parser::sent& s, FnRef<bool(const parser::verbp1&)> fn);
// The verb of vp(Verb, ...) or, one level deep, fvp(Name, vp(Verb, ...)).
const parser::words1* get_pred_(const parser::verbp1& vp);
bool get_pred(const parser::sent& s, WordFn fn);
// The second modifier slot (after the indirect object) of vp(...) only.
const parser::adv_m* get_advm_(const parser::verbp1& vp);
bool get_advm(const parser::sent& s, FnRef<bool(const parser::adv_m&)> fn);
// The first modifier slot (between the objects) of vp(...) only.
const parser::adv_m* get_advmm_(const parser::verbp1& vp);
bool get_advmm(const parser::sent& s, FnRef<bool(const parser::adv_m&)> fn);
// For each item a(p(Prep, n(NPs)), Kind) of a(List): (NPs, Prep).
bool get_advmnpl_p_(const parser::adv_m& mods, NounpsPrepFn fn);
// Each noun phrase of a list.
bool get_advmnp_p_(const parser::nounps& list, NounpFn fn);
// Each noun phrase governed by a prepositional modifier in the second
// modifier slot of a verb phrase, with its preposition: by verb phrase, then
// modifier, then noun phrase.
bool get_advmnp_p(const parser::sent& s, NounpPrepFn fn);

// The modes that supply the part.
bool get_senttype(const parser::sent& s, const parser::senttype& type);
bool get_subjp(const parser::sent& s, const parser::subjp& subj);
bool get_subjnounp_(const parser::subjp& subj, const parser::nounp1& np, EachFn fn);
bool get_subjnounp(const parser::sent& s, const parser::nounp1& np, EachFn fn);
bool get_subjnoun(const parser::sent& s, const parser::words1& noun, EachFn fn);
bool get_predp(const parser::sent& s, const parser::predp& pred);
bool get_predp1_(const parser::predp& pred, const parser::verbp1& vp, EachFn fn);
bool get_predp1(const parser::sent& s, const parser::verbp1& vp, EachFn fn);
bool get_pred_(const parser::verbp1& vp, const parser::words1& verb);
bool get_pred(const parser::sent& s, const parser::words1& verb, EachFn fn);
bool get_advm_(const parser::verbp1& vp, const parser::adv_m& mods);
bool get_advm(const parser::sent& s, const parser::adv_m& mods, EachFn fn);
bool get_advmm_(const parser::verbp1& vp, const parser::adv_m& mods);
bool get_advmm(const parser::sent& s, const parser::adv_m& mods, EachFn fn);
// The preposition supplied: the noun-phrase lists of its items.
bool get_advmnpl_p_(const parser::adv_m& mods, const std::string& prep, NounpsFn fn);
// The noun phrases supplied: the preposition of each item that governs them.
bool get_advmnpl_p_(const parser::adv_m& mods, const parser::nounps& list, PrepFn fn);
bool get_advmnpl_p_(const parser::adv_m& mods, const parser::nounps& list,
                    const std::string& prep, EachFn fn);
bool get_advmnp_p_(const parser::nounps& list, const parser::nounp1& np, EachFn fn);
// The noun phrase supplied: the preposition of each place it stands in.
bool get_advmnp_p(const parser::sent& s, const parser::nounp1& np, PrepFn fn);
bool get_advmnp_p(const parser::sent& s, const parser::nounp1& np, const std::string& prep,
                  EachFn fn);

// ---- objects, noun phrases, functions ---------------------------------------

// The direct object of vp(...) or, one level deep, fvp(Name, vp(...)).
const parser::dirobj* get_dirobj_(const parser::verbp1& vp);
bool get_dirobj(const parser::sent& s, FnRef<bool(const parser::dirobj&)> fn);
// Each noun phrase of d(n(List)); fd(Name, NPs) is read as d(NPs).
bool get_dirobjnounp_(const parser::dirobj& obj, NounpFn fn);
bool get_dirobjnounp(const parser::sent& s, NounpFn fn);
// n(_, Noun, _), fn(Name, n(_, Noun, _)) one level deep, vp(Verb, ...).
const parser::words1* get_noun_(const parser::nounp1& np);
bool get_dirobjnoun(const parser::sent& s, WordFn fn);
// The indirect object of vp(...) only.
const parser::indirobj* get_indirobj_(const parser::verbp1& vp);
bool get_indirobj(const parser::sent& s, FnRef<bool(const parser::indirobj&)> fn);
// For each item p(Prep, n(NPs)) of i(List): (NPs, Prep).
bool get_indirobjnpl_p_(const parser::indirobj& obj, NounpsPrepFn fn);
bool get_indirobjnp_p_(const parser::nounps& list, NounpFn fn);
// Each noun phrase governed by a prepositional phrase of an indirect object,
// with its preposition: by verb phrase, then phrase, then noun phrase.
bool get_indirobjnp_p(const parser::sent& s, NounpPrepFn fn);
// The noun phrases of the direct object, then of the indirect object, then
// of the second modifier slot.
bool get_predpnounp_(const parser::verbp1& vp, NounpFn fn);
// The subject's noun phrases, then get_predpnounp_ of each verb phrase.
bool get_nounp(const parser::sent& s, NounpFn fn);

// The modes that supply the part.
bool get_dirobj_(const parser::verbp1& vp, const parser::dirobj& obj);
bool get_dirobj(const parser::sent& s, const parser::dirobj& obj, EachFn fn);
bool get_dirobjnounp_(const parser::dirobj& obj, const parser::nounp1& np, EachFn fn);
bool get_dirobjnounp(const parser::sent& s, const parser::nounp1& np, EachFn fn);
bool get_noun_(const parser::nounp1& np, const parser::words1& noun);
bool get_dirobjnoun(const parser::sent& s, const parser::words1& noun, EachFn fn);
bool get_indirobj_(const parser::verbp1& vp, const parser::indirobj& obj);
bool get_indirobj(const parser::sent& s, const parser::indirobj& obj, EachFn fn);
bool get_indirobjnpl_p_(const parser::indirobj& obj, const std::string& prep, NounpsFn fn);
bool get_indirobjnpl_p_(const parser::indirobj& obj, const parser::nounps& list, PrepFn fn);
bool get_indirobjnpl_p_(const parser::indirobj& obj, const parser::nounps& list,
                        const std::string& prep, EachFn fn);
bool get_indirobjnp_p_(const parser::nounps& list, const parser::nounp1& np, EachFn fn);
bool get_indirobjnp_p(const parser::sent& s, const parser::nounp1& np, const std::string& prep,
                      EachFn fn);
bool get_predpnounp_(const parser::verbp1& vp, const parser::nounp1& np, EachFn fn);
bool get_nounp(const parser::sent& s, const parser::nounp1& np, EachFn fn);

struct CalcFun {
  std::string name;  // the function
  std::string var;   // its one variable argument
};
// The first direct-object noun fun(Name, [v(Var)]).
std::optional<CalcFun> get_calc_fun(const parser::sent& s);

// s(...) itself; the first clause of a non-empty rule body as a sentence.
std::optional<parser::sent> first_sent(const parser::sent& s);

}  // namespace kq::terms
