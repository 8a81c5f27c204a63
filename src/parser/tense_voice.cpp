/*
 * Turns subjects into direct objects and back, moves the agent between the subject and a "by"
 * phrase, and answers is-a questions by walking synonyms and classes. Both conversions go through
 * convert_list, which hands each noun phrase to obj_to_subj2, and that looks pronouns up with
 * pronoun_case. The voice functions build on them: chk_by0_to_active unwraps a "by" phrase through
 * obj_to_subj, chk_by0_to_passive wraps a subject through subj_to_obj. The relation searches use
 * none of this, and no state is kept between calls.
 */
#include "parser/tense_voice.h"

#include <algorithm>
#include <array>
#include <unordered_set>
#include <vector>

namespace kq::parser {

namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 9> kPronounPairs{{
    {"i", "me"},
    {"he", "him"},
    {"she", "her"},
    {"it", "it"},
    {"we", "us"},
    {"you", "you"},
    {"they", "them"},
    {"who", "whom"},
    {"whoever", "whomever"},
}};

// The list walk of obj_to_subj1: every item converted, separators and the
// or-flag kept. It ends only at an n with or-flag 0.
std::optional<nounps> convert_list(const nounps& list, bool subject_given) {
  // Any other or-flag fails before a link is built, so the 0 set in the result below is also the
  // input's flag.
  if (list.or_flag != 0) return std::nullopt;
  nounps out;
  out.or_flag = 0;
  // tail marks the open end of the new chain, at the link being read. Each new link closes with
  // nil and the next pass overwrites that nil, which keeps the written order without recursion.
  llnounps* tail = &*out.chain;
  const llnounps* at = &*list.chain;
  while (const auto* link = at->get_if<ll<nounp1, llnounps>>()) {
    *tail = ll<nounp1, llnounps>(link->sep, obj_to_subj2(*link->item, subject_given),
                                 llnounps{nil{}});
    tail = &*tail->as<ll<nounp1, llnounps>>().rest;
    at = &*link->rest;
  }
  if (!at->is<nil>()) return std::nullopt;  // a chain closed by "|"
  return out;
}

indirobj indirect(int or_flag, llprepp chain) {
  return indirobj_i{prepp(or_flag, std::move(chain))};
}

using PrepLink = ll<prepp1, llprepp>;

// chk_by1: the phrases passed over (kept in reverse in `acc`) put back in
// front of `rest`, in their first order.
std::optional<indirobj> put_back(int acc_flag, std::vector<const PrepLink*> acc, int rest_flag,
                                 llprepp rest_chain) {
  // The walk back ends only at an accumulator with or-flag 0.
  if (acc_flag != 0) return std::nullopt;
  // Nothing left on either side gives n instead of a list without phrases. An empty chain with
  // or-flag 1 does not qualify and stays an indirobj_i.
  if (acc.empty() && rest_flag == 0 && rest_chain.is<nil>()) return indirobj{nil{}};
  // acc holds the links in written order; rebuild from the last one.
  for (auto it = acc.rbegin(); it != acc.rend(); ++it)
    rest_chain = PrepLink((*it)->sep, *(*it)->item, std::move(rest_chain));
  // With A and B in acc and C in rest_chain, the loop has built B C, then A B C. Each phrase keeps
  // the separator it was written with.
  return indirect(rest_flag, std::move(rest_chain));
}

}  // namespace

std::optional<std::string> pronoun_case(std::string_view word, bool subject_given) {
  // The side must match: "him" with subject_given true finds nothing, with false it gives "he". No
  // word occurs twice on one side of the table, so the first match is the only one.
  for (const auto& [subj, obj] : kPronounPairs) {
    if (subject_given && word == subj) return std::string(obj);
    if (!subject_given && word == obj) return std::string(subj);
  }
  return std::nullopt;
}

nounp1 obj_to_subj2(const nounp1& np, bool subject_given) {
  const auto* n = np.get_if<nounp1_n>();
  if (!n) return np;
  const auto* w = n->noun->get_if<words1_w>();
  // Only a pronoun in its base form with form number 1 is looked up; names, nouns and inflected
  // pronouns come back as they were.
  if (!w || w->form != w->base || w->form_no != 1 || !w->cls.is<lexicon::part_pro>()) return np;
  auto other = pronoun_case(w->form, subject_given);
  if (!other) return np;
  nounp1_n out = *n;
  auto& ow = out.noun->as<words1_w>();
  // Form and base change together, so the result still passes the form == base test above and can
  // be converted back. Class, form number and the rest of the phrase stay.
  ow.form = *other;
  ow.base = *other;
  return out;
}

std::optional<dirobj> subj_to_obj(const subjp& subject) {
  if (subject.is<nil>()) return dirobj{nil{}};
  if (const auto* f = subject.get_if<named>()) return dirobj{*f};
  const auto* s = subject.get_if<subjp_s>();
  if (!s) return std::nullopt;
  const auto* list = s->np->get_if<nounp_n>();
  if (!list) return std::nullopt;
  // true reads the list's pronouns as subject forms, so "they" becomes "them"; obj_to_subj passes
  // false for the other direction.
  auto converted = convert_list(*list->list, true);
  if (!converted) return std::nullopt;
  return dirobj{dirobj_d{nounp{nounp_n{std::move(*converted)}}}};
}

