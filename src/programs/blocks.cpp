// Block dispatch and cycles, in chains (cpos) and in typed text (pos).

#include "context/context.h"
#include "dialogue/dialogue_state.h"
#include "inference/engine.h"
#include "inference/prove.h"
#include "platform/text/numbers.h"
#include "programs/internal.h"
#include "programs/programs.h"
#include "terms/convert.h"

namespace kq::programs {

using namespace dialogue;
using parser::cla;
using parser::sent;

namespace detail {

// An argument of any other form gives an empty list, so callers test the size before they index.
std::vector<cla> items(const sent& arg) {
  if (const auto* b = arg.get_if<parser::sent_b>()) return b->clauses;
  if (const auto* s = arg.get_if<parser::sent_s>()) return {cla{*s}};
  return {};
}

// Follows the subject down to a single words1_s noun. Any other shape, such as a noun list with a
// second item, gives nullopt, which callers take as "not a keyword".
std::optional<std::string> keyword(const cla& item) {
  const auto* s = item.get_if<parser::cla_s>();
  if (!s) return std::nullopt;
  const auto* sp = s->subj->get_if<parser::subjp_s>();
  if (!sp) return std::nullopt;
  const auto* np = sp->np->get_if<parser::nounp_n>();
  if (!np) return std::nullopt;
  const auto* one = np->list->chain->get_if<parser::ll<parser::nounp1, parser::llnounps>>();
  if (!one || !one->rest->is<parser::nil>()) return std::nullopt;
  const auto* n1 = one->item->get_if<parser::nounp1_n>();
  if (!n1) return std::nullopt;
  const auto* w = n1->noun->get_if<parser::words1_s>();
  if (!w) return std::nullopt;
  return w->text;
}

}  // namespace detail

namespace {

using detail::keyword;
using detail::remove_where;

// Changes only a to z; bytes above ASCII, such as Cyrillic letters in Windows-1251, keep their
// case.
std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

bool same_ci(const std::string& a, const std::string& b) { return upper(a) == upper(b); }

bool is_kw(const std::vector<cla>& it, std::size_t i, const char* word) {
  auto k = i < it.size() ? keyword(it[i]) : std::nullopt;
  return k && *k == word;
}

template <class K>
void remove_named(engine_facts& f, const std::string& n) {
  remove_where<K>(f, [&](const K& k) { return k.name == n; });
}

// The break test comes before the position changes. Each repeat of a cycle goes through this jump
// or jump_text, so a cycle without end still meets the test on every turn.
void jump_chain(Context& ctx, Ref target) {
  detail::check_break(ctx);
  auto& f = ctx.dialogue.facts;
  f.remove_all<cpos>();
  f.add(cpos{target});
  f.add(not_shift_cpos_flag{});
}

void jump_text(Context& ctx, std::int32_t target) {
  detail::check_break(ctx);
  auto& f = ctx.dialogue.facts;
  f.remove_all<pos>();
  f.add(pos{target});
  f.add(not_shift_pos_flag{});
}

// The step variable of cycle n: "@D" and the name without its first
// character (the empty name has none to drop).
std::string step_name(const std::string& n) { return "@D" + (n.empty() ? n : n.substr(1)); }

// Leaves the mark by which exe_end_cycle drops the cycle instead of stepping it, and takes the
// repeat mark away so that a later start is not read as a repeat.
void finish_cycle(engine_facts& f, const std::string& n) {
  f.add(end_cycle_flag{n});
  f.remove_all<next_cycle_flag>();
}

}  // namespace

namespace detail {

// An empty condition holds, so such a cycle is not ended by its test; a condition that csent_list
// cannot convert counts as false.
bool condition_holds(Context& ctx, const std::vector<cla>& cond) {
  if (cond.empty()) return true;
  auto body = terms::csent_list(sent{parser::sent_b{cond}});
  if (!body) return false;
  bool proved = false;
  inference::Attempt scratch(ctx.inference.store());  // the bindings are not kept
  inference::run_goal(ctx, *body, ctx.inference.new_env(), [&](const terms::sterm&) {
    proved = true;
    return true;
  });
  return proved;
}

}  // namespace detail

namespace {

using detail::condition_holds;

// Runs at the first start and again on every repeat, since exe_end_cycle jumps back to the
// position recorded here. Items 1 to 3 are the name, the start value and the step, and the rest is
// the condition for going on. The caller must have checked that items 1 to 3 are keywords, as they
// are dereferenced untested.
bool start_cycle(Context& ctx, const std::vector<cla>& it, bool chain) {
  auto& f = ctx.dialogue.facts;
  std::string n = upper(*keyword(it[1]));
  if (chain) {
    auto c = get_cpos(ctx);
    if (!c) return false;
    remove_named<cycle_cpos>(f, n);
    f.add(cycle_cpos{n, *c});
    detail::recorded_here(ctx, "cycle_cpos", n, true);
  } else {
    remove_named<cycle_pos>(f, n);
    f.add(cycle_pos{n, get_pos(f)});
    detail::recorded_here(ctx, "cycle_pos", n, false);
  }
  // A leftover end mark of this name would make the next end sentence drop the cycle instead of
  // repeating it.
  remove_where<end_cycle_flag>(f, [&](const end_cycle_flag& e) { return e.name == n; });
  // Sent back by its own end sentence (put_cycle_var takes the flag): only
  // then is the recorded end this cycle's.
  const bool again = f.has<next_cycle_flag>();
  std::string scope = "cyc " + n;
  // For the name "N1" the scope is "cyc N1" and the step variable "@D1". Both variables share the
  // scope, so drop_cycle removes them together.
  std::string step = step_name(n);
  if (!put_cycle_var(ctx, scope, n, *keyword(it[2]))) return false;
  if (!put_cycle_var(ctx, scope, step, *keyword(it[3]))) return false;
  // Removed before it is added, so repeats do not pile up flags for one scope.
  remove_where<block_flag>(f, [&](const block_flag& b) { return b.kind == scope; });
  f.add_front(block_flag{scope});
  std::vector<cla> cond(it.begin() + 4, it.end());
  if (condition_holds(ctx, cond)) return true;
  // False at the first test: the sentences are skipped up to the first end
  // of this name after the start, never sent to an end that an earlier
  // cycle of the name recorded.
  if (!again) {
    finish_cycle(f, n);
    return true;
  }
  // On a repeat the end sentence has already recorded its position, so a failed test jumps
  // straight there; the end then finds the end mark and drops the cycle.
  if (f.has<run_chain_flag>()) {
    auto e = f.first<end_cycle_cpos>([&](const end_cycle_cpos& x) { return x.name == n; });
    if (e && detail::read_here(ctx, "end_cycle_cpos", n, true)) {
      jump_chain(ctx, e->ref);
      finish_cycle(f, n);
      return true;
    }
  }
  // Also reached inside a chain when no chain end is recorded or readable.
  auto e = f.first<end_cycle_pos>([&](const end_cycle_pos& x) { return x.name == n; });
  if (e && detail::read_here(ctx, "end_cycle_pos", n, false)) {
    jump_text(ctx, e->value);
    finish_cycle(f, n);
    return true;
  }
  finish_cycle(f, n);
  return true;
}

// The recorded start and end positions stay behind; read_here decides whether a later jump may use
// them.
void drop_cycle(engine_facts& f, const std::string& scope) {
  remove_where<proc_var>(f, [&](const proc_var& v) { return v.scope == scope; });
  remove_where<block_flag>(f, [&](const block_flag& b) { return b.kind == scope; });
}

// Either finishes a cycle whose test failed or steps the variable and jumps back to the start.
// False means that no repeat is possible, and exe_end_block then drops the cycle.
bool exe_end_cycle(Context& ctx, const std::string& n) {
  auto& f = ctx.dialogue.facts;
  std::string scope = "cyc " + n;
  std::string step = step_name(n);
  if (f.remove_first<end_cycle_flag>([&](const end_cycle_flag& e) { return e.name == n; })) {
    drop_cycle(f, scope);
    return true;
  }
  auto d = detail::real_var(f, scope, step);
  if (!d) return false;
  auto v = detail::real_var(f, scope, n);
  if (!v) return false;
  const double next = text::finite_real(*v + *d);
  // The old real value is replaced, not added to: with value 1 and step 2, the entry for 1 goes
  // and one for 3 is put in front.
  f.remove_first<proc_var>([&](const proc_var& p) {
    return p.scope == scope && p.name == n && p.value.is<terms::sterm_r>();
  });
  f.add_front(proc_var{scope, n, terms::sterm{terms::sterm_r{next}}});
  // A start read in another text or another run of a chain is not in what
  // is read now: the cycle ends here.
  if (f.has<run_chain_flag>()) {
    auto c = get_cpos(ctx);
    if (!c) return false;
    // The end is recorded before the jump, because start_cycle needs it as its target when the
    // next test fails.
    remove_named<end_cycle_cpos>(f, n);
    f.add(end_cycle_cpos{n, *c});
    detail::recorded_here(ctx, "end_cycle_cpos", n, true);
    auto s = f.first<cycle_cpos>([&](const cycle_cpos& x) { return x.name == n; });
    if (!s || !detail::read_here(ctx, "cycle_cpos", n, true)) return false;
    jump_chain(ctx, s->ref);
  } else {
    remove_named<end_cycle_pos>(f, n);
    f.add(end_cycle_pos{n, get_pos(f)});
    detail::recorded_here(ctx, "end_cycle_pos", n, false);
    auto s = f.first<cycle_pos>([&](const cycle_pos& x) { return x.name == n; });
    if (!s || !detail::read_here(ctx, "cycle_pos", n, false)) return false;
    jump_text(ctx, s->value);
  }
  // Set only after a successful jump, and kept single; start_cycle reads it to tell a repeat from
  // a first start.
  f.remove_all<next_cycle_flag>();
  f.add(next_cycle_flag{});
  return true;
}

}  // namespace

// Chapters are tried first. A cycle in a running chain is started by chain position, and if that
// fails it is tried again by text position.
bool exe_block(Context& ctx, const sent& arg) {
  auto it = detail::items(arg);
  if (detail::start_chapter(ctx, it)) return true;
  if (it.size() >= 4 && is_kw(it, 0, "cycle") && keyword(it[1]) && keyword(it[2]) &&
      keyword(it[3])) {
    if (ctx.dialogue.facts.has<run_chain_flag>() && start_cycle(ctx, it, true)) return true;
    return start_cycle(ctx, it, false);
  }
  // The condition is a rule body: "if" and a semicolon at least.
  if (arg.is<parser::sent_b>() && !it.empty() && is_kw(it, 0, "if")) return start_if(ctx, it);
  return false;
}

bool exe_end_block(Context& ctx, const sent& arg) {
  auto it = detail::items(arg);
  if (detail::end_chapter(ctx, it)) return true;
  if (it.size() >= 2 && is_kw(it, 0, "cycle") && keyword(it[1])) {
    std::string n = upper(*keyword(it[1]));
    // Without a repeat the variables and the block flag must still go, or they would outlive the
    // cycle.
    if (!exe_end_cycle(ctx, n)) drop_cycle(ctx.dialogue.facts, "cyc " + n);
    return true;
  }
  // The closing form is a bare "if", not a clause list, unlike the opening form, which must be
  // one.
  if (!arg.is<parser::sent_b>() && it.size() == 1 && is_kw(it, 0, "if")) end_if(ctx);
  return true;
}

// False only for the "end block" that names this cycle, compared without regard to ASCII case
// because start_cycle stores names in upper case; every other sentence gives true.
bool chk_end_cycle(Context&, const std::string& cycle, const sent& s) {
  if (const auto* c = s.get_if<parser::sent_comm>(); c && c->word == "end block") {
    auto it = detail::items(*c->arg);
    if (it.size() >= 2 && is_kw(it, 0, "cycle"))
      if (auto k = keyword(it[1]); k && same_ci(*k, cycle)) return false;
  }
  return true;
}

}  // namespace kq::programs
