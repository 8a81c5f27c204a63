// Conversions between stored terms and engine terms.
#include <type_traits>

#include "inference/internal.h"
#include "lexicon/word_text.h"

namespace kq::inference {

using namespace terms;

namespace {

// With exactly two elements [s(Name), X], these tags make X itself the phrase. Another tag keeps a
// tagged node around it: "fnp" with [s(N), X] gives f(Label, c("np", [X])), where "fnp1" gives
// f(Label, X).
bool is_single_part_label(std::string_view tag) {
  return tag == "fnp1" || tag == "fvp1" || tag == "fpr";
}

}  // namespace


// ---------------------------------------------------------------- stored to engine

bool Converter::build(const sterm& st, cell target, el env) {
  // Each nested term takes one level of the engine's depth, while lists are walked by a loop and
  // add none. The target has to be an unbound cell: the callers here pass a fresh one or a part of
  // a node just made. A failure can leave it half filled, so whoever starts the build holds an
  // Attempt to undo it.
  DepthGuard g(e.depth_);
  e.check_break();
  return std::visit(
      [&](const auto& x) -> bool {
        using X = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<X, sterm_v>) {
          if (x.name == "_") return true;  // a fresh cell of its own
          // A program variable's value comes before the environment: it is a stored term itself,
          // so it is built in place and no entry for the name is made.
          if (auto value = e.hooks().proc_var(x.name)) return build(*value, target, env);
          auto v = e.emember(x.name, env);
          if (!v) return false;
          s.bind(target, *v);
          return true;
        } else if constexpr (std::is_same_v<X, sterm_c>) {
          return build_c(x.tag, x.elems, target, env);
        } else if constexpr (std::is_same_v<X, sterm_l> || std::is_same_v<X, sterm_sck>) {
          // No engine form exists for these two, and the refusal fails the whole term around them.
          return false;
        } else if constexpr (std::is_same_v<X, sterm_n>) {
          return s.becomes(target, talt::n);
        } else if constexpr (std::is_same_v<X, sterm_n1>) {
          return s.becomes(target, talt::n1);
        } else if constexpr (std::is_same_v<X, sterm_ml>) {
          const sterm& chain = *x.chain;
          // Only an empty chain or a first link is accepted. A variable standing for the chain is
          // refused even if its value would be one, because the stored alternative is tested
          // before anything is looked up.
          if (!chain.is<sterm_n>() && !chain.is<sterm_ll>()) return false;
          s.becomes(target, talt::ml);
          s.equal_int(s.arg(target, 0), x.or_flag);
          return build(chain, s.arg(target, 1), env);
        } else if constexpr (std::is_same_v<X, sterm_ll>) {
          s.becomes(target, talt::ll);
          s.equal_text(s.arg(target, 0), x.sep);
          // The item goes before the rest so that variables enter the environment from left to
          // right.
          return build(*x.item, s.arg(target, 1), env) && build(*x.rest, s.arg(target, 2), env);
        } else if constexpr (std::is_same_v<X, sterm_a>) {
          s.becomes(target, talt::a);
          return s.equal_text(s.arg(target, 0), x.text);
        } else if constexpr (std::is_same_v<X, sterm_i>) {
          s.becomes(target, talt::i);
          return s.equal_int(s.arg(target, 0), x.value);
        } else if constexpr (std::is_same_v<X, sterm_r>) {
          s.becomes(target, talt::r);
          return s.equal_real(s.arg(target, 0), x.value);
        } else if constexpr (std::is_same_v<X, sterm_s>) {
          s.becomes(target, talt::s);
          return s.equal_text(s.arg(target, 0), x.text);
        } else if constexpr (std::is_same_v<X, sterm_ch>) {
          s.becomes(target, talt::ch);
          return s.equal_char(s.arg(target, 0), x.value);
        } else if constexpr (std::is_same_v<X, sterm_w>) {
          s.becomes(target, talt::w);
          s.equal_text(s.arg(target, 0), x.form);
          s.equal_text(s.arg(target, 1), x.base);
          s.equal_int(s.arg(target, 3), x.form_no);
          // The class is filled last because it is the one step here whose refusal matters: a
          // class without an engine form makes the word fail.
          return build_part(x.cls, s.arg(target, 2));
        } else if constexpr (std::is_same_v<X, sterm_e>) {
          s.becomes(target, talt::e);
          return build(*x.exp, s.arg(target, 0), env);
        } else if constexpr (std::is_same_v<X, sterm_le>) {
          s.becomes(target, talt::le);
          return build(*x.exp, s.arg(target, 0), env);
        } else if constexpr (std::is_same_v<X, sterm_p>) {
          s.becomes(target, talt::p);
          cell l = s.arg(target, 0);
          // The word list grows at its tail: l is the still open end, and becomes_nil closes it
          // after the last word. No words at all give an empty list.
          for (const std::string& w : x.words) {
            s.becomes_cons(l);
            s.equal_text(s.head(l), w);
            l = s.tail(l);
          }
          return s.becomes_nil(l);
        } else if constexpr (std::is_same_v<X, sterm_fun> || std::is_same_v<X, sterm_pred> ||
                             std::is_same_v<X, sterm_comm>) {
          // The three share one layout, a text followed by an argument list. They differ in the
          // alternative chosen and in comm keeping its text in `word` instead of `name`.
          constexpr talt alt = std::is_same_v<X, sterm_fun>    ? talt::fun
                               : std::is_same_v<X, sterm_pred> ? talt::pred
                                                               : talt::comm;
          s.becomes(target, alt);
          if constexpr (std::is_same_v<X, sterm_comm>) {
            s.equal_text(s.arg(target, 0), x.word);
          } else {
            s.equal_text(s.arg(target, 0), x.name);
          }
          return build_list(x.args, s.arg(target, 1), env);
        } else if constexpr (std::is_same_v<X, sterm_no>) {
          s.becomes(target, talt::no);
          s.equal_text(s.arg(target, 0), x.text);
          return build(*x.term, s.arg(target, 1), env);
        } else if constexpr (std::is_same_v<X, sterm_col>) {
          s.becomes(target, talt::col);
          return s.equal_int(s.arg(target, 0), x.colour);
        } else {
          // The condition depends on X, so it is evaluated only if some alternative reaches this
          // branch. A new stored alternative without a case above then stops the compilation
          // instead of failing at run time.
          static_assert(sizeof(X) == 0, "every stored alternative is handled");
        }
      },
      st.base());
}

