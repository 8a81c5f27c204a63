// The knowledge-base commands "remember" and "forget" as the drawing uses
// them (the built-in commands), the prover's delete without a reply, and
// goals run to their first or every solution.
#include "context/context.h"
#include "inference/engine.h"
#include "state/state.h"
#include "functions/functions.h"
#include "graphics/graphics.h"
#include "inference/prove.h"
#include "kb/kb.h"
#include "platform/facts/binary_codec.h"
#include "platform/termdb/engine.h"
#include "platform/ui/ui.h"

namespace kq::graphics {

namespace {

// Undoes the engine cells and bindings made while it lives.
class StoreScope {
 public:
  // The mark is taken on construction and undone in the destructor, so the store is also restored
  // when an exception leaves the block. The store must outlive the scope.
  explicit StoreScope(inference::Store& s) : s_(s), m_(s.mark()) {}
  ~StoreScope() { s_.undo(m_); }

 private:
  inference::Store& s_;
  inference::Store::Mark m_;
};

}  // namespace

void remember(Context& ctx, const sterm& head) { functions::comm(ctx, "remember", head); }

void forget(Context& ctx, const sterm& head) { functions::comm(ctx, "forget", head); }

// Deletes facts with this head and the body "true" straight through the prover and returns the
// count from del_kb. The result is 0 when the head cannot be turned into an engine term.
std::int32_t forget_silently(Context& ctx, const sterm& head) {
  inference::Engine& e = ctx.inference;
  std::int32_t n = 0;
  {
    StoreScope scope(e.store());
    inference::el env = e.new_env();
    auto h = e.unify_term1(head, env);
    if (h) {
      inference::term body = e.store().a("true");
      n = inference::del_kb(ctx, inference::goal_clause{*h, body}, env);
    }
  }
  return n;
}

// The callback's answer steers the run: false asks for the next solution, true stops it. Only an
// accepted solution is copied to `found`, so nullopt means that none was accepted.
std::optional<sterm> first_solution(Context& ctx, const sterm& goal,
                                    FnRef<bool(const sterm&)> accept) {
  inference::Engine& e = ctx.inference;
  std::optional<sterm> found;
  StoreScope scope(e.store());
  inference::run_goal(ctx, goal, e.new_env(), [&](const sterm& solved) {
    if (!accept(solved)) return false;
    found = solved;
    return true;
  });
  return found;
}

// Answering false every time drives the goal through all its solutions, so a goal with endless
// solutions would not return.
std::vector<sterm> all_solutions(Context& ctx, const sterm& goal) {
  inference::Engine& e = ctx.inference;
  std::vector<sterm> out;
  StoreScope scope(e.store());
  inference::run_goal(ctx, goal, e.new_env(), [&](const sterm& solved) {
    out.push_back(solved);
    return false;
  });
  return out;
}

// Finds the first fact whose arguments begin with a text and an integer, and returns its reference
// with the arguments after those two. For a dot that leaves four values: size, colour, x and y,
// with size at index 0.
std::optional<Found> dr_move2(Context& ctx, const sterm& query) {
  std::optional<Found> out;
  first_solution(ctx, query, [&](const sterm& solved) {
    const terms::sterm_pred* p = pred_of(solved);
    if (!p || p->args.size() < 2 || !p->args[0].is<terms::sterm_s>() ||
        !p->args[1].is<terms::sterm_i>())
      return false;
    // The current reference belongs to the solution just found, so it has to be read inside the
    // callback, before the run moves on.
    auto ref = kb::get_curr_ref(ctx);
    if (!ref) return false;
    out = Found{*ref, sterml(p->args.begin() + 2, p->args.end())};
    return true;
  });
  return out;
}

// Collects everything before it returns, so callers can replace or delete the facts without
// disturbing a running search. A solution without a current reference is left out.
std::vector<std::pair<sterm, Ref>> solutions_with_refs(Context& ctx, const sterm& goal) {
  inference::Engine& e = ctx.inference;
  std::vector<std::pair<sterm, Ref>> out;
  StoreScope scope(e.store());
  inference::run_goal(ctx, goal, e.new_env(), [&](const sterm& solved) {
    if (auto ref = kb::get_curr_ref(ctx)) out.emplace_back(solved, *ref);
    return false;
  });
  return out;
}

// Overwrites the term under `ref` in place; dr_change2 goes on using the same reference afterwards
// as the position for further corners.
void replace_fact(Context& ctx, Ref ref, const sterm& head) {
  ctx.db->term_replace(db_selector::kb, ref,
                       facts::to_binary(terms::kbentry{terms::kbentry_c{head, terms::st::a("true")}}));
}

// Returns the new fact's reference, so that repeated calls can be chained and keep their order.
Ref store_fact_after(Context& ctx, Ref after, const sterm& head) {
  return kb::insert_kb_after(ctx, 1, kObjects, after,
                             terms::kbentry{terms::kbentry_c{head, terms::st::a("true")}});
}

// delete_ind is given the clause rebuilt from `head`, so `head` must be the one stored under
// `ref`, not a changed version.
void remove_fact(Context& ctx, Ref ref, const sterm& head) {
  ctx.db->term_delete(db_selector::kb, ref);
  kb::delete_ind(ctx, 1, kObjects, terms::kbentry{terms::kbentry_c{head, terms::st::a("true")}}, ref);
}

bool dr_take_obj(Context& ctx, FnRef<bool(const sterm& head)> each) {
  // Pending window events are handled once, before the scan of the stored objects begins. Without
  // a user interface the scan runs alone.
  if (ctx.ui) ctx.ui->process_events();
  return kb::clause(ctx, kObjects, [&](const sterm& head, const sterm&, Ref) { return each(head); });
}

}  // namespace kq::graphics
