#pragma once
// Compiled clauses: a stored clause's head and body goals read once into a
// flat form with numbered variable slots, matched against a goal's engine
// cells and built into body goals without looking variables up by name.
//
// The compiled form gives exactly what the stored terms give through the
// unifier and the converter: a node takes its own quick path only where the
// unifier's cases reduce to plain matching for the engine term met (checked
// at each node); anything else (words, coordinated lists, labelled
// phrases, program variables, engine terms of the special shapes) goes to
// the unifier or the converter with the stored term itself. Building takes
// the compiled form further than matching: coordinated lists and proper
// names are built node by node as the converter builds them (a list whose
// chain the converter refuses goes to it whole). Environment
// entries are made in the same order, with the same names and cells, as
// the look-ups by name would make them.
//
// Each compiled clause keeps the decoded entry it was read from and is used
// only while the store's entry cache hands out that very entry for its
// reference (the cache follows the store's term epoch), so a replaced,
// deleted or forgotten clause, or one of a file no longer open, is never
// matched from its compiled form.

#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "context/context.h"
#include "inference/engine.h"
#include "syntax/sterm.h"
#include "terms/kbentry.h"

namespace kq::inference {

struct CompiledClause {
  enum class Op : std::uint8_t { anon, var, pred, fun, comm, c, a, i, r, s, ch, col, n, n1, w, ml, ll, p, other };
  struct Node {
    Op op = Op::other;
    bool match_full = false;  // matched by the unifier
    bool build_full = false;  // built by the converter
    std::uint16_t slot = 0;
    std::uint32_t first = 0, count = 0;  // children in `kids`
    std::int32_t value = 0;
    std::string_view text;  // name, tag or text (in the entry)
    const terms::sterm* src = nullptr;
  };
  static constexpr std::size_t kMaxSlots = 32;

  std::shared_ptr<const terms::kbentry> entry;
  std::vector<Node> nodes;
  std::vector<std::uint32_t> kids;
  std::vector<std::string_view> names;  // by slot
  std::uint32_t head_first = 0, head_count = 0;
  struct Goal {
    const terms::sterm* at;
    std::uint32_t first, count;
  };
  std::vector<Goal> goals;

  const Goal* goal(const terms::sterm* b) const {
    for (const Goal& g : goals)
      if (g.at == b) return &g;
    return nullptr;
  }
};

// The compiled clauses by reference, each with the entry it was read from.
struct ClauseCache {
  struct Item {
    std::shared_ptr<const terms::kbentry> entry;  // compiled from it
    const terms::sterm* head = nullptr;           // its head
    std::weak_ptr<const terms::kbentry> skipped;  // found not worth compiling
    // Shared with the runs using it: dropping the item (a full cache, a
    // changed entry) never frees a clause a proof is still matching.
    std::shared_ptr<const CompiledClause> clause;
  };
  std::unordered_map<std::uint32_t, Item> items;
  // Items kept before the cache starts again empty (as many as the store
  // keeps decoded entries).
  std::size_t limit = std::size_t{1} << 16;
};

// The compiled form of the clause at ref whose decoded head and body the
// store's search has just handed over; nullptr when there is none (not
// from the entry cache, or not worth compiling).
std::shared_ptr<const CompiledClause> compiled_clause(Context& ctx, const terms::sterm& head,
                                                      const terms::sterm& body, Ref ref);

// One use of a compiled clause under its environment. A variable met for
// the first time gets a cell of its own; its entry e(Name, Cell) is added
// to the environment only when something is about to read the environment
// (materialize), in the order the variables were met, so the environment
// is then what the look-ups by name would have made.
struct ClauseRun {
  Engine& e;
  Store& s;
  const CompiledClause& cc;
  el env;
  static constexpr std::uint32_t kNone = 0xffffffffu;
  std::uint32_t slot[CompiledClause::kMaxSlots];
  std::uint16_t order[CompiledClause::kMaxSlots];  // slots in the order met
  std::uint32_t filled = 0;  // slots known
  std::uint32_t made = 0;    // the first `made` of them have their entries
  cell tail;                 // the environment's open end after the entries known
  bool lost = false;  // the entries took a shape look-ups by slot cannot follow

  ClauseRun(Engine& eng, const CompiledClause& c, el environment)
      : e(eng), s(eng.store()), cc(c), env(environment), tail(environment) {
    for (std::size_t i = 0; i < c.names.size(); ++i) slot[i] = kNone;
  }

  // Every change from save() on goes with an undo to a point taken before
  // it: restore() then gives the state back.
  struct Saved {
    std::uint32_t filled, made;
    cell tail;
    bool lost;
  };
  Saved save() const { return {filled, made, tail, lost}; }
  void restore(const Saved& v) {
    while (filled > v.filled) slot[order[--filled]] = kNone;
    made = v.made;
    tail = v.tail;
    lost = v.lost;
  }
  // The entries of the variables met so far, added to the environment.
  void materialize();

  // unify_terml(args, head args, env).
  bool match_head(terml args) { return match_list(cc.head_first, cc.head_count, args); }
  // unify_terml1(goal args, env).
  std::optional<terml> build_goal(const CompiledClause::Goal& g);

 private:
  std::optional<cell> lookup(std::uint16_t k);
  void follow();
  bool full_match(cell t, const terms::sterm& st) {
    materialize();
    return e.unify_term(t, st, env);
  }
  bool full_build(const terms::sterm& st, cell target);
  bool match(std::uint32_t node, cell t);
  bool match_list(std::uint32_t first, std::uint32_t count, cell l);
  bool build(std::uint32_t node, cell target);
  bool build_list(std::uint32_t first, std::uint32_t count, cell target);
};

}  // namespace kq::inference
