#pragma once
// Proving goals over the knowledge base: the body interpreter
// (`unify_body1`), the goal entry and dispatch (`trace_call`, `call`), the
// inference modes over the stored clauses (`chk_inf_mode1`), logical
// expressions (`eval_log`), forward inference (`frw_inf`), tracing, rule-body
// matching (`unify_bodies`) and deleting clauses by pattern (`del_kb`).
//
// Bodies and goals are stored terms (`sterm`): a("true"), c(",", [G1, G2]),
// c(";", [G1, G2]), c("not", [G]), c("call", [G]), the cut
// c("fun", [fun("cut", [])]) (and as last goal c(",", [cut, a("true")])),
// v(Name), a(Name) and any other c(Tag, Args), which goes to the goal entry.
// Lists must have exactly those lengths; c(",", [A, B, C]) is the goal ",".
//
// Several solutions: every operation calls its callback once per solution
// in order. A callback returning false asks for the next solution (the
// bindings of this one are undone first); returning true stops, and the
// bindings of that solution stay. The operation returns whether a callback
// returned true.
//
// Cut marks. `current_mark` gives the mark of the pending alternatives now;
// a cut in a body proved with mark M discards every alternative opened since
// M was taken. Callers from outside take a mark just before they call
// unify_body1. A cut never reaches past the unify_body1 call it runs in.
//
// Errors (kq::RunError) pass through: 0 for a user break (tested by every
// conversion of goal arguments and clause heads), 1040 for an unbound value
// the engine needs, 1010 for a proof nested deeper than kMaxProofDepth rule bodies
// (or close to the end of the thread's stack), and whatever the built-in
// functions raise. Nothing is cleaned up on the way except by run_goal,
// which always leaves the index stack as it found it.
//
// REQUIRES: ctx.db is set and the knowledge base is open (kb::open_kb) for
// goals that reach the stored clauses; ctx.ui may be null (no events, no
// trace lines then).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "inference/hooks.h"
#include "syntax/store.h"
#include "syntax/tree.h"
#include "platform/fn_ref.h"
#include "syntax/sterm.h"

namespace kq {
struct Context;
}

namespace kq::inference {

using terms::sterm;
using terms::sterml;

// A position among the pending alternatives.
using cutmark = std::uint64_t;

// Nested rule bodies a proof may hold open before it ends with RunError 1010.
inline constexpr int kMaxProofDepth = 20000;

// The stack a proof runs on (the thread's side stack when the thread has
// less room): kMaxProofDepth levels of 16 KiB and two reserves of 512 KiB.
inline constexpr std::size_t kProofStackBytes =
    static_cast<std::size_t>(kMaxProofDepth) * 16 * 1024 + 2 * 512 * 1024;

// What the proof asks of the layers above: the switches of the dialogue
// state, the built-in function and command tables, the sentence writer and
// the trace step dialog. The defaults: no switch set, no command or
// nondeterministic function, no sentence text, no step dialog.
// REQUIRES: an installed Services outlives its installation.
class Services {
 public:
  virtual ~Services() = default;

  // `trace_flag`, `run_chain_flag` and the first `cur_chain` fact.
  virtual bool trace_flag() { return false; }
  virtual bool run_chain_flag() { return false; }
  virtual std::optional<std::string> cur_chain() { return std::nullopt; }

  // Built-in functions besides FUNC (which is Hooks::func): `nondet_fun`,
  // `userdef_fun`, `FUNC1` (each further solution calls `each`), and the
  // command executors `comm`, `comm1`, `comm2`.
  virtual bool nondet_fun(std::string_view name) { return name == "repeat"; }
  virtual bool userdef_fun(std::string_view name) { return name == "ehandler" || name == "mydraw"; }
  virtual bool func1(Context& ctx, std::string_view name, terml args, FnRef<bool()> each);
  virtual bool comm(Context& ctx, std::string_view word, terml args);
  virtual bool comm1(Context& ctx, std::string_view word, terml args);
  virtual bool comm2(Context& ctx, std::string_view word, terml args);

  // `write_sent` with the start text "": the English text of a sentence
  // (beginning with a blank); nullopt when it has no written form.
  virtual std::optional<std::string> write_sent(Context& ctx, const parser::sent& s);

  // The step dialog "Trace" (`dlg_continue_Create1`): opens it unless it is
  // open; false when it cannot be opened. While a step waits, the proof
  // runs the event pump until the dialog's Continue or Break has called
  // Prover::continue_step, or the dialog is no longer open.
  virtual bool open_step_dialog(Context& ctx) {
    (void)ctx;
    return false;
  }
  virtual bool step_dialog_open() { return false; }

  // The record database's template comparison (`compare_strlist`).
  virtual bool compare_strlist(const std::vector<std::string>& templates,
                               const std::vector<std::string>& members);
};

struct HeadNameCache;
struct ClauseCache;
namespace detail {
struct TailTarget;
}

// The proof's member of kq::Context (`prover`): the installed Services and
// the state of the running proof.
struct Prover {
  // nullptr stands for the defaults of Services.
  Services* services = nullptr;

  // `wait_click_flag`: facts present while a trace step waits.
  int wait_click_flag = 0;
  // Continue or Break in the step dialog: every wait_click_flag goes.
  void continue_step() { wait_click_flag = 0; }

