/*
 * Gives the writer tests a small world of their own: a dictionary and a set of program values with
 * known answers, a fixture that joins them in a Services, and short builders for parse trees.
 * Trees grow from the inside out: word builders feed noun and verb phrases, which feed subjects,
 * predicates and clauses. Coordinated lists go through mlist, which sets the connectives, the
 * list's flag and its end. The tests pass the finished tree to the writer along with s, and steer
 * the result through flags, forms and values.
 */
#pragma once
// Stand-ins for the writer's neighbours and builders for parse trees in the
// shape the parser gives them.

#include <gtest/gtest.h>
#include <pthread.h>

#include <map>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "syntax/tree.h"
#include "platform/text/run_error.h"
#include "writer/services.h"
#include "writer/writer.h"

namespace kq::writer::testing {

using namespace parser;

// A dictionary that knows "be" under v([258..265]) and "do" as generated
// under v([258, 260]), nothing else.
class FakeForms final : public WordForms {
 public:
  // Set to false to see how the passive is written when the dictionary has no "be"; generated_form
  // is not affected.
  bool has_be = true;
  std::optional<std::string> form(std::string_view base, const lexicon::part& cls,
                                  int form_no) override {
    static const std::vector<std::pair<std::string, int>> be = {
        {"be", 1}, {"was", 2}, {"being", 3}, {"been", 4}, {"is", 5},
        {"am", 6}, {"are", 7}, {"was", 8},   {"were", 9}};
    // Base and class must both match, so "be" under another verb class is as unknown as any other
    // word.
    if (!has_be || base != "be" || !(cls == be_class())) return std::nullopt;
    // Looked up by number, because "was" stands for both form 2 and form 8.
    for (const auto& [f, n] : be)
      if (n == form_no) return f;
    return std::nullopt;
  }
  std::optional<std::string> generated_form(std::string_view base, const lexicon::part& cls,
                                            int form_no) override {
    // Numbers outside 1 to 5 have no entry and give std::nullopt, which is how a test gets a verb
    // without a form of "do".
    static const std::map<int, std::string> forms = {
        {1, "do"}, {2, "did"}, {3, "doing"}, {4, "done"}, {5, "does"}};
    if (base != "do" || !(cls == lexicon::part{lexicon::part_v{{258, 260}}})) return std::nullopt;
    auto it = forms.find(form_no);
    if (it == forms.end()) return std::nullopt;
    return it->second;
  }
};

// Program variables from a map; expressions evaluate to the value of their
// a(Name) term from a second map, a("unbound") raises 1040.
class FakeValues final : public WordValues {
 public:
  // Empty at first, so a variable has no value until a test puts one here.
  std::map<std::string, terms::sterm> vars;
  // Keyed by the name inside the a(Name) term, not by the text of a whole expression.
  std::map<std::string, double> exps;
  std::optional<terms::sterm> proc_var(std::string_view name) override {
    auto it = vars.find(std::string(name));
    if (it == vars.end()) return std::nullopt;
    return it->second;
  }
  std::optional<double> eval(const terms::sterm& e) override {
    auto* a = e.get_if<terms::sterm_a>();
    // Compound expressions are not computed: anything but an a(Name) term has no value.
    if (!a) return std::nullopt;
    // Comes before the lookup, so an entry named "unbound" in exps could not hide the error.
    if (a->text == "unbound") throw RunError(1040);
    auto it = exps.find(a->text);
    if (it == exps.end()) return std::nullopt;
    return it->second;
  }
};

// GoogleTest makes a new object of this class for each test, so a flag or value set in one test
// does not carry over to the next. The collaborators are declared before s because s is
// initialised from them.
class WriterTest : public ::testing::Test {
 protected:
  FlagCounts flags;
  FakeForms forms;
  FakeValues values;
  Services s{flags, forms, values};
};

// ---- word slots --------------------------------------------------------------

inline lexicon::part verb_cls() { return lexicon::part_v{{}}; }
// code is the form number, with 32768 added for the passive: 32768 + 5 with "taken" is written "is
// taken". The form is taken as given and is not checked against base or code.
inline words1 V(std::string form, std::string base, int code) {
  return words1_w{std::move(form), std::move(base), verb_cls(), code};
}
// A noun (or any non-verb word) in its base form.
inline words1 N(std::string form) { return words1_w{form, form, lexicon::part_n{{}}, 1}; }
// The base equals the form even for "him" or "us", so a test names the very pronoun it wants
// stored.
inline words1 Pro(std::string form) { return words1_w{form, form, lexicon::part_pro{"pers"}, 1}; }
inline words1 Adj(std::string form) { return words1_w{form, form, lexicon::part_adj{{}}, 1}; }
inline words1 Adv(std::string form) { return words1_w{form, form, lexicon::part_adv{{}}, 1}; }

// ---- coordinated lists ---------------------------------------------------------

// Items with the connective that follows each ("" for a comma and the last).
template <class Item>
using Items = std::vector<std::pair<Item, std::string>>;

// Builds the chain from its last link, so the items are walked backwards. For {a, "or"}, {b, ""}
// the link of b is made first around the empty end, then the link of a, holding "or", around that;
// the list's flag becomes 1. An empty items list leaves just the end.
template <class Chain, class Item>
ml<Chain> mlist(const Items<Item>& items, bool closed = false) {
  Chain chain{nil{}};
  // Some chain types cannot be built from nil1; for those this branch is not compiled and closed
  // has no effect.
  if constexpr (std::is_constructible_v<Chain, nil1>) {
    if (closed) chain = Chain{nil1{}};
  }
  int or_flag = 0;
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    // One "or" anywhere sets the flag for the whole list; "and", "but" and commas leave it at 0.
    if (it->second == "or") or_flag = 1;
    chain = Chain{ll<Item, Chain>{it->second, it->first, std::move(chain)}};
  }
  return ml<Chain>{or_flag, std::move(chain)};
}

