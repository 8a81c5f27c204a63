// The knowledge-base commands "remember" and "forget" as the drawing uses
// them, over the store's insert and the prover's delete, and goals run to
// their first or every solution.
#include "context/context.h"
#include "inference/engine.h"
#include "state/state.h"
#include "graphics/graphics.h"
#include "inference/prove.h"
#include "kb/kb.h"
#include "platform/text/format.h"
#include "platform/ui/ui.h"

namespace kq::graphics {

namespace {

void reply(Context& ctx, const std::string& text) {
  if (!ctx.ui) return;
  ctx.ui->write("\n");
  ctx.ui->write(text);
}

// Undoes the engine cells and bindings made while it lives.
class StoreScope {
 public:
  explicit StoreScope(inference::Store& s) : s_(s), m_(s.mark()) {}
  ~StoreScope() { s_.undo(m_); }

 private:
  inference::Store& s_;
  inference::Store::Mark m_;
};

}  // namespace

void remember(Context& ctx, const sterm& head) {
  kb::insert_kb(ctx, 1, kGeneral, terms::kbentry{terms::kbentry_c{head, terms::st::a("true")}});
  reply(ctx, "Accepted.");
}

std::int32_t forget(Context& ctx, const sterm& head) {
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
  reply(ctx, text::format("Deleted %.", n));
  return n;
}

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

bool dr_take_obj(Context& ctx, FnRef<bool(const sterm& head)> each) {
  if (ctx.ui) ctx.ui->process_events();
  return kb::clause(ctx, kObjects, [&](const sterm& head, const sterm&, Ref) { return each(head); });
}

}  // namespace kq::graphics
