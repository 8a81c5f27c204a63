// Phrase converters: subject, noun and prepositional phrases; subclauses,
// determiners and what follows a noun; predicates and verb phrases; objects
// and adverbial modifiers.
#include <utility>

#include "terms/convert.h"
#include "terms/convert_detail.h"

namespace kq::terms {

using namespace parser;
using detail::is_marker;
using detail::no_form;
using detail::tagged;
using detail::text_of;
using detail::var_of;

namespace {

// c(Tag, [s(Name), X']) for a named form whose phrase converted to X'.
std::optional<sterm> named_node(const char* tag, const std::string& name, std::optional<sterm> x) {
  // An empty `x` means the inner converter has already failed. Callers convert the phrase in the
  // argument itself, so any name it had for `why` is set before this runs, and this helper only
  // passes the failure on.
  if (!x) return std::nullopt;
  return st::c(tag, detail::elems(st::s(name), std::move(*x)));
}

// One-element counterpart of named_node, with the same handling of a failed phrase. The wrapper
// tag is what tells apart phrases with equal content, such as c("sp", [X]) and c("do", [X]).
std::optional<sterm> node(const char* tag, std::optional<sterm> x) {
  if (!x) return std::nullopt;
  return st::c(tag, detail::elems(std::move(*x)));
}

// The elements of c(Tag, [s(Name), X]) and the name.
const sterml* named_elems(const sterm& t, const char* tag, std::size_t count) {
  // `count` includes the name, so a named form with one phrase asks for 2 and "fnp1" asks for 4.
  // It must be at least 1, because element 0 is read next. A non-null result guarantees that
  // element 0 is s(Text), which is why callers dereference text_of((*e)[0]) without a test.
  const sterml* e = tagged(t, tag, count);
  return e && text_of((*e)[0]) ? e : nullptr;
}

// Builds the tree when every part converted.
template <class T, class... Parts>
std::optional<T> all(Parts&&... parts) {
  // The parts are function arguments, so all the converters have run by now, even when one of them
  // failed. That costs time but loses nothing, as reading back reports no reason. The parts
  // initialize T by position and must be given in the order of its members.
  if (!(parts && ...)) return std::nullopt;
  return T{std::move(*parts)...};
}

}  // namespace

namespace detail {

// The slots are converted one at a time, with a return at the first failure, so `why` names the
// earliest slot that cannot be stored and the later ones are not visited.
std::optional<sterm> vp_to(const verb_phrase& vp, NoStoredForm* why) {
  auto verb = word_list(*vp.verb, why);
  if (!verb) return std::nullopt;
  auto dobj = dirobj_list(*vp.dobj, why);
  if (!dobj) return std::nullopt;
  auto manner = adv_m_list(*vp.manner, why);
  if (!manner) return std::nullopt;
  auto iobj = indirobj_list(*vp.iobj, why);
  if (!iobj) return std::nullopt;
  auto mods = adv_m_list(*vp.mods, why);
  if (!mods) return std::nullopt;
  // The position is the only mark of a slot: the manner and the last modifiers are both adv_m
  // terms, told apart by standing at index 2 and index 4. vp_from must read the same order.
  return st::c("vp1", detail::elems(std::move(*verb), std::move(*dobj), std::move(*manner),
                                    std::move(*iobj), std::move(*mods)));
}

// Noun phrases, verb phrases and modifier contents all come here for "vp1", and each caller wraps
// the result in its own type. A compound with four or six elements is refused before any element
// is read.
std::optional<verb_phrase> vp_from(const sterm& t) {
  const sterml* e = tagged(t, "vp1", 5);
  if (!e) return std::nullopt;
  return all<verb_phrase>(word_list((*e)[0]), dirobj_list((*e)[1]), adv_m_list((*e)[2]),
                          indirobj_list((*e)[3]), adv_m_list((*e)[4]));
}

}  // namespace detail

// ---- subject ----------------------------------------------------------------

std::optional<sterm> subjp_list(const subjp& p, NoStoredForm* why) {
  // The absent subject is the marker a("n"), not a missing element, so a clause keeps its fixed
  // number of elements.
  if (p.is<subjp_n>()) return st::a("n");
  if (const auto* f = p.get_if<subjp_f>()) return st::v(f->name);
  // For example, fs("F", NP) becomes c("fsp", [s("F"), NP']), while s(NP) becomes c("sp", [NP'])
  // with no name element.
  if (const auto* x = p.get_if<subjp_fs>()) return named_node("fsp", x->name, nounp_list(*x->np, why));
  return node("sp", nounp_list(*p.as<subjp_s>().np, why));
}

// The accepted shapes exclude each other: a marker, a variable and compounds with different tags.
// Once a tag has matched, a failure inside it is therefore final and no later case is tried.
std::optional<subjp> subjp_list(const sterm& t) {
  if (is_marker(t, "n")) return subjp{subjp_n{}};
  if (const auto* name = var_of(t)) return subjp{subjp_f{*name}};
  if (const sterml* e = named_elems(t, "fsp", 2)) {
    auto np = nounp_list((*e)[1]);
    if (!np) return std::nullopt;
    return subjp{subjp_fs{*text_of((*e)[0]), std::move(*np)}};
  }
  if (const sterml* e = tagged(t, "sp", 1)) {
    auto np = nounp_list((*e)[0]);
    if (!np) return std::nullopt;
    return subjp{subjp_s{std::move(*np)}};
  }
  return std::nullopt;
}

// ---- noun phrases -----------------------------------------------------------

std::optional<sterm> nounp_list(const nounp& p, NoStoredForm* why) {
  // A noun phrase has no empty alternative, unlike a subject or an object. The marker a("n") is
  // thus refused by the reading overload, and absence has to be expressed by the phrase around it.
  if (const auto* f = p.get_if<nounp_f>()) return st::v(f->name);
  if (const auto* x = p.get_if<nounp_fn>()) return named_node("fnp", x->name, nounpl_list(*x->list, why));
  return node("np", nounpl_list(*p.as<nounp_n>().list, why));
}

std::optional<nounp> nounp_list(const sterm& t) {
  if (const auto* name = var_of(t)) return nounp{nounp_f{*name}};
  if (const sterml* e = named_elems(t, "fnp", 2)) {
    auto list = nounpl_list((*e)[1]);
    if (!list) return std::nullopt;
    return nounp{nounp_fn{*text_of((*e)[0]), std::move(*list)}};
  }
  if (const sterml* e = tagged(t, "np", 1)) {
    auto list = nounpl_list((*e)[0]);
    if (!list) return std::nullopt;
    return nounp{nounp_n{std::move(*list)}};
  }
  return std::nullopt;
}

namespace {

// The three stored parts of n(Determ, Noun, Relcl), after `head` elements.
bool np1_parts(const nounp1_n& n, sterml& out, NoStoredForm* why) {
  // Nothing is appended to `out` until all three parts have converted, so a failure leaves it as
  // the caller passed it. The order of the tests also decides which part is named in `why`:
  // determiner, noun, then what follows the noun.
  auto det = determ_list(*n.det, why);
  if (!det) return false;
  auto noun = word_list(*n.noun, why);
  if (!noun) return false;
  auto attr = relcl_list(*n.attr, why);
  if (!attr) return false;
  out.push_back(std::move(*det));
  out.push_back(std::move(*noun));
  out.push_back(std::move(*attr));
  return true;
}

// REQUIRES: `e` has at least `first` + 3 elements, since the indexes are not checked here. Callers
// ensure it by the exact count: 3 elements with `first` 0, or 4 elements with `first` 1 after the
// name.
std::optional<nounp1_n> np1_from(const sterml& e, std::size_t first) {
  return all<nounp1_n>(determ_list(e[first]), word_list(e[first + 1]), relcl_list(e[first + 2]));
}

}  // namespace

// A variable noun phrase does not survive a round trip unchanged. f("X") is stored as v("X"),
// which reads back as n(n, v("@X"), n), and storing that tree gives c("np1", [a("n"), v("@X"),
// a("n")]).
std::optional<sterm> nounp1_list(const nounp1& p, NoStoredForm* why) {
  if (const auto* f = p.get_if<nounp1_f>()) return st::v(f->name);
  if (const auto* x = p.get_if<nounp1_n>()) {
    sterml e;
    if (!np1_parts(*x, e, why)) return std::nullopt;
    return st::c("np1", std::move(e));
  }
  // No tag of its own is added, so the stored term does not show whether it was a noun phrase or a
  // verb phrase. The converter chosen to read it back decides.
  if (const auto* x = p.get_if<nounp1_vp>()) return detail::vp_to(*x, why);
  if (const auto* x = p.get_if<nounp1_cn>()) return node("cnp1", subcla1_list(*x->clause, why));
  if (const auto* x = p.get_if<nounp1_fn>()) {
    const auto* inner = x->np->get_if<nounp1_n>();
    // The named form is flat: fn("F", n(D, N, R)) becomes c("fnp1", [s("F"), D', N', R']). The
    // three places after the name fit just the parts of n(...), so another inner phrase has
    // nowhere to go.
    if (!inner) return no_form(why, "nounp1 fn with an inner phrase other than n");
    // The name has to be in place first, because np1_parts appends behind whatever `e` already
    // holds.
    sterml e{st::s(x->name)};
    if (!np1_parts(*inner, e, why)) return std::nullopt;
    return st::c("fnp1", std::move(e));
  }
  const auto& no = p.as<nounp1_no>();
  // The negated phrase goes through the whole converter, so a variable, a named phrase or a
  // further negation may stand inside. Negated prepositional and verb phrases are narrower and
  // take just their plain form.
  auto inner = nounp1_list(*no.np, why);
  if (!inner) return std::nullopt;
  return st::no(no.text, std::move(*inner));
}

std::optional<nounp1> nounp1_list(const sterm& t) {
  if (const auto* name = var_of(t)) return nounp_var(*name);
  if (const sterml* e = tagged(t, "np1", 3)) {
    auto n = np1_from(*e, 0);
    if (!n) return std::nullopt;
    return nounp1{std::move(*n)};
  }
  // The test on tag and count picks the case, and vp_from repeats it before reading the elements.
  // An element that does not convert fails the whole noun phrase.
  if (tagged(t, "vp1", 5)) {
    auto vp = detail::vp_from(t);
    if (!vp) return std::nullopt;
    return nounp1{std::move(*vp)};
  }
  if (const sterml* e = tagged(t, "cnp1", 1)) {
    auto clause = subcla1_list((*e)[0]);
    if (!clause) return std::nullopt;
    return nounp1{nounp1_cn{std::move(*clause)}};
  }
  if (const sterml* e = named_elems(t, "fnp1", 4)) {
    auto n = np1_from(*e, 1);
    if (!n) return std::nullopt;
    // The flat elements are put back into two levels: the three parts become an n(...) phrase,
    // which then goes inside fn with the name from element 0.
    return nounp1{nounp1_fn{*text_of((*e)[0]), nounp1{std::move(*n)}}};
  }
  if (const auto* no = t.get_if<sterm_no>()) {
    // A variable under the negation is also read by this function, so no(T, v("X")) gives a
    // negated n(n, v("@X"), n), not a negated f("X").
    auto inner = nounp1_list(*no->term);
    if (!inner) return std::nullopt;
    return nounp1{nounp1_no{no->text, std::move(*inner)}};
  }
  return std::nullopt;
}

// ---- prepositional phrases --------------------------------------------------

namespace {

// Prepositional phrases, noun attributes and modifier contents share this one form, c("pr",
// [s(Prep), NP']). A change to it has to be matched in pr_from and affects all three.
std::optional<sterm> pr_to(const prep_phrase& p, NoStoredForm* why) {
  return named_node("pr", p.prep, nounp_list(*p.np, why));
}

// Accepts the plain phrase alone: a variable, a named "fpr" form or a negation gives nullopt.
// Callers that allow those shapes test for them separately.
std::optional<prep_phrase> pr_from(const sterm& t) {
  const sterml* e = named_elems(t, "pr", 2);
  if (!e) return std::nullopt;
  auto np = nounp_list((*e)[1]);
  if (!np) return std::nullopt;
  return prep_phrase{*text_of((*e)[0]), std::move(*np)};
}

}  // namespace

std::optional<sterm> prepp_list(const prepp1& p, NoStoredForm* why) {
  if (const auto* f = p.get_if<prepp1_f>()) return st::v(f->name);
  // The inner phrase is converted by prepp_list itself, so names can nest and a named phrase may
  // hold a variable or a negation.
  if (const auto* x = p.get_if<prepp1_fp>()) return named_node("fpr", x->name, prepp_list(*x->pp, why));
  if (const auto* x = p.get_if<prepp1_p>()) return pr_to(*x, why);
  const auto& no = p.as<prepp1_no>();
  const auto* inner = no.pp->get_if<prepp1_p>();
  // The reading side passes the term under a negation to pr_from, which knows nothing but "pr".
  // Storing a negated variable or named phrase would produce a term that could not be read back,
  // so it is refused here.
  if (!inner) return no_form(why, "prepp1 no with an inner phrase other than p");
  auto pr = pr_to(*inner, why);
  if (!pr) return std::nullopt;
  return st::no(no.text, std::move(*pr));
}

std::optional<prepp1> prepp_list(const sterm& t) {
  if (const auto* name = var_of(t)) return prepp1{prepp1_f{*name}};
  if (const sterml* e = named_elems(t, "fpr", 2)) {
    auto inner = prepp_list((*e)[1]);
    if (!inner) return std::nullopt;
    return prepp1{prepp1_fp{*text_of((*e)[0]), std::move(*inner)}};
  }
  if (tagged(t, "pr", 2)) {
    auto pr = pr_from(t);
    if (!pr) return std::nullopt;
    return prepp1{std::move(*pr)};
  }
  if (const auto* no = t.get_if<sterm_no>()) {
    // Unlike the "fpr" case above, this does not recurse: no(T, v("X")) and a double negation both
    // fail.
    auto pr = pr_from(*no->term);
    if (!pr) return std::nullopt;
    return prepp1{prepp1_no{no->text, prepp1{std::move(*pr)}}};
  }
  return std::nullopt;
}

// ---- subordinate clauses ----------------------------------------------------

std::optional<sterm> subcla_list(const subcla& p, NoStoredForm* why) {
  // "sc" wraps the coordinated list of clauses, while its items carry "sc1" or "sc11". Since tags
  // are compared whole, a single clause is not accepted where the list is expected.
  return node("sc", subclal_list(*p.list, why));
}

std::optional<subcla> subcla_list(const sterm& t) {
  const sterml* e = tagged(t, "sc", 1);
  if (!e) return std::nullopt;
  auto list = subclal_list((*e)[0]);
  if (!list) return std::nullopt;
  return subcla{std::move(*list)};
}

namespace {

// Both clause types have the same four parts, so the tag is the only stored difference between
// them. A caller that passes the wrong tag would turn one clause type into the other on reading
// back.
template <class Clause>
std::optional<sterm> clause_to(const char* tag, const Clause& c, NoStoredForm* why) {
  // Clauses can nest through this call: adv_m1_list reaches am_list, whose "ca" form holds another
  // clause. The recursion is as deep as the nesting in the sentence.
  auto adv = adv_m1_list(*c.adv, why);
  if (!adv) return std::nullopt;
  auto subj = subjp_list(*c.subj, why);
  if (!subj) return std::nullopt;
  auto pred = predp_list(*c.pred, why);
  if (!pred) return std::nullopt;
  return st::c(tag,
               detail::elems(st::s(c.word), std::move(*adv), std::move(*subj), std::move(*pred)));
}

// REQUIRES: `e` has four elements and the first is s(Text), as named_elems with count 4 ensures.
// `Clause` cannot be deduced from the elements, so the caller names it to match the tag.
template <class Clause>
std::optional<subcla1> clause_from(const sterml& e) {
  auto adv = adv_m1_list(e[1]);
  auto subj = subjp_list(e[2]);
  auto pred = predp_list(e[3]);
  if (!adv || !subj || !pred) return std::nullopt;
  return subcla1{Clause{*text_of(e[0]), std::move(*adv), std::move(*subj), std::move(*pred)}};
}

}  // namespace

std::optional<sterm> subcla1_list(const subcla1& p, NoStoredForm* why) {
  if (const auto* x = p.get_if<subcla1_sc>()) return clause_to("sc1", *x, why);
  return clause_to("sc11", p.as<subcla1_sc1>(), why);
}

std::optional<subcla1> subcla1_list(const sterm& t) {
  if (const sterml* e = named_elems(t, "sc1", 4)) return clause_from<subcla1_sc>(*e);
  if (const sterml* e = named_elems(t, "sc11", 4)) return clause_from<subcla1_sc1>(*e);
  return std::nullopt;
}

// ---- determiners ------------------------------------------------------------

std::optional<sterm> determ_list(const determ& p, NoStoredForm* why) {
  // The absent determiner is a("n"), which keeps the noun phrase at three parts, as np1_from
  // expects.
  if (p.is<determ_n>()) return st::a("n");
  if (const auto* f = p.get_if<determ_f>()) return st::v(f->name);
  if (const auto* x = p.get_if<determ_d>()) return node("d", determl_list(*x->list, why));
  const auto& fd = p.as<determ_fd>();
  return named_node("fd", fd.name, determl_list(*fd.list, why));
}

// The variable test comes before the lone determiner because determ1_list accepts v(Name) too. In
// this order v("X") gives f("X") rather than a list holding one variable determiner.
std::optional<determ> determ_list(const sterm& t) {
  if (is_marker(t, "n")) return determ{determ_n{}};
  if (const auto* name = var_of(t)) return determ{determ_f{*name}};
  if (const sterml* e = tagged(t, "d", 1)) {
    auto list = determl_list((*e)[0]);
    if (!list) return std::nullopt;
    return determ{determ_d{std::move(*list)}};
  }
  // A lone determiner reads as a list of one.
  if (auto one = determ1_list(t)) {
    // The or-flag is 0 and the separator empty, as there is nothing to join. Storing the result
    // again gives c("d", [...]) around a one-item list, not the lone term that was read. A negated
    // determiner no(...) takes this path as well.
    determs list{0, lldeterms{ll<determ1, lldeterms>{"", std::move(*one), lldeterms{nil{}}}}};
    return determ{determ_d{std::move(list)}};
  }
  if (const sterml* e = named_elems(t, "fd", 2)) {
    auto list = determl_list((*e)[1]);
    if (!list) return std::nullopt;
    return determ{determ_fd{*text_of((*e)[0]), std::move(*list)}};
  }
  return std::nullopt;
}

// Three alternatives are told apart here, and the last is taken without a test through
// as<determ1_no>(). A new alternative of determ1 would need its own case above that line.
std::optional<sterm> determ1_list(const determ1& p, NoStoredForm* why) {
  if (const auto* x = p.get_if<determ1_d1>()) {
    auto advs = wordl_list(*x->advs, why);
    if (!advs) return std::nullopt;
    auto word = word_list(*x->word, why);
    if (!word) return std::nullopt;
    return st::c("d1", detail::elems(std::move(*advs), std::move(*word)));
  }
  if (const auto* f = p.get_if<determ1_f>()) return st::v(f->name);
  // Negated determiner: stored like every other negated phrase.
  const auto& no = p.as<determ1_no>();
  // The negated determiner may be a variable or another negation, since the same function converts
  // it. no("T", f("X")) becomes no("T", v("X")).
  auto inner = determ1_list(*no.det, why);
  if (!inner) return std::nullopt;
  return st::no(no.text, std::move(*inner));
}

std::optional<determ1> determ1_list(const sterm& t) {
  if (const sterml* e = tagged(t, "d1", 2)) {
    auto d1 = all<determ1_d1>(wordl_list((*e)[0]), word_list((*e)[1]));
    if (!d1) return std::nullopt;
    return determ1{std::move(*d1)};
  }
  if (const auto* name = var_of(t)) return determ1{determ1_f{*name}};
  if (const auto* no = t.get_if<sterm_no>()) {
    auto inner = determ1_list(*no->term);
    if (!inner) return std::nullopt;
    return determ1{determ1_no{no->text, std::move(*inner)}};
  }
  return std::nullopt;
}

// ---- what follows a noun ----------------------------------------------------

std::optional<sterm> relcl_list(const relcl& p, NoStoredForm* why) {
  // Each alternative gets a different outer shape: a marker, "re", "c" or "pr". There is no
  // variable among them, so v(Name) in this place does not read back.
  if (p.is<relcl_n>()) return st::a("n");
  if (const auto* x = p.get_if<relcl_r>()) return named_node("re", x->word, verbp1_list(*x->vp, why));
  // Two wrappers result, c("c", [c("sc", [List'])]), because subcla_list adds its own tag around
  // the list. The reader has to remove both.
  if (const auto* x = p.get_if<relcl_cd>()) return node("c", subcla_list(*x->clauses, why));
  return pr_to(p.as<relcl_p>(), why);
}

std::optional<relcl> relcl_list(const sterm& t) {
  if (is_marker(t, "n")) return relcl{relcl_n{}};
  if (const sterml* e = named_elems(t, "re", 2)) {
    auto vp = verbp1_list((*e)[1]);
    if (!vp) return std::nullopt;
    return relcl{relcl_r{*text_of((*e)[0]), std::move(*vp)}};
  }
  if (const sterml* e = tagged(t, "c", 1)) {
    auto clauses = subcla_list((*e)[0]);
    if (!clauses) return std::nullopt;
    return relcl{relcl_cd{std::move(*clauses)}};
  }
  // Only what reads back as the plain prepositional phrase p(Prep, NP).
  auto pr = pr_from(t);
  // Everything that matched no earlier case ends here, so variables, negated phrases and "fpr"
  // forms are refused along with unknown tags.
  if (!pr) return std::nullopt;
  return relcl{std::move(*pr)};
}

// ---- predicate and verb phrases ---------------------------------------------

std::optional<sterm> predp_list(const predp& p, NoStoredForm* why) {
  // The stored predicate has up to three levels: "pp" around the predicate, "vp" around its list
  // and "vp1" for each plain verb phrase. Each level can instead be a variable or carry a name,
  // with the tags "fpp", "fvp" and "fvp1".
  if (p.is<predp_n>()) return st::a("n");
  if (const auto* f = p.get_if<predp_f>()) return st::v(f->name);
  if (const auto* x = p.get_if<predp_fp>()) return named_node("fpp", x->name, verbp_list(*x->vp, why));
  return node("pp", verbp_list(*p.as<predp_p>().vp, why));
}

std::optional<predp> predp_list(const sterm& t) {
  if (is_marker(t, "n")) return predp{predp_n{}};
  if (const auto* name = var_of(t)) return predp{predp_f{*name}};
  if (const sterml* e = named_elems(t, "fpp", 2)) {
    auto vp = verbp_list((*e)[1]);
    if (!vp) return std::nullopt;
    return predp{predp_fp{*text_of((*e)[0]), std::move(*vp)}};
  }
  if (const sterml* e = tagged(t, "pp", 1)) {
    auto vp = verbp_list((*e)[0]);
    if (!vp) return std::nullopt;
    return predp{predp_p{std::move(*vp)}};
  }
  return std::nullopt;
}

// There is no empty alternative at this level: a clause without a predicate is marked one level
// up, by a("n") in predp_list.
std::optional<sterm> verbp_list(const verbp& p, NoStoredForm* why) {
  if (const auto* f = p.get_if<verbp_f>()) return st::v(f->name);
  if (const auto* x = p.get_if<verbp_vp>()) return node("vp", verbpl_list(*x->list, why));
  const auto& fvp = p.as<verbp_fvp>();
  return named_node("fvp", fvp.name, verbpl_list(*fvp.list, why));
}

// "vp" holds one element, the list, while "vp1" holds the five slots of a single phrase. Passing a
// "vp1" term here fails, as no one-member list is made from it.
std::optional<verbp> verbp_list(const sterm& t) {
  if (const auto* name = var_of(t)) return verbp{verbp_f{*name}};
  if (const sterml* e = tagged(t, "vp", 1)) {
    auto list = verbpl_list((*e)[0]);
    if (!list) return std::nullopt;
    return verbp{verbp_vp{std::move(*list)}};
  }
  if (const sterml* e = named_elems(t, "fvp", 2)) {
    auto list = verbpl_list((*e)[1]);
    if (!list) return std::nullopt;
    return verbp{verbp_fvp{*text_of((*e)[0]), std::move(*list)}};
  }
  return std::nullopt;
}

std::optional<sterm> verbp1_list(const verbp1& p, NoStoredForm* why) {
  if (const auto* f = p.get_if<verbp1_f>()) return st::v(f->name);
  // Names can nest here, because the inner phrase returns to verbp1_list. fvp("F", vp(...))
  // becomes c("fvp1", [s("F"), c("vp1", [...])]), kept in two levels unlike the flat "fnp1".
  if (const auto* x = p.get_if<verbp1_fvp>()) return named_node("fvp1", x->name, verbp1_list(*x->vp, why));
  if (const auto* x = p.get_if<verbp1_vp>()) return detail::vp_to(*x, why);
  const auto& no = p.as<verbp1_no>();
  const auto* inner = no.vp->get_if<verbp1_vp>();
  // A negation is read back by vp_from, which accepts just "vp1". A variable, a named phrase or a
  // second negation under it is therefore refused on storing, and the reason is given in `why`.
  if (!inner) return no_form(why, "verbp1 no with an inner phrase other than vp");
  auto vp = detail::vp_to(*inner, why);
  if (!vp) return std::nullopt;
  return st::no(no.text, std::move(*vp));
}

std::optional<verbp1> verbp1_list(const sterm& t) {
  if (const auto* name = var_of(t)) return verbp1{verbp1_f{*name}};
  if (const sterml* e = named_elems(t, "fvp1", 2)) {
    auto inner = verbp1_list((*e)[1]);
    if (!inner) return std::nullopt;
    return verbp1{verbp1_fvp{*text_of((*e)[0]), std::move(*inner)}};
  }
  if (tagged(t, "vp1", 5)) {
    auto vp = detail::vp_from(t);
    if (!vp) return std::nullopt;
    return verbp1{std::move(*vp)};
  }
  if (const auto* no = t.get_if<sterm_no>()) {
    // Calling vp_from rather than verbp1_list keeps this side equal to the storing side, so a term
    // such as no(T, v("X")) is not accepted as a negated verb phrase.
    auto vp = detail::vp_from(*no->term);
    if (!vp) return std::nullopt;
    return verbp1{verbp1_no{no->text, verbp1{std::move(*vp)}}};
  }
  return std::nullopt;
}

// ---- objects ----------------------------------------------------------------

std::optional<sterm> dirobj_list(const dirobj& p, NoStoredForm* why) {
  // Two markers without content, "n" and "n1", are kept apart, so a tree with one of them does not
  // come back with the other.
  if (p.is<dirobj_n>()) return st::a("n");
  if (p.is<dirobj_n1>()) return st::a("n1");
  if (const auto* f = p.get_if<dirobj_f>()) return st::v(f->name);
  if (const auto* x = p.get_if<dirobj_fd>()) return named_node("fdo", x->name, nounp_list(*x->np, why));
  return node("do", nounp_list(*p.as<dirobj_d>().np, why));
}

// is_marker compares the whole text, so "n1" is not caught by the test for "n" and the order of
// the two tests does not matter.
std::optional<dirobj> dirobj_list(const sterm& t) {
  if (is_marker(t, "n")) return dirobj{dirobj_n{}};
  if (is_marker(t, "n1")) return dirobj{dirobj_n1{}};
  if (const auto* name = var_of(t)) return dirobj{dirobj_f{*name}};
  if (const sterml* e = named_elems(t, "fdo", 2)) {
    auto np = nounp_list((*e)[1]);
    if (!np) return std::nullopt;
    return dirobj{dirobj_fd{*text_of((*e)[0]), std::move(*np)}};
  }
  if (const sterml* e = tagged(t, "do", 1)) {
    auto np = nounp_list((*e)[0]);
    if (!np) return std::nullopt;
    return dirobj{dirobj_d{std::move(*np)}};
  }
  return std::nullopt;
}

// The content is a list of prepositional phrases, so negations and named phrases occur per item
// inside the list. The names here, under "fio", belong to the object as a whole.
std::optional<sterm> indirobj_list(const indirobj& p, NoStoredForm* why) {
  if (p.is<indirobj_n>()) return st::a("n");
  if (const auto* f = p.get_if<indirobj_f>()) return st::v(f->name);
  if (const auto* x = p.get_if<indirobj_fi>()) return named_node("fio", x->name, preppl_list(*x->list, why));
  return node("io", preppl_list(*p.as<indirobj_i>().list, why));
}

std::optional<indirobj> indirobj_list(const sterm& t) {
  if (is_marker(t, "n")) return indirobj{indirobj_n{}};
  if (const auto* name = var_of(t)) return indirobj{indirobj_f{*name}};
  if (const sterml* e = named_elems(t, "fio", 2)) {
    auto list = preppl_list((*e)[1]);
    if (!list) return std::nullopt;
    return indirobj{indirobj_fi{*text_of((*e)[0]), std::move(*list)}};
  }
  if (const sterml* e = tagged(t, "io", 1)) {
    auto list = preppl_list((*e)[0]);
    if (!list) return std::nullopt;
    return indirobj{indirobj_i{std::move(*list)}};
  }
  return std::nullopt;
}

// ---- adverbial modifiers ----------------------------------------------------

std::optional<sterm> adv_m_list(const adv_m& p, NoStoredForm* why) {
  // This form serves both modifier slots of a verb phrase, and nothing in it records which slot it
  // came from.
  if (p.is<adv_m_n>()) return st::a("n");
  if (const auto* f = p.get_if<adv_m_f>()) return st::v(f->name);
  if (const auto* x = p.get_if<adv_m_a>()) return node("am", adv_ml_list(*x->list, why));
  const auto& fa = p.as<adv_m_fa>();
  return named_node("fam", fa.name, adv_ml_list(*fa.list, why));
}

// "am" is the whole group of modifiers and "a1" a single one. An "a1" term given here fails,
// because the lone-item reading that determiners have does not exist for modifiers.
std::optional<adv_m> adv_m_list(const sterm& t) {
  if (is_marker(t, "n")) return adv_m{adv_m_n{}};
  if (const auto* name = var_of(t)) return adv_m{adv_m_f{*name}};
  if (const sterml* e = tagged(t, "am", 1)) {
    auto list = adv_ml_list((*e)[0]);
    if (!list) return std::nullopt;
    return adv_m{adv_m_a{std::move(*list)}};
  }
  if (const sterml* e = named_elems(t, "fam", 2)) {
    auto list = adv_ml_list((*e)[1]);
    if (!list) return std::nullopt;
    return adv_m{adv_m_fa{*text_of((*e)[0]), std::move(*list)}};
  }
  return std::nullopt;
}

namespace {

// The kind follows the content: a(C, "K") becomes c("a1", [C', s("K")]). The plain and the negated
// modifier both use this helper.
std::optional<sterm> a1_to(const adv_m1_a& a, NoStoredForm* why) {
  auto content = am_list(*a.content, why);
  if (!content) return std::nullopt;
  return st::c("a1", detail::elems(std::move(*content), st::s(a.kind)));
}

std::optional<adv_m1_a> a1_from(const sterm& t) {
  const sterml* e = tagged(t, "a1", 2);
  // The text stands at index 1 here, so named_elems, which checks index 0, cannot be used. Testing
  // it first makes the dereference in the return statement valid.
  if (!e || !text_of((*e)[1])) return std::nullopt;
  auto content = am_list((*e)[0]);
  if (!content) return std::nullopt;
  return adv_m1_a{std::move(*content), *text_of((*e)[1])};
}

}  // namespace

std::optional<sterm> adv_m1_list(const adv_m1& p, NoStoredForm* why) {
  if (p.is<adv_m1_n>()) return st::a("n");
  if (const auto* x = p.get_if<adv_m1_a>()) return a1_to(*x, why);
  if (const auto* x = p.get_if<adv_m1_no>()) {
    const auto* inner = x->mod->get_if<adv_m1_a>();
    // Only a(...) can stand under a negation, as a1_from reads nothing else there. A negated
    // variable, named modifier or empty modifier has no stored form.
    if (!inner) return no_form(why, "adv_m1 no with an inner modifier other than a");
    auto a1 = a1_to(*inner, why);
    if (!a1) return std::nullopt;
    return st::no(x->text, std::move(*a1));
  }
  if (const auto* x = p.get_if<adv_m1_fa>()) {
    auto content = am_list(*x->content, why);
    if (!content) return std::nullopt;
    // The name comes first and the kind last, with the content between them, so "fa1" has three
    // elements where "a1" has two.
    return st::c("fa1", detail::elems(st::s(x->name), std::move(*content), st::s(x->kind)));
  }
  return st::v(p.as<adv_m1_f>().name);
}

std::optional<adv_m1> adv_m1_list(const sterm& t) {
  if (is_marker(t, "n")) return adv_m1{adv_m1_n{}};
  if (tagged(t, "a1", 2)) {
    auto a = a1_from(t);
    if (!a) return std::nullopt;
    return adv_m1{std::move(*a)};
  }
  if (const auto* no = t.get_if<sterm_no>()) {
    // no("T", c("a1", [C, s("K")])) gives no("T", a(C', "K")). The marker a("n") under a negation
    // is refused, although it is accepted on its own.
    auto a = a1_from(*no->term);
    if (!a) return std::nullopt;
    return adv_m1{adv_m1_no{no->text, adv_m1{std::move(*a)}}};
  }
  if (const sterml* e = named_elems(t, "fa1", 3)) {
    // named_elems has checked the name at index 0 but not the kind at index 2. Without this test a
    // term with another shape there would lead to a null dereference when the result is built.
    if (!text_of((*e)[2])) return std::nullopt;
    auto content = am_list((*e)[1]);
    if (!content) return std::nullopt;
    return adv_m1{adv_m1_fa{*text_of((*e)[0]), std::move(*content), *text_of((*e)[2])}};
  }
  if (const auto* name = var_of(t)) return adv_m1{adv_m1_f{*name}};
  return std::nullopt;
}

// The first two alternatives use the shared "pr" and "vp1" forms without a wrapper. The other
// phrases need one: the two word alternatives have the same content, and "ad" and "adp" alone keep
// them apart.
std::optional<sterm> am_list(const a_m& p, NoStoredForm* why) {
  if (const auto* x = p.get_if<a_m_p>()) return pr_to(*x, why);
  if (const auto* x = p.get_if<a_m_vp>()) return detail::vp_to(*x, why);
  if (const auto* x = p.get_if<a_m_ca>()) return node("ca", subcla1_list(*x->clause, why));
  if (const auto* x = p.get_if<a_m_a>()) return node("ad", word_list(*x->word, why));
  if (const auto* x = p.get_if<a_m_ap>()) return node("adp", word_list(*x->word, why));
  if (const auto* f = p.get_if<a_m_f>()) return st::v(f->name);
  // The one alternative not tested above ends up here. Since v(Name) in the stored form stands for
  // f(Name), storing this one the same way would change it on reading back.
  return no_form(why, "a_m v");
}

std::optional<a_m> am_list(const sterm& t) {
  // The shapes of a prepositional phrase and of a single verb phrase.
  if (const auto* c = t.get_if<sterm_c>(); c && c->tag == "pr") {
    // The case was chosen by the tag alone, and pr_from checks the count and the text. A "pr"
    // compound with three elements thus fails here instead of going on to the later cases.
    auto pr = pr_from(t);
    if (!pr) return std::nullopt;
    return a_m{std::move(*pr)};
  }
  if (const auto* c = t.get_if<sterm_c>(); c && c->tag == "vp1") {
    // vp_from checks for exactly five elements, so a "vp1" of another length fails here.
    auto vp = detail::vp_from(t);
    if (!vp) return std::nullopt;
    return a_m{std::move(*vp)};
  }
  if (const sterml* e = tagged(t, "ca", 1)) {
    auto clause = subcla1_list((*e)[0]);
    if (!clause) return std::nullopt;
    return a_m{a_m_ca{std::move(*clause)}};
  }
  if (const sterml* e = tagged(t, "ad", 1)) {
    auto w = word_list((*e)[0]);
    if (!w) return std::nullopt;
    return a_m{a_m_a{std::move(*w)}};
  }
  if (const sterml* e = tagged(t, "adp", 1)) {
    auto w = word_list((*e)[0]);
    if (!w) return std::nullopt;
    return a_m{a_m_ap{std::move(*w)}};
  }
  // Tested last, but the order is free: a variable is not a compound and cannot match any case
  // above.
  if (const auto* name = var_of(t)) return a_m{a_m_f{*name}};
  return std::nullopt;
}

}  // namespace kq::terms
