// The quick reject by proper names. With no variable and no labelled phrase
// in the head and no eq or is fact, every part of the goal that a match must
// meet is matched against a part of the head itself; an engine proper name
// meets only a stored proper name holding all its words, or a text, noun or
// proper name that is_a leads to it. The goal's names collected are those
// every match must meet: not inside an "or" list (from the first "or" on) or
// under phrases whose cases may pass over their parts.
#include "inference/name_filter.h"

#include <algorithm>

#include "inference/internal.h"
#include "inference/prove.h"
#include "kb/head_names.h"
#include "kb/kb_facts.h"

namespace kq::inference {

using namespace terms;

namespace {

constexpr int kMaxHeadDepth = 200;

struct GoalScan {
  Store& s;
  std::vector<std::vector<std::string>>& names;
  // Each name's place (empty with placed false: none).
  std::vector<std::pair<std::vector<std::int32_t>, bool>>& places;
  // The nouns every match must meet, with their places (none when unplaced).
  std::vector<std::pair<std::string, std::vector<std::int32_t>>>& nouns;
  bool safe = true;
  std::vector<std::int32_t> place;
  bool placed = true;

  // A proper list of bound texts.
  bool texts(cell l, std::vector<std::string>* out) {
    for (;;) {
      l = s.deref(l);
      if (s.kind_of(l) == kind::nil) return true;
      if (s.kind_of(l) != kind::cons || s.kind_of(s.head(l)) != kind::str) return false;
      if (out) out->emplace_back(s.text(s.head(l)));
      l = s.tail(l);
    }
  }

  // must: every match meets this term.
  void term(cell t, bool must, int depth) {
    if (!safe) return;
    if (depth > kMaxHeadDepth) {
      safe = false;
      return;
    }
    t = s.deref(t);
    if (s.is_free(t)) return;
    if (s.kind_of(t) != kind::node) {
      safe = false;
      return;
    }
    auto bound = [&](unsigned n) {
      for (unsigned i = 0; i < n; ++i)
        if (s.is_free(s.arg(t, i))) return false;
      return true;
    };
    switch (s.alt(t)) {
      case talt::p: {
        std::vector<std::string> w;
        if (!texts(s.arg(t, 0), &w) || w.empty()) {
          safe = false;
          return;
        }
        if (must) {
          names.push_back(std::move(w));
          places.emplace_back(placed ? place : std::vector<std::int32_t>{}, placed);
        }
        return;
      }
      case talt::c: {
        if (!bound(1) || s.kind_of(s.arg(t, 0)) != kind::str) {
          safe = false;
          return;
        }
        // A single-determiner phrase may stand for its word slot: no place
        // below it.
        const bool was_placed = placed;
        if (s.text_is(s.arg(t, 0), "d")) placed = false;
        std::int32_t k = 0;
        for (cell l = s.deref(s.arg(t, 1));; l = s.deref(s.tail(l)), ++k) {
          if (s.kind_of(l) == kind::nil) break;
          if (s.kind_of(l) != kind::cons) {
            safe = false;
            break;
          }
          place.push_back(k);
          term(s.head(l), must, depth + 1);
          place.pop_back();
        }
        placed = was_placed;
        return;
      }
      case talt::ml: {
        if (!bound(1)) {
          safe = false;
          return;
        }
        for (cell ch = s.arg(t, 1);; ch = s.arg(ch, 2)) {
          ch = s.deref(ch);
          if (s.is_free(ch)) return;
          if (s.kind_of(ch) != kind::node) {
            safe = false;
            return;
          }
          if (s.alt(ch) == talt::n || s.alt(ch) == talt::n1) return;
          if (s.alt(ch) != talt::ll || s.kind_of(s.arg(ch, 0)) != kind::str) {
            safe = false;
            return;
          }
          if (!is_and(s.text(s.arg(ch, 0)))) must = false;
          place.push_back(NameFilter::kListItem);
          term(s.arg(ch, 1), must, depth + 1);
          place.pop_back();
          if (!safe) return;
          ++depth;
        }
      }
      case talt::w: {
        if (!bound(4) || s.kind_of(s.arg(t, 0)) != kind::str || s.kind_of(s.arg(t, 1)) != kind::str) {
          safe = false;
          return;
        }
        cell part = s.deref(s.arg(t, 2));
        if (must && placed && s.kind_of(part) == kind::part && s.part_alt(part) == palt::n)
          nouns.emplace_back(std::string(s.text(s.arg(t, 1))), place);
        return;
      }
      case talt::s:
      case talt::a:
        if (s.kind_of(s.arg(t, 0)) != kind::str) safe = false;
        return;
      case talt::i:
      case talt::r:
      case talt::ch:
      case talt::col:
        if (!bound(1)) safe = false;
        return;
      case talt::n:
      case talt::n1:
        return;
      default:  // logical expressions, negations, labels and the rest
        safe = false;
        return;
    }
  }
};

// The leaves of a stored term with their places, as GoalScan notes the
// goal's: a phrase's parts by index, the items of a coordinated list's chain
// as list items; below any other form a leaf has no place.
struct PlaceScan {
  HeadNameCache::Item& item;
  std::vector<std::int32_t> place;
  bool ok = true;

