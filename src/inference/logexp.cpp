// Logical expressions: equality that compares or binds, order comparisons,
// membership in a list-valued field, the connectives, and sentences and
// function calls used as conditions.
#include <cctype>

#include "inference/engine.h"
#include "inference/prove_internal.h"
#include "kb/kb.h"
#include "platform/ui/ui.h"
#include "state/state.h"
#include "state/strings.h"

namespace kq::inference {

// Holds when each template finds at least one member that fits it. No templates gives true; with
// templates but no members the result is false, even for an empty template, since there is nothing
// to try it on.
bool Services::compare_strlist(const std::vector<std::string>& templates,
                               const std::vector<std::string>& members) {
  // Lowers members only; templates are compared as given. Both ranges sit 0x20 below their small
  // letters ('A' 0x41 to 0x61, 0xC0 to 0xE0). The unsigned cast matters: a signed char above 0x7F
  // is negative and would miss the second range.
  auto lower = [](std::string m) {
    for (char& c : m) {
      auto u = static_cast<unsigned char>(c);
      if ((u >= 'A' && u <= 'Z') || (u >= 0xC0 && u <= 0xDF)) c = static_cast<char>(u + 0x20);
    }
    return m;
  };
  // A star at either end of the template frees that end. "ab*" fits "Abc": the core "ab" is found
  // at 0 in "abc" and the rest may be anything. A lone "*" takes any member but an empty one; an
  // empty template takes that too.
  auto matches = [&](const std::string& t, const std::string& member) {
    if (t.empty()) return true;
    if (member.empty()) return false;
    std::string m = lower(member);
    std::string_view core = t;
    bool star_front = !core.empty() && core.front() == '*';
    if (star_front) core.remove_prefix(1);
    bool star_back = !core.empty() && core.back() == '*';
    if (star_back) core.remove_suffix(1);
    if (core.empty()) return true;
    if (core.size() > m.size()) return false;
    auto at = m.find(core);
    if (at == std::string::npos) return false;
    if (!star_front && at != 0) return false;
    if (!star_back && at + core.size() != m.size()) return false;
    return true;
  };
  for (const std::string& t : templates) {
    bool any = false;
    for (const std::string& m : members) any = any || matches(t, m);
    if (!any) return false;
  }
  return true;
}

namespace {

struct Log {
  Context& ctx;
  Engine& e;
  Store& s;

  // x is c(op, [args...]) with exactly n arguments (free parts bound to
  // that shape; the caller's Attempt undoes them).
  bool shape(term x, std::string_view op, std::size_t n, cell* out) {
    if (!s.becomes(x, talt::c) || !s.equal_text(s.arg(x, 0), op)) return false;
    cell l = s.arg(x, 1);
    // The cells go into out during the walk, so after false it may be partly filled; read it only
    // after true.
    for (std::size_t i = 0; i < n; ++i) {
      if (!s.becomes_cons(l)) return false;
      out[i] = s.head(l);
      l = s.tail(l);
    }
    return s.becomes_nil(l);
  }

  std::optional<term> func(cell name, terml args) {
    std::string f = s.refstr_str(name);
    return e.hooks().func(e, f, args);
  }

  // The result of the condition goal, first solution only.
  bool goal(std::string_view name, terml args) {
    return detail::trace_call(ctx, name, args, false, [](const sterml&) { return true; });
  }

  // The order of the cases decides. Once case 2 finds a call, or case 3 or 7 finds values, its
  // answer is final; a failure in 4, 5 or 6 gives its bindings back and lets the next case try.
  bool equality(cell a, cell b) {
    // 1. A free, B a text: A becomes a text with B's text.
    if (s.is_free(a) && s.is(b, talt::s)) {
      s.bind(a, s.mk(talt::s, {s.arg(b, 0)}));
      return true;
    }
    // 2. A free, B a call: A is the call's result term.
    if (s.is_free(a)) {
      Attempt t(s);
      if (s.becomes(b, talt::fun)) {
        // Kept before the call runs, so a failed call or unification leaves its bindings to the
        // Attempt in eval.
        t.keep();
        auto r = func(s.arg(b, 0), s.arg(b, 1));
        return r && s.unify(a, *r);
      }
    }
    // 3. A free: A becomes the real of B's value.
    if (s.is_free(a)) {
      Attempt t(s);
      if (auto v = e.eval(b)) {
        if (s.unify(a, s.mk(talt::r, {*v}))) return t.keep();
        return false;
      }
    }
    bool both = s.is_bound(a) && s.is_bound(b);
    // 4. Equal texts.
    if (both) {
      Attempt t(s);
      auto ta = e.eval_str(a);
      auto tb = ta ? e.eval_str(b) : std::nullopt;
      if (ta && tb && *ta == *tb) return t.keep();
    }
    // 5. A text among the members of a list-valued field.
    if (both) {
      Attempt t(s);
      if (property_member(a, b)) return t.keep();
    }
    // 6. A unifies with the call's result.
    if (both && s.is(b, talt::fun)) {
      Attempt t(s);
      auto r = func(s.arg(b, 0), s.arg(b, 1));
      if (r && s.unify(a, *r)) return t.keep();
    }
    // 7. Equal values.
    {
      Attempt t(s);
      auto va = e.eval(a);
      auto vb = va ? e.eval(b) : std::nullopt;
      if (va && vb) {
        if (s.unify(*va, *vb)) return t.keep();
        return false;
      }
    }
    // 8. Two bound terms by the engine's unification.
    if (both) {
      // One environment serves both steps, so a variable of b named in the stored form is met as
      // the same cell when a is unified with it.
      el env = e.new_env();
      auto sb = e.unify_term1(b, env);
      return sb && e.unify_term(a, *sb, env);
    }
    return false;
  }

