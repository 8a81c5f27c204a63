// The index words of a goal read from its engine cells: what index_words
// gives for the goal's sentence, without making the stored term and the
// sentence. Predicate and function goals, and sentences of the plain shapes
// (noun phrase lists of nouns without determiner, each with nothing or a
// prepositional phrase after it; verb phrases with at most a direct object),
// are read here; any other goal goes through its sentence.
#include "inference/engine.h"
#include "inference/prove_internal.h"

namespace kq::inference::detail {

namespace {

const std::string kAt = "@";

// Reads the cells of a goal whose stored form has just been checked (every
// binding the conversion makes is in place). Each reader gives false where
// the shape is not one it knows: the caller then takes the sentence route.
// A free cell stands for a variable v(Name) of the stored form.
struct SentenceCells {
  const Store& s;
  kb::IndexWords w;

  bool free(cell c) const { return s.is_free(c); }
  // c(Tag, [Args...]) with exactly n arguments: their cells.
  bool tagged(cell c, std::string_view tag, std::size_t n, cell* out) const {
    if (!s.is(c, talt::c) || !s.text_is(s.arg(c, 0), tag)) return false;
    cell l = s.deref(s.arg(c, 1));
    for (std::size_t i = 0; i < n; ++i) {
      if (s.kind_of(l) != kind::cons) return false;
      out[i] = s.head(l);
      l = s.deref(s.tail(l));
    }
    return s.kind_of(l) == kind::nil;
  }
  bool marker(cell c, std::string_view text) const {
    return s.is(c, talt::a) && s.text_is(s.arg(c, 0), text);
  }
  bool text(cell c) const { return s.kind_of(c) == kind::str; }

  // A word and the index word it gives as a noun and as a verb: a plain
  // word w(...) its base, a text s(T) T as a noun, a proper name p(Words)
  // its text as a noun, a variable "@" (the named word).
  bool word(cell c, std::optional<std::string>* noun, std::optional<std::string>* verb) const {
    if (free(c)) {
      *noun = *verb = kAt;
      return true;
    }
    if (s.is(c, talt::w)) {
      if (!text(s.arg(c, 1))) return false;
      *noun = *verb = std::string(s.text(s.arg(c, 1)));
      return true;
    }
    if (s.is(c, talt::s)) {
      if (!text(s.arg(c, 0))) return false;
      *noun = std::string(s.text(s.arg(c, 0)));
      return true;
    }
    if (s.is(c, talt::p)) {
      std::vector<std::string> words;
      cell l = s.deref(s.arg(c, 0));
      for (; s.kind_of(l) == kind::cons; l = s.deref(s.tail(l))) {
        if (!text(s.head(l))) return false;
        words.emplace_back(s.text(s.head(l)));
      }
      if (s.kind_of(l) != kind::nil) return false;
      *noun = proper_name_text(words);
      return true;
    }
    return false;
  }

  // The items of ml(F, ll(Sep, Item, ...) ... End); `n1_end`: the chain may
  // end in n1.
  template <class F>
  bool list(cell c, bool n1_end, F&& item) {
    if (!s.is(c, talt::ml)) return false;
    cell cur = s.deref(s.arg(c, 1));
    while (s.is(cur, talt::ll)) {
      if (!text(s.arg(cur, 0)) || !item(s.arg(cur, 1))) return false;
      cur = s.deref(s.arg(cur, 2));
    }
    return s.is(cur, talt::n) || (n1_end && s.is(cur, talt::n1));
  }

  // np1(Det, Noun, Attr) with no determiner; after a noun a prepositional
  // phrase pr(Prep, NounPhrase) or nothing.
  bool np1(cell c, std::vector<std::string>* nouns) {
    cell e[3];
    if (!tagged(c, "np1", 3, e) || !marker(e[0], "n")) return false;
    std::optional<std::string> noun, verb;
    if (!word(e[1], &noun, &verb)) return false;
    if (!marker(e[2], "n")) {
      cell p[2];
      if (!tagged(e[2], "pr", 2, p) || !s.is(p[0], talt::s) || !text(s.arg(p[0], 0)) ||
          !np(p[1], nullptr))
        return false;
    }
    if (nouns && noun) nouns->push_back(std::move(*noun));
    return true;
  }

