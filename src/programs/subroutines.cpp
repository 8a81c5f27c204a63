// Subroutines: "block: "subroutine" "name".", "end block: ..." and "call:".

#include <algorithm>

#include "context/context.h"
#include "dialogue/dialogue_state.h"
#include "platform/termdb/engine.h"
#include "platform/ui/ui.h"
#include "programs/internal.h"
#include "programs/programs.h"

namespace kq::programs {

using namespace dialogue;
using detail::remove_where;

namespace {

// Only the ASCII letters A to Z change, and other bytes pass through, so "Print_2" becomes
// "print_2".
std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// The name of a "subroutine" command's tokens.
std::optional<std::string> sub_name(const lexicon::onetokl& toks) {
  // The keyword is matched exactly, while the name is folded to lower case. Too few tokens, or a
  // token of another kind, give nullopt, which the callers take as some other sort of block.
  if (toks.size() < 2) return std::nullopt;
  const auto* k = toks[0].get_if<lexicon::onetok_s>();
  const auto* n = toks[1].get_if<lexicon::onetok_s>();
  if (!k || !n || k->text != "subroutine") return std::nullopt;
  return lower(n->text);
}

// The name is compared exactly as given. Callers run this before adding a fact, so that a new one
// replaces the old one of that name.
template <class K>
void remove_sub_named(engine_facts& f, const std::string& n) {
  remove_where<K>(f, [&](const K& k) { return k.name == n; });
}

// An older flag of the same kind goes first, so entering a subroutine again does not stack a
// second scope. The front place makes it the newest block.
void push_sub_block(engine_facts& f, const std::string& b) {
  remove_where<block_flag>(f, [&](const block_flag& x) { return x.kind == b; });
  f.add_front(block_flag{b});
}

// At the chain's end the old cpos is already gone when false comes back, so the caller has to set
// a new one.
bool shift_cpos(Context& ctx) {
  auto& f = ctx.dialogue.facts;
  auto c = get_cpos(ctx);
  if (!c) return false;
  f.remove_first<cpos>([](const cpos&) { return true; });
  auto n = ctx.db->chain_next(db_selector::kb, *c);
  if (!n) return false;
  f.add_front(cpos{*n});
  return true;
}

// Jumps straight to a definition already met in this run. Otherwise the chain restarts at its
// first entry with call_flag set, and exe_block1 clears that flag when the definition turns up.
void exe_call1(Context& ctx, const std::string& name) {
  auto& f = ctx.dialogue.facts;
  remove_sub_named<call_flag>(f, name);
  auto s = f.first<sub_cpos>([&](const sub_cpos& x) { return x.name == name; });
  // A sub_cpos left by another run may point into a different chain, so the name alone is not
  // enough.
  if (s && detail::read_here(ctx, "sub_cpos", name, true)) {
    f.remove_all<cpos>();
    f.add(cpos{s->ref});
    // Without this flag get_chain_sent would step past the entry just set and miss it.
    f.add(not_shift_cpos_flag{});
    return;
  }
  auto ch = get_cur_chain(ctx);
  if (!ch) return;
  auto first = ctx.db->chain_first(db_selector::kb, *ch);
  if (!first) return;
  f.remove_all<cpos>();
  f.add(cpos{*first});
  f.add(call_flag{name});
  f.add(not_shift_cpos_flag{});
}

// The counterpart of exe_call1 for typed text: offsets replace refs, and an unknown name starts
// the search again from offset 0.
void exe_call2(Context& ctx, const std::string& name) {
  auto& f = ctx.dialogue.facts;
  remove_sub_named<call_flag>(f, name);
  f.remove_all<pos>();
  auto s = f.first<sub_pos>([&](const sub_pos& x) { return x.name == name; });
  if (s && detail::read_here(ctx, "sub_pos", name, false)) {
    f.add(pos{s->value});
  } else {
    f.add(pos{0});
    f.add(call_flag{name});
  }
  f.add(not_shift_pos_flag{});
}

}  // namespace

// The name must arrive in lower case, because definitions are stored that way and compared
// exactly. The break check comes first, so a loop made of calls can still be interrupted.
bool exe_call(Context& ctx, std::int32_t shift, const std::string& name) {
  detail::check_break(ctx);
  auto& f = ctx.dialogue.facts;
  if (f.has<run_chain_flag>()) {
    // The return point is the entry after the call. A call in the last entry has none, so nothing
    // is recorded for it.
    if (shift_cpos(ctx)) {
      Ref c = *get_cpos(ctx);
      remove_sub_named<ret_sub_cpos>(f, name);
      f.add_front(ret_sub_cpos{name, c});
      detail::recorded_here(ctx, "ret_sub_cpos", name, true);
    }
    exe_call1(ctx, name);
    return true;
  }
  shift_pos1(f, shift);
  std::int32_t p = get_pos(f);
  remove_sub_named<ret_sub_pos>(f, name);
  // Saved before exe_call2, which wipes pos.
  f.add_front(ret_sub_pos{name, p});
  detail::recorded_here(ctx, "ret_sub_pos", name, false);
  exe_call2(ctx, name);
  return true;
}

bool exe_block1(Context& ctx, const lexicon::onetokl& tokens) {
  auto name = sub_name(tokens);
  if (!name) return detail::exe_block1_blocks(ctx, tokens);
  auto& f = ctx.dialogue.facts;
  // Meeting the definition ends the search for it; a flag still left when the run ends is reported
  // as a missing subroutine.
  remove_sub_named<call_flag>(f, *name);
  if (f.has<run_chain_flag>()) {
    auto c = get_cpos(ctx);
    if (!c) return false;
    remove_sub_named<sub_cpos>(f, *name);
    f.add(sub_cpos{*name, *c});
    detail::recorded_here(ctx, "sub_cpos", *name, true);
  } else {
    remove_sub_named<sub_pos>(f, *name);
    f.add(sub_pos{*name, get_pos(f)});
    detail::recorded_here(ctx, "sub_pos", *name, false);
  }
  // This string is the scope name that exe_end_block1 later drops, so both must build it alike.
  push_sub_block(f, "sub " + *name);
  return true;
}

// Returns to the place saved by the call. False means no call of this name is waiting in what is
// being read.
bool exe_end_block1(Context& ctx, const lexicon::onetokl& tokens) {
  auto name = sub_name(tokens);
  if (!name) return detail::exe_end_block1_blocks(ctx, tokens);
  auto& f = ctx.dialogue.facts;
  detail::check_break(ctx);
  // A return point recorded in another text or run is not in what is read
  // now.
  if (f.has<run_chain_flag>()) {
    auto r = f.first<ret_sub_cpos>([&](const ret_sub_cpos& x) { return x.name == *name; });
    if (r && detail::read_here(ctx, "ret_sub_cpos", *name, true)) {
      // A return point serves one return; the next call records its own.
      f.remove_first<ret_sub_cpos>(*r);
      f.remove_all<cpos>();
      f.add(cpos{r->ref});
      f.add(not_shift_cpos_flag{});
      detail::drop_scope(f, "sub " + *name);
      return true;
    }
  }
  // Also reached during a chain run when no return point of that run fits.
  auto r = f.first<ret_sub_pos>([&](const ret_sub_pos& x) { return x.name == *name; });
  if (!r || !detail::read_here(ctx, "ret_sub_pos", *name, false)) return false;
  f.remove_first<ret_sub_pos>(*r);
  f.remove_all<pos>();
  f.add(pos{r->value});
  f.add(not_shift_pos_flag{});
  detail::drop_scope(f, "sub " + *name);
  return true;
}

// False marks the sentence that defines the subroutine, true any other sentence. The name may be
// in any ASCII case, as both sides are folded.
bool chk_sub(const std::string& name, const parser::sent& s) {
  if (const auto* c = s.get_if<parser::sent_comm1>(); c && c->word == "block")
    if (auto n = sub_name(c->tokens); n && *n == lower(name)) return false;
  return true;
}

void report_missing_subs(Context& ctx, const std::deque<call_flag>& before) {
  auto& f = ctx.dialogue.facts;
  // Flags present before the run belong to a search begun outside it and stay for that search to
  // settle.
  auto was_searching = [&](const call_flag& c) {
    return std::find(before.begin(), before.end(), c) != before.end();
  };
  // A copy, since the loop removes facts from the list it would otherwise be walking.
  const std::deque<call_flag> left = f.all<call_flag>();
  for (const auto& c : left) {
    if (was_searching(c)) continue;
    ctx.ui->write("\n");
    ctx.ui->write(" Subroutine is not defined: " + c.name + ".");
    f.remove_first<call_flag>(c);
  }
}

}  // namespace kq::programs
