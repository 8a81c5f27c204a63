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

}  // namespace

// A walk of the head: marks the names its parts meet; false when the head
// holds a variable or a labelled phrase, or is too deep.
struct NameFilter::HeadWalk {
  const NameFilter& f;
  std::uint64_t met = 0;

  bool all() const { return met == f.all_; }

  void leaf_text(std::string_view text) {
    Hooks& h = f.e_.hooks();
    for (std::size_t i = 0; i < f.names_.size(); ++i) {
      const Name& n = f.names_[i];
      if (!(met >> i & 1) && n.has_text && h.is_a(text, n.text)) met |= std::uint64_t{1} << i;
    }
  }

  void leaf_p(const std::vector<std::string>& words) {
    for (std::size_t i = 0; i < f.names_.size(); ++i) {
      if (met >> i & 1) continue;
      bool subset = true;
      for (const std::string& w : f.names_[i].words)
        if (std::find(words.begin(), words.end(), w) == words.end()) {
          subset = false;
          break;
        }
      if (subset) met |= std::uint64_t{1} << i;
    }
    if (!all())
      if (auto text = proper_name_text(words)) leaf_text(*text);
  }

  bool list(const sterml& l, int depth) {
    for (const sterm& x : l)
      if (!walk(x, depth + 1)) return false;
    return true;
  }

  bool walk(const sterm& st, int depth) {
    if (depth > kMaxHeadDepth) return false;
    switch (st.index()) {
      case 0:  // v
        return false;
      case 1: {  // c
        const auto& c = st.as<sterm_c>();
        return !(!c.tag.empty() && c.tag[0] == 'f') && list(c.elems, depth);
      }
      case 2: {
        const auto& x = st.as<sterm_l>();
        return walk(*x.first, depth + 1) && walk(*x.second, depth + 1);
      }
      case 5:
        return walk(*st.as<sterm_ml>().chain, depth + 1);
      case 6: {
        const auto& x = st.as<sterm_ll>();
        return walk(*x.item, depth + 1) && walk(*x.rest, depth + 1);
      }
      case 10:
        if (!all()) leaf_text(st.as<sterm_s>().text);
        return true;
      case 12: {
        const auto& w = st.as<sterm_w>();
        if (!all() && (w.cls.is<lexicon::part_n>() || w.cls.is<lexicon::part_pro>()))
          leaf_text(w.base);
        return true;
      }
      case 13:
        return walk(*st.as<sterm_e>().exp, depth + 1);
      case 14:
        return walk(*st.as<sterm_le>().exp, depth + 1);
      case 15:
        if (!all()) leaf_p(st.as<sterm_p>().words);
        return true;
      case 16:
        return list(st.as<sterm_fun>().args, depth);
      case 17:
        return list(st.as<sterm_pred>().args, depth);
      case 18:
        return list(st.as<sterm_comm>().args, depth);
      case 19:
        return walk(*st.as<sterm_no>().term, depth + 1);
      default:
        return true;
    }
  }
};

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
    if (names_.size() == 64) break;  // a part of the names is enough
  }
  all_ = names_.size() == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << names_.size()) - 1;
}

bool NameFilter::rejects(const sterml& head) const {
  if (names_.empty()) return false;
  HeadWalk w{*this};
  for (const sterm& x : head)
    if (!w.walk(x, 0)) return false;
  return !w.all();
}

}  // namespace kq::inference
