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
  bool safe = true;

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
        if (must) names.push_back(std::move(w));
        return;
      }
      case talt::c: {
        if (!bound(1) || s.kind_of(s.arg(t, 0)) != kind::str) {
          safe = false;
          return;
        }
        for (cell l = s.deref(s.arg(t, 1));; l = s.deref(s.tail(l))) {
          if (s.kind_of(l) == kind::nil) return;
          if (s.kind_of(l) != kind::cons) {
            safe = false;
            return;
          }
          term(s.head(l), must, depth + 1);
        }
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
          term(s.arg(ch, 1), must, depth + 1);
          if (!safe) return;
          ++depth;
        }
      }
      case talt::w:
        if (!bound(4) || s.kind_of(s.arg(t, 0)) != kind::str || s.kind_of(s.arg(t, 1)) != kind::str)
          safe = false;
        return;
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

void read_head(const sterml& head, HeadNameCache::Item& item) {
  item.leaves.clear();
  item.closed = kb::head_name_leaves(head, item.leaves);
  if (!item.closed) item.leaves.clear();
}

}  // namespace

NameFilter::NameFilter(Engine& e, terml args) : e_(e) {
  Hooks& h = e.hooks();
  auto any = [](const sterm&, const sterm&) { return true; };
  if (h.eq_facts(any) || h.is_facts(any)) return;
  std::vector<std::vector<std::string>> found;
  GoalScan scan{e.store(), found};
  Store& s = e.store();
  for (cell l = s.deref(args);; l = s.deref(s.tail(l))) {
    if (s.kind_of(l) == kind::nil) break;
    if (s.kind_of(l) != kind::cons) return;
    scan.term(s.head(l), true, 0);
    if (!scan.safe) return;
  }
  for (auto& w : found) {
    Name n;
    if (auto t = proper_name_text(w)) {
      n.text = std::move(*t);
      n.has_text = true;
    }
    n.words = std::move(w);
    names_.push_back(std::move(n));
  }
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

bool NameFilter::rejects(Context& ctx, const sterm& head, Ref ref) const {
  const auto* hc = head.get_if<sterm_c>();
  if (names_.empty() || !hc) return false;
  // The summary is kept while the decoded entry it was read from lives.
  HeadNameCache::Item scratch;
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
  if (!item->closed) return false;
  Hooks& h = e_.hooks();
  for (const Name& n : names_) {
    bool met = false;
    for (const sterm* l : item->leaves) {
      std::optional<std::string> text;
      if (const auto* p = l->get_if<sterm_p>()) {
        bool all = true;
        for (const std::string& w : n.words)
          if (std::find(p->words.begin(), p->words.end(), w) == p->words.end()) {
            all = false;
            break;
          }
        if (all) {
          met = true;
          break;
        }
        text = proper_name_text(p->words);
      } else if (const auto* s = l->get_if<sterm_s>()) {
        text = s->text;
      } else {
        text = l->as<sterm_w>().base;
      }
      if (n.has_text && text && h.is_a(*text, n.text)) {
        met = true;
        break;
      }
    }
    if (!met) return true;
  }
  return false;
}

}  // namespace kq::inference
