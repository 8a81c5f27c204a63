#pragma once
// Engine fixture: an Engine with scripted hooks, stored terms written as
// term text, and the printing of engine terms through their stored form.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "inference/engine.h"
#include "platform/facts/text_codec.h"
#include "platform/text/run_error.h"
#include "../support/errors.h"

namespace kq::inference::testing {

using terms::sterm;

// Hooks whose facts a test sets.
struct ScriptHooks : Hooks {
  bool brk = false;
  bool tense = false;
  std::vector<std::pair<std::string, sterm>> proc_vars;  // name, value; first wins
  std::vector<std::pair<sterm, sterm>> eq, is;
  std::set<std::pair<std::string, std::string>> isa;  // (word1, word2): word2 reached from word1
  std::function<bool(Engine&, term)> log;
  std::function<std::optional<term>(Engine&, std::string_view, terml)> fun;
  int proc_var_calls = 0;

  bool break_flag() override { return brk; }
  bool unify_tense_flag() override { return tense; }
  std::optional<sterm> proc_var(std::string_view name) override {
    ++proc_var_calls;
    for (auto& [n, v] : proc_vars)
      if (n == name) return v;
    return std::nullopt;
  }
  bool is_a(std::string_view a, std::string_view b) override {
    return a == b || isa.count({std::string(a), std::string(b)});
  }
  bool eq_facts(FactFn f) override {
    for (auto& [x, y] : eq)
      if (f(x, y)) return true;
    return false;
  }
  bool is_facts(FactFn f) override {
    for (auto& [x, y] : is)
      if (f(x, y)) return true;
    return false;
  }
  bool eval_log(Engine& e, term t) override { return log ? log(e, t) : false; }
  std::optional<term> func(Engine& e, std::string_view name, terml args) override {
    return fun ? fun(e, name, args) : std::nullopt;
  }
};

inline sterm S(std::string_view text) {
  sterm v;
  if (!facts::from_text(text, v)) ADD_FAILURE() << "not a stored term: " << text;
  return v;
}
inline std::string T(const sterm& s) { return facts::to_text(s); }

struct EngineTest : ::testing::Test {
  Engine eng;
  Store& s = eng.store();
  ScriptHooks hooks;
  el env;

  EngineTest() {
    eng.set_hooks(&hooks);
    env = eng.new_env();
  }

  // The engine form of a stored term under the fixture's environment.
  term E(std::string_view text) {
    auto t = eng.unify_term1(S(text), env);
    if (!t) ADD_FAILURE() << "no engine form: " << text;
    return t ? *t : s.fresh();
  }
  // The environment's variable Name.
  cell V(std::string_view name) { return *eng.emember(name, env); }
  // Printed stored form under a scratch environment (free cells as @N).
  std::string P(term t) {
    Attempt scratch(s);
    auto st = eng.unify_term1(t, eng.new_env());
    return st ? T(*st) : "<none>";
  }
  bool U(term t, std::string_view stored) { return eng.unify_term(t, S(stored), env); }
  // Number of entries before the open end.
  int entries(el e) {
    int n = 0;
    for (cell c = s.deref(e); s.kind_of(c) == kind::cons; c = s.deref(s.tail(c))) ++n;
    return n;
  }
};

using kq::test_support::error_of;

}  // namespace kq::inference::testing
