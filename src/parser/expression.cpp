/*
 * Reads arithmetic and logical expressions by recursive descent, giving a term tree and the tokens
 * left unread. Control runs from the loosest operator to the tightest: "or", "and", negation or
 * comparison, then sums, products and single operands. A logical operand that is neither a
 * comparison nor in parentheses is read as a statement by the sentence rules. Each step gives one
 * reading or nullopt, and the overloads with a continuation pass that reading on. All steps share
 * one Parse, whose guard the recursive ones enter.
 */
#include "parser/expression.h"

#include "parser/sentence.h"
#include "terms/convert.h"

#include <string_view>
#include <utility>

namespace kq::parser {

namespace {

using lexicon::onetok;
using terms::sterm;
using terms::sterml;
namespace st = terms::st;

template <class Kind>
bool starts(Toks t) {
  return at<Kind>(t);
}
bool starts_word(Toks t, std::string_view w) { return word_is(t, w); }

sterm node(const char* op, sterml args) { return st::c(op, std::move(args)); }

struct Exp {
  Parse& p;

  // s_exp3: an operand, a unary minus or a parenthesised expression.
  std::optional<ExpReading> factor(Toks t) {
    // Signs and parentheses recurse, so each level enters the guard.
    Enter e(p);
    if (t.empty()) return std::nullopt;
    const onetok& f = t.front();
    Toks after = t.subspan(1);
    if (const auto* p = f.get_if<lexicon::onetok_p>()) {
      // front() needs a word, so a token without any is no operand.
      if (p->words.empty()) return std::nullopt;
      return ExpReading{after, st::v(p->words.front())};
    }
    if (const auto* v = f.get_if<lexicon::onetok_v>()) return ExpReading{after, st::v(v->name)};
    // A sign binds tighter than "*": -2*3 becomes "*" over ("-" 2) and 3. Its "-" node has one
    // argument, that of a subtraction two.
    if (f.is<lexicon::onetok_minus>()) {
      auto g = factor(after);
      if (!g) return std::nullopt;
      return ExpReading{g->rest, node("-", {std::move(g->exp)})};
    }
    if (const auto* i = f.get_if<lexicon::onetok_i>()) return ExpReading{after, st::i(i->value)};
    if (const auto* r = f.get_if<lexicon::onetok_r>()) return ExpReading{after, st::r(r->value)};
    if (const auto* fn = f.get_if<lexicon::onetok_fun>())
      return ExpReading{after, sterm{terms::sterm_fun{fn->name, fn->args}}};
    if (f.is<lexicon::onetok_lpar>()) {
      auto e = exp(after);
      if (!e) return std::nullopt;
      auto rest = expect(onetok{lexicon::onetok_rpar{}}, e->rest);
      if (!rest) return std::nullopt;
      return ExpReading{*rest, std::move(e->exp)};
    }
    return std::nullopt;
  }

  // s_exp2 with s_exp5: factors joined by "*" and "/".
  std::optional<ExpReading> term(Toks t) {
    auto left = factor(t);
    if (!left) return std::nullopt;
    for (;;) {
      const char* op = starts<lexicon::onetok_mult>(left->rest)  ? "*"
                       : starts<lexicon::onetok_div>(left->rest) ? "/"
                                                                  : nullptr;
      if (!op) return left;
      auto right = factor(left->rest.subspan(1));
      if (!right) return std::nullopt;  // committed after the operator
      // The tree so far becomes the left argument, so 8/4/2 groups as (8/4)/2.
      left->exp = node(op, {std::move(left->exp), std::move(right->exp)});
      left->rest = right->rest;
    }
  }

  // s_exp1 with s_exp4.
  std::optional<ExpReading> exp(Toks t) {
    if (!t.empty()) {
      // A string is a whole expression by itself: it never enters the loop below, so a "+" after
      // it is left unread.
      if (const auto* s = t.front().get_if<lexicon::onetok_s>())
        return ExpReading{t.subspan(1), st::s(s->text)};
    }
    auto left = term(t);
    if (!left) return std::nullopt;
    for (;;) {
      const char* op = starts<lexicon::onetok_plus>(left->rest)    ? "+"
                       : starts<lexicon::onetok_minus>(left->rest) ? "-"
                                                                    : nullptr;
      if (!op) return left;
      // term takes the "*" and "/" parts first, so 2+3*4 gives "+" over 2 and 3*4.
      auto right = term(left->rest.subspan(1));
      if (!right) return std::nullopt;
      left->exp = node(op, {std::move(left->exp), std::move(right->exp)});
      left->rest = right->rest;
    }
  }

