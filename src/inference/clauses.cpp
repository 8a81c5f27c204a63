// Compiled clauses: compiling a decoded clause, the cache by reference, and
// matching and building from the compiled form.
#include "inference/clauses.h"

#include "inference/internal.h"
#include "inference/prove.h"
#include "kb/kb_facts.h"

namespace kq::inference {

using namespace terms;
using Op = CompiledClause::Op;

namespace {

// With one element, compounds of these tags are matched by the unifier, not node by node.
bool cc_or_list_tag(std::string_view t) {
  return t == "np" || t == "vp" || t == "io" || t == "am" || t == "d";
}
bool cc_subclause_tag(std::string_view t) { return t == "sc1" || t == "sc11"; }
// Example: c("f1", [s("x"), T]) is labelled, while c("fun", [fun("cut", [])]) is not, because its
// first element is no string.
bool cc_labelled(const sterm_c& c) {
  return !c.tag.empty() && c.tag[0] == 'f' && !c.elems.empty() && c.elems[0].is<sterm_s>();
}
bool cc_is_cut(const sterm& t) {
  auto* c = t.get_if<sterm_c>();
  if (!c || c->tag != "fun" || c->elems.size() != 1) return false;
  auto* f = c->elems[0].get_if<sterm_fun>();
  return f && f->name == "cut";
}

// Turns a stored clause into flat arrays: nodes, child numbers in kids, variable names by slot,
// and goals. Nodes and goals point into the stored clause, so the result is valid only while that
// clause lives; compiled_clause keeps its entry for this reason.
struct ClauseCompiler {
  CompiledClause& cc;
  bool ok = true;
  int full = 0;  // nodes the unifier matches whatever the engine term

  // One name has one slot across head and body. For head arguments X, Y and a goal on Y, X gets 0,
  // Y gets 1, and the goal uses 1 again.
  std::uint16_t slot_of(std::string_view name) {
    for (std::size_t i = 0; i < cc.names.size(); ++i)
      if (cc.names[i] == name) return static_cast<std::uint16_t>(i);
    if (cc.names.size() >= CompiledClause::kMaxSlots) {
      // Too many variables spoil the whole compilation. The 0 returned is only a filler;
      // compiled_clause discards the result when ok is false.
      ok = false;
      return 0;
    }
    cc.names.push_back(name);
    return static_cast<std::uint16_t>(cc.names.size() - 1);
  }

  std::pair<std::uint32_t, std::uint32_t> list(const sterml& l) {
    std::vector<std::uint32_t> mine;
    mine.reserve(l.size());
    // The children are compiled before their numbers go into kids, because each child may append
    // its own there and a list must be contiguous. For [fun("f", [a]), b] the inner list takes
    // kids[0] and the outer one kids[1] and kids[2], giving {1, 2}.
    for (const sterm& x : l) mine.push_back(node(x));
    auto first = static_cast<std::uint32_t>(cc.kids.size());
    cc.kids.insert(cc.kids.end(), mine.begin(), mine.end());
    return {first, static_cast<std::uint32_t>(mine.size())};
  }

