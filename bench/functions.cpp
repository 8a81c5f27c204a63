// One million calls each of trunc, str_int and pw(x, 2) through the
// engine's evaluation (the function table as the engine's hooks), and goto
// over a text of 1 MB with its label at the end. Prints calls per second.
// bench/functions.sh runs it beside SWI-Prolog.
#include <chrono>
#include <cstdio>
#include <string>

#include "context/context.h"
#include "functions/functions.h"
#include "inference/engine.h"
#include "inference/hooks.h"
#include "platform/ui/headless_ui.h"
#include "state/state.h"

namespace {

using namespace kq;
using inference::cell;

class TableHooks final : public inference::Hooks {
 public:
  explicit TableHooks(Context& ctx) : ctx_(ctx) {}
  std::optional<inference::term> func(inference::Engine&, std::string_view name,
                                      inference::terml args) override {
    return functions::func(ctx_, name, args);
  }

 private:
  Context& ctx_;
};

template <class F>
double per_second(long n, F f) {
  auto t0 = std::chrono::steady_clock::now();
  for (long k = 0; k < n; ++k) f(k);
  std::chrono::duration<double> d = std::chrono::steady_clock::now() - t0;
  return n / d.count();
}

}  // namespace

int main() {
  ui::HeadlessUi ui;
  Context ctx;
  ctx.ui = &ui;
  TableHooks hooks(ctx);
  ctx.inference.set_hooks(&hooks);
  auto& e = ctx.inference;
  auto& s = e.store();
  const long n = 1000000;
  volatile double sink = 0;

  double trunc_rate = per_second(n, [&](long k) {
    auto m = s.mark();
    cell t = s.mk(inference::talt::fun,
                  {s.mk_text("trunc"), s.mk_list({s.r(static_cast<double>(k) + 0.5)})});
    sink = sink + *e.eval_value(t);
    s.undo(m);
  });
  double pw_rate = per_second(n, [&](long k) {
    auto m = s.mark();
    cell t = s.mk(inference::talt::fun,
                  {s.mk_text("pw"), s.mk_list({s.r(static_cast<double>(k)), s.i(2)})});
    sink = sink + *e.eval_value(t);
    s.undo(m);
  });
  double str_int_rate = per_second(n, [&](long k) {
    auto m = s.mark();
    cell v = s.fresh();
    hooks.func(e, "str_int", s.mk_list({s.s(std::to_string(k)), v}));
    sink = sink + s.int_value(s.arg(v, 0));
    s.undo(m);
  });
  std::string text(1 << 20, 'x');
  for (std::size_t k = 0; k + 6 < text.size(); k += 97) text.replace(k, 6, " %lab ");
  text += " %label.";
  ctx.state.main.add(state::tmp_str1{text});
  const long g = 200;
  double goto_rate = per_second(g, [&](long) {
    auto m = s.mark();
    if (!hooks.func(e, "goto", s.mk_list({s.s("label")}))) std::abort();
    s.undo(m);
  });
  std::printf("trunc %.0f\npw %.0f\nstr_int %.0f\ngoto_1MB %.1f\n", trunc_rate, pw_rate,
              str_int_rate, goto_rate);
  return sink == 0.5 ? 1 : 0;
}
