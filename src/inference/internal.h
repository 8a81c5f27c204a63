#pragma once
// Shared pieces of the engine's translation units (not for other folders).

#include <algorithm>
#include <span>
#include <string_view>
#include <vector>

#include "inference/engine.h"
#include "lexicon/word_tests.h"
#include "platform/text/run_error.h"
#include "platform/thread_stack.h"

namespace kq::inference {

inline constexpr int kErrBreak = 0;
inline constexpr int kErrUnbound = 1040;
inline constexpr int kErrDivZero = 1032;
inline constexpr int kErrTooDeep = 1010;
// Nesting that unification and the conversions accept; sentences are far
// shallower.
inline constexpr int kMaxDepth = 2000;
// Stack a unification or conversion leaves below its last step: a quarter
// of a small stack.
inline constexpr std::size_t kTermStackReserve = 128 * 1024;

// Counts a step of a unification or conversion: RunError 1010 past
// kMaxDepth or near the end of the stack (looked at every 4th level: the
// frames of 4 levels take a small part of the reserve).
class DepthGuard {
 public:
  explicit DepthGuard(int& depth) : depth_(depth) {
    if (++depth_ > kMaxDepth || ((depth_ & 3) == 0 && stack_left() < reserve())) {
      --depth_;
      throw RunError(kErrTooDeep);
    }
  }
  ~DepthGuard() { --depth_; }
  DepthGuard(const DepthGuard&) = delete;
  DepthGuard& operator=(const DepthGuard&) = delete;

 private:
  // The thread's own stack may be small: a quarter of it at most.
  static std::size_t reserve() {
    thread_local const std::size_t r = std::min(kTermStackReserve, thread_stack().size / 4);
    return r;
  }
  int& depth_;
};

// Stored to engine (o,i,i) and engine to stored (i,o,i).
struct Converter {
  Engine& e;
  Store& s;

  // Builds the engine form of st into the free cell target.
  bool build(const sterm& st, cell target, el env);
  // The engine form of c(tag, elems), labelled phrases included.
  bool build_c(std::string_view tag, std::span<const sterm> elems, cell target, el env);
  bool build_list(std::span<const sterm> elems, cell target, el env);
  bool build_part(const lexicon::part& p, cell target);

  std::optional<sterm> stored(term t, el env);
  std::optional<sterml> stored_list(terml l, el env);
  std::optional<lexicon::part> stored_part(cell p);
  std::optional<std::vector<std::int32_t>> stored_ints(cell l);
  std::optional<std::vector<std::string>> stored_texts(cell l);

  // As stored / stored_list, without building the stored form: the same
  // outcome, the same made-up names, bindings and errors.
  bool storable(term t, el env);
  bool storable_node(term t, el env);
  bool storable_list(terml l, el env);
  bool storable_part(cell p);
  bool storable_values(cell l, bool texts);

  // The checks of storable leave a note on each compound term found
  // storable without a free cell or a binding on the way (so no later
  // binding can change the outcome): its height, read back in place of the
  // walk while the term is as it was at `since`.
  bool notes = false;
  bool leave_notes = false;  // else notes are only read
  Store::Mark since{};
  std::uint32_t top = 0;   // the greatest height among the terms just checked
  std::uint64_t dirt = 0;  // free cells met
  // Set when the environment is new and only this check adds to it: the
  // free cells named so far, in place of the environment's entries.
  std::vector<std::uint32_t>* named = nullptr;
  // createvar(t, env) for a free t, with the same outcome and counter.
  bool name_free(term t, el env);
};

using lexicon::is_and;

// The nesting counted by DepthGuard in the running unifications and
// conversions, for steps that stand in for them.
int& conversion_depth(Engine& e);

}  // namespace kq::inference