  std::uint32_t node(const sterm& st) {
    CompiledClause::Node n;
    n.src = &st;
    switch (st.index()) {
      case 0: {
        const std::string& name = st.as<sterm_v>().name;
        // The anonymous variable gets no slot, so two occurrences never have to agree.
        if (name == "_") {
          n.op = Op::anon;
        } else {
          n.op = Op::var;
          n.text = name;
          n.slot = slot_of(name);
        }
        break;
      }
      case 1: {
        const auto& c = st.as<sterm_c>();
        n.op = Op::c;
        n.text = c.tag;
        // Left whole to the unifier and the converter. Its children are not compiled, so variables
        // found only here get no slot.
        if (cc_labelled(c)) {
          n.op = Op::other;
          n.match_full = n.build_full = true;
          break;
        }
        // These are matched by the unifier but still built from nodes, which is why the children
        // are compiled all the same.
        n.match_full = (cc_or_list_tag(c.tag) && c.elems.size() == 1) || c.tag == "np" ||
                       cc_subclause_tag(c.tag);
        std::tie(n.first, n.count) = list(c.elems);
        break;
      }
      case 3:
        n.op = Op::n;
        break;
      case 4:
        n.op = Op::n1;
        break;
      case 5: {
        // Matched by the unifier (its list cases); built here when the
        // converter would take its chain.
        const sterm& chain = *st.as<sterm_ml>().chain;
        n.match_full = true;
        if (!chain.is<sterm_n>() && !chain.is<sterm_ll>()) {
          n.op = Op::other;
          n.build_full = true;
          break;
        }
        n.op = Op::ml;
        n.value = st.as<sterm_ml>().or_flag;
        // Here first is the number of the chain's node itself, not a position in kids; the
        // building case reads it that way.
        n.first = node(chain);
        break;
      }
      case 6: {
        const auto& x = st.as<sterm_ll>();
        n.op = Op::ll;
        n.match_full = true;
        n.text = x.sep;
        std::uint32_t item = node(*x.item);
        std::uint32_t rest = node(*x.rest);
        // Read after both parts are compiled, since they may have grown kids. The item comes first
        // and the rest second.
        n.first = static_cast<std::uint32_t>(cc.kids.size());
        n.count = 2;
        cc.kids.push_back(item);
        cc.kids.push_back(rest);
        break;
      }
      case 15:
        n.op = Op::p;
        n.match_full = true;
        break;
      case 7:
        n.op = Op::a;
        n.text = st.as<sterm_a>().text;
        break;
      case 8:
        n.op = Op::i;
        n.value = st.as<sterm_i>().value;
        break;
      case 9:
        n.op = Op::r;
        n.match_full = true;
        break;
      case 10:
        n.op = Op::s;
        n.text = st.as<sterm_s>().text;
        break;
      case 11:
        n.op = Op::ch;
        // Widened through unsigned char, so the value lies in 0 to 255 whether or not char is
        // signed; it is cast back when used.
        n.value = static_cast<unsigned char>(st.as<sterm_ch>().value);
        break;
      case 12:
        n.op = Op::w;
        n.match_full = true;
        break;
      case 16:
        n.op = Op::fun;
        n.text = st.as<sterm_fun>().name;
        std::tie(n.first, n.count) = list(st.as<sterm_fun>().args);
        break;
      case 17:
        n.op = Op::pred;
        n.text = st.as<sterm_pred>().name;
        std::tie(n.first, n.count) = list(st.as<sterm_pred>().args);
        break;
      case 18:
        n.op = Op::comm;
        n.text = st.as<sterm_comm>().word;
        std::tie(n.first, n.count) = list(st.as<sterm_comm>().args);
        break;
      case 21:
        n.op = Op::col;
        n.value = static_cast<std::int32_t>(st.as<sterm_col>().colour);
        break;
      default:
        n.op = Op::other;
        n.match_full = n.build_full = true;
        break;
    }
    if (n.match_full) ++full;
    cc.nodes.push_back(n);
    return static_cast<std::uint32_t>(cc.nodes.size() - 1);
  }