// Tries the labelled reading first and falls back to c(Tag, Elems) with the tag and all the
// elements unchanged. The fallback is also taken when the phrase inside cannot be built, not just
// when the label cannot be had.
bool Converter::build_c(std::string_view tag, std::span<const sterm> elems, cell target,
                        el env) {
  // Labelled phrases: c(Tag, [s(Name) | ...]) with Tag beginning with "f".
  if (!tag.empty() && tag[0] == 'f' && !elems.empty() && elems[0].is<sterm_s>()) {
    const std::string& name = elems[0].as<sterm_s>().text;
    // Undoes the bindings and environment entries of a labelled reading that fails, so the plain
    // reading below starts from the state found on entry.
    Attempt at(s);
    cell phrase = s.fresh();
    // Removing the "f" and the name can leave another labelled phrase: tag "ffx" with [s(A), s(B),
    // Y] goes on as "fx" with [s(B), Y], giving one label inside the other.
    bool built = (elems.size() == 2 && is_single_part_label(tag))
                     ? build(elems[1], phrase, env)
                     : build_c(tag.substr(1), elems.subspan(1), phrase, env);
    cell label = s.fresh();
    // The label is looked up after the phrase is built, so variables inside the phrase get their
    // entries before the phrase's own name does.
    if (built && e.emember(ekind::e, name, label, env)) {
      // The target is shaped only now that both parts are there. Doing it earlier would be wasted
      // work whenever the plain form is needed.
      s.becomes(target, talt::f);
      s.bind(s.arg(target, 0), label);
      s.bind(s.arg(target, 1), phrase);
      return at.keep();
    }
    // A finished environment without the name: a plain tagged term.
  }
  if (!s.becomes(target, talt::c)) return false;
  s.equal_text(s.arg(target, 0), tag);
  return build_list(elems, s.arg(target, 1), env);
}

// Fills the list from the front, one cons for each element, and closes it with nil, so an empty
// span gives an empty list. Elements are built in order, which fixes the order of new environment
// entries.
bool Converter::build_list(std::span<const sterm> elems, cell target, el env) {
  for (const sterm& x : elems) {
    if (!s.becomes_cons(target)) return false;
    if (!build(x, s.head(target), env)) return false;
    target = s.tail(target);
  }
  return s.becomes_nil(target);
}

