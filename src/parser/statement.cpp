// Statement rules: the four variants of the subject-and-predicate reading.

#include "parser/phrase.h"
#include "parser/pred_form.h"
#include "parser/sentence.h"

namespace kq::parser::synt {

namespace {

// A reading's parts. The subject is offered with each predicate reading after
// it: the continuation takes it (moves from it) only when it returns true.
using Split = FnRef<bool(Toks rest, const adv_m1& adv, subjp& subj, predp&& pred)>;

// One noun phrase in the third person singular: a proper name, a noun in
// its singular form, "he", "she" or "it".
bool third_singular(const subjp& subj) {
  const auto* s = subj.get_if<subjp_s>();
  const auto* list = s ? s->np->get_if<nounp_n>() : nullptr;
  const auto* cell = list ? list->list->chain->get_if<ll<nounp1, llnounps>>() : nullptr;
  if (!cell || !cell->rest->is<nil>()) return false;
  const auto* n = cell->item->get_if<nounp1_n>();
  if (!n) return false;
  if (n->noun->is<words1_p>()) return true;
  const auto* w = n->noun->get_if<words1_w>();
  if (!w) return false;
  if (w->cls.is<lexicon::part_n>()) return w->form_no == 1;
  return w->cls.is<lexicon::part_pro>() && (w->base == "he" || w->base == "she" || w->base == "it");
}

// Marks the token after the subject for s_pred's agreement.
void mark_verb_after(Parse& p, const subjp& subj, Toks r) {
  if (r.empty()) return;
  if (!p.base_form_expected && third_singular(subj)) {
    p.verb_after_singular = &r.front();
  } else if (p.verb_after_singular == &r.front()) {
    p.verb_after_singular = nullptr;
  }
}

// Reading 1: the start adverbial (n when there is none), subject, predicate.
bool reading1(Parse& p, Toks t, Split k) {
  StartAdv sa = s_start_adv(p, t);
  return s_subjp(p, sa.rest, [&](Toks r1, subjp&& subj) {
    mark_verb_after(p, subj, r1);
    return s_predp(p, r1, [&](Toks r2, predp&& pred) {
      return k(r2, sa.start, subj, std::move(pred));
    });
  });
}

// Reading 2: subject and predicate from the first token.
bool reading2(Parse& p, Toks t, Split k) {
  const adv_m1 none{nil{}};
  return s_subjp(p, t, [&](Toks r1, subjp&& subj) {
    mark_verb_after(p, subj, r1);
    return s_predp(p, r1, [&](Toks r2, predp&& pred) {
      return k(r2, none, subj, std::move(pred));
    });
  });
}

// Reading 2 differs from reading 1 only when a start adverbial was read.
bool has_start_adv(const Parse& p, Toks t) { return !s_start_adv(p, t).start.is<nil>(); }

sent simple(const adv_m1& adv, subjp subj, predp pred, senttype type) {
  return sent_s{adv, std::move(subj), std::move(pred), std::move(type)};
}

// The first split of `reading` that `accept` turns into a sentence (accept
// takes the subject only where it gives one).
// A subject whose relative clause took the words of the predicate ("the man
// who [sleeps likes Mary]", "sleeps" read as a plural noun), leaving the
// sentence none.
bool clause_took_predicate(const subjp& subj, const predp& pred) {
  if (!pred.is<nil>()) return false;
  const auto* s = subj.get_if<subjp_s>();
  const auto* list = s ? s->np->get_if<nounp_n>() : nullptr;
  if (!list) return false;
  for (const llnounps* at = &*list->list->chain;
       const auto* link = at->get_if<ll<nounp1, llnounps>>(); at = &*link->rest) {
    const auto* n = link->item->get_if<nounp1_n>();
    if (n && n->attr->is<relcl_cd>()) return true;
  }
  return false;
}

// The first split of `reading` that `accept` turns into a sentence (accept
// takes the subject only where it gives one); a split whose relative clause
// took the predicate only when no other split reads.
template <class Reading, class Accept>
std::optional<std::pair<Toks, sent>> first_split(Parse& p, Toks t, Reading reading, Accept accept) {
  std::optional<std::pair<Toks, sent>> got;
  bool passed_over = false;
  reading(p, t, [&](Toks rest, const adv_m1& adv, subjp& subj, predp&& pred) {
    if (clause_took_predicate(subj, pred)) {
      passed_over = true;
      return false;
    }
    got = accept(rest, adv, subj, std::move(pred));
    return got.has_value();
  });
  if (got || !passed_over) return got;
  reading(p, t, [&](Toks rest, const adv_m1& adv, subjp& subj, predp&& pred) {
    got = accept(rest, adv, subj, std::move(pred));
    return got.has_value();
  });
  return got;
}

}  // namespace

std::string make_senttype(Toks t) {
  return t.size() == 1 && t.front().is<lexicon::onetok_exclmmark>() ? "e" : "n";
}

bool s_stat(Parse& p, Toks t, Out<sent> k) {
  Enter e(p);
  auto accept = [&](Toks rest, const adv_m1& adv, subjp& subj,
                    predp&& pred) -> std::optional<std::pair<Toks, sent>> {
    if (!tom(rest)) return std::nullopt;
    auto active = chk_pred_form_to_active(0, std::move(subj), std::move(pred));
    return std::pair{rest, simple(adv, std::move(active->first), std::move(active->second),
                                  senttype_s{make_senttype(rest)})};
  };
  if (auto r = first_split(p, t, reading1, accept)) return k(r->first, std::move(r->second));
  if (has_start_adv(p, t)) {
    if (auto r = first_split(p, t, reading2, accept)) return k(r->first, std::move(r->second));
  }
  return s_logexp(p, t, [&](Toks rest, logexp&& le) {
    auto* exp = le.get_if<logexp_le>();
    return exp && tom(rest) && k(rest, sent{sent_l{std::move(exp->exp)}});
  });
}

bool s_stat1(Parse& p, Toks t, Out<sent> k) {
  Enter e(p);
  auto accept = [&](Toks rest, const adv_m1& adv, subjp& subj,
                    predp&& pred) -> std::optional<std::pair<Toks, sent>> {
    return std::pair{rest, simple(adv, std::move(subj), std::move(pred),
                                  senttype_s{make_senttype(rest)})};
  };
  if (auto r = first_split(p, t, reading1, accept)) return k(r->first, std::move(r->second));
  if (has_start_adv(p, t)) {
    if (auto r = first_split(p, t, reading2, accept)) return k(r->first, std::move(r->second));
  }
  return false;
}

bool s_stat2(Parse& p, Toks t, Out<sent> k) {
  Enter e(p);
  auto accept = [&](Toks rest, const adv_m1& adv, subjp& subj,
                    predp&& pred) -> std::optional<std::pair<Toks, sent>> {
    if (!tom2(rest)) return std::nullopt;
    auto active = chk_pred_form_to_active(0, std::move(subj), std::move(pred));
    return std::pair{rest, simple(adv, std::move(active->first), std::move(active->second),
                                  senttype_s{"n"})};
  };
  if (auto r = first_split(p, t, reading1, accept)) return k(r->first, std::move(r->second));
  if (has_start_adv(p, t)) {
    if (auto r = first_split(p, t, reading2, accept)) return k(r->first, std::move(r->second));
  }
  if (t.empty()) return false;
  if (const auto* pr = t.front().get_if<lexicon::onetok_pred>())
    return k(t.subspan(1), sent{sent_pred{pr->name, pr->args}});
  if (const auto* fn = t.front().get_if<lexicon::onetok_fun>())
    return k(t.subspan(1), sent{sent_fun{fn->name, fn->args}});
  return false;
}

bool s_stat3(Parse& p, Toks t, Out<sent> k) {
  Enter e(p);
  // k may refuse: the subject stays for the next predicate reading.
  return reading1(p, t, [&](Toks rest, const adv_m1& adv, const subjp& subj, predp&& pred) {
    auto active = chk_pred_form_to_active(0, subjp(subj), std::move(pred));
    return k(rest, simple(adv, std::move(active->first), std::move(active->second),
                          senttype_s{make_senttype(rest)}));
  });
}

}  // namespace kq::parser::synt
