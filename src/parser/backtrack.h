#pragma once
// The backtracking mechanism every rule of the grammar is written in.
//
// A rule takes the tokens where it starts and a continuation. It calls the
// continuation once per reading, in the rule's fixed order, with the tokens
// after what it read (the rest) and the tree it built. The continuation is the
// rest of the caller's work: it returns true when the caller is satisfied
// (stop) and false to ask for the next reading. The rule returns whether some
// call returned true. Failing is returning false without a call. A rule that
// commits calls the continuation for its first accepted reading only and
// returns what that call returned: it offers nothing more.
//
//   // det_noun: an optional article, then a noun. One reading per noun
//   // analysis would be several; here the noun test gives one.
//   bool det_noun(Parse& p, Toks t, Out<words1> k) {
//     Enter e(p);                                  // counts depth and steps
//     auto a = s_art(p, t);                        // one reading, never fails
//     if (a.rest.empty()) return false;            // fail: no reading
//     auto noun = is_noun(p, a.rest.front());
//     if (!noun) return false;
//     return k(a.rest.subspan(1), std::move(*noun));  // offer the one reading
//   }
//   // A caller that needs a later step to pass tries the readings in order:
//   //   det_noun(p, t, [&](Toks rest, const words1& n) { return tom(rest); });
//
// Several readings come from several calls of k (a loop over cases, or a
// nested rule whose own readings each end in a call of k). Trees reach the
// continuation as rvalue references that live only during that call. The
// continuation may move from them, so a rule offers an object once: a part
// that goes into several readings is copied into each.
//
// Guard. One Parse holds the state of one sentence's parse: the word table,
// the semantic relations, the sentence rules the phrase rules call, and the
// work counters. Every rule opens with `Enter e(p);`. More nested rule calls
// than Limits::max_depth, a rule that starts within a reserve of the end of
// the current stack (the stack is measured in bytes, whatever its size), more
// steps in all than Limits::max_steps throw ParseLimit. A step is a rule call,
// or one link of a list copied into a reading (each reading of a list copies
// the chain after its item, so a long list with many rejected readings costs
// steps, not only time). The limit counts work, never the clock, so whether a
// sentence reads does not depend on the machine or its load. run() turns a
// passed limit into the failure of the whole parse and records it in
// limit_hit(); the caller then rejects the sentence as too complex. Rules
// call rules directly; only the entry of a parse goes through run(). No rule
// changes any state outside its Parse.
//
// REQUIRES: the word table and the semantics given to Parse outlive it; a
// Parse serves one sentence at a time (one thread).

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "syntax/token.h"
#include "lexicon/word_table.h"
#include "syntax/tree.h"
#include "platform/fn_ref.h"

namespace kq::parser {

using lexicon::onetok;

// The tokens where a rule starts: a view into the sentence's token list.
using Toks = std::span<const onetok>;

// The continuation of a rule: rest and tree (or several results).
template <class... T>
using Out = FnRef<bool(Toks, T&&...)>;

class Semantics;
class Parse;

// The rules of the sentence grammar that the phrase rules call. The sentence
// rules install them in the Parse they start; an empty hook gives no reading.
struct SentenceRules {
  // One statement clause (the `sent` alternative s), each reading in turn.
  bool (*s_stat3)(Parse&, Toks, Out<sent>) = nullptr;
  // The arithmetic expression parser, each reading in turn.
  bool (*s_exp1)(Parse&, Toks, Out<sterm>) = nullptr;
  // The logical expression parser, each reading in turn.
  bool (*s_logexp1)(Parse&, Toks, Out<sterm>) = nullptr;
};

struct Limits {
  int max_depth = 2500;       // nested rule calls (each holds stack)
  // Steps for one sentence: about 80 times what the longest sentence of the
  // tests and the benchmark corpus takes (600), over 10 times a chain of 30
  // relative clauses (3500), and a fraction of a second of work at most.
  long max_steps = 50000;
};

// Thrown by Enter when a limit is passed; caught by run().
struct ParseLimit {};

class Parse {
 public:
  Parse(const lexicon::words_facts& words, const Semantics& sem, Limits limits = {})
      : words_(&words), sem_(&sem), limits_(limits) {}

  // The word table `tw` of the sentence.
  const lexicon::words_facts& words() const { return *words_; }
  const Semantics& sem() const { return *sem_; }

  SentenceRules rules;

  // Agreement of the verb with its subject: the token a finite verb stands
  // at right after a third-person singular subject (s_pred takes a past
  // form there over a base form of the same word: "John saw Mary"), and
  // whether the grammar asks for the base form after the subject ("does
  // John found", "will John fell"), when there is no such token.
  const lexicon::onetok* verb_after_singular = nullptr;
  bool base_form_expected = false;
  // With base_form_expected, the token right after the subject: a verb's
  // base form there is the verb before it is an adverb ("does Ben
  // [collect] stamps?").
  const lexicon::onetok* verb_first_at = nullptr;
  // The token right after a subject that is no third-person singular: a
  // form in -s there after an adverb that is also a verb's base form does
  // not agree ("the girls [collect] shells" is no adverb and "shells").
  const lexicon::onetok* verb_after_plural = nullptr;