bool Converter::build_part(const lexicon::part& p, cell target) {
  using namespace lexicon;
  // Class alternatives carry either a list of codes, a single text or nothing. This helper and the
  // next one cover the first two shapes, and the last kind needs only becomes_part.
  auto ints = [&](palt a, const intlist& codes) {
    s.becomes_part(target, a);
    cell l = s.arg(target, 0);
    for (std::int32_t c : codes) {
      s.becomes_cons(l);
      s.equal_int(s.head(l), c);
      l = s.tail(l);
    }
    return s.becomes_nil(l);
  };
  auto text = [&](palt a, const std::string& t) {
    s.becomes_part(target, a);
    return s.equal_text(s.arg(target, 0), t);
  };
  if (auto* x = p.get_if<part_v>()) return ints(palt::v, x->codes);
  if (auto* x = p.get_if<part_n>()) return ints(palt::n, x->codes);
  if (auto* x = p.get_if<part_adj>()) return ints(palt::adj, x->codes);
  if (auto* x = p.get_if<part_art>()) return text(palt::art, x->text);
  if (auto* x = p.get_if<part_pro>()) return text(palt::pro, x->group);
  if (auto* x = p.get_if<part_adv>()) return ints(palt::adv, x->codes);
  if (p.is<part_pre>()) return s.becomes_part(target, palt::pre);
  if (p.is<part_c>()) return s.becomes_part(target, palt::c);
  if (p.is<part_unknown>()) return s.becomes_part(target, palt::unknown);
  return false;  // pt has no engine form
}

std::optional<term> Engine::unify_term1(const sterm& st, el env) {
  Converter cv{*this, store_};
  // Without keep() the attempt takes back everything the build did, environment entries included,
  // so a caller that gets nullopt sees the environment as it was.
  Attempt at(store_);
  cell t = store_.fresh();
  if (!cv.build(st, t, env)) return std::nullopt;
  at.keep();
  return t;
}

std::optional<terml> Engine::unify_terml1(const sterml& st, el env) {
  Converter cv{*this, store_};
  Attempt at(store_);
  cell t = store_.fresh();
  if (!cv.build_list(st, t, env)) return std::nullopt;
  at.keep();
  return t;
}

// ---------------------------------------------------------------- engine to stored

std::optional<cell> single_determiner(Store& s, term t) {
  // Recognises c("d", [ml(0, ll(.., c("d1", [ml(0, n), X]), n))]), a chain of exactly one link,
  // and returns X. The tag is tested first because building the pattern costs many cells. A free
  // tag passes, as unification can still make it "d".
  if (!s.is(t, talt::c)) return std::nullopt;
  cell tag = s.arg(t, 0);
  if (s.is_bound(tag) && !s.text_is(tag, "d")) return std::nullopt;
  Attempt at(s);
  cell x = s.fresh();
  cell d1 = s.c("d1", {s.mk(talt::ml, {s.mk_int(0), s.n()}), x});
  cell link = s.mk(talt::ll, {s.mk_text(""), d1, s.n()});
  cell pattern = s.c("d", {s.mk(talt::ml, {s.mk_int(0), link})});
  // Unification may bind free parts of t to fit the pattern, and on success those bindings stay. X
  // may come back bound or free, and the callers take their short way only when it is free.
  if (!s.unify(t, pattern)) return std::nullopt;
  at.keep();
  return x;
}

namespace {
// A c node single_determiner does not turn away at once (its tag is free or
// "d").
bool may_be_determiner(const Store& s, term c) {
  cell tag = s.arg(c, 0);
  return s.is_free(tag) || s.text_is(tag, "d");
}
}  // namespace

