#pragma once
// Helpers shared by the question-answering files.

#include <string>
#include <utility>
#include <vector>

#include "context/context.h"
#include "syntax/store.h"
#include "syntax/tree.h"
#include "questions/answer.h"

namespace kq::questions::detail {

// Each e entry of env in list order, as (name cell, value cell), until f
// returns true. The open end of the list is left open, so that terms read
// from it can still be named in it.
template <class F>
bool each_e_entry(inference::Store& s, el env, F&& f) {
  using inference::cell;
  using inference::kind;
  cell cur = env;
  for (;;) {
    cur = s.deref(cur);
    if (s.kind_of(cur) != kind::cons) return false;
    cell elem = s.deref(s.head(cur));
    if (s.kind_of(elem) == kind::entry && s.entry_kind(elem) == inference::ekind::e &&
        f(s.arg(elem, 0), s.arg(elem, 1)))
      return true;
    cur = s.tail(cur);
  }
}

// The items of a coordinated list with the separator after each, in order.
template <class Item, class Chain>
std::vector<std::pair<std::string, Item>> list_items(const parser::ml<Chain>& list) {
  std::vector<std::pair<std::string, Item>> out;
  const Chain* c = &*list.chain;
  while (const auto* link = c->template get_if<parser::ll<Item, Chain>>()) {
    out.emplace_back(link->sep, *link->item);
    c = &*link->rest;
  }
  return out;
}

// A list with or-flag 0 of the given items and separators.
template <class Item, class Chain>
parser::ml<Chain> make_list(const std::vector<std::pair<std::string, Item>>& items) {
  Chain chain{parser::nil{}};
  for (auto it = items.rbegin(); it != items.rend(); ++it)
    chain = Chain{parser::ll<Item, Chain>{it->first, it->second, std::move(chain)}};
  return parser::ml<Chain>{0, std::move(chain)};
}

// The installed neighbours. REQUIRES: installed (answer.h).
kb::AnswerChannel& channel(Context& ctx);
kb::SentenceWriter& writer(Context& ctx);

// Closes the answer stream when it goes out of scope.
class StreamScope {
 public:
  explicit StreamScope(Context& ctx) : ctx_(ctx) { channel(ctx).open_ansstream(ctx); }
  ~StreamScope() { channel(ctx_).close_ansstream(ctx_); }
  StreamScope(const StreamScope&) = delete;
  StreamScope& operator=(const StreamScope&) = delete;

 private:
  Context& ctx_;
};

}  // namespace kq::questions::detail
