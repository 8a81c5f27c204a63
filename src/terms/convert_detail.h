#pragma once
// Shared pieces of the converters (convert_*.cpp): shape tests on stored
// terms and the one rule for coordinated lists. Not for use outside terms/.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "syntax/tree.h"
#include "terms/convert.h"
#include "syntax/sterm.h"

namespace kq::terms::detail {

// Fails a conversion from tree to stored term, naming the phrase in `why`
// unless an inner phrase was named already.
inline std::nullopt_t no_form(NoStoredForm* why, const char* what) {
  if (why && why->what.empty()) why->what = what;
  return std::nullopt;
}

// The elements of a compound, moved in (a braced list would copy each one).
template <class... T>
sterml elems(T&&... t) {
  sterml out;
  out.reserve(sizeof...(T));
  (out.push_back(std::forward<T>(t)), ...);
  return out;
}

// The elements of c(Tag, Elements) when the tag and the count match exactly.
inline const sterml* tagged(const sterm& t, std::string_view tag, std::size_t count) {
  const auto* c = t.get_if<sterm_c>();
  if (!c || c->tag != tag || c->elems.size() != count) return nullptr;
  return &c->elems;
}

// The text of s(Text).
inline const std::string* text_of(const sterm& t) {
  const auto* s = t.get_if<sterm_s>();
  return s ? &s->text : nullptr;
}

// The name of v(Name).
inline const std::string* var_of(const sterm& t) {
  const auto* v = t.get_if<sterm_v>();
  return v ? &v->name : nullptr;
}

inline bool is_marker(const sterm& t, std::string_view text) {
  const auto* a = t.get_if<sterm_a>();
  return a && a->text == text;
}

// Whether the Variant V has the alternative A.
template <class A, class... Alts>
constexpr bool has_alt_impl(const facts::Variant<Alts...>*) {
  return (std::is_same_v<A, Alts> || ...);
}
template <class V, class A>
inline constexpr bool has_alt = has_alt_impl<A>(static_cast<const V*>(nullptr));

// ml(F, Chain) to its stored form; each item by `conv(item, why)`. The chain
// is walked as a loop, so long lists need no deep recursion.
template <class Item, class Chain, class Conv>
std::optional<sterm> list_to(const parser::ml<Chain>& list, Conv conv, NoStoredForm* why) {
  using Link = parser::ll<Item, Chain>;
  std::vector<std::pair<const std::string*, sterm>> links;
  const Chain* cur = &*list.chain;
  while (const auto* link = cur->template get_if<Link>()) {
    std::optional<sterm> item = conv(*link->item, why);
    if (!item) return std::nullopt;
    links.emplace_back(&link->sep, std::move(*item));
    cur = &*link->rest;
  }
  sterm chain = cur->template is<parser::nil>() ? st::n() : st::n1();
  for (auto it = links.rbegin(); it != links.rend(); ++it)
    chain = st::ll(*it->first, std::move(it->second), std::move(chain));
  return st::ml(list.or_flag, std::move(chain));
}

// A stored ml(F, Chain) back to the list; each item by `conv(term)`. The end
// n1 is accepted only where the chain type has it.
template <class Item, class Chain, class Conv>
std::optional<parser::ml<Chain>> list_from(const sterm& t, Conv conv) {
  using Link = parser::ll<Item, Chain>;
  const auto* ml = t.get_if<sterm_ml>();
  if (!ml) return std::nullopt;
  std::vector<std::pair<const std::string*, Item>> links;
  const sterm* cur = &*ml->chain;
  while (const auto* link = cur->get_if<sterm_ll>()) {
    std::optional<Item> item = conv(*link->item);
    if (!item) return std::nullopt;
    links.emplace_back(&link->sep, std::move(*item));
    cur = &*link->rest;
  }
  Chain chain{parser::nil{}};
  if (cur->is<sterm_n1>()) {
    if constexpr (has_alt<Chain, parser::nil1>)
      chain = Chain{parser::nil1{}};
    else
      return std::nullopt;
  } else if (!cur->is<sterm_n>()) {
    return std::nullopt;
  }
  for (auto it = links.rbegin(); it != links.rend(); ++it)
    chain = Chain{Link{*it->first, std::move(it->second), std::move(chain)}};
  return parser::ml<Chain>{ml->or_flag, std::move(chain)};
}

// vp(Verb, DirObj, Manner, IndirObj, Mods) <-> c("vp1", [five elements]).
std::optional<sterm> vp_to(const parser::verb_phrase& vp, NoStoredForm* why);
std::optional<parser::verb_phrase> vp_from(const sterm& t);

}  // namespace kq::terms::detail
