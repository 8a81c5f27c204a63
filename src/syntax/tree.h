#pragma once
// The parse tree of a sentence: every phrase type the parser builds, the
// sentence `sent`, the clause `cla` and the clause list `clal`.
//
// Each type is a Variant of its alternatives in their declaration order; the
// alternative with functor F of type T is the struct `T_F` (e.g. `subjp_fs`,
// `nounp1_n`). A few alternatives mean the same in every type and are one
// struct under several names:
//   nil    n        the empty alternative (and the end of every chain)
//   nil1   n1       the second empty marker / the end of a list closed by "|"
//   named  f(Name)  the phrase stands for a name
//   verb_phrase  vp(Verb, DirObj, Manner, IndirObj, Modifiers)
//                of `nounp1`, `verbp1` and `a_m`
//   prep_phrase  p(Preposition, nounp) of `prepp1`, `relcl` and `a_m`
//   sent_s, sent_l, sent_fun, sent_comm, sent_comm1, sent_comm2, sent_pred
//                shared by `sent` and `cla`
//
// Coordinated lists are ml(OrFlag, Chain) with Chain ll(Sep, Item, Rest) | n
// (| n1 for noun-phrase and subclause chains): `ml<Chain>` and
// `ll<Item, Chain>`. Each link holds the separator that follows its item (""
// for a comma and for the last item); OrFlag is 1 once a separator is "or".
//
// Arguments that are tree types are held in Box (value semantics, deep copy);
// a default-built value is the type's first alternative with empty texts and
// chains that end at once (never an endless default).

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "syntax/part.h"
#include "syntax/token.h"
#include "platform/facts/describe.h"
#include "syntax/sterm.h"