  // A noun phrase: np(List) (its nouns to `nouns`) or a variable (no noun).
  bool np(cell c, std::vector<std::string>* nouns) {
    if (free(c)) return true;
    cell e[1];
    if (!tagged(c, "np", 1, e)) return false;
    return list(e[0], true, [&](cell item) { return np1(item, nouns); });
  }

  // vp1(Verb, DirObj, n, n, n).
  bool vp1(cell c) {
    cell e[5];
    if (!tagged(c, "vp1", 5, e)) return false;
    if (!marker(e[2], "n") || !marker(e[3], "n") || !marker(e[4], "n")) return false;
    std::optional<std::string> noun, verb;
    if (!word(e[0], &noun, &verb)) return false;
    cell d[1];
    if (marker(e[1], "n") || marker(e[1], "n1")) {
      // no direct object
    } else if (tagged(e[1], "do", 1, d)) {
      if (free(d[0])) {
        w.objs.push_back(kAt);
      } else if (!np(d[0], &w.objs)) {
        return false;
      }
    } else {
      return false;
    }
    if (verb) w.preds.push_back(std::move(*verb));
    return true;
  }

  bool subject(cell c) {
    cell e[1];
    if (marker(c, "n")) return true;
    if (free(c)) {
      w.subjs.push_back(kAt);
      return true;
    }
    return tagged(c, "sp", 1, e) && np(e[0], &w.subjs);
  }

  bool predicate(cell c) {
    cell e[1];
    if (marker(c, "n")) return true;
    if (!tagged(c, "pp", 1, e)) return false;
    cell v[1];
    if (!tagged(e[0], "vp", 1, v)) return false;
    return list(v[0], false, [&](cell item) { return vp1(item); });
  }

  bool type(cell c) {
    cell e[1];
    if (marker(c, "or")) return true;
    return (tagged(c, "st", 1, e) || tagged(c, "q", 1, e)) && s.is(e[0], talt::a);
  }

  // s(Adv, Subject, Predicate, Type) with no sentence adverbial.
  bool sentence(terml args) {
    cell e[4];
    cell l = s.deref(args);
    for (cell& x : e) {
      if (s.kind_of(l) != kind::cons) return false;
      x = s.head(l);
      l = s.deref(s.tail(l));
    }
    if (s.kind_of(l) != kind::nil || !marker(e[0], "n")) return false;
    return subject(e[1]) && predicate(e[2]) && type(e[3]);
  }
};

}  // namespace

std::optional<kb::IndexWords> goal_index_words(Context& ctx, std::string_view name, terml args) {
  Engine& e = ctx.inference;
  Store& s = e.store();
  // c("pred", [pred(N, A)]) and c("fun", [fun(N, A)]) are the sentences
  // pred(N, A) and fun(N, A) whenever A has a stored form.
  bool pred = name == "pred";
  if (pred || name == "fun") {
    cell l = s.deref(args);
    if (s.kind_of(l) == kind::cons && s.kind_of(s.tail(l)) == kind::nil &&
        s.is(s.head(l), pred ? talt::pred : talt::fun)) {
      e.reset_vargenerator();
      if (!e.storable(args, true)) return std::nullopt;
      std::string_view n = s.text(s.arg(s.head(l), 0));
      kb::IndexWords w;
      if (pred) {
        w.preds.push_back("_" + std::string(n));
      } else if (n == "ehandler" || n == "mydraw") {
        // The functions the user defines by rules.
        w.preds.push_back("#" + std::string(n));
      }
      return w;
    }
  }
  if (name == "s") {
    Store::Mark before = s.mark();
    e.reset_vargenerator();
    // No stored form, no sentence.
    if (!e.storable(args, false)) return std::nullopt;
    SentenceCells cells{s, {}};
    if (cells.sentence(args)) return std::move(cells.w);
    s.undo(before);
  }
  auto goal = goal_sentence(ctx, name, args);
  if (!goal) return std::nullopt;
  return kb::index_words(*goal);
}

}  // namespace kq::inference::detail
