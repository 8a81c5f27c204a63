// Adverbial modifiers: the manner modifiers and the other modifiers.

#include "parser/lists.h"
#include "parser/phrase.h"

namespace kq::parser {

using namespace lexicon;
using detail::list1;
using detail::list2;
using detail::ListShape;

namespace {
constexpr ListShape kAdvList{false, false};
const std::string kEmpty;

// One dictionary noun in the singular with no article or determiner before
// it ("train" of "by train"), as a noun phrase.
std::optional<nounp> bare_noun(const Parse& p, Toks t) {
  if (t.empty() || !t.front().is<onetok_t>()) return std::nullopt;
  auto noun = is_noun(p, t.front());
  const auto* w = noun ? noun->get_if<words1_w>() : nullptr;
  if (!w || !w->cls.is<part_n>() || w->form_no != 1) return std::nullopt;
  return nounp{nounp_n{nounps(
      0, llnounps{ll<nounp1, llnounps>("", nounp1{nounp1_n{determ{nil{}}, *noun, relcl{nil{}}}},
                                       llnounps{nil{}})})}};
}
}  // namespace

// ---- manner modifiers -----------------------------------------------------------

bool s_adv_mm(Parse& p, std::string_view pos, Toks t, Out<adv_m> k) {
  Enter e(p);
  if (const std::string* name = named_at(t, "amm")) {
    auto got =
        first_reading<adv_m>([&](Out<adv_m> o) { return s_fadv_mm(p, pos, *name, t.subspan(1), o); });
    if (got) return k(got->first, std::move(got->second));
  }
  if (s_adv_mm1(p, pos, t, [&](Toks r, adv_ms&& l) { return k(r, adv_m{adv_m_a{std::move(l)}}); })) {
    return true;
  }
  return k(t, adv_m{nil{}});
}

bool s_fadv_mm(Parse& p, std::string_view pos, const std::string& name, Toks t, Out<adv_m> k) {
  Enter e(p);
  if (at<onetok_lpar>(t)) {
    auto got = first_closed<adv_ms>([&](Out<adv_ms> o) { return s_adv_mm1(p, pos, t.subspan(1), o); });
    return got && k(got->first, adv_m{adv_m_fa{name, std::move(got->second)}});
  }
  return k(t, adv_m{named{name}});
}

bool s_adv_mm1(Parse& p, std::string_view pos, Toks t, Out<adv_ms> k) {
  return list1<adv_m1, lladv_ms>(
      p, t, kAdvList, [&](Toks x, Out<adv_m1> o) { return s_oneadv_mm(p, pos, x, o); }, k);
}

bool s_adv_mm2(Parse& p, std::string_view pos, Toks t, Out<int, std::string, lladv_ms> k) {
  return list2<adv_m1, lladv_ms>(
      p, t, kAdvList, [&](Toks x, Out<adv_m1> o) { return s_oneadv_mm(p, pos, x, o); }, k);
}

bool s_oneadv_mm(Parse& p, std::string_view pos, Toks t, Out<adv_m1> k) {
  Enter e(p);
  if (at<onetok_no>(t)) {
    auto got = first_reading<adv_m1>([&](Out<adv_m1> o) { return s_oneadv_mm(p, pos, t.subspan(1), o); });
    return got && k(got->first, adv_m1{adv_m1_no{kEmpty, std::move(got->second)}});
  }
  if (const std::string* name = named_at(t, "amm1")) return k(t.subspan(1), adv_m1{named{*name}});
  const std::string* w = word_at(t);
  if (!w) return false;
  if (pos != "p") {
    auto v = is_verb(p, *w);
    if (v && v->form_no == 3) {
      std::optional<std::pair<Toks, verb_phrase>> got;
      s_oneverbp(p, 0, 0, t, [&](Toks r, verbp1&& vp) {
        auto* plain = vp.get_if<verb_phrase>();
        if (!plain) return false;
        got.emplace(r, std::move(*plain));
        return true;
      });
      if (got) return k(got->first, adv_m1{adv_m1_a{a_m{std::move(got->second)}, "m"}});
    }
  }
  // A preposition of manner and a bare noun ("by train", "by car"). With
  // an article or a name after it ("by the boy", "by Anna") it is no
  // manner: the agent of a passive reads so.
  if (pos != "p" && has_prep(p, *w) && p.sem().means(*w, "manner")) {
    if (auto np = bare_noun(p, t.subspan(1)))
      return k(t.subspan(2), adv_m1{adv_m1_a{a_m{prep_phrase{*w, std::move(*np)}}, "m"}});
  }
  if (auto adv = is_adv(p, *w)) {
    std::string kind = select_adv_type(p, adv->base);
    if (s_oneadv_mm_1(kind))
      return k(t.subspan(1), adv_m1{adv_m1_a{a_m{a_m_a{words1{std::move(*adv)}}}, std::move(kind)}});
  }
  return false;
}

// ---- other modifiers ------------------------------------------------------------

bool s_adv_m(Parse& p, Toks t, Out<adv_m> k) {
  Enter e(p);
  if (const std::string* name = named_at(t, "advm")) {
    auto got = first_reading<adv_m>([&](Out<adv_m> o) { return s_fadv_m(p, *name, t.subspan(1), o); });
    if (got) return k(got->first, std::move(got->second));
  }
  if (s_adv_m1(p, t, [&](Toks r, adv_ms&& l) { return k(r, adv_m{adv_m_a{std::move(l)}}); }))
    return true;
  return k(t, adv_m{nil{}});
}

bool s_fadv_m(Parse& p, const std::string& name, Toks t, Out<adv_m> k) {
  Enter e(p);
  if (at<onetok_lpar>(t)) {
    auto got = first_closed<adv_ms>([&](Out<adv_ms> o) { return s_adv_m1(p, t.subspan(1), o); });
    return got && k(got->first, adv_m{adv_m_fa{name, std::move(got->second)}});
  }
  return k(t, adv_m{named{name}});
}

namespace {

// The list with `item` beside its last item.
adv_ms appended(adv_ms list, adv_m1 item) {
  detail::append_side_by_side(list, std::move(item));
  return list;
}

// The list is one adverb of place or direction ("home", "back").
bool place_adverb_alone(const adv_ms& l) {
  const auto* link = l.chain->get_if<ll<adv_m1, lladv_ms>>();
  if (l.or_flag != 0 || !link || !link->rest->is<nil>()) return false;
  const auto* a = link->item->get_if<adv_m1_a>();
  return a && a->kind == "p" && a->content->is<a_m_a>();
}

// The list is one adverb of time ("today", "yesterday").
bool time_adverb_alone(const adv_ms& l) {
  const auto* link = l.chain->get_if<ll<adv_m1, lladv_ms>>();
  if (l.or_flag != 0 || !link || !link->rest->is<nil>()) return false;
  const auto* a = link->item->get_if<adv_m1_a>();
  return a && a->kind == "t" && a->content->is<a_m_a>();
}

}  // namespace

// A time adverb may close the list without a connective ("went to the city
// yesterday"): the place and the time are the verb's modifiers both. So may
// a phrase of time after an adverb of place ("went home at night"), and a
// phrase of place or direction after an adverb of time ("sings today in
// Paris").
bool s_adv_m1(Parse& p, Toks t, Out<adv_ms> k) {
  return list1<adv_m1, lladv_ms>(
      p, t, kAdvList, [&](Toks x, Out<adv_m1> o) { return s_oneadv_m(p, 0, x, o); },
      [&](Toks r, adv_ms&& l) {
        if (place_adverb_alone(l) &&
            s_oneadv_m(p, 0, r, [&](Toks rest, adv_m1&& m) {
              const auto* a = m.get_if<adv_m1_a>();
              if (!a || a->kind != "t" || !a->content->is<a_m_p>()) return false;
              return k(rest, appended(l, std::move(m)));
            })) {
          return true;
        }
        if (!p.time_place_apart && time_adverb_alone(l) &&
            s_oneadv_m(p, 0, r, [&](Toks rest, adv_m1&& m) {
              const auto* a = m.get_if<adv_m1_a>();
              if (!a || (a->kind != "p" && a->kind != "d") || !a->content->is<a_m_p>()) return false;
              p.time_then_place = true;
              return k(rest, appended(l, std::move(m)));
            })) {
          return true;
        }
        if (const std::string* w = word_at(r)) {
          auto adv = is_adv(p, *w);
          if (adv && l.or_flag == 0 && select_adv_type(p, adv->base) == "t" &&
              k(r.subspan(1), appended(l, adv_m1{adv_m1_a{a_m{a_m_a{words1{*adv}}}, "t"}}))) {
            return true;
          }
        }
        return k(r, std::move(l));
      });
}

bool s_adv_m2(Parse& p, Toks t, Out<int, std::string, lladv_ms> k) {
  return list2<adv_m1, lladv_ms>(
      p, t, kAdvList, [&](Toks x, Out<adv_m1> o) { return s_oneadv_m(p, 0, x, o); }, k);
}

bool s_oneadv_m(Parse& p, int named_flag, Toks t, Out<adv_m1> k) {
  Enter e(p);
  if (at<onetok_no>(t)) {  // commits to the first modifier after "not"
    auto got = first_reading<adv_m1>(
        [&](Out<adv_m1> o) { return s_oneadv_m(p, named_flag, t.subspan(1), o); });
    return got && k(got->first, adv_m1{adv_m1_no{kEmpty, std::move(got->second)}});
  }
  if (const std::string* name = named_at(t, "advm1")) return s_fadv_m1(p, *name, t.subspan(1), k);
  const std::string* w = word_at(t);
  if (!w) return false;
  Toks after = t.subspan(1);
  // 3: a preposition and each noun phrase that gives a kind.
  if (has_prep(p, *w) && s_nounp(p, 0, after, [&](Toks r, nounp&& np) {
        auto kind = s_oneadv_m1(p, named_flag, *w, np);
        return kind && k(r, adv_m1{adv_m1_a{a_m{prep_phrase{*w, std::move(np)}}, std::move(*kind)}});
      })) {
    return true;
  }
  // 4: an adverb of any kind but manner.
  if (auto adv = is_adv(p, *w)) {
    std::string kind = select_adv_type(p, adv->base);
    if (kind != "m" && k(after, adv_m1{adv_m1_a{a_m{a_m_a{words1{std::move(*adv)}}}, kind}}))
      return true;
  }
  // 5: a conjunction and its clause.
  auto conj = is_qword_am(*w, after);
  if (!conj) return false;
  return s_onesubcla1(p, conj->conj, conj->rest, [&](Toks r, subcla1&& c) {
    return k(r, adv_m1{adv_m1_a{a_m{a_m_ca{std::move(c)}}, conj->kind}});
  });
}

bool s_fadv_m1(Parse& p, const std::string& name, Toks t, Out<adv_m1> k) {
  Enter e(p);
  if (!at<onetok_lpar>(t)) return k(t, adv_m1{named{name}});
  // Commits at "(": a quoted kind, one modifier, ")".
  Toks r = t.subspan(1);
  const auto* kind = r.empty() ? nullptr : r.front().get_if<onetok_s>();
  if (!kind || !chk_am_type(kind->text)) return false;
  std::optional<std::pair<Toks, a_m>> got;
  s_oneadv_m(p, 1, r.subspan(1), [&](Toks rest, const adv_m1& m) {
    auto content = sel_am(m);
    if (!content || !at<onetok_rpar>(rest)) return false;
    got.emplace(rest.subspan(1), std::move(*content));
    return true;
  });
  return got && k(got->first, adv_m1{adv_m1_fa{name, std::move(got->second), kind->text}});
}

}  // namespace kq::parser
