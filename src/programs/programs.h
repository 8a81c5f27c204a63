#pragma once
// The sentence programs: chain runs, program variables, telling, blocks,
// chapters, behaviours, problems, the command processor and the virtual
// machine. ChainPrograms is the reactions' Programs (reactions/services.h)
// installed by the start-up.
// Errors (kq::RunError) of a step are caught by the step's own trap; others
// pass to the caller.

#include <cstdint>
#include <deque>
#include <map>
#include <vector>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/ref.h"
#include "dialogue/dialogue_state.h"
#include "dialogue/engine_facts.h"
#include "reactions/services.h"
#include "terms/kbentry.h"

namespace kq::programs {

// Runs the chain `chain` entry by entry through the reaction; always true.
// A chain that does not exist or is empty runs nothing.
bool run_chain(Context& ctx, const std::string& chain);
// The same for solution chains while the command processor is on.
bool run_chain_consc(Context& ctx, const std::string& chain);
// The check before a step: nullopt when the run is to stop; RunError 0 on a
// break; else the current chain.
std::optional<std::string> get_cur_chain(Context& ctx);
// Moves the position; the entry's ref and whether it is the chain's first
// taken at the start of a run. nullopt at the end.
struct Step {
  Ref ref;
  bool first = false;
};
std::optional<Step> get_chain_sent(Context& ctx, const std::string& chain);
// The step trap's handler.
void proc_err_ch(Context& ctx, int code);
std::optional<Ref> get_cpos(Context& ctx);

// Tells the chain: its facts, commands and questions written as
// sentences to the answer file and the answer window, each replacing the
// one before unless add_flag holds, with the wait time after each; its
// built-in calls executed, its "use chapter" entries told in place; rules
// and other sentences passed over. Held while pause_flag is present.
void tell_o(Context& ctx, const std::string& chain);
// One entry; `first` for the chain's first at the start of the tell. False
// when it is passed over (also when it was written to the answer file but
// there is no answer window).
bool tell_sent(Context& ctx, const terms::kbentry& e, bool first);
// The heading mark of a told text: the chain's first gets a line break
// after it, and one before it unless mark_head_flag is present.
std::string mark_head(Context& ctx, bool first, const std::string& text);
// The start of a new answer in the answer file while a chain is told: an
// empty answer file gets nothing and mark_head_flag; otherwise `text` is
// written to it and shown in the answer window. The output and the file
// are put back on every way out; a run-time error is reported by the step
// trap's handler. False when the stream is not the answer file, there is
// no answer window, or after a reported error.
bool tell_sent3(Context& ctx, std::string_view text);

// Variables.
// The value of the program variable `name`, innermost scope first.
std::optional<terms::sterm> get_proc_var(const dialogue::engine_facts& f, std::string_view name);
bool put_proc_vars(Context& ctx, const std::string& scope, const std::string& type,
                   const lexicon::onetokl& names);
// Assigns the value of `exp` to the variable `name`; false (the reason
// written and the running work stopped) when it is not defined or the value
// cannot be assigned.
bool sel_assign(Context& ctx, const std::string& name, const terms::sterm& exp);
bool put_cycle_var(Context& ctx, const std::string& scope, const std::string& name,
                   const std::string& text);

// Blocks.
bool exe_block(Context& ctx, const parser::sent& arg);
bool exe_end_block(Context& ctx, const parser::sent& arg);
bool chk_end_cycle(Context& ctx, const std::string& cycle, const parser::sent& s);
bool start_if(Context& ctx, const std::vector<parser::cla>& items);
// The skip of a false branch; `nested` counts the blocks opened inside it.
bool chk_end_if(Context& ctx, const std::string& level, const parser::sent& s, int& nested);
void end_if(Context& ctx);
// Statement, rule and compile blocks, chapters and behaviours. cur_chain
// names only the chains being run or told, each run or telling taking out
// its own entry: an open compile block captures into block_flag1("comp", C)
// and an open chapter into the first block_flag1("chapt", N).
// Compile blocks: the capture of one sentence into the open block's chain;
// false for the block's end (and when no compile block is open).
bool chk_compile(Context& ctx, const parser::sent& s);
// The chain an open compile block captures into.
std::optional<std::string> compile_target(const dialogue::engine_facts& f);
// Chapters: the capture of one sentence into the innermost open chapter
// (false for a chapter start or end, and when no chapter is open); a "use
// chapter" entry for `s` left in the innermost open chapter; the telling of
// a "use chapter" command's chapter (false unless `s` names it by a quoted
// text).
bool chk_chapt(Context& ctx, const parser::sent& s);
void ins_chapt(Context& ctx, const parser::sent& s);
bool run_chapt(Context& ctx, const parser::sent& s);
// Behaviours: "on" runs or tells a chain, "off" stops; false when no case
// applies. del_behav_flags takes out, down to chain `name`, the cur_chain
// entries (each with one tell_flag) that no running activity owns.
bool exe_behav(Context& ctx, const lexicon::onetokl& tokens);
void del_behav_flags(Context& ctx, const std::string& name);
void del_behav_flags1(Context& ctx);

// Subroutines.
bool exe_call(Context& ctx, std::int32_t shift, const std::string& name);
bool exe_block1(Context& ctx, const lexicon::onetokl& tokens);
bool exe_end_block1(Context& ctx, const lexicon::onetokl& tokens);
bool chk_sub(const std::string& name, const parser::sent& s);
// Reports and forgets the calls still searching for their definition,
// but for those among `before` (searching already when the text or chain
// began).
void report_missing_subs(Context& ctx, const std::deque<dialogue::call_flag>& before);

// Problems.
std::string problem_chain(const std::string& name);  // "pr_sp_" + name
// The name of a problem command: a simple sentence whose subject is one
// noun phrase of a quoted text.
std::optional<std::string> problem_name(const parser::sent& s);
// One more than the highest number of an open or a solved problem.
std::string get_bkgr_id(Context& ctx);
void get_probl(Context& ctx, const std::string& name, const std::string& number);
bool exe_solve(Context& ctx, const parser::sent& s, const std::string& number);
std::optional<parser::senttype> chk_get_probl(Context& ctx, const parser::senttype& type);
// Searches, runs and forgets the problem; false only for a bad name. Only
// the chains the problem made are deleted; a run-time error leaves no fact
// of the problem and passes on.
bool exe_end_probl(Context& ctx, const parser::sent& s);
bool find_solu1(Context& ctx, const std::string& name);
bool repeat_solu(const Context& ctx, bool first);
bool find_solu(Context& ctx, const std::string& name);
// Takes the goal (a fact first in the problem chain) out of the chain.
std::optional<terms::sterm> get_chain_probl(Context& ctx, const std::string& name);
void exe_solu(Context& ctx, const std::string& name);
std::optional<std::pair<std::string, std::string>> get_probl_id(const Context& ctx);

// The command processor.
inline constexpr const char* kCurrentProblem = "current_problem_";
parser::sent problem_name_sentence(const std::string& name);
bool chk_os(const Context& ctx);
// The goal statement of a simple sentence: X of "do ... so that X", else
// "i" with the sentence's predicate.
std::optional<parser::sent_s> chk_do_so(const parser::sent& s);
bool interpret(Context& ctx, int blanks, const std::string& text, const parser::sent& s);

// The virtual machine.
inline constexpr const char* kGoalsChain = "goals";
inline constexpr int kVmIdleMs = 20;  // the rest of a pass that ran no goal
// The statements of the goals chain, in chain order.
std::vector<parser::sent> get_vm_goal(Context& ctx);
void run_vm(Context& ctx);
void run_vm1(Context& ctx);
// One pass; the number of goals run.
std::size_t run_vm2(Context& ctx);
// One goal under its error trap.
void run_vm3(Context& ctx, const parser::sent& goal);
void run_vm4(Context& ctx, const parser::sent& goal);
void proc_err_vm(Context& ctx, int code);

class ChainPrograms : public reactions::Programs {
 public:
  bool interpret(Context& ctx, int blanks, const std::string& text,
                 const parser::sent& s) override {
    return programs::interpret(ctx, blanks, text, s);
  }
  std::string get_bkgr_id(Context& ctx) override { return programs::get_bkgr_id(ctx); }
  bool exe_solve(Context& ctx, const parser::sent& s, const std::string& id) override {
    return programs::exe_solve(ctx, s, id);
  }
  bool exe_end_probl(Context& ctx, const parser::sent& s) override {
    return programs::exe_end_probl(ctx, s);
  }
  std::optional<parser::senttype> chk_get_probl(Context& ctx,
                                                const parser::senttype& type) override {
    return programs::chk_get_probl(ctx, type);
  }
  void run_vm(Context& ctx) override { programs::run_vm(ctx); }
  bool run_chain(Context& ctx, const std::string& chain) override {
    return programs::run_chain(ctx, chain);
  }
  bool sel_assign(Context& ctx, const std::string& name, const terms::sterm& exp) override {
    return programs::sel_assign(ctx, name, exp);
  }
  bool put_proc_vars(Context& ctx, const std::string& scope, const std::string& type,
                     const lexicon::onetokl& names) override {
    return programs::put_proc_vars(ctx, scope, type, names);
  }
  bool exe_block(Context& ctx, const parser::sent& s) override {
    const auto& f = ctx.dialogue.facts;
    const std::size_t levels = f.count<dialogue::if_flag>();
    const bool taken = programs::exe_block(ctx, s);
    // A branch skipped from this new level on counts the blocks inside it
    // from none, whatever a skip of that level that never met its end left.
    auto level = f.first<dialogue::if_flag>();
    auto skip = f.first<dialogue::end_if_flag>();
    if (f.count<dialogue::if_flag>() > levels && level && skip && skip->level == level->level)
      nested_.erase(skip->level);
    return taken;
  }
  bool exe_end_block(Context& ctx, const parser::sent& s) override {
    return programs::exe_end_block(ctx, s);
  }
  bool chk_end_cycle(Context& ctx, const std::string& cycle, const parser::sent& s) override {
    return programs::chk_end_cycle(ctx, cycle, s);
  }
  bool chk_end_if(Context& ctx, const std::string& level, const parser::sent& s) override {
    bool taken = programs::chk_end_if(ctx, level, s, nested_[level]);
    if (!taken) nested_.erase(level);
    return taken;
  }
  bool exe_call(Context& ctx, std::int32_t shift, const std::string& name) override {
    return programs::exe_call(ctx, shift, name);
  }
  bool exe_block1(Context& ctx, const lexicon::onetokl& tokens) override {
    return programs::exe_block1(ctx, tokens);
  }
  bool exe_end_block1(Context& ctx, const lexicon::onetokl& tokens) override {
    return programs::exe_end_block1(ctx, tokens);
  }
  bool chk_sub(Context&, const std::string& name, const parser::sent& s) override {
    return programs::chk_sub(name, s);
  }
  bool chk_compile(Context& ctx, const parser::sent& s) override {
    return programs::chk_compile(ctx, s);
  }
  bool chk_chapt(Context& ctx, const parser::sent& s) override {
    return programs::chk_chapt(ctx, s);
  }
  bool run_chapt(Context& ctx, const parser::sent& s) override {
    return programs::run_chapt(ctx, s);
  }
  bool exe_behav(Context& ctx, const lexicon::onetokl& tokens) override {
    return programs::exe_behav(ctx, tokens);
  }

 private:
  std::map<std::string, int> nested_;
};

// The programs under the dialogue loop and its answer channel.
class DialogueHooks final : public dialogue::ProgramHooks {
 public:
  bool tell_sent3(Context& ctx, std::string_view text) override {
    return programs::tell_sent3(ctx, text);
  }
  void text_ends(Context& ctx, const std::deque<dialogue::call_flag>& searching) override {
    report_missing_subs(ctx, searching);
  }
};

}  // namespace kq::programs
