// The indexed search under the semantic lexicon: a clause whose word is_a
// leads to the goal's word is a candidate, as the full scan has it.
#include "fixture.h"

#include "parser/relations.h"

namespace kq::kb::testing {
namespace {

class SemanticSearch : public KbTest {
 protected:
  SemanticSearch() {
    // Each pair runs from a word to its class, so "dog" reaches "animal" in two steps, by way of
    // "mammal".
    rel.is0_facts = {{"dog", "mammal"}, {"mammal", "animal"}};
    rel.eq0_facts = {{"own", "have"}, {"cat", "puss"}};
    // The context keeps a pointer to rel, so a test changes what the search knows by editing the
    // lists in rel, with no need to set the pointer again.
    ctx.kb.relations = &rel;
    dog = fact("general", {"john"}, "have", {"dog"});
    owns = fact("general", {"mary"}, "own", {"cat"});
    bark = fact("general", {"dog"}, "bark");
    animal = fact("general", {"bill"}, "have", {"animal"});
  }
  parser::RelationFacts rel;
  Ref dog, owns, bark, animal;
};

TEST_F(SemanticSearch, WordsThatIsALeadsToTheGoalWordAreSearched) {
  struct Case {
    const char* name;
    sent goal;
    std::vector<Ref> want;
  };
  std::vector<Case> cases = {
      {"object through two is0 steps", statement({"john"}, "have", {"animal"}), {dog}},
      {"object, any subject", statement({"?S"}, "have", {"animal"}),
       {dog, animal}},
      {"predicate synonym in the fact's order", statement({"mary"}, "have", {"cat"}), {owns}},
      {"predicate synonym in the other order", statement({"john"}, "own", {"dog"}), {dog}},
      {"object synonym", statement({"mary"}, "own", {"puss"}), {owns}},
      {"subject run of a kind", statement({"mammal"}, "?P"), {bark}},
      // is0 leads from the word to its class only.
      {"a class is no kind of its word", statement({"bill"}, "have", {"dog"}), {}},
      {"no relation", statement({"john"}, "have", {"cat"}), {}},
  };
  // The vectors are compared whole, so the order of the candidates counts too: the goal with any
  // subject has to give dog before animal.
  for (const Case& c : cases) EXPECT_EQ(candidates(c.goal), c.want) << c.name;
}

TEST_F(SemanticSearch, WithoutRelationsOnlyTheGoalWordsCount) {
  rel.is0_facts.clear();
  rel.eq0_facts.clear();
  // John's fact holds "dog", which no longer leads to "animal", and the fact that does hold
  // "animal" has Bill as its subject.
  EXPECT_TRUE(candidates(statement({"john"}, "have", {"animal"})).empty());
  EXPECT_EQ(candidates(statement({"?S"}, "have", {"animal"})), std::vector<Ref>{animal});
}

TEST_F(SemanticSearch, EndsOnACycleOfKinds) {
  // The stored "b" reaches the goal's "a" by way of "c". The goal "z" lies outside the ring, so
  // that search has to end with nothing found rather than go round again.
  rel.is0_facts.insert(rel.is0_facts.end(), {{"a", "b"}, {"b", "c"}, {"c", "a"}});
  Ref r = fact("general", {"b"}, "run");
  EXPECT_EQ(candidates(statement({"a"}, "run")), std::vector<Ref>{r});
  EXPECT_TRUE(candidates(statement({"z"}, "run")).empty());
}

}  // namespace
}  // namespace kq::kb::testing
