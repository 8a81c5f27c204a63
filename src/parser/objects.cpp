// Direct and indirect objects.

#include "parser/lists.h"
#include "parser/phrase.h"

namespace kq::parser {

using namespace lexicon;
using detail::list1;
using detail::list2;
using detail::ListShape;

namespace {
constexpr ListShape kPrepList{false, false};
const std::string kObjectsEmpty;

// A word that is both a noun and a preposition of time, place or direction
// ("till"), with a noun phrase after it.
bool preposition_first(Parse& p, Toks t) {
  const std::string* w = word_at(t);
  if (!w || !has_prep(p, *w) || !select_am_type(p, *w, "") || !is_noun(p, t.front())) return false;
  return s_nounp(p, 0, t.subspan(1), [](Toks, nounp&&) { return true; });
}
}  // namespace

bool s_dirobj(Parse& p, int modal, Toks t, Out<dirobj> k) {
  Enter e(p);
  if (at<onetok_eol>(t)) return k(t.subspan(1), dirobj{nil1{}});
  if (const std::string* name = named_at(t, "do")) {
    auto got = first_reading<dirobj>([&](Out<dirobj> o) { return s_fdirobj(p, *name, t.subspan(1), o); });
    if (got) return k(got->first, std::move(got->second));
  }
  // A word with a meaning of time, place, direction or manner right after
  // the verb ("came yesterday", "went home") is a modifier first, an object
  // only when that gives no reading. So is a preposition of time, place or
  // direction before a noun phrase ("waited till noon"), rather than a noun
  // taken for the determiner of the noun after it. After a modal a verb
  // is the infinitive first ("must back", "can multiply"). Such a word
  // that is also a noun is the object first where the grammar asks for it.
  const std::string* w = word_at(t);
  const bool infinitive_first = modal == 1 && w && is_verb(p, *w);
  const bool open = !t.empty() && !infinitive_first;
  const bool modifier_word = open && is_modifier_word(p, t.front());
  const bool noun_too = modifier_word && is_noun(p, t.front());
  const bool modifier_first =
      open && !(noun_too && p.noun_object_first) && (modifier_word || preposition_first(p, t));
  if (modifier_first && k(t, dirobj{nil{}})) {
    if (noun_too) p.modifier_not_noun = true;
    return true;
  }
  if (s_nounp(p, modal, t, [&](Toks r, nounp&& np) { return k(r, dirobj{dirobj_d{std::move(np)}}); })) {
    return true;
  }
  return !modifier_first && k(t, dirobj{nil{}});
}

bool s_fdirobj(Parse& p, const std::string& name, Toks t, Out<dirobj> k) {
  Enter e(p);
  if (at<onetok_lpar>(t)) {
    auto got = first_closed<nounps>([&](Out<nounps> o) { return s_nounp1(p, 0, t.subspan(1), o); });
    return got && k(got->first, dirobj{dirobj_d{nounp{nounp_fn{name, std::move(got->second)}}}});
  }
  return k(t, dirobj{dirobj_d{nounp{named{name}}}});
}

bool s_indirobj(Parse& p, Toks t, Out<indirobj> k) {
  Enter e(p);
  if (const std::string* name = named_at(t, "io")) {
    auto got =
        first_reading<indirobj>([&](Out<indirobj> o) { return s_findirobj(p, *name, t.subspan(1), o); });
    if (got) return k(got->first, std::move(got->second));
  }
  if (s_indirobj1(p, t, [&](Toks r, prepp&& l) { return k(r, indirobj{indirobj_i{std::move(l)}}); })) {
    return true;
  }
  return k(t, indirobj{nil{}});
}

bool s_findirobj(Parse& p, const std::string& name, Toks t, Out<indirobj> k) {
  Enter e(p);
  if (at<onetok_lpar>(t)) {
    auto got = first_closed<prepp>([&](Out<prepp> o) { return s_indirobj1(p, t.subspan(1), o); });
    return got && k(got->first, indirobj{indirobj_fi{name, std::move(got->second)}});
  }
  return k(t, indirobj{named{name}});
}

bool s_indirobj1(Parse& p, Toks t, Out<prepp> k) {
  return list1<prepp1, llprepp>(
      p, t, kPrepList, [&](Toks x, Out<prepp1> o) { return s_oneindirobj(p, x, o); }, k);
}

bool s_indirobj2(Parse& p, Toks t, Out<int, std::string, llprepp> k) {
  return list2<prepp1, llprepp>(
      p, t, kPrepList, [&](Toks x, Out<prepp1> o) { return s_oneindirobj(p, x, o); }, k);
}

bool s_oneindirobj(Parse& p, Toks t, Out<prepp1> k) {
  Enter e(p);
  if (at<onetok_no>(t)) {  // commits to the first phrase after "not"
    auto got = first_reading<prepp1>([&](Out<prepp1> o) { return s_oneindirobj(p, t.subspan(1), o); });
    return got && k(got->first, prepp1{prepp1_no{kObjectsEmpty, std::move(got->second)}});
  }
  if (const std::string* name = named_at(t, "io1")) return s_findirobj1(p, *name, t.subspan(1), k);
  const std::string* w = word_at(t);
  if (!w || !has_prep(p, *w)) return false;
  return s_nounp(p, 0, t.subspan(1), [&](Toks r, nounp&& np) {
    return s_oneindirobj1(p, *w, np) && k(r, prepp1{prep_phrase{*w, std::move(np)}});
  });
}

bool s_findirobj1(Parse& p, const std::string& name, Toks t, Out<prepp1> k) {
  Enter e(p);
  if (at<onetok_lpar>(t)) {
    auto got = first_closed<prepp1>([&](Out<prepp1> o) { return s_oneindirobj(p, t.subspan(1), o); });
    return got && k(got->first, prepp1{prepp1_fp{name, std::move(got->second)}});
  }
  return k(t, prepp1{named{name}});
}

}  // namespace kq::parser
