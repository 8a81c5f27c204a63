#pragma once
// The inference engine's core: engine terms over one store of cells, the
// binding environment `el`, the conversions between stored terms (`sterm`)
// and engine terms, unification of an engine term with a stored term, term
// equality, variable naming and the evaluation of expressions.
//
// One Engine lives in kq::Context (member `inference`). Everything runs on
// the one GUI thread.
//
// Failure is the ordinary "no" (false or nullopt): a failing operation
// leaves no binding behind (the exceptions are stated). Errors end the
// running computation with kq::RunError:
//   0     the user break: `break_flag` is tested first by every conversion
//         and every unification step;
//   1040  a value the engine needs is unbound;
//   1032  a number divided by zero (0 / 0 too);
//   1030  a result beyond the range of a real (eval never gives an
//         infinity or a NaN: text::finite_real);
//   1010  a term nested too deeply to unify or convert.
//
// Several solutions: an operation that gives several calls its callback
// once per solution (kq::FnRef). When the callback returns false its
// bindings are undone before the next solution; when it returns true the
// operation stops and the bindings of that solution stay.
//
// Environments. An environment is an engine list of entries e(Name, Term)
// (and fe(Name, Term), which only the whole-entry look-up can match) whose
// tail is normally free, so that entries are added at the open end. A new
// environment is one free cell (new_env). Look-ups consider e entries only
// and the first entry of a name wins.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "inference/hooks.h"
#include "syntax/store.h"
#include "platform/fn_ref.h"
#include "platform/text/run_error.h"
#include "syntax/sterm.h"

namespace kq::inference {

using terms::sterm;
using terms::sterml;

class Engine {
 public:
  Engine() = default;
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  Store& store() { return store_; }
  const Store& store() const { return store_; }

  // The hooks the engine reads (break flag, program variables, semantic
  // relations, ...). nullptr installs the defaults (no facts).
  // REQUIRES: the hooks outlive their installation.
  void set_hooks(Hooks* h) { hooks_ = h ? h : &default_hooks_; }
  Hooks& hooks() { return *hooks_; }

  // --- variable generator (`current_var`)
  // Sets the counter to 0: the next made-up name is "@1". The counter is
  // ready (at 0) from construction.
  void reset_vargenerator() {
    current_var_ = 0;
    ++effects_;
  }
  std::optional<std::int32_t> current_var() const { return current_var_; }
  // Removes the counter (as before any reset): made-up names then fail.
  void clear_vargenerator() {
    current_var_.reset();
    ++effects_;
  }

  // Counts the steps whose effect outlives an undo (the variable counter
  // moved, a logical expression evaluated): a failed match that leaves this
  // count alone can be repeated from the same bindings with the same result.
  std::uint64_t effects() const { return effects_; }

  // --- environments
  el new_env() { return store_.fresh(); }
  // Look-up by name (e(i,o),i): the term of the first e entry named Name; in
  // an open environment without one, e(Name, V) is added with V free and V
  // is given. nullopt on a finished environment without Name.
  std::optional<term> emember(std::string_view name, el env);
  // Look-up by term (e(o,i),i): the name cell of the first e entry whose
  // term unifies with t (that unification stays); in an open environment
  // without one, an entry with a free name and the term t is added.
  std::optional<cell> emember_term(term t, el env);
  // Whole-entry look-up (i,i): the first entry unifying with kind(name, t)
  // as a whole is unified with it; else it is added at the open end. False
  // on a finished environment without such an entry.
  bool emember(ekind k, std::string_view name, term t, el env);
  // New environment holding only e(Name, V) (e(i,o),o): gives V, sets env.
  term emember_new(std::string_view name, el& env);
  // `emember1` (i,o): a new open environment holding the entry alone.
  el emember1(cell entry);
  // `emember1` (o,i): the first entry of env (a free cell added to an empty
  // open environment); nullopt on an empty finished environment.
  std::optional<cell> emember1_first(el env);
  // `emember2`: the entries of env in order; the tail after the last entry
  // is closed (bound to []) when it is free.
  bool emember2(el env, FnRef<bool(cell entry)> f);

  // --- conversions (`unify_term1`, `unify_terml1`)
  // Engine to stored (i,o,i): free variables become v(Name) with the
  // environment's name or a made-up "@"+number recorded in env. nullopt for
  // v(...), sck(...) and an ml over anything but n or ll; nothing stays
  // bound then (made-up numbers are not taken back).
  std::optional<sterm> unify_term1(term t, el env);
  std::optional<sterml> unify_terml1(terml l, el env);
  // Whether unify_terml1(l, env) has a result, without building it: the
  // same names made up and recorded, the same bindings kept, the same
  // errors.
  bool storable(terml l, el env);
  // The same under a new environment. `leave_notes`: a term found storable
  // with nothing free in it is not walked again while its bindings stay
  // (worth it where big terms are handed from goal to goal, as lists are).
  bool storable(terml l, bool leave_notes);
  // Stored to engine (o,i,i): variables v(Name) become the environment's
  // cells (added at the open end), v("_") a fresh cell each time, labelled
  // phrases f(Label, Phrase). nullopt for l(...), sck(...), a word of class
  // pt, and a name a finished environment lacks. For flow (o,i,o) pass
  // new_env().
  std::optional<term> unify_term1(const sterm& s, el env);
  std::optional<terml> unify_terml1(const sterml& s, el env);
  // Unify (i,i,i): one solution at most; bindings stay on success.
  bool unify_term1(term t, const sterm& s, el env) { return unify_term(t, s, env); }
  bool unify_terml1(terml l, const sterml& s, el env) { return unify_terml(l, s, env); }
  bool unify_term(term t, const sterm& s, el env);
  bool unify_terml(terml l, const sterml& s, el env);

