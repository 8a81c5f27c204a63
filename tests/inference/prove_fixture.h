/*
 * A test stores facts and rules, then asks a body through run_goal, whose callback is called for a
 * solution and reads the bindings from the environment the question was asked in. The prover gets
 * its outside answers from two scripted places: ScriptServices, set as ctx.prover.services, and
 * the function hook, set on ctx.inference. Both read plain fields, so a test sets those before it
 * runs a goal. A traced run needs no user, because the check for an open step dialog itself queues
 * the reply. solve ties this together and also checks that the run left the index stack as it
 * found it.
 */
#pragma once
// Proof fixture: a Context with a knowledge base in memory (indexing on), a
// headless UI, scripted services and hooks, and builders for sentences
// "Subject Verb Object" whose words are dictionary words or variables
// ("?X").
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "context/context.h"
#include "inference/engine.h"
#include "inference/prove.h"
#include "kb/kb.h"
#include "kb/kb_facts.h"
#include "platform/facts/binary_codec.h"
#include "platform/facts/text_codec.h"
#include "platform/termdb/engine.h"
#include "platform/text/run_error.h"
#include "../support/errors.h"
#include "fixture.h"
#include "platform/ui/headless_ui.h"
#include "state/state.h"
#include "terms/convert.h"

namespace kq::inference::testing {

using namespace parser;
namespace st = terms::st;

// "?X" gives the variable "X". "like" gives a word whose text and base are both "like", with an
// empty noun class, and this holds for verbs as well, since sentence passes them through here too.
inline words1 slot(const std::string& w) {
  if (!w.empty() && w[0] == '?') return words1_v{w.substr(1)};
  return words1_w{w, w, lexicon::part_n{{}}, 1};
}

inline nounps noun_list(const std::string& noun) {
  // A chain of one link: the separator is empty because no second noun follows, and nil ends the
  // chain.
  llnounps chain{ll<nounp1, llnounps>{"", nounp1{nounp1_n{determ{nil{}}, slot(noun), relcl{nil{}}}},
                                      llnounps{nil{}}}};
  return nounps{0, std::move(chain)};
}

// "Subject Verb [Object]"; an empty subject leaves it out.
inline sent sentence(const std::string& subject, const std::string& verb,
                     const std::string& object = "") {
  subjp subj = subject.empty() ? subjp{nil{}} : subjp{subjp_s{nounp{nounp_n{noun_list(subject)}}}};
  dirobj obj = object.empty() ? dirobj{nil{}} : dirobj{dirobj_d{nounp{nounp_n{noun_list(object)}}}};
  // An empty verb leaves nil in the verb's place, so a sentence can be built without one.
  words1 v = verb.empty() ? words1{nil{}} : slot(verb);
  verbp1 vp = verb_phrase{v, std::move(obj), adv_m{nil{}}, indirobj{nil{}}, adv_m{nil{}}};
  llverbps vps{ll<verbp1, llverbps>{"", std::move(vp), llverbps{nil{}}}};
  return sent_s{adv_m1{nil{}}, std::move(subj), predp{predp_p{verbp{verbp_vp{verbps{0, vps}}}}},
                senttype{senttype_s{"n"}}};
}

// The stored goal of a sentence: c("s", [...]).
inline sterm G(const std::string& subject, const std::string& verb, const std::string& object = "") {
  auto t = terms::sent_list(sentence(subject, verb, object));
  EXPECT_TRUE(t.has_value());
  return *t;
}
// Nests to the right from the last goal, so the first goal ends up outermost: {A, B} gives ","(A,
// ","(B, "true")). An empty list gives just "true".
inline sterm conj(std::vector<sterm> goals) {
  sterm body = st::a("true");
  for (auto it = goals.rbegin(); it != goals.rend(); ++it) {
    sterml pair;
    pair.push_back(std::move(*it));
    pair.push_back(std::move(body));
    body = st::c(",", std::move(pair));
  }
  return body;
}
inline sterm cut() { return st::c("fun", {terms::sterm_fun{"cut", {}}}); }
inline sterm funcall(const std::string& name, sterml args = {}) {
  return st::c("fun", {terms::sterm_fun{name, std::move(args)}});
}

// Text of a sentence for the trace: its index words " subj verb obj".
inline std::optional<std::string> sentence_text(const sent& s) {
  // Without a text the trace prints "Trace error." and goes on with an empty one.
  if (!s.is<sent_s>()) return std::nullopt;
  auto w = kb::index_words(s);
  std::string out;
  // Each word brings its own leading space, which is why expected trace lines show two spaces
  // after "Sample:".
  for (auto* l : {&w.subjs, &w.preds, &w.objs})
    for (auto& x : *l) out += " " + x;
  return out;
}

struct ScriptServices : Services {
  bool trace = false;
  bool run_chain = false;
  std::optional<std::string> chain;
  bool dialog_open = false;
  int dialog_opened = 0;
  bool close_on_wait = false;  // the user closes the dialog in place of Continue
  // Both pointers are borrowed and set by ProveTest. While either is null, step_dialog_open queues
  // no reply.
  ui::HeadlessUi* ui = nullptr;
  Prover* prover = nullptr;
  std::map<std::string, int> repeats;  // repeat name -> solutions it gives
  std::vector<std::string> commands;   // "word:args" per command run

