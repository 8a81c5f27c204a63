// Unification of an engine term with a stored term under an environment:
// the cases in their order with their commit points, and the grammatical
// rules (coordinated lists, tense, words, proper names, noun phrases
// related by semantic facts, determiner numbers).
#include <cmath>

#include "inference/internal.h"

namespace kq::inference {

using namespace terms;

namespace {

// The outcome of one case: not applicable (try the next), or decided.
enum class R { next, yes, no };

R decided(bool ok) { return ok ? R::yes : R::no; }

bool is_or_list_tag(std::string_view t) {
  if (t.size() == 1) return t[0] == 'd';
  if (t.size() != 2) return false;
  switch (t[0]) {
    case 'n': return t[1] == 'p';
    case 'v': return t[1] == 'p';
    case 'i': return t[1] == 'o';
    case 'a': return t[1] == 'm';
    default: return false;
  }
}
bool is_single_part_tag(std::string_view t) { return t == "fnp1" || t == "fvp1" || t == "fpr"; }
bool is_subclause_tag(std::string_view t) { return t == "sc1" || t == "sc11"; }

// The stored side of a coordinated list: ml(flag, chain), or another term
// (chain null).
struct SList {
  std::int32_t flag = 0;
  const sterm* chain = nullptr;
};
SList slist(const sterm& st) {
  if (auto* m = st.get_if<sterm_ml>()) return SList{m->or_flag, &*m->chain};
  return SList{};
}

// "no", "none" and "neither" among a phrase's determiners say the opposite
// of the phrase without them.
bool negating_word(std::string_view base) {
  return base == "no" || base == "none" || base == "neither";
}

// A stored determiner phrase c("d", [ml(_, Chain)]) with an item
// d1(_, w(_, Base, _, _)) whose base is a negating word.
bool stored_negates(const sterm_c& c) {
  if (c.tag != "d" || c.elems.size() != 1) return false;
  const auto* m = c.elems[0].get_if<sterm_ml>();
  if (!m) return false;
  for (const sterm* ch = &*m->chain; const auto* l = ch->get_if<sterm_ll>(); ch = &*l->rest) {
    const auto* d1 = l->item->get_if<sterm_c>();
    if (!d1 || d1->tag != "d1" || d1->elems.size() != 2) continue;
    if (const auto* w = d1->elems[1].get_if<sterm_w>(); w && negating_word(w->base)) return true;
  }
  return false;
}

// The same for an engine determiner phrase: its items that are bound so far.
bool engine_negates(const Store& s, cell t) {
  if (!s.is(t, talt::c) || !s.text_is(s.arg(t, 0), "d")) return false;
  cell elems = s.arg(t, 1);
  if (s.kind_of(elems) != kind::cons || !s.is(s.head(elems), talt::ml)) return false;
  for (cell ch = s.arg(s.head(elems), 1); s.is(ch, talt::ll); ch = s.arg(ch, 2)) {
    cell item = s.arg(ch, 1);
    if (!s.is(item, talt::c) || !s.text_is(s.arg(item, 0), "d1")) continue;
    cell l = s.arg(item, 1);
    if (s.kind_of(l) != kind::cons || s.kind_of(s.tail(l)) != kind::cons) continue;
    cell w = s.head(s.tail(l));
    if (s.is(w, talt::w) && s.kind_of(s.arg(w, 1)) == kind::str && negating_word(s.text(s.arg(w, 1))))
      return true;
  }
  return false;
}

}  // namespace

struct Unifier {
  Engine& e;
  Store& s;
  el env;

  static int& depth(Engine& en) { return en.depth_; }

  bool sub(term t, const sterm& st) { return e.unify_term(t, st, env); }
  bool subl(terml l, const sterml& st) { return e.unify_terml(l, st, env); }

  R run(term t, const sterm& st);

  // Labelled phrases.
  R label_free(cell t, const sterm_c& c);
  R label_bound(cell t, const sterm_c& c);
  bool build_phrase(const sterm_c& c, cell target);

  // Words and texts.
  std::optional<std::string> refstr_un(cell t);
  // The texts of the engine list l (read as stored_texts reads them: a free
  // end becomes the end, a free word is an error) are all among words.
  bool words_among(cell l, const std::vector<std::string>& words);
  static std::optional<std::string> str_un(const sterm& st);
  bool unify_tense(cell t, const sterm_w& w);

  // Coordinated lists.
  bool single_and_item(cell t, const sterm& st) const;
  bool unify_llists(cell t, const sterm& st);
  bool llists(cell chain, SList sl);
  bool unify_term_llist(cell item, SList sl, bool flag);