  // Takes only b of the form property(text, "list"), and runs the function after that shape is
  // certain. The text of a serves as the single template, so its stars count: with a comma as
  // separator, "blu*" is found in "Red,Blue".
  bool property_member(cell a, cell b) {
    if (!s.is(b, talt::fun) || !s.text_is(s.arg(b, 0), "property")) return false;
    cell fa[2];
    cell l = s.arg(b, 1);
    for (cell& c : fa) {
      if (!s.becomes_cons(l)) return false;
      c = s.head(l);
      l = s.tail(l);
    }
    if (!s.becomes_nil(l) || !s.becomes(fa[0], talt::s) || !s.becomes(fa[1], talt::s) ||
        !s.equal_text(s.arg(fa[1], 0), "list"))
      return false;
    auto r = e.hooks().func(e, "property", s.arg(b, 1));
    if (!r || !s.is(*r, talt::s) || !s.is(a, talt::s)) return false;
    std::string value = s.refstr_str(s.arg(*r, 0));
    auto members = state::str_strlist(value, state::get_listsep(ctx.state));
    std::string text = s.refstr_str(s.arg(a, 0));
    return detail::services(ctx).compare_strlist({text}, members);
  }

  template <class Cmp>
  std::optional<bool> order(cell a, cell b, Cmp cmp) {
    // Three outcomes: nullopt when a side has no value, false when the comparison fails, true with
    // the bindings of both evaluations kept.
    Attempt t(s);
    auto va = e.eval(a);
    auto vb = va ? e.eval(b) : std::nullopt;
    if (!va || !vb) return std::nullopt;
    double x = s.refre_re(*va), y = s.refre_re(*vb);
    if (!cmp(x, y)) return false;
    return t.keep();
  }

  // Only the first of these cases that applies is tried past its shape.
  bool eval(term x) {
    cell ab[2];
    {
      Attempt t(s);
      if (shape(x, "=", 2, ab)) {
        if (equality(ab[0], ab[1])) return t.keep();
        return false;
      }
    }
    struct Op {
      const char* name;
      bool (*cmp)(double, double);
    };
    static const Op kOps[] = {{">", [](double p, double q) { return p > q; }},
                              {">=", [](double p, double q) { return p >= q; }},
                              {"<", [](double p, double q) { return p < q; }},
                              {"<=", [](double p, double q) { return p <= q; }}};
    for (const Op& op : kOps) {
      Attempt t(s);
      if (!shape(x, op.name, 2, ab)) continue;
      auto r = order(ab[0], ab[1], op.cmp);
      if (!r) return false;  // no number: no later case applies
      return *r && t.keep();
    }
    {
      Attempt t(s);
      if (shape(x, "n", 1, ab)) {
        // Undone whatever the outcome, so a negation binds nothing. If X is free, "X = 3" inside
        // it holds, the negation fails and X is free again.
        Store::Mark m = s.mark();
        bool held = eval(ab[0]);
        s.undo(m);
        return !held;
      }
    }
    {
      Attempt t(s);
      if (shape(x, "a", 2, ab)) {
        // The right side sees what the left one bound: "X = 3" and then "X < 5" compares 3 with 5.
        // If the right side fails, the left one is not tried for another solution.
        if (eval(ab[0]) && eval(ab[1])) return t.keep();
        return false;
      }
    }
    {
      Attempt t(s);
      if (shape(x, "o", 2, ab)) {
        // Each side is only tested: "X = 1" or "X = 2" holds and leaves X free. The second side
        // runs only when the first fails.
        Store::Mark m = s.mark();
        bool held = eval(ab[0]);
        s.undo(m);
        if (!held) {
          held = eval(ab[1]);
          s.undo(m);
        }
        return held;
      }
    }
    {
      Attempt t(s);
      if (s.becomes(x, talt::c) && s.equal_text(s.arg(x, 0), "s")) {
        // The mark and the cut must use the same number, and the cut comes before the result is
        // looked at: chk_inf_mode1 returns from an accepted solution without cutting its own mark.
        kb::mark_ind_stack(ctx, 2);
        bool held = goal("s", s.arg(x, 1));
        kb::cut_ind_stack(ctx, 2);
        if (held) return t.keep();
        return false;
      }
    }
    {
      Attempt t(s);
      if (s.becomes(x, talt::c) && s.equal_text(s.arg(x, 0), "fun")) {
        if (goal("fun", s.arg(x, 1))) return t.keep();
        return false;
      }
    }
    // An expression of no known form counts as false, so its negation holds.
    return false;
  }
};

}  // namespace

// After true, bindings stay in the store, except from "n" and "o"; after false they are undone.
bool eval_log(Context& ctx, term expression) {
  Engine& e = ctx.inference;
  Log log{ctx, e, e.store()};
  return log.eval(expression);
}

// Without a user interface there is never a break.
bool ProverHooks::break_flag() { return ctx_.ui && ctx_.ui->break_requested(); }

// The engine passed in is not used: the expression must belong to the store of the context's own
// engine.
bool ProverHooks::eval_log(Engine&, term expression) {
  return inference::eval_log(ctx_, expression);
}

}  // namespace kq::inference
