// Evaluation of arithmetic and text expressions. Numbers are doubles; the
// cases match by unification, so a free part of the expression is bound to
// the shape a case expects while that case is tried.
#include <cmath>

#include "inference/internal.h"
#include "platform/text/numbers.h"

namespace kq::inference {

namespace {

// c(Op, [A1 .. An]) with exactly n arguments, by unification. Gives the
// argument cells; nullopt (nothing bound) when t does not fit.
std::optional<std::vector<cell>> match_op(Store& s, term t, std::string_view op, int n) {
  Attempt at(s);
  if (!s.becomes(t, talt::c) || !s.equal_text(s.arg(t, 0), op)) return std::nullopt;
  std::vector<cell> args;
  cell l = s.arg(t, 1);
  for (int i = 0; i < n; ++i) {
    if (!s.becomes_cons(l)) return std::nullopt;
    args.push_back(s.head(l));
    l = s.tail(l);
  }
  if (!s.becomes_nil(l)) return std::nullopt;
  at.keep();
  return args;
}

// The one-item determiner compound c("d", [ml(_, ll(_, Item, n))]) whose
// item becomes alternative a: gives the item's value cell.
std::optional<cell> determiner_item(Store& s, term t, talt a) {
  Attempt at(s);
  auto args = match_op(s, t, "d", 1);
  if (!args) return std::nullopt;
  cell m = (*args)[0];
  if (!s.becomes(m, talt::ml)) return std::nullopt;
  cell link = s.arg(m, 1);
  if (!s.becomes(link, talt::ll)) return std::nullopt;
  cell item = s.arg(link, 1);
  if (!s.becomes(item, a) || !s.becomes(s.arg(link, 2), talt::n)) return std::nullopt;
  at.keep();
  return s.arg(item, 0);
}

}  // namespace

std::optional<cell> Engine::eval(term t) {
  Attempt at(store_);
  auto v = eval_case(t);
  if (v) at.keep();
  return v;
}

std::optional<cell> Engine::eval_case(term t) {
  DepthGuard g(depth_);
  Store& s = store_;
  t = s.deref(t);
  if (s.is_free(t)) return std::nullopt;  // 1
  if (s.is(t, talt::i)) return s.mk_real(s.refint_int(s.arg(t, 0)));  // 2
  if (s.is(t, talt::r)) return s.arg(t, 0);                            // 3
  if (auto n = determiner_item(s, t, talt::i)) return s.mk_real(s.refint_int(*n));  // 4
  if (auto x = determiner_item(s, t, talt::r)) return *x;                           // 5

  // The value of an operand: it must be bound once it has one.
  auto operand = [&](cell a) -> std::optional<double> {
    auto v = eval(a);
    if (!v) return std::nullopt;
    if (s.is_free(*v)) throw RunError(kErrUnbound);
    return s.real_value(*v);
  };
  for (std::string_view op : {"+", "-", "*", "/"}) {  // 6 to 9
    auto args = match_op(s, t, op, 2);
    if (!args) continue;
    auto a = operand((*args)[0]);
    if (!a) return std::nullopt;
    auto b = operand((*args)[1]);
    if (!b) return std::nullopt;
    double r = 0;
    switch (op[0]) {
      case '+':
        r = *a + *b;
        break;
      case '-':
        r = *a - *b;
        break;
      case '*':
        r = *a * *b;
        break;
      default:
        // 0 / 0 too: arithmetic never gives a NaN.
        if (*b == 0) throw RunError(kErrDivZero);
        r = *a / *b;
        break;
    }
    return s.mk_real(text::finite_real(r));
  }
  if (auto args = match_op(s, t, "-", 1)) {  // 10
    auto a = operand((*args)[0]);
    if (!a) return std::nullopt;
    return s.mk_real(text::finite_real(0.0 - *a));
  }
  if (s.is(t, talt::fun)) {  // 11
    std::string name = s.refstr_str(s.arg(t, 0));
    auto result = hooks_->func(*this, name, s.arg(t, 1));
    if (!result) return std::nullopt;
    return eval(*result);
  }
  if (s.is(t, talt::e)) return eval(s.arg(t, 0));  // 12
  {  // 13
    Attempt at(s);
    if (auto args = match_op(s, t, "abs", 1)) {
      if (auto a = operand((*args)[0])) {
        at.keep();
        return s.mk_real(text::finite_real(std::fabs(*a)));
      }
    }
  }
  return std::nullopt;  // 14
}

std::optional<double> Engine::eval_value(term t) {
  auto v = eval(t);
  if (!v || store_.is_free(*v)) return std::nullopt;
  return store_.real_value(*v);
}

std::optional<std::string> Engine::eval_str(term t) {
  Store& s = store_;
  {
    Attempt at(s);
    if (s.becomes(t, talt::s)) {
      at.keep();
      return s.refstr_str(s.arg(t, 0));
    }
  }
  if (auto x = determiner_item(s, t, talt::s)) return s.refstr_str(*x);
  return std::nullopt;
}

}  // namespace kq::inference