  // A run of matches of the same engine terms from the same bindings, as
  // the candidate clauses of one goal are tried: what the matches find out
  // about the engine terms is kept over the run. Every match of the run
  // starts from the store as it was when the run began.
  class MatchRun {
   public:
    explicit MatchRun(Engine& e);
    ~MatchRun();
    MatchRun(const MatchRun&) = delete;
    MatchRun& operator=(const MatchRun&) = delete;

   private:
    Engine& e_;
    bool run_;
    std::uint32_t cells_, trail_;
    std::vector<std::pair<std::uint32_t, bool>> settled_;
  };

  // --- variable naming
  // The name of the free variable t in env, or a new made-up name recorded
  // there. nullopt without a counter or when env is finished.
  std::optional<std::string> createvar(term t, el env);
  // The name of the first e entry holding the very cell t (no binding).
  std::optional<std::string> lookup_termid(term t, el env);
  // Some e entry before the open end carries Name.
  bool vid_exist(el env, std::string_view name);
  // (i,o,i): createvar for a free t; nullopt for a bound one.
  std::optional<std::string> var_for_calc(term t, el env);
  // (i,i,i): for a bound number x, the variable Name of env unifies with
  // r(that number); false for an unbound x or a non-number.
  bool var_for_calc(term x, std::string_view name, el env);

  // --- term equality: free variables by identity
  bool eeq(term a, term b);
  bool eeqterml(terml a, terml b);

  // --- evaluation
  // The real cell an arithmetic expression stands for (for r(X) the cell X
  // itself, bound or not); nullopt when it has no value.
  std::optional<cell> eval(term t);
  // Convenience: the value of eval as a double when bound.
  std::optional<double> eval_value(term t);
  // The text a text expression stands for.
  std::optional<std::string> eval_str(term t);

 private:
  friend struct Unifier;
  friend struct Converter;
  friend struct ClauseRun;

  void check_break() {
    if (hooks_->break_flag()) throw RunError(0);
  }
  std::optional<cell> eval_case(term t);
  // Parts of speech, code and text lists (i,i).
  bool unify_part(cell p, const lexicon::part& sp);
  bool unify_part1(cell p, const lexicon::part& sp);
  bool unify_refil(cell l, const std::vector<std::int32_t>& sl);
  bool unify_refsl(cell l, const std::vector<std::string>& sl);

  // Failed matches of a settled engine term (fixed since the outermost
  // unify_term began) with a closed stored phrase (no variable, no label),
  // kept for the rest of that outermost call: the grammatical cases try the
  // same pair along several routes. A step that reads more than the two
  // terms (semantic facts, program variables, a logical expression) makes
  // the failures around it unfit to keep; inside steps over temporary
  // stored terms nothing is kept or looked up.
  struct FailMemo {
    bool open = false;
    std::uint32_t cells = 0, trail = 0;
    int foreign = 0;
    std::uint64_t impure = 0;
    bool late_known = false;
    std::uint64_t seen_bits = 0;  // a bit for each failed engine cell, by index mod 64
    std::vector<std::uint32_t> late;
    std::vector<std::pair<std::uint32_t, const sterm*>> failed;
    std::vector<std::pair<const sterm*, bool>> closed;
    std::vector<std::pair<std::uint32_t, bool>> settled;
    // Inside a MatchRun: the frames stand against the run's point and keep
    // the settled verdicts from one frame to the next.
    bool run = false;
    std::uint32_t run_cells = 0, run_trail = 0;
  };
  // Both terms fit the memo: t settled, st closed.
  bool memo_fit(cell t, const sterm& st);

  Store store_;
  FailMemo memo_;
  std::vector<std::uint32_t> named_;  // storable's names, kept for reuse
  Hooks default_hooks_;
  Hooks* hooks_ = &default_hooks_;
  std::optional<std::int32_t> current_var_ = 0;
  int depth_ = 0;
  std::uint64_t effects_ = 0;
};

// The single-determiner pattern c("d", [ml(0, ll("", c("d1", [ml(0, n), X]),
// n))]): unifies t with it and gives X, or nullopt (nothing bound then).
std::optional<cell> single_determiner(Store& s, term t);

// Text of a proper name's stored words in reading order, each word with its
// first letter upper case; nullopt for an empty list or an empty word.
std::optional<std::string> proper_name_text(const std::vector<std::string>& words);

}  // namespace kq::inference
