#include "dialogue/ehandler.h"

#include "context/context.h"
#include "dialogue/channels.h"
#include "dialogue/dialogue.h"
#include "inference/engine.h"
#include "inference/prove.h"
#include "syntax/tree.h"
#include "platform/text/run_error.h"
#include "platform/ui/ui.h"
#include "terms/convert.h"

namespace kq::dialogue {

bool ehandler_goal(Context& ctx, std::string_view kind, const terms::sterm& arg) {
  const parser::sent call{parser::sent_fun{
      "ehandler", terms::sterml{terms::sterm{terms::sterm_s{std::string(kind)}}, arg}}};
  const auto body = terms::sent_list(call);
  if (!body) return false;
  try {
    return inference::run_goal(ctx, *body, ctx.inference.new_env(),
                               [](const terms::sterm&) { return true; });
  } catch (const RunError& e) {
    // The trap of the loops, without ending one: an event handler may run
    // inside a dialogue that goes on.
    ctx.ui->tone(1000, 50);
    ctx.ui->error(get_errmsg(ctx, e.code()));
    close_ansfil(ctx);
    return false;
  }
}

}  // namespace kq::dialogue