  // --- running proof (kept by the engine; callers leave it alone)
  cutmark choice_points = 0;         // alternatives opened so far
  std::optional<cutmark> cutting;    // a cut unwinding to this mark
  int depth = 0;                     // rule bodies nested now
  int entries = 0;                   // nested entries from outside
  // The answer path of the goal about to enter (body.cpp), taken by the
  // goal entry.
  const detail::TailTarget* tail_next = nullptr;
  // What the quick reject by proper names read off each decoded clause head.
  std::shared_ptr<HeadNameCache> head_names;
  // Clauses compiled for matching and building (clauses.h); with
  // compile_clauses off every clause goes through the unifier and the
  // converter (the compiled form must give the same).
  std::shared_ptr<ClauseCache> clauses;
  bool compile_clauses = true;
  // Answers of a last goal taken straight up its answer path (body.cpp);
  // off, every answer goes back through each level (the same effects).
  bool tail_answers = true;
};

// The cut mark now.
cutmark current_mark(Context& ctx);

// ---- the body interpreter -------------------------------------------------

using BodyFn = FnRef<bool(const sterm& solved)>;
using EnvBodyFn = FnRef<bool(const sterm& solved, el env)>;
using OutFn = FnRef<bool(const sterml& out)>;

// `unify_body1` (i,i,i,o): the proofs of Body under the environment Env
// (usually new_env()) with the cut mark M, each with the solved body (the
// body with its goals as the proof filled them, an alternative replaced by
// its branch's, a negation by n).
bool unify_body1(Context& ctx, const sterm& body, el env, cutmark m, BodyFn each);
// `unify_body1` (i,o,i,o): the environment is produced; a variable goal
// always fails in this flow.
bool unify_body1(Context& ctx, const sterm& body, cutmark m, EnvBodyFn each);

// The calling protocol of the goal runners outside the engine: marks the
// index stack at level 2, takes a cut mark, runs unify_body1 (i,i,i,o) and
// cuts the index stack back to its level-2 mark and its level after the
// last solution used, also when there is none, on a cut and on a run-time
// error (which then passes on). The index stack is as before the call.
bool run_goal(Context& ctx, const sterm& body, el env, BodyFn each);

// ---- goals ----------------------------------------------------------------

// `trace_call`: the goal entry. Lets pending events run while Interrupts is
// on (only Break's while it is off), then `call`, or the traced dispatch while `trace_flag` holds. Each
// solution gives the goal's arguments in stored form.
bool trace_call(Context& ctx, std::string_view name, terml args, OutFn each);
// `call`: commands, built-in functions, logical expressions, and inference
// over the stored clauses for every other goal.
bool call(Context& ctx, std::string_view name, terml args, OutFn each);
// `chk_inf_mode1`: the goal by the stored clauses, with M the mark a cut in
// a clause body cuts to. A goal without a sentence form fails and leaves
// the index stack and its level unchanged.
bool chk_inf_mode1(Context& ctx, cutmark m, std::string_view name, terml args, OutFn each);

// True when the body is an action rule: one simple sentence whose verb has
// the base "do" and whose direct object is the single plain noun "it".
bool is_action_rule(const sterm& body);

// ---- logical expressions --------------------------------------------------

// `eval_log`: succeeds at most once, keeping the bindings of a success.
bool eval_log(Context& ctx, term expression);

// Hooks that route the engine's le(...) case to eval_log and read the
// break flag from ctx.ui; a base for the hooks the program installs.
class ProverHooks : public Hooks {
 public:
  explicit ProverHooks(Context& ctx) : ctx_(ctx) {}
  bool break_flag() override;
  bool eval_log(Engine& engine, term expression) override;

 protected:
  Context& ctx_;
};

// ---- forward inference ----------------------------------------------------

// `frw_inf`: for every stored rule (all chains the full scan visits, or
// one chain) and every proof of its body, the rule's head c(Name, Args)
// filled by the proof. A cut reached in a body ends the whole run.
bool frw_inf(Context& ctx, BodyFn each);
bool frw_inf(Context& ctx, std::string_view chain, BodyFn each);

// ---- tracing --------------------------------------------------------------

// `showtrace1`: writes "\n" Prefix and the sentence's text to the message
// window and waits for Continue; "\nTrace error." and "" when the sentence
// has no text. Gives the text.
std::string showtrace1(Context& ctx, std::string_view prefix, const parser::sent& s);

// ---- rule-body matching and deleting -----------------------------------

// `unify_bodies`, stored body to a new engine body in env; nullopt for a
// term that is no body form.
std::optional<term> unify_bodies(Engine& e, const sterm& body, el env);
// `unify_bodies`, both given: the engine body matched with the stored one
// (bindings stay on success, none on failure).
bool unify_bodies(Engine& e, term body, const sterm& stored, el env);

// `goal_clause`: c(Head, Body) of engine terms.
struct goal_clause {
  term head;
  term body;
};
// `del_kb`: deletes every candidate clause that matches the goal (head by
// unify_term1, body by unify_bodies, in env; each candidate's bindings
// undone) and gives their number; 0 when the head has no sentence form.
std::int32_t del_kb(Context& ctx, const goal_clause& goal, el env);
// `del_kb1`: the first match only; whether one was deleted.
bool del_kb1(Context& ctx, const goal_clause& goal, el env);

}  // namespace kq::inference
