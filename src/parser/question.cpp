// Yes/no questions: the auxiliary or modal before the subject, read back
// into statement order with the type q("g").

#include <vector>

#include "parser/phrase.h"
#include "parser/pred_form.h"
#include "parser/sentence.h"

namespace kq::parser::synt {

namespace {

using VerbLink = ll<verbp1, llverbps>;

const senttype kYesNo{senttype_q{"g"}};

sent question(const adv_m1& adv, subjp subj, predp pred) {
  return sent_s{adv, std::move(subj), std::move(pred), kYesNo};
}

// The predicate with its single verb phrase item replaced.
predp replace_item(const predp& pred, verbp1 item) {
  predp out = pred;
  auto& list = *out.as<predp_p>().vp->as<verbp_vp>().list;
  list.chain->as<VerbLink>().item = std::move(item);
  return out;
}

// The single item of p(vp(ml(_, ll(_, Item, n)))), or nullptr.
const verbp1* single_item(const predp& pred) {
  const auto* p = pred.get_if<predp_p>();
  if (!p) return nullptr;
  const auto* vp = p->vp->get_if<verbp_vp>();
  if (!vp) return nullptr;
  const auto* link = vp->list->chain->get_if<VerbLink>();
  if (!link || !link->rest->is<nil>()) return nullptr;
  return &*link->item;
}

// Each form of the verb with the given form number (check_forms). Only a
// base form follows "do" ("does Ben collects stamps?" is no question).
bool with_do_form(const Grammar& g, const verb_phrase& vp, int form_no,
                  FnRef<bool(const verb_phrase&)> k) {
  const auto* w = vp.verb->get_if<words1_w>();
  if (!w || w->form_no != 1) return false;
  return g.forms().forms(w->base, w->cls, form_no, [&](const std::string& form) {
    verb_phrase out = vp;
    out.verb = words1{words1_w{form, w->base, w->cls, form_no}};
    return k(out);
  });
}

// A first word token and the tokens after it.
const std::string* first_word(Toks t) { return word_at(t); }

// While it lives the verb after the subject is a base form by the grammar.
class BaseFormExpected {
 public:
  explicit BaseFormExpected(Parse& p)
      : p_(p), was_(p.base_form_expected), verb_first_was_(p.verb_first_at) {
    p_.base_form_expected = true;
  }
  ~BaseFormExpected() {
    p_.base_form_expected = was_;
    p_.verb_first_at = verb_first_was_;
  }
  BaseFormExpected(const BaseFormExpected&) = delete;
  BaseFormExpected& operator=(const BaseFormExpected&) = delete;