  // Noun phrases through eq and is facts.
  // plain_failed: set when the phrases' plain match was tried and failed.
  // known_failed: the plain match is known to fail (it is not tried).
  bool is1_a(const sterm_c& sc, cell t, bool& plain_failed, bool known_failed);
  bool is1_a1(const sterm_c& sc, cell t);
  bool try_pair(const sterm& a, const sterm& b, const sterm_c& sc, cell args);
};

int& conversion_depth(Engine& e) { return Unifier::depth(e); }

// ---------------------------------------------------------------- parts of speech

bool Engine::unify_refil(cell l, const std::vector<std::int32_t>& sl) {
  for (std::int32_t v : sl) {
    if (!store_.becomes_cons(l) || !store_.equal_int(store_.head(l), v)) return false;
    l = store_.tail(l);
  }
  return store_.becomes_nil(l);
}

bool Engine::unify_refsl(cell l, const std::vector<std::string>& sl) {
  for (const std::string& v : sl) {
    if (!store_.becomes_cons(l) || !store_.equal_text(store_.head(l), v)) return false;
    l = store_.tail(l);
  }
  return store_.becomes_nil(l);
}

bool Engine::unify_part(cell p, const lexicon::part& sp) {
  using namespace lexicon;
  Store& s = store_;
  if (auto* x = sp.get_if<part_v>()) return s.becomes_part(p, palt::v) && unify_refil(s.arg(p, 0), x->codes);
  if (auto* x = sp.get_if<part_n>()) return s.becomes_part(p, palt::n) && unify_refil(s.arg(p, 0), x->codes);
  if (auto* x = sp.get_if<part_adj>())
    return s.becomes_part(p, palt::adj) && unify_refil(s.arg(p, 0), x->codes);
  if (auto* x = sp.get_if<part_art>())
    return s.becomes_part(p, palt::art) && s.equal_text(s.arg(p, 0), x->text);
  if (auto* x = sp.get_if<part_pro>())
    return s.becomes_part(p, palt::pro) && s.equal_text(s.arg(p, 0), x->group);
  if (auto* x = sp.get_if<part_adv>())
    return s.becomes_part(p, palt::adv) && unify_refil(s.arg(p, 0), x->codes);
  if (sp.is<part_pre>()) return s.becomes_part(p, palt::pre);
  if (sp.is<part_c>()) return s.becomes_part(p, palt::c);
  if (sp.is<part_unknown>()) return s.becomes_part(p, palt::unknown);
  return false;  // pt
}

bool Engine::unify_part1(cell p, const lexicon::part& sp) {
  return sp.is<lexicon::part_n>() && store_.becomes_part(p, palt::n);
}

// ---------------------------------------------------------------- entries

namespace {

// No variable and no labelled phrase anywhere: a match with the stored
// phrase reads nothing of the environment. `seen` keeps the verdicts of the
// phrases (c terms) found on the way.
bool closed_term(const sterm& st, std::vector<std::pair<const sterm*, bool>>& seen) {
  if (st.is<sterm_v>()) return false;
  auto all = [&](const sterml& l) {
    for (const sterm& x : l)
      if (!closed_term(x, seen)) return false;
    return true;
  };
  if (auto* c = st.get_if<sterm_c>()) {
    for (const auto& [p, v] : seen)
      if (p == &st) return v;
    bool v = !(!c->tag.empty() && c->tag[0] == 'f') && all(c->elems);
    seen.emplace_back(&st, v);
    return v;
  }
  if (auto* x = st.get_if<sterm_ml>()) return closed_term(*x->chain, seen);
  if (auto* x = st.get_if<sterm_ll>()) return closed_term(*x->item, seen) && closed_term(*x->rest, seen);
  if (auto* x = st.get_if<sterm_l>()) return closed_term(*x->first, seen) && closed_term(*x->second, seen);
  if (auto* x = st.get_if<sterm_e>()) return closed_term(*x->exp, seen);
  if (auto* x = st.get_if<sterm_le>()) return closed_term(*x->exp, seen);
  if (auto* x = st.get_if<sterm_no>()) return closed_term(*x->term, seen);
  if (auto* x = st.get_if<sterm_fun>()) return all(x->args);
  if (auto* x = st.get_if<sterm_pred>()) return all(x->args);
  if (auto* x = st.get_if<sterm_comm>()) return all(x->args);
  return true;
}

// The memo's frame: opened by the outermost unify_term, emptied at its end.
template <class Memo>
class MemoFrame {
 public:
  MemoFrame(Memo& m, Store& s) : m_(m) {
    if (m.open) return;
    owner_ = true;
    m.open = true;
    if (m.run) {
      m.cells = m.run_cells;
      m.trail = m.run_trail;
    } else {
      m.cells = static_cast<std::uint32_t>(s.size());
      m.trail = s.trail_size();
    }
    m.foreign = 0;
    m.late_known = false;
    m.seen_bits = 0;
  }
  ~MemoFrame() {
    if (!owner_) return;
    m_.open = false;
    m_.failed.clear();
    m_.closed.clear();
    if (!m_.run) m_.settled.clear();
    m_.late.clear();
  }
  MemoFrame(const MemoFrame&) = delete;
  MemoFrame& operator=(const MemoFrame&) = delete;
  bool owner() const { return owner_; }

