// The start adverbial of a stored statement among its verbs' modifiers.
#include "inference/start_modifier.h"

#include <string_view>

#include "lexicon/word_tests.h"

namespace kq::inference {

using namespace terms;

namespace {

// The kind of a start adverbial c("a1", [Content, s(Kind)]) that when,
// where or how asks for; nullptr for another term or kind.
const std::string* asked_kind(const sterm& start) {
  const auto* c = start.get_if<sterm_c>();
  if (!c || c->tag != "a1" || c->elems.size() != 2) return nullptr;
  const auto* k = c->elems[1].get_if<sterm_s>();
  if (!k) return nullptr;
  for (std::string_view kind : {"t", "p", "d", "m"})
    if (k->text == kind) return &k->text;
  return nullptr;
}

// A chain of links joined by "and" connectives with `item` added at its end.
std::optional<sterm> appended(const sterm& chain, const sterm& item) {
  if (chain.is<sterm_n>()) return st::ll("", item, st::n());
  const auto* l = chain.get_if<sterm_ll>();
  if (!l || !lexicon::is_and(l->sep)) return std::nullopt;
  auto rest = appended(*l->rest, item);
  if (!rest) return std::nullopt;
  return st::ll(l->sep, *l->item, std::move(*rest));
}

// A modifier slot, a("n") or c("am", [ml(0, Chain)]), with `item` added.
std::optional<sterm> with_modifier(const sterm& slot, const sterm& item) {
  if (const auto* a = slot.get_if<sterm_a>(); a && a->text == "n")
    return st::c("am", {st::ml(0, st::ll("", item, st::n()))});
  const auto* c = slot.get_if<sterm_c>();
  if (!c || c->tag != "am" || c->elems.size() != 1) return std::nullopt;
  const auto* m = c->elems[0].get_if<sterm_ml>();
  if (!m || m->or_flag != 0) return std::nullopt;
  auto chain = appended(*m->chain, item);
  if (!chain) return std::nullopt;
  return st::c("am", {st::ml(0, std::move(*chain))});
}

bool with_start(sterm& vp1, const sterm& start, bool manner);

// The items of a coordinated list c(Tag, [ml(0, Chain)]), each verb phrase
// given the start; false when none takes it.
bool list_with_start(sterm& list, std::string_view tag, const sterm& start, bool manner) {
  auto* c = list.get_if<sterm_c>();
  if (!c || c->tag != tag || c->elems.size() != 1) return false;
  auto* m = c->elems[0].get_if<sterm_ml>();
  if (!m || m->or_flag != 0) return false;
  bool any = false;
  for (sterm* ch = &*m->chain; auto* l = ch->get_if<sterm_ll>(); ch = &*l->rest) {
    if (!lexicon::is_and(l->sep)) return false;
    any = with_start(*l->item, start, manner) || any;
  }
  return any;
}

// vp1(Verb, DirObj, Manner, IndirObj, Modifiers): an infinitive object
// d(np([vp1(...)])) takes the start itself, as it takes the modifiers
// typed after it; else the verb's own slot does.
bool with_start(sterm& vp1, const sterm& start, bool manner) {
  auto* c = vp1.get_if<sterm_c>();
  if (!c || c->tag != "vp1" || c->elems.size() != 5) return false;
  if (auto* d = c->elems[1].get_if<sterm_c>(); d && d->tag == "do" && d->elems.size() == 1) {
    sterm infinitives = d->elems[0];
    if (list_with_start(infinitives, "np", start, manner)) {
      d->elems[0] = std::move(infinitives);
      return true;
    }
  }
  sterm& slot = c->elems[manner ? 2 : 4];
  auto filled = with_modifier(slot, start);
  if (!filled) return false;
  slot = std::move(*filled);
  return true;
}

}  // namespace

std::optional<sterm_c> start_among_modifiers(const sterm_c& head) {
  if (head.tag != "s" || head.elems.size() != 4) return std::nullopt;
  const sterm& start = head.elems[0];
  const std::string* kind = asked_kind(start);
  if (!kind) return std::nullopt;
  const auto* pp = head.elems[2].get_if<sterm_c>();
  if (!pp || pp->tag != "pp" || pp->elems.size() != 1) return std::nullopt;
  sterm_c folded = head;
  sterm& vps = folded.elems[2].as<sterm_c>().elems[0];
  if (!list_with_start(vps, "vp", start, *kind == "m")) return std::nullopt;
  return folded;
}

}  // namespace kq::inference
