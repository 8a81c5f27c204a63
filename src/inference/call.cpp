// The goal entry `trace_call` and the dispatch `call`: commands, built-in
// functions, logical expressions, and inference for every other goal.
#include <utility>

#include "inference/engine.h"
#include "inference/prove_internal.h"
#include "platform/ui/ui.h"
#include "state/loops.h"
#include "state/state.h"
#include "terms/convert.h"

namespace kq::inference {

// ---- the defaults of the services ------------------------------------------

bool Services::func1(Context&, std::string_view, terml, FnRef<bool()>) { return false; }
// The default commands fail, so a goal naming one has no solution unless a service overrides them.
bool Services::comm(Context&, std::string_view, terml) { return false; }
bool Services::comm1(Context&, std::string_view, terml) { return false; }
bool Services::comm2(Context&, std::string_view, terml) { return false; }
std::optional<std::string> Services::write_sent(Context&, const parser::sent&) {
  return std::nullopt;
}

namespace detail {

// Declared in trace.cpp: the traced dispatch.
bool traced_call(Context& ctx, std::string_view name, terml args, bool want, OutFn each);

namespace {

// The solved arguments reported for a command, a function or an expression are these fixed forms.
// What the call bound is found in the store, not here.
sterml comm_result() { return {terms::sterm_comm{"", {}}}; }
sterml fun_result() { return {terms::sterm_fun{"", {}}}; }
sterml log_result() { return {terms::sterm_a{"true"}}; }

enum class Shape { none, comm, fun, log };

// The argument list as the dispatch expects it for `name`: [comm(W, A)],
// [fun(F, A)] or [E]. A free part is bound to the shape (the caller undoes
// it when the shape is not taken).
std::optional<cell> dispatch_arg(Store& s, std::string_view name, terml args, Shape& shape) {
  // Set first, so that every early return leaves none, which is what call tests. The returned cell
  // may be read only when the shape is something else.
  shape = Shape::none;
  if (name == "comm" || name == "comm1" || name == "comm2") {
    auto x = single_element(s, args);
    if (!x || !s.becomes(*x, talt::comm)) return std::nullopt;
    shape = Shape::comm;
    return x;
  }
  if (name == "fun") {
    auto x = single_element(s, args);
    if (!x || !s.becomes(*x, talt::fun)) return std::nullopt;
    shape = Shape::fun;
    return x;
  }
  if (name == "l") {
    auto x = single_element(s, args);
    // Any single element is accepted and nothing in it is bound; eval_log decides what it means.
    if (!x) return std::nullopt;
    shape = Shape::log;
    return x;
  }
  return std::nullopt;
}

bool run_command(Context& ctx, std::string_view name, Store& s, cell x) {
  Services& sv = services(ctx);
  cell word = s.arg(x, 0);
  terml cargs = s.arg(x, 1);
  // A free argument list becomes a one-element list with a free head here. From [A, B] the command
  // gets [A]; the other two kinds get the whole list.
  if (name == "comm") {
    // Only the first argument goes to the command; none, no command.
    if (!s.becomes_cons(cargs)) return false;
    std::string w = s.refstr_str(word);
    return sv.comm(ctx, w, s.mk_list({s.head(cargs)}));
  }
  std::string w = s.refstr_str(word);
  return name == "comm1" ? sv.comm1(ctx, w, cargs) : sv.comm2(ctx, w, cargs);
}

}  // namespace

std::optional<parser::sent> goal_sentence(Context& ctx, std::string_view name, terml args) {
  Engine& e = ctx.inference;
  e.reset_vargenerator();
  // The arguments are converted in a new environment, so the sentence shares no variable entries
  // with the running proof.
  auto stored = e.unify_terml1(args, e.new_env());
  if (!stored) return std::nullopt;
  return terms::sent_list(sterm{terms::sterm_c{std::string(name), std::move(*stored)}});
}

bool trace_call(Context& ctx, std::string_view name, terml args, bool want, OutFn each) {
  // Taken and cleared in one step: the target was set for this goal alone, and a goal started
  // further down would otherwise pick it up.
  const TailTarget* tail = std::exchange(ctx.prover.tail_next, nullptr);
  // Peer work and user interface events get their turn at each goal entry, before the goal runs,
  // so a long proof does not hold them up. There may be no user interface.
  state::work_turn(ctx.state.peer_work);
  if (ctx.ui) state::let_events_run(*ctx.ui, ctx.state.screencfg);
  // The traced path gets no tail target; the body interpreter makes none while the trace flag is
  // set.
  if (!services(ctx).trace_flag()) return call(ctx, name, args, want, each, tail);
  return traced_call(ctx, name, args, want, each);
}

bool call(Context& ctx, std::string_view name, terml args, bool want, OutFn each,
          const TailTarget* tail) {
  Engine& e = ctx.inference;
  Store& s = e.store();
  Services& sv = services(ctx);
  open_alternative(ctx);
  {
    // Covers the shape test only. When the block is left without keep, as for a user-defined
    // function or an argument of the wrong shape, the bindings made by dispatch_arg are undone and
    // inference sees the original arguments.
    Attempt a(s);
    Shape shape;
    auto x = dispatch_arg(s, name, args, shape);
    if (shape == Shape::comm) {
      // Kept before the command runs, since the command reads its word and arguments from the
      // shaped term.
      a.keep();
      return once(
          s, [&] { return run_command(ctx, name, s, *x); },
          [&] { return each(comm_result()); });
    }
    if (shape == Shape::fun) {
      std::string f = s.refstr_str(s.arg(*x, 0));
      terml fargs = s.arg(*x, 1);
      // A function with several solutions calls the continuation itself, once for each. It is
      // asked about first, so it goes this way even if it is also user-defined.
      if (sv.nondet_fun(f)) {
        a.keep();
        return sv.func1(ctx, f, fargs, [&] { return each(fun_result()); });
      }
      if (!sv.userdef_fun(f)) {
        a.keep();
        return once(
            s, [&] { return e.hooks().func(e, f, fargs).has_value(); },
            [&] { return each(fun_result()); });
      }
      // A user-defined function is proved from its rules.
    } else if (shape == Shape::log) {
      a.keep();
      return once(
          s, [&] { return eval_log(ctx, *x); }, [&] { return each(log_result()); });
    }
  }
  // The mark names this goal as the place a cut may return to. After a failure end_cut stops a cut
  // aimed at it, so that alternatives of the calling goal are still tried.
  cutmark own = current_mark(ctx);
  bool r = chk_inf_mode1(ctx, own, name, args, want, each, tail);
  if (!r) end_cut(ctx, own);
  return r;
}

}  // namespace detail

bool trace_call(Context& ctx, std::string_view name, terml args, OutFn each) {
  return detail::entered(ctx, [&] { return detail::trace_call(ctx, name, args, true, each); });
}

// Skips the peer turn, the event turn and the trace for this goal only; the goals in its rule
// bodies still go through trace_call.
bool call(Context& ctx, std::string_view name, terml args, OutFn each) {
  return detail::entered(ctx, [&] { return detail::call(ctx, name, args, true, each); });
}

// The mark is the caller's, and unlike in call no cut to it is ended here.
bool chk_inf_mode1(Context& ctx, cutmark m, std::string_view name, terml args, OutFn each) {
  return detail::entered(ctx, [&] { return detail::chk_inf_mode1(ctx, m, name, args, true, each); });
}

}  // namespace kq::inference
