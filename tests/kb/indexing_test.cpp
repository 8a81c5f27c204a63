// What an insertion writes: word keys, duplicate numbers, refs keys, dn
// terms and chain records.
#include "fixture.h"

namespace kq::kb::testing {
namespace {

using Index = KbTest;

std::string dn_at(termdb::Engine& e, Ref r) {
  return std::to_string(facts::from_binary<dn>(e.ref_term(db_selector::kb, r)).n);
}

TEST(Keys, FieldsAreBlankPaddedAndCut) {
  EXPECT_EQ(word_field("like"), "           like");
  EXPECT_EQ(word_key(word_field("like"), 1), "           like         1");
  EXPECT_EQ(word_key(word_field("like"), kMaxDuplicate), "           like2147483647");
  EXPECT_EQ(word_field("abcdefghijklmnopqrst"), "abcdefghijklmno");
  EXPECT_EQ(ref_key(word_field("like"), Ref{0x2A}), "           like       ~2A");
  EXPECT_EQ(ref_text(Ref{0x10000}), "~10000");
  // The ends of the range: one digit, and eight with the key's field full.
  EXPECT_EQ(ref_text(Ref{0}), "~0");
  EXPECT_EQ(ref_text(Ref{0xFFFFFFFF}), "~FFFFFFFF");
  EXPECT_EQ(ref_key(word_field("like"), Ref{0}), "           like        ~0");
  EXPECT_EQ(ref_key(word_field("like"), Ref{0xFEDCBA98}), "           like ~FEDCBA98");
  EXPECT_EQ(text_ref("~1A2"), Ref{0x1A2});
  EXPECT_FALSE(text_ref("1A"));
  EXPECT_FALSE(text_ref("~1a"));
  EXPECT_EQ(chain_key("general"), "general");
  EXPECT_EQ(chain_key(std::string(31, 'x')).size(), 30u);
}

TEST_F(Index, FirstInsertWritesEveryKeyAndTheChainRecord) {
  Ref r = fact("general", {"john"}, "like", {"mary"});
  std::string rt = ref_text(r);
  std::string pad(10 - rt.size(), ' ');
  EXPECT_EQ(keys("preds"), std::vector<std::string>{"           like         1=" + rt});
  EXPECT_EQ(keys("subjs"), std::vector<std::string>{"           john         1=" + rt});
  EXPECT_EQ(keys("objs"), std::vector<std::string>{"           mary         1=" + rt});
  // refs: word field + reference text, pointing at dn(1) in duplicate_numbers.
  auto refs = keys("refs");
  ASSERT_EQ(refs.size(), 3u);
  EXPECT_EQ(refs[0].substr(0, 25), "           john" + pad + rt);
  EXPECT_EQ(refs[1].substr(0, 25), "           like" + pad + rt);
  EXPECT_EQ(refs[2].substr(0, 25), "           mary" + pad + rt);
  int dns = 0;
  engine.chain_terms(db_selector::kb, "duplicate_numbers", [&](Ref d, const std::string&) {
    EXPECT_EQ(dn_at(engine, d), "1");
    ++dns;
    return false;
  });
  EXPECT_EQ(dns, 3);
  // Chain record: the entry's reference text with the name term "general".
  auto chains = keys("chains");
  ASSERT_EQ(chains.size(), 1u);
  EXPECT_EQ(chains[0].substr(0, rt.size() + 1), rt + "=");
  EXPECT_EQ(ref_chain(ctx, r), "general");
  auto chainn = keys("chainn");
  ASSERT_EQ(chainn.size(), 1u);
  EXPECT_EQ(chainn[0].substr(0, 8), "general=");
  EXPECT_EQ(chains[0].substr(rt.size()), chainn[0].substr(7));
}

TEST_F(Index, DuplicateNumbersCountPerWordAndTree) {
  Ref a = fact("general", {"john"}, "like");
  Ref b = fact("other", {"mary"}, "like");
  Ref c = fact("general", {"abcdefghijklmnopqrst"}, "abcdefghijklmnoXYZ");
  Ref d = fact("general", {"abcdefghijklmnopqrst"}, "abcdefghijklmno");
  // Blanks sort first: the short word's keys come before the cut one's.
  EXPECT_EQ(keys("preds"), (std::vector<std::string>{
                               "           like         1=" + ref_text(a),
                               "           like         2=" + ref_text(b),
                               "abcdefghijklmno         1=" + ref_text(c),
                               "abcdefghijklmno         2=" + ref_text(d)}));
  // One name term per chain, however many entries it holds.
  EXPECT_EQ(keys("chainn").size(), 2u);
  EXPECT_EQ(keys("chains").size(), 4u);
  EXPECT_EQ(ref_chain(ctx, b), "other");
}

TEST_F(Index, SameNounTwiceAndVariablesGetTheirOwnKeys) {
  Ref r = fact("general", {"dog", "dog"}, "bark");
  Ref v = fact("general", {"?X"}, "bark");
  EXPECT_EQ(keys("subjs"), (std::vector<std::string>{
                               "              @         1=" + ref_text(v),
                               "            dog         1=" + ref_text(r),
                               "            dog         2=" + ref_text(r)}));
  auto refs = keys("refs");
  std::string dog = ref_key(word_field("dog"), r);
  EXPECT_EQ(std::count_if(refs.begin(), refs.end(),
                          [&](const std::string& k) { return k.substr(0, 25) == dog; }),
            2);
  EXPECT_EQ(det_dupl_num(ctx, word_field("dog"), r), 1);
}

TEST_F(Index, IndexingOffWritesTheChainRecordOnly) {
  indexing(false);
  Ref r = fact("general", {"john"}, "like");
  indexing(true);
  EXPECT_TRUE(keys("preds").empty());
  EXPECT_TRUE(keys("refs").empty());
  EXPECT_EQ(ref_chain(ctx, r), "general");
  // Flag 0 does the same with indexing on.
  Ref s = insert_kb(ctx, 0, "work2", clause_of(statement({"ann"}, "run")));
  EXPECT_TRUE(keys("preds").empty());
  EXPECT_EQ(ref_chain(ctx, s), "work2");
  EXPECT_TRUE(check_kb(ctx).empty());
}

TEST_F(Index, LimitKeyStopsTheWordButNotTheOthers) {
  engine.key_insert(tree("preds"), word_key(word_field("like"), kMaxDuplicate), Ref{1});
  Ref r = fact("general", {"john"}, "like");
  EXPECT_EQ(ui.message_text(), "\n" + std::string(kLimitMessage));
  EXPECT_TRUE(ui.break_requested());
  EXPECT_EQ(keys("preds").size(), 1u);  // only the limit key
  EXPECT_EQ(keys("subjs"), std::vector<std::string>{"           john         1=" + ref_text(r)});
}

// The duplicate numbers come from the word index while it follows the
// trees; the limit key and keys of another shape still reach the tree's
// own answer.
TEST_F(Index, NumbersFromTheWordIndexAgreeWithTheTrees) {
  engine.key_insert(tree("preds"), word_key(word_field("like"), kMaxDuplicate), Ref{1});
  engine.key_insert(tree("subjs"), word_field("ann") + "       abc", Ref{1});
  Ref b = fact("general", {"bob"}, "walk");
  // A search reads the index again from the trees, odd keys and all.
  EXPECT_TRUE(candidates(statement({"ann"}, "like")).empty());
  Ref r = fact("general", {"ann"}, "like");
  EXPECT_EQ(ui.message_text(), "\n" + std::string(kLimitMessage));
  EXPECT_EQ(keys("preds").size(), 2u);  // the limit key and walk's
  // "abc" is no number: the next key of ann is 1, as the tree tells.
  EXPECT_EQ(keys("subjs"), (std::vector<std::string>{"            ann         1=" + ref_text(r),
                                                     "            ann       abc=~1",
                                                     "            bob         1=" + ref_text(b)}));
  Ref s = fact("general", {"bob"}, "walk");
  EXPECT_EQ(keys("preds").back(), "           walk         2=" + ref_text(s));
}

TEST_F(Index, HighestNumberIsGivenAgainAfterItsRemoval) {
  fact("general", {"a"}, "like");
  Ref b = fact("general", {"b"}, "like");
  delete_ind(ctx, 1, "general", clause_of(statement({"b"}, "like")), b);
  engine.term_delete(db_selector::kb, b);
  Ref c = fact("general", {"c"}, "like");
  EXPECT_EQ(keys("preds").back(), "           like         2=" + ref_text(c));
}

TEST_F(Index, StoringDuringAWalkKeepsTheWalksKey) {
  Ref a = fact("general", {"a"}, "like");
  fact("general", {"b"}, "like");
  std::vector<Ref> seen;
  key_search_dupl(ctx, tree("preds"), "like", [&](Ref r) {
    seen.push_back(r);
    if (seen.size() == 1) {
      fact("general", {"c"}, "like");  // a third entry of the same word
      EXPECT_EQ(engine.key_current(tree("preds"))->ref, a);
    }
    return false;
  });
  EXPECT_EQ(seen.size(), 3u);
}

TEST_F(Index, ReindexingAChainGivesWordKeysOnly) {
  insert_kb(ctx, 0, "work2", clause_of(statement({"ann"}, "run")));
  insert_kb(ctx, 0, "work2", clause_of(statement({"bob"}, "run")));
  adj_ind_ins(ctx, 2, "work2");
  EXPECT_EQ(keys("preds").size(), 2u);
  EXPECT_EQ(keys("chains").size(), 2u);
  EXPECT_TRUE(check_kb(ctx).empty());
  // With indexing off nothing is written twice.
  indexing(false);
  adj_ind_ins(ctx, 2, "work2");
  adj_ind_ins(ctx, 0, "work2");
  EXPECT_EQ(keys("chains").size(), 2u);
}

TEST_F(Index, StatementsAreIndexedAndUnindexed) {
  Ref s = insert_kb1(ctx, 1, "chapter", statement({"ann"}, "run"));
  EXPECT_EQ(keys("preds").size(), 1u);
  EXPECT_TRUE(adj_ind_del(ctx, 1, "chapter"));
  EXPECT_TRUE(keys("preds").empty());
  EXPECT_TRUE(keys("chains").empty());
  EXPECT_TRUE(keys("chainn").empty());
  EXPECT_TRUE(alive(s));
}

TEST_F(Index, LongChainNamesKeepApart) {
  std::string base(30, 'p');
  Ref a = fact(base + "_one", {"a"}, "run");
  Ref b = fact(base + "_two", {"b"}, "run");
  Ref c = fact(base, {"c"}, "run");
  EXPECT_EQ(ref_chain(ctx, a), base + "_one");
  EXPECT_EQ(ref_chain(ctx, b), base + "_two");
  EXPECT_EQ(ref_chain(ctx, c), base);
  EXPECT_EQ(keys("chainn").size(), 3u);
  del_chain(ctx, 1, base + "_one");
  EXPECT_EQ(ref_chain(ctx, b), base + "_two");
  EXPECT_TRUE(check_kb(ctx).empty());
}

}  // namespace
}  // namespace kq::kb::testing
