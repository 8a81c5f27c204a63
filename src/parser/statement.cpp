// Statement rules: the four variants of the subject-and-predicate reading.

#include <algorithm>
#include <vector>

#include "parser/csynt.h"
#include "parser/lists.h"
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

// Marks the token after the subject for s_pred's agreement, and for the
// verb reading first where the grammar asks for a base form.
void mark_verb_after(Parse& p, const subjp& subj, Toks r) {
  if (r.empty()) return;
  if (p.base_form_expected) p.verb_first_at = &r.front();
  if (!p.base_form_expected && third_singular(subj)) {
    p.verb_after_singular = &r.front();
  } else if (p.verb_after_singular == &r.front()) {
    p.verb_after_singular = nullptr;
  }
  if (!p.base_form_expected && subj.is<subjp_s>() && !third_singular(subj)) {
    p.verb_after_plural = &r.front();
  } else if (p.verb_after_plural == &r.front()) {
    p.verb_after_plural = nullptr;
  }
}

// The predicate from r1 to r2 read again with `phrase` after it: each
// reading that takes the phrase whole.
bool with_phrase_after(Parse& p, const subjp& subj, Toks r1, Toks r2, Toks phrase,
                       FnRef<bool(predp&&)> k) {
  std::vector<onetok> moved(r1.begin(), r1.end() - static_cast<std::ptrdiff_t>(r2.size()));
  moved.insert(moved.end(), phrase.begin(), phrase.end());
  moved.insert(moved.end(), r2.begin(), r2.end());
  // The marks point into `moved` while it lives; they are put back after.
  const onetok* const singular = p.verb_after_singular;
  const onetok* const plural = p.verb_after_plural;
  const onetok* const first = p.verb_first_at;
  mark_verb_after(p, subj, moved);
  // The rest lies in `moved`; its tail is r2.
  const bool done = s_predp(p, moved, [&](Toks r3, predp&& pred) {
    return r3.size() == r2.size() && !pred.is<nil>() && k(std::move(pred));
  });
  p.verb_after_singular = singular;
  p.verb_after_plural = plural;
  p.verb_first_at = first;
  return done;
}

// Whether the dictionary reads `word` as the plural of a noun ("men",
// "sheep"), whatever its first analysis.
bool plural_noun_word(const Parse& p, std::string_view word) {
  return lexicon::tw_find(p.words(), word, [](const lexicon::tw& e) {
    return e.cls.is<lexicon::part_n>() && e.form_no == 2;
  }) != nullptr;
}

// The verb phrases of a predicate read as a list, a negated one's too, in
// order; none when one of them is a named phrase.
std::vector<verb_phrase*> verb_phrases_of(predp& pred) {
  std::vector<verb_phrase*> out;
  auto* p = pred.get_if<predp_p>();
  auto* vp = p ? p->vp->get_if<verbp_vp>() : nullptr;
  if (!vp) return out;
  for (llverbps* at = &*vp->list->chain; auto* link = at->get_if<ll<verbp1, llverbps>>();
       at = &*link->rest) {
    verbp1* item = &*link->item;
    while (auto* no = item->get_if<verbp1_no>()) item = &*no->vp;
    auto* phrase = item->get_if<verb_phrase>();
    if (!phrase) return {};
    out.push_back(phrase);
  }
  return out;
}

// The item `with` has after the items of `without` (a list of one more
// item, the others alike); nullptr otherwise.
template <class Item, class Chain>
const Item* added_item(const ml<Chain>* without, const ml<Chain>& with) {
  const Chain* a = &*with.chain;
  if (without) {
    for (const Chain* b = &*without->chain; const auto* lb = b->template get_if<ll<Item, Chain>>();
         b = &*lb->rest) {
      const auto* la = a->template get_if<ll<Item, Chain>>();
      if (!la || !(*la->item == *lb->item)) return nullptr;
      a = &*la->rest;
    }
  }
  const auto* last = a->template get_if<ll<Item, Chain>>();
  return last && last->rest->template is<nil>() ? &*last->item : nullptr;
}

