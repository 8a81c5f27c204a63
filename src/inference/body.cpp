// The body interpreter `unify_body` in its two flows, the goal runners
// `unify_body1` and `run_goal`, and the proof's depth and stack guards.
#include "inference/clauses.h"
#include "inference/engine.h"
#include "inference/prove.h"
#include "inference/prove_internal.h"
#include "kb/kb.h"
#include "kb/kb_facts.h"
#include "platform/thread_stack.h"

namespace kq::inference {

namespace detail {

namespace {

bool is_text(const sterm& t, std::string_view text) {
  auto* a = t.get_if<terms::sterm_a>();
  return a && a->text == text;
}

// c("fun", [fun("cut", X)]): the cut, whatever its argument list.
bool is_cut(const sterm& t) {
  auto* c = t.get_if<terms::sterm_c>();
  if (!c || c->tag != "fun" || c->elems.size() != 1) return false;
  auto* f = c->elems[0].get_if<terms::sterm_fun>();
  return f && f->name == "cut";
}

sterm cut_form() { return terms::sterm_c{"fun", {terms::sterm_fun{"cut", {}}}}; }

// Where a body part stands. on: its continuation only forwards to the
// body's own (a clause proved plainly, no solved body). last_goal: it is
// the goal of c(",", [G, true]) in such a place, whose continuation would
// set the index stack's level to `level` and open one alternative.
struct Tail {
  bool on = false;
  bool last_goal = false;
  std::int32_t level = 0;
};

struct Interp {
  Context& ctx;
  Engine& e;
  Store& s;
  bool want;
  // The compiled clause whose body this is, in use under its environment.
  ClauseRun* use = nullptr;
  ClauseTail* tail = nullptr;

  // The cut: index stack as the form says, then one solution; failing back
  // into it cuts to m.
  bool cut(cutmark m, bool last, el env, EnvBodyFn k) {
    if (last)
      kb::cut_ind_stack(ctx, 3);
    else
      kb::cut_ind_stack2(ctx, 3);
    kb::dec_ind_stack_level(ctx);
    sterm solved = last ? sterm{terms::sterm_c{",", {cut_form(), terms::sterm_a{"true"}}}}
                        : cut_form();
    if (k(solved, env)) return true;
    start_cut(ctx, m);
    return false;
  }

  // f reads the environment env: the entries of the compiled clause's
  // variables are made first (and taken back with the bindings).
  template <class F>
  bool reading(el env, F&& f) {
    if (!use || env != use->env) return f();
    ClauseRun::Saved saved = use->save();
    use->materialize();
    if (f()) return true;
    use->restore(saved);
    return false;
  }

  // The answer path of a last goal (see TailTarget): this body's, or the
  // one its own goal has when that goes on upward.
  std::optional<TailTarget> target(Tail t) {
    if (!t.last_goal || !ctx.prover.tail_answers || services(ctx).trace_flag()) return std::nullopt;
    if (const TailTarget* o = tail->outer) return TailTarget{o->k, o->env, o->level, o->steps + 1};
    return TailTarget{tail->k, tail->env, t.level, 1};
  }

  // A goal Name(Args) through the goal entry.
  bool goal(std::string_view name, terml args, el env, EnvBodyFn k,
            const TailTarget* path = nullptr) {
    ctx.prover.tail_next = path;
    return trace_call(ctx, name, args, want, [&](const sterml& out) {
      if (!want) return k(no_body(), env);
      return k(sterm{terms::sterm_c{std::string(name), out}}, env);
    });
  }

  // A body without a proof leaves no binding behind.
  bool solve(const sterm& b, el env, cutmark m, bool produce, EnvBodyFn k, Tail t = {}) {
    StepGuard guard(ctx);
    open_alternative(ctx);
    Store::Mark before = s.mark();
    if (step(b, env, m, produce, k, t)) return true;
    s.undo(before);
    return false;
  }