namespace kq::parser {

using facts::Box;
using lexicon::onetokl;
using terms::sterm;
using terms::sterml;
using terms::stringlist;

// ---- shared alternatives ----------------------------------------------------

struct nil {
  KQ_TERM(nil, "n");
};
struct nil1 {
  KQ_TERM(nil1, "n1");
};
struct named {
  std::string name;
  KQ_TERM(named, "f", name);
};

// The constructors (not member initialisers) give the empty chain, so that
// the types count as default-constructible while Chain is still incomplete.
template <class Chain>
struct ml {
  std::int32_t or_flag = 0;
  Box<Chain> chain;
  ml() : chain(Chain{nil{}}) {}
  ml(std::int32_t flag, Box<Chain> c) : or_flag(flag), chain(std::move(c)) {}
  KQ_TERM(ml, "ml", or_flag, chain);
};

template <class Item, class Chain>
struct ll {
  std::string sep;
  Box<Item> item;
  Box<Chain> rest;
  ll() : rest(Chain{nil{}}) {}
  ll(std::string s, Box<Item> i, Box<Chain> r)
      : sep(std::move(s)), item(std::move(i)), rest(std::move(r)) {}
  ll(const ll&) = default;
  ll(ll&&) noexcept = default;
  ll& operator=(const ll&) = default;
  ll& operator=(ll&&) noexcept = default;
  // Frees the links after this one in a loop, not one nested destructor per
  // link, so that a list of any length is freed in constant stack.
  ~ll() {
    for (;;) {
      Chain* r = rest.operator->();  // null after a move
      auto* next = r ? r->template get_if<ll>() : nullptr;
      if (!next) return;
      Box<Chain> after = std::move(next->rest);
      rest = std::move(after);  // frees `next`, whose rest is now empty
    }
  }
  KQ_TERM(ll, "ll", sep, item, rest);
};

// ---- forward declarations ---------------------------------------------------

struct words1;
struct subjp;
struct predp;
struct nounp;
struct nounp1;
struct determ;
struct determ1;
struct relcl;
struct verbp;
struct verbp1;
struct dirobj;
struct indirobj;
struct prepp1;
struct adv_m;
struct adv_m1;
struct a_m;
struct subcla;
struct subcla1;
struct senttype;
struct sent;
struct cla;

struct llwords;
struct llnounps;
struct lldeterms;
struct llverbps;
struct llprepp;
struct lladv_ms;
struct llsubclas;

using words = ml<llwords>;
using nounps = ml<llnounps>;
using determs = ml<lldeterms>;
using verbps = ml<llverbps>;
using prepp = ml<llprepp>;
using adv_ms = ml<lladv_ms>;
using subclas = ml<llsubclas>;

// ---- sentence type ----------------------------------------------------------

struct senttype_s {
  std::string code;  // "n", or "e" for a statement ending in "!"
  KQ_TERM(senttype_s, "s", code);
};
struct senttype_q {
  std::string code;  // "g" for yes/no, else the part asked for ("sp", "do", ...)
  KQ_TERM(senttype_q, "q", code);
};
struct senttype_o {
  KQ_TERM(senttype_o, "o");
};
struct senttype : facts::Variant<senttype_s, senttype_q, senttype_o> {
  KQ_DOMAIN(senttype);
};

// ---- word slots -------------------------------------------------------------

using words1_n = nil;
using words1_n1 = nil1;
using words1_f = named;
struct words1_w {
  std::string form;
  std::string base;
  lexicon::part cls;
  std::int32_t form_no = 0;
  KQ_TERM(words1_w, "w", form, base, cls, form_no);
};
struct words1_i {
  std::int32_t value = 0;
  KQ_TERM(words1_i, "i", value);
};
struct words1_r {
  double value = 0;
  KQ_TERM(words1_r, "r", value);
};
struct words1_s {
  std::string text;
  KQ_TERM(words1_s, "s", text);
};
struct words1_e {
  sterm exp;
  KQ_TERM(words1_e, "e", exp);
};
struct words1_p {
  stringlist words;
  KQ_TERM(words1_p, "p", words);
};
struct words1_v {
  std::string name;
  KQ_TERM(words1_v, "v", name);
};
struct words1_fun {
  std::string name;
  sterml args;
  KQ_TERM(words1_fun, "fun", name, args);
};
struct words1_pred {
  std::string name;
  sterml args;
  KQ_TERM(words1_pred, "pred", name, args);
};
struct words1_no {
  std::string text;
  Box<words1> word;
  KQ_TERM(words1_no, "no", text, word);
};
struct words1 : facts::Variant<words1_n, words1_n1, words1_f, words1_w, words1_i, words1_r,
                               words1_s, words1_e, words1_p, words1_v, words1_fun, words1_pred,
                               words1_no> {
  KQ_DOMAIN(words1);
};
struct llwords : facts::Variant<ll<words1, llwords>, nil> {
  KQ_DOMAIN(llwords);
};

// ---- shared phrase shapes ---------------------------------------------------

// vp(Verb, DirObj, Manner, IndirObj, Modifiers): always all five parts, the
// absent ones as the n alternative of their types.
struct verb_phrase {
  Box<words1> verb;
  Box<dirobj> dobj;
  Box<adv_m> manner;
  Box<indirobj> iobj;
  Box<adv_m> mods;
  KQ_TERM(verb_phrase, "vp", verb, dobj, manner, iobj, mods);
};

// p(Preposition, nounp): the preposition as typed and its noun phrase.
struct prep_phrase {
  std::string prep;
  Box<nounp> np;
  KQ_TERM(prep_phrase, "p", prep, np);
};

// ---- subject and predicate --------------------------------------------------

using subjp_n = nil;
using subjp_f = named;
struct subjp_fs {
  std::string name;
  Box<nounp> np;
  KQ_TERM(subjp_fs, "fs", name, np);
};
struct subjp_s {
  Box<nounp> np;
  KQ_TERM(subjp_s, "s", np);
};
struct subjp : facts::Variant<subjp_n, subjp_f, subjp_fs, subjp_s> {
  KQ_DOMAIN(subjp);
};

using predp_n = nil;
using predp_f = named;
struct predp_fp {
  std::string name;
  Box<verbp> vp;
  KQ_TERM(predp_fp, "fp", name, vp);
};
struct predp_p {
  Box<verbp> vp;
  KQ_TERM(predp_p, "p", vp);
};
struct predp : facts::Variant<predp_n, predp_f, predp_fp, predp_p> {
  KQ_DOMAIN(predp);
};

// The optional logical expression: n | le(sterm).
using logexp_n = nil;
struct logexp_le {
  sterm exp;
  KQ_TERM(logexp_le, "le", exp);
};
struct logexp : facts::Variant<logexp_n, logexp_le> {
  KQ_DOMAIN(logexp);
};

// ---- noun phrases, determiners, attributes ----------------------------------

using nounp_f = named;
struct nounp_fn {
  std::string name;
  Box<nounps> list;
  KQ_TERM(nounp_fn, "fn", name, list);
};
struct nounp_n {
  Box<nounps> list;
  KQ_TERM(nounp_n, "n", list);
};
struct nounp : facts::Variant<nounp_f, nounp_fn, nounp_n> {
  KQ_DOMAIN(nounp);
};
struct llnounps : facts::Variant<ll<nounp1, llnounps>, nil, nil1> {
  KQ_DOMAIN(llnounps);
};

using nounp1_f = named;
struct nounp1_fn {
  std::string name;
  Box<nounp1> np;
  KQ_TERM(nounp1_fn, "fn", name, np);
};
struct nounp1_n {
  Box<determ> det;
  Box<words1> noun;
  Box<relcl> attr;
  KQ_TERM(nounp1_n, "n", det, noun, attr);
};
using nounp1_vp = verb_phrase;
struct nounp1_cn {
  Box<subcla1> clause;
  KQ_TERM(nounp1_cn, "cn", clause);
};
struct nounp1_no {
  std::string text;
  Box<nounp1> np;
  KQ_TERM(nounp1_no, "no", text, np);
};
struct nounp1 : facts::Variant<nounp1_f, nounp1_fn, nounp1_n, nounp1_vp, nounp1_cn, nounp1_no> {
  KQ_DOMAIN(nounp1);
};

using determ_n = nil;
using determ_f = named;
struct determ_d {
  Box<determs> list;
  KQ_TERM(determ_d, "d", list);
};
struct determ_fd {
  std::string name;
  Box<determs> list;
  KQ_TERM(determ_fd, "fd", name, list);
};
struct determ : facts::Variant<determ_n, determ_f, determ_d, determ_fd> {
  KQ_DOMAIN(determ);
};
struct lldeterms : facts::Variant<ll<determ1, lldeterms>, nil> {
  KQ_DOMAIN(lldeterms);
};

using determ1_f = named;
struct determ1_d1 {
  Box<words> advs;  // ml(0, n) when there is none
  Box<words1> word;
  KQ_TERM(determ1_d1, "d1", advs, word);
};
struct determ1_no {
  std::string text;
  Box<determ1> det;
  KQ_TERM(determ1_no, "no", text, det);
};
struct determ1 : facts::Variant<determ1_f, determ1_d1, determ1_no> {
  KQ_DOMAIN(determ1);
};

using relcl_n = nil;
struct relcl_cd {
  Box<subcla> clauses;
  KQ_TERM(relcl_cd, "cd", clauses);
};
using relcl_p = prep_phrase;
struct relcl_r {
  std::string word;
  Box<verbp1> vp;
  KQ_TERM(relcl_r, "r", word, vp);
};
struct relcl : facts::Variant<relcl_n, relcl_cd, relcl_p, relcl_r> {
  KQ_DOMAIN(relcl);
};

// ---- verb phrases -----------------------------------------------------------

using verbp_f = named;
struct verbp_fvp {
  std::string name;
  Box<verbps> list;
  KQ_TERM(verbp_fvp, "fvp", name, list);
};
struct verbp_vp {
  Box<verbps> list;
  KQ_TERM(verbp_vp, "vp", list);
};
struct verbp : facts::Variant<verbp_f, verbp_fvp, verbp_vp> {
  KQ_DOMAIN(verbp);
};
struct llverbps : facts::Variant<ll<verbp1, llverbps>, nil> {
  KQ_DOMAIN(llverbps);
};

using verbp1_f = named;
struct verbp1_fvp {
  std::string name;
  Box<verbp1> vp;
  KQ_TERM(verbp1_fvp, "fvp", name, vp);
};
using verbp1_vp = verb_phrase;
struct verbp1_no {
  std::string text;
  Box<verbp1> vp;
  KQ_TERM(verbp1_no, "no", text, vp);
};
struct verbp1 : facts::Variant<verbp1_f, verbp1_fvp, verbp1_vp, verbp1_no> {
  KQ_DOMAIN(verbp1);
};

// ---- objects and prepositional phrases --------------------------------------

using dirobj_n = nil;
using dirobj_n1 = nil1;
using dirobj_f = named;
struct dirobj_fd {
  std::string name;
  Box<nounp> np;
  KQ_TERM(dirobj_fd, "fd", name, np);
};
struct dirobj_d {
  Box<nounp> np;
  KQ_TERM(dirobj_d, "d", np);
};
struct dirobj : facts::Variant<dirobj_n, dirobj_n1, dirobj_f, dirobj_fd, dirobj_d> {
  KQ_DOMAIN(dirobj);
};

using indirobj_n = nil;
using indirobj_f = named;
struct indirobj_fi {
  std::string name;
  Box<prepp> list;
  KQ_TERM(indirobj_fi, "fi", name, list);
};
struct indirobj_i {
  Box<prepp> list;
  KQ_TERM(indirobj_i, "i", list);
};
struct indirobj : facts::Variant<indirobj_n, indirobj_f, indirobj_fi, indirobj_i> {
  KQ_DOMAIN(indirobj);
};
struct llprepp : facts::Variant<ll<prepp1, llprepp>, nil> {
  KQ_DOMAIN(llprepp);
};

using prepp1_f = named;
struct prepp1_fp {
  std::string name;
  Box<prepp1> pp;
  KQ_TERM(prepp1_fp, "fp", name, pp);
};
using prepp1_p = prep_phrase;
struct prepp1_no {
  std::string text;
  Box<prepp1> pp;
  KQ_TERM(prepp1_no, "no", text, pp);
};
struct prepp1 : facts::Variant<prepp1_f, prepp1_fp, prepp1_p, prepp1_no> {
  KQ_DOMAIN(prepp1);
};

// ---- adverbial modifiers ----------------------------------------------------

using adv_m_n = nil;
using adv_m_f = named;
struct adv_m_fa {
  std::string name;
  Box<adv_ms> list;
  KQ_TERM(adv_m_fa, "fa", name, list);
};
struct adv_m_a {
  Box<adv_ms> list;
  KQ_TERM(adv_m_a, "a", list);
};
struct adv_m : facts::Variant<adv_m_n, adv_m_f, adv_m_fa, adv_m_a> {
  KQ_DOMAIN(adv_m);
};
struct lladv_ms : facts::Variant<ll<adv_m1, lladv_ms>, nil> {
  KQ_DOMAIN(lladv_ms);
};

// Kind: "t", "p", "m", "c", "prp", "r", "cnc", "unknown", "u", "d".
using adv_m1_f = named;
struct adv_m1_fa {
  std::string name;
  Box<a_m> content;
  std::string kind;
  KQ_TERM(adv_m1_fa, "fa", name, content, kind);
};
struct adv_m1_a {
  Box<a_m> content;
  std::string kind;
  KQ_TERM(adv_m1_a, "a", content, kind);
};
struct adv_m1_no {
  std::string text;
  Box<adv_m1> mod;
  KQ_TERM(adv_m1_no, "no", text, mod);
};
using adv_m1_n = nil;
struct adv_m1 : facts::Variant<adv_m1_f, adv_m1_fa, adv_m1_a, adv_m1_no, adv_m1_n> {
  KQ_DOMAIN(adv_m1);
};

using a_m_f = named;
using a_m_p = prep_phrase;
using a_m_vp = verb_phrase;
struct a_m_ca {
  Box<subcla1> clause;
  KQ_TERM(a_m_ca, "ca", clause);
};
struct a_m_a {
  Box<words1> word;
  KQ_TERM(a_m_a, "a", word);
};
struct a_m_ap {
  Box<words1> word;
  KQ_TERM(a_m_ap, "ap", word);
};
struct a_m_v {
  std::string name;
  KQ_TERM(a_m_v, "v", name);
};
struct a_m : facts::Variant<a_m_f, a_m_p, a_m_vp, a_m_ca, a_m_a, a_m_ap, a_m_v> {
  KQ_DOMAIN(a_m);
};

// ---- subordinate clauses ----------------------------------------------------

// sc(subclas): coordinated relative clauses.
struct subcla {
  Box<subclas> list;
  KQ_TERM(subcla, "sc", list);
};
struct llsubclas : facts::Variant<ll<subcla1, llsubclas>, nil, nil1> {
  KQ_DOMAIN(llsubclas);
};

struct subcla1_sc {
  std::string word;  // the introducing word as typed
  Box<adv_m1> adv;
  Box<subjp> subj;
  Box<predp> pred;
  KQ_TERM(subcla1_sc, "sc", word, adv, subj, pred);
};
// The same clause written in parentheses.
struct subcla1_sc1 {
  std::string word;
  Box<adv_m1> adv;
  Box<subjp> subj;
  Box<predp> pred;
  KQ_TERM(subcla1_sc1, "sc1", word, adv, subj, pred);
};
struct subcla1 : facts::Variant<subcla1_sc, subcla1_sc1> {
  KQ_DOMAIN(subcla1);
};

// ---- sentences and clauses --------------------------------------------------

using clal = std::vector<cla>;

using sent_n = nil;
struct sent_s {
  Box<adv_m1> adv;
  Box<subjp> subj;
  Box<predp> pred;
  Box<senttype> type;
  KQ_TERM(sent_s, "s", adv, subj, pred, type);
};
struct sent_l {
  sterm exp;
  KQ_TERM(sent_l, "l", exp);
};
struct sent_c {
  Box<cla> first;
  clal rest;
  KQ_TERM(sent_c, "c", first, rest);
};
struct sent_b {
  clal clauses;
  KQ_TERM(sent_b, "b", clauses);
};
struct sent_comm {
  std::string word;
  Box<sent> arg;  // n when the command has none
  KQ_TERM(sent_comm, "comm", word, arg);
};
struct sent_comm1 {
  std::string word;
  onetokl tokens;
  KQ_TERM(sent_comm1, "comm1", word, tokens);
};
struct sent_comm2 {
  std::string word;  // ":=" for an assignment: [s(Name), Expression]
  sterml args;
  KQ_TERM(sent_comm2, "comm2", word, args);
};
struct sent_fun {
  std::string name;
  sterml args;
  KQ_TERM(sent_fun, "fun", name, args);
};
struct sent_pred {
  std::string name;
  sterml args;
  KQ_TERM(sent_pred, "pred", name, args);
};
struct sent : facts::Variant<sent_n, sent_s, sent_l, sent_c, sent_b, sent_comm, sent_comm1,
                             sent_comm2, sent_fun, sent_pred> {
  KQ_DOMAIN(sent);
};

using cla_s = sent_s;
using cla_l = sent_l;
using cla_fun = sent_fun;
using cla_comm = sent_comm;
using cla_comm1 = sent_comm1;
using cla_comm2 = sent_comm2;
using cla_pred = sent_pred;
struct cla : facts::Variant<cla_s, cla_l, cla_fun, cla_comm, cla_comm1, cla_comm2, cla_pred> {
  KQ_DOMAIN(cla);
};

}  // namespace kq::parser

