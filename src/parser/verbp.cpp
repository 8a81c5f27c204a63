// Verb phrases and their lists, the subject and predicate phrases, the verb
// with its tense and voice, and the expression entries.

#include "parser/lists.h"
#include "parser/phrase.h"

namespace kq::parser {

using namespace lexicon;
using detail::list1;
using detail::list2;
using detail::ListShape;

namespace {

constexpr ListShape kVerbList{false, false};
const std::string kVerbpEmpty;

// Some item of the modifier list is a phrase of a preposition.
bool holds_prep_phrase(const adv_m& m) {
  const auto* list = m.get_if<adv_m_a>();
  if (!list) return false;
  for (const lladv_ms* at = &*list->list->chain;
       const auto* link = at->get_if<ll<adv_m1, lladv_ms>>(); at = &*link->rest) {
    const auto* a = link->item->get_if<adv_m1_a>();
    if (a && a->content->is<a_m_p>()) return true;
  }
  return false;
}

// A passive verb with a phrase of a preposition in its manner ("was
// destroyed by fire"): the phrase is the agent, never the manner.
bool passive_with_manner_phrase(const words1& verb, const adv_m& manner) {
  const auto* w = verb.get_if<words1_w>();
  return w && (w->form_no & kPassive) != 0 && holds_prep_phrase(manner);
}

// p(vp(ml(0, ll("", vp(...), n)))): a predicate of one verb phrase.
predp one_vp_predicate(const verb_phrase& vp) {
  return predp{predp_p{verbp{verbp_vp{verbps(0, llverbps{ll<verbp1, llverbps>(kVerbpEmpty, verbp1{vp},
                                                                                llverbps{nil{}})})}}}};
}

}  // namespace

// ---- subject and predicate ------------------------------------------------------

bool s_subjp(Parse& p, Toks t, Out<subjp> k) {
  Enter e(p);
  if (const std::string* name = named_at(t, "sp")) {
    auto got = first_reading<subjp>([&](Out<subjp> o) { return s_fsubjp(p, *name, t.subspan(1), o); });
    if (got) return k(got->first, std::move(got->second));
  }
  if (s_nounp_s(p, t, [&](Toks r, nounp&& np) { return k(r, subjp{subjp_s{std::move(np)}}); })) return true;
  return k(t, subjp{nil{}});
}

bool s_fsubjp(Parse& p, const std::string& name, Toks t, Out<subjp> k) {
  Enter e(p);
  if (at<onetok_lpar>(t)) {
    auto got = first_closed<nounps>([&](Out<nounps> o) { return s_nounp_s1(p, t.subspan(1), o); });
    return got && k(got->first, subjp{subjp_s{nounp{nounp_fn{name, std::move(got->second)}}}});
  }
  return k(t, subjp{subjp_s{nounp{named{name}}}});
}

bool s_predp(Parse& p, Toks t, Out<predp> k) {
  Enter e(p);
  if (const std::string* name = named_at(t, "pp")) {
    auto got = first_reading<predp>([&](Out<predp> o) { return s_fpredp(p, *name, t.subspan(1), o); });
    if (got) return k(got->first, std::move(got->second));
  }
  if (s_verbp(p, t, [&](Toks r, verbp&& vp) { return k(r, predp{predp_p{std::move(vp)}}); })) return true;
  return k(t, predp{nil{}});
}

bool s_fpredp(Parse& p, const std::string& name, Toks t, Out<predp> k) {
  Enter e(p);
  if (at<onetok_lpar>(t)) {
    auto got = first_closed<verbps>([&](Out<verbps> o) { return s_verbp1(p, t.subspan(1), o); });
    if (got) return k(got->first, predp{predp_p{verbp{verbp_fvp{name, std::move(got->second)}}}});
  }
  return k(t, predp{predp_p{verbp{named{name}}}});
}

bool s_pred(Parse& p, int inf, Toks t, Out<words1> k) {
  Enter e(p);
  if (const std::string* name = named_at(t, "p")) return k(t.subspan(1), words1{named{*name}});
  const std::string* w = word_at(t);
  if (!w) return false;
  auto verb = is_verb(p, *w);
  if (!verb) return false;
  // A base form does not agree with a third-person singular subject: the
  // past of another verb written the same agrees ("saw" of see, "found" of
  // find, "fell" of fall).
  if (verb->form_no == 1 && p.verb_after_singular == &t.front()) {
    if (auto past = verb_form(p, *w, 2)) verb = std::move(past);
  }
  auto done = chk_tense(p, inf, verb->base, *verb, t.subspan(1));
  return done && k(done->rest, std::move(done->slot));
}

bool s_there_is(Parse& p, Toks t, Out<words1> k) {
  Enter e(p);
  if (!word_is(t, "there")) return false;
  const std::string* w = word_at(t.subspan(1));
  if (!w) return false;
  auto be = is_be(p, *w);
  return be && k(t.subspan(2), words1{std::move(*be)});
}

bool s_predp_there_is(Parse& p, const words1& be, Toks t, Out<predp> k) {
  Enter e(p);
  return s_adv_mm(p, "", t, [&](Toks r1, const adv_m& mm) {
    return s_indirobj(p, r1, [&](Toks r2, const indirobj& io) {
      return s_adv_m(p, r2, [&](Toks r3, const adv_m& am) {
        return k(r3, one_vp_predicate(verb_phrase{be, dirobj{nil{}}, mm, io, am}));
      });
    });
  });
}

namespace {

// A noun phrase of the subject ends in a prepositional phrase.
bool subject_with_prep_phrase(const subjp& subj) {
  return any_subject_phrase(subj, [](const nounp1_n& n) { return n.attr->is<relcl_p>(); });
}

}  // namespace

bool s_there_is_clause(Parse& p, const words1& be, bool needs_subject, Toks t,
                       FnRef<bool(Toks, const subjp&, const predp&)> k) {
  Enter e(p);
  for (bool plain_subject : {true, false}) {
    if (s_subjp(p, t, [&](Toks r1, const subjp& subj) {
          if (needs_subject && subj.is<nil>()) return false;
          if (plain_subject == subject_with_prep_phrase(subj)) return false;
          return s_predp_there_is(
              p, be, r1, [&](Toks rest, const predp& pred) { return k(rest, subj, pred); });
        })) {
      return true;
    }
  }
  return false;
}

bool s_predp_wa_pred(Parse& p, int modal, int wh, const words1& verb, Toks t, Out<predp> k) {
  Enter e(p);
  auto t2 = s_predp_wa_pred1(modal, wh, t);
  if (!t2) return false;
  return s_dirobj(p, modal, *t2, [&](Toks r1, const dirobj& d) {
    return s_adv_mm(p, "", r1, [&](Toks r2, const adv_m& mm) {
      return s_indirobj(p, r2, [&](Toks r3, const indirobj& io) {
        return s_adv_m(p, r3, [&](Toks r4, const adv_m& am) {
          return s_predp_wa_pred2(p, wh, verb, r4) &&
                 k(r4, one_vp_predicate(verb_phrase{verb, d, mm, io, am}));
        });
      });
    });
  });
}

bool s_exp(Parse& p, Toks t, Out<sterm> k) {
  Enter e(p);
  return p.rules.s_exp1 && p.rules.s_exp1(p, t, k);
}

bool s_logexp(Parse& p, Toks t, Out<logexp> k) {
  Enter e(p);
  return p.rules.s_logexp1 &&
         p.rules.s_logexp1(p, t, [&](Toks r, sterm&& x) { return k(r, logexp{logexp_le{std::move(x)}}); });
}

// ---- verb-phrase lists --------------------------------------------------------

bool s_verbp(Parse& p, Toks t, Out<verbp> k) {
  Enter e(p);
  if (const std::string* name = named_at(t, "vp")) {
    auto got = first_reading<verbp>([&](Out<verbp> o) { return s_fverbp(p, *name, t.subspan(1), o); });
    if (got) return k(got->first, std::move(got->second));
  }
  return s_verbp1(p, t, [&](Toks r, verbps&& l) { return k(r, verbp{verbp_vp{std::move(l)}}); });
}

bool s_fverbp(Parse& p, const std::string& name, Toks t, Out<verbp> k) {
  Enter e(p);
  if (at<onetok_lpar>(t)) {
    // No commit at "(": without a list closed by ")" the name stands alone.
    auto got = first_closed<verbps>([&](Out<verbps> o) { return s_verbp1(p, t.subspan(1), o); });
    if (got) return k(got->first, verbp{verbp_fvp{name, std::move(got->second)}});
  }
  return k(t, verbp{named{name}});
}

bool s_verbp1(Parse& p, Toks t, Out<verbps> k) {
  return list1<verbp1, llverbps>(
      p, t, kVerbList, [&](Toks x, Out<verbp1> o) { return s_oneverbp(p, 1, 0, x, o); }, k);
}

bool s_verbp2(Parse& p, Toks t, Out<int, std::string, llverbps> k) {
  return list2<verbp1, llverbps>(
      p, t, kVerbList, [&](Toks x, Out<verbp1> o) { return s_oneverbp(p, 1, 0, x, o); }, k);
}

bool s_fverbp1(Parse& p, int doneg, const std::string& name, Toks t, Out<verbp1> k) {
  Enter e(p);
  if (at<onetok_lpar>(t)) {
    auto got =
        first_closed<verbp1>([&](Out<verbp1> o) { return s_oneverbp(p, doneg, 0, t.subspan(1), o); });
    return got && k(got->first, verbp1{verbp1_fvp{name, std::move(got->second)}});
  }
  return k(t, verbp1{named{name}});
}

// ---- one verb phrase ------------------------------------------------------------

namespace {

// A verb's form in -s ("shells" of shell).
bool third_person_form(const words1& verb) {
  const auto* v = verb.get_if<words1_w>();
  return v && v->cls.is<lexicon::part_v>() && v->form_no == 5;
}

}  // namespace

bool s_oneverbp(Parse& p, int doneg, int inf, Toks t, Out<verbp1> k) {
  return s_oneverbp_if(p, doneg, inf, t, [](const words1&) { return true; }, k);
}

bool s_oneverbp_if(Parse& p, int doneg, int inf, Toks t, FnRef<bool(const words1&)> verb_ok,
                   Out<verbp1> k) {
  Enter e(p);
  for (std::string_view kind : {"pp1", "vp1"}) {
    if (const std::string* name = named_at(t, kind)) return s_fverbp1(p, doneg, *name, t.subspan(1), k);
  }
  DoNot dn = s_donot(p, doneg, t);
  Tu tu = s_tu(inf, dn.rest);
  // Right after the subject, the first word's readings as a verb (its
  // base form, its form in -s), looked up only there.
  const std::string* w = word_at(tu.rest);
  const onetok* first = w ? &tu.rest.front() : nullptr;
  const bool after_subject = first && (p.verb_first_at == first || p.verb_after_plural == first ||
                                       p.verb_after_singular == first);
  const bool base_form = after_subject && verb_form(p, *w, 1);
  // A form in -s after a plural subject does not follow an adverb that is
  // also a verb's base form.
  const bool no_s_form_after_adverb = base_form && p.verb_after_plural == first;
  auto with_before = [&](Toks r1, const adv_m& before) {
    return s_pred(p, tu.tu, r1, [&](Toks r2, const words1& verb) {
      if (!verb_ok(verb)) return false;
      if (no_s_form_after_adverb && !before.is<nil>() && third_person_form(verb)) return false;
      auto text = word_str(verb);
      int modal = text && is_modal(*text) ? 1 : 0;
      auto neg = s_donot1(p, verb, modal, dn.neg, r2);
      if (!neg) return false;
      return s_dirobj(p, modal, neg->rest, [&](Toks r3, const dirobj& d) {
        return s_adv_mm(p, "", r3, [&](Toks r4, const adv_m& after) {
          auto manner = add_adv_mm(before, after);
          if (!manner || passive_with_manner_phrase(verb, *manner)) return false;
          return s_indirobj(p, r4, [&](Toks r5, const indirobj& io) {
            return s_adv_m(p, r5, [&](Toks r6, adv_m&& mods) {
              // The reading copies its objects: a step per token they cover,
              // so a sentence whose readings copy deep trees spends the
              // budget as fast as it spends time.
              p.charge(static_cast<long>(t.size() - r6.size()));
              return k(r6, add_not(neg->neg, dn.aux,
                                   verbp1{verb_phrase{verb, d, *manner, io, std::move(mods)}}));
            });
          });
        });
      });
    });
  };
  // After "do" or "will" and the subject a verb's base form is the verb
  // first, and so is a form in -s after a third-person singular subject
  // ("Ben needs stamps."); an adverb before the verb only where that reads
  // nothing.
  const bool verb_first = (base_form && p.verb_first_at == first) ||
                          (after_subject && p.verb_after_singular == first && verb_form(p, *w, 5));
  if (verb_first) {
    if (with_before(tu.rest, adv_m{nil{}})) return true;
    return s_adv_mm(p, "p", tu.rest, [&](Toks r1, const adv_m& before) {
      return !before.is<nil>() && with_before(r1, before);
    });
  }
  return s_adv_mm(p, "p", tu.rest, with_before);
}

}  // namespace kq::parser