// A modifier list slot (manner or modifiers) that the phrase first added
// an item to: that item added to the same slot of every other verb phrase.
bool share_modifier(facts::Box<adv_m> verb_phrase::*slot, const verb_phrase& without,
                    verb_phrase& with, const std::vector<verb_phrase*>& others) {
  const auto* after = (with.*slot)->get_if<adv_m_a>();
  const auto* before = (without.*slot)->get_if<adv_m_a>();
  if (!after || (!before && !(without.*slot)->is<nil>())) return false;
  const adv_m1* item = added_item<adv_m1>(before ? &*before->list : nullptr, *after->list);
  if (!item) return false;
  for (verb_phrase* v : others) {
    adv_m& m = *(v->*slot);
    if (m.is<nil>()) m = adv_m{adv_m_a{adv_ms(0, lladv_ms{ll<adv_m1, lladv_ms>("", *item, lladv_ms{nil{}})})}};
    else if (auto* list = m.get_if<adv_m_a>()) detail::append_side_by_side(*list->list, *item);
  }
  return true;
}

// The same for the indirect objects.
bool share_indirect(const verb_phrase& without, verb_phrase& with,
                    const std::vector<verb_phrase*>& others) {
  const auto* after = with.iobj->get_if<indirobj_i>();
  const auto* before = without.iobj->get_if<indirobj_i>();
  if (!after || (!before && !without.iobj->is<nil>())) return false;
  const prepp1* item = added_item<prepp1>(before ? &*before->list : nullptr, *after->list);
  if (!item) return false;
  for (verb_phrase* v : others) {
    indirobj& io = *v->iobj;
    if (io.is<nil>()) io = indirobj{indirobj_i{prepp(0, llprepp{ll<prepp1, llprepp>("", *item, llprepp{nil{}})})}};
    else if (auto* list = io.get_if<indirobj_i>()) detail::append_side_by_side(*list->list, *item);
  }
  return true;
}

// A phrase first belongs to every verb of the predicate ("on Monday Mary
// works and sings"): read after the last one, what it gave that one goes to
// the others too, as if typed after each. A predicate whose verb phrases
// read otherwise with the phrase, or one with a named slot, stays as read.
void share_phrase(predp without, predp& with) {
  std::vector<verb_phrase*> before = verb_phrases_of(without);
  std::vector<verb_phrase*> after = verb_phrases_of(with);
  if (after.size() < 2 || before.size() != after.size()) return;
  for (std::size_t i = 0; i + 1 < after.size(); ++i)
    if (!(*before[i] == *after[i])) return;
  const verb_phrase& b = *before.back();
  verb_phrase& a = *after.back();
  if (!(*a.verb == *b.verb) || !(*a.dobj == *b.dobj)) return;
  after.pop_back();
  for (verb_phrase* v : after)
    if (v->manner->is<named>() || v->iobj->is<named>() || v->mods->is<named>()) return;
  if (*a.manner == *b.manner && *a.iobj == *b.iobj) {
    share_modifier(&verb_phrase::mods, b, a, after);
  } else if (*a.iobj == *b.iobj && *a.mods == *b.mods) {
    share_modifier(&verb_phrase::manner, b, a, after);
  } else if (*a.manner == *b.manner && *a.mods == *b.mods) {
    share_indirect(b, a, after);
  }
}

// How a phrase first that ends in a proper name goes on.
enum class AfterName {
  any,
  // A verb form that agrees with the name follows ("on [MONDAY MARY]
  // works", "in [PARIS JOHN] can swim"): the name is that verb's subject,
  // never the phrase's noun.
  its_verb,
  // Such a verb form that is also a plural noun ("in [NEW YORK] dogs
  // bark"): the plural is the subject where its verb agrees with it.
  plural_subject,
};

AfterName after_name(const Parse& p, Toks phrase, Toks rest) {
  const std::string* w = word_at(rest);
  if (!phrase.back().is<lexicon::onetok_p>() || !w ||
      !(verb_form(p, *w, 5) || verb_form(p, *w, 2) || is_modal(*w)))
    return AfterName::any;
  return plural_noun_word(p, *w) ? AfterName::plural_subject : AfterName::its_verb;
}

// A preposition and a noun phrase first, with or without its comma ("on
// Monday Mary works", "in Paris, John works"), is the start adverbial too:
// the statement is the one with the phrase after the predicate, so it is
// stored and asked as that one. The shortest phrase after which a subject
// and a predicate read.
bool phrase_first(Parse& p, Toks t, Split k) {
  const adv_m1 none{nil{}};
  for (Toks phrase : s_start_phrase(p, t)) {
    Toks rest = t.subspan(phrase.size());
    const AfterName after = after_name(p, phrase, rest);
    if (after == AfterName::its_verb) continue;
    if (at<lexicon::onetok_comma>(rest)) rest = rest.subspan(1);
    const bool done = s_subjp(p, rest, [&](Toks r1, subjp&& subj) {
      if (subj.is<nil>()) return false;
      mark_verb_after(p, subj, r1);
      std::vector<std::size_t> ends;  // of the predicates read again
      return s_predp(p, r1, [&](Toks r2, predp&& pred) {
        if (pred.is<nil>() || std::find(ends.begin(), ends.end(), r2.size()) != ends.end())
          return false;
        ends.push_back(r2.size());
        return with_phrase_after(p, subj, r1, r2, phrase, [&](predp&& moved) {
          share_phrase(pred, moved);
          if (after == AfterName::plural_subject &&
              !told_of_plural_subject(sent{sent_s{none, subj, moved, senttype{senttype_s{"n"}}}}))
            return false;
          return k(r2, none, subj, std::move(moved));
        });
      });
    });
    if (done) return true;
  }
  return false;
}

