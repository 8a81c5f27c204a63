// Candidates narrowed by the goal's proper names: the solutions and their
// order are those of the search without it, also after heads are replaced,
// deleted, forgotten, read from a reopened file, and when the word relations
// change.
#include "../support/temp_dir.h"
#include "parser/relations.h"
#include "parser/tense_voice.h"
#include "prove_fixture.h"

namespace kq::inference::testing {
namespace {

// A slot of a subject list: "?X" a variable, an upper-case word a proper
// name, else a noun.
words1 item(const std::string& w) {
  if (w[0] == '?') return words1_v{w.substr(1)};
  if (w[0] >= 'A' && w[0] <= 'Z') return words1_p{{w}};
  return words1_w{w, w, lexicon::part_n{{}}, 1};
}

// "S1 and S2 ... know cat".
sterm know(const std::vector<std::string>& subjects) {
  llnounps chain{nil{}};
  for (auto it = subjects.rbegin(); it != subjects.rend(); ++it)
    chain = llnounps{ll<nounp1, llnounps>{it + 1 == subjects.rend() ? "" : "and",
                                          nounp1{nounp1_n{determ{nil{}}, item(*it), relcl{nil{}}}},
                                          std::move(chain)}};
  sent s = sentence("", "know", "cat");
  s.as<sent_s>().subj = subjp{subjp_s{nounp{nounp_n{nounps{0, std::move(chain)}}}}};
  auto t = terms::sent_list(s);
  EXPECT_TRUE(t.has_value());
  return *t;
}

struct TableHooks : ProverHooks {
  parser::RelationFacts& rel;
  bool narrow = true;
  TableHooks(Context& ctx, parser::RelationFacts& r) : ProverHooks(ctx), rel(r) {}
  bool is_a(std::string_view a, std::string_view b) override {
    return a == b || parser::is_a1(rel, a, b);
  }
  const parser::Relations* is_a_relations() override { return narrow ? &rel : nullptr; }
};

class NameNarrowing : public ProveTest {
 protected:
  parser::RelationFacts rel;
  TableHooks table{ctx, rel};
  std::uint32_t seed = 2024;

  NameNarrowing() {
    ctx.kb.relations = &rel;
    ctx.inference.set_hooks(&table);
  }
  ~NameNarrowing() override { ctx.kb.relations = &parser::no_relations(); }

  std::uint32_t below(std::uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % n;
  }
  const std::vector<std::string> people = {"PINO", "ROMO", "TONI", "KIKO", "LULU", "MIMI", "NINO"};

  // Facts of two subjects, now and then a variable or a noun among them,
  // and a rule whose head holds a variable.
  void store_some(int n, const std::string& chain = "general") {
    for (int i = 0; i < n; ++i) {
      auto who = [&] {
        std::uint32_t k = below(16);
        if (k == 14) return std::string("?Y");
        if (k == 15) return std::string("dog");
        return people[k % people.size()];
      };
      rule(chain, know({who(), who()}), st::a("true"));
    }
  }

  // The solutions of "?X and NAME know cat" for every name (and one no
  // head holds), with the narrowing and without it: the same, in order.
  void expect_same(const char* step) {
    std::vector<std::string> names = people;
    names.push_back("ZAZA");
    for (const std::string& n : names) {
      table.narrow = false;
      auto plain = solve(conj({know({"?X", n})}), {"X"}, 1000);
      table.narrow = true;
      auto narrowed = solve(conj({know({"?X", n})}), {"X"}, 1000);
      ASSERT_EQ(narrowed, plain) << step << ": " << n;
    }
  }
};

TEST_F(NameNarrowing, TheSolutionsAreThoseOfTheFullSearch) {
  store_some(120);
  expect_same("first");
  // The candidates really are narrowed: for a name no head holds, only the
  // heads with a variable are left.
  auto goal = kb::entry_sentence(terms::kbentry{terms::kbentry_c{know({"?X", "ZAZA"}), st::a("true")}});
  ASSERT_TRUE(goal.has_value());
  kb::NameNarrowing zaza{{kb::GoalName{{"ZAZA"}, "ZAZA"}}, &rel};
  std::size_t all = 0, left = 0;
  kb::ind_clause(ctx, *goal, [&](const sterm&, const sterm&, Ref) { return ++all, false; });
  kb::ind_clause_words(ctx, kb::index_words(*goal), &zaza, [&](const sterm&, const sterm&, Ref) { return ++left, false; });
  EXPECT_EQ(all, 120u);
  EXPECT_LT(left, all / 3);
  // Heads replaced under their references, one of them now with the name.
  auto refs_of = [&] {
    std::vector<Ref> out;
    kb::clause(ctx, "general", [&](const sterm&, const sterm&, Ref r) {
      out.push_back(r);
      return false;
    });
    return out;
  };
  std::vector<Ref> refs = refs_of();
  auto replace = [&](Ref r, const sterm& head) {
    db.term_replace(db_selector::kb, r, facts::to_binary(terms::kbentry{terms::kbentry_c{head, st::a("true")}}));
  };
  replace(refs[3], know({"ROMO", "ZAZA"}));
  replace(refs[7], know({"ZAZA", "dog"}));
  expect_same("replaced");
  // Deleted, stored anew, another chain forgotten.
  for (int i = 0; i < 10; ++i) {
    Ref r = refs[20 + i];
    auto e = facts::from_binary<terms::kbentry>(db.ref_term(db_selector::kb, r));
    db.term_delete(db_selector::kb, r);
    kb::delete_ind(ctx, 1, "general", e, r);
  }
  store_some(30);
  store_some(30, "other");
  expect_same("deleted and stored");
  kb::del_chain(ctx, 1, "other");
  expect_same("chain forgotten");
}

TEST_F(NameNarrowing, WordRelationsLeadToTheName) {
  store_some(80);
  // KIKO is a kind of PINO: heads with KIKO meet the name PINO.
  rel.is0_facts.push_back({"KIKO", "PINO"});
  expect_same("is0");
  rel.eq0_facts.push_back({"MIMI", "ZAZA"});
  expect_same("eq0");
  EXPECT_FALSE(solve(conj({know({"?X", "ZAZA"})}), {"X"}).empty());
}

TEST_F(NameNarrowing, AReopenedFileIsReadAfresh) {
  kq::test::TempDir dir;
  auto reopen = [&](const std::string& name) {
    kb::close_kb(ctx);
    kb::open_kb1(ctx, db_selector::kb, dir.file(name), db_place::in_file);
  };
  reopen("first.kbo");
  store_some(60);
  expect_same("first file");
  reopen("second.kbo");
  seed = 99;
  store_some(60);
  expect_same("second file");
  reopen("first.kbo");
  expect_same("first file again");
}

}  // namespace
}  // namespace kq::inference::testing