  bool step(const sterm& b, el env, cutmark m, bool produce, EnvBodyFn k, Tail t) {
    auto out_env = [&] { return produce ? e.new_env() : env; };

    if (auto* c = b.get_if<terms::sterm_c>()) {
      const std::string& tag = c->tag;
      const sterml& el = c->elems;
      if (tag == "," && el.size() == 2) {
        // Cut as the last goal.
        if (is_cut(el[0]) && is_text(el[1], "true")) return cut(m, true, out_env(), k);
        // Conjunction: both goals start from the level the conjunction had.
        std::int32_t level = kb::get_ind_stack_level(ctx);
        const Tail first = t.on && is_text(el[1], "true") ? Tail{false, true, level} : Tail{};
        return solve(el[0], env, m, produce, [&](const sterm& r1, ::kq::inference::el env1) {
          kb::restore_ind_stack_level(ctx, level);
          return solve(el[1], env1, m, false, [&](const sterm& r2, ::kq::inference::el) {
            if (!want) return k(no_body(), env1);
            return k(sterm{terms::sterm_c{",", {r1, r2}}}, env1);
          }, Tail{t.on});
        }, first);
      }
      if (is_cut(b)) return cut(m, false, out_env(), k);
      if (tag == ";" && el.size() == 2) {
        if (solve(el[0], env, m, produce, k, Tail{t.on})) return true;
        if (cutting(ctx)) return false;
        return solve(el[1], env, m, produce, k, Tail{t.on});
      }
      if (tag == "not" && el.size() == 1) return negation(el[0], env, produce, k);
      if (tag == "call" && el.size() == 1) {
        cutmark own = current_mark(ctx);
        bool r = solve(el[0], env, own, produce, k, Tail{t.on});
        if (!r) end_cut(ctx, own);
        return r;
      }
      // Any other compound (a malformed "not" among them) is a goal.
      Attempt a(s);
      ::kq::inference::el genv = out_env();
      const std::optional<TailTarget> path = target(t);
      const TailTarget* p = path ? &*path : nullptr;
      if (use && genv == use->env) {
        const auto* g = use->cc.goal(&b);
        if (!g) {
          a.keep();
          return reading(genv, [&] {
            Attempt a2(s);
            auto args = e.unify_terml1(el, genv);
            if (!args) return false;
            a2.keep();
            return goal(tag, *args, genv, k, p);
          });
        }
        {
          ClauseRun::Saved saved = use->save();
          auto args = use->build_goal(*g);
          if (!args) {
            use->restore(saved);
            return false;
          }
          a.keep();
          bool r = goal(tag, *args, genv, k, p);
          if (!r) use->restore(saved);
          return r;
        }
      }
      auto args = e.unify_terml1(el, genv);
      if (!args) return false;
      a.keep();
      return goal(tag, *args, genv, k, p);
    }
    if (auto* v = b.get_if<terms::sterm_v>()) {
      if (produce) return false;
      return reading(env, [&] { return variable_goal(*v, env, k); });
    }
    if (auto* a = b.get_if<terms::sterm_a>()) {
      if (a->text == "true") return k(b, out_env());
      ::kq::inference::el genv = out_env();
      return trace_call(ctx, a->text, s.mk_nil(), false,
                        [&](const sterml&) { return k(b, genv); });
    }
    return false;
  }

  // A variable standing for a goal.
  bool variable_goal(const terms::sterm_v& v, el env, EnvBodyFn k) {
    Attempt a(s);
    auto t = e.emember(v.name, env);
    if (!t || s.is_free(*t) || !s.is(*t, talt::c)) return false;
    std::string tag = s.refstr_str(s.arg(*t, 0));
    a.keep();
    terml args = s.arg(*t, 1);
    return trace_call(ctx, tag, args, want, [&](const sterml& out) {
      if (!want) return k(no_body(), env);
      return k(sterm{terms::sterm_c{tag, out}}, env);
    });
  }

