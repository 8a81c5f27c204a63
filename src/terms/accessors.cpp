/*
 * Searches a parsed sentence for its parts: type, subject, verbs, objects, modifiers and the noun
 * phrases inside them. Getters with at most one answer return a pointer into the tree, or null
 * when the shape does not match; getters with several answers call a callback per answer until it
 * returns true, and return whether that happened. Names ending in an underscore start from a
 * phrase already found, while their counterparts start from the sentence and chain these steps.
 * Overloads that also take the expected part run the same search and pass on just the equal
 * answers. The pointers and references handed out are valid only while the tree lives unchanged.
 */
#include "terms/accessors.h"

#include <utility>
#include <variant>

namespace kq::terms {

using namespace parser;

namespace {

// Calls fn on each item of a coordinated list, in order, up to the end.
template <class Item, class Chain, class F>
bool walk(const ml<Chain>& list, F&& fn) {
  // Steps by pointer through the boxes, so no item is copied and a long list needs no recursion.
  const Chain* cur = &*list.chain;
  // Both end markers, n and n1, fail this test, so an empty list calls nothing and gives false.
  while (const auto* link = cur->template get_if<ll<Item, Chain>>()) {
    // True from fn means "stop here" and is passed up through every enclosing search; false asks
    // for the next item.
    if (fn(*link->item)) return true;
    cur = &*link->rest;
  }
  return false;
}

// The list of n(List); a named list fn(...) and f(Name) are not looked through.
const nounps* plain_list(const nounp& np) {
  // Null here means "not looked through", which callers treat like a phrase without noun phrases.
  const auto* n = np.get_if<nounp_n>();
  return n ? &*n->list : nullptr;
}

// The modes that supply the part: each solution of the extracting walk
// equal to it is one call of fn.
template <class Part, class Walk>
bool each_equal(Walk walk, const Part& part, EachFn fn) {
  // Equality is tested first, so fn runs once per equal part, duplicates included: for the items
  // a, b, a and the part a, an fn returning false is called twice.
  return walk([&](const Part& x) { return x == part && fn(); });
}

// The counterpart of each_equal for getters with one answer: a missing part equals nothing, not
// even an empty alternative.
template <class Part>
bool same(const Part* found, const Part& part) {
  return found && *found == part;
}

}  // namespace

// ---- subject, predicate, verb, modifiers ------------------------------------

const senttype* get_senttype(const sent& s) {
  if (const auto* x = s.get_if<sent_s>()) return &*x->type;
  // A block takes its type from its first clause alone; if that clause is a command, formula or
  // the like, the result is null even when a later clause has a type.
  if (const auto* b = s.get_if<sent_b>()) {
    if (b->clauses.empty()) return nullptr;
    if (const auto* first = b->clauses.front().get_if<cla_s>()) return &*first->type;
  }
  return nullptr;
}

// Unlike get_senttype, this does not look into a block: b(...) and c(...) give null, so searches
// built on it find no subject there. first_sent can unwrap a block beforehand.
const subjp* get_subjp(const sent& s) {
  const auto* x = s.get_if<sent_s>();
  return x ? &*x->subj : nullptr;
}

bool get_subjnounp_(const subjp& subj, NounpFn fn) {
  const nounp* np = nullptr;
  // A variant holds one alternative, so at most one of these two tests sets np; an absent subject
  // or a bare name leaves it null.
  if (const auto* x = subj.get_if<subjp_s>()) np = &*x->np;
  if (const auto* x = subj.get_if<subjp_fs>()) np = &*x->np;
  const nounps* list = np ? plain_list(*np) : nullptr;
  return list && walk<nounp1>(*list, fn);
}

bool get_subjnounp(const sent& s, NounpFn fn) {
  const subjp* subj = get_subjp(s);
  return subj && get_subjnounp_(*subj, fn);
}

bool get_subjnoun(const sent& s, WordFn fn) {
  return get_subjnounp(s, [&](const nounp1& np) {
    // Noun phrases without a noun word, such as a clause or a bare name, are skipped and the walk
    // goes on to the next one.
    const words1* noun = get_noun_(np);
    return noun && fn(*noun);
  });
}

const predp* get_predp(const sent& s) {
  const auto* x = s.get_if<sent_s>();
  return x ? &*x->pred : nullptr;
}

// Steps from the predicate to its coordinated verb phrases. A name on the predicate, fp, is looked
// through, but a name on the verb list, fvp, is not and gives false.
bool get_predp1_(const predp& pred, FnRef<bool(const verbp1&)> fn) {
  const verbp* vp = nullptr;
  if (const auto* x = pred.get_if<predp_p>()) vp = &*x->vp;
  if (const auto* x = pred.get_if<predp_fp>()) vp = &*x->vp;
  if (!vp) return false;
  const auto* list = vp->get_if<verbp_vp>();
  return list && walk<verbp1>(*list->list, fn);
}

bool get_predp1(const sent& s, FnRef<bool(const verbp1&)> fn) {
  const predp* pred = get_predp(s);
  return pred && get_predp1_(*pred, fn);
}

// Looks through one name: fvp(Name, vp(...)) gives the inner verb, while a second fvp inside, a
// no(...) or a bare name gives null.
const words1* get_pred_(const verbp1& vp) {
  if (const auto* x = vp.get_if<verbp1_vp>()) return &*x->verb;
  if (const auto* f = vp.get_if<verbp1_fvp>()) {
    if (const auto* x = f->vp->get_if<verbp1_vp>()) return &*x->verb;
  }
  return nullptr;
}

bool get_pred(const sent& s, WordFn fn) {
  return get_predp1(s, [&](const verbp1& vp) {
    const words1* verb = get_pred_(vp);
    return verb && fn(*verb);
  });
}

// Reads the last part of vp. Unlike get_pred_, it does not look through fvp, so a named verb
// phrase has a verb here but no modifiers.
const adv_m* get_advm_(const verbp1& vp) {
  const auto* x = vp.get_if<verbp1_vp>();
  return x ? &*x->mods : nullptr;
}

bool get_advm(const sent& s, FnRef<bool(const adv_m&)> fn) {
  return get_predp1(s, [&](const verbp1& vp) {
    const adv_m* mods = get_advm_(vp);
    return mods && fn(*mods);
  });
}

// Reads the manner part of vp, a separate slot of the same type as the modifiers; get_advm_ does
// not report it.
const adv_m* get_advmm_(const verbp1& vp) {
  const auto* x = vp.get_if<verbp1_vp>();
  return x ? &*x->manner : nullptr;
}

bool get_advmm(const sent& s, FnRef<bool(const adv_m&)> fn) {
  return get_predp1(s, [&](const verbp1& vp) {
    const adv_m* mods = get_advmm_(vp);
    return mods && fn(*mods);
  });
}

// Passes on the noun-phrase list and preposition of each modifier shaped a(p(Prep, n(List)),
// Kind). The kind is not tested, and named, negated or non-prepositional modifiers are skipped
// without ending the search.
bool get_advmnpl_p_(const adv_m& mods, NounpsPrepFn fn) {
  const auto* a = mods.get_if<adv_m_a>();
  if (!a) return false;
  return walk<adv_m1>(*a->list, [&](const adv_m1& item) {
    const auto* mod = item.get_if<adv_m1_a>();
    if (!mod) return false;
    const auto* pp = mod->content->get_if<a_m_p>();
    if (!pp) return false;
    const nounps* list = plain_list(*pp->np);
    return list && fn(*list, pp->prep);
  });
}

bool get_advmnp_p_(const nounps& list, NounpFn fn) { return walk<nounp1>(list, fn); }

// Three nested walks: verb phrases, their prepositional modifiers, then the noun phrases of each.
// A preposition governing two coordinated noun phrases is therefore reported twice, once with
// each.
bool get_advmnp_p(const sent& s, NounpPrepFn fn) {
  return get_predp1(s, [&](const verbp1& vp) {
    const adv_m* mods = get_advm_(vp);
    return mods && get_advmnpl_p_(*mods, [&](const nounps& list, const std::string& prep) {
             return get_advmnp_p_(list, [&](const nounp1& np) { return fn(np, prep); });
           });
  });
}

bool get_senttype(const sent& s, const senttype& type) { return same(get_senttype(s), type); }

bool get_subjp(const sent& s, const subjp& subj) { return same(get_subjp(s), subj); }

bool get_subjnounp_(const subjp& subj, const nounp1& np, EachFn fn) {
  // The generic lambda passes a one-argument callback, which selects the extracting overload
  // rather than this one; the other each_equal calls rely on the same thing.
  return each_equal([&](auto f) { return get_subjnounp_(subj, f); }, np, fn);
}

bool get_subjnounp(const sent& s, const nounp1& np, EachFn fn) {
  return each_equal([&](auto f) { return get_subjnounp(s, f); }, np, fn);
}

bool get_subjnoun(const sent& s, const words1& noun, EachFn fn) {
  return each_equal([&](auto f) { return get_subjnoun(s, f); }, noun, fn);
}

bool get_predp(const sent& s, const predp& pred) { return same(get_predp(s), pred); }

bool get_predp1_(const predp& pred, const verbp1& vp, EachFn fn) {
  return each_equal([&](auto f) { return get_predp1_(pred, f); }, vp, fn);
}

bool get_predp1(const sent& s, const verbp1& vp, EachFn fn) {
  return each_equal([&](auto f) { return get_predp1(s, f); }, vp, fn);
}

bool get_pred_(const verbp1& vp, const words1& verb) { return same(get_pred_(vp), verb); }

bool get_pred(const sent& s, const words1& verb, EachFn fn) {
  return each_equal([&](auto f) { return get_pred(s, f); }, verb, fn);
}

bool get_advm_(const verbp1& vp, const adv_m& mods) { return same(get_advm_(vp), mods); }

bool get_advm(const sent& s, const adv_m& mods, EachFn fn) {
  return each_equal([&](auto f) { return get_advm(s, f); }, mods, fn);
}

bool get_advmm_(const verbp1& vp, const adv_m& mods) { return same(get_advmm_(vp), mods); }

bool get_advmm(const sent& s, const adv_m& mods, EachFn fn) {
  return each_equal([&](auto f) { return get_advmm(s, f); }, mods, fn);
}

bool get_advmnpl_p_(const adv_m& mods, const std::string& prep, NounpsFn fn) {
  return get_advmnpl_p_(mods, [&](const nounps& list, const std::string& p) {
    // The preposition is compared exactly as typed, so a difference in letter case is a mismatch.
    return p == prep && fn(list);
  });
}

bool get_advmnpl_p_(const adv_m& mods, const nounps& list, PrepFn fn) {
  return get_advmnpl_p_(mods, [&](const nounps& l, const std::string& p) {
    // Compares whole lists, including the or-flag and separators, so the same noun phrases joined
    // differently do not match.
    return l == list && fn(p);
  });
}

bool get_advmnpl_p_(const adv_m& mods, const nounps& list, const std::string& prep, EachFn fn) {
  // Filters by preposition first through the overload above, so the costlier comparison of lists
  // runs just for the matching ones.
  return get_advmnpl_p_(mods, prep, [&](const nounps& l) { return l == list && fn(); });
}

bool get_advmnp_p_(const nounps& list, const nounp1& np, EachFn fn) {
  return each_equal([&](auto f) { return get_advmnp_p_(list, f); }, np, fn);
}

bool get_advmnp_p(const sent& s, const nounp1& np, PrepFn fn) {
  return get_advmnp_p(s, [&](const nounp1& x, const std::string& p) { return x == np && fn(p); });
}

bool get_advmnp_p(const sent& s, const nounp1& np, const std::string& prep, EachFn fn) {
  return get_advmnp_p(s, [&](const nounp1& x, const std::string& p) {
    return p == prep && x == np && fn();
  });
}

// ---- objects, noun phrases, functions ---------------------------------------

const dirobj* get_dirobj_(const verbp1& vp) {
  // Follows the same rule as get_pred_, so the verb and direct object of a once-named verb phrase
  // are both found. An absent object still gives a pointer, to the n alternative, not null.
  if (const auto* x = vp.get_if<verbp1_vp>()) return &*x->dobj;
  if (const auto* f = vp.get_if<verbp1_fvp>()) {
    if (const auto* x = f->vp->get_if<verbp1_vp>()) return &*x->dobj;
  }
  return nullptr;
}

bool get_dirobj(const sent& s, FnRef<bool(const dirobj&)> fn) {
  return get_predp1(s, [&](const verbp1& vp) {
    const dirobj* obj = get_dirobj_(vp);
    return obj && fn(*obj);
  });
}

bool get_dirobjnounp_(const dirobj& obj, NounpFn fn) {
  const nounp* np = nullptr;
  // As with subjects, both the named and the plain form lead to the noun phrase; n, n1 and a bare
  // name have none.
  if (const auto* x = obj.get_if<dirobj_d>()) np = &*x->np;
  if (const auto* x = obj.get_if<dirobj_fd>()) np = &*x->np;
  const nounps* list = np ? plain_list(*np) : nullptr;
  return list && walk<nounp1>(*list, fn);
}

bool get_dirobjnounp(const sent& s, NounpFn fn) {
  return get_dirobj(s, [&](const dirobj& obj) { return get_dirobjnounp_(obj, fn); });
}

const words1* get_noun_(const nounp1& np) {
  if (const auto* x = np.get_if<nounp1_n>()) return &*x->noun;
  if (const auto* f = np.get_if<nounp1_fn>()) {
    if (const auto* x = f->np->get_if<nounp1_n>()) return &*x->noun;
  }
  // A verb phrase used as a noun phrase answers with its verb. This is tested on np itself, so
  // fn(Name, vp(...)) gives null although fn(Name, n(...)) gives its noun.
  if (const auto* x = np.get_if<nounp1_vp>()) return &*x->verb;
  return nullptr;
}

bool get_dirobjnoun(const sent& s, WordFn fn) {
  return get_dirobjnounp(s, [&](const nounp1& np) {
    const words1* noun = get_noun_(np);
    return noun && fn(*noun);
  });
}

// Does not look through fvp either, so a named verb phrase yields no indirect object.
const indirobj* get_indirobj_(const verbp1& vp) {
  const auto* x = vp.get_if<verbp1_vp>();
  return x ? &*x->iobj : nullptr;
}

bool get_indirobj(const sent& s, FnRef<bool(const indirobj&)> fn) {
  return get_predp1(s, [&](const verbp1& vp) {
    const indirobj* obj = get_indirobj_(vp);
    return obj && fn(*obj);
  });
}

// The indirect-object twin of get_advmnpl_p_: it accepts just i(List) and, within it, p(Prep,
// n(List)), and passes over named or negated items.
bool get_indirobjnpl_p_(const indirobj& obj, NounpsPrepFn fn) {
  const auto* i = obj.get_if<indirobj_i>();
  if (!i) return false;
  return walk<prepp1>(*i->list, [&](const prepp1& item) {
    const auto* pp = item.get_if<prepp1_p>();
    if (!pp) return false;
    const nounps* list = plain_list(*pp->np);
    return list && fn(*list, pp->prep);
  });
}

bool get_indirobjnp_p_(const nounps& list, NounpFn fn) { return walk<nounp1>(list, fn); }

bool get_indirobjnp_p(const sent& s, NounpPrepFn fn) {
  return get_predp1(s, [&](const verbp1& vp) {
    const indirobj* obj = get_indirobj_(vp);
    return obj && get_indirobjnpl_p_(*obj, [&](const nounps& list, const std::string& prep) {
             return get_indirobjnp_p_(list, [&](const nounp1& np) { return fn(np, prep); });
           });
  });
}

// Visits the direct object, then the indirect object, then the modifiers, returning as soon as fn
// accepts one so that later parts are not visited. The manner part is not searched, and for a
// named verb phrase just the direct object can contribute.
bool get_predpnounp_(const verbp1& vp, NounpFn fn) {
  if (const dirobj* obj = get_dirobj_(vp); obj && get_dirobjnounp_(*obj, fn)) return true;
  // The preposition is dropped here, so fn cannot tell which part a noun phrase came from.
  auto each = [&](const nounps& list, const std::string&) { return walk<nounp1>(list, fn); };
  if (const indirobj* obj = get_indirobj_(vp); obj && get_indirobjnpl_p_(*obj, each)) return true;
  const adv_m* mods = get_advm_(vp);
  return mods && get_advmnpl_p_(*mods, each);
}

// Subject noun phrases come first, then those of each verb phrase in turn; a caller stopping at
// the first answer gets the subject when it has one.
bool get_nounp(const sent& s, NounpFn fn) {
  if (get_subjnounp(s, fn)) return true;
  return get_predp1(s, [&](const verbp1& vp) { return get_predpnounp_(vp, fn); });
}

bool get_dirobj_(const verbp1& vp, const dirobj& obj) { return same(get_dirobj_(vp), obj); }

bool get_dirobj(const sent& s, const dirobj& obj, EachFn fn) {
  return each_equal([&](auto f) { return get_dirobj(s, f); }, obj, fn);
}

bool get_dirobjnounp_(const dirobj& obj, const nounp1& np, EachFn fn) {
  return each_equal([&](auto f) { return get_dirobjnounp_(obj, f); }, np, fn);
}

bool get_dirobjnounp(const sent& s, const nounp1& np, EachFn fn) {
  return each_equal([&](auto f) { return get_dirobjnounp(s, f); }, np, fn);
}

bool get_noun_(const nounp1& np, const words1& noun) { return same(get_noun_(np), noun); }

bool get_dirobjnoun(const sent& s, const words1& noun, EachFn fn) {
  return each_equal([&](auto f) { return get_dirobjnoun(s, f); }, noun, fn);
}

bool get_indirobj_(const verbp1& vp, const indirobj& obj) {
  return same(get_indirobj_(vp), obj);
}

bool get_indirobj(const sent& s, const indirobj& obj, EachFn fn) {
  return each_equal([&](auto f) { return get_indirobj(s, f); }, obj, fn);
}

bool get_indirobjnpl_p_(const indirobj& obj, const std::string& prep, NounpsFn fn) {
  return get_indirobjnpl_p_(obj, [&](const nounps& list, const std::string& p) {
    return p == prep && fn(list);
  });
}

bool get_indirobjnpl_p_(const indirobj& obj, const nounps& list, PrepFn fn) {
  return get_indirobjnpl_p_(obj, [&](const nounps& l, const std::string& p) {
    return l == list && fn(p);
  });
}

bool get_indirobjnpl_p_(const indirobj& obj, const nounps& list, const std::string& prep,
                        EachFn fn) {
  return get_indirobjnpl_p_(obj, prep, [&](const nounps& l) { return l == list && fn(); });
}

bool get_indirobjnp_p_(const nounps& list, const nounp1& np, EachFn fn) {
  return each_equal([&](auto f) { return get_indirobjnp_p_(list, f); }, np, fn);
}

bool get_indirobjnp_p(const sent& s, const nounp1& np, const std::string& prep, EachFn fn) {
  return get_indirobjnp_p(s, [&](const nounp1& x, const std::string& p) {
    return p == prep && x == np && fn();
  });
}

bool get_predpnounp_(const verbp1& vp, const nounp1& np, EachFn fn) {
  return each_equal([&](auto f) { return get_predpnounp_(vp, f); }, np, fn);
}

bool get_nounp(const sent& s, const nounp1& np, EachFn fn) {
  return each_equal([&](auto f) { return get_nounp(s, f); }, np, fn);
}

// Finds the first direct-object noun that is a function of exactly one plain variable: fun("f",
// [v("x")]) gives CalcFun{"f", "x"}, while two arguments or a number as argument do not match.
std::optional<CalcFun> get_calc_fun(const sent& s) {
  std::optional<CalcFun> found;
  get_dirobjnoun(s, [&](const words1& noun) {
    const auto* f = noun.get_if<words1_fun>();
    // The size test must precede front(), which is undefined on an empty argument list.
    if (!f || f->args.size() != 1) return false;
    const auto* v = f->args.front().get_if<terms::sterm_v>();
    if (!v) return false;
    found = CalcFun{f->name, v->name};
    // Stops the walk, so a later match cannot overwrite the first.
    return true;
  });
  return found;
}

// Gives a plain sentence back as it is and a block as its first clause. An empty block and other
// kinds of sentence, such as c(...) or a lone command, give nullopt. The result is a deep copy, so
// it may outlive s.
std::optional<sent> first_sent(const sent& s) {
  if (s.is<sent_s>()) return s;
  const auto* b = s.get_if<sent_b>();
  if (!b || b->clauses.empty()) return std::nullopt;
  // Rewraps the clause's alternative as a sentence, for example a cla_l as a sent holding sent_l.
  // This compiles because each alternative of cla is the same struct as one of sent; one added to
  // cla must be added to sent too.
  return std::visit([](const auto& a) { return sent{a}; }, b->clauses.front().base());
}

}  // namespace kq::terms
