// Noun phrases: the object and subject lists, one noun phrase, determiners,
// attributes and the subordinate clauses they hold.

#include "parser/lists.h"
#include "parser/phrase.h"

namespace kq::parser {

using namespace lexicon;
using detail::list1;
using detail::list2;
using detail::ListShape;

namespace {

constexpr ListShape kNounList{true, false};
constexpr ListShape kDetermList{false, true};
constexpr ListShape kClauseList{true, false};

const std::string kNounpEmpty;

}  // namespace

// ---- object noun phrases --------------------------------------------------------

bool s_nounp(Parse& p, int inf, Toks t, Out<nounp> k) {
  Enter e(p);
  if (const std::string* name = named_at(t, "np")) {
    auto got = first_reading<nounp>([&](Out<nounp> o) { return s_fnounp(p, *name, t.subspan(1), o); });
    if (got) return k(got->first, std::move(got->second));
  }
  return s_nounp1(p, inf, t, [&](Toks r, nounps&& l) { return k(r, nounp{nounp_n{std::move(l)}}); });
}

bool s_fnounp(Parse& p, const std::string& name, Toks t, Out<nounp> k) {
  Enter e(p);
  if (at<onetok_lpar>(t)) {
    auto got = first_closed<nounps>([&](Out<nounps> o) { return s_nounp1(p, 0, t.subspan(1), o); });
    return got && k(got->first, nounp{nounp_fn{name, std::move(got->second)}});
  }
  return k(t, nounp{named{name}});
}

bool s_nounp1(Parse& p, int inf, Toks t, Out<nounps> k) {
  return list1<nounp1, llnounps>(
      p, t, kNounList, [&](Toks x, Out<nounp1> o) { return s_onenounp(p, inf, x, o); }, k);
}

bool s_nounp2(Parse& p, int inf, Toks t, Out<int, std::string, llnounps> k) {
  return list2<nounp1, llnounps>(
      p, t, kNounList, [&](Toks x, Out<nounp1> o) { return s_onenounp(p, inf, x, o); }, k);
}

bool s_fnounp1(Parse& p, const std::string& name, Toks t, Out<nounp1> k) {
  Enter e(p);
  if (at<onetok_lpar>(t)) {
    auto got = first_closed<nounp1>([&](Out<nounp1> o) { return s_onenounp(p, 0, t.subspan(1), o); });
    return got && k(got->first, nounp1{nounp1_fn{name, std::move(got->second)}});
  }
  return k(t, nounp1{named{name}});
}

// ---- subject noun phrases --------------------------------------------------------

bool s_nounp_s(Parse& p, Toks t, Out<nounp> k) {
  Enter e(p);
  if (const std::string* name = named_at(t, "np")) {
    auto got =
        first_reading<nounp>([&](Out<nounp> o) { return s_fnounp_s(p, *name, t.subspan(1), o); });
    if (got) return k(got->first, std::move(got->second));
  }
  return s_nounp_s1(p, t, [&](Toks r, nounps&& l) { return k(r, nounp{nounp_n{std::move(l)}}); });
}

bool s_fnounp_s(Parse& p, const std::string& name, Toks t, Out<nounp> k) {
  Enter e(p);
  if (at<onetok_lpar>(t)) {
    auto got = first_closed<nounps>([&](Out<nounps> o) { return s_nounp_s1(p, t.subspan(1), o); });
    return got && k(got->first, nounp{nounp_fn{name, std::move(got->second)}});
  }
  return k(t, nounp{named{name}});
}

bool s_nounp_s1(Parse& p, Toks t, Out<nounps> k) {
  return list1<nounp1, llnounps>(
      p, t, kNounList, [&](Toks x, Out<nounp1> o) { return s_onenounp_s(p, x, o); }, k);
}

bool s_nounp_s2(Parse& p, Toks t, Out<int, std::string, llnounps> k) {
  return list2<nounp1, llnounps>(
      p, t, kNounList, [&](Toks x, Out<nounp1> o) { return s_onenounp_s(p, x, o); }, k);
}

bool s_fnounp_s1(Parse& p, const std::string& name, Toks t, Out<nounp1> k) {
  Enter e(p);
  if (at<onetok_lpar>(t)) {
    auto got = first_closed<nounp1>([&](Out<nounp1> o) { return s_onenounp_s(p, t.subspan(1), o); });
    return got && k(got->first, nounp1{nounp1_fn{name, std::move(got->second)}});
  }
  return k(t, nounp1{named{name}});
}

// ---- one noun phrase ------------------------------------------------------------

namespace {

using NounTest = std::optional<words1> (*)(const Parse&, const onetok&);
using AttrRule = bool (*)(Parse&, Toks, Out<relcl>);

// The tokens before `r` in `t` are proper names or nouns only ("London" of
// "London yesterday", "city" of "city yesterday", read as a determiner in
// one way or another).
bool names_only(const Parse& p, Toks t, Toks r) {
  const std::size_t n = t.size() - r.size();
  if (n == 0) return false;
  for (std::size_t i = 0; i < n; ++i)
    if (!t[i].is<onetok_p>() && !is_noun(p, t[i])) return false;
  return true;
}

// A proper name right before a noun that is also a verb agreeing with the
// name ("JOHN goes", "MARY sings", "TOM saw"): the name is that verb's
// subject, never the noun's determiner.
bool name_before_agreeing_verb(const Parse& p, Toks t, Toks r) {
  const std::size_t n = t.size() - r.size();
  if (n == 0 || !t[n - 1].is<onetok_p>()) return false;
  const std::string* w = word_at(r);
  return w && (verb_form(p, *w, 5) || verb_form(p, *w, 2));
}

// A determiner word with a time or place meaning ("[today] JOHN", "[here]
// JOHN"): such a word is never the determiner of a name. A preposition is
// left to the phrase rules.
bool time_or_place_determiner(const Parse& p, const determ& d) {
  const auto* list = d.get_if<determ_d>();
  if (!list) return false;
  for (const lldeterms* at = &*list->list->chain;
       const auto* link = at->get_if<ll<determ1, lldeterms>>(); at = &*link->rest) {
    const auto* d1 = link->item->get_if<determ1_d1>();
    const auto* w = d1 ? d1->word->get_if<words1_w>() : nullptr;
    if (w && (time_meaning(p, *w) || p.sem().means(w->base, "place")) && !has_prep(p, w->form))
      return true;
  }
  return false;
}

// Determiners, the noun and its attribute, from `t` on. A word with a
// meaning of time, place, direction or manner is never the noun of a proper
// name or a noun taken for its determiner ("to London yesterday", "to the
// city yesterday" hold no such phrase): it is
// a modifier of its own, and where no modifier can stand there the sentence
// does not read, rather than read wrongly.
bool noun_with_parts(Parse& p, Toks t, NounTest noun_test, AttrRule attr,
                     FnRef<bool(Toks, nounp1_n&&)> k) {
  return s_determ(p, t, [&](Toks r, determ&& d) {
    if (r.empty()) return false;
    if (names_only(p, t, r) && is_modifier_word(p, r.front())) return false;
    if (r.front().is<onetok_p>() && time_or_place_determiner(p, d)) return false;
    auto noun = noun_test(p, r.front());
    if (!noun) return false;
    if (name_before_agreeing_verb(p, t, r)) return false;
    return attr(p, r.subspan(1), [&](Toks rest, relcl&& a) {
      return k(rest, nounp1_n{d, *noun, std::move(a)});
    });
  });
}

struct NounRules {
  std::string_view own_kind;  // "do1" or "sp1"
  bool (*named_item)(Parse&, const std::string&, Toks, Out<nounp1>);
  NounTest noun_test;
  AttrRule attr;
};

bool one_noun_phrase(Parse& p, const NounRules& r, int inf, Toks t, Out<nounp1> k) {
  Enter e(p);
  // 1, 2: the named item (commits).
  const std::string* name = named_at(t, r.own_kind);
  if (!name) name = named_at(t, "np1");
  if (name) return r.named_item(p, *name, t.subspan(1), k);

  // 6 (below): an infinitive. Only a verb in its base form can give one, so
  // no other verb's objects are read (they may hold the rest of the
  // sentence).
  auto base_form = [](const words1& verb) {
    const auto* w = verb.get_if<words1_w>();
    return w && w->form_no == 0;
  };
  auto infinitive = [&] {
    return s_oneverbp_if(p, 0, inf, t, base_form, [&](Toks rest, verbp1&& vp) {
      auto np = infin_noun(vp);
      return np && k(rest, std::move(*np));
    });
  };
  // After a modal a word that is also a verb is its infinitive first ("can
  // buy apples", "can swim"), before cases 3 to 5; the noun readings come
  // only after it.
  const std::string* first = word_at(t);
  const bool verb_first = inf == 1 && !p.noun_after_modal && first && is_verb(p, *first);
  if (verb_first && infinitive()) {
    if (is_noun(p, t.front())) p.infinitive_after_modal = true;
    return true;
  }

  // 3: "not", an article, then the parts of the noun phrase.
  if (at<onetok_no>(t)) {
    Toks after_not = t.subspan(1);
    Article a = s_art(p, after_not);
    if (a.read) {
      const std::string& article = after_not.front().as<onetok_t>().word;
      if (noun_with_parts(p, a.rest, r.noun_test, r.attr, [&](Toks rest, nounp1_n&& n) {
            return k(rest, nounp1{nounp1_no{article, nounp1{std::move(n)}}});
          })) {
        return true;
      }
    }
  }

  // 4: the plain noun phrase, its article dropped.
  Article a = s_art(p, t);
  if (noun_with_parts(p, a.rest, r.noun_test, r.attr,
                      [&](Toks rest, nounp1_n&& n) { return k(rest, nounp1{std::move(n)}); })) {
    return true;
  }

  // 5: a gerund.
  if (const std::string* w = word_at(t)) {
    auto v = is_verb(p, *w);
    if (v && v->form_no == 3) {
      words1_w verb12 = *v;
      verb12.form_no = 12;
      if (s_oneverbp(p, 0, 0, t, [&](Toks rest, verbp1&& vp) {
            auto* plain = vp.get_if<verb_phrase>();
            if (!plain) return false;
            verb_phrase g = std::move(*plain);
            g.verb = words1{verb12};
            auto np = gerund_noun(verbp1{std::move(g)});
            return np && k(rest, std::move(*np));
          })) {
        return true;
      }
    }
  }

  // 6.
  if (!verb_first && infinitive()) return true;

  // 7: a noun clause.
  return s_onesubcla(p, t, [&](Toks rest, subcla1&& c) { return k(rest, nounp1{nounp1_cn{std::move(c)}}); });
}

}  // namespace

bool s_onenounp(Parse& p, int inf, Toks t, Out<nounp1> k) {
  static const NounRules rules{"do1", s_fnounp1, is_noun, s_relcl};
  return one_noun_phrase(p, rules, inf, t, k);
}

bool s_onenounp_s(Parse& p, Toks t, Out<nounp1> k) {
  static const NounRules rules{"sp1", s_fnounp_s1, is_noun_s, s_postmod};
  return one_noun_phrase(p, rules, 0, t, k);
}

// ---- determiners ----------------------------------------------------------------

bool s_determ(Parse& p, Toks t, Out<determ> k) {
  Enter e(p);
  for (std::string_view kind : {"att", "det"}) {
    if (const std::string* name = named_at(t, kind)) {
      auto got = first_reading<determ>(
          [&](Out<determ> o) { return s_fdeterm(p, *name, t.subspan(1), o); });
      if (got) return k(got->first, std::move(got->second));
    }
  }
  if (t.empty()) return false;
  // A number word, "these", "those", "many", "few" or "several" is the
  // determiner of the noun after it first ("two dogs bark" is about dogs),
  // and a noun or pronoun alone only after that ("three is a number").
  const bool counting = counting_word(t.front());
  auto alone = [&] { return has_noun_so(p, t.front()) && k(t, determ{nil{}}); };
  if (!counting && alone()) return true;
  if (s_determ1(p, t, [&](Toks r, determs&& l) { return k(r, determ{determ_d{std::move(l)}}); }))
    return true;
  return counting && alone();
}

bool s_fdeterm(Parse& p, const std::string& name, Toks t, Out<determ> k) {
  Enter e(p);
  if (at<onetok_lpar>(t)) {
    auto got = first_closed<determs>([&](Out<determs> o) { return s_determ1(p, t.subspan(1), o); });
    return got && k(got->first, determ{determ_fd{name, std::move(got->second)}});
  }
  return k(t, determ{named{name}});
}

bool s_determ1(Parse& p, Toks t, Out<determs> k) {
  return list1<determ1, lldeterms>(
      p, t, kDetermList, [&](Toks x, Out<determ1> o) { return s_onedeterm(p, x, o); }, k);
}

bool s_determ2(Parse& p, Toks t, Out<int, std::string, lldeterms> k) {
  return list2<determ1, lldeterms>(
      p, t, kDetermList, [&](Toks x, Out<determ1> o) { return s_onedeterm(p, x, o); }, k);
}

bool s_onedeterm(Parse& p, Toks t, Out<determ1> k) {
  Enter e(p);
  for (std::string_view kind : {"att1", "det1"}) {
    if (const std::string* name = named_at(t, kind)) {
      return k(t.subspan(1), determ1{determ1_d1{words{}, words1{named{*name}}}});
    }
  }
  if (const std::string* name = named_at(t, "att2")) return k(t.subspan(1), determ1{named{*name}});
  if (at<onetok_no>(t) && s_onedeterm1(p, t.subspan(1), [&](Toks r, determ1&& d) {
        return k(r, determ1{determ1_no{kNounpEmpty, std::move(d)}});
      })) {
    return true;
  }
  if (s_onedeterm1(p, t, k)) return true;
  return s_exp(p, t, [&](Toks r, sterm&& x) {
    return k(r, determ1{determ1_d1{words{}, words1{words1_e{std::move(x)}}}});
  });
}

bool s_onedeterm1(Parse& p, Toks t, Out<determ1> k) {
  Enter e(p);
  if (s_adv_list(p, t, [&](Toks r, words&& advs) {
        if (r.empty()) return false;
        auto w = is_det1(p, r.front());
        return w && k(r.subspan(1), determ1{determ1_d1{std::move(advs), std::move(*w)}});
      })) {
    return true;
  }
  if (t.empty()) return false;
  auto w = is_det(p, t.front());
  return w && k(t.subspan(1), determ1{determ1_d1{words{}, std::move(*w)}});
}

bool s_adv_list(Parse& p, Toks t, Out<words> k) {
  Enter e(p);
  const std::string* w = word_at(t);
  if (!w) return false;
  auto first = is_adv(p, *w);
  if (!first) return false;
  words1 item{std::move(*first)};
  // s_adv_list1 commits: it offers one reading, which takes the item.
  return s_adv_list1(p, t.subspan(1), [&](Toks r, int&& flag, std::string&& sep, llwords&& chain) {
    return k(r, words(flag, llwords{ll<words1, llwords>(std::move(sep), std::move(item),
                                                        std::move(chain))}));
  });
}

bool s_adv_list1(Parse& p, Toks t, Out<int, std::string, llwords> k) {
  Enter e(p);
  if (auto s = is_separator(t)) {  // commits
    return s_adv_list(p, t.subspan(1), [&](Toks r, words&& inner) {
      return k(r, set_sep_yesno(s->cls, inner.or_flag), std::string(s->sep),
               std::move(*inner.chain));
    });
  }
  return k(t, 0, std::string(), llwords{nil{}});
}

// ---- attributes -----------------------------------------------------------------

bool s_relcl(Parse& p, Toks t, Out<relcl> k) {
  Enter e(p);
  const std::string* w = word_at(t);
  if (w && has_rel(p, *w) &&
      s_subcla_d(p, t, [&](Toks r, subcla&& c) { return k(r, relcl{relcl_cd{std::move(c)}}); })) {
    return true;
  }
  if (w && *w == "of" && s_nounp(p, 0, t.subspan(1), [&](Toks r, nounp&& np) {
        return k(r, relcl{prep_phrase{"of", std::move(np)}});
      })) {
    return true;
  }
  return k(t, relcl{nil{}});
}

bool s_postmod(Parse& p, Toks t, Out<relcl> k) {
  Enter e(p);
  const std::string* w = word_at(t);
  if (w && has_rel(p, *w) &&
      s_subcla_d(p, t, [&](Toks r, subcla&& c) { return k(r, relcl{relcl_cd{std::move(c)}}); })) {
    return true;
  }
  if (w && has_prep(p, *w) && s_nounp(p, 0, t.subspan(1), [&](Toks r, nounp&& np) {
        return k(r, relcl{prep_phrase{*w, std::move(np)}});
      })) {
    return true;
  }
  return k(t, relcl{nil{}});
}

// ---- subordinate clauses --------------------------------------------------------

bool s_onesubcla(Parse& p, Toks t, Out<subcla1> k) {
  Enter e(p);
  const std::string* w = word_at(t);
  return w && is_qword_s(*w) && s_onesubcla1(p, *w, t.subspan(1), k);
}

bool s_onesubcla_d(Parse& p, Toks t, Out<subcla1> k) {
  Enter e(p);
  const std::string* w = word_at(t);
  return w && is_qword_d(*w) && s_onesubcla1(p, *w, t.subspan(1), k);
}

bool s_onesubcla1(Parse& p, const std::string& word, Toks t, Out<subcla1> k) {
  Enter e(p);
  if (!p.rules.s_stat3) return false;
  if (at<onetok_lpar>(t)) {  // commits
    std::optional<std::pair<Toks, subcla1>> got;
    p.rules.s_stat3(p, t.subspan(1), [&](Toks r, sent&& s) {
      auto* st = s.get_if<sent_s>();
      if (!st || !at<onetok_rpar>(r)) return false;
      got.emplace(r.subspan(1), subcla1{subcla1_sc1{word, std::move(st->adv), std::move(st->subj),
                                                    std::move(st->pred)}});
      return true;
    });
    return got && k(got->first, std::move(got->second));
  }
  return p.rules.s_stat3(p, t, [&](Toks r, sent&& s) {
    auto* st = s.get_if<sent_s>();
    return st && k(r, subcla1{subcla1_sc{word, std::move(st->adv), std::move(st->subj),
                                         std::move(st->pred)}});
  });
}

bool s_subcla_d(Parse& p, Toks t, Out<subcla> k) {
  Enter e(p);
  return s_subcla_d1(p, t, [&](Toks r, subclas&& l) { return k(r, subcla{std::move(l)}); });
}

bool s_subcla_d1(Parse& p, Toks t, Out<subclas> k) {
  return list1<subcla1, llsubclas>(
      p, t, kClauseList, [&](Toks x, Out<subcla1> o) { return s_onesubcla_d(p, x, o); }, k);
}

bool s_subcla_d2(Parse& p, Toks t, Out<int, std::string, llsubclas> k) {
  return list2<subcla1, llsubclas>(
      p, t, kClauseList, [&](Toks x, Out<subcla1> o) { return s_onesubcla_d(p, x, o); }, k);
}

}  // namespace kq::parser