// Reading 1: the start adverbial (n when there is none), subject, predicate.
bool reading1(Parse& p, Toks t, Split k) {
  if (phrase_first(p, t, k)) return true;
  StartAdv sa = s_start_adv(p, t);
  return s_subjp(p, sa.rest, [&](Toks r1, subjp&& subj) {
    if (sa.time_word && subj.is<nil>()) return false;
    mark_verb_after(p, subj, r1);
    return s_predp(p, r1, [&](Toks r2, predp&& pred) {
      if (sa.time_word && pred.is<nil>()) return false;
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

// The noun phrases of a subject that has a relative clause, else nullptr.
const llnounps* with_clause(const subjp& subj) {
  if (!any_subject_phrase(subj, [](const nounp1_n& n) { return n.attr->is<relcl_cd>(); }))
    return nullptr;
  return &*subj.get_if<subjp_s>()->np->get_if<nounp_n>()->list->chain;
}

// A subject whose relative clause took the words of the predicate ("the man
// who [sleeps likes Mary]", "sleeps" read as a plural noun), leaving the
// sentence none.
bool clause_took_predicate(const subjp& subj, const predp& pred) {
  return pred.is<nil>() && with_clause(subj);
}

// One plain noun phrase (a name or a noun), else nullptr.
const nounp1_n* single_phrase(const subjp& subj) {
  const auto* s = subj.get_if<subjp_s>();
  const auto* list = s ? s->np->get_if<nounp_n>() : nullptr;
  const auto* cell = list ? list->list->chain->get_if<ll<nounp1, llnounps>>() : nullptr;
  if (!cell || !cell->rest->is<nil>()) return nullptr;
  return cell->item->get_if<nounp1_n>();
}

// The verb of a predicate of one verb phrase does not agree with its
// subject: a form in -s after a noun in its plural form ("[dances likes]"),
// or, unless `base_form` (the grammar asks for it), a base form of a verb
// that has a form in -s after a third-person singular subject that the
// dictionary does not also read as a plural ("the cat [fish]").
bool disagrees(const Parse& p, const subjp& subj, const predp& pred, bool base_form) {
  const nounp1_n* n = single_phrase(subj);
  if (!n) return false;
  const verb_phrase* vp = one_verb_phrase(pred);
  const auto* v = vp ? vp->verb->get_if<words1_w>() : nullptr;
  const auto* cls = v ? v->cls.get_if<lexicon::part_v>() : nullptr;
  if (!cls || v->base == "be") return false;
  const auto* noun = n->noun->get_if<words1_w>();
  if (v->form_no == 5)
    return noun && noun->cls.is<lexicon::part_n>() && noun->form_no == 2;
  if (v->form_no != 1 || base_form || !third_singular(subj)) return false;
  if (noun && plural_noun_word(p, noun->form)) return false;
  // An(0, 5) in the codes: the verb has no form in -s ("can", "must").
  for (int code : cls->codes)
    if (code == 5) return false;
  return true;
}

// A relative clause whose subject starts with a word that is also a verb
// ("the girl who [dances ...]", "the boy who [plays] ..."), the clause's
// verb after it when it has one.
bool clause_subject_may_be_verb(const Parse& p, const subcla1& clause, const predp** pred) {
  const auto* sc = clause.get_if<subcla1_sc>();
  const auto* sc1 = clause.get_if<subcla1_sc1>();
  const nounp1_n* n = single_phrase(sc ? *sc->subj : *sc1->subj);
  if (!n) return false;
  *pred = sc ? &*sc->pred : &*sc1->pred;
  const words1* first = &*n->noun;
  if (const auto* det = n->det->get_if<determ_d>()) {
    const auto* link = det->list->chain->get_if<ll<determ1, lldeterms>>();
    const auto* d1 = link ? link->item->get_if<determ1_d1>() : nullptr;
    if (!d1) return false;
    first = &*d1->word;
  } else if (!n->det->is<nil>()) {
    return false;
  }
  const auto* w = first->get_if<words1_w>();
  return w && w->cls.is<lexicon::part_n>() && is_verb(p, w->form);
}

// How a split's subject reads its relative clause.
enum class ClauseReading {
  plain,
  // The sentence's verb does not agree with the subject ("the cat that John
  // likes [eats] fish", "eats" read as the clause's object and "fish" as the
  // verb).
  main_disagrees,
  // A clause's subject starts with a word that is also a verb and the
  // clause's verb does not agree with it ("the girl who [dances likes]
  // cats"): that word may be the clause's verb.
  clause_disagrees,
  // A clause's subject starts with a word that is also a verb, the rest
  // agreeing ("the man who [sleeps] likes Mary").
  subject_may_be_verb,
  // No relative clause.
  none,
};

ClauseReading clause_reading(const Parse& p, const subjp& subj, const predp& pred) {
  const llnounps* list = with_clause(subj);
  if (!list) return ClauseReading::none;
  if (disagrees(p, subj, pred, p.base_form_expected)) return ClauseReading::main_disagrees;
  ClauseReading r = ClauseReading::plain;
  for (const llnounps* at = list; const auto* link = at->get_if<ll<nounp1, llnounps>>();
       at = &*link->rest) {
    const auto* n = link->item->get_if<nounp1_n>();
    const auto* rel = n ? n->attr->get_if<relcl_cd>() : nullptr;
    if (!rel) continue;
    for (const llsubclas* c = &*rel->clauses->list->chain;
         const auto* cl = c->get_if<ll<subcla1, llsubclas>>(); c = &*cl->rest) {
      const predp* clause_pred = nullptr;
      if (!clause_subject_may_be_verb(p, *cl->item, &clause_pred)) continue;
      const auto* sc = cl->item->get_if<subcla1_sc>();
      const auto* sc1 = cl->item->get_if<subcla1_sc1>();
      if (disagrees(p, sc ? *sc->subj : *sc1->subj, *clause_pred, false))
        return ClauseReading::clause_disagrees;
      r = ClauseReading::subject_may_be_verb;
    }
  }
  return r;
}

// The first split of `reading` that `accept` turns into a sentence (accept
// takes the subject only where it gives one). A split whose relative clause
// may have misread a verb as a noun gives way to a later split that reads
// the clause another way: one that agrees, and after a clause whose subject
// disagreed with its verb, one whose clause takes that word as its verb
// ("the girl who dances likes cats", "the boy who plays games sleeps"). A
// split whose clause took the predicate comes after every other.
template <class Reading, class Accept>
std::optional<std::pair<Toks, sent>> first_split(Parse& p, Toks t, Reading reading, Accept accept) {
  std::optional<std::pair<Toks, sent>> got;
  bool pass_over_misread = true;
  bool pass_over_took = true;
  for (;;) {
    ClauseReading misread = ClauseReading::plain;
    bool took = false;
    reading(p, t, [&](Toks rest, const adv_m1& adv, subjp& subj, predp&& pred) {
      if (pass_over_took && clause_took_predicate(subj, pred)) {
        took = true;
        return false;
      }
      if (pass_over_misread) {
        const ClauseReading r = clause_reading(p, subj, pred);
        if (r == ClauseReading::main_disagrees || r == ClauseReading::clause_disagrees) {
          if (misread != ClauseReading::clause_disagrees) misread = r;
          return false;
        }
        if (misread != ClauseReading::plain &&
            (r == ClauseReading::none ||
             (misread == ClauseReading::clause_disagrees && r != ClauseReading::plain)))
          return false;
      }
      got = accept(rest, adv, subj, std::move(pred));
      return got.has_value();
    });
    if (got || !(misread != ClauseReading::plain || took)) return got;
    // Once more, taking the splits passed over for a misread verb, then
    // every split.
    if (misread != ClauseReading::plain && pass_over_misread) {
      pass_over_misread = false;
    } else {
      pass_over_took = false;
    }
  }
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
  auto each = [&](Toks rest, const adv_m1& adv, const subjp& subj, predp&& pred) {
    auto active = chk_pred_form_to_active(0, subjp(subj), std::move(pred));
    return k(rest, simple(adv, std::move(active->first), std::move(active->second),
                          senttype_s{make_senttype(rest)}));
  };
  if (reading1(p, t, each)) return true;
  // A time word first may be the clause's subject ("because [today is
  // Monday]").
  return s_start_adv(p, t).time_word && reading2(p, t, each);
}

}  // namespace kq::parser::synt
