// Conditional blocks: "start block: "if"; condition." ... "end block: "if"."

#include <string>

#include "context/context.h"
#include "dialogue/dialogue_state.h"
#include "programs/internal.h"
#include "programs/programs.h"

namespace kq::programs {

using namespace dialogue;
using parser::sent;

namespace detail {

bool is_if_end(const sent& s) {
  const auto* c = s.get_if<parser::sent_comm>();
  if (!c || c->word != "end block" || c->arg->is<parser::sent_b>()) return false;
  auto it = items(*c->arg);
  return it.size() == 1 && keyword(it[0]) == std::optional<std::string>("if");
}

// The keyword and at least one condition clause make two items, so chk_end_if does not count a
// bare "if" as an opening.
bool is_if_start(const sent& s) {
  const auto* c = s.get_if<parser::sent_comm>();
  if (!c || c->word != "start block") return false;
  auto it = items(*c->arg);
  return it.size() >= 2 && keyword(it[0]) == std::optional<std::string>("if");
}

void drop_scope(engine_facts& f, const std::string& scope) {
  remove_where<proc_var>(f, [&](const proc_var& v) { return v.scope == scope; });
  remove_where<block_flag>(f, [&](const block_flag& b) { return b.kind == scope; });
}

}  // namespace detail

std::string make_if_flag(Context& ctx) {
  auto& f = ctx.dialogue.facts;
  long n = 1;
  // The new level is one above the front flag: "2" in front gives "3", and no flag gives "1".
  // Numbers are used again once their block has ended.
  if (auto last = f.first<if_flag>()) n = std::stol(last->level) + 1;
  std::string level = std::to_string(n);
  f.add_front(if_flag{level});
  return level;
}

bool exe_if(Context& ctx, const std::vector<parser::cla>& cond, const std::string& level) {
  // A false condition only leaves this mark; the sentences of the branch are passed over one at a
  // time by chk_end_if.
  if (!detail::condition_holds(ctx, cond))
    ctx.dialogue.facts.add_front(end_if_flag{level});
  return true;
}

bool start_if(Context& ctx, const std::vector<parser::cla>& it) {
  auto& f = ctx.dialogue.facts;
  std::string level = make_if_flag(ctx);
  // Since level numbers come back, a mark left by an earlier block of this level would make a true
  // branch look skipped.
  detail::remove_where<end_if_flag>(f, [&](const end_if_flag& e) { return e.level == level; });
  std::string scope = "if " + level;
  detail::remove_where<block_flag>(f, [&](const block_flag& b) { return b.kind == scope; });
  f.add_front(block_flag{scope});
  // The first item is the keyword, so the list must not be empty; the rest is the condition.
  return exe_if(ctx, std::vector<parser::cla>(it.begin() + 1, it.end()), level);
}

bool chk_end_if(Context& ctx, const std::string& level, const sent& s, int& nested) {
  // Conditional blocks inside the skipped branch are skipped whole.
  if (detail::is_if_start(s)) {
    ++nested;
    return true;
  }
  if (!detail::is_if_end(s)) return true;
  // With one inner block, its start raises nested to 1, its end lowers it to 0, and the next end
  // closes the skipped branch.
  if (nested > 0) {
    --nested;
    return true;
  }
  auto& f = ctx.dialogue.facts;
  // Levels above this one go with it. The end_if_flag and the scope stay for end_if to clear.
  while (auto top = f.first<if_flag>()) {
    f.remove_first<if_flag>([](const if_flag&) { return true; });
    if (top->level == level) break;
  }
  return false;
}

void end_if(Context& ctx) {
  auto& f = ctx.dialogue.facts;
  // After a skip, chk_end_if has already taken the level out. Taking another if_flag here would
  // close the enclosing block: with "2" skipped inside "1", "1" must stay.
  if (auto e = f.first<end_if_flag>()) {
    f.remove_first<end_if_flag>([](const end_if_flag&) { return true; });
    detail::drop_scope(f, "if " + e->level);
    return;
  }
  // The branch ran: its level and scope end here too.
  if (auto top = f.first<if_flag>()) {
    f.remove_first<if_flag>([](const if_flag&) { return true; });
    detail::drop_scope(f, "if " + top->level);
  }
}

}  // namespace kq::programs
