// Problems: a named goal gathered with its own statements in the chain
// "pr_sp_" + name, proved by planning (the actions of the proof recorded in
// the chain name), the plan run and the problem forgotten.

#include <algorithm>
#include <charconv>

#include "context/context.h"
#include "dialogue/dialogue_state.h"
#include "inference/engine.h"
#include "inference/prove.h"
#include "kb/kb.h"
#include "kb/kb_facts.h"
#include "platform/facts/binary_codec.h"
#include "platform/termdb/engine.h"
#include "platform/ui/ui.h"
#include "programs/internal.h"
#include "programs/programs.h"

namespace kq::programs {

using namespace dialogue;
using detail::remove_where;

namespace {

template <class K, class Pred>
void remove_kb_where(kb::kb_facts& f, Pred pred) {
  while (f.template remove_first<K>(pred)) {
  }
}

constexpr std::string_view kNoProblem = "I don't see a problem in %.";
constexpr std::string_view kNoSolution = " Can't find solution: %.";
constexpr std::string_view kNotSolved = " Can't solve problem: %.";

void say(Context& ctx, std::string_view message, const std::string& name) {
  std::string text(message);
  text.replace(text.find('%'), 1, name);
  ctx.ui->write("\n");
  ctx.ui->write(text);
}

long number_of(const std::string& text) {
  long n = 0;
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  return ec == std::errc() ? n : 0;
}

bool chain_has_entries(Context& ctx, const std::string& chain) {
  return ctx.db->chain_first(db_selector::kb, chain).has_value();
}

// The chains a problem made: its problem chain while it is open, and its
// solution chain when no chain of that name was there before the search.
// Chains that were there before are never deleted. The flag 1 takes every
// word key that an entry has, and the chain's registration, which stays
// when the chain is empty already (the goal taken out was its only entry).
void del_own_chain(Context& ctx, const std::string& chain) {
  kb::del_chain(ctx, 1, chain);
  kb::adj_ind_del(ctx, 1, chain);
}

void del_problem_chains(Context& ctx, const std::string& name, bool solution_is_ours) {
  const std::string chain = problem_chain(name);
  if (ctx.dialogue.facts.first<pr_sp>([&](const pr_sp& p) { return p.chain == chain; }))
    del_own_chain(ctx, chain);
  if (solution_is_ours) del_own_chain(ctx, name);
}

// Step 8 of the ending: the problem's own pr_sp and every probl_flag.
void forget_problem(Context& ctx, const std::string& name) {
  auto& f = ctx.dialogue.facts;
  const std::string chain = problem_chain(name);
  f.remove_first<pr_sp>([&](const pr_sp& p) { return p.chain == chain; });
  f.remove_all<probl_flag>();
}

void remove_probl_ids(Context& ctx, const std::string& name) {
  remove_kb_where<kb::probl_id>(ctx.kb.facts, [&](const kb::probl_id& p) { return p.name == name; });
}

// What a search leaves when it ends by an error: its undo points and switch.
void drop_search(Context& ctx) {
  ctx.kb.facts.remove_all<kb::find_solu_flag>();
  ctx.kb.facts.remove_all<kb::bcktrck_ch_ptr1>();
  ctx.kb.facts.remove_all<kb::bcktrck_ch_ptr>();
}

}  // namespace

std::string problem_chain(const std::string& name) { return "pr_sp_" + name; }

std::optional<std::string> problem_name(const parser::sent& s) {
  const auto* ss = s.get_if<parser::sent_s>();
  if (!ss) return std::nullopt;
  return detail::keyword(parser::cla{*ss});
}

std::string get_bkgr_id(Context& ctx) {
  long top = 0;
  for (const auto& b : ctx.dialogue.facts.all<bkgr_flag>()) top = std::max(top, number_of(b.number));
  // A problem being solved keeps its number: a new one never takes it.
  for (const auto& p : ctx.kb.facts.all<kb::probl_id>()) top = std::max(top, number_of(p.id));
  return std::to_string(top + 1);
}

void get_probl(Context& ctx, const std::string& name, const std::string& number) {
  auto& f = ctx.dialogue.facts;
  if (f.first<bkgr_flag>([&](const bkgr_flag& b) {
        return b.kind == "get_probl" && b.number == number;
      }))
    return;
  f.add_front(bkgr_flag{"get_probl", number});
  ctx.kb.facts.add_front(kb::probl_id0{name, number});
  f.add_front(pr_sp{problem_chain(name)});
  f.remove_all<probl_flag>();
  f.add(probl_flag{});
}

bool exe_solve(Context& ctx, const parser::sent& s, const std::string& number) {
  if (ctx.kb.facts.first<kb::probl_id>([&](const kb::probl_id& p) { return p.id == number; }))
    return false;
  auto name = problem_name(s);
  if (!name) return false;
  get_probl(ctx, *name, number);
  return true;
}

std::optional<parser::senttype> chk_get_probl(Context& ctx, const parser::senttype& type) {
  auto& f = ctx.dialogue.facts;
  if (f.remove_first<probl_flag>([](const probl_flag&) { return true; })) return type;
  if (type.is<parser::senttype_s>()) return parser::senttype{parser::senttype_s{"n"}};
  return std::nullopt;
}

std::optional<terms::sterm> get_chain_probl(Context& ctx, const std::string& name) {
  const std::string chain = problem_chain(name);
  std::optional<terms::sterm> goal;
  if (auto first = ctx.db->chain_first(db_selector::kb, chain)) {
    auto entry = facts::from_binary<terms::kbentry>(ctx.db->ref_term(db_selector::kb, *first));
    const auto* c = entry.get_if<terms::kbentry_c>();
    const auto* body = c ? c->body.get_if<terms::sterm_a>() : nullptr;
    if (body && body->text == "true") {
      // The goal is no proof of itself.
      kb::delete_ind(ctx, 1, chain, entry, *first);
      ctx.db->term_delete(db_selector::kb, *first);
      goal = c->head;
    }
  }
  if (!goal) {
    say(ctx, kNoProblem, name);
    ctx.dialogue.facts.add(edit_flag{});
  }
  return goal;
}

bool find_solu(Context& ctx, const std::string& name) {
  if (chain_has_entries(ctx, name)) return true;
  auto& kf = ctx.kb.facts;
  auto& f = ctx.dialogue.facts;
  bool found = false;
  if (auto goal = get_chain_probl(ctx, name)) {
    f.remove_all<no_solu_flag>();
    kf.remove_all<kb::find_solu_flag>();
    kf.add(kb::find_solu_flag{});
    // The actions go to the chain of the problem being solved (its
    // probl_id); the running chain (cur_chain) is left as it is.
    // run_goal keeps the index stack as it was; the bindings of the proof
    // are not needed once its actions are recorded.
    inference::Attempt scratch(ctx.inference.store());
    try {
      found = inference::run_goal(ctx, *goal, ctx.inference.new_env(),
                                  [](const terms::sterm&) { return true; });
    } catch (...) {
      drop_search(ctx);
      throw;
    }
  }
  kf.remove_all<kb::find_solu_flag>();
  if (found) return true;
  f.remove_all<no_solu_flag>();
  f.add(no_solu_flag{});
  say(ctx, kNoSolution, name);
  f.add(edit_flag{});
  return false;
}

bool repeat_solu(const Context& ctx, bool first) {
  if (first) return true;
  const auto& f = ctx.dialogue.facts;
  return f.has<os_flag>() && !f.has<no_solu_flag>();
}

bool find_solu1(Context& ctx, const std::string& name) {
  for (bool first = true; repeat_solu(ctx, first); first = false)
    if (find_solu(ctx, name)) return true;
  return false;
}

void exe_solu(Context& ctx, const std::string& name) {
  if (ctx.dialogue.facts.has<os_flag>()) {
    run_chain_consc(ctx, name);
  } else {
    run_chain(ctx, name);
  }
}

bool exe_end_probl(Context& ctx, const parser::sent& s) {
  auto name = problem_name(s);
  if (!name) return false;
  auto& f = ctx.dialogue.facts;
  auto& kf = ctx.kb.facts;
  // A chain of the problem's name that was there before is its solution as
  // it stands, and it stays.
  const bool solution_is_ours = !chain_has_entries(ctx, *name);
  try {
    // Case A, for each open problem of this name, newest first.
    while (auto open = kf.first<kb::probl_id0>([&](const kb::probl_id0& p) {
             return p.name == *name;
           })) {
      kf.remove_first(*open);
      kf.add_front(kb::probl_id{*name, open->id});
      f.remove_first(bkgr_flag{"get_probl", open->id});
      if (!find_solu1(ctx, *name)) continue;
      exe_solu(ctx, *name);
      remove_kb_where<kb::probl_id>(kf, [&](const kb::probl_id& p) { return p.id == open->id; });
      del_problem_chains(ctx, *name, solution_is_ours);
      forget_problem(ctx, *name);
      return true;
    }
  } catch (...) {
    // A break or an error leaves nothing of the problem behind.
    remove_probl_ids(ctx, *name);
    del_problem_chains(ctx, *name, solution_is_ours);
    forget_problem(ctx, *name);
    throw;
  }
  // Case B, stopped; case C, failure.
  const bool stopped = f.has<stop_flag>();
  if (!stopped) say(ctx, kNotSolved, *name);
  remove_probl_ids(ctx, *name);
  del_problem_chains(ctx, *name, solution_is_ours);
  forget_problem(ctx, *name);
  if (!stopped) f.add(edit_flag{});
  return true;
}

std::optional<std::pair<std::string, std::string>> get_probl_id(const Context& ctx) {
  auto p = ctx.kb.facts.first<kb::probl_id>();
  if (!p) return std::nullopt;
  return std::pair{p->name, p->id};
}

}  // namespace kq::programs
