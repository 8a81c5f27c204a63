// Forward inference: every stored rule's head, filled by each proof of its
// body.
#include "inference/engine.h"
#include "inference/prove_internal.h"
#include "kb/kb.h"

namespace kq::inference {

namespace {

// Runs the rules forward: for each clause with a compound head and a body other than true, the
// head's arguments become engine terms in a new environment, the body is solved in that
// environment, and each proof turns the arguments back into a filled head for the callback. The
// enumeration ends when the callback accepts or a cut is in force.
bool is_true(const sterm& t) {
  auto* a = t.get_if<terms::sterm_a>();
  return a && a->text == "true";
}

template <class Clauses>
bool forward_in_place(Context& ctx, Clauses& clauses, BodyFn each) {
  Engine& e = ctx.inference;
  Store& s = e.store();
  // A cut in any rule body cuts to this mark: the enumeration ends.
  cutmark own = current_mark(ctx);
  detail::open_alternative(ctx);
  bool accepted = false;
  clauses([&](const sterm& head, const sterm& body, Ref) {
    if (is_true(body)) return false;
    auto* hc = head.get_if<terms::sterm_c>();
    if (!hc) return false;
    Store::Mark before = s.mark();
    el env = e.new_env();
    auto args = e.unify_terml1(hc->elems, env);
    if (args) {
      if (detail::solve_body(ctx, body, env, own, false, false, [&](const sterm&, el) {
            auto filled = e.unify_terml1(*args, env);
            // A head without a stored form counts as a refusal, so the search goes on to the next
            // proof.
            if (!filled) return false;
            return each(sterm{terms::sterm_c{hc->tag, std::move(*filled)}});
          })) {
        accepted = true;
        return true;
      }
    }
    // Drops this rule's head and environment bindings before the next clause is tried.
    s.undo(before);
    return detail::cutting(ctx);
  });
  return accepted;
}

template <class Clauses>
bool forward(Context& ctx, Clauses&& clauses, BodyFn each) {
  return detail::entered(ctx, [&] { return forward_in_place(ctx, clauses, each); });
}

}  // namespace

bool frw_inf(Context& ctx, BodyFn each) {
  return forward(ctx, [&](kb::ClauseFn f) { return kb::clause(ctx, f); }, each);
}

bool frw_inf(Context& ctx, std::string_view chain, BodyFn each) {
  return forward(ctx, [&](kb::ClauseFn f) { return kb::clause(ctx, chain, f); }, each);
}

}  // namespace kq::inference
