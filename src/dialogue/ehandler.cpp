// The user rule "ehandler" of the knowledge base, proved for timer ticks
// and for strings that come from the peer.

#include "context/context.h"
#include "inference/engine.h"
#include "dialogue/command_bar.h"
#include "inference/prove.h"
#include "kb/kb.h"
#include "terms/convert.h"

namespace kq::dialogue {

bool ehandler_goal(Context& ctx, std::string_view kind, const terms::sterm& arg) {
  const parser::sent call = parser::sent_fun{"ehandler", {terms::sterm{terms::sterm_s{std::string(kind)}}, arg}};
  auto goal = terms::sent_list(call);
  if (!goal) return false;
  inference::Attempt scratch(ctx.inference.store());
  const std::int32_t level = kb::get_ind_stack_level(ctx);
  kb::mark_ind_stack(ctx, 2);
  bool proved = false;
  try {
    proved = inference::unify_body1(ctx, *goal, ctx.inference.new_env(),
                                    inference::current_mark(ctx),
                                    [](const terms::sterm&) { return true; });
  } catch (...) {
    kb::cut_ind_stack(ctx, 2);
    kb::restore_ind_stack_level(ctx, level);
    throw;
  }
  kb::cut_ind_stack(ctx, 2);
  kb::restore_ind_stack_level(ctx, level);
  return proved;
}

}  // namespace kq::dialogue
