#pragma once
// The one shape of every coordinated list (internal to the phrase rules).
//
//   list1: ml(OrFlag, ll(Sep, Item, More)) for each item reading and, for
//          each, each reading of list2 after it;
//   list2: "|" gives (0, "", n1) and commits (only where the shape has the
//          end marker); a connective followed by a whole further list whose
//          chain it takes over, or-flag by set_sep_yesno; then the end of the
//          list (0, "", n) before the tokens, unless the shape commits at a
//          connective.

#include <string>
#include <type_traits>
#include <variant>

#include "lexicon/word_tests.h"
#include "parser/backtrack.h"
#include "parser/words.h"

namespace kq::parser::detail {

struct ListShape {
  bool end_marker = false;        // "|" closes the chain with n1
  bool commit_after_sep = false;  // the list must go on after a connective
};

template <class Item>
using ItemRule = FnRef<bool(Toks, Out<Item>)>;

// The number of links of a chain.
template <class Chain>
long links(const Chain& c) {
  long n = 0;
  const Chain* at = &c;
  while (true) {
    bool more = false;
    std::visit(
        [&](const auto& alt) {
          if constexpr (requires { alt.rest; }) {
            ++n;
            at = &*alt.rest;
            more = true;
          }
        },
        at->base());
    if (!more) return n;
  }
}

// list2's readings, each told whether it is the last one list2 can offer (the
// caller may then move the item it joins to it).
template <class Chain>
using TailOut = FnRef<bool(Toks, int, std::string&&, Chain&&, bool last)>;

template <class Item, class Chain>
bool list2_tails(Parse& p, Toks t, const ListShape& sh, ItemRule<Item> item, TailOut<Chain> k);

template <class Item, class Chain>
bool list1(Parse& p, Toks t, const ListShape& sh, ItemRule<Item> item, Out<ml<Chain>> k) {
  Enter e(p);
  return item(t, [&](Toks r1, Item&& it) {
    return list2_tails<Item, Chain>(
        p, r1, sh, item, [&](Toks rest, int flag, std::string&& sep, Chain&& more, bool last) {
          p.charge(links(more));
          Box<Item> own = last ? Box<Item>(std::move(it)) : Box<Item>(it);
          return k(rest, ml<Chain>(flag, Chain{ll<Item, Chain>(std::move(sep), std::move(own),
                                                               std::move(more))}));
        });
  });
}

template <class Item, class Chain>
bool list2_tails(Parse& p, Toks t, const ListShape& sh, ItemRule<Item> item, TailOut<Chain> k) {
  Enter e(p);
  if constexpr (std::is_constructible_v<Chain, nil1>) {
    if (sh.end_marker && at<lexicon::onetok_eol>(t)) {
      return k(t.subspan(1), 0, std::string(), Chain{nil1{}}, true);
    }
  }
  if (auto s = is_separator(t)) {
    bool stop = list1<Item, Chain>(p, t.subspan(1), sh, item, [&](Toks rest, ml<Chain>&& inner) {
      return k(rest, set_sep_yesno(s->cls, inner.or_flag), std::string(s->sep),
               std::move(*inner.chain), false);
    });
    if (stop || sh.commit_after_sep) return stop;
  }
  return k(t, 0, std::string(), Chain{nil{}}, true);
}

template <class Item, class Chain>
bool list2(Parse& p, Toks t, const ListShape& sh, ItemRule<Item> item,
           Out<int, std::string, Chain> k) {
  return list2_tails<Item, Chain>(
      p, t, sh, item, [&](Toks rest, int flag, std::string&& sep, Chain&& more, bool) {
        return k(rest, std::move(flag), std::move(sep), std::move(more));
      });
}

// `list` with `item` after its last item, side by side with it: no comma
// or conjunction stood between them, and none is written. An empty list
// takes the item alone.
template <class Item, class Chain>
void append_side_by_side(ml<Chain>& list, Item item) {
  ll<Item, Chain>* last = nullptr;
  Chain* at = &*list.chain;
  while (auto* link = at->template get_if<ll<Item, Chain>>()) {
    last = link;
    at = &*link->rest;
  }
  if (last) last->sep = std::string(lexicon::kSideBySide);
  *at = Chain{ll<Item, Chain>("", std::move(item), Chain{nil{}})};
}

}  // namespace kq::parser::detail