std::optional<sterm> Converter::stored(term t, el env) {
  DepthGuard g(e.depth_);
  e.check_break();
  t = s.deref(t);
  // A free cell is stored as a variable, named through the environment.
  if (s.is_free(t)) {
    auto name = e.createvar(t, env);
    if (!name) return std::nullopt;
    return st::v(std::move(*name));
  }
  // Lists and word classes are not terms by themselves; they are read by stored_list() and
  // stored_part() from the node holding them.
  if (s.kind_of(t) != kind::node) return std::nullopt;
  auto text_of = [&](cell c) { return s.refstr_str(c); };
  switch (s.alt(t)) {
    case talt::f: {
      // A labelled phrase is stored as its label alone, and the phrase in the second argument is
      // not read. A label that is free or cannot be stored gives "_", so this case never returns
      // nullopt.
      if (s.is_bound(s.arg(t, 0))) {
        Attempt at(s);
        if (auto r = stored(s.arg(t, 0), env)) {
          at.keep();
          return r;
        }
      }
      return st::v("_");
    }
    case talt::c: {
      if (may_be_determiner(s, t)) {
        // single_determiner() keeps its own bindings when it succeeds. This outer attempt takes
        // them back if X turns out bound or gets no name, so the ordinary reading below sees the
        // term unchanged.
        Attempt at(s);
        if (auto x = single_determiner(s, t); x && s.is_free(*x)) {
          if (auto name = e.var_for_calc(*x, env)) {
            at.keep();
            return st::v(std::move(*name));
          }
        }
      }
      std::string tag = text_of(s.arg(t, 0));
      auto args = stored_list(s.arg(t, 1), env);
      if (!args) return std::nullopt;
      return st::c(std::move(tag), std::move(*args));
    }
    case talt::le:
    case talt::e: {
      auto x = stored(s.arg(t, 0), env);
      if (!x) return std::nullopt;
      return s.alt(t) == talt::e ? st::e(std::move(*x)) : st::le(std::move(*x));
    }
    case talt::pred:
    case talt::fun:
    case talt::comm: {
      talt a = s.alt(t);
      std::string name = text_of(s.arg(t, 0));
      auto args = stored_list(s.arg(t, 1), env);
      if (!args) return std::nullopt;
      if (a == talt::pred) return st::pred(std::move(name), std::move(*args));
      if (a == talt::fun) return st::fun(std::move(name), std::move(*args));
      return st::comm(std::move(name), std::move(*args));
    }
    case talt::w: {
      // The order is form, base, number, class, not the order of the arguments. storable_node()
      // makes its reads in this order too, and the two must be changed together.
      std::string form = text_of(s.arg(t, 0));
      std::string base = text_of(s.arg(t, 1));
      std::int32_t no = s.refint_int(s.arg(t, 3));
      auto cls = stored_part(s.arg(t, 2));
      if (!cls) return std::nullopt;
      return st::w(std::move(form), std::move(base), std::move(*cls), no);
    }
    case talt::i:
      return st::i(s.refint_int(s.arg(t, 0)));
    case talt::r:
      return st::r(s.refre_re(s.arg(t, 0)));
    case talt::a:
      return st::a(text_of(s.arg(t, 0)));
    case talt::ch: {
      cell c = s.arg(t, 0);
      // The unbound case is raised here, before char_value() reads the cell.
      if (s.is_free(c)) throw RunError(kErrUnbound);
      return st::ch(s.char_value(c));
    }
    case talt::s:
      return st::s(text_of(s.arg(t, 0)));
    case talt::col:
      return st::col(s.refint_int(s.arg(t, 0)));
    case talt::p: {
      auto words = stored_texts(s.arg(t, 0));
      if (!words) return std::nullopt;
      return st::p(std::move(*words));
    }
    case talt::ll: {
      std::string sep = text_of(s.arg(t, 0));
      auto a = stored(s.arg(t, 1), env);
      if (!a) return std::nullopt;
      auto b = stored(s.arg(t, 2), env);
      if (!b) return std::nullopt;
      return st::ll(std::move(sep), std::move(*a), std::move(*b));
    }
    case talt::ml: {
      cell k = s.arg(t, 0);
      cell x = s.arg(t, 1);
      // becomes() also succeeds on a free chain and binds it to n, so ml(0, Free) is stored as an
      // empty chain. A free cell further along, as the rest of a link, goes through stored() and
      // becomes a variable instead.
      if (s.becomes(x, talt::n)) return st::ml(s.refint_int(k), st::n());
      if (!s.is(x, talt::ll)) return std::nullopt;
      std::int32_t flag = s.refint_int(k);
      std::string sep = text_of(s.arg(x, 0));
      auto a = stored(s.arg(x, 1), env);
      if (!a) return std::nullopt;
      auto b = stored(s.arg(x, 2), env);
      if (!b) return std::nullopt;
      return st::ml(flag, st::ll(std::move(sep), std::move(*a), std::move(*b)));
    }
    case talt::no: {
      std::string text = text_of(s.arg(t, 0));
      auto x = stored(s.arg(t, 1), env);
      if (!x) return std::nullopt;
      return st::no(std::move(text), std::move(*x));
    }
    case talt::n:
      return st::n();
    case talt::n1:
      return st::n1();
    case talt::v:
    case talt::sck:
      return std::nullopt;
  }
  return std::nullopt;
}