KQ_DOMAIN_EXTERN(kq::parser, senttype)
KQ_DOMAIN_EXTERN(kq::parser, words1)
KQ_DOMAIN_EXTERN(kq::parser, llwords)
KQ_DOMAIN_EXTERN(kq::parser, subjp)
KQ_DOMAIN_EXTERN(kq::parser, predp)
KQ_DOMAIN_EXTERN(kq::parser, logexp)
KQ_DOMAIN_EXTERN(kq::parser, nounp)
KQ_DOMAIN_EXTERN(kq::parser, llnounps)
KQ_DOMAIN_EXTERN(kq::parser, nounp1)
KQ_DOMAIN_EXTERN(kq::parser, determ)
KQ_DOMAIN_EXTERN(kq::parser, lldeterms)
KQ_DOMAIN_EXTERN(kq::parser, determ1)
KQ_DOMAIN_EXTERN(kq::parser, relcl)
KQ_DOMAIN_EXTERN(kq::parser, verbp)
KQ_DOMAIN_EXTERN(kq::parser, llverbps)
KQ_DOMAIN_EXTERN(kq::parser, verbp1)
KQ_DOMAIN_EXTERN(kq::parser, dirobj)
KQ_DOMAIN_EXTERN(kq::parser, indirobj)
KQ_DOMAIN_EXTERN(kq::parser, llprepp)
KQ_DOMAIN_EXTERN(kq::parser, prepp1)
KQ_DOMAIN_EXTERN(kq::parser, adv_m)
KQ_DOMAIN_EXTERN(kq::parser, lladv_ms)
KQ_DOMAIN_EXTERN(kq::parser, adv_m1)
KQ_DOMAIN_EXTERN(kq::parser, a_m)
KQ_DOMAIN_EXTERN(kq::parser, llsubclas)
KQ_DOMAIN_EXTERN(kq::parser, subcla1)
KQ_DOMAIN_EXTERN(kq::parser, sent)
KQ_DOMAIN_EXTERN(kq::parser, cla)