  // not(G): one solution with the solved body n when G has none; G's
  // bindings are undone either way.
  bool negation(const sterm& g, el env, bool produce, EnvBodyFn k) {
    cutmark own = current_mark(ctx);
    kb::mark_ind_stack(ctx, 2);
    Store::Mark before = s.mark();
    std::optional<ClauseRun::Saved> saved;
    if (use) saved = use->save();
    bool found = solve(g, env, own, produce, [](const sterm&, el) { return true; });
    end_cut(ctx, own);
    kb::cut_ind_stack(ctx, 2);
    s.undo(before);
    if (saved) use->restore(*saved);
    if (found) return false;
    return k(terms::sterm_n{}, produce ? e.new_env() : env);
  }
};

}  // namespace

Services& services(Context& ctx) {
  static Services defaults;
  return ctx.prover.services ? *ctx.prover.services : defaults;
}

StepGuard::StepGuard(Context& ctx) {
  (void)ctx;
  const auto here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
  if (stack_left_at(here) < kStackReserve) throw RunError(kErrTooDeep, "proof nested too deeply");
}

LevelGuard::LevelGuard(Context& ctx) : p_(ctx.prover) {
  if (++p_.depth > kMaxProofDepth) {
    --p_.depth;
    throw RunError(kErrTooDeep, "proof nested too deeply");
  }
}

Entry::Entry(Context& ctx) : p_(ctx.prover) { ++p_.entries; }

Entry::~Entry() {
  p_.cutting.reset();
  --p_.entries;
}

bool solve_body(Context& ctx, const sterm& body, el env, cutmark m, bool produce, bool want,
                EnvBodyFn k, ClauseRun* use, ClauseTail* tail) {
  Engine& e = ctx.inference;
  if (tail) tail->k = &k;
  Interp in{ctx, e, e.store(), want, use, tail};
  // A fact's body nests nothing: only rule bodies count.
  if (is_text(body, "true")) return in.solve(body, env, m, produce, k);
  LevelGuard level(ctx);
  return in.solve(body, env, m, produce, k, Tail{tail && !want && !produce});
}

std::optional<cell> single_element(Store& s, terml l) {
  if (!s.becomes_cons(l)) return std::nullopt;
  if (!s.becomes_nil(s.tail(l))) return std::nullopt;
  return s.head(l);
}

}  // namespace detail

cutmark current_mark(Context& ctx) { return ctx.prover.choice_points; }

bool unify_body1(Context& ctx, const sterm& body, el env, cutmark m, BodyFn each) {
  return detail::entered(ctx, [&] {
    return detail::solve_body(ctx, body, env, m, false, true,
                              [&](const sterm& solved, el) { return each(solved); });
  });
}

bool unify_body1(Context& ctx, const sterm& body, cutmark m, EnvBodyFn each) {
  return detail::entered(ctx, [&] {
    return detail::solve_body(ctx, body, ctx.inference.new_env(), m, true, true, each);
  });
}

bool run_goal(Context& ctx, const sterm& body, el env, BodyFn each) {
  std::int32_t level = kb::get_ind_stack_level(ctx);
  bool had_level = ctx.kb.indstack.ind_stack_level.has_value();
  std::size_t records = ctx.kb.indstack.records.size();
  kb::mark_ind_stack(ctx, 2);
  auto restore = [&] {
    if (!had_level)
      ctx.kb.indstack.ind_stack_level.reset();
    else
      kb::restore_ind_stack_level(ctx, level);
  };
  try {
    bool r = unify_body1(ctx, body, env, current_mark(ctx), each);
    kb::cut_ind_stack(ctx, 2);
    restore();
    return r;
  } catch (...) {
    // The records the run left above its own start go; nothing older is
    // touched.
    auto& recs = ctx.kb.indstack.records;
    while (recs.size() > records) recs.pop_front();
    restore();
    throw;
  }
}

}  // namespace kq::inference