std::optional<subjp> obj_to_subj(const dirobj& object) {
  if (object.is<nil>()) return subjp{nil{}};
  if (const auto* f = object.get_if<named>()) return subjp{*f};
  const auto* d = object.get_if<dirobj_d>();
  if (!d) return std::nullopt;
  const auto* list = d->np->get_if<nounp_n>();
  if (!list) return std::nullopt;
  auto converted = convert_list(*list->list, false);
  if (!converted) return std::nullopt;
  return subjp{subjp_s{nounp{nounp_n{std::move(*converted)}}}};
}

std::optional<std::pair<indirobj, subjp>> chk_by0_to_active(const indirobj& passive) {
  if (passive.is<nil>()) return std::pair{indirobj{nil{}}, subjp{nil{}}};
  const auto* io = passive.get_if<indirobj_i>();
  if (!io) return std::nullopt;  // f(Name), fi(Name, ...)
  const int flag = io->list->or_flag;
  int acc_flag = 0;
  std::vector<const PrepLink*> acc;
  const llprepp* at = &*io->list->chain;
  while (const auto* link = at->get_if<PrepLink>()) {
    const auto* pp = link->item->get_if<prepp1_p>();
    // The first "by" phrase decides. If its noun phrase cannot become a subject the whole
    // conversion fails, and no later "by" is tried.
    if (pp && pp->prep == "by") {
      auto agent = obj_to_subj(dirobj{dirobj_d{*pp->np}});
      if (!agent) return std::nullopt;
      auto out = put_back(acc_flag, std::move(acc), flag, *link->rest);
      if (!out) return std::nullopt;
      return std::pair{std::move(*out), std::move(*agent)};
    }
    acc.push_back(link);
    // flag belongs to the whole list, so passing over one phrase of an or-list is enough to make
    // put_back fail. A "by" phrase that comes first can still be taken out of such a list.
    acc_flag |= flag;
    at = &*link->rest;
  }
  // No "by" phrase: the walk ends on the empty list, which must have
  // or-flag 0; the agent is n.
  if (flag != 0) return std::nullopt;
  // Here flag is 0, so acc_flag is 0 too and the phrases come back in order; a list without
  // phrases comes back as n.
  auto out = put_back(acc_flag, std::move(acc), 0, llprepp{nil{}});
  if (!out) return std::nullopt;
  return std::pair{std::move(*out), subjp{nil{}}};
}

std::optional<indirobj> chk_by0_to_passive(const indirobj& active, const subjp& subject) {
  if (subject.is<nil>()) return active;
  auto obj = subj_to_obj(subject);
  if (!obj) return std::nullopt;
  // A named subject converts to a named object, which holds no noun phrase to put after "by", so
  // it fails here.
  const auto* d = obj->get_if<dirobj_d>();
  if (!d) return std::nullopt;
  prepp1 by{prepp1_p{"by", *d->np}};
  if (active.is<nil>()) return indirect(0, PrepLink("", std::move(by), llprepp{nil{}}));
  const auto* io = active.get_if<indirobj_i>();
  if (!io) return std::nullopt;
  // In front, the "by" phrase is the first one chk_by0_to_active meets, so it can be taken out
  // again even when the or-flag is 1.
  return indirect(io->list->or_flag, PrepLink("", std::move(by), *io->list->chain));
}

bool equal0(const Relations& rel, std::string_view word1, std::string_view word2) {
  return rel.eq0(word1, word2) || rel.eq0(word2, word1);
}

std::optional<std::string> equal0(const Relations& rel, std::string_view word) {
  std::optional<std::string> found;
  auto first = [&](const std::string& x) {
    found = x;
    return true;
  };
  if (rel.eq0_after(word, first)) return found;
  if (rel.eq0_before(word, first)) return found;
  return std::nullopt;
}

bool is_a1(const Relations& rel, std::string_view word0, std::string_view cls,
           std::string_view previous0) {
  // Owned copies, because both texts are replaced at every step of the walk.
  std::string word(word0), previous(previous0);
  // The words met after the first (a walk that ends at once allocates
  // nothing).
  std::unordered_set<std::string> passed;
  for (;;) {
    if (equal0(rel, word, cls)) return true;
    if (rel.is0(word, cls)) return true;
    std::optional<std::string> next;
    // With eq0(car, auto), is0(auto, vehicle) and is0(vehicle, thing), asking whether car is a
    // thing steps to auto. The synonym found there is car, the word just left, so the walk takes
    // the class vehicle, where is0 answers yes. One path is followed without backtracking, so the
    // order of the facts matters.
    if (auto syn = equal0(rel, word); syn && *syn != previous) {
      next = std::move(syn);
    } else {
      rel.is0_classes(word, [&](const std::string& x) {
        if (x == previous) return false;
        next = x;
        return true;
      });
    }
    if (!next) return false;
    // A word met again closes a cycle: nothing new lies ahead.
    if (*next == word0 || !passed.insert(*next).second) return false;
    // previous must take the old word before word is overwritten.
    previous = std::move(word);
    word = std::move(*next);
  }
}

bool each_word_reaching_by_walk(const Relations& rel, std::string_view word,
                                Relations::WordFn each) {
  std::vector<std::string> met;
  return rel.each_word([&](const std::string& s) {
    if (s == word || std::find(met.begin(), met.end(), s) != met.end()) return false;
    // Recorded before the test, so a word that fails is not walked again when it is listed twice.
    met.push_back(s);
    return is_a1(rel, s, word) && each(s);
  });
}

}  // namespace kq::parser