 private:
  Memo& m_;
  bool owner_ = false;
};

// Steps over stored terms that are not part of the matched one.
class Foreign {
 public:
  explicit Foreign(int& n) : n_(n) { ++n_; }
  ~Foreign() { --n_; }
  Foreign(const Foreign&) = delete;
  Foreign& operator=(const Foreign&) = delete;

 private:
  int& n_;
};

}  // namespace

Engine::MatchRun::MatchRun(Engine& e)
    : e_(e), run_(e.memo_.run), cells_(e.memo_.run_cells), trail_(e.memo_.run_trail),
      settled_(std::move(e.memo_.settled)) {
  FailMemo& m = e.memo_;
  m.settled.clear();
  m.run = !m.open;  // inside a match nothing is kept anyway
  m.run_cells = static_cast<std::uint32_t>(e.store_.size());
  m.run_trail = e.store_.trail_size();
}

Engine::MatchRun::~MatchRun() {
  FailMemo& m = e_.memo_;
  m.run = run_;
  m.run_cells = cells_;
  m.run_trail = trail_;
  m.settled = std::move(settled_);
}

bool Engine::memo_fit(cell t, const sterm& st) {
  if (!closed_term(st, memo_.closed)) return false;
  if (!memo_.late_known) {
    memo_.late_known = true;
    memo_.late = store_.bound_since(memo_.trail);
  }
  return store_.settled(t, memo_.cells, memo_.late, memo_.settled);
}

bool Engine::unify_term(term t, const sterm& st, el env) {
  DepthGuard g(depth_);
  check_break();
  MemoFrame frame(memo_, store_);
  // The phrases the grammatical cases try along several routes; the
  // outermost pair is never met again within its own call.
  const auto* sc = st.get_if<sterm_c>();
  const bool memo = sc && !frame.owner() && memo_.foreign == 0 && is_or_list_tag(sc->tag);
  const cell d = store_.deref(t);
  if (memo && (memo_.seen_bits >> (d.at & 63) & 1)) {
    for (const auto& [at, p] : memo_.failed)
      if (at == d.at && p == &st) return false;
  }
  const std::uint64_t impure = memo_.impure, effects = effects_;
  Attempt at(store_);
  Unifier u{*this, store_, env};
  if (u.run(t, st) == R::yes) return at.keep();
  if (memo && memo_.impure == impure && effects_ == effects && d.at < memo_.cells &&
      memo_fit(d, st))
  {
    memo_.failed.emplace_back(d.at, &st);
    memo_.seen_bits |= std::uint64_t{1} << (d.at & 63);
  }
  return false;
}

bool Engine::unify_terml(terml l, const sterml& st, el env) {
  Attempt at(store_);
  for (const sterm& x : st) {
    if (!store_.becomes_cons(l)) return false;
    if (!unify_term(store_.head(l), x, env)) return false;
    l = store_.tail(l);
  }
  if (!store_.becomes_nil(l)) return false;
  return at.keep();
}

// ---------------------------------------------------------------- the cases

R Unifier::run(term t0, const sterm& st) {
  cell t = s.deref(t0);
  const bool bound = s.is_bound(t);
  const bool node = s.kind_of(t) == kind::node;
  const talt ea = node ? s.alt(t) : talt::v;
  auto is_e = [&](talt a) { return node && ea == a; };

  const auto* sv = st.get_if<sterm_v>();
  const auto* sc = st.get_if<sterm_c>();
  // The plain match of a noun phrase's arguments failed in case 5, and
  // nothing since then has had an effect that outlives an undo.
  const std::uint64_t effects_before = e.effects_;
  bool np_failed = false;
  // Case 4 failed on a phrase whose plain match would repeat the one item
  // match it lost, from the same bindings.
  bool list_failed = false;

  // 3: the anonymous variable matches anything.
  if (sv && sv->name == "_") return R::yes;

  // Stored determiners with "no", "none" or "neither" say the opposite of
  // the phrase without them: no determiners, or determiners without such a
  // word, do not match them ("does John have a car?" and "John has no car").
  if (sc && bound && stored_negates(*sc)) {
    const bool none = is_e(talt::a) && (s.text_is(s.arg(t, 0), "n") || s.text_is(s.arg(t, 0), "n1"));
    if (none || (is_e(talt::c) && s.text_is(s.arg(t, 0), "d") && !engine_negates(s, t)))
      return R::no;
  }

  if (sc) {
    // 4: phrases whose only argument is a coordinated list.
    if (is_e(talt::c) && sc->elems.size() == 1 && is_or_list_tag(sc->tag)) {
      bool lost = false;
      {
        Attempt at(s);
        cell l = s.arg(t, 1);
        if (s.equal_text(s.arg(t, 0), sc->tag) && s.becomes_cons(l) && s.becomes_nil(s.tail(l))) {
          if (unify_llists(s.head(l), sc->elems[0])) return at.keep(), R::yes;
          lost = true;
        }
      }
      // Read back from the bindings as they were before the attempt.
      list_failed = lost && single_and_item(t, sc->elems[0]);
    }
    // 5: noun phrases, also through the semantic facts.
    if (is_e(talt::c) && sc->tag == "np") {
      Attempt at(s);
      if (s.equal_text(s.arg(t, 0), "np") &&
          is1_a(*sc, t, np_failed, list_failed && e.effects_ == effects_before))
        return at.keep(), R::yes;
    }
  }
  // 6: proper names as sets of words.
  if (is_e(talt::p)) {
    if (auto* sp = st.get_if<sterm_p>()) {
      Attempt at(s);
      if (words_among(s.arg(t, 0), sp->words)) return at.keep(), R::yes;
    }
  }
  // 7, 8: a labelled stored phrase against a free engine term.
  if (sc && !bound) {
    if (R r = label_free(t, *sc); r != R::next) return r;
  }
  // 10: an engine labelled phrase: the phrase, then the label.
  if (is_e(talt::f)) {
    Attempt at(s);
    if (sub(s.arg(t, 1), st) && sub(s.arg(t, 0), st)) return at.keep(), R::yes;
  }
  // 11, 12: a labelled stored phrase against a bound engine term.
  if (sc && bound) {
    if (R r = label_bound(t, *sc); r != R::next) return r;
  }
  if (sv) {
    // 15: a program variable stands for its value.
    if (auto value = e.hooks().proc_var(sv->name)) {
      ++e.memo_.impure;
      Foreign f(e.memo_.foreign);
      return decided(sub(t, *value));
    }
    // 16: the number of a single determiner.
    if (bound) {
      Attempt at(s);
      if (auto x = single_determiner(s, t); x && e.var_for_calc(*x, sv->name, env))
        return at.keep(), R::yes;
    }
    // 17: the environment's variable.
    auto v = e.emember(sv->name, env);
    return decided(v && s.unify(t, *v));
  }
  // 18: an engine logical expression holds.
  if (is_e(talt::le)) {
    ++e.effects_;
    Foreign f(e.memo_.foreign);
    return decided(e.hooks().eval_log(e, s.arg(t, 0)));
  }

  switch (st.index()) {
    case 14: {  // 19: le
      Attempt at(s);
      if (s.becomes(t, talt::le) && sub(s.arg(t, 0), *st.as<sterm_le>().exp)) return at.keep(), R::yes;
      break;
    }
    case 13: {  // 20: e
      if (!s.becomes(t, talt::e)) break;
      return decided(sub(s.arg(t, 0), *st.as<sterm_e>().exp));
    }
    case 16:    // 22: fun
    case 17:    // 21: pred
    case 18: {  // 23: comm
      talt a = st.index() == 16 ? talt::fun : st.index() == 17 ? talt::pred : talt::comm;
      const std::string& name = a == talt::fun    ? st.as<sterm_fun>().name
                                : a == talt::pred ? st.as<sterm_pred>().name
                                                  : st.as<sterm_comm>().word;
      const sterml& args = a == talt::fun    ? st.as<sterm_fun>().args
                           : a == talt::pred ? st.as<sterm_pred>().args
                                             : st.as<sterm_comm>().args;
      Attempt at(s);
      if (s.becomes(t, a) && s.equal_text(s.arg(t, 0), name) && subl(s.arg(t, 1), args))
        return at.keep(), R::yes;
      break;
    }
    case 12: {  // 24, 25, 26: words
      const auto& w = st.as<sterm_w>();
      {
        Attempt at(s);
        if (s.becomes(t, talt::w) && s.equal_int(s.arg(t, 3), w.form_no) &&
            s.equal_text(s.arg(t, 1), w.base) && s.equal_text(s.arg(t, 0), w.form) &&
            e.unify_part(s.arg(t, 2), w.cls))
          return at.keep(), R::yes;
      }
      if (is_e(talt::w) && w.cls.is<lexicon::part_v>() && e.hooks().unify_tense_flag()) {
        Attempt at(s);
        if (s.becomes_part(s.arg(t, 2), palt::v)) {
          if (unify_tense(t, w)) return at.keep(), R::yes;
          return R::no;
        }
      }
      if (is_e(talt::w)) {
        Attempt at(s);
        if (s.equal_text(s.arg(t, 1), w.base) && e.unify_part(s.arg(t, 2), w.cls))
          return at.keep(), R::yes;
      }
      break;
    }
    default:
      break;
  }
  // 27, 28: the engine a("n") and a("n1") match anything.
  if (is_e(talt::a)) {
    for (std::string_view any : {"n", "n1"}) {
      Attempt at(s);
      if (s.equal_text(s.arg(t, 0), any)) return at.keep(), R::yes;
    }
  }
  switch (st.index()) {
    case 8: {  // 29, 33, 34, 35: a stored integer
      std::int32_t v = st.as<sterm_i>().value;
      {
        Attempt at(s);
        if (s.becomes(t, talt::i) && s.equal_int(s.arg(t, 0), v)) return at.keep(), R::yes;
      }
      if (is_e(talt::r)) {
        cell x = s.arg(t, 0);
        if (s.is_bound(x)) return decided(s.real_value(x) == static_cast<double>(v));
        return decided(s.equal_real(x, static_cast<double>(v)));
      }
      if (is_e(talt::e)) return decided(sub(s.arg(t, 0), st));
      break;
    }
    case 9: {  // 30, 31, 36: a stored real
      double v = st.as<sterm_r>().value;
      {
        Attempt at(s);
        if (s.becomes(t, talt::r) && s.equal_real(s.arg(t, 0), v)) return at.keep(), R::yes;
      }
      if (is_e(talt::i)) {
        if (!(v >= -2147483648.0 && v <= 2147483647.0)) return R::no;
        return decided(s.equal_int(s.arg(t, 0), static_cast<std::int32_t>(std::round(v))));
      }
      if (is_e(talt::e)) return decided(sub(s.arg(t, 0), st));
      break;
    }
    case 7: {  // 37: a
      Attempt at(s);
      if (s.becomes(t, talt::a) && s.equal_text(s.arg(t, 0), st.as<sterm_a>().text))
        return at.keep(), R::yes;
      break;
    }
    case 11: {  // 38: ch
      Attempt at(s);
      if (s.becomes(t, talt::ch) && s.equal_char(s.arg(t, 0), st.as<sterm_ch>().value))
        return at.keep(), R::yes;
      break;
    }
    case 10: {  // 39: s
      Attempt at(s);
      if (s.becomes(t, talt::s) && s.equal_text(s.arg(t, 0), st.as<sterm_s>().text))
        return at.keep(), R::yes;
      break;
    }
    case 15: {  // 40: p
      Attempt at(s);
      if (s.becomes(t, talt::p) && e.unify_refsl(s.arg(t, 0), st.as<sterm_p>().words))
        return at.keep(), R::yes;
      break;
    }
    case 12: {  // 41: two nouns through the is-a relation of their base words
      if (!is_e(talt::w)) break;
      const auto& w = st.as<sterm_w>();
      Attempt at(s);
      if (e.unify_part1(s.arg(t, 2), w.cls)) {
        std::string b = s.refstr_str(s.arg(t, 1));
        if (e.hooks().is_a(w.base, b)) return at.keep(), R::yes;
      }
      break;
    }
    default:
      break;
  }
  // 42: any bound engine term through the is-a relation of the two texts
  // (only texts, words and proper names have one).
  if (bound) {
    Attempt at(s);
    if (!(is_e(talt::s) || is_e(talt::w) || is_e(talt::p))) {
    } else if (auto tt = refstr_un(t)) {
      if (auto ss = str_un(st); ss && e.hooks().is_a(*ss, *tt)) return at.keep(), R::yes;
    }
  }
  switch (st.index()) {
    case 6: {  // 43: ll
      const auto& l = st.as<sterm_ll>();
      Attempt at(s);
      if (!s.becomes(t, talt::ll) || !s.equal_text(s.arg(t, 0), l.sep)) break;
      at.keep();
      return decided(sub(s.arg(t, 1), *l.item) && sub(s.arg(t, 2), *l.rest));
    }
    case 5: {  // 44, 45: ml
      const auto& m = st.as<sterm_ml>();
      const sterm& chain = *m.chain;
      if (chain.is<sterm_n>()) {
        Attempt at(s);
        if (s.becomes(t, talt::ml) && s.becomes(s.arg(t, 1), talt::n) &&
            s.equal_int(s.arg(t, 0), m.or_flag))
          return at.keep(), R::yes;
      } else if (auto* l = chain.get_if<sterm_ll>()) {
        Attempt at(s);
        if (s.becomes(t, talt::ml)) {
          cell y = s.arg(t, 1);
          if (s.becomes(y, talt::ll) && s.equal_text(s.arg(y, 0), l->sep) &&
              s.equal_int(s.arg(t, 0), m.or_flag)) {
            at.keep();
            return decided(sub(s.arg(y, 1), *l->item) && sub(s.arg(y, 2), *l->rest));
          }
        }
      }
      break;
    }
    case 19: {  // 46: no
      const auto& n = st.as<sterm_no>();
      Attempt at(s);
      if (s.becomes(t, talt::no) && s.equal_text(s.arg(t, 0), n.text)) {
        at.keep();
        return decided(sub(s.arg(t, 1), *n.term));
      }
      break;
    }
    default:
      break;
  }
  // 47: an engine negation matches what its term does not match.
  if (is_e(talt::no) && s.is_bound(s.arg(t, 1))) {
    Attempt at(s);  // no binding of the attempt remains
    return decided(!sub(s.arg(t, 1), st));
  }
  switch (st.index()) {
    case 3: {  // 48
      Attempt at(s);
      if (s.becomes(t, talt::n)) return at.keep(), R::yes;
      break;
    }
    case 4: {  // 49
      Attempt at(s);
      if (s.becomes(t, talt::n1)) return at.keep(), R::yes;
      break;
    }
    case 21: {  // 50
      Attempt at(s);
      if (s.becomes(t, talt::col) && s.equal_int(s.arg(t, 0), st.as<sterm_col>().colour))
        return at.keep(), R::yes;
      break;
    }
    case 1: {  // 51, 52: c
      if (!bound) {
        Converter cv{e, s};
        return decided(s.becomes(t, talt::c) && s.equal_text(s.arg(t, 0), sc->tag) &&
                       cv.build_list(sc->elems, s.arg(t, 1), env));
      }
      if (is_e(talt::c)) {
        Attempt at(s);
        if (s.equal_text(s.arg(t, 0), sc->tag)) {
          // The very match case 5 made and lost, from the same bindings.
          if ((np_failed || list_failed) && e.effects_ == effects_before) return R::no;
          at.keep();
          return decided(subl(s.arg(t, 1), sc->elems));
        }
      }
      break;
    }
    default:
      break;
  }
  // 53: the single-determiner pattern stands for its word slot.
  if (bound) {
    Attempt at(s);
    if (auto x = single_determiner(s, t); x && sub(*x, st)) return at.keep(), R::yes;
  }
  // 54: the two sub-clause tags match each other.
  if (sc && is_e(talt::c) && is_subclause_tag(sc->tag)) {
    std::string tag = s.refstr_str(s.arg(t, 0));
    if (is_subclause_tag(tag)) return decided(subl(s.arg(t, 1), sc->elems));
  }
  return R::no;
}

// ---------------------------------------------------------------- labelled phrases

bool Unifier::build_phrase(const sterm_c& c, cell target) {
  Converter cv{e, s};
  if (c.elems.size() == 2 && is_single_part_tag(c.tag)) return cv.build(c.elems[1], target, env);
  return cv.build_c(std::string_view(c.tag).substr(1), std::span(c.elems).subspan(1), target, env);
}

namespace {
bool labelled(const sterm_c& c) {
  return !c.tag.empty() && c.tag[0] == 'f' && !c.elems.empty() && c.elems[0].is<sterm_s>();
}
}  // namespace

R Unifier::label_free(cell t, const sterm_c& c) {
  if (!labelled(c)) return R::next;
  ++e.memo_.impure;
  Attempt at(s);
  cell phrase = s.fresh();
  if (!build_phrase(c, phrase)) return R::next;
  cell label = s.fresh();
  s.becomes(t, talt::f);
  s.bind(s.arg(t, 0), label);
  s.bind(s.arg(t, 1), phrase);
  if (!e.emember(ekind::e, c.elems[0].as<sterm_s>().text, label, env)) return R::next;
  return at.keep(), R::yes;
}

R Unifier::label_bound(cell t, const sterm_c& c) {
  if (!labelled(c)) return R::next;
  ++e.memo_.impure;
  Foreign f(e.memo_.foreign);
  Attempt at(s);
  Converter cv{e, s};
  auto stored = cv.stored(t, env);
  if (!stored) return R::next;
  cell phrase = s.fresh();
  if (!build_phrase(c, phrase)) return R::next;
  if (!sub(phrase, *stored)) return R::next;
  at.keep();  // committed
  return decided(e.emember(ekind::e, c.elems[0].as<sterm_s>().text, t, env));
}

// ---------------------------------------------------------------- words and texts

std::optional<std::string> Unifier::refstr_un(cell t) {
  if (s.is(t, talt::s)) return s.refstr_str(s.arg(t, 0));
  if (s.is(t, talt::w)) {
    cell p = s.arg(t, 2);
    if (s.becomes_part(p, palt::n) || s.becomes_part(p, palt::pro)) return s.refstr_str(s.arg(t, 1));
    return std::nullopt;
  }
  if (s.is(t, talt::p)) {
    Converter cv{e, s};
    auto words = cv.stored_texts(s.arg(t, 0));
    if (!words) return std::nullopt;
    return proper_name_text(*words);
  }
  return std::nullopt;
}

bool Unifier::words_among(cell l, const std::vector<std::string>& words) {
  bool all = true;
  for (;;) {
    if (s.becomes_nil(l)) return all;
    if (s.kind_of(l) != kind::cons) return false;
    cell h = s.head(l);
    if (s.is_free(h)) throw RunError(kErrUnbound);
    if (all) {
      const std::string_view w = s.text(h);
      all = false;
      for (const std::string& x : words)
        if (x == w) {
          all = true;
          break;
        }
    }
    l = s.tail(l);
  }
}

std::optional<std::string> Unifier::str_un(const sterm& st) {
  if (auto* x = st.get_if<sterm_s>()) return x->text;
  if (auto* x = st.get_if<sterm_w>()) {
    if (x->cls.is<lexicon::part_n>() || x->cls.is<lexicon::part_pro>()) return x->base;
    return std::nullopt;
  }
  if (auto* x = st.get_if<sterm_p>()) return proper_name_text(x->words);
  return std::nullopt;
}

bool Unifier::unify_tense(cell t, const sterm_w& w) {
  // 1: a future engine verb (an unbound form is taken as future).
  if (s.becomes(t, talt::w)) {
    Attempt at(s);
    if (s.equal_int(s.arg(t, 3), 10)) {
      at.keep();
      return w.form_no == 10 && s.equal_text(s.arg(t, 1), w.base);
    }
  }
  // 2: a future stored verb.
  if (w.form_no == 10) {
    return s.becomes(t, talt::w) && s.equal_int(s.arg(t, 3), 10) &&
           s.equal_text(s.arg(t, 1), w.base);
  }
  // 3: any other forms of the same base word.
  return s.becomes(t, talt::w) && s.equal_text(s.arg(t, 1), w.base);
}


// ---------------------------------------------------------------- coordinated lists

// The bound phrase t, c(Tag, [ml(K, ll(Sep, Item, n))]) with Tag, K, Sep
// ("and") and Item bound, against c(_, [ml(_, ll(_, StItem, n))]): case 4
// fails only when Item fails to match StItem, and the plain match of the
// arguments (ml against ml) binds nothing before it tries that very match
// from the same bindings, at the same depth (a stored separator other than
// "and" fails it at once).
bool Unifier::single_and_item(cell t, const sterm& st) const {
  const auto* m = st.get_if<sterm_ml>();
  const auto* link = m ? m->chain->get_if<sterm_ll>() : nullptr;
  if (!link || !link->rest->is<sterm_n>()) return false;
  if (s.kind_of(s.arg(t, 0)) != kind::str) return false;
  cell l = s.deref(s.arg(t, 1));
  if (s.kind_of(l) != kind::cons || s.kind_of(s.tail(l)) != kind::nil) return false;
  cell h = s.deref(s.head(l));
  if (!s.is(h, talt::ml) || s.kind_of(s.arg(h, 0)) != kind::i32) return false;
  cell chain = s.deref(s.arg(h, 1));
  if (!s.is(chain, talt::ll)) return false;
  cell sep = s.arg(chain, 0);
  return s.kind_of(sep) == kind::str && is_and(s.text(sep)) && s.is_bound(s.arg(chain, 1)) &&
         s.is(s.arg(chain, 2), talt::n);
}

bool Unifier::unify_llists(cell t, const sterm& st) {
  // 1: an empty engine list (a free term becomes ml(K, n)) matches anything.
  {
    Attempt at(s);
    if (s.becomes(t, talt::ml) && s.becomes(s.arg(t, 1), talt::n)) return at.keep();
  }
  if (!s.is(t, talt::ml)) return false;
  return llists(s.arg(t, 1), slist(st));
}

// The engine list ml(K, chain) against the stored side; K is never read.
bool Unifier::llists(cell chain, SList sl) {
  DepthGuard g(e.depth_);
  for (;;) {
    // 1: the end of the engine list.
    {
      Attempt at(s);
      if (s.becomes(chain, talt::n)) return at.keep();
    }
    if (!s.is(chain, talt::ll)) return s.is(chain, talt::n1);  // 6
    cell c = s.arg(chain, 0), item = s.arg(chain, 1), rest = s.arg(chain, 2);
    // 2: a free engine item pairs with the stored item in the same place
    // when the stored list holds no "or"; the rests are matched first.
    if (s.is_free(item) && sl.chain && sl.flag == 0) {
      if (const auto* link = sl.chain->get_if<sterm_ll>()) {
        if (s.is_free(c)) throw RunError(kErrUnbound);
        if (is_and(s.text(c))) {
          Attempt at(s);
          if (llists(rest, SList{0, &*link->rest}) && sub(item, *link->item)) return at.keep();
        }
      }
    }
    if (s.is_free(c)) throw RunError(kErrUnbound);
    if (is_and(s.text(c))) {
      // 3: the item must match a stored item; then the rest is read.
      if (!unify_term_llist(item, sl, true)) return false;
      chain = rest;
      continue;
    }
    if (s.text_is(c, "or")) {
      // 4: a matching "or" item ends the reading; 5: else it is passed over.
      if (unify_term_llist(item, sl, true)) return true;
      chain = rest;
      continue;
    }
    return false;
  }
}

// The engine item against the run of "and" items at the front of the
// stored chain: with flag, the item must match one of them; it is then
// matched against each later item of the run, keeping every match.
bool Unifier::unify_term_llist(cell item, SList sl, bool flag) {
  const sterm* chain = sl.chain;
  while (chain) {
    const auto* link = chain->get_if<sterm_ll>();
    if (!link || !is_and(link->sep)) break;
    if (flag && sub(item, *link->item)) {
      for (const sterm* r = &*link->rest; r;) {
        const auto* l2 = r->get_if<sterm_ll>();
        if (!l2 || !is_and(l2->sep)) break;
        sub(item, *l2->item);
        r = &*l2->rest;
      }
      return true;
    }
    chain = &*link->rest;
  }
  return !flag;
}

// ---------------------------------------------------------------- noun phrases and facts

bool Unifier::is1_a(const sterm_c& sc, cell t, bool& plain_failed, bool known_failed) {
  if (known_failed) {
    plain_failed = true;
  } else {
    Attempt at(s);
    if (s.becomes(t, talt::c)) {
      if (subl(s.arg(t, 1), sc.elems)) return at.keep();
      plain_failed = true;
    }
  }
  return is1_a1(sc, t);
}

bool Unifier::try_pair(const sterm& a, const sterm& b, const sterm_c& sc, cell args) {
  const auto* ac = a.get_if<sterm_c>();
  const auto* bc = b.get_if<sterm_c>();
  if (!ac || !bc) return false;
  ++e.memo_.impure;
  Foreign f(e.memo_.foreign);
  Attempt at(s);
  // The engine phrase matches the pair's second term, the pair's first term
  // the stored phrase.
  if (!subl(args, bc->elems)) return false;
  Converter cv{e, s};
  cell l = s.fresh();
  if (!cv.build_list(ac->elems, l, env)) return false;
  if (!subl(l, sc.elems)) return false;
  return at.keep();
}

bool Unifier::is1_a1(const sterm_c& sc, cell t) {
  Attempt at(s);
  if (!s.becomes(t, talt::c)) return false;
  cell args = s.arg(t, 1);
  Hooks& h = e.hooks();
  if (h.eq_facts([&](const sterm& x, const sterm& y) { return try_pair(x, y, sc, args); }) ||
      h.eq_facts([&](const sterm& x, const sterm& y) { return try_pair(y, x, sc, args); }) ||
      h.is_facts([&](const sterm& x, const sterm& y) { return try_pair(x, y, sc, args); }))
    return at.keep();
  return false;
}

}  // namespace kq::inference
