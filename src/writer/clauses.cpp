// Relative and subordinate clauses, and the passive order of a clause.

#include <array>
#include <vector>

#include "writer/detail.h"
#include "writer/writer.h"

namespace kq::writer {

using namespace parser;

// A nil attribute leaves the text as it is. The r form writes its word and then its verb phrase;
// cd and p go to the clause list and the prepositional phrase writers. Any other alternative gives
// nullopt, which the callers pass upward.
Text write_relcl(const Services& s, std::string text, const relcl& r) {
  if (r.is<nil>()) return text;
  if (auto* rr = r.get_if<relcl_r>()) {
    return write_verbp1(s, detail::add_word(std::move(text), rr->word), *rr->vp, false, true);
  }
  if (auto* cd = r.get_if<relcl_cd>()) return write_subcla(s, std::move(text), *cd->clauses);
  if (auto* p = r.get_if<relcl_p>()) return detail::write_prep_phrase(s, std::move(text), *p);
  return std::nullopt;
}

Text write_subcla(const Services& s, std::string text, const subcla& c) {
  return write_subclallist(s, std::move(text), *c.list);
}

Text write_subclallist(const Services& s, std::string text, const subclas& list) {
  return write_subclallist1(s, std::move(text), *list.chain);
}

// Each item is followed by its own cell's separator, and the end of the chain decides about the
// last one: n suppresses it, n1 lets it through so that close_list has a character to overwrite.
// With an empty connective " x" becomes " x," and then " x|".
Text write_subclallist1(const Services& s, std::string text, const llsubclas& chain) {
  const llsubclas* c = &chain;
  while (auto* cell = c->get_if<ll<subcla1, llsubclas>>()) {
    auto t = write_subcla1(s, std::move(text), *cell->item);
    if (!t) return std::nullopt;
    text = write_subcla_comma(std::move(*t), cell->sep, *cell->rest);
    c = &*cell->rest;
  }
  if (c->is<nil1>() && !detail::close_list(text)) return std::nullopt;
  return text;
}

std::string write_subcla_comma(std::string text, std::string_view sep, const llsubclas& rest) {
  return detail::list_sep(std::move(text), sep, rest);
}

// Drops the first character without looking at it, so the argument must begin with the blank that
// add_word puts there. Empty text stays empty.
std::string write_subcla1_1(std::string_view text) {
  return text.empty() ? std::string() : std::string(text.substr(1));
}

namespace {

std::optional<std::pair<subjp, predp>> passive_order(const subjp& subj, const predp& pred);

// Writes the clause word, start adverbial, subject and predicate in that order. With the word
// "that", a nil adverbial, a subject written as " he" and a predicate as " sings", the plain form
// is " that he sings" and the parenthesised one " that (he sings)".
template <class Clause>
Text write_clause(const Services& s, std::string text, const Clause& c, bool parenthesised) {
  text = detail::add_word(std::move(text), c.word);
  if (parenthesised) text += " (";
  // Unchanged phrases are written in place, not copied.
  const auto passive = passive_order(*c.subj, *c.pred);
  // Both references may point into passive, so it has to live until the predicate is written.
  const subjp& subj = passive ? passive->first : *c.subj;
  const predp& pred = passive ? passive->second : *c.pred;
  auto t = write_start_adv(s, std::move(text), *c.adv);
  if (!t) return std::nullopt;
  if (parenthesised) {
    // The subject joins the parenthesis without its leading blank.
    auto u = write_subjp(s, std::string(), subj);
    if (!u) return std::nullopt;
    *t += write_subcla1_1(*u);
  } else {
    t = write_subjp(s, std::move(*t), subj);
    if (!t) return std::nullopt;
  }
  t = write_predp(s, std::move(*t), pred);
  if (!t) return std::nullopt;
  if (parenthesised) *t += ")";
  return t;
}

}  // namespace

Text write_subcla1(const Services& s, std::string text, const subcla1& c) {
  if (auto* sc = c.get_if<subcla1_sc>()) return write_clause(s, std::move(text), *sc, false);
  return write_clause(s, std::move(text), c.as<subcla1_sc1>(), true);
}

// ---- passive order ----------------------------------------------------------

namespace {

using PronounPair = std::pair<std::string_view, std::string_view>;
// Object form, subject form.
constexpr std::array<PronounPair, 9> kPronouns{{{"me", "i"},
                                                {"him", "he"},
                                                {"her", "she"},
                                                {"it", "it"},
                                                {"us", "we"},
                                                {"you", "you"},
                                                {"them", "they"},
                                                {"whom", "who"},
                                                {"whomever", "whoever"}}};

enum class Case { subject, object };

// A simple noun phrase n(D, w(P, P, pro(...), 1), R) whose pronoun has the
// other form; every other item unchanged.
nounp1 turn_pronoun(const nounp1& item, Case to) {
  // The comparison is exact and the table is lower case, so "Me" is not turned. "he" becomes "him"
  // when the object form is asked for; asked for the subject form, it matches no object form and
  // stays "he".
  auto* n = item.get_if<nounp1_n>();
  auto* w = n ? n->noun->get_if<words1_w>() : nullptr;
  if (!w || !w->cls.is<lexicon::part_pro>() || w->form != w->base || w->form_no != 1) return item;
  for (const auto& [obj, subj] : kPronouns) {
    const std::string_view from = to == Case::subject ? obj : subj;
    const std::string_view into = to == Case::subject ? subj : obj;
    if (w->form != from) continue;
    // The determiner and attribute come along with the copy. Form and base change together, so the
    // result still passes the test above.
    nounp1_n out = *n;
    auto& ow = out.noun->as<words1_w>();
    ow.form = std::string(into);
    ow.base = std::string(into);
    return out;
  }
  return item;
}

// The list ml(0, Chain) with Chain ending in n, its pronouns turned; nullopt
// for an or-list or a chain closed by n1.
std::optional<nounps> turned_list(const nounps& list, Case to) {
  if (list.or_flag != 0) return std::nullopt;
  // The chain runs forwards only, while each new cell needs its finished rest, so the cells are
  // gathered first and rebuilt from the last one back. Separators stay with their items, and an
  // empty chain gives an empty list.
  std::vector<const ll<nounp1, llnounps>*> cells;
  const llnounps* c = &*list.chain;
  while (auto* cell = c->get_if<ll<nounp1, llnounps>>()) {
    cells.push_back(cell);
    c = &*cell->rest;
  }
  if (!c->is<nil>()) return std::nullopt;
  llnounps chain{nil{}};
  for (auto it = cells.rbegin(); it != cells.rend(); ++it) {
    chain = llnounps{ll<nounp1, llnounps>{(*it)->sep, turn_pronoun(*(*it)->item, to), std::move(chain)}};
  }
  return nounps{list.or_flag, std::move(chain)};
}

// The noun list of n(List), or null for any other noun phrase.
const nounps* plain_list(const nounp& np) {
  auto* n = np.get_if<nounp_n>();
  return n ? &*n->list : nullptr;
}

// The passive arrangement of a clause; nullopt when the rule does not apply.
std::optional<std::pair<subjp, predp>> passive_order(const subjp& subj, const predp& pred) {
  // With the subject "he", the object "me" and a marked verb, the result has the subject "i", no
  // object and an indirect object that begins with "by him". The arguments are only read, so after
  // a refusal the caller can still use its own order.
  auto unchanged = [] { return std::optional<std::pair<subjp, predp>>(); };
  // One verb phrase, not coordinated, with a passive-marked verb.
  auto* pp = pred.get_if<predp_p>();
  auto* vps = pp ? pp->vp->get_if<verbp_vp>() : nullptr;
  auto* cell = vps ? vps->list->chain->get_if<ll<verbp1, llverbps>>() : nullptr;
  if (!cell || !cell->sep.empty() || !cell->rest->is<nil>()) return unchanged();
  auto* vp = cell->item->get_if<verbp1_vp>();
  if (!vp || !chk_pred_form1(*vp->verb)) return unchanged();

  // The direct object becomes the subject.
  subjp new_subj{nil{}};
  const dirobj& d = *vp->dobj;
  if (d.is<nil>()) {
    // Without an object the clause ends up with no subject, yet the old subject still moves behind
    // "by".
    new_subj = subjp{nil{}};
  } else if (auto* f = d.get_if<named>()) {
    new_subj = subjp{*f};
  } else if (auto* dd = d.get_if<dirobj_d>()) {
    auto* list = plain_list(*dd->np);
    auto turned = list ? turned_list(*list, Case::subject) : std::nullopt;
    if (!turned) return unchanged();
    new_subj = subjp{subjp_s{nounp{nounp_n{std::move(*turned)}}}};
  } else {
    return unchanged();
  }

  // The old subject becomes "by" + it in front of the indirect object.
  indirobj new_iobj = *vp->iobj;
  // An empty subject yields no "by" phrase and leaves the indirect object as copied. A subject
  // known only by name has no noun list to turn, so it stops the rearrangement.
  if (!subj.is<nil>()) {
    auto* ss = subj.get_if<subjp_s>();
    auto* list = ss ? plain_list(*ss->np) : nullptr;
    auto turned = list ? turned_list(*list, Case::object) : std::nullopt;
    if (!turned) return unchanged();
    prepp1 by{prep_phrase{"by", nounp{nounp_n{std::move(*turned)}}}};
    if (vp->iobj->is<nil>()) {
      new_iobj = indirobj{indirobj_i{prepp{0, llprepp{ll<prepp1, llprepp>{"", by, llprepp{nil{}}}}}}};
    } else if (auto* ii = vp->iobj->get_if<indirobj_i>()) {
      // The "by" cell goes in front of the existing chain, whose or-flag is kept.
      new_iobj = indirobj{indirobj_i{
          prepp{ii->list->or_flag, llprepp{ll<prepp1, llprepp>{"", by, *ii->list->chain}}}}};
    } else {
      return unchanged();
    }
  }

  // The object slot is emptied because its content is now the subject and would otherwise appear
  // twice.
  verb_phrase out{*vp->verb, dirobj{nil{}}, *vp->manner, std::move(new_iobj), *vp->mods};
  predp new_pred{predp_p{verbp{verbp_vp{
      verbps{vps->list->or_flag, llverbps{ll<verbp1, llverbps>{"", verbp1{std::move(out)}, llverbps{nil{}}}}}}}}};
  return std::pair{std::move(new_subj), std::move(new_pred)};
}

}  // namespace

// The flag counts only when the rule does not apply: 1 gives nullopt, so the caller can tell that
// nothing changed, and other values give copies of the unchanged pair.
std::optional<std::pair<subjp, predp>> chk_pred_form(int flag, const subjp& subj,
                                                     const predp& pred) {
  if (auto passive = passive_order(subj, pred)) return passive;
  if (flag == 1) return std::nullopt;
  return std::pair{subj, pred};
}

}  // namespace kq::writer
