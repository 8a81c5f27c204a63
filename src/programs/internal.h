#pragma once
// Helpers shared by the files of the sentence programs.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dialogue/dialogue_state.h"
#include "dialogue/engine_facts.h"
#include "platform/termdb/selectors.h"
#include "syntax/token.h"
#include "syntax/tree.h"
#include "terms/kbentry.h"

namespace kq {
struct Context;
}

namespace kq::programs::detail {

// Removes every fact of kind K that pred accepts.
template <class K, class Pred>
void remove_where(dialogue::engine_facts& f, Pred pred) {
  while (f.template remove_first<K>(pred)) {
  }
}

// The items of a block command's argument: the clauses of b(...), or the
// single clause.
std::vector<parser::cla> items(const parser::sent& arg);
// The text of a keyword-shaped item: a clause whose subject is one noun
// phrase whose word is a quoted text.
std::optional<std::string> keyword(const parser::cla& item);

// The statements, rules and compile cases of "block:" and "end block:".
bool exe_block1_blocks(Context& ctx, const lexicon::onetokl& tokens);
bool exe_end_block1_blocks(Context& ctx, const lexicon::onetokl& tokens);
// The chapter cases of "start block:" and "end block:"; false when the
// items are no chapter start (end).
bool start_chapter(Context& ctx, const std::vector<parser::cla>& items);
bool end_chapter(Context& ctx, const std::vector<parser::cla>& items);
// A peer-origin command that would empty the non-empty chain: refused with
// the reply written.
bool refused_from_peer(Context& ctx, const std::string& chain);
// The statement with the plain statement type s("n"); a fact's entry.
parser::sent plain_statement(const parser::sent_s& s);
terms::kbentry fact_entry(const terms::sterm& head);
// `chapt_w`: the open tree registered under a chapter tree's name.
std::optional<btree_sel> chapt_w(const Context& ctx, const std::string& tree);

// Before a jump of a program (a call, a return, a cycle sent back or to its
// end): a turn of a text from the peer's work (state/peer_work.h), and a
// Break pressed ends the run as it ends an inference, with RunError 0
// (" Break."), whatever the Interrupts setting (off, only Break's events
// are let through here). A program that jumps for ever without asking the
// prover (a subroutine calling itself, a cycle without a condition) ends so.
void check_break(Context& ctx);

// A position of a cycle or a subroutine (`fact` names its kind, `name` the
// cycle or subroutine) recorded now: in the text being read, or in the
// chain run going on when `chain`. read_here: whether it was recorded in
// the text or chain run read now, so that a jump to it lands in the text
// it was read in (a later GO's text, a peer's text or another run of a
// chain has positions of its own).
void recorded_here(Context& ctx, std::string_view fact, const std::string& name, bool chain);
bool read_here(const Context& ctx, std::string_view fact, const std::string& name, bool chain);

// The real value of proc_var(Scope, Name, r(R)), the first such.
std::optional<double> real_var(const dialogue::engine_facts& f, const std::string& scope,
                               const std::string& name);

// The condition holds on its first proof against the knowledge base; the
// empty condition holds.
bool condition_holds(Context& ctx, const std::vector<parser::cla>& cond);
bool is_if_end(const parser::sent& s);
bool is_if_start(const parser::sent& s);
// Every proc_var and block_flag of the scope goes.
void drop_scope(dialogue::engine_facts& f, const std::string& scope);

// A chain run or tell in progress (run_chain_flag, run_chain_consc_flag or
// tell_flag as Flag), made after its facts are added: on every way out, a
// break or an error included, its cur_chain and its flag go (the first of
// each) and so do the positions it added that are still there. Runs and
// tells nested deeper than kMaxNesting end with RunError kErrTooDeep.
inline constexpr int kMaxNesting = 200;
inline constexpr int kErrTooDeep = 1010;
void enter_nesting();
void leave_nesting();
template <class Flag>
class ChainScope {
 public:
  ChainScope(dialogue::Dialogue& d, std::string chain)
      : f_(d.facts),
        chain_(std::move(chain)),
        positions_(f_.all<dialogue::cpos>().size()),
        reading_(d, &dialogue::Dialogue::chain_run) {
    try {
      enter_nesting();
    } catch (...) {
      end();
      throw;
    }
  }
  ~ChainScope() {
    leave_nesting();
    end();
  }
  ChainScope(const ChainScope&) = delete;
  ChainScope& operator=(const ChainScope&) = delete;

 private:
  void end() {
    f_.template remove_first<dialogue::cur_chain>(
        [&](const dialogue::cur_chain& c) { return c.name == chain_; });
    f_.template remove_first<Flag>([](const Flag&) { return true; });
    while (f_.template all<dialogue::cpos>().size() > positions_)
      f_.template remove_first<dialogue::cpos>([](const dialogue::cpos&) { return true; });
  }
  dialogue::engine_facts& f_;
  std::string chain_;
  std::size_t positions_;
  dialogue::Reading reading_;  // the chain positions recorded hold in this run only
};

}  // namespace kq::programs::detail