std::optional<sterml> Converter::stored_list(terml l, el env) {
  sterml out;
  std::size_t n = 0;
  // Counts the elements already there just to reserve space; it binds nothing and does not judge
  // the list's end.
  for (cell c = s.deref(l); s.kind_of(c) == kind::cons; c = s.deref(s.tail(c))) ++n;
  out.reserve(n);
  for (;;) {
    // A free end is bound to nil here, so [a | T] with T free is stored as [a] and T is the empty
    // list afterwards. An end that is neither nil nor cons refuses the list.
    if (s.becomes_nil(l)) return out;
    if (s.kind_of(l) != kind::cons) return std::nullopt;
    auto x = stored(s.head(l), env);
    if (!x) return std::nullopt;
    out.push_back(std::move(*x));
    l = s.tail(l);
  }
}

std::optional<std::vector<std::int32_t>> Converter::stored_ints(cell l) {
  std::vector<std::int32_t> out;
  for (;;) {
    // As in stored_list(), an open end is closed, so a free cell reads as no codes.
    if (s.becomes_nil(l)) return out;
    if (s.kind_of(l) != kind::cons) return std::nullopt;
    out.push_back(s.refint_int(s.head(l)));
    l = s.tail(l);
  }
}

std::optional<std::vector<std::string>> Converter::stored_texts(cell l) {
  std::vector<std::string> out;
  for (;;) {
    if (s.becomes_nil(l)) return out;
    if (s.kind_of(l) != kind::cons) return std::nullopt;
    out.push_back(s.refstr_str(s.head(l)));
    l = s.tail(l);
  }
}

std::optional<lexicon::part> Converter::stored_part(cell p) {
  using namespace lexicon;
  // A free class takes the first alternative, v with an empty code list.
  s.becomes_part(p, palt::v);
  if (s.kind_of(p) != kind::part) return std::nullopt;
  switch (s.part_alt(p)) {
    case palt::v:
    case palt::n:
    case palt::adj:
    case palt::adv: {
      auto codes = stored_ints(s.arg(p, 0));
      if (!codes) return std::nullopt;
      // The outer case admits only these four alternatives, so the default can be nothing but adv.
      switch (s.part_alt(p)) {
        case palt::v:
          return part{part_v{std::move(*codes)}};
        case palt::n:
          return part{part_n{std::move(*codes)}};
        case palt::adj:
          return part{part_adj{std::move(*codes)}};
        default:
          return part{part_adv{std::move(*codes)}};
      }
    }
    case palt::art:
      return part{part_art{s.refstr_str(s.arg(p, 0))}};
    case palt::pro:
      return part{part_pro{s.refstr_str(s.arg(p, 0))}};
    case palt::pre:
      return part{part_pre{}};
    case palt::c:
      return part{part_c{}};
    case palt::unknown:
      return part{part_unknown{}};
  }
  return std::nullopt;
}

// ---------------------------------------------------------------- the same, without a result

namespace {
// The compound alternatives worth a note.
bool noted_alt(talt a) {
  // talt::f is left out because storable_node() counts it as dirty whatever it holds, so a note
  // could never be set on it.
  switch (a) {
    case talt::c:
    case talt::pred:
    case talt::fun:
    case talt::comm:
    case talt::ll:
    case talt::ml:
    case talt::no:
    case talt::e:
    case talt::le:
      return true;
    default:
      return false;
  }
}
}  // namespace

