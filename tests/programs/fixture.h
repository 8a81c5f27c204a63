#pragma once
// Chain runs over a knowledge base in memory: the reactions' fixture with
// the sentence programs installed and the program variables read by the
// inference, and chains stored line by line.

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "../reactions/fixture.h"
#include "inference/engine.h"
#include "programs/programs.h"

namespace kq::programs::testing {

using dialogue::cpos;
using dialogue::cur_chain;
using dialogue::proc_var;
using dialogue::run_chain_consc_flag;
using dialogue::run_chain_flag;

inline std::vector<support::words::Word> program_words() {
  auto w = reactions::testing::reaction_words();
  w.push_back({"start", support::words::part_v{}, {}});
  w.push_back({"end", support::words::part_v{}, {}});
  w.push_back({"block", support::words::part_n{}, {}});
  w.push_back({"stop", support::words::part_v{}, {}});
  w.push_back({"use", support::words::part_v{}, {}});
  w.push_back({"chapter", support::words::part_n{}, {}});
  return w;
}

// The inference reads the program variables as the core's hooks do.
class VariableHooks final : public reactions::ReactionHooks {
 public:
  using ReactionHooks::ReactionHooks;
  std::optional<terms::sterm> proc_var(std::string_view name) override {
    return get_proc_var(ctx_.dialogue.facts, name);
  }
};

class ChainTest : public reactions::testing::ReactionTest {
 protected:
  ChainTest() : ReactionTest(program_words()) {
    ctx.reactions.programs = &programs;
    ctx.inference.set_hooks(&var_hooks);
  }
  ~ChainTest() override {
    ctx.reactions.programs = nullptr;
    ctx.inference.set_hooks(&hooks);
  }

  // Stores each line as an entry of `name`: a kept sentence, or "c:" and a
  // statement stored as a clause.
  void store(const std::string& name, std::initializer_list<std::string_view> lines) {
    for (auto line : lines) {
      if (line.rfind("c:", 0) == 0) {
        auto s = parse(line.substr(2));
        ASSERT_TRUE(s);
        auto head = terms::sent_list(*s);
        ASSERT_TRUE(head);
        kb::insert_kb(ctx, 0, name, terms::kbentry{terms::kbentry_c{*head, terms::sterm{terms::sterm_a{"true"}}}});
        continue;
      }
      auto s = parse(line);
      ASSERT_TRUE(s) << line;
      kb::insert_kb(ctx, 0, name, terms::kbentry{terms::kbentry_s{*s}});
    }
  }

  std::string var(const std::string& name) {
    auto v = ctx.dialogue.facts.first<proc_var>([&](const proc_var& p) { return p.name == name; });
    return v ? facts::to_text(v->value) : "<none>";
  }

  int errors() {
    int n = 0;
    for (const auto& b : ui.boxes())
      if (b.kind == ui::HeadlessUi::BoxKind::error) ++n;
    return n;
  }

  // No position, chain or run flag of a run is left.
  void expect_clean() {
    auto& f = ctx.dialogue.facts;
    EXPECT_FALSE(f.has<cpos>());
    EXPECT_FALSE(f.has<cur_chain>());
    EXPECT_FALSE(f.has<run_chain_flag>());
    EXPECT_FALSE(f.has<run_chain_consc_flag>());
  }

  ChainPrograms programs;
  VariableHooks var_hooks{ctx};
};

}  // namespace kq::programs::testing
