// The word index behind filtered word runs: after every kind of change to
// the trees the candidates are those of the plain walk through the trees,
// in its order, none stale and none missing.
#include <algorithm>

#include "fixture.h"
#include "kb/head_names.h"
#include "kb/kb_facts.h"
#include "parser/relations.h"
#include "platform/termdb/engine.h"

namespace kq::kb::testing {
namespace {

// A small deterministic generator (the same fixture on every run).
struct Rng {
  std::uint32_t s = 12345;
  std::uint32_t below(std::uint32_t n) {
    s = s * 1103515245u + 12345u;
    return (s >> 16) % n;
  }
};

const std::vector<std::string> kIndexVerbs = {"see", "hear", "take"};
const std::vector<std::string> kIndexNouns = {"ann", "bob", "cat", "dog", "eve", "fox"};

class WordIndexTest : public KbTest {
 protected:
  struct Stored {
    Ref ref;
    std::string chain;
  };

  // A random fact: one or two subjects, none to two objects, now and then a
  // variable or the verb's own word among them.
  sent random_statement() {
    auto noun = [&] {
      std::uint32_t k = rng.below(14);
      if (k == 12) return std::string("?X");
      if (k == 13) return kIndexVerbs[rng.below(3)];
      return kIndexNouns[k % kIndexNouns.size()];
    };
    std::vector<std::string> subj{noun()}, obj;
    if (rng.below(3) == 0) subj.push_back(noun());
    for (std::uint32_t i = rng.below(3); i > 0; --i) obj.push_back(noun());
    return statement(subj, kIndexVerbs[rng.below(3)], obj);
  }

  void store_some(int n, const std::string& chain = "general") {
    for (int i = 0; i < n; ++i) stored.push_back({store(chain, random_statement()), chain});
  }

  void delete_one() {
    std::size_t i = rng.below(static_cast<std::uint32_t>(stored.size()));
    Stored s = stored[i];
    stored.erase(stored.begin() + static_cast<std::ptrdiff_t>(i));
    auto e = facts::from_binary<kbentry>(engine.ref_term(db_selector::kb, s.ref));
    engine.term_delete(db_selector::kb, s.ref);
    delete_ind(ctx, 1, s.chain, e, s.ref);
  }

  // The plain walk of a word run in preds, read from the trees themselves.
  std::vector<Ref> walk(const std::string& word, const std::vector<std::string>& subj,
                        const std::vector<std::string>& obj) {
    auto under = [&](Ref r, const std::vector<std::string>& nouns) {
      if (nouns.empty() || std::count(nouns.begin(), nouns.end(), "@")) return true;
      std::vector<std::string> with_at = nouns;
      with_at.push_back("@");
      return std::any_of(with_at.begin(), with_at.end(), [&](const std::string& n) {
        return engine.key_search(tree("refs"), ref_key(word_field(n), r)).has_value();
      });
    };
    std::vector<Ref> out;
    std::string field = word_field(word);
    engine.bt_entries(tree("preds"), [&](std::string_view key, Ref r) {
      if (key.substr(0, 15) == field && under(r, subj) && under(r, obj)) out.push_back(r);
      return false;
    });
    return out;
  }

  // Every goal of the vocabulary checked against the walk: the verb's run,
  // then the run of "@".
  void expect_walk_order(const char* step) {
    const std::vector<std::vector<std::string>> subjects = {
        {}, {"?S"}, {"ann"}, {"bob", "fox"}, {"see"}, {"nobody"}};
    const std::vector<std::vector<std::string>> objects = {{}, {"cat"}, {"dog", "eve"}, {"hear"}};
    for (const std::string& v : {kIndexVerbs[0], kIndexVerbs[1], kIndexVerbs[2], std::string("sing")})
      for (const auto& s : subjects)
        for (const auto& o : objects) {
          std::vector<std::string> fs = s;
          if (!fs.empty() && fs[0] == "?S") fs = {"@"};
          std::vector<Ref> want = walk(v, fs, o), at = walk("@", fs, o);
          want.insert(want.end(), at.begin(), at.end());
          ASSERT_EQ(candidates(statement(s, v, o)), want)
              << step << ": " << v << " subjects " << s.size() << " objects " << o.size();
          ASSERT_TRUE(ctx.kb.indstack.records.empty()) << step;
        }
  }