// Step for step as stored(): every read that can fail or raise an error is
// made in the same order. A noted term was found storable with nothing
// free in it: the walk would read the same, fail nowhere and bind nothing,
// so only its depth is checked.
bool Converter::storable(term t, el env) {
  DepthGuard g(e.depth_);
  e.check_break();
  t = s.deref(t);
  // Leaves (never noted): their one value must be bound.
  if (s.kind_of(t) == kind::node) {
    switch (s.alt(t)) {
      case talt::i:
      case talt::col:
      case talt::r:
      case talt::a:
      case talt::s:
      case talt::ch:
        if (s.is_free(s.arg(t, 0))) throw RunError(kErrUnbound);
        [[fallthrough]];
      case talt::n:
      case talt::n1:
        // `top` is the height of the tallest term met so far among the siblings, and a leaf has
        // height 1.
        top = std::max(top, 1u);
        return true;
      default:
        break;
    }
  }
  // The count starts afresh for this term's children and is merged with the siblings' at the end.
  // In p(a, g(b)), a sets 1; g starts from 0, b makes it 1, so g is noted 2 and `top` becomes 2; p
  // is then noted 3.
  std::uint32_t outer = top;
  top = 0;
  bool ok;
  std::uint16_t h = notes ? s.note(t) : 0;
  // The guard has already counted this term, so a height of h reaches level depth_ - 1 + h: at
  // depth 5 a height of 3 ends at 7. If that passes the limit the full walk is made, so the guard
  // itself meets the limit at the proper place.
  if (h != 0 && e.depth_ - 1 + h <= kMaxDepth) {
    top = h - 1u;
    ok = true;
  } else {
    // `dirt` only grows, so an unchanged value after the walk shows that nothing below was free or
    // dependent on more than the term's own bound content. The bound on `top` keeps top + 1 within
    // 16 bits, and 0 stays reserved for "no note".
    std::uint64_t dirt0 = dirt;
    ok = storable_node(t, env);
    if (ok && leave_notes && dirt == dirt0 && top < 0xffff && s.kind_of(t) == kind::node &&
        noted_alt(s.alt(t)) && s.note(t) == 0)
      s.set_note(t, static_cast<std::uint16_t>(top + 1), since);
  }
  top = std::max(outer, top + 1);
  return ok;
}

// In a new environment filled by this check alone each name made up is
// one past the counter and never taken yet.
bool Converter::name_free(term t, el env) {
  if (!named) return e.createvar(t, env).has_value();
  std::uint32_t at = s.deref(t).at;
  // The same free cell met again already has its name. For X, Y, X the counter moves on by two,
  // not three.
  for (std::uint32_t x : *named)
    if (x == at) return true;
  if (!e.current_var_) return false;
  ++*e.current_var_;
  ++e.effects_;
  named->push_back(at);
  return true;
}

bool Converter::storable_node(term t, el env) {
  if (s.is_free(t)) {
    // A note would skip the naming of this cell, so no term above it may get one.
    ++dirt;
    return name_free(t, env);
  }
  if (s.kind_of(t) != kind::node) return false;
  auto text_of = [&](cell c) {
    if (s.is_free(c)) throw RunError(kErrUnbound);
  };
  switch (s.alt(t)) {
    case talt::f: {
      ++dirt;  // true whatever the label holds
      if (s.is_bound(s.arg(t, 0))) {
        Attempt at(s);
        std::size_t known = named ? named->size() : 0;
        if (storable(s.arg(t, 0), env)) {
          at.keep();
        } else if (named) {
          named->resize(known);  // the names go with the undone entries
        }
      }
      return true;
    }
    case talt::c: {
      // A candidate is dirty even if the pattern then fails, so terms tagged "d" and the terms
      // around them are walked again. No names need dropping with the attempt, as name_free() adds
      // to the list only when it succeeds.
      if (may_be_determiner(s, t)) {
        ++dirt;
        Attempt at(s);
        if (auto x = single_determiner(s, t); x && s.is_free(*x)) {
          if (name_free(*x, env)) {
            at.keep();
            return true;
          }
        }
      }
      text_of(s.arg(t, 0));
      return storable_list(s.arg(t, 1), env);
    }
    case talt::le:
    case talt::e:
      return storable(s.arg(t, 0), env);
    case talt::pred:
    case talt::fun:
    case talt::comm:
      text_of(s.arg(t, 0));
      return storable_list(s.arg(t, 1), env);
    case talt::w:
      text_of(s.arg(t, 0));
      text_of(s.arg(t, 1));
      // The value is not needed; the read is made for the error it can raise, at the same point as
      // in stored().
      s.refint_int(s.arg(t, 3));
      return storable_part(s.arg(t, 2));
    case talt::i:
    case talt::col:
      s.refint_int(s.arg(t, 0));
      return true;
    case talt::r:
      s.refre_re(s.arg(t, 0));
      return true;
    case talt::a:
    case talt::s:
    case talt::ch:
      text_of(s.arg(t, 0));
      return true;
    case talt::p:
      return storable_values(s.arg(t, 0), true);
    case talt::ll:
      text_of(s.arg(t, 0));
      return storable(s.arg(t, 1), env) && storable(s.arg(t, 2), env);
    case talt::ml: {
      cell k = s.arg(t, 0);
      cell x = s.arg(t, 1);
      // This has to be counted before becomes(), which binds the free chain and would hide that it
      // was open.
      if (s.is_free(x)) ++dirt;
      if (s.becomes(x, talt::n)) {
        s.refint_int(k);
        return true;
      }
      if (!s.is(x, talt::ll)) return false;
      s.refint_int(k);
      text_of(s.arg(x, 0));
      return storable(s.arg(x, 1), env) && storable(s.arg(x, 2), env);
    }
    case talt::no:
      text_of(s.arg(t, 0));
      return storable(s.arg(t, 1), env);
    case talt::n:
    case talt::n1:
      return true;
    case talt::v:
    case talt::sck:
      return false;
  }
  return false;
}

