#pragma once
// The sentence programs: chain runs, program variables, telling and the
// cycle blocks. ChainPrograms is the reactions' Programs (reactions/
// services.h) installed by the start-up; the operations it does not build
// keep the stand-in's answers.
// Errors (kq::RunError) of a step are caught by the step's own trap; others
// pass to the caller.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/ref.h"
#include "dialogue/engine_facts.h"
#include "reactions/services.h"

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

// Tells the chain: its entries written as sentences to the answer file,
// its functions executed.
void tell_o(Context& ctx, const std::string& chain);

// Variables.
// The value of the program variable `name`, innermost scope first.
std::optional<terms::sterm> get_proc_var(const dialogue::engine_facts& f, std::string_view name);
bool put_proc_vars(Context& ctx, const std::string& scope, const std::string& type,
                   const lexicon::onetokl& names);
void sel_assign(Context& ctx, const std::string& name, const terms::sterm& exp);
bool put_cycle_var(Context& ctx, const std::string& scope, const std::string& name,
                   const std::string& text);

// Blocks.
bool exe_block(Context& ctx, const parser::sent& arg);
bool exe_end_block(Context& ctx, const parser::sent& arg);
bool chk_end_cycle(Context& ctx, const std::string& cycle, const parser::sent& s);

class ChainPrograms : public reactions::StandInPrograms {
 public:
  bool run_chain(Context& ctx, const std::string& chain) override {
    return programs::run_chain(ctx, chain);
  }
  bool sel_assign(Context& ctx, const std::string& name, const terms::sterm& exp) override {
    programs::sel_assign(ctx, name, exp);
    return true;
  }
  bool put_proc_vars(Context& ctx, const std::string& scope, const std::string& type,
                     const lexicon::onetokl& names) override {
    return programs::put_proc_vars(ctx, scope, type, names);
  }
  bool exe_block(Context& ctx, const parser::sent& s) override {
    return programs::exe_block(ctx, s);
  }
  bool exe_end_block(Context& ctx, const parser::sent& s) override {
    return programs::exe_end_block(ctx, s);
  }
  bool chk_end_cycle(Context& ctx, const std::string& cycle, const parser::sent& s) override {
    return programs::chk_end_cycle(ctx, cycle, s);
  }
};

}  // namespace kq::programs
