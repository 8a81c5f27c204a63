#pragma once
// A knowledge base in memory with indexing on, and builders for the
// sentences the tests store and ask for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "context/context.h"
#include "kb/kb.h"
#include "platform/facts/binary_codec.h"
#include "platform/termdb/engine.h"
#include "platform/ui/headless_ui.h"
#include "state/state.h"
#include "terms/convert.h"

namespace kq::kb::testing {

using namespace parser;
namespace st = terms::st;

// A word slot: "" none, "?X" the variable X, else a dictionary word.
inline words1 slot(const std::string& w) {
  if (!w.empty() && w[0] == '?') return words1_v{w.substr(1)};
  return words1_w{w, w, lexicon::part_n{{}}, 1};
}

// A coordinated noun-phrase list of plain noun phrases.
inline nounps noun_list(const std::vector<std::string>& nouns) {
  llnounps chain{nil{}};
  for (auto it = nouns.rbegin(); it != nouns.rend(); ++it)
    chain = llnounps{ll<nounp1, llnounps>{"", nounp1{nounp1_n{determ{nil{}}, slot(*it), relcl{nil{}}}},
                                          std::move(chain)}};
  return nounps{0, std::move(chain)};
}

// A statement "Subjects Verb Objects"; empty lists leave the part out.
inline sent statement(const std::vector<std::string>& subjects, const std::string& verb,
                      const std::vector<std::string>& objects = {}) {
  subjp subj = subjects.empty() ? subjp{nil{}} : subjp{subjp_s{nounp{nounp_n{noun_list(subjects)}}}};
  dirobj obj = objects.empty() ? dirobj{nil{}} : dirobj{dirobj_d{nounp{nounp_n{noun_list(objects)}}}};
  verbp1 vp = verb_phrase{slot(verb), std::move(obj), adv_m{nil{}}, indirobj{nil{}}, adv_m{nil{}}};
  llverbps vps{ll<verbp1, llverbps>{"", std::move(vp), llverbps{nil{}}}};
  return sent_s{adv_m1{nil{}}, std::move(subj), predp{predp_p{verbp{verbp_vp{verbps{0, vps}}}}},
                senttype{senttype_s{"n"}}};
}

inline kbentry clause_of(const sent& s, sterm body = st::a("true")) {
  auto head = terms::sent_list(s);
  EXPECT_TRUE(head.has_value());
  return terms::kbentry_c{*head, std::move(body)};
}

// A rule body standing for some condition.
inline sterm rule_body() { return st::c(",", {st::a("cond"), st::a("true")}); }

class KbTest : public ::testing::Test {
 public:
  KbTest() {
    ctx.db = &engine;
    ctx.ui = &ui;
    ctx.state.screencfg.add(state::indexing_flag{});
    open_kb1(ctx, db_selector::kb, "test.kbo", db_place::in_memory);
  }

  void indexing(bool on) {
    ctx.state.screencfg.remove_all<state::indexing_flag>();
    if (on) ctx.state.screencfg.add(state::indexing_flag{});
  }

  btree_sel tree(const char* name) { return *tree_handle(ctx, name); }

  Ref store(const std::string& chain, const sent& s, sterm body = st::a("true")) {
    return insert_kb(ctx, 1, chain, clause_of(s, std::move(body)));
  }
  Ref fact(const std::string& chain, std::vector<std::string> subj, const std::string& verb,
           std::vector<std::string> obj = {}) {
    return store(chain, statement(subj, verb, obj));
  }

  // The keys of a tree in order, each "key=ref".
  std::vector<std::string> keys(const char* name) {
    std::vector<std::string> out;
    all_keys(ctx, tree(name), [&](const std::string& k, Ref r) {
      out.push_back(k + "=" + ref_text(r));
      return false;
    });
    return out;
  }

  std::vector<Ref> candidates(const sent& goal) {
    std::vector<Ref> out;
    ind_clause(ctx, goal, [&](const sterm&, const sterm&, Ref r) {
      out.push_back(r);
      return false;
    });
    return out;
  }

  bool alive(Ref r) {
    try {
      engine.ref_term(db_selector::kb, r);
      return true;
    } catch (const RunError&) {
      return false;
    }
  }

  termdb::Engine engine;
  ui::HeadlessUi ui;
  Context ctx;
};

}  // namespace kq::kb::testing
