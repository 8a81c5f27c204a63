#pragma once
// Hooks: what the engine reads of the rest of the program while it unifies
// and evaluates. The layers above (dialogue state, sentence programs,
// semantic relations, dictionary, logical expressions, built-in functions)
// install one implementation at start-up; until then, and in tests, the
// defaults below hold: no flag set, no program variable, no semantic fact,
// words related only when equal, no logical expression true, no function.
//
// The engine may call a hook while another hook's enumeration is running
// (unification inside a semantic-fact pair can meet a noun phrase again), so
// implementations must allow nested calls.

#include <optional>
#include <string_view>

#include "syntax/store.h"
#include "platform/fn_ref.h"
#include "syntax/sterm.h"

namespace kq::parser {
class Relations;
}

namespace kq::inference {

class Engine;

class Hooks {
 public:
  virtual ~Hooks() = default;

  // The user asked for a break (`break_flag`).
  virtual bool break_flag() { return false; }
  // Verb words are matched by tense (`unify_tense_flag`).
  virtual bool unify_tense_flag() { return false; }
  // The stored value of the program variable Name: the first `proc_var` fact
  // for Name over the block kinds of `get_block_flags` in their order (the
  // open blocks, then ""). nullopt when there is none.
  virtual std::optional<terms::sterm> proc_var(std::string_view name) {
    (void)name;
    return std::nullopt;
  }
  // `is_a`(Word1, Word2): equal texts, or Word2 reached from Word1 through
  // the semantic lexicon.
  virtual bool is_a(std::string_view word1, std::string_view word2) { return word1 == word2; }
  // The table is_a follows when it is one (is_a(a, b): a == b or
  // parser::is_a1 over it), so that the store may look its words up
  // beforehand; nullptr when is_a is of another kind.
  virtual const parser::Relations* is_a_relations() { return nullptr; }
  // The facts eq(X, Y) and is(X, Y) in table order, one call of f per fact
  // (copies); stops when f returns true and returns whether it did.
  using FactFn = FnRef<bool(const terms::sterm&, const terms::sterm&)>;
  virtual bool eq_facts(FactFn f) {
    (void)f;
    return false;
  }
  virtual bool is_facts(FactFn f) {
    (void)f;
    return false;
  }
  // `eval_log`: the logical expression (an engine term) holds.
  virtual bool eval_log(Engine& engine, term expression) {
    (void)engine;
    (void)expression;
    return false;
  }
  // `FUNC`: runs the built-in function Name on the engine arguments (not
  // evaluated first) and gives its result term; nullopt when it fails.
  virtual std::optional<term> func(Engine& engine, std::string_view name, terml args) {
    (void)engine;
    (void)name;
    (void)args;
    return std::nullopt;
  }
};

}  // namespace kq::inference
