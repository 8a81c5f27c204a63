// Binding environments, variable naming and term equality.
#include <string>

#include "inference/engine.h"
#include "platform/text/run_error.h"

namespace kq::inference {

namespace {
// Keeps environments as open-ended lists: the emember look-ups walk the entries and, on reaching a
// free tail, turn it into a list cell and put the new entry there, so finding and adding are one
// loop. Naming builds on this: createvar searches for the cell itself first and only then makes a
// name from the counter and records it through the whole-entry look-up. Term equality descends two
// terms in step, each level holding an Attempt that keeps its bindings only on success.
constexpr int kUnbound = 1040;
}

std::optional<term> Engine::emember(std::string_view name, el env) {
  Store& s = store_;
  cell cur = env;
  for (;;) {
    cur = s.deref(cur);
    kind k = s.kind_of(cur);
    if (k == kind::free) {
      s.becomes_cons(cur);  // the open end: a new entry goes here
    } else if (k != kind::cons) {
      return std::nullopt;
    }
    cell elem = s.deref(s.head(cur));
    kind ek = s.kind_of(elem);
    // Reached by the cell just opened at the end, whose head is free, and by a free element met
    // earlier in the list. Looking up X in an empty environment leaves [e(X, V) | free] and gives
    // V.
    if (ek == kind::free) {
      cell entry = s.mk_entry(ekind::e);
      s.equal_text(s.arg(entry, 0), name);
      s.bind(elem, entry);
      return s.arg(elem, 1);
    }
    if (ek == kind::entry && s.entry_kind(elem) == ekind::e) {
      cell n = s.arg(elem, 0);
      if (s.is_free(n)) {
        s.equal_text(n, name);  // a free name takes the name looked up
        return s.arg(elem, 1);
      }
      if (s.text_is(n, name)) return s.arg(elem, 1);
    }
    cur = s.tail(cur);
  }
}

std::optional<cell> Engine::emember_term(term t, el env) {
  Store& s = store_;
  cell cur = env;
  for (;;) {
    cur = s.deref(cur);
    kind k = s.kind_of(cur);
    if (k == kind::free) {
      s.becomes_cons(cur);
    } else if (k != kind::cons) {
      return std::nullopt;
    }
    cell elem = s.deref(s.head(cur));
    kind ek = s.kind_of(elem);
    if (ek == kind::free) {
      cell entry = s.mk_entry(ekind::e);
      // Only the term is filled in. The name stays free until a look-up by name reaches this entry
      // and gives it the name sought.
      s.bind(s.arg(entry, 1), t);
      s.bind(elem, entry);
      return s.arg(elem, 0);
    }
    // This unifies rather than compares, so a free t takes the term of the first e entry.
    if (ek == kind::entry && s.entry_kind(elem) == ekind::e && s.unify(s.arg(elem, 1), t))
      return s.arg(elem, 0);
    cur = s.tail(cur);
  }
}

bool Engine::emember(ekind k, std::string_view name, term t, el env) {
  Store& s = store_;
  cell given = s.mk_entry(k);
  s.equal_text(s.arg(given, 0), name);
  s.bind(s.arg(given, 1), t);
  cell cur = env;
  for (;;) {
    cur = s.deref(cur);
    kind lk = s.kind_of(cur);
    if (lk == kind::free) {
      s.becomes_cons(cur);
    } else if (lk != kind::cons) {
      return false;
    }
    // The head of a newly opened cell is free and takes the whole entry, so this one test both
    // matches and adds.
    if (s.unify(s.head(cur), given)) return true;
    cur = s.tail(cur);
  }
}

term Engine::emember_new(std::string_view name, el& env) {
  Store& s = store_;
  env = s.fresh();
  auto v = emember(name, env);
  // A fresh environment is open, so the look-up adds the entry and has a result.
  return *v;
}

el Engine::emember1(cell entry) {
  Store& s = store_;
  el env = s.mk_cons();
  s.bind(s.head(env), entry);
  return env;
}

std::optional<cell> Engine::emember1_first(el env) {
  Store& s = store_;
  cell cur = s.deref(env);
  kind k = s.kind_of(cur);
  if (k == kind::free) {
    s.becomes_cons(cur);
    return s.head(cur);
  }
  if (k == kind::cons) return s.head(cur);
  return std::nullopt;
}

bool Engine::emember2(el env, FnRef<bool(cell entry)> f) {
  Store& s = store_;
  cell cur = env;
  for (;;) {
    // One attempt per entry: what f bound for a refused entry is undone before the next is
    // offered. An empty open environment offers a single free cell as its entry.
    Attempt at(s);
    cur = s.deref(cur);
    kind k = s.kind_of(cur);
    if (k == kind::free) {
      s.becomes_cons(cur);
    } else if (k != kind::cons) {
      return false;
    }
    cell t = s.tail(cur);
    if (s.is_free(t)) {
      // The last entry before the open end: close the list, no further one.
      s.becomes_nil(t);
      // The closing belongs to the attempt, so it lasts only if f accepts; after a refusal the
      // tail is free again.
      if (f(s.head(cur))) return at.keep();
      return false;
    }
    if (f(s.head(cur))) return at.keep();
    cur = t;
  }
}

// --- variable naming

std::optional<std::string> Engine::lookup_termid(term t, el env) {
  Store& s = store_;
  cell var = s.deref(t);
  cell cur = env;
  for (;;) {
    cur = s.deref(cur);
    // A free tail ends the search too, and is not opened: this look-up adds nothing.
    if (s.kind_of(cur) != kind::cons) return std::nullopt;
    cell elem = s.deref(s.head(cur));
    if (s.kind_of(elem) == kind::entry && s.entry_kind(elem) == ekind::e) {
      cell n = s.arg(elem, 0);
      // Tested before the term is compared, so a nameless entry on the way raises the error even
      // if a later one holds t.
      if (s.is_free(n)) throw RunError(kUnbound);
      if (s.deref(s.arg(elem, 1)) == var && s.is_free(var)) return std::string(s.text(n));
    }
    cur = s.tail(cur);
  }
}

bool Engine::vid_exist(el env, std::string_view name) {
  Store& s = store_;
  cell cur = env;
  for (;;) {
    cur = s.deref(cur);
    if (s.kind_of(cur) != kind::cons) return false;
    cell elem = s.deref(s.head(cur));
    if (s.kind_of(elem) == kind::entry && s.entry_kind(elem) == ekind::e) {
      cell n = s.arg(elem, 0);
      if (s.is_free(n)) throw RunError(kUnbound);
      if (s.text_is(n, name)) return true;
    }
    cur = s.tail(cur);
  }
}

std::optional<std::string> Engine::createvar(term t, el env) {
  // A variable already named keeps its name, and the counter does not move.
  if (auto known = lookup_termid(t, env)) return known;
  if (!current_var_) return std::nullopt;
  // With the counter at 2 and @3 already in env, @3 is passed over, @4 is recorded and the counter
  // becomes 4.
  std::int32_t k = *current_var_ + 1;
  std::string name = "@" + std::to_string(k);
  if (!store_.is_free(env)) {
    while (vid_exist(env, name)) name = "@" + std::to_string(++k);
  }
  // A finished environment cannot record the name: fail and keep the
  // counter as it was.
  if (!emember(ekind::e, name, t, env)) return std::nullopt;
  current_var_ = k;
  ++effects_;
  return name;
}

std::optional<std::string> Engine::var_for_calc(term t, el env) {
  if (store_.is_bound(t)) return std::nullopt;
  return createvar(t, env);
}

bool Engine::var_for_calc(term x, std::string_view name, el env) {
  Store& s = store_;
  if (s.is_free(x)) return false;
  // is_num1: r(R) gives R, i(N) gives N as a real.
  double value = 0;
  if (s.is(x, talt::r)) {
    value = s.refre_re(s.arg(x, 0));
  } else if (s.is(x, talt::i)) {
    value = static_cast<double>(s.refint_int(s.arg(x, 0)));
  } else {
    return false;
  }
  // The look-up may add an entry or name a free one; the attempt takes that back when the value
  // does not fit. For x = i(3) the variable must unify with r(3.0).
  Attempt at(s);
  auto v = emember(name, env);
  if (!v) return false;
  if (!s.unify(*v, s.r(value))) return false;
  return at.keep();
}

// --- term equality

bool Engine::eeq(term a, term b) {
  Store& s = store_;
  a = s.deref(a);
  b = s.deref(b);
  bool fa = s.is_free(a), fb = s.is_free(b);
  // Two distinct free cells are unequal although they would unify, and a free cell never equals a
  // bound one.
  if (fa && fb) return a == b;
  if (fa || fb) return false;
  Attempt at(s);
  if (s.is(a, talt::c) && s.is(b, talt::c)) {
    if (!s.unify(s.arg(a, 0), s.arg(b, 0))) return false;  // not this case
    if (eeqterml(s.arg(a, 1), s.arg(b, 1))) return at.keep();
    return false;
  }
  if (s.is(a, talt::ml) && s.is(b, talt::ml)) {
    if (!s.unify(s.arg(a, 0), s.arg(b, 0))) return false;
    if (eeq(s.arg(a, 1), s.arg(b, 1))) return at.keep();
    return false;
  }
  if (s.is(a, talt::ll) && s.is(b, talt::ll)) {
    if (!s.unify(s.arg(a, 0), s.arg(b, 0))) return false;
    if (eeq(s.arg(a, 1), s.arg(b, 1)) && eeq(s.arg(a, 2), s.arg(b, 2))) return at.keep();
    return false;
  }
  // Every other pair: plain unification, whose bindings stay.
  if (s.unify(a, b)) return at.keep();
  return false;
}

bool Engine::eeqterml(terml a, terml b) {
  Store& s = store_;
  Attempt at(s);
  for (;;) {
    {
      // Closing a may bind its free tail before b turns out not to be empty; this inner attempt
      // frees it again for the step below. Tails go by unification, not identity: two free tails
      // both become [] and the lists count as equal.
      Attempt empty(s);
      if (s.becomes_nil(a) && s.becomes_nil(b)) {
        empty.keep();
        return at.keep();
      }
    }
    if (!s.becomes_cons(a) || !s.becomes_cons(b)) return false;
    if (!eeq(s.head(a), s.head(b))) return false;
    a = s.tail(a);
    b = s.tail(b);
  }
}

}  // namespace kq::inference