  // s_logexp6: a comparison operator and its right side.
  std::optional<ExpReading> comparison(Toks t, sterm& left) {
    if (t.empty()) return std::nullopt;
    const onetok& f = t.front();
    const char* op = f.is<lexicon::onetok_equal>()     ? "="
                     : f.is<lexicon::onetok_greater>() ? ">"
                     : f.is<lexicon::onetok_ge>()      ? ">="
                     : f.is<lexicon::onetok_less>()    ? "<"
                     : f.is<lexicon::onetok_le>()      ? "<="
                                                       : nullptr;
    // No operator means no comparison, so primary goes on to its other readings. Only one is read:
    // in 1<2<3 the second "<" is left in the rest.
    if (!op) return std::nullopt;
    auto right = exp(t.subspan(1));
    if (!right) return std::nullopt;
    return ExpReading{right->rest, node(op, {left, std::move(right->exp)})};
  }

  // s_logexp3.
  std::optional<ExpReading> primary(Toks t) {
    Enter e(p);
    if (starts<lexicon::onetok_no>(t)) {
      auto q = primary(t.subspan(1));
      if (!q) return std::nullopt;
      return ExpReading{q->rest, node("n", {std::move(q->exp)})};
    }
    // Tried before the logical parenthesis, since "(" can open either. (2+3)>4 reads here; in (X>1
    // and Y>2) the factor finds ">" where it needs ")", so the tokens are read anew from "("
    // below.
    if (auto a = exp(t)) {
      if (auto c = comparison(a->rest, a->exp)) return c;
    }
    if (starts<lexicon::onetok_lpar>(t)) {
      auto e = logexp(t.subspan(1));
      if (!e) return std::nullopt;
      auto rest = expect(onetok{lexicon::onetok_rpar{}}, e->rest);
      if (!rest) return std::nullopt;
      return ExpReading{*rest, std::move(e->exp)};
    }
    return statement(t);
  }

  // A statement as an operand: its stored form.
  std::optional<ExpReading> statement(Toks t) {
    std::optional<ExpReading> got;
    synt::s_stat2(p, t, [&](Toks rest, const sent& s) {
      // The search ends on the first statement even if it has no stored form; `got` then stays
      // empty and the operand fails.
      auto stored = terms::sent_list(s);
      if (stored) got = ExpReading{rest, std::move(*stored)};
      return true;  // one reading
    });
    return got;
  }

  // s_logexp2 with s_logexp5: primaries joined by "and".
  std::optional<ExpReading> conjunction(Toks t) {
    auto left = primary(t);
    if (!left) return std::nullopt;
    while (starts_word(left->rest, "and")) {
      auto right = primary(left->rest.subspan(1));
      // After "and" a primary must follow; there is no falling back to the shorter reading.
      if (!right) return std::nullopt;
      left->exp = node("a", {std::move(left->exp), std::move(right->exp)});
      left->rest = right->rest;
    }
    return left;
  }

  // s_logexp1 with s_logexp4: conjunctions joined by "or".
  std::optional<ExpReading> logexp(Toks t) {
    auto left = conjunction(t);
    if (!left) return std::nullopt;
    while (starts_word(left->rest, "or")) {
      // conjunction takes each "and" first, so "A or B and C" gives "o" over A and the "a" node of
      // B and C.
      auto right = conjunction(left->rest.subspan(1));
      if (!right) return std::nullopt;
      left->exp = node("o", {std::move(left->exp), std::move(right->exp)});
      left->rest = right->rest;
    }
    return left;
  }
};

}  // namespace

std::optional<ExpReading> s_exp1(Parse& p, Toks t) { return Exp{p}.exp(t); }

bool s_exp1(Parse& p, Toks t, Out<sterm> k) {
  auto r = s_exp1(p, t);
  // There is only one reading, so a refusal by k is final.
  return r && k(r->rest, std::move(r->exp));
}

std::optional<ExpReading> s_logexp1(Parse& p, Toks t) { return Exp{p}.logexp(t); }

bool s_logexp1(Parse& p, Toks t, Out<sterm> k) {
  auto r = s_logexp1(p, t);
  return r && k(r->rest, std::move(r->exp));
}

std::optional<Toks> expect(const onetok& tok, Toks t) {
  if (t.empty() || !(t.front() == tok)) return std::nullopt;
  return t.subspan(1);
}

}  // namespace kq::parser
