// Arithmetic: exp, ln, log, pw, sin, asin, cos, tan, atan, round, trunc.
#include <cmath>
#include <limits>

#include "context/context.h"
#include "functions/entries.h"
#include "inference/engine.h"
#include "platform/text/numbers.h"
#include "platform/text/run_error.h"

namespace kq::functions {

using inference::cell;
using inference::Store;
using inference::talt;

namespace {

Store& store(Context& ctx) { return ctx.inference.store(); }

// `int_to_re`: the real of an i or r element; an unbound element becomes
// r(unbound) and raises 1040; another kind: nullopt.
std::optional<double> int_to_re(Store& s, cell x) {
  if (s.is_free(x)) {
    s.becomes(x, talt::r);
    throw RunError(1040);
  }
  if (s.is(x, talt::r)) return s.refre_re(s.arg(x, 0));
  if (s.is(x, talt::i)) return static_cast<double>(s.refint_int(s.arg(x, 0)));
  return std::nullopt;
}

// A finite result as r(v): 1030 for an infinite one, 1032 for NaN.
Result real(Context& ctx, double v) { return Result::ok(store(ctx).r(text::finite_real(v))); }

template <class F>
Result unary(Context& ctx, const Args& a, F f) {
  auto x = int_to_re(store(ctx), a.v[0]);
  if (!x) return Result::fail_committed();
  return real(ctx, f(*x));
}

// Base to a non-negative integer power, by squaring.
double power(double base, std::int64_t n) {
  double acc = 1.0;
  while (n > 0) {
    if (n & 1) acc *= base;
    base *= base;
    n >>= 1;
  }
  return acc;
}

}  // namespace

Result fn_exp(Context& ctx, const Args& a) {
  return unary(ctx, a, [](double x) { return std::exp(x); });
}
Result fn_ln(Context& ctx, const Args& a) {
  return unary(ctx, a, [](double x) {
    if (x <= 0.0) throw RunError(1032);
    return std::log(x);
  });
}
Result fn_log(Context& ctx, const Args& a) {
  return unary(ctx, a, [](double x) {
    if (x <= 0.0) throw RunError(1032);
    return std::log10(x);
  });
}
Result fn_sin(Context& ctx, const Args& a) {
  return unary(ctx, a, [](double x) { return std::sin(x); });
}
Result fn_asin(Context& ctx, const Args& a) {
  return unary(ctx, a, [](double x) {
    if (!(x >= -1.0 && x <= 1.0)) throw RunError(1032);
    return std::asin(x);
  });
}
Result fn_cos(Context& ctx, const Args& a) {
  return unary(ctx, a, [](double x) { return std::cos(x); });
}
Result fn_tan(Context& ctx, const Args& a) {
  return unary(ctx, a, [](double x) { return std::tan(x); });
}
Result fn_atan(Context& ctx, const Args& a) {
  return unary(ctx, a, [](double x) { return std::atan(x); });
}
Result fn_round(Context& ctx, const Args& a) {
  return unary(ctx, a, [](double x) { return std::floor(x + 0.5); });
}

Result fn_trunc(Context& ctx, const Args& a) {
  auto x = int_to_re(store(ctx), a.v[0]);
  if (!x) return Result::fail_committed();
  double t = std::trunc(*x);
  if (!(t >= -2147483648.0 && t <= 2147483647.0)) throw RunError(1031);
  return Result::ok(store(ctx).i(static_cast<std::int32_t>(t)));
}

// `calc_pw`.
Result fn_pw(Context& ctx, const Args& a) {
  Store& s = store(ctx);
  cell y = a.v[1];
  if (s.is_free(y)) {
    // An unbound exponent becomes the real 0.0: x^0 = 1 whatever x is.
    s.becomes(y, talt::r);
    s.equal_real(s.arg(y, 0), 0.0);
    return Result::ok(s.r(1.0));
  }
  if (s.is(y, talt::r)) {
    cell e = s.arg(y, 0);
    if (s.is_free(e)) s.equal_real(e, 0.0);
    const double ev = s.real_value(e);
    if (ev == 0.0) return Result::ok(s.r(1.0));
    auto x = int_to_re(s, a.v[0]);
    if (!x) return Result::fail_committed();
    if (*x > 0.0) return real(ctx, std::exp(ev * std::log(*x)));
    if (*x == 0.0) {
      if (ev > 0.0) return Result::ok(s.r(0.0));
      throw RunError(1032);
    }
    // A negative base: only an integral exponent has a real power.
    if (std::trunc(ev) == ev && std::fabs(ev) < 9.2e18) {
      auto n = static_cast<std::int64_t>(ev);
      double p = power(*x, n < 0 ? -n : n);
      return real(ctx, n < 0 ? 1.0 / p : p);
    }
    throw RunError(1032);
  }
  if (s.is(y, talt::i)) {
    cell nc = s.arg(y, 0);
    if (s.is_free(nc)) s.equal_int(nc, 0);
    const std::int64_t n = s.int_value(nc);
    if (n == 0) return Result::ok(s.r(1.0));
    auto x = int_to_re(s, a.v[0]);
    if (!x) return Result::fail_committed();
    if (n > 0) return real(ctx, power(*x, n));
    double p = power(*x, -n);
    // A zero base is divided by; any other gives a power beyond the range.
    if (p == 0.0) throw RunError(*x == 0.0 ? 1032 : 1030);
    return real(ctx, 1.0 / p);
  }
  return Result::fail_committed();
}

}  // namespace kq::functions
