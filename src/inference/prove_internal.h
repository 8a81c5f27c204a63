#pragma once
// Shared pieces of the proof's translation units (not for other folders).

#include <cstdint>
#include <string_view>

#include "context/context.h"
#include "inference/engine.h"
#include "inference/prove.h"
#include "kb/kb.h"
#include "platform/text/run_error.h"
#include "platform/thread_stack.h"

namespace kq::inference {
struct ClauseRun;
}

namespace kq::inference::detail {

inline constexpr int kErrUnbound = 1040;
inline constexpr int kErrTooDeep = 1010;

Services& services(Context& ctx);

// Room left below a step's guard line for the frames that run after the
// check (a built-in function, the store's search, unification).
inline constexpr std::size_t kStackReserve = 512 * 1024;
// The most stack one level of a proof takes (a rule body with its goals and
// the facts they meet; measured: about 11 KiB for a goal proved by a rule of
// two goals in the default build), with room for larger frames.
inline constexpr std::size_t kLevelBytes = 16 * 1024;
// The stack a proof runs on: kMaxProofDepth levels and the reserve.
inline constexpr std::size_t kProofStackBytes = kMaxProofDepth * kLevelBytes + 2 * kStackReserve;
static_assert(kProofStackBytes == inference::kProofStackBytes);

// One nested step of the body interpreter: RunError 1010 within
// kStackReserve of the end of the stack.
class StepGuard {
 public:
  explicit StepGuard(Context& ctx);
  StepGuard(const StepGuard&) = delete;
  StepGuard& operator=(const StepGuard&) = delete;
};

// One level of a proof (a rule body being proved, under every goal the proof
// holds open): RunError 1010 past kMaxProofDepth levels.
class LevelGuard {
 public:
  explicit LevelGuard(Context& ctx);
  ~LevelGuard() { --p_.depth; }
  LevelGuard(const LevelGuard&) = delete;
  LevelGuard& operator=(const LevelGuard&) = delete;

 private:
  Prover& p_;
};

// An entry into the proof from outside; on leaving (also by an error) no
// cut is left unwinding.
class Entry {
 public:
  explicit Entry(Context& ctx);
  ~Entry();
  Entry(const Entry&) = delete;
  Entry& operator=(const Entry&) = delete;

 private:
  Prover& p_;
};

// Runs f as an entry into the proof, on a stack where kMaxProofDepth steps
// fit (the thread's when it has the room, else its side stack).
template <class F>
bool entered(Context& ctx, F&& f) {
  return with_stack(kProofStackBytes, [&]() -> bool {
    Entry entry(ctx);
    return f();
  });
}

// What a continuation gets in place of the solved body when none is built.
inline const sterm& no_body() {
  static const sterm none;
  return none;
}

// The answer path of a goal proved as the last goal of a rule body, when
// every step between its solutions and the continuation k only forwards (no
// solved body is built, no trace, no solving mode): the path's effects are
// applied at once and k is called, so an answer found deep in a recursion
// reaches k without going back through every level on the way. The effects:
// the index stack's level as the path leaves it, and the alternatives it
// opens (curr_ref, which it sets too, is set again after k).
struct TailTarget {
  const EnvBodyFn* k;
  el env;
  std::int32_t level;
  std::uint64_t steps;
};

// A clause body proved plainly for a goal: the body's continuation (set by
// solve_body), the clause's environment, and the answer path of the goal it
// proves (null: the goal's solutions go the ordinary way).
struct ClauseTail {
  const EnvBodyFn* k = nullptr;
  el env;
  const TailTarget* outer = nullptr;
};

// Opens an alternative: later marks are greater than every earlier one.
inline void open_alternative(Context& ctx) { ++ctx.prover.choice_points; }
// A cut is unwinding: every alternative met on the way gives nothing more.
inline bool cutting(const Context& ctx) { return ctx.prover.cutting.has_value(); }
// The owner of mark m: a cut to m (or to a later mark) has arrived.
inline void end_cut(Context& ctx, cutmark m) {
  if (ctx.prover.cutting && *ctx.prover.cutting >= m) ctx.prover.cutting.reset();
}
// Backtracking into a cut to m.
inline void start_cut(Context& ctx, cutmark m) {
  if (!ctx.prover.cutting || *ctx.prover.cutting > m) ctx.prover.cutting = m;
}

// The body interpreter. `produce`: flow (i,o,i,o), the environment made by
// the body is handed to k. `want`: the solved body is built (else k gets a
// placeholder).
// `use`: the compiled clause whose body this is, under env.
// `tail`: the body of a clause proved plainly; its last goals may take
// their answers straight to k (TailTarget).
bool solve_body(Context& ctx, const sterm& body, el env, cutmark m, bool produce, bool want,
                EnvBodyFn k, ClauseRun* use = nullptr, ClauseTail* tail = nullptr);
// Goal entry, dispatch and inference modes; `want`: the result arguments are
// built (else each gets an empty list).
bool trace_call(Context& ctx, std::string_view name, terml args, bool want, OutFn each);
// `tail`: the goal's answer path (TailTarget), or null.
bool call(Context& ctx, std::string_view name, terml args, bool want, OutFn each,
          const TailTarget* tail = nullptr);
bool chk_inf_mode1(Context& ctx, cutmark m, std::string_view name, terml args, bool want,
                   OutFn each, const TailTarget* tail = nullptr);

// The first solution of `run` (which stops at it, keeping its bindings),
// then k once; the bindings are undone when k does not stop.
template <class Run, class K>
bool once(Store& s, Run&& run, K&& k) {
  Store::Mark m = s.mark();
  if (run()) {
    if (k()) return true;
  }
  s.undo(m);
  return false;
}

// The only element of a one-element list (a free list or tail is bound to
// that shape). nullopt otherwise; bindings are the caller's to undo.
std::optional<cell> single_element(Store& s, terml l);

// Text of the goal's stored form: c(Name, Args converted under a new
// environment) as a sentence; nullopt when it has none. Resets the variable
// generator first.
std::optional<parser::sent> goal_sentence(Context& ctx, std::string_view name, terml args);
// index_words of goal_sentence, with the same effects on the variable
// generator and the same errors; predicate and function goals and
// sentences of the plain shapes are read from their cells without making
// the sentence (goal_words.cpp).
std::optional<kb::IndexWords> goal_index_words(Context& ctx, std::string_view name, terml args);
// The head instance: HeadArgs in env filled with the values found so far, as
// their engine form converted back (the same result, names and entries).
std::optional<sterml> head_instance(Engine& e, const sterml& head_args, el env);

}  // namespace kq::inference::detail
