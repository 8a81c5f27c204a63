/*
 * Reshapes subject and predicate trees that are already built: swaps the roles of subject and
 * object between passive and active, and puts named slots in place of parts of a phrase. The
 * predicate rewrites first reduce the predicate to its single verb phrase, edit a copy of that,
 * and wrap the copy in a new one-item list. Inputs stay unchanged, except that one overload moves
 * from its arguments. A shape that does not fit gives nullopt or the input back, depending on the
 * function.
 */
#include "parser/pred_form.h"

#include "parser/phrase.h"
#include "parser/words.h"
#include "parser/tense_voice.h"
#include "terms/accessors.h"

namespace kq::parser {

namespace {
using VerbLink = ll<verbp1, llverbps>;
}

// Walks down to the first list link and accepts it only if nothing follows. The outputs are
// written only on success, and both the result and `sep` point into `pred`, so they must not
// outlive it.
const verb_phrase* one_verb_phrase(const predp& pred, int* or_flag, const std::string** sep) {
  const auto* p = pred.get_if<predp_p>();
  if (!p) return nullptr;
  const auto* list = p->vp->get_if<verbp_vp>();
  if (!list) return nullptr;
  const auto* link = list->list->chain->get_if<VerbLink>();
  if (!link || !link->rest->is<nil>()) return nullptr;
  const auto* vp = link->item->get_if<verb_phrase>();
  if (!vp) return nullptr;
  if (or_flag) *or_flag = list->list->or_flag;
  if (sep) *sep = &link->sep;
  return vp;
}

// The or flag is reported, not tested: callers that need a plain list check for 0 themselves.
const verb_phrase* simple_predicate(const predp& pred, int* or_flag) {
  const std::string* sep = nullptr;
  const auto* vp = one_verb_phrase(pred, or_flag, &sep);
  return vp && sep->empty() ? vp : nullptr;
}

// The empty separator and nil tail let the result pass simple_predicate again.
predp make_predicate(int or_flag, verb_phrase vp) {
  return predp_p{verbp{verbp_vp{verbps(or_flag, llverbps{VerbLink("", verbp1{std::move(vp)}, llverbps{nil{}})})}}};
}

// Tests a bit, not a value: be form 3 is stored as 0x8003, and masking with 0x8000 leaves it
// nonzero. The participle class is required as well.
bool chk_pred_form1(const words1& word) {
  const auto* w = word.get_if<words1_w>();
  return w && w->cls.is<lexicon::part_v>() && (w->form_no & kPassive) != 0;
}

namespace {

// The active form of a passive subject and predicate, or nullopt.
std::optional<SubjPred> passive_to_active(const subjp& subject, const predp& pred) {
  int or_flag = 0;
  const auto* vp = simple_predicate(pred, &or_flag);
  // The object slot must be free, because the old subject moves into it.
  if (vp && vp->dobj->is<nil>() && chk_pred_form1(*vp->verb)) {
    auto obj = subj_to_obj(subject);
    auto by = obj ? chk_by0_to_active(*vp->iobj) : std::nullopt;
    if (by) {
      // The verb keeps its passive mark; chk_pred_form_to_passive relies on that to turn the
      // phrase back.
      verb_phrase active = *vp;
      active.dobj = std::move(*obj);
      active.iobj = std::move(by->first);
      return SubjPred{std::move(by->second), make_predicate(or_flag, std::move(active))};
    }
  }
  return std::nullopt;
}

}  // namespace

// With flag 1 nullopt means that no conversion applied; with other flags the pair comes back
// unchanged.
std::optional<SubjPred> chk_pred_form_to_active(int flag, const subjp& subject,
                                                const predp& pred) {
  if (auto active = passive_to_active(subject, pred)) return active;
  if (flag == 1) return std::nullopt;
  return SubjPred{subject, pred};
}

std::optional<SubjPred> chk_pred_form_to_active(int flag, subjp&& subject, predp&& pred) {
  if (auto active = passive_to_active(subject, pred)) return active;
  if (flag == 1) return std::nullopt;
  // Moving is possible here because the failed attempt only read both arguments.
  return SubjPred{std::move(subject), std::move(pred)};
}

std::optional<SubjPred> chk_pred_form_to_passive(int flag, const subjp& subject,
                                                 const predp& pred) {
  int or_flag = 0;
  const auto* vp = simple_predicate(pred, &or_flag);
  if (vp && chk_pred_form1(*vp->verb)) {
    auto subj = obj_to_subj(*vp->dobj);
    // The active subject goes into the indirect object, so both conversions must succeed before
    // anything is built.
    auto io = subj ? chk_by0_to_passive(*vp->iobj, subject) : std::nullopt;
    if (io) {
      verb_phrase passive = *vp;
      passive.dobj = dirobj{nil{}};
      passive.iobj = std::move(*io);
      return SubjPred{std::move(*subj), make_predicate(or_flag, std::move(passive))};
    }
  }
  if (flag == 1) return std::nullopt;
  return SubjPred{subject, pred};
}

// False also when the sentence yields no verb.
bool chk_p_v(const sent& s) {
  bool passive = false;
  terms::get_pred(s, [&](const words1& w) {
    passive = chk_pred_form1(w);
    return true;  // only the first verb decides
  });
  return passive;
}

SubjPred chk_pred_form2(std::string_view prep, const std::string& name, const subjp& subject,
                        const predp& pred) {
  int or_flag = 0;
  if (prep == "by") {
    const auto* vp = simple_predicate(pred, &or_flag);
    if (vp && or_flag == 0 && vp->iobj->is<nil>() && chk_pred_form1(*vp->verb))
      return SubjPred{subjp{named{name}}, pred};
  }
  return SubjPred{subject, pred};
}

bool check_qdirobj(const Parse& p, std::string_view question_word, const predp& pred) {
  if (question_word != "what") return true;
  int or_flag = 0;
  const auto* vp = simple_predicate(pred, &or_flag);
  return !(vp && or_flag == 0 && is_have_be(p, *vp->verb));
}

// An empty modifier becomes a bare name, without `type`. A plain list gets a slot of that type in
// front, its old items and or flag kept: [A, B] becomes [slot, A, B]. Other kinds, such as an
// already named modifier, give nullopt.
std::optional<adv_m> set_am(std::string_view type, const adv_m& mods) {
  if (mods.is<nil>()) return adv_m{named{"Advm"}};
  const auto* a = mods.get_if<adv_m_a>();
  if (!a) return std::nullopt;
  adv_m1 asked{adv_m1_fa{"Advm1", a_m{named{"Advm2"}}, std::string(type)}};
  adv_ms list(a->list->or_flag,
              lladv_ms{ll<adv_m1, lladv_ms>("", std::move(asked), *a->list->chain)});
  return adv_m{adv_m_fa{"Advm", std::move(list)}};
}

std::optional<predp> set_predp(const std::string& name, const predp& pred) {
  const std::string n = name.empty() ? "Predp" : name;
  if (pred.is<nil>()) return predp{named{n}};
  int or_flag = 0;
  const auto* vp = simple_predicate(pred, &or_flag);
  if (!vp || or_flag != 0) return std::nullopt;
  verb_phrase emptied = *vp;
  // Only the verb is blanked; objects and modifiers stay in the pattern.
  emptied.verb = words1{nil{}};
  auto made = make_predicate(0, std::move(emptied));
  return predp{predp_fp{n, std::move(*made.as<predp_p>().vp)}};
}

// Follows set_am: a bare name for no determiner, else a "Determ1" slot before the existing items.
std::optional<determ> set_det(const std::string& name, const determ& det) {
  const std::string n = name.empty() ? "Determ" : name;
  if (det.is<nil>()) return determ{named{n}};
  const auto* d = det.get_if<determ_d>();
  if (!d) return std::nullopt;
  determs list(d->list->or_flag,
               lldeterms{ll<determ1, lldeterms>("", determ1{named{"Determ1"}}, *d->list->chain)});
  return determ{determ_fd{n, std::move(list)}};
}

}  // namespace kq::parser