  // The goals of a body as the interpreter meets them.
  void body(const sterm& b) {
    // An atom or a variable as a body part needs no compiled goal: the interpreter handles both
    // without looking one up.
    auto* c = b.get_if<sterm_c>();
    if (!c) return;
    const sterml& el = c->elems;
    // The walk must split bodies as Interp::step does, since step looks up a goal by the address
    // of its body part. A part not recorded is still proved, but its arguments are converted by
    // name.
    if ((c->tag == "," || c->tag == ";") && el.size() == 2) {
      body(el[0]);
      body(el[1]);
      return;
    }
    if (cc_is_cut(b)) return;
    if ((c->tag == "not" || c->tag == "call") && el.size() == 1) {
      body(el[0]);
      return;
    }
    auto [first, count] = list(el);
    cc.goals.push_back({&b, first, count});
  }
};

bool cc_is_true(const sterm& b) {
  auto* a = b.get_if<sterm_a>();
  return a && a->text == "true";
}

enum class EngineShape { free, quick, full };

// How the unifier's cases treat the engine term d (dereferenced): free,
// of a shape for which they reduce to plain matching of the plain stored
// shapes, or of a shape that needs them all.
EngineShape cc_classify(const Store& s, cell d) {
  // Bound cells that are not nodes, such as lists, go to the unifier.
  switch (s.kind_of(d)) {
    case kind::free:
      return EngineShape::free;
    case kind::node:
      break;
    default:
      return EngineShape::full;
  }
  switch (s.alt(d)) {
    case talt::pred:
    case talt::fun:
    case talt::comm:
    case talt::i:
    case talt::n:
    case talt::n1:
    case talt::col:
    case talt::ch:
    case talt::ll:
    case talt::ml:
      return EngineShape::quick;
    case talt::c: {
      // A single-determiner pattern may stand for its word slot.
      cell tag = s.arg(d, 0);
      // A free tag could still become "d", so it is treated like one.
      return s.is_free(tag) || s.text_is(tag, "d") ? EngineShape::full : EngineShape::quick;
    }
    case talt::a: {
      // a("n") and a("n1") match anything.
      cell x = s.arg(d, 0);
      return s.is_free(x) || s.text_is(x, "n") || s.text_is(x, "n1") ? EngineShape::full : EngineShape::quick;
    }
    default:
      return EngineShape::full;
  }
}

talt cc_alt_of(Op op) {
  switch (op) {
    case Op::pred:
      return talt::pred;
    case Op::fun:
      return talt::fun;
    default:
      return talt::comm;
  }
}

}  // namespace

std::shared_ptr<const CompiledClause> compiled_clause(Context& ctx, const sterm& head,
                                                      const sterm& body, Ref ref) {
  // A null result means that the clause is used in its plain form; it is not an error.
  if (!ctx.prover.compile_clauses) return nullptr;
  // A stated sentence: its phrases go to the unifier whole (nothing worth
  // compiling, and nothing to look up).
  if (const auto* hc = head.get_if<sterm_c>(); hc && hc->tag == "s" && cc_is_true(body))
    return nullptr;
  auto& cache = ctx.prover.clauses;
  // A compiled clause keeps its entry: a head at the same place is that
  // entry's, handed out by the store as current.
  if (cache) {
    auto found = cache->items.find(ref.id);
    if (found != cache->items.end() && found->second.head == &head) return found->second.clause;
  }
  auto& entries = ctx.kb.cache.entries;
  auto it = entries.find(ref.id);
  if (it == entries.end() || !it->second) return nullptr;
  const std::shared_ptr<const kbentry>& entry = it->second;
  const auto* kc = entry->get_if<kbentry_c>();
  // The head must be the very object in the cached entry. For an equal copy the addresses in nodes
  // and goals would not be those the interpreter asks for.
  if (!kc || &kc->head != &head) return nullptr;
  if (!cache) cache = std::make_shared<ClauseCache>();
  auto found = cache->items.find(ref.id);
  if (found != cache->items.end()) {
    ClauseCache::Item& item = found->second;
    if (item.entry == entry) return item.clause;
    // Neither orders before the other, so this is the same entry that was turned down earlier, and
    // it is not compiled again.
    if (!item.entry && !item.skipped.owner_before(entry) && !entry.owner_before(item.skipped))
      return nullptr;
  } else if (cache->items.size() >= cache->limit) {
    // A new reference on a full cache empties it. A clause in use lives on through the shared
    // pointer its user holds.
    cache->items.clear();
  }
  ClauseCache::Item& item = cache->items[ref.id];
  // The entry under this reference has changed or is new, so nothing of an older clause may
  // remain.
  item = ClauseCache::Item{};
  const auto* hc = kc->head.get_if<sterm_c>();
  auto cc = std::make_unique<CompiledClause>();
  ClauseCompiler k{*cc};
  if (hc) {
    std::tie(cc->head_first, cc->head_count) = k.list(hc->elems);
    // A fact the unifier matches mostly in full gains nothing.
    bool worth = !cc_is_true(kc->body) || k.full == 0;
    // The body is compiled after worth is settled, so full has counted head nodes only. It may
    // still run out of slots, hence ok is tested afterwards.
    k.body(kc->body);
    if (k.ok && worth) {
      cc->entry = entry;
      item.entry = entry;
      item.head = &kc->head;
      item.clause = std::move(cc);
      return item.clause;
    }
  }
  // Remembers the refusal, for a head that is no compound, too many variables or a fact without
  // gain.
  item.skipped = entry;
  return nullptr;
}

// ---------------------------------------------------------------- environment

// Where the entries took a shape a look-up by name would read otherwise
// than the slots (an entry with a free name, a free element, a finished
// list), the look-ups go by name from then on.
void ClauseRun::follow() {
  // Reads the entries that others appended after the last known end. It is entered with no entry
  // pending, so each one found counts as both filled and made.
  cell cur = tail;
  for (;;) {
    cur = s.deref(cur);
    kind k = s.kind_of(cur);
    if (k == kind::free) {
      tail = cur;
      return;
    }
    if (k != kind::cons) {
      lost = true;
      return;
    }
    cell elem = s.deref(s.head(cur));
    kind ek = s.kind_of(elem);
    if (ek == kind::free) {
      lost = true;
      return;
    }
    // Entries of other kinds are passed over; they hold no variable of the clause.
    if (ek == kind::entry && s.entry_kind(elem) == ekind::e) {
      cell n = s.arg(elem, 0);
      if (s.is_free(n)) {
        lost = true;
        return;
      }
      for (std::size_t i = 0; i < cc.names.size(); ++i) {
        // Only an empty slot is filled, so the first entry of a name wins, as in a look-up by
        // name.
        if (slot[i] == kNone && s.text_is(n, cc.names[i])) {
          slot[i] = s.arg(elem, 1).at;
          order[filled++] = static_cast<std::uint16_t>(i);
          made = filled;
          break;
        }
      }
    }
    cur = s.tail(cur);
  }
}

// emember(name, env): the term of the first entry of the name, else a new
// entry at the open end (made when the environment is next read).
std::optional<cell> ClauseRun::lookup(std::uint16_t k) {
  if (!lost && slot[k] != kNone) return cell{slot[k]};
  // Entries added by others since are read first.
  if (!lost && made == filled && !s.is_free(tail)) {
    follow();
    if (!lost && slot[k] != kNone) return cell{slot[k]};
  }
  if (lost) {
    // Pending variables must be in the environment before a search by name, or emember would make
    // a second entry for them.
    materialize();
    return e.emember(cc.names[k], env);
  }
  // The variable exists only as a cell for now. Its environment entry is put off until something
  // reads the environment, and never made if nothing does.
  cell v = s.fresh();
  slot[k] = v.at;
  order[filled++] = k;
  return v;
}

void ClauseRun::materialize() {
  // Writes the pending entries in the order the variables were first met. With made 1 and filled
  // 3, those of order[1] and order[2] are appended.
  for (; made < filled; ++made) {
    std::uint16_t k = order[made];
    cell cur = s.deref(tail);
    s.becomes_cons(cur);
    cell elem = s.deref(s.head(cur));
    cell entry = s.mk_entry(ekind::e);
    s.equal_text(s.arg(entry, 0), cc.names[k]);
    // The entry's value is bound to the slot's cell, so bindings made through either are seen by
    // both.
    s.bind(s.arg(entry, 1), cell{slot[k]});
    s.bind(elem, entry);
    tail = s.tail(cur);
  }
}

bool ClauseRun::full_build(const sterm& st, cell target) {
  // The converter finds variables by name in env, so the pending ones must be there first.
  materialize();
  Converter cv{e, s};
  return cv.build(st, target, env);
}

// ---------------------------------------------------------------- matching

bool ClauseRun::match(std::uint32_t node, cell t) {
  const CompiledClause::Node& n = cc.nodes[node];
  if (n.match_full) return full_match(t, *n.src);
  cell d = s.deref(t);
  EngineShape ek = cc_classify(s, d);
  // The anonymous variable skips both tests: it matches whatever the engine term is.
  if (n.op != Op::anon) {
    if (ek == EngineShape::full) return full_match(t, *n.src);
    // Names claimed by this hook have their own handling in the unifier and must not be matched as
    // plain variables.
    if (n.op == Op::var && e.hooks().proc_var(n.text)) return full_match(t, *n.src);
  }
  DepthGuard g(e.depth_);
  e.check_break();
  const bool free = ek == EngineShape::free;
  switch (n.op) {
    case Op::anon:
      return true;
    case Op::var: {
      auto v = lookup(n.slot);
      if (!v) return false;
      cell vv = s.deref(*v);
      // Both sides are already the same cell. Binding a free cell to itself would make
      // dereferencing loop.
      if (vv == d) return true;
      if (s.is_free(vv)) {
        // Of two free cells the engine's is bound to the variable's; otherwise the variable takes
        // the engine term.
        if (free)
          s.bind(d, vv);
        else
          s.bind(vv, d);
        return true;
      }
      // A repeated variable with a value. For (X, X) against (1, 2), the first X takes 1, then 2
      // is unified with 1 and fails.
      return s.unify(d, vv);
    }
    case Op::pred:
    case Op::fun:
    case Op::comm: {
      talt a = cc_alt_of(n.op);
      if (!free && s.alt(d) != a) return false;
      // On a free cell this makes the node; on a bound one the alternative is already known to
      // agree.
      s.becomes(d, a);
      if (!s.equal_text(s.arg(d, 0), n.text)) return false;
      return match_list(n.first, n.count, s.arg(d, 1));
    }
    case Op::c:
      // A free term has nothing to compare, so the stored arguments are built straight into it.
      if (free) {
        s.becomes(d, talt::c);
        s.equal_text(s.arg(d, 0), n.text);
        return build_list(n.first, n.count, s.arg(d, 1));
      }
      // A comparison without binding is enough: terms with a free tag were sent to the unifier
      // above.
      if (s.alt(d) != talt::c || !s.text_is(s.arg(d, 0), n.text)) return false;
      return match_list(n.first, n.count, s.arg(d, 1));
    case Op::a:
      if (free) {
        s.becomes(d, talt::a);
        return s.equal_text(s.arg(d, 0), n.text);
      }
      return s.alt(d) == talt::a && s.text_is(s.arg(d, 0), n.text);
    case Op::i:
    case Op::col: {
      talt a = n.op == Op::i ? talt::i : talt::col;
      if (!free && s.alt(d) != a) return false;
      s.becomes(d, a);
      return s.equal_int(s.arg(d, 0), n.value);
    }
    case Op::ch:
      if (!free && s.alt(d) != talt::ch) return false;
      s.becomes(d, talt::ch);
      return s.equal_char(s.arg(d, 0), static_cast<char>(n.value));
    case Op::s:
      // A string node was classified as full and has left already, so a bound term here is of
      // another alternative.
      if (!free) return false;
      s.becomes(d, talt::s);
      return s.equal_text(s.arg(d, 0), n.text);
    case Op::n:
    case Op::n1: {
      talt a = n.op == Op::n ? talt::n : talt::n1;
      if (!free) return s.alt(d) == a;
      return s.becomes(d, a);
    }
    default:
      return full_match(t, *n.src);
  }
}

bool ClauseRun::match_list(std::uint32_t first, std::uint32_t count, cell l) {
  // An open engine list is extended as needed and closed at the end. Stored [a, b] against [a | T]
  // binds T to [b]; against the closed [a] it fails at the second element.
  for (std::uint32_t i = 0; i < count; ++i) {
    if (!s.becomes_cons(l)) return false;
    if (!match(cc.kids[first + i], s.head(l))) return false;
    l = s.tail(l);
  }
  return s.becomes_nil(l);
}

// ---------------------------------------------------------------- building

bool ClauseRun::build(std::uint32_t node, cell target) {
  const CompiledClause::Node& n = cc.nodes[node];
  // The hook is asked again at each build, as in match, because its answer is not compiled into
  // the node.
  if (n.build_full || (n.op == Op::var && e.hooks().proc_var(n.text))) return full_build(*n.src, target);
  DepthGuard g(e.depth_);
  e.check_break();
  switch (n.op) {
    case Op::anon:
      // The target stays free, which makes it a new variable of its own.
      return true;
    case Op::var: {
      auto v = lookup(n.slot);
      if (!v) return false;
      // The target refers to the variable's cell, so all occurrences share later bindings.
      s.bind(target, *v);
      return true;
    }
    case Op::c:
      if (!s.becomes(target, talt::c)) return false;
      s.equal_text(s.arg(target, 0), n.text);
      return build_list(n.first, n.count, s.arg(target, 1));
    case Op::pred:
    case Op::fun:
    case Op::comm:
      s.becomes(target, cc_alt_of(n.op));
      s.equal_text(s.arg(target, 0), n.text);
      return build_list(n.first, n.count, s.arg(target, 1));
    case Op::a:
      s.becomes(target, talt::a);
      return s.equal_text(s.arg(target, 0), n.text);
    case Op::i:
      s.becomes(target, talt::i);
      return s.equal_int(s.arg(target, 0), n.value);
    case Op::r:
      s.becomes(target, talt::r);
      // The real is read from the source term, since the node's value field holds integers.
      return s.equal_real(s.arg(target, 0), n.src->as<sterm_r>().value);
    case Op::s:
      s.becomes(target, talt::s);
      return s.equal_text(s.arg(target, 0), n.text);
    case Op::ch:
      s.becomes(target, talt::ch);
      return s.equal_char(s.arg(target, 0), static_cast<char>(n.value));
    case Op::col:
      s.becomes(target, talt::col);
      return s.equal_int(s.arg(target, 0), n.value);
    case Op::n:
      return s.becomes(target, talt::n);
    case Op::n1:
      return s.becomes(target, talt::n1);
    case Op::ml:
      s.becomes(target, talt::ml);
      s.equal_int(s.arg(target, 0), n.value);
      return build(n.first, s.arg(target, 1));
    case Op::ll:
      s.becomes(target, talt::ll);
      s.equal_text(s.arg(target, 0), n.text);
      return build(cc.kids[n.first], s.arg(target, 1)) && build(cc.kids[n.first + 1], s.arg(target, 2));
    case Op::p: {
      s.becomes(target, talt::p);
      cell l = s.arg(target, 0);
      for (const std::string& w : n.src->as<sterm_p>().words) {
        s.becomes_cons(l);
        s.equal_text(s.head(l), w);
        l = s.tail(l);
      }
      return s.becomes_nil(l);
    }
    case Op::w: {
      const auto& x = n.src->as<sterm_w>();
      s.becomes(target, talt::w);
      s.equal_text(s.arg(target, 0), x.form);
      s.equal_text(s.arg(target, 1), x.base);
      s.equal_int(s.arg(target, 3), x.form_no);
      // The word class is left to the converter. It is given no environment, so pending entries
      // need not be made first.
      Converter cv{e, s};
      return cv.build_part(x.cls, s.arg(target, 2));
    }
    default:
      return full_build(*n.src, target);
  }
}

bool ClauseRun::build_list(std::uint32_t first, std::uint32_t count, cell target) {
  for (std::uint32_t i = 0; i < count; ++i) {
    if (!s.becomes_cons(target)) return false;
    if (!build(cc.kids[first + i], s.head(target))) return false;
    target = s.tail(target);
  }
  return s.becomes_nil(target);
}

// Builds the argument list of a body goal with the clause's current bindings. On failure slots and
// bindings may be half made; the interpreter saves the state before the call and restores it.
std::optional<terml> ClauseRun::build_goal(const CompiledClause::Goal& g) {
  cell t = s.fresh();
  if (!build_list(g.first, g.count, t)) return std::nullopt;
  return t;
}

}  // namespace kq::inference