  // After a modal a word that is also a verb is its infinitive first;
  // `infinitive_after_modal` is set when a reading took it so where the
  // word is also a noun. With `noun_after_modal` the noun readings come
  // first instead, as knowledge bases written before hold such facts.
  bool noun_after_modal = false;
  bool infinitive_after_modal = false;
  // A phrase of place or direction after an adverb of time is a modifier
  // beside it ("sings [today in Paris]"); `time_then_place` is set when a
  // reading took it so. With `time_place_apart` it is not, as knowledge
  // bases written before read such a time word as the object.
  bool time_place_apart = false;
  bool time_then_place = false;
  // A word with a modifier meaning right after the verb is a modifier
  // first ("went home"); `modifier_not_noun` is set when a reading took so
  // a word that is also a noun. With `noun_object_first` the object reading
  // comes first instead, as a fact with a modifier after the word holds it
  // ("went home slowly").
  bool noun_object_first = false;
  bool modifier_not_noun = false;

  // Counters of the current run.
  int depth() const { return depth_; }
  long steps() const { return steps_; }
  // The last run() ended because a limit was passed.
  bool limit_hit() const { return limit_hit_; }
  const Limits& limits() const { return limits_; }
  // The lowest stack address a rule of the last run started at (the stack
  // grows down): how much stack the deepest path took.
  std::uintptr_t stack_low() const { return stack_low_; }

  // Counts one rule call; throws ParseLimit past a limit.
  void enter() {
    if (++steps_ > limits_.max_steps || depth_ >= limits_.max_depth) throw ParseLimit{};
    const auto here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
    if (here < stack_floor_) throw ParseLimit{};
    ++depth_;
    if (here < stack_low_) stack_low_ = here;
  }
  void leave() { --depth_; }
  // Counts `n` steps of other work (the links a list reading copies).
  void charge(long n) {
    steps_ += n;
    if (steps_ > limits_.max_steps) throw ParseLimit{};
  }

  // The lowest address a rule may start at on the current stack: its end
  // plus a reserve for the frames below the last check (a quarter of the
  // stack, at least 256 KiB or half of it, at most 4 MiB); 0 when the stack
  // is unknown.
  static std::uintptr_t stack_floor();

  // The most stack one rule call takes (measured: about 350 bytes a level
  // in the default build), with room for larger frames.
  static constexpr std::size_t kRuleBytes = 1024;
  // Levels the stack is sized for when max_depth is larger.
  static constexpr int kMaxStackLevels = 16384;
  // Stack a run needs below its start for max_depth rule calls and the reserve.
  std::size_t stack_needed() const;

  // Runs the start of a parse (a call of a rule with its continuation) with
  // fresh counters, on a stack where max_depth rule calls fit (the thread's
  // when it has the room, else its side stack). Returns what it returned,
  // or false when a limit was passed. Called inside a run, it only calls
  // body: the outer run keeps counting.
  bool run(FnRef<bool()> body);

 private:
  bool run_here(FnRef<bool()> body);

  const lexicon::words_facts* words_;
  const Semantics* sem_;
  Limits limits_;
  int depth_ = 0;
  long steps_ = 0;
  bool limit_hit_ = false;
  bool running_ = false;
  std::uintptr_t stack_low_ = UINTPTR_MAX;
  std::uintptr_t stack_floor_ = 0;  // of the running thread, during a run
};

// Opens a rule: counts it for the guard while it is active.
class Enter {
 public:
  explicit Enter(Parse& p) : p_(p) { p_.enter(); }
  ~Enter() { p_.leave(); }
  Enter(const Enter&) = delete;
  Enter& operator=(const Enter&) = delete;

 private:
  Parse& p_;
};

// ---- helpers for writing rules ----------------------------------------------

// The first reading of `rule` (called with an Out<T>), or nullopt.
template <class T, class Rule>
std::optional<std::pair<Toks, T>> first_reading(Rule&& rule) {
  std::optional<std::pair<Toks, T>> got;
  rule([&](Toks rest, T&& v) {
    got.emplace(rest, std::move(v));
    return true;
  });
  return got;
}

// The first reading of `rule` whose rest begins with ")"; the rest given
// back is after the ")". nullopt when there is none.
template <class T, class Rule>
std::optional<std::pair<Toks, T>> first_closed(Rule&& rule) {
  std::optional<std::pair<Toks, T>> got;
  rule([&](Toks rest, T&& v) {
    if (rest.empty() || !rest.front().is<lexicon::onetok_rpar>()) return false;
    got.emplace(rest.subspan(1), std::move(v));
    return true;
  });
  return got;
}

// Token tests on the front of a token list.
template <class Kind>
bool at(Toks t) {
  return !t.empty() && t.front().is<Kind>();
}
// The word of a first token t(Word), or nullptr.
inline const std::string* word_at(Toks t) {
  if (t.empty()) return nullptr;
  const auto* w = t.front().get_if<lexicon::onetok_t>();
  return w ? &w->word : nullptr;
}
// The first token is the word `w`.
inline bool word_is(Toks t, std::string_view w) {
  const std::string* x = word_at(t);
  return x && *x == w;
}
// The name of a first token f(Name, Kind) of the given kind, or nullptr.
inline const std::string* named_at(Toks t, std::string_view kind) {
  if (t.empty()) return nullptr;
  const auto* f = t.front().get_if<lexicon::onetok_f>();
  return f && f->kind == kind ? &f->name : nullptr;
}

}  // namespace kq::parser