  void term(const sterm& st, bool anywhere, int depth) {
    if (!ok) return;
    if (depth > kMaxHeadDepth) {
      ok = false;
      return;
    }
    auto all = [&](const sterml& l) {
      for (const sterm& x : l) term(x, true, depth + 1);
    };
    std::vector<HeadNameCache::Item::Placed>& out = item.placed;
    if (const auto* v = st.get_if<sterm_v>()) {
      item.var_places.push_back(anywhere ? std::vector<std::int32_t>{} : place);
      if (v->name != "_" &&
          std::find(item.var_names.begin(), item.var_names.end(), v->name) == item.var_names.end())
        item.var_names.push_back(v->name);
    } else if (const auto* c = st.get_if<sterm_c>()) {
      // A labelled phrase (as closed_term takes it): nothing is placed.
      if (!c->tag.empty() && c->tag[0] == 'f') {
        ok = false;
        return;
      }
      for (std::size_t k = 0; k < c->elems.size(); ++k) {
        place.push_back(static_cast<std::int32_t>(k));
        term(c->elems[k], anywhere, depth + 1);
        place.pop_back();
      }
    } else if (const auto* m = st.get_if<sterm_ml>()) {
      const sterm* ch = &*m->chain;
      int d = depth;
      while (const auto* link = ch->get_if<sterm_ll>()) {
        place.push_back(NameFilter::kListItem);
        term(*link->item, anywhere, ++d);
        place.pop_back();
        ch = &*link->rest;
      }
      term(*ch, true, d + 1);
    } else if (const auto* s = st.get_if<sterm_s>()) {
      out.push_back({&st, place, anywhere, s->text});
    } else if (const auto* p = st.get_if<sterm_p>()) {
      out.push_back({&st, place, anywhere, proper_name_text(p->words)});
    } else if (const auto* w = st.get_if<sterm_w>()) {
      if (w->cls.is<lexicon::part_n>() || w->cls.is<lexicon::part_pro>())
        out.push_back({&st, place, anywhere, w->base});
    } else if (const auto* x = st.get_if<sterm_ll>()) {
      term(*x->item, true, depth + 1);
      term(*x->rest, true, depth + 1);
    } else if (const auto* x = st.get_if<sterm_l>()) {
      term(*x->first, true, depth + 1);
      term(*x->second, true, depth + 1);
    } else if (const auto* x = st.get_if<sterm_e>()) {
      term(*x->exp, true, depth + 1);
    } else if (const auto* x = st.get_if<sterm_le>()) {
      term(*x->exp, true, depth + 1);
    } else if (const auto* x = st.get_if<sterm_no>()) {
      term(*x->term, true, depth + 1);
    } else if (const auto* x = st.get_if<sterm_fun>()) {
      all(x->args);
    } else if (const auto* x = st.get_if<sterm_pred>()) {
      all(x->args);
    } else if (const auto* x = st.get_if<sterm_comm>()) {
      all(x->args);
    }
  }
};

void read_head(const sterml& head, HeadNameCache::Item& item) {
  item.leaves.clear();
  item.placed.clear();
  item.var_places.clear();
  item.var_names.clear();
  item.closed = kb::head_name_leaves(head, item.leaves);
  if (!item.closed) item.leaves.clear();
  PlaceScan scan{item, {}, true};
  for (std::size_t i = 0; i < head.size() && scan.ok; ++i) {
    scan.place.assign(1, static_cast<std::int32_t>(i));
    scan.term(head[i], false, 0);
  }
  item.placed_ok = scan.ok;
  if (!scan.ok) {
    item.closed = false;
    item.leaves.clear();
    item.placed.clear();
    item.var_places.clear();
    item.var_names.clear();
  }
}

}  // namespace

NameFilter::NameFilter(Engine& e, terml args) : e_(e) {
  Hooks& h = e.hooks();
  auto any = [](const sterm&, const sterm&) { return true; };
  if (h.eq_facts(any) || h.is_facts(any)) return;
  std::vector<std::vector<std::string>> found;
  std::vector<std::pair<std::vector<std::int32_t>, bool>> places;
  std::vector<std::pair<std::string, std::vector<std::int32_t>>> nouns;
  GoalScan scan{e.store(), found, places, nouns, true, {}, true};
  Store& s = e.store();
  std::int32_t i = 0;
  for (cell l = s.deref(args);; l = s.deref(s.tail(l)), ++i) {
    if (s.kind_of(l) == kind::nil) break;
    if (s.kind_of(l) != kind::cons) return;
    scan.place.assign(1, i);
    scan.term(s.head(l), true, 0);
    if (!scan.safe) return;
  }
  for (std::size_t k = 0; k < found.size(); ++k) {
    Name n;
    auto& w = found[k];
    if (auto t = proper_name_text(w)) {
      n.text = std::move(*t);
      n.has_text = true;
    }
    n.words = std::move(w);
    n.place = std::move(places[k].first);
    n.placed = places[k].second;
    names_.push_back(std::move(n));
  }
  for (auto& [base, place] : nouns) nouns_.push_back({std::move(base), std::move(place)});
}

kb::NameNarrowing NameFilter::narrowing(const parser::Relations* relations) const {
  kb::NameNarrowing out;
  out.relations = relations;
  for (const Name& n : names_) {
    kb::GoalName g;
    g.words = n.words;
    if (n.has_text) g.text = n.text;
    out.names.push_back(std::move(g));
  }
  return out;
}

const HeadNameCache::Item* NameFilter::head_item(Context& ctx, const sterm& head, Ref ref,
                                                 HeadNameCache::Item& scratch) const {
  const auto* hc = head.get_if<sterm_c>();
  if ((names_.empty() && nouns_.empty()) || !hc) return nullptr;
  // The summary is kept while the decoded entry it was read from lives.
  HeadNameCache::Item* item = &scratch;
  auto it = ctx.kb.cache.entries.find(ref.id);
  const kbentry_c* c = it != ctx.kb.cache.entries.end() && it->second ? it->second->get_if<kbentry_c>() : nullptr;
  if (c && &c->head == &head) {
    auto& cache = ctx.prover.head_names;
    if (!cache) cache = std::make_shared<HeadNameCache>();
    auto found = cache->items.find(ref.id);
    if (found != cache->items.end() && found->second.entry.lock() == it->second) {
      item = &found->second;
    } else {
      if (found == cache->items.end() && cache->items.size() >= kb::EntryCache::kEntryCacheSize)
        cache->items.clear();
      item = &cache->items[ref.id];
      item->entry = it->second;
      read_head(hc->elems, *item);
    }
  } else {
    read_head(hc->elems, scratch);
  }
  return item;
}

// Every word of `words` is among `in`.
static bool all_words_in(const std::vector<std::string>& words, const std::vector<std::string>& in) {
  for (const std::string& w : words)
    if (std::find(in.begin(), in.end(), w) == in.end()) return false;
  return true;
}

bool NameFilter::meets(const Name& n, const sterm& l) const {
  std::optional<std::string> text;
  if (const auto* p = l.get_if<sterm_p>()) {
    if (all_words_in(n.words, p->words)) return true;
    text = proper_name_text(p->words);
  } else if (const auto* s = l.get_if<sterm_s>()) {
    text = s->text;
  } else {
    text = l.as<sterm_w>().base;
  }
  return n.has_text && text && e_.hooks().is_a(*text, n.text);
}

bool NameFilter::meets(const Name& n, const HeadNameCache::Item::Placed& l) const {
  if (const auto* p = l.leaf->get_if<sterm_p>())
    if (all_words_in(n.words, p->words)) return true;
  return n.has_text && l.text && e_.hooks().is_a(*l.text, n.text);
}

// An engine noun meets a stored noun or pronoun, text or proper name only
// through equal base words or is_a (the word cases and the text case).
bool NameFilter::meets(const Noun& n, const HeadNameCache::Item::Placed& l) const {
  if (l.leaf->is<sterm_w>() && *l.text == n.base) return true;
  return l.text && e_.hooks().is_a(*l.text, n.base);
}

bool NameFilter::rejects(Context& ctx, const sterm& head, Ref ref) const {
  if (names_.empty()) return false;
  HeadNameCache::Item scratch;
  const HeadNameCache::Item* item = head_item(ctx, head, ref, scratch);
  if (!item || !item->closed) return false;
  for (const Name& n : names_) {
    bool met = false;
    for (const sterm* l : item->leaves)
      if (meets(n, *l)) {
        met = true;
        break;
      }
    if (!met) return true;
  }
  return false;
}

bool NameFilter::rejects_by_place(Context& ctx, const sterm& head, Ref ref) const {
  HeadNameCache::Item scratch;
  const HeadNameCache::Item* item = head_item(ctx, head, ref, scratch);
  if (!item || !item->placed_ok) return false;
  // A program variable stands for its value, which may hold anything.
  for (const std::string& v : item->var_names)
    if (e_.hooks().proc_var(v)) return false;
  auto under_variable = [&](const std::vector<std::int32_t>& place) {
    for (const auto& q : item->var_places)
      if (q.size() <= place.size() && std::equal(q.begin(), q.end(), place.begin())) return true;
    return false;
  };
  for (const Name& n : names_) {
    if (!n.placed ? !item->var_places.empty() : under_variable(n.place)) continue;
    bool met = false;
    for (const HeadNameCache::Item::Placed& l : item->placed)
      if ((!n.placed || l.anywhere || l.place == n.place) && meets(n, l)) {
        met = true;
        break;
      }
    if (!met) return true;
  }
  for (const Noun& n : nouns_) {
    if (under_variable(n.place)) continue;
    bool met = false;
    for (const HeadNameCache::Item::Placed& l : item->placed)
      if ((l.anywhere || l.place == n.place) && meets(n, l)) {
        met = true;
        break;
      }
    if (!met) return true;
  }
  return false;
}

}  // namespace kq::inference
