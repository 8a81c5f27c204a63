// Word runs filtered by few entries: the order of the plain walk, with
// entries stored, deleted and searched for while the run is under way, and
// entries read again after they change.
#include <algorithm>
#include <set>

#include "fixture.h"
#include "kb/kb_facts.h"

namespace kq::kb::testing {
namespace {

// "Subject Verb Object and Verb Object": the verb twice, in two phrases.
sent two_verbs(const std::string& subject, const std::string& verb, const std::string& object) {
  sent s = statement({subject}, verb, {object});
  auto& list = s.as<sent_s>().pred->as<predp_p>().vp->as<verbp_vp>().list;
  auto& item = list->chain->as<ll<verbp1, llverbps>>();
  item.rest = llverbps{ll<verbp1, llverbps>{"", item.item, llverbps{nil{}}}};
  return s;
}

// A long run of "see" among other verbs, with the oracle of what the plain
// walk gives: the run in storing order (an entry once per "see" it has),
// kept when the entry was indexed under the noun or "@" in any role.
class Planned : public KbTest {
 protected:
  struct Stored {
    Ref ref;
    int sees;                     // its keys in the "see" run
    std::set<std::string> words;  // its words, all roles
  };

  Planned() {
    for (int i = 0; i < 40; ++i) {
      std::string s = "s" + std::to_string(i % 9), o = "o" + std::to_string(i % 7);
      add(fact("general", {s}, i % 5 == 4 ? "hear" : "see", {o}), i % 5 == 4 ? 0 : 1, {s, o});
      if (i == 11) add(store("general", two_verbs("s2", "see", "o3")), 2, {"s2", "o3"});
      if (i == 17) add(fact("general", {"s2"}, "see", {"see"}), 1, {"s2", "see"});
      if (i == 23) add(fact("general", {"?X"}, "see", {"o3"}), 1, {"@", "o3"});
      if (i == 29) insert_kb1(ctx, 1, "general", statement({"s2"}, "see", {"o3"}));
      if (i == 31) add(fact("general", {"o3"}, "see", {"s5"}), 1, {"o3", "s5"});
      if (i == 5) early = insert_kb(ctx, 0, "later", clause_of(statement({"s2"}, "see", {"o3"})));
    }
    // Stored early without word keys, indexed last: it comes last in the
    // run although its reference is among the lowest.
    adj_ind_ins(ctx, 1, "later");
    add(early, 1, {"s2", "o3"});
  }
  Ref early;
  void add(Ref r, int sees, std::set<std::string> words) {
    words.insert("see");  // refs holds the predicate word too
    if (sees) stored.push_back({r, sees, std::move(words)});
  }

  std::vector<Ref> oracle(const std::vector<std::string>& subj,
                          const std::vector<std::string>& obj) {
    auto under = [](const Stored& e, const std::vector<std::string>& nouns) {
      if (nouns.empty() || e.words.count("@")) return true;
      return std::any_of(nouns.begin(), nouns.end(), [&](auto& n) { return e.words.count(n) > 0; });
    };
    std::vector<Ref> out;
    for (const Stored& e : stored)
      if (under(e, subj) && under(e, obj)) out.insert(out.end(), e.sees, e.ref);
    return out;
  }

  std::vector<Stored> stored;
};

TEST_F(Planned, RunsGiveThePlainWalksOrder) {
  struct Case {
    const char* name;
    std::vector<std::string> subj, obj;
  };
  const Case cases[] = {
      {"subject", {"s2"}, {}},
      {"object", {"?S"}, {"o3"}},
      {"subject and object", {"s2"}, {"o3"}},
      {"two subjects", {"s2", "s4"}, {}},
      {"a noun met in another role", {"o3"}, {}},
      {"the verb's own word as object", {}, {"see"}},
      {"a noun nobody has", {"nobody"}, {}},
  };
  for (const Case& c : cases) {
    sent goal = statement(c.subj, "see", c.obj);
    std::vector<std::string> subj = c.subj;
    if (!subj.empty() && subj[0] == "?S") subj.clear();  // no subject filter
    EXPECT_EQ(candidates(goal), oracle(subj, c.obj))
        << c.name;
    EXPECT_TRUE(ctx.kb.indstack.records.empty()) << c.name;
  }
}

TEST_F(Planned, EntriesStoredOrDeletedUnderTheRunAreTakenAsTheWalkTakesThem) {
  std::vector<Ref> want = oracle({"s2"}, {});
  ASSERT_GE(want.size(), 4u);
  Ref late, other;
  std::vector<Ref> seen;
  ind_clause(ctx, statement({"s2"}, "see"), [&](const sterm&, const sterm&, Ref r) {
    seen.push_back(r);
    if (seen.size() == 1) {
      // A matching entry stored now has the run's highest number: it comes
      // last. One of another subject never comes.
      late = fact("general", {"s2"}, "see", {"o9"});
      other = fact("general", {"s8"}, "see", {"o9"});
      // The third candidate goes before its turn.
      Ref victim = want[2];
      auto e = facts::from_binary<kbentry>(engine.ref_term(db_selector::kb, victim));
      engine.term_delete(db_selector::kb, victim);
      delete_ind(ctx, 1, "general", e, victim);
    }
    return false;
  });
  std::vector<Ref> expect = want;
  expect.erase(std::remove(expect.begin(), expect.end(), want[2]), expect.end());
  expect.push_back(late);
  EXPECT_EQ(seen, expect);
  EXPECT_TRUE(ctx.kb.indstack.records.empty());
  EXPECT_TRUE(check_kb(ctx).empty());
}

TEST_F(Planned, NestedRunsOnTheSameTreeKeepTheOuterPlace) {
  std::vector<Ref> outer, inner;
  ind_clause(ctx, statement({"s2"}, "see"), [&](const sterm&, const sterm&, Ref r) {
    outer.push_back(r);
    inner = candidates(statement({}, "see", {"o3"}));
    return false;
  });
  EXPECT_EQ(outer, oracle({"s2"}, {}));
  EXPECT_EQ(inner, oracle({}, {"o3"}));
  EXPECT_TRUE(ctx.kb.indstack.records.empty());
}

TEST_F(Planned, AnEntryReadAgainAfterItChanges) {
  Ref r = oracle({"s2"}, {"o3"}).front();
  auto body_of = [&] {
    std::optional<sterm> body;
    ind_clause(ctx, statement({"s2"}, "see", {"o3"}), [&](const sterm&, const sterm& b, Ref c) {
      if (c == r) body = b;
      return c == r;
    });
    return body;
  };
  EXPECT_EQ(body_of(), st::a("true"));
  // The same head with another body: the search gives what is stored now.
  kbentry changed = clause_of(statement({"s2"}, "see", {"o3"}), rule_body());
  engine.term_replace(db_selector::kb, r, facts::to_binary(changed));
  EXPECT_EQ(body_of(), rule_body());
}

}  // namespace
}  // namespace kq::kb::testing