// Neither the height nor the depth grows with a list's length, since only the elements go through
// storable(). An open end is closed with nil as stored_list() does, and counted as dirty.
bool Converter::storable_list(terml l, el env) {
  for (;;) {
    cell d = s.deref(l);
    switch (s.kind_of(d)) {
      case kind::free:
        ++dirt;
        s.becomes_nil(d);
        return true;
      case kind::nil:
        return true;
      case kind::cons:
        break;
      default:
        return false;
    }
    if (!storable(s.head(d), env)) return false;
    l = s.tail(d);
  }
}

bool Converter::storable_values(cell l, bool texts) {
  for (;;) {
    // Tested before becomes_nil(), which would bind the open end. `texts` chooses which kind of
    // value each element must hold.
    if (s.is_free(l)) ++dirt;
    if (s.becomes_nil(l)) return true;
    if (s.kind_of(l) != kind::cons) return false;
    if (texts) {
      s.refstr_str(s.head(l));
    } else {
      s.refint_int(s.head(l));
    }
    l = s.tail(l);
  }
}

bool Converter::storable_part(cell p) {
  if (s.is_free(p)) ++dirt;
  s.becomes_part(p, palt::v);
  if (s.kind_of(p) != kind::part) return false;
  switch (s.part_alt(p)) {
    case palt::v:
    case palt::n:
    case palt::adj:
    case palt::adv:
      return storable_values(s.arg(p, 0), false);
    case palt::art:
    case palt::pro:
      s.refstr_str(s.arg(p, 0));
      return true;
    case palt::pre:
    case palt::c:
    case palt::unknown:
      return true;
  }
  return false;
}

// Checks against the caller's own environment: free cells get real entries there, and on success
// these and the closed list ends stay. On failure all of it is undone. No notes are used or left.
bool Engine::storable(terml l, el env) {
  Converter cv{*this, store_};
  Attempt at(store_);
  if (!cv.storable_list(l, env)) return false;
  return at.keep();
}

bool Engine::storable(terml l, bool leave_notes) {
  Converter cv{*this, store_};
  // Every term met that holds nothing free was bound before this point.
  cv.notes = true;
  cv.leave_notes = leave_notes;
  cv.since = store_.point();
  // The list of names is kept from call to call (a nested call takes an
  // empty one).
  std::vector<std::uint32_t> named;
  // Swapping instead of copying reuses the storage, and leaves named_ empty while the check runs.
  named.swap(named_);
  named.clear();
  cv.named = &named;
  el env = new_env();
  Attempt at(store_);
  bool ok = cv.storable_list(l, env);
  // The list goes back before the result is looked at, so a refused list of terms also returns the
  // storage for the next call.
  named.swap(named_);
  if (!ok) return false;
  return at.keep();
}

std::optional<sterm> Engine::unify_term1(term t, el env) {
  Converter cv{*this, store_};
  // Reading can bind cells (open list ends, free classes, free chains) and add names to the
  // environment. These stay only if the whole term could be stored.
  Attempt at(store_);
  auto r = cv.stored(t, env);
  if (r) at.keep();
  return r;
}

std::optional<sterml> Engine::unify_terml1(terml l, el env) {
  Converter cv{*this, store_};
  Attempt at(store_);
  // A free l is bound to nil and gives an empty list, not a refusal.
  auto r = cv.stored_list(l, env);
  if (r) at.keep();
  return r;
}

std::optional<std::string> proper_name_text(const std::vector<std::string>& words) {
  return lexicon::prop_str(words);
}

}  // namespace kq::inference