  Rng rng;
  std::vector<Stored> stored;
};

TEST_F(WordIndexTest, StoresAndDeletesAreFollowed) {
  store_some(80);
  expect_walk_order("first search");
  const WordIndex* index = ctx.kb.word_index.get();
  ASSERT_NE(index, nullptr);
  store_some(30);
  for (int i = 0; i < 25; ++i) delete_one();
  store_some(10);
  expect_walk_order("after stores and deletes");
  // Followed step by step, not read again from the trees.
  EXPECT_EQ(ctx.kb.word_index.get(), index);
  // A whole chain forgotten, and one stored anew.
  store_some(20, "other");
  expect_walk_order("another chain");
  del_chain(ctx, 1, "other");
  std::erase_if(stored, [](const Stored& s) { return s.chain == "other"; });
  expect_walk_order("chain deleted");
  EXPECT_TRUE(check_kb(ctx).empty());
}

// An index started on stored entries (as after opening a file) reads a
// word from the trees when a search or a store first needs it; the changes
// of words it has not read yet are left to the trees.
TEST_F(WordIndexTest, AnIndexStartedOnStoredEntriesReadsEachWordWhenAsked) {
  store_some(80);
  ctx.kb.word_index.reset();
  auto one_goal = [&](const char* step) {
    std::vector<Ref> want = walk("see", {"ann"}, {}), at = walk("@", {"ann"}, {});
    want.insert(want.end(), at.begin(), at.end());
    ASSERT_EQ(candidates(statement({"ann"}, "see", {})), want) << step;
  };
  one_goal("first search");
  const WordIndex* index = ctx.kb.word_index.get();
  ASSERT_NE(index, nullptr);
  // Deletions of entries whose words are not read yet, stores that read
  // their words for the duplicate numbers.
  for (int i = 0; i < 30; ++i) delete_one();
  one_goal("after deletions");
  store_some(15);
  expect_walk_order("every word asked");
  for (int i = 0; i < 20; ++i) delete_one();
  store_some(10);
  expect_walk_order("after stores and deletes");
  EXPECT_EQ(ctx.kb.word_index.get(), index);
  EXPECT_TRUE(check_kb(ctx).empty());
}

TEST_F(WordIndexTest, EntriesIndexedLaterAndChangedEntriesAreFollowed) {
  store_some(60);
  expect_walk_order("first search");
  // Stored while indexing is off, then indexed: they join the runs late.
  indexing(false);
  store_some(12, "late");
  indexing(true);
  expect_walk_order("stored without keys");
  adj_ind_ins(ctx, 1, "late");
  expect_walk_order("indexed again");
  // An entry replaced by another sentence under the same reference.
  Ref r = stored.front().ref;
  auto old = facts::from_binary<kbentry>(engine.ref_term(db_selector::kb, r));
  delete_ind(ctx, 1, "general", old, r);
  engine.term_replace(db_selector::kb, r, facts::to_binary(clause_of(statement({"ann"}, "see", {"cat"}))));
  adj_ind_ins(ctx, 1, "general");
  expect_walk_order("replaced");
  EXPECT_TRUE(check_kb(ctx).empty());
}

TEST_F(WordIndexTest, ChangesMadeAroundTheStoreAreSeen) {
  store_some(60);
  expect_walk_order("first search");
  // Word keys written through a handle of its own: the index is read again.
  Ref plain = insert_kb(ctx, 0, "general", clause_of(statement({"ann"}, "see", {"cat"})));
  btree_sel preds = engine.bt_open(db_selector::kb, "preds"),
            refs = engine.bt_open(db_selector::kb, "refs");
  Ref d = engine.chain_insertz(db_selector::kb, kDuplicateNumbers, facts::to_binary(dn{999}));
  engine.key_insert(preds, word_key(word_field("see"), 999), plain);
  engine.key_insert(refs, ref_key(word_field("ann"), plain), d);
  engine.key_insert(refs, ref_key(word_field("see"), plain), d);
  expect_walk_order("keys written elsewhere");
  std::vector<Ref> found = candidates(statement({"ann"}, "see"));
  EXPECT_EQ(std::count(found.begin(), found.end(), plain), 1);
  engine.key_delete(preds, word_key(word_field("see"), 999), plain);
  expect_walk_order("key deleted elsewhere");
  // A key of another shape in a run: that run is left to the trees.
  engine.key_insert(preds, word_field("see") + "        x1", plain);
  expect_walk_order("a key of another shape");
  engine.bt_close(preds);
  engine.bt_close(refs);
}

TEST_F(WordIndexTest, AnotherBaseUnderTheSelectorIsReadAfresh) {
  store_some(60);
  expect_walk_order("first base");
  engine.db_close(db_selector::kb);
  open_kb1(ctx, db_selector::kb, "second.kbo", db_place::in_memory);
  stored.clear();
  rng.s = 777;
  store_some(50);
  expect_walk_order("second base");
  engine.db_close(db_selector::kb);
  open_kb1(ctx, db_selector::kb, "test.kbo", db_place::in_memory);
  expect_walk_order("first base again");
}

// Heads taken from the entries as they are stored narrow a search exactly as
// heads read back from the store do: after stores, replaced and deleted
// entries and a forgotten chain, the narrowed candidates of every name are
// the same with the index kept since the file was made and with one read
// afresh from the trees.
TEST_F(WordIndexTest, HeadsTakenAtStoringAreThoseReadBack) {
  parser::RelationFacts rel;
  rel.is0_facts.push_back({"ROMO", "TONI"});
  ctx.kb.relations = &rel;
  const std::vector<std::string> names = {"PINO", "ROMO", "TONI", "KIKO"};
  // Subjects: proper names, now and then a noun or a variable.
  auto who = [&](std::uint32_t k) -> words1 {
    if (k == 4) return words1_v{"Y"};
    if (k == 5) return words1_w{"dog", "dog", lexicon::part_n{{}}, 1};
    return words1_p{{names[k]}};
  };
  auto fact = [&](const std::string& chain) {
    llnounps chain_of{nil{}};
    for (int i = 0; i < 2; ++i)
      chain_of = llnounps{ll<nounp1, llnounps>{i == 0 ? "" : "and",
                                               nounp1{nounp1_n{determ{nil{}}, who(rng.below(6)), relcl{nil{}}}},
                                               std::move(chain_of)}};
    sent s = statement({"x"}, kIndexVerbs[rng.below(3)], {"cat"});
    s.as<sent_s>().subj = subjp{subjp_s{nounp{nounp_n{nounps{0, std::move(chain_of)}}}}};
    stored.push_back({store(chain, s), chain});
  };
  auto narrowed = [&](const std::string& name) {
    std::vector<Ref> out;
    NameNarrowing n{{GoalName{{name}, name}}, &rel};
    for (const std::string& v : kIndexVerbs)
      ind_clause_words(ctx, index_words(statement({"?X"}, v, {"cat"})), &n,
                       [&](const sterm&, const sterm&, Ref r) {
                         out.push_back(r);
                         return false;
                       });
    return out;
  };
  auto expect_read_back_alike = [&](const char* step) {
    std::vector<std::vector<Ref>> kept;
    for (const std::string& n : names) kept.push_back(narrowed(n));
    kept.push_back(narrowed("ZAZA"));
    ctx.kb.word_index.reset();
    for (std::size_t i = 0; i < names.size(); ++i)
      ASSERT_EQ(narrowed(names[i]), kept[i]) << step << ": " << names[i];
    ASSERT_EQ(narrowed("ZAZA"), kept.back()) << step;
  };
  const WordIndex* started = ctx.kb.word_index.get();
  ASSERT_NE(started, nullptr);
  for (int i = 0; i < 60; ++i) fact("general");
  EXPECT_EQ(ctx.kb.word_index.get(), started);
  // Narrowed at all: a name no head holds leaves the heads with a variable.
  EXPECT_LT(narrowed("ZAZA").size(), narrowed("PINO").size());
  expect_read_back_alike("stored");
  // Stored after the first narrowed search, and entries changed under it.
  for (int i = 0; i < 20; ++i) fact("general");
  for (int i = 0; i < 5; ++i) delete_one();
  Ref r = stored.back().ref;
  auto old = facts::from_binary<kbentry>(engine.ref_term(db_selector::kb, r));
  delete_ind(ctx, 1, "general", old, r);
  engine.term_replace(db_selector::kb, r, facts::to_binary(clause_of(statement({"x"}, "see", {"cat"}))));
  adj_ind_ins(ctx, 1, "general");
  for (int i = 0; i < 15; ++i) fact("other");
  narrowed("PINO");
  for (int i = 0; i < 10; ++i) fact("other");
  expect_read_back_alike("changed");
  del_chain(ctx, 1, "other");
  expect_read_back_alike("chain forgotten");
  // Heads read again many times over (each entry rewritten as it is): the
  // room of the dropped ones is taken back on the way.
  for (int round = 0; round < 10; ++round) {
    for (const Stored& x : stored)
      if (x.chain == "general")
        engine.term_replace(db_selector::kb, x.ref, engine.ref_term(db_selector::kb, x.ref));
    narrowed("ROMO");
  }
  expect_read_back_alike("rewritten");
  ctx.kb.relations = &parser::no_relations();
}

}  // namespace
}  // namespace kq::kb::testing