  bool trace_flag() override { return trace; }
  bool run_chain_flag() override { return run_chain; }
  std::optional<std::string> cur_chain() override { return chain; }
  bool func1(Context&, std::string_view name, terml, FnRef<bool()> each) override {
    // A name that was not scripted is entered here with 0, so it gives no solution.
    int n = repeats[std::string(name)];
    // A true from each() ends the repeat at once and is passed on. With 3 scripted and true on the
    // second call, each() runs twice; false means that the solutions ran out.
    for (int i = 0; i < n; ++i)
      if (each()) return true;
    return false;
  }
  bool comm(Context& ctx, std::string_view w, terml args) override {
    return record(ctx, "comm", w, args);
  }
  bool comm1(Context& ctx, std::string_view w, terml args) override {
    return record(ctx, "comm1", w, args);
  }
  bool record(Context& ctx, std::string_view kind, std::string_view w, terml args) {
    // The arguments are turned into stored terms at the time of the call, so the log keeps the
    // values they had then. If that fails, "?" is logged in their place.
    auto stored = ctx.inference.unify_terml1(args, ctx.inference.new_env());
    commands.push_back(std::string(kind) + ":" + std::string(w) + ":" +
                       (stored ? T(st::c("", *stored)) : "?"));
    // A command named "fails" is logged like the others but reports failure, which lets a test
    // script a failing command.
    return w != "fails";
  }
  std::optional<std::string> write_sent(Context&, const sent& s) override { return sentence_text(s); }
  bool open_step_dialog(Context&) override {
    ++dialog_opened;
    dialog_open = true;
    return true;
  }
  bool step_dialog_open() override {
    // Each wait is answered on its first pump: Continue, or closing.
    if (ui && prover) {
      ui->post([this] {
        if (close_on_wait)
          dialog_open = false;
        else
          prover->continue_step();
      });
    }
    // On a close, the posted action clears the flag, so a later call is the one that reports the
    // dialog as closed.
    return dialog_open;
  }
};

// The order of the members matters: db and ui stand before ctx, which points to them, and so
// outlive it. hooks stands after ctx and is destroyed first, so the destructor detaches it from
// the engine beforehand.
struct ProveTest : ::testing::Test {
  termdb::Engine db;
  ui::HeadlessUi ui;
  Context ctx;
  ScriptServices sv;
  std::unique_ptr<ProverHooks> hooks;
  // Left empty, it makes func return nullopt, and a built-in call then fails.
  std::function<std::optional<term>(Engine&, std::string_view, terml)> fun;

  struct Hooks2 : ProverHooks {
    ProveTest* t;
    Hooks2(ProveTest* test) : ProverHooks(test->ctx), t(test) {}
    std::optional<term> func(Engine& e, std::string_view name, terml args) override {
      return t->fun ? t->fun(e, name, args) : std::nullopt;
    }
  };

  ProveTest() {
    // The database and the indexing flag must be in place before open_kb1, which opens the
    // knowledge base through this same context.
    ctx.db = &db;
    ctx.ui = &ui;
    ctx.state.screencfg.add(state::indexing_flag{});
    kb::open_kb1(ctx, db_selector::kb, "test.kbo", db_place::in_memory);
    sv.ui = &ui;
    sv.prover = &ctx.prover;
    ctx.prover.services = &sv;
    hooks = std::make_unique<Hooks2>(this);
    ctx.inference.set_hooks(hooks.get());
  }
  ~ProveTest() override { ctx.inference.set_hooks(nullptr); }

  Store& s() { return ctx.inference.store(); }
  el env() { return ctx.inference.new_env(); }

  Ref fact(const std::string& chain, const std::string& subj, const std::string& verb,
           const std::string& obj = "") {
    // A fact is a rule whose body is "true", so both are stored by the same path.
    return rule(chain, G(subj, verb, obj), st::a("true"));
  }
  Ref rule(const std::string& chain, sterm head, sterm body) {
    return kb::insert_kb(ctx, 1, chain, terms::kbentry_c{std::move(head), std::move(body)});
  }

  // The index stack as text: level and records.
  std::string stack() {
    std::string out = std::to_string(kb::get_ind_stack_level(ctx)) + ":";
    for (auto& r : ctx.kb.indstack.records) out += facts::to_text(r) + ";";
    return out;
  }

  // All solutions of a body through run_goal, each as the values of the
  // named variables ("X=john Y=mary"); checks the index stack after.
  std::vector<std::string> solve(const sterm& body, std::vector<std::string> vars = {},
                                 int limit = 100) {
    std::string before = stack();
    std::vector<std::string> out;
    // The goal and the callback share this environment; the variables are looked up in it by name.
    el e = env();
    run_goal(ctx, body, e, [&](const sterm&) {
      std::string line;
      for (auto& v : vars) {
        auto t = ctx.inference.emember(v, e);
        std::optional<sterm> st;
        // A variable that is missing or still free is shown as "?", as in "X=john Y=?".
        if (t && !s().is_free(*t)) st = ctx.inference.unify_term1(*t, ctx.inference.new_env());
        if (!line.empty()) line += " ";
        line += v + "=" + (st ? value_text(*st) : "?");
      }
      out.push_back(line);
      // True stops the run. The test comes after the answer is added, so a limit of 3 ends at the
      // third answer.
      return static_cast<int>(out.size()) >= limit;
    });
    EXPECT_EQ(stack(), before) << "index stack not balanced";
    return out;
  }

  // A word's base, else the term text.
  static std::string value_text(const sterm& t) {
    if (auto* w = t.get_if<terms::sterm_w>()) return w->base;
    if (auto* c = t.get_if<terms::sterm_c>(); c && c->tag == "np") {
      std::string s = T(t);
      // Takes the first quoted string after w(", which is the word's text and not its base. For
      // words made by slot the two are equal: w("john","john",...) gives "john". A phrase without
      // a word falls through to its full text.
      auto at = s.find("w(\"");
      if (at != std::string::npos) return s.substr(at + 3, s.find('"', at + 3) - at - 3);
    }
    return T(t);
  }
};

using kq::test_support::error_of;

}  // namespace kq::inference::testing