 private:
  Parse& p_;
  bool was_;
  const lexicon::onetok* verb_first_was_;
};

}  // namespace

bool s_gen_q2(Grammar& g, int form_no, const predp& pred, FnRef<bool(const predp&)> k) {
  Enter e(g);
  const verbp1* item = single_item(pred);
  if (!item) return false;
  if (const auto* vp = item->get_if<verb_phrase>()) {
    if (is_be(g, *vp->verb)) return false;
    return with_do_form(g, *vp, form_no, [&](const verb_phrase& out) {
      return k(replace_item(pred, verbp1{out}));
    });
  }
  if (const auto* no = item->get_if<verbp1_no>()) {
    const auto* vp = no->vp->get_if<verb_phrase>();
    if (!vp || is_be(g, *vp->verb)) return false;
    return with_do_form(g, *vp, form_no, [&](const verb_phrase& out) {
      return k(replace_item(pred, verbp1{verbp1_no{no->text, verbp1{out}}}));
    });
  }
  return false;
}

bool s_gen_q(Grammar& g, int wh, Toks t, Out<sent> k) {
  Enter e(g);
  const std::string* w = first_word(t);
  if (!w) return false;
  Toks after = t.subspan(1);

  // 1. "do" questions: the statement with the tense of "do" on its verb.
  if (auto d = is_do(g, *w)) {
    std::optional<std::pair<Toks, sent>> got;
    {
      BaseFormExpected base(g);
      s_stat(g, after, [&](Toks rest, const sent& s) {
        const auto* ss = s.get_if<sent_s>();
        if (!ss) return false;
        return s_gen_q2(g, d->form_no, *ss->pred, [&](const predp& pred) {
          if (!tom(rest)) return false;
          got.emplace(rest, question(*ss->adv, *ss->subj, pred));
          return true;
        });
      });
    }
    if (got) return k(got->first, std::move(got->second));
  }

  auto be = is_be(g, *w);
  // 2. "there" questions.
  if (be && word_is(after, "there")) {
    std::optional<std::pair<Toks, sent>> got;
    s_there_is_clause(g, words1{*be}, true, after.subspan(1),
                      [&](Toks rest, const subjp& subj, const predp& pred) {
                        if (!tom(rest)) return false;
                        got.emplace(rest, question(adv_m1{nil{}}, subj, pred));
                        return true;
                      });
    if (got) return k(got->first, std::move(got->second));
  }

  // 3. Passive questions: "be" put back in front of the predicate.
  if (be) {
    std::optional<std::pair<Toks, sent>> got;
    s_subjp(g, after, [&](Toks r1, const subjp& subj) {
      std::vector<onetok> again;
      again.reserve(r1.size() + 1);
      again.push_back(t.front());
      again.insert(again.end(), r1.begin(), r1.end());
      return s_predp(g, again, [&](Toks r2, const predp& pred) {
        // The rest lies in `again`; the tail it shares with r1 is the rest.
        if (r2.size() > r1.size()) return false;  // "be" itself unread
        Toks rest = r1.subspan(r1.size() - r2.size());
        if (!tom(rest)) return false;
        auto active = chk_pred_form_to_active(1, subj, pred);
        if (!active) return false;
        got.emplace(rest, question(adv_m1{nil{}}, active->first, active->second));
        return true;
      });
    });
    if (got) return k(got->first, std::move(got->second));
  }

  // 4. "have" and "be" questions; every reading is passed on.
  if (auto hb = is_have_be(g, *w)) {
    bool stop = s_subjp(g, after, [&](Toks r1, const subjp& subj) {
      if (subj.is<nil>()) return false;
      return s_predp_wa_pred(g, 0, wh, words1{*hb}, r1, [&](Toks rest, const predp& pred) {
        return k(rest, question(adv_m1{nil{}}, subj, pred));
      });
    });
    if (stop) return true;
  }

  // 5. Modal questions: the infinitive after the subject is the object.
  if (auto v = is_verb(g, *w); v && is_modal_q(v->base)) {
    std::optional<std::pair<Toks, sent>> got;
    s_subjp(g, after, [&](Toks r1, const subjp& subj) {
      return s_predp_wa_pred(g, 1, 0, words1{*v}, r1, [&](Toks rest, const predp& pred) {
        if (!tom(rest)) return false;
        got.emplace(rest, question(adv_m1{nil{}}, subj, pred));
        return true;
      });
    });
    if (got) return k(got->first, std::move(got->second));
  }

  // 6. "will" and "would" questions: the verb in its base form, marked
  // future, as the statements read it.
  if (auto v = is_verb(g, *w); v && v->base == "will") {
    BaseFormExpected base(g);
    return s_stat(g, after, [&](Toks rest, const sent& s) {
      const auto* ss = s.get_if<sent_s>();
      if (!ss || !tom(rest)) return false;
      const verb_phrase* vp = one_verb_phrase(*ss->pred);
      if (!vp) return false;
      const auto* verb = vp->verb->get_if<words1_w>();
      if (!verb) return false;
      verb_phrase future = *vp;
      future.verb = words1{words1_w{verb->base, verb->base, verb->cls, 10}};
      return k(rest, question(*ss->adv, *ss->subj, replace_item(*ss->pred, verbp1{future})));
    });
  }
  return false;
}

bool s_gen_q1(Grammar& g, Toks t, Out<sent> k) {
  Enter e(g);
  const std::string* w = first_word(t);
  if (!w) return false;
  auto d = is_do(g, *w);
  if (!d) return false;
  std::optional<std::pair<Toks, sent>> got;
  {
    BaseFormExpected base(g);
    s_stat1(g, t.subspan(1), [&](Toks rest, const sent& s) {
      const auto* ss = s.get_if<sent_s>();
      if (!ss) return false;
      const verb_phrase* vp = one_verb_phrase(*ss->pred);
      if (!vp || is_have_be(g, *vp->verb)) return false;
      return with_do_form(g, *vp, d->form_no, [&](const verb_phrase& out) {
        got.emplace(rest, question(*ss->adv, *ss->subj, replace_item(*ss->pred, verbp1{out})));
        return true;
      });
    });
  }
  return got && k(got->first, std::move(got->second));
}

std::optional<dirobj> set_modal_dirobj(const Parse& p, const words1& verb, const std::string& name,
                                       const dirobj& obj) {
  (void)p;
  auto base = word_str(verb);
  if (base && is_modal_q(*base)) {
    // One infinitive phrase as the object: the name goes onto it.
    const auto* d = obj.get_if<dirobj_d>();
    const auto* list = d ? d->np->get_if<nounp_n>() : nullptr;
    const auto* link = list ? list->list->chain->get_if<ll<nounp1, llnounps>>() : nullptr;
    if (!link || !link->rest->is<nil>()) return std::nullopt;
    const auto* vp = link->item->get_if<verb_phrase>();
    if (!vp) return std::nullopt;
    verb_phrase named_vp = *vp;
    const auto* w = vp->verb->get_if<words1_w>();
    if (w && w->base == "do") named_vp.verb = words1{nil{}};
    nounps out(list->list->or_flag,
               llnounps{ll<nounp1, llnounps>(link->sep, nounp1{named_vp}, llnounps{nil{}})});
    return dirobj{dirobj_fd{name, nounp{nounp_n{std::move(out)}}}};
  }
  if (obj.is<nil>()) return dirobj{named{name}};
  return std::nullopt;
}

std::optional<Toks> s_q_do(const Parse& p, Toks t, const words1& verb) {
  if (is_be(p, verb) && word_is(t, "like") && tom(t.subspan(1))) return t.subspan(1);
  if (tom(t)) return t;
  return std::nullopt;
}

}  // namespace kq::parser::synt
