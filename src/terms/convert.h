#pragma once
// Converters between parse trees (syntax/tree.h) and stored terms (sterm).
//
// Each `X_list` is one relation used in two directions, given as two
// overloads:
//   std::optional<sterm> X_list(const Tree&, NoStoredForm* why = nullptr)
//       tree to stored term;
//   std::optional<Tree>  X_list(const sterm&)
//       stored term to tree.
// Each gives at most one result and returns std::nullopt on failure; nothing
// is printed and no state is kept. Reading back accepts only the exact stored
// form: the tag compared whole and case-sensitively, the exact number of
// elements, s(Text) where a text is expected.
//
// A tree that has no stored form fails to convert. When `why` is given, the
// first (innermost) phrase without a stored form is named in it, so that the
// caller can report a sentence it cannot store instead of dropping it.
// `why` is left untouched by a conversion that succeeds.
//
// Results are new values; nothing returned refers into the arguments.

#include <optional>
#include <string>

#include "syntax/token.h"
#include "syntax/tree.h"
#include "platform/facts/describe.h"
#include "syntax/sterm.h"

namespace kq::terms {

// Names the phrase that has no stored form, e.g. "determ1 no" (the type, then
// its alternative and what made it fail).
struct NoStoredForm {
  std::string what;
};

// ---- sentences --------------------------------------------------------------

// s -> c("s", [Adv', Subj', Pred', Type']); l(T) -> c("l", [T]);
// fun/pred -> c("fun"/"pred", [fun/pred(Name, Args)]);
// comm(W, S) -> c("comm", [comm(W, [S'])]); comm("", n) -> c("comm", [comm("", [])]);
// comm1(W, Toks) -> c("comm1", [comm(W, Toks')]); comm2(W, A) -> c("comm2", [comm(W, A)]).
// n, c(...), b(...) and comm(W, n) with W not empty have no stored form.
std::optional<sterm> sent_list(const parser::sent& s, NoStoredForm* why = nullptr);
std::optional<parser::sent> sent_list(const sterm& t);
// The statement `s` as sent_list gives it with `type` in place of its own
// type (the sentence is not copied).
std::optional<sterm> sent_list(const parser::sent_s& s, const parser::senttype& type,
                               NoStoredForm* why = nullptr);

// As sent_list, and a rule body b(Clauses) goes through body_list. Reading
// back tries body_list first: a("true") gives b([]).
std::optional<sterm> csent_list(const parser::sent& s, NoStoredForm* why = nullptr);
std::optional<parser::sent> csent_list(const sterm& t);

// [C1, ..., Ck] -> c(",", [S1, c(",", [... c(",", [Sk, a("true")])])]); [] -> a("true").
std::optional<sterm> body_list(const parser::clal& body, NoStoredForm* why = nullptr);
std::optional<parser::clal> body_list(const sterm& t);

// s(C) -> c("st", [a(C)]); q(C) -> c("q", [a(C)]); o -> a("or").
std::optional<sterm> senttype_list(const parser::senttype& t, NoStoredForm* why = nullptr);
std::optional<parser::senttype> senttype_list(const sterm& t);

// ---- words, tokens, variables, lists ----------------------------------------

// Word slot. Variables v(Name), e(v(Name)) and f(Name) are stored as v(Name)
// and read back as f(Name); n1, fun and pred have no stored form.
std::optional<sterm> word_list(const parser::words1& w, NoStoredForm* why = nullptr);
std::optional<parser::words1> word_list(const sterm& t);

// Token lists of comm1: only i, r, s and v tokens have a stored form.
std::optional<sterm> tok_term(const lexicon::onetok& tok, NoStoredForm* why = nullptr);
std::optional<lexicon::onetok> tok_term(const sterm& t);
std::optional<sterml> tokl_terml(const lexicon::onetokl& toks, NoStoredForm* why = nullptr);
std::optional<lexicon::onetokl> tokl_terml(const sterml& ts);

// Coordinated lists keep their shape: ml(F, ll(Sep, Item', ... n|n1)). The
// end n1 exists only for noun-phrase and subclause lists.
std::optional<sterm> nounpl_list(const parser::nounps& l, NoStoredForm* why = nullptr);
std::optional<parser::nounps> nounpl_list(const sterm& t);
std::optional<sterm> subclal_list(const parser::subclas& l, NoStoredForm* why = nullptr);
std::optional<parser::subclas> subclal_list(const sterm& t);
std::optional<sterm> preppl_list(const parser::prepp& l, NoStoredForm* why = nullptr);
std::optional<parser::prepp> preppl_list(const sterm& t);
std::optional<sterm> verbpl_list(const parser::verbps& l, NoStoredForm* why = nullptr);
std::optional<parser::verbps> verbpl_list(const sterm& t);
std::optional<sterm> adv_ml_list(const parser::adv_ms& l, NoStoredForm* why = nullptr);
std::optional<parser::adv_ms> adv_ml_list(const sterm& t);
std::optional<sterm> determl_list(const parser::determs& l, NoStoredForm* why = nullptr);
std::optional<parser::determs> determl_list(const sterm& t);
std::optional<sterm> wordl_list(const parser::words& l, NoStoredForm* why = nullptr);
std::optional<parser::words> wordl_list(const sterm& t);

// The variable name a word slot holds: v(Name) or e(v(Name)).
std::optional<std::string> word_var(const parser::words1& w);
// "@" put in front unless the name begins with it ("" gives "@").
std::string make_varname(const std::string& name);
// n(n, v(make_varname(Name)), n).
parser::nounp1 nounp_var(const std::string& name);

// n <-> a("n"), le(T) <-> le(T).
std::optional<sterm> logexp_list(const parser::logexp& e, NoStoredForm* why = nullptr);
std::optional<parser::logexp> logexp_list(const sterm& t);

// ---- phrases ----------------------------------------------------------------

std::optional<sterm> subjp_list(const parser::subjp& p, NoStoredForm* why = nullptr);
std::optional<parser::subjp> subjp_list(const sterm& t);
std::optional<sterm> nounp_list(const parser::nounp& p, NoStoredForm* why = nullptr);
std::optional<parser::nounp> nounp_list(const sterm& t);
// A stored variable reads back as nounp_var(Name), never as f(Name).
std::optional<sterm> nounp1_list(const parser::nounp1& p, NoStoredForm* why = nullptr);
std::optional<parser::nounp1> nounp1_list(const sterm& t);
// One prepositional phrase (`prepp1`).
std::optional<sterm> prepp_list(const parser::prepp1& p, NoStoredForm* why = nullptr);
std::optional<parser::prepp1> prepp_list(const sterm& t);

// sc -> "sc1", sc1 -> "sc11"; the list of relative clauses is "sc".
std::optional<sterm> subcla_list(const parser::subcla& p, NoStoredForm* why = nullptr);
std::optional<parser::subcla> subcla_list(const sterm& t);
std::optional<sterm> subcla1_list(const parser::subcla1& p, NoStoredForm* why = nullptr);
std::optional<parser::subcla1> subcla1_list(const sterm& t);
// Reading back, a lone determiner term (e.g. c("d1", ...)) is a one-member list.
std::optional<sterm> determ_list(const parser::determ& p, NoStoredForm* why = nullptr);
std::optional<parser::determ> determ_list(const sterm& t);
// A negated determiner no(Text, D1) is stored as no(Text, D1').
std::optional<sterm> determ1_list(const parser::determ1& p, NoStoredForm* why = nullptr);
std::optional<parser::determ1> determ1_list(const sterm& t);
// The prepositional attribute is stored as the prepositional phrase is.
std::optional<sterm> relcl_list(const parser::relcl& p, NoStoredForm* why = nullptr);
std::optional<parser::relcl> relcl_list(const sterm& t);

std::optional<sterm> predp_list(const parser::predp& p, NoStoredForm* why = nullptr);
std::optional<parser::predp> predp_list(const sterm& t);
std::optional<sterm> verbp_list(const parser::verbp& p, NoStoredForm* why = nullptr);
std::optional<parser::verbp> verbp_list(const sterm& t);
// A gerund or infinitive noun phrase and a verb phrase share c("vp1", ...).
std::optional<sterm> verbp1_list(const parser::verbp1& p, NoStoredForm* why = nullptr);
std::optional<parser::verbp1> verbp1_list(const sterm& t);

std::optional<sterm> dirobj_list(const parser::dirobj& p, NoStoredForm* why = nullptr);
std::optional<parser::dirobj> dirobj_list(const sterm& t);
std::optional<sterm> indirobj_list(const parser::indirobj& p, NoStoredForm* why = nullptr);
std::optional<parser::indirobj> indirobj_list(const sterm& t);
std::optional<sterm> adv_m_list(const parser::adv_m& p, NoStoredForm* why = nullptr);
std::optional<parser::adv_m> adv_m_list(const sterm& t);
std::optional<sterm> adv_m1_list(const parser::adv_m1& p, NoStoredForm* why = nullptr);
std::optional<parser::adv_m1> adv_m1_list(const sterm& t);
// The content v(Name) has no stored form; a stored variable gives f(Name).
std::optional<sterm> am_list(const parser::a_m& p, NoStoredForm* why = nullptr);
std::optional<parser::a_m> am_list(const sterm& t);

// ---- stored-term kinds ------------------------------------------------------

struct stkind_stsent {
  parser::sent part;
  KQ_TERM(stkind_stsent, "stsent", part);
};
struct stkind_stsubjp {
  parser::subjp part;
  KQ_TERM(stkind_stsubjp, "stsubjp", part);
};
struct stkind_stpredp {
  parser::predp part;
  KQ_TERM(stkind_stpredp, "stpredp", part);
};
struct stkind_stdirobj {
  parser::dirobj part;
  KQ_TERM(stkind_stdirobj, "stdirobj", part);
};
struct stkind_stindirobj {
  parser::indirobj part;
  KQ_TERM(stkind_stindirobj, "stindirobj", part);
};
struct stkind_stadv_m {
  parser::adv_m part;
  KQ_TERM(stkind_stadv_m, "stadv_m", part);
};
struct stkind_stnounp {
  parser::nounp part;
  KQ_TERM(stkind_stnounp, "stnounp", part);
};
struct stkind_stdeterm {
  parser::determ part;
  KQ_TERM(stkind_stdeterm, "stdeterm", part);
};
struct stkind_stword {
  parser::words1 part;
  KQ_TERM(stkind_stword, "stword", part);
};
struct stkind : facts::Variant<stkind_stsent, stkind_stsubjp, stkind_stpredp, stkind_stdirobj,
                               stkind_stindirobj, stkind_stadv_m, stkind_stnounp,
                               stkind_stdeterm, stkind_stword> {
  KQ_DOMAIN(stkind);
};

// The kind of a stored term and its part as a tree: tags "s", "sp", "pp",
// "do", "io", "np", "am", "d" in this order (a tag whose converter fails
// goes on to the next case), then any term as a word slot.
std::optional<stkind> term_list(const sterm& t);

}  // namespace kq::terms

KQ_DOMAIN_EXTERN(kq::terms, stkind)
