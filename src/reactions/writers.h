#pragma once
// Adapters that give the neighbours below the reactions the sentence writer
// over the open dictionary and the reactions' switches:
//   write_nounp1_text the phrase writer the definitions use
//   ReactionHooks     the engine's hooks with the semantic relations
//                     (is_a, eq and is facts) and the break flag
//   ProverServices    the proof's services with trace_flag,
//                     run_chain_flag and the sentence writer
// Program variables are not known here yet: a variable slot writes as its
// name and an expression as "_Expression".
//
// REQUIRES: the Context outlives ReactionHooks; the writers keep nothing
// between calls.

#include <optional>
#include <string>
#include <string_view>

#include "inference/prove.h"
#include "syntax/tree.h"
#include "terms/convert.h"

namespace kq {
struct Context;
}

namespace kq::reactions {

// One noun phrase written after "" (with its leading blank).
std::optional<std::string> write_nounp1_text(Context& ctx, const parser::nounp1& np);

class ReactionHooks : public inference::ProverHooks {
 public:
  using ProverHooks::ProverHooks;
  bool is_a(std::string_view word1, std::string_view word2) override;
  const parser::Relations* is_a_relations() override;
  bool eq_facts(FactFn f) override;
  bool is_facts(FactFn f) override;
};

class ProverServices : public inference::Services {
 public:
  explicit ProverServices(Context& ctx) : ctx_(ctx) {}
  bool trace_flag() override;
  bool run_chain_flag() override;
  std::optional<std::string> write_sent(Context& ctx, const parser::sent& s) override;

 protected:
  Context& ctx_;
};

}  // namespace kq::reactions