inline words wlist(const Items<words1>& items) { return mlist<llwords>(items); }

// ---- noun phrases ---------------------------------------------------------------

inline determs dlist(const Items<determ1>& items) { return mlist<lldeterms>(items); }
// The adverbs come first in the node but last in the parameters, so that they can be left out.
inline determ1 D1(words1 w, words advs = words{}) { return determ1_d1{std::move(advs), std::move(w)}; }
// One determiner word, e.g. "the", "his", 3.
inline determ Det(words1 w) { return determ_d{dlist({{D1(std::move(w)), ""}})}; }

inline nounp1 NP1(words1 noun, determ d = determ{nil{}}, relcl r = relcl{nil{}}) {
  return nounp1_n{std::move(d), std::move(noun), std::move(r)};
}
inline nounps nplist(const Items<nounp1>& items, bool closed = false) {
  return mlist<llnounps>(items, closed);
}
// n(List) of one simple noun phrase.
inline nounp NP(nounp1 one) { return nounp_n{nplist({{std::move(one), ""}})}; }
// Wraps the noun twice, as a simple noun phrase and then as a list of one, the shape a subject or
// object expects.
inline nounp NP(words1 noun, determ d = determ{nil{}}) { return NP(NP1(std::move(noun), std::move(d))); }
inline subjp Subj(nounp np) { return subjp_s{std::move(np)}; }
inline dirobj Obj(nounp np) { return dirobj_d{std::move(np)}; }

// ---- verb phrases ---------------------------------------------------------------

inline verb_phrase VP(words1 verb, dirobj d = dirobj{nil{}}, adv_m manner = adv_m{nil{}},
                      indirobj i = indirobj{nil{}}, adv_m mods = adv_m{nil{}}) {
  // Manner and mods have the same type and differ by position alone: manner is the third slot,
  // mods the fifth, after the indirect object.
  return verb_phrase{std::move(verb), std::move(d), std::move(manner), std::move(i), std::move(mods)};
}
inline predp Pred(const Items<verbp1>& items) { return predp_p{verbp{verbp_vp{mlist<llverbps>(items)}}}; }
// A single verb phrase is still stored as a list, here with one item and no connective.
inline predp Pred(verbp1 one) { return Pred({{std::move(one), ""}}); }

// ---- prepositions, modifiers, clauses --------------------------------------------

inline prepp1 PP(std::string prep, nounp np) { return prep_phrase{std::move(prep), std::move(np)}; }
inline indirobj IObj(const Items<prepp1>& items) { return indirobj_i{mlist<llprepp>(items)}; }
// AdvA and AdvAp differ in the inner node. The writer accepts the first as a start adverbial and
// refuses the second there; as manner, the second is written before the verb.
inline adv_m1 AdvA(words1 w, std::string kind = "m") { return adv_m1_a{a_m{a_m_a{std::move(w)}}, std::move(kind)}; }
inline adv_m1 AdvAp(words1 w, std::string kind = "t") { return adv_m1_a{a_m{a_m_ap{std::move(w)}}, std::move(kind)}; }
inline adv_m1 NotAdv(adv_m1 m) { return adv_m1_no{"", std::move(m)}; }
inline adv_m Mods(const Items<adv_m1>& items) { return adv_m_a{mlist<lladv_ms>(items)}; }

inline subcla1 SC(std::string word, subjp subj, predp pred, adv_m1 adv = adv_m1{nil{}}) {
  return subcla1_sc{std::move(word), std::move(adv), std::move(subj), std::move(pred)};
}
// Takes the same parts as SC, but the writer puts this clause in parentheses after its opening
// word.
inline subcla1 SC1(std::string word, subjp subj, predp pred, adv_m1 adv = adv_m1{nil{}}) {
  return subcla1_sc1{std::move(word), std::move(adv), std::move(subj), std::move(pred)};
}
// With closed set the chain ends in nil1, which is written as "|".
inline relcl Rel(const Items<subcla1>& items, bool closed = false) {
  return relcl_cd{subcla{mlist<llsubclas>(items, closed)}};
}

// Runs `f` on a thread whose stack holds a few hundred frames only.
template <class F>
void on_small_stack(F f) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  // 128 * 1024 is 131072 bytes, so recursion that goes one call deeper per list item or nested
  // node runs out of stack on long input.
  pthread_attr_setstacksize(&attr, 128 * 1024);
  pthread_t th;
  // A lambda without captures converts to the plain function pointer that pthread_create takes, so
  // f has to travel through the void pointer.
  auto run = [](void* p) -> void* {
    (*static_cast<F*>(p))();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&th, &attr, run, &f), 0);
  // f is passed by address and lives in this call, so the thread must have ended before the
  // function returns.
  pthread_join(th, nullptr);
  pthread_attr_destroy(&attr);
}

// Shorthands: the subject "he" and a predicate of one bare verb.
inline subjp He() { return Subj(NP(Pro("he"))); }
inline predp PredVerb(words1 v) { return Pred(verbp1{VP(std::move(v))}); }

}  // namespace kq::writer::testing
