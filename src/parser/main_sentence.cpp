// The main sentence rule: calls, yes/no questions, the wh-questions,
// "there is" (tried before the imperative), the imperative and the
// statement, in this fixed order. Each of cases 1 to 20 commits once all
// its steps (the end test last) have passed; case 21 passes on what the
// statement rule gives.

#include <utility>

#include "parser/csynt.h"
#include "parser/phrase.h"
#include "parser/pred_form.h"
#include "parser/sentence.h"

namespace kq::parser::synt {

namespace {

using Found = std::optional<std::pair<Toks, sent>>;

// Runs `search` with `accept`, which keeps the first reading and stops it;
// then offers that reading alone. nullopt when the case found none.
template <class Search>
std::optional<bool> committed(Out<sent> k, Search search) {
  Found got;
  auto accept = [&](Toks rest, sent s) {
    got.emplace(rest, std::move(s));
    return true;
  };
  search(accept);
  if (!got) return std::nullopt;
  return k(got->first, std::move(got->second));
}

const adv_m1 kNoAdv{nil{}};

sent asked(const adv_m1& adv, subjp subj, predp pred, const char* code) {
  return sent_s{adv, std::move(subj), std::move(pred), senttype{senttype_q{code}}};
}

// n(ml(0, ll("", Item, n))).
nounp one_np(nounp1 item) {
  return nounp_n{nounps(0, llnounps{ll<nounp1, llnounps>("", std::move(item), llnounps{nil{}})})};
}
subjp one_subject(nounp1 item) { return subjp_s{one_np(std::move(item))}; }

// s(A, S, P, q("g")) with P one verb phrase: its parts, else nullptr.
struct YesNo {
  const sent_s* s;
  const verb_phrase* vp;
};
std::optional<YesNo> yes_no(const sent& s) {
  const auto* ss = s.get_if<sent_s>();
  if (!ss) return std::nullopt;
  const auto* q = ss->type->get_if<senttype_q>();
  if (!q || q->code != "g") return std::nullopt;
  const verb_phrase* vp = one_verb_phrase(*ss->pred);
  if (!vp) return std::nullopt;
  return YesNo{ss, vp};
}

// The plain noun phrase n(Det, Noun, Attr) of s_onenounp, else nullptr.
const nounp1_n* plain(const nounp1& np) { return np.get_if<nounp1_n>(); }

const std::string* word2(Toks t) { return t.size() > 1 ? word_at(t.subspan(1)) : nullptr; }

// The predicate as the question asks it: the verb phrase with one part changed.
template <class Change>
predp rebuilt(const verb_phrase& vp, Change change) {
  verb_phrase out = vp;
  change(out);
  return make_predicate(0, std::move(out));
}

// A modal's one infinitive ("can [swim]", "can [not swim]"): the verb phrase
// a question's asked modifier or phrase belongs to, else nullptr.
template <class VerbPhrase>
VerbPhrase* modal_infinitive(VerbPhrase& vp) {
  const auto* v = vp.verb->template get_if<words1_w>();
  if (!v || !v->cls.template is<lexicon::part_v>() || !is_modal_q(v->base)) return nullptr;
  auto* d = vp.dobj->template get_if<dirobj_d>();
  auto* list = d ? d->np->template get_if<nounp_n>() : nullptr;
  auto* link = list ? list->list->chain->template get_if<ll<nounp1, llnounps>>() : nullptr;
  if (!link || !link->rest->template is<nil>()) return nullptr;
  auto* item = &*link->item;
  if (auto* no = item->template get_if<nounp1_no>()) item = &*no->np;
  return item->template get_if<verb_phrase>();
}

// The verb phrase that "where", "when", "how" and an asked phrase with a
// preposition ask about: after a modal its infinitive ("where can John
// swim?" asks where John swims), else the phrase itself.
const verb_phrase& asked_verb(const verb_phrase& vp) {
  const verb_phrase* inf = modal_infinitive(vp);
  return inf ? *inf : vp;
}

// `rebuilt` with the change made to the asked verb phrase.
template <class Change>
predp rebuilt_asked(const verb_phrase& vp, Change change) {
  return rebuilt(vp, [&](verb_phrase& out) {
    verb_phrase* inf = modal_infinitive(out);
    change(inf ? *inf : out);
  });
}

// "do", a modal or "will": the verbs a question puts before its subject.
bool stands_before_subject(std::string_view base) {
  return base == "do" || base == "will" || is_modal(base);
}

// A form of "do", of a modal or of "will" whose object is one noun phrase of
// a word that is also a verb after determiners that are proper names or
// nouns only ("does [JOHN need]", "does [the dog bite]", "can [JOHN buy]"):
// nullopt for another predicate, else whether a noun is among the
// determiners.
std::optional<bool> do_with_determiners_before_verb(const Grammar& g, const predp& pred) {
  const verb_phrase* vp = one_verb_phrase(pred);
  if (!vp) return std::nullopt;
  const auto* v = vp->verb->get_if<words1_w>();
  if (!v || !stands_before_subject(v->base) || !v->cls.is<lexicon::part_v>()) return std::nullopt;
  const auto* d = vp->dobj->get_if<dirobj_d>();
  const auto* list = d ? d->np->get_if<nounp_n>() : nullptr;
  const auto* cell = list ? list->list->chain->get_if<ll<nounp1, llnounps>>() : nullptr;
  if (!cell || !cell->rest->is<nil>()) return std::nullopt;
  const auto* n = cell->item->get_if<nounp1_n>();
  const auto* noun = n ? n->noun->get_if<words1_w>() : nullptr;
  const auto* det = n ? n->det->get_if<determ_d>() : nullptr;
  if (!noun || !det || !is_verb(g, noun->form)) return std::nullopt;
  std::optional<bool> nouns;
  for (const lldeterms* at = &*det->list->chain;
       const auto* link = at->get_if<ll<determ1, lldeterms>>(); at = &*link->rest) {
    const auto* d1 = link->item->get_if<determ1_d1>();
    if (!d1) return std::nullopt;
    const auto* w = d1->word->get_if<words1_w>();
    // The name as it is, or read as an expression; or a noun.
    const bool is_noun = w && w->cls.is<lexicon::part_n>();
    if (!is_noun && !d1->word->is<words1_p>() && !d1->word->is<words1_e>()) return std::nullopt;
    nouns = nouns.value_or(false) || is_noun;
  }
  return nouns;
}

// A proper name read so ("did [JOHN see]"): in a question the name is the
// subject of that verb, which the object cases read.
bool do_with_name_before_verb(const Grammar& g, const predp& pred) {
  return do_with_determiners_before_verb(g, pred) == false;
}

// A noun read so ("does [the dog bite]"): the noun is the subject of that
// verb where a later case reads it so.
bool do_with_noun_before_verb(const Grammar& g, const predp& pred) {
  return do_with_determiners_before_verb(g, pred) == true;
}

// The first word of a relative clause after its pronoun: its subject's
// determiner or noun, or its verb when the pronoun is the subject.
const words1_w* clause_first_word(const subcla1& clause) {
  const subjp* subj = nullptr;
  const predp* pred = nullptr;
  if (const auto* sc = clause.get_if<subcla1_sc>()) {
    subj = &*sc->subj;
    pred = &*sc->pred;
  } else if (const auto* sc1 = clause.get_if<subcla1_sc1>()) {
    subj = &*sc1->subj;
    pred = &*sc1->pred;
  }
  if (!subj) return nullptr;
  if (subj->is<nil>()) {
    const verb_phrase* vp = one_verb_phrase(*pred);
    return vp ? vp->verb->get_if<words1_w>() : nullptr;
  }
  const auto* s = subj->get_if<subjp_s>();
  const auto* list = s ? s->np->get_if<nounp_n>() : nullptr;
  const auto* cell = list ? list->list->chain->get_if<ll<nounp1, llnounps>>() : nullptr;
  const auto* n = cell ? cell->item->get_if<nounp1_n>() : nullptr;
  if (!n) return nullptr;
  if (n->det->is<nil>()) return n->noun->get_if<words1_w>();
  const auto* det = n->det->get_if<determ_d>();
  const auto* first = det ? det->list->chain->get_if<ll<determ1, lldeterms>>() : nullptr;
  const auto* d1 = first ? first->item->get_if<determ1_d1>() : nullptr;
  return d1 ? d1->word->get_if<words1_w>() : nullptr;
}

// Whether the form of "do" agrees with the noun phrase as its subject:
// "does" with one name or singular noun, "do" with any other, "did" with all.
bool do_agrees_with(const words1_w& verb, const nounps& list) {
  if (verb.form_no != 1 && verb.form_no != 5) return true;
  const auto* cell = list.chain->get_if<ll<nounp1, llnounps>>();
  const auto* n = cell && cell->rest->is<nil>() ? cell->item->get_if<nounp1_n>() : nullptr;
  const auto* noun = n ? n->noun->get_if<words1_w>() : nullptr;
  const bool singular = n && (n->noun->is<words1_p>() ||
                              (noun && noun->cls.is<lexicon::part_n>() && noun->form_no == 1));
  return singular == (verb.form_no == 5);
}

// A form of "do" whose object has a relative clause (on the noun or on the
// verb) opened by a word that is also a verb ("does [the boy who runs eat]",
// "does [the dog that barks bite]"): that word is the clause's verb and the
// verb after it the question's, which the later cases read, when "do"
// agrees with the object as their subject ("how many men do [the work that
// cooks do]" keeps the subject asked).
bool do_with_clause_before_verb(const Grammar& g, const predp& pred) {
  const verb_phrase* vp = one_verb_phrase(pred);
  if (!vp) return false;
  const auto* v = vp->verb->get_if<words1_w>();
  if (!v || v->base != "do" || !v->cls.is<lexicon::part_v>()) return false;
  const auto* obj = vp->dobj->get_if<dirobj_d>();
  const auto* objs = obj ? obj->np->get_if<nounp_n>() : nullptr;
  if (!objs || !do_agrees_with(*v, *objs->list)) return false;
  auto opened_by_verb = [&](const subcla1& clause) {
    const words1_w* w = clause_first_word(clause);
    return w && is_verb(g, w->form);
  };
  if (const auto* mods = vp->mods->get_if<adv_m_a>()) {
    for (const lladv_ms* at = &*mods->list->chain;
         const auto* link = at->get_if<ll<adv_m1, lladv_ms>>(); at = &*link->rest) {
      const auto* a = link->item->get_if<adv_m1_a>();
      const auto* ca = a ? a->content->get_if<a_m_ca>() : nullptr;
      if (ca && opened_by_verb(*ca->clause)) return true;
    }
  }
  return any_phrase(*obj->np, [&](const nounp1_n& n) {
    const auto* rel = n.attr->get_if<relcl_cd>();
    if (!rel) return false;
    for (const llsubclas* c = &*rel->clauses->list->chain;
         const auto* cl = c->get_if<ll<subcla1, llsubclas>>(); c = &*cl->rest) {
      if (opened_by_verb(*cl->item)) return true;
    }
    return false;
  });
}

// A word that a question puts before its subject: a form of "do", a modal
// or "will".
bool before_subject_word(const Grammar& g, const words1& w) {
  const auto* v = w.get_if<words1_w>();
  if (!v) return false;
  if (v->cls.is<lexicon::part_v>()) return stands_before_subject(v->base);
  return is_do(g, v->form) || v->form == "will" || is_modal(v->form);
}

// A form of "do", a modal or "will" with one noun phrase as its object and
// after it an adverb that is also a verb's base form ("what does [MARY]
// clean", "what must [ELLA] clean"), or the same words with the form of
// "do" read as the phrase's determiner ("what room [does MARY] clean"):
// the word is the verb of a question whose subject is the phrase, which
// the object cases read.
bool do_with_adverb_for_verb(const Grammar& g, const predp& pred) {
  const verb_phrase* vp = one_verb_phrase(pred);
  if (!vp) return false;
  const auto* d = vp->dobj->get_if<dirobj_d>();
  const auto* list = d ? d->np->get_if<nounp_n>() : nullptr;
  const auto* cell = list ? list->list->chain->get_if<ll<nounp1, llnounps>>() : nullptr;
  const auto* n = cell && cell->rest->is<nil>() ? cell->item->get_if<nounp1_n>() : nullptr;
  if (!n) return false;
  bool before_subject = before_subject_word(g, *vp->verb);
  if (const auto* det = n->det->get_if<determ_d>(); det && !before_subject) {
    const auto* link = det->list->chain->get_if<ll<determ1, lldeterms>>();
    const auto* d1 = link && link->rest->is<nil>() ? link->item->get_if<determ1_d1>() : nullptr;
    before_subject = d1 && before_subject_word(g, *d1->word);
  }
  if (!before_subject) return false;
  // The first modifier after the object, of manner or of the others.
  const adv_m* after = &*vp->manner;
  if (after->is<nil>() && vp->iobj->is<nil>()) after = &*vp->mods;
  const auto* mods = after->get_if<adv_m_a>();
  const auto* first = mods ? mods->list->chain->get_if<ll<adv_m1, lladv_ms>>() : nullptr;
  const auto* a = first ? first->item->get_if<adv_m1_a>() : nullptr;
  const auto* adv = a ? a->content->get_if<a_m_a>() : nullptr;
  const auto* w = adv ? adv->word->get_if<words1_w>() : nullptr;
  return w && verb_form(g, w->form, 1);
}

// Cases 4 to 6 pass over a reading do_with_clause_before_verb,
// do_with_noun_before_verb or do_with_adverb_for_verb finds while `skip` is
// set, and note that they did in `skipped`: such a reading is taken only
// when no other case reads the question.
struct ClauseVerb {
  bool skip = true;
  bool skipped = false;
  bool passes_over(const Grammar& g, const predp& pred) {
    if (!skip || !(do_with_clause_before_verb(g, pred) || do_with_noun_before_verb(g, pred) ||
                   do_with_adverb_for_verb(g, pred)))
      return false;
    skipped = true;
    return true;
  }
};

// ---- cases 4 to 8: subject and predicate asked ------------------------------

std::optional<bool> subject_asked(Grammar& g, Toks t, Out<sent> k, ClauseVerb& cv) {
  const std::string* w = word_at(t);
  if (!w || !has_who_what(g, *w)) return std::nullopt;
  const subjp q{named{upper_first(*w)}};
  // "who" and "what" take the verb of a singular subject.
  if (t.size() > 1) g.verb_after_singular = &t[1];
  return committed(k, [&](auto accept) {
    s_predp(g, t.subspan(1), [&](Toks rest, const predp& pred) {
      if (!tom(rest) || do_with_name_before_verb(g, pred) || cv.passes_over(g, pred)) return false;
      auto active = chk_pred_form_to_active(0, q, pred);
      return accept(rest, asked(kNoAdv, active->first, active->second, "sp"));
    });
  });
}

std::optional<bool> subject_determiner_asked(Grammar& g, Toks t, Out<sent> k, ClauseVerb& cv) {
  if (!word_is(t, "what") || t.size() < 2) return std::nullopt;
  auto noun = is_noun(g, t[1]);
  if (!noun) return std::nullopt;
  const subjp subj = one_subject(nounp1_n{determ{named{"Determ"}}, *noun, relcl{nil{}}});
  return committed(k, [&](auto accept) {
    s_predp(g, t.subspan(2), [&](Toks rest, const predp& pred) {
      if (!tom(rest) || do_with_name_before_verb(g, pred) || cv.passes_over(g, pred)) return false;
      auto active = chk_pred_form_to_active(0, subj, pred);
      return accept(rest, asked(kNoAdv, active->first, active->second, "sd"));
    });
  });
}

std::optional<bool> subject_amount_asked(Grammar& g, Toks t, Out<sent> k, ClauseVerb& cv) {
  const std::string* w2 = word2(t);
  if (!word_is(t, "how") || !w2 || !is_many_much(g, *w2)) return std::nullopt;
  const std::string q = upper_first(*w2);
  return committed(k, [&](auto accept) {
    s_onenounp(g, 0, t.subspan(2), [&](Toks r1, const nounp1& np) {
      const auto* n = plain(np);
      if (!n) return false;
      auto det = set_det(q, *n->det);
      if (!det) return false;
      const subjp subj = one_subject(nounp1_n{*det, *n->noun, *n->attr});
      return s_predp(g, r1, [&](Toks rest, const predp& pred) {
        if (!tom(rest) || do_with_name_before_verb(g, pred) || cv.passes_over(g, pred)) return false;
        auto active = chk_pred_form_to_active(0, subj, pred);
        return accept(rest, asked(kNoAdv, active->first, active->second, "sa"));
      });
    });
  });
}

// "what" + a form of "do" (name: the do word) or "will" (name "Will").
std::optional<bool> predicate_asked(Grammar& g, Toks t, Out<sent> k) {
  const std::string* w2 = word2(t);
  if (!word_is(t, "what") || !w2) return std::nullopt;
  std::string name;
  if (*w2 == "will") {
    name = "Will";
  } else if (is_do(g, *w2)) {
    name = upper_first(*w2);
  } else {
    return std::nullopt;
  }
  return committed(k, [&](auto accept) {
    s_subjp(g, t.subspan(2), [&](Toks r1, const subjp& subj) {
      const std::string* w3 = word_at(r1);
      if (!w3 || !is_do(g, *w3)) return false;
      return s_predp(g, r1, [&](Toks rest, const predp& pred) {
        if (!tom(rest)) return false;
        auto named_pred = set_predp(name, pred);
        return named_pred && accept(rest, asked(kNoAdv, subj, *named_pred, "pp"));
      });
    });
  });
}

// ---- cases 9 to 18: objects, determiners, amounts, manner, time, place -----

// Each yes/no reading (wh flag 1) of `t` whose predicate is one verb phrase.
template <class Each>
void yes_no_readings(Grammar& g, Toks t, Each each) {
  s_gen_q(g, 1, t, [&](Toks rest, const sent& s) {
    auto q = yes_no(s);
    return q && each(rest, *q);
  });
}

std::optional<bool> object_asked(Grammar& g, Toks t, Out<sent> k) {
  const std::string* w = word_at(t);
  if (!w || !has_what_whom(g, *w)) return std::nullopt;
  const std::string q = upper_first(*w);
  return committed(k, [&](auto accept) {
    yes_no_readings(g, t.subspan(1), [&](Toks rest, const YesNo& yn) {
      if (!yn.s->adv->is<nil>()) return false;
      auto obj = set_modal_dirobj(g, *yn.vp->verb, q, *yn.vp->dobj);
      if (!obj) return false;
      auto end = s_q_do(g, rest, *yn.vp->verb);
      if (!end) return false;
      return accept(*end, asked(kNoAdv, *yn.s->subj,
                                rebuilt(*yn.vp, [&](verb_phrase& v) { v.dobj = *obj; }), "do"));
    });
  });
}

// The verb phrase with `obj` as its direct object: in the phrase itself when
// it has none, else, after a question modal, in its one infinitive phrase
// when that has none ("what book can John read?", "how many apples can John
// buy?"); nullopt otherwise.
std::optional<verb_phrase> with_object(const verb_phrase& vp, const dirobj& obj) {
  verb_phrase out = vp;
  if (vp.dobj->is<nil>()) {
    out.dobj = obj;
    return out;
  }
  const auto base = word_str(*vp.verb);
  if (!base || !is_modal_q(*base)) return std::nullopt;
  auto* d = out.dobj->get_if<dirobj_d>();
  auto* list = d ? d->np->get_if<nounp_n>() : nullptr;
  auto* link = list ? list->list->chain->get_if<ll<nounp1, llnounps>>() : nullptr;
  auto* inf = link && link->rest->is<nil>() ? link->item->get_if<verb_phrase>() : nullptr;
  if (!inf || !inf->dobj->is<nil>()) return std::nullopt;
  inf->dobj = obj;
  return out;
}

std::optional<bool> object_determiner_asked(Grammar& g, Toks t, Out<sent> k) {
  if (!word_is(t, "what") || t.size() < 2) return std::nullopt;
  auto noun = is_noun(g, t[1]);
  if (!noun) return std::nullopt;
  const dirobj obj{dirobj_d{one_np(nounp1_n{determ{named{"Determ"}}, *noun, relcl{nil{}}})}};
  return committed(k, [&](auto accept) {
    yes_no_readings(g, t.subspan(2), [&](Toks rest, const YesNo& yn) {
      auto vp = with_object(*yn.vp, obj);
      if (!vp) return false;
      auto end = s_q_do(g, rest, *yn.vp->verb);
      if (!end) return false;
      return accept(*end, asked(*yn.s->adv, *yn.s->subj, make_predicate(0, std::move(*vp)), "dod"));
    });
  });
}

std::optional<bool> object_amount_asked(Grammar& g, Toks t, Out<sent> k) {
  const std::string* w2 = word2(t);
  if (!word_is(t, "how") || !w2 || !is_many_much(g, *w2)) return std::nullopt;
  const std::string q = upper_first(*w2);
  return committed(k, [&](auto accept) {
    s_onenounp(g, 0, t.subspan(2), [&](Toks r1, const nounp1& np) {
      const auto* n = plain(np);
      if (!n) return false;
      auto det = set_det(q, *n->det);
      if (!det) return false;
      const dirobj obj{dirobj_d{one_np(nounp1_n{*det, *n->noun, *n->attr})}};
      bool stop = false;
      yes_no_readings(g, r1, [&](Toks rest, const YesNo& yn) {
        if (!tom(rest)) return false;
        auto vp = with_object(*yn.vp, obj);
        if (!vp) return false;
        stop = accept(rest, asked(*yn.s->adv, *yn.s->subj, make_predicate(0, std::move(*vp)), "doa"));
        return stop;
      });
      return stop;
    });
  });
}

// The last word before the end mark is a preposition.
bool ends_in_preposition(const Grammar& g, Toks t) {
  std::size_t n = t.size();
  if (n == 0 || !t[n - 1].is<lexicon::onetok_questionmark>()) return false;
  const std::string* w = n >= 2 ? word_at(t.subspan(n - 2)) : nullptr;
  return w && has_prep(g, *w);
}

// The asked phrase Prep + the placeholder "Nounp1", in the slot a statement
// gives that phrase: a preposition of place, direction or time makes a
// modifier of its kind, put in front of the question's own modifiers; any
// other the named indirect object. So only phrases with that preposition
// answer.
std::optional<verb_phrase> with_asked_phrase(const Parse& p, const std::string& q, const std::string& prep,
                                         const verb_phrase& vp) {
  const nounp placeholder = one_np(nounp1{named{"Nounp1"}});
  verb_phrase out = vp;
  if (auto kind = select_am_type(p, prep, "")) {
    adv_m1 item{adv_m1_a{a_m{prep_phrase{prep, placeholder}}, *kind}};
    if (vp.mods->is<nil>()) {
      out.mods = adv_m{adv_m_a{adv_ms(0, lladv_ms{ll<adv_m1, lladv_ms>("", std::move(item), lladv_ms{nil{}})})}};
      return out;
    }
    const auto* a = vp.mods->get_if<adv_m_a>();
    if (!a) return std::nullopt;
    out.mods = adv_m{adv_m_a{adv_ms(a->list->or_flag, lladv_ms{ll<adv_m1, lladv_ms>(
                                                           "", std::move(item), *a->list->chain)})}};
    return out;
  }
  prepp1 asked_pp{prepp1_fp{"Prepp1", prepp1{prepp1_p{prep, placeholder}}}};
  out.iobj = indirobj{indirobj_fi{q, prepp(0, llprepp{ll<prepp1, llprepp>("", asked_pp, llprepp{nil{}})})}};
  return out;
}

// with_asked_phrase on the asked verb phrase, in the predicate's phrase.
std::optional<verb_phrase> with_asked_phrase_in(const Parse& p, const std::string& q,
                                                const std::string& prep, const verb_phrase& vp) {
  const verb_phrase* inf = modal_infinitive(vp);
  if (!inf) return with_asked_phrase(p, q, prep, vp);
  auto with = with_asked_phrase(p, q, prep, *inf);
  if (!with) return std::nullopt;
  verb_phrase out = vp;
  *modal_infinitive(out) = std::move(*with);
  return out;
}

std::optional<bool> indirect_asked(Grammar& g, Toks t, Out<sent> k) {
  const std::string* w = word_at(t);
  const std::string* w2 = word2(t);
  if (!w || !w2 || !has_prep(g, *w) || !has_what_whom(g, *w2)) return std::nullopt;
  const std::string q = upper_first(*w2);
  return committed(k, [&](auto accept) {
    s_gen_q(g, 1, t.subspan(2), [&](Toks rest, const sent& s) {
      const auto* ss = s.get_if<sent_s>();
      const auto* type = ss ? ss->type->get_if<senttype_q>() : nullptr;
      if (!type || type->code != "g" || !tom(rest)) return false;
      auto [subj, pred] = chk_pred_form2(*w, q, *ss->subj, *ss->pred);
      // The agent asked, or a predicate that has an indirect object already:
      // the yes/no question's predicate as it is.
      int or_flag = 0;
      const verb_phrase* vp = one_verb_phrase(pred, &or_flag);
      if (subj.is<named>() || !vp || !asked_verb(*vp).iobj->is<nil>())
        return accept(rest, asked(*ss->adv, subj, pred, "io"));
      auto with = with_asked_phrase_in(g, q, *w, *vp);
      if (!with) return false;
      return accept(rest, asked(*ss->adv, subj, make_predicate(or_flag, std::move(*with)), "io"));
    });
  });
}

// A stranded preposition ("whom does John give a book to?"): the asked
// phrase keeps its preposition, so that only phrases with it answer. After a
// passive verb, "by" asks for the agent, the subject of the stored active
// form ("whom was the book written by?").
std::optional<bool> indirect_asked_last(Grammar& g, Toks t, Out<sent> k) {
  const std::string* w = word_at(t);
  if (!w || !has_what_whom(g, *w)) return std::nullopt;
  const std::string q = upper_first(*w);
  // Before a final preposition the question is read up to it, so that the
  // word is not taken as an adverb of the verb.
  Toks q_tokens = t.subspan(1);
  if (ends_in_preposition(g, t)) q_tokens = t.subspan(1, t.size() - 3);
  return committed(k, [&](auto accept) {
    s_gen_q1(g, q_tokens, [&](Toks r1, const sent& s) {
      auto yn = yes_no(s);
      if (!yn || !yn.value().vp->iobj->is<nil>()) return false;
      r1 = t.subspan(static_cast<std::size_t>(r1.data() - t.data()));
      const std::string* prep = word_at(r1);
      if (!prep || !has_prep(g, *prep)) return false;
      Toks rest = r1.subspan(1);
      if (!tom(rest)) return false;
      auto [subj, pred] = chk_pred_form2(*prep, q, *yn->s->subj, *yn->s->pred);
      if (subj.is<named>()) return accept(rest, asked(*yn->s->adv, subj, pred, "io"));
      auto vp = with_asked_phrase(g, q, *prep, *yn->vp);
      if (!vp) return false;
      return accept(rest, asked(*yn->s->adv, *yn->s->subj, make_predicate(0, std::move(*vp)), "io"));
    });
  });
}

indirobj one_prep_phrase(const std::string& prep, nounp1 np) {
  prepp1 pp{prepp1_p{prep, one_np(std::move(np))}};
  return indirobj_i{prepp(0, llprepp{ll<prepp1, llprepp>("", std::move(pp), llprepp{nil{}})})};
}

std::optional<bool> indirect_determiner_asked(Grammar& g, Toks t, Out<sent> k) {
  const std::string* w = word_at(t);
  if (!w || t.size() < 3 || !has_prep(g, *w) || !word_is(t.subspan(1), "what")) return std::nullopt;
  auto noun = is_noun(g, t[2]);
  if (!noun) return std::nullopt;
  const indirobj io = one_prep_phrase(*w, nounp1_n{determ{named{"Determ"}}, *noun, relcl{nil{}}});
  return committed(k, [&](auto accept) {
    yes_no_readings(g, t.subspan(3), [&](Toks rest, const YesNo& yn) {
      if (!asked_verb(*yn.vp).iobj->is<nil>() || !tom(rest)) return false;
      return accept(rest, asked(*yn.s->adv, *yn.s->subj,
                                rebuilt_asked(*yn.vp, [&](verb_phrase& v) { v.iobj = io; }), "iod"));
    });
  });
}

std::optional<bool> indirect_amount_asked(Grammar& g, Toks t, Out<sent> k) {
  const std::string* w = word_at(t);
  if (!w || t.size() < 3 || !has_prep(g, *w) || !word_is(t.subspan(1), "how")) return std::nullopt;
  const std::string* w3 = word_at(t.subspan(2));
  if (!w3 || !is_many_much(g, *w3)) return std::nullopt;
  const std::string q = upper_first(*w3);
  return committed(k, [&](auto accept) {
    s_onenounp(g, 0, t.subspan(3), [&](Toks r1, const nounp1& np) {
      const auto* n = plain(np);
      if (!n) return false;
      auto det = set_det(q, *n->det);
      if (!det) return false;
      const indirobj io = one_prep_phrase(*w, nounp1_n{*det, *n->noun, *n->attr});
      bool stop = false;
      yes_no_readings(g, r1, [&](Toks rest, const YesNo& yn) {
        if (!asked_verb(*yn.vp).iobj->is<nil>() || !tom(rest)) return false;
        stop = accept(rest, asked(*yn.s->adv, *yn.s->subj,
                                  rebuilt_asked(*yn.vp, [&](verb_phrase& v) { v.iobj = io; }), "ioa"));
        return stop;
      });
      return stop;
    });
  });
}

std::optional<bool> manner_asked(Grammar& g, Toks t, Out<sent> k) {
  if (!word_is(t, "how")) return std::nullopt;
  return committed(k, [&](auto accept) {
    yes_no_readings(g, t.subspan(1), [&](Toks rest, const YesNo& yn) {
      if (!asked_verb(*yn.vp).manner->is<nil>() || !tom(rest)) return false;
      return accept(rest, asked(*yn.s->adv, *yn.s->subj,
                                rebuilt_asked(*yn.vp, [&](verb_phrase& v) { v.manner = adv_m{named{"Advm"}}; }),
                                "amm"));
    });
  });
}

// "when" (kind "t", q("amt")) and "where" (kind "p", q("amp")).
std::optional<bool> time_place_asked(Grammar& g, Toks t, Out<sent> k, const char* word,
                                     const char* kind, const char* code) {
  if (!word_is(t, word)) return std::nullopt;
  return committed(k, [&](auto accept) {
    yes_no_readings(g, t.subspan(1), [&](Toks rest, const YesNo& yn) {
      if (!tom(rest)) return false;
      auto mods = set_am(kind, *asked_verb(*yn.vp).mods);
      if (!mods) return false;
      return accept(rest, asked(*yn.s->adv, *yn.s->subj,
                                rebuilt_asked(*yn.vp, [&](verb_phrase& v) { v.mods = *mods; }), code));
    });
  });
}

// ---- cases 19 and 20 ----------------------------------------------------------

// The subject rule offers n (nothing read) unless a named subject token
// gave its only reading.
bool subject_may_be_empty(Parse& p, Toks t) {
  const std::string* name = named_at(t, "sp");
  if (!name) return true;
  return !s_fsubjp(p, *name, t.subspan(1), [](Toks, const subjp&) { return true; });
}

// A verb form with the third-person -s, a past or a participle (of "be"
// also "am", "are", "was", "were"): form numbers 2 to 9.
bool inflected_verb(const words1& verb) {
  const auto* w = verb.get_if<words1_w>();
  if (!w || !w->cls.is<lexicon::part_v>()) return false;
  const int form = w->form_no & ~kPassive;
  return form >= 2 && form <= 9;
}

bool any_inflected_verb(const verbp1& item) {
  if (const auto* vp = item.get_if<verb_phrase>()) return inflected_verb(*vp->verb);
  if (const auto* no = item.get_if<verbp1_no>()) return any_inflected_verb(*no->vp);
  if (const auto* f = item.get_if<verbp1_fvp>()) return any_inflected_verb(*f->vp);
  return false;
}

// A command's verbs are base forms: "dogs bark." is no command of the verb
// "dog" but a statement.
bool command_verbs(const predp& pred) {
  const verbp* v = nullptr;
  if (const auto* p = pred.get_if<predp_p>()) v = &*p->vp;
  if (const auto* fp = pred.get_if<predp_fp>()) v = &*fp->vp;
  const verbps* list = nullptr;
  if (v) {
    if (const auto* vp = v->get_if<verbp_vp>()) list = &*vp->list;
    if (const auto* fvp = v->get_if<verbp_fvp>()) list = &*fvp->list;
  }
  if (!list) return true;
  for (const llverbps* at = &*list->chain;
       const auto* link = at->get_if<ll<verbp1, llverbps>>(); at = &*link->rest) {
    if (any_inflected_verb(*link->item)) return false;
  }
  return true;
}

// A statement whose subject read nothing ("sings.", "opened the door.")
// is a command whose verb is no base form, not a fact: it is not stored. A
// passive turned active ("was bought by John.") has its subject from the
// "by" phrase or the object.
bool read_subject(const sent& s) {
  const auto* st = s.get_if<sent_s>();
  if (!st || !st->subj->is<nil>()) return true;
  const verb_phrase* vp = one_verb_phrase(*st->pred);
  const auto* w = vp ? vp->verb->get_if<words1_w>() : nullptr;
  return w && (w->form_no & kPassive);
}

// A first word that is both a plural noun and a verb's base form ("people
// drive cars.", "fish swim."): the statement about the plural, where its
// verb agrees, comes before the command of that verb.
std::optional<bool> plural_statement(Grammar& g, Toks t, Out<sent> k) {
  const std::string* w = word_at(t);
  if (!w || !verb_form(g, *w, 1) ||
      !lexicon::tw_find(g.words(), *w, [](const lexicon::tw& e) {
        return e.cls.is<lexicon::part_n>() && e.form_no == 2;
      }))
    return std::nullopt;
  return committed(k, [&](auto accept) {
    s_stat(g, t, [&](Toks rest, sent&& s) {
      return read_subject(s) && told_of_plural_subject(s) && accept(rest, std::move(s));
    });
  });
}

std::optional<bool> imperative(Grammar& g, Toks t, Out<sent> k) {
  if (!subject_may_be_empty(g, t)) return std::nullopt;
  return committed(k, [&](auto accept) {
    s_predp(g, t, [&](Toks rest, const predp& pred) {
      return tom(rest) && command_verbs(pred) &&
             accept(rest, sent{sent_s{kNoAdv, subjp{nil{}}, pred, senttype{senttype_o{}}}});
    });
  });
}

std::optional<bool> there_is(Grammar& g, Toks t, Out<sent> k) {
  std::optional<std::pair<Toks, words1>> be;
  s_there_is(g, t, [&](Toks rest, const words1& slot) {
    be.emplace(rest, slot);
    return true;
  });
  if (!be) return std::nullopt;
  return committed(k, [&](auto accept) {
    s_there_is_clause(
        g, be->second, false, be->first, [&](Toks rest, const subjp& subj, const predp& pred) {
          if (!tom(rest)) return false;
          return accept(
              rest, sent{sent_s{kNoAdv, subj, pred, senttype{senttype_s{make_senttype(rest)}}}});
        });
  });
}

}  // namespace

bool s_sentence(Grammar& g, Toks t, Out<sent> k) {
  Enter e(g);
  if (!t.empty()) {
    if (const auto* fn = t.front().get_if<lexicon::onetok_fun>())
      return k(t.subspan(1), sent{sent_fun{fn->name, fn->args}});
    if (const auto* pr = t.front().get_if<lexicon::onetok_pred>())
      return k(t.subspan(1), sent{sent_pred{pr->name, pr->args}});
  }
  if (auto r = committed(k, [&](auto accept) {
        s_gen_q(g, 0, t, [&](Toks rest, const sent& s) { return accept(rest, s); });
      }))
    return *r;
  using SubjectCase = std::optional<bool> (*)(Grammar&, Toks, Out<sent>, ClauseVerb&);
  static constexpr SubjectCase kSubjectCases[] = {
      subject_asked, subject_determiner_asked, subject_amount_asked,
  };
  using Case = std::optional<bool> (*)(Grammar&, Toks, Out<sent>);
  static constexpr Case kCases[] = {
      predicate_asked,        object_asked,             object_determiner_asked,
      object_amount_asked,    indirect_asked,           indirect_asked_last,
      indirect_determiner_asked, indirect_amount_asked, manner_asked,
  };
  // A question that ends in a preposition ("whom did John sit near?", "what
  // does John live in?") asks for that preposition's phrase before the
  // subject and object cases can take the words as adverbs.
  if (ends_in_preposition(g, t))
    if (auto r = indirect_asked_last(g, t, k)) return *r;
  ClauseVerb cv;
  for (SubjectCase c : kSubjectCases)
    if (auto r = c(g, t, k, cv)) return *r;
  for (Case c : kCases)
    if (auto r = c(g, t, k)) return *r;
  if (auto r = time_place_asked(g, t, k, "when", "t", "amt")) return *r;
  if (auto r = time_place_asked(g, t, k, "where", "p", "amp")) return *r;
  if (cv.skipped) {
    cv.skip = false;
    for (SubjectCase c : kSubjectCases)
      if (auto r = c(g, t, k, cv)) return *r;
  }
  // A clause opened by "there" and a form of "be" reads as "there is" first:
  // taken as an imperative it would make "there" a modifier of "is".
  if (auto r = there_is(g, t, k)) return *r;
  if (auto r = plural_statement(g, t, k)) return *r;
  if (auto r = imperative(g, t, k)) return *r;
  return s_stat(g, t, [&](Toks rest, sent&& s) { return read_subject(s) && k(rest, std::move(s)); });
}

bool s_sentence3(Grammar& g, Toks t, Out<sent> k) { return s_sentence(g, t, k); }

}  // namespace kq::parser::synt
