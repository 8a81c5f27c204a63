// Semantic definitions, the semantics file, and conscience mode.

#include <string>
#include <vector>

#include "fixture.h"
#include "dialogue/dialogue_state.h"
#include "platform/text/run_error.h"
#include "reactions/reactions_state.h"
#include "parser/relations.h"
#include "parser/tense_voice.h"
#include "reactions/relations.h"

namespace kq::reactions::testing {
namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Its three readers turn one kind of fact each into pairs in table order. A test can then compare
// the whole table at once, so a duplicate, a missing fact or a changed order shows up.
class SemanticsTest : public ReactionTest {
 protected:
  Pairs is0s() {
    Pairs out;
    for (const auto& f : ctx.reactions.relations.all<is0>()) out.emplace_back(f.word, f.cls);
    return out;
  }
  Pairs eq0s() {
    Pairs out;
    for (const auto& f : ctx.reactions.relations.all<eq0>()) out.emplace_back(f.word1, f.word2);
    return out;
  }
  Pairs meanings() {
    Pairs out;
    for (const auto& f : ctx.reactions.relations.all<means>()) out.emplace_back(f.text, f.meaning);
    return out;
  }
};

// The sentences run against one context, so each count and the three tables at the end depend on
// the order of the cases.
TEST_F(SemanticsTest, Definitions) {
  struct Case {
    const char* sentence;
    const char* reply;
    std::size_t stored;  // facts in "general" afterwards
  };
  const Case cases[] = {
      {"dogs are animals!", "\nSemantics accepted.", 0},  // base forms
      {"dogs are animals!", "\nSemantics accepted.", 0},  // no second fact
      {"cars equal automobiles!", "\nSemantics accepted.", 0},
      {"automobiles equal cars!", "\nSemantics accepted.", 0},
      {"cats mean animals!", "\nSemantics accepted.", 0},  // the forms as typed
      {"red dogs are animals!", "\nAccepted.", 1},         // a determiner: no definition
      {"cats are animals.", "\nAccepted.", 2},             // a full stop: no definition
      {"cats and dogs are cars!", "\nSemantics accepted.", 2},
  };
  // The counts add up: the statements with "red dogs" and with the full stop bring "general" to 1
  // and then 2, and the last definition leaves it at 2.
  for (const Case& c : cases) {
    EXPECT_EQ(say(c.sentence), c.reply) << c.sentence;
    EXPECT_EQ(chain("general").size(), c.stored) << c.sentence;
  }
  EXPECT_EQ(is0s(), (Pairs{{"dog", "animal"}, {"cat", "car"}})) << "one fact for A and B are C";
  // The two directions are two facts. The reversed sentence is not taken for a repeat of the
  // first, unlike the second "dogs are animals!".
  EXPECT_EQ(eq0s(), (Pairs{{"car", "automobile"}, {"automobile", "car"}}));
  EXPECT_EQ(meanings(), (Pairs{{"cats", "animals"}}));
}

TEST_F(SemanticsTest, TheRelationsServeParserAndEngine) {
  say("dogs are animals!");
  say("cars equal automobiles!");
  const relations_facts& rel = ctx.reactions.relations;
  EXPECT_TRUE(rel.is0("dog", "animal"));
  EXPECT_TRUE(rel.is_a("dog", "animal"));
  // The stored fact is car, automobile, and the question is put the other way round.
  EXPECT_TRUE(rel.is_a("automobile", "car")) << "eq0 in either order";
  // An is0 fact holds in one direction, from word to class.
  EXPECT_FALSE(rel.is_a("animal", "dog"));
  EXPECT_TRUE(hooks.is_a("dog", "animal")) << "the engine's hook reads the same table";
}

// The table looks its is0 and eq0 facts up by word: every look-up and walk
// answers as the plain walk over the facts does, also after the table changed
// and while a callback changes it.
TEST(RelationsIndex, LookUpsAndWalksAnswerAsTheFactsInOrder) {
  // The list is chosen for its awkward shapes: dog, animal stands twice, a, b and c form a ring
  // with a way out to z, and dog has several classes. The walks have to end on the ring and keep
  // the repeats.
  const Pairs is0_facts = {{"dog", "animal"}, {"animal", "being"}, {"dog", "pet"},
                           {"hound", "hunter"}, {"a", "b"},       {"b", "c"},
                           {"c", "a"},        {"c", "z"},         {"dog", "animal"},
                           {"morning", "time"}};
  const Pairs eq0_facts = {{"hound", "dog"}, {"car", "automobile"}, {"automobile", "car"},
                           {"x", "y"},       {"y", "x"}};
  relations_facts rel;
  // The plain list is the yardstick. Both tables must get the same facts in the same order, since
  // the comparisons below are about order as well as content.
  parser::RelationFacts plain;
  auto add_is0 = [&](const std::string& w, const std::string& c) {
    rel.add(is0{w, c});
    plain.is0_facts.emplace_back(w, c);
  };
  auto add_eq0 = [&](const std::string& a, const std::string& b) {
    rel.add(eq0{a, b});
    plain.eq0_facts.emplace_back(a, b);
  };
  // Runs one walk to its end and returns the words it visited, repeats included. The callback
  // returns false to let the walk go on.
  auto words_of = [](const parser::Relations& r, auto walk) {
    std::vector<std::string> out;
    walk(r, [&](const std::string& w) {
      out.push_back(w);
      return false;
    });
    return out;
  };
  auto same = [&](const char* when) {
    // "none" stands in no fact, so a look-up that finds nothing is compared too. While the tables
    // are empty these three words are all there is to ask.
    std::vector<std::string> vocab = {"", "none", "time"};
    for (const auto& [a, b] : plain.is0_facts) vocab.insert(vocab.end(), {a, b});
    for (const auto& [a, b] : plain.eq0_facts) vocab.insert(vocab.end(), {a, b});
    EXPECT_EQ(words_of(rel, [](auto& r, auto f) { return r.each_word(f); }),
              words_of(plain, [](auto& r, auto f) { return r.each_word(f); }))
        << when;
    for (const std::string& w : vocab) {
      EXPECT_EQ(words_of(rel, [&](auto& r, auto f) { return r.is0_classes(w, f); }),
                words_of(plain, [&](auto& r, auto f) { return r.is0_classes(w, f); }))
          << when << " " << w;
      EXPECT_EQ(words_of(rel, [&](auto& r, auto f) { return r.eq0_after(w, f); }),
                words_of(plain, [&](auto& r, auto f) { return r.eq0_after(w, f); }))
          << when << " " << w;
      EXPECT_EQ(words_of(rel, [&](auto& r, auto f) { return r.eq0_before(w, f); }),
                words_of(plain, [&](auto& r, auto f) { return r.eq0_before(w, f); }))
          << when << " " << w;
      EXPECT_EQ(words_of(rel, [&](auto& r, auto f) { return r.each_word_reaching(w, f); }),
                words_of(plain, [&](auto& r, auto f) { return r.each_word_reaching(w, f); }))
          << when << " " << w;
      // Both loops run over the whole vocabulary, so each pair is asked in both directions and
      // each word is also asked against itself.
      for (const std::string& c : vocab) {
        EXPECT_EQ(rel.is0(w, c), plain.is0(w, c)) << when << " " << w << " " << c;
        EXPECT_EQ(rel.eq0(w, c), plain.eq0(w, c)) << when << " " << w << " " << c;
        EXPECT_EQ(parser::is_a1(rel, w, c), parser::is_a1(plain, w, c))
            << when << " " << w << " " << c;
      }
    }
  };
  // The comparison is repeated after each change on the same object. Anything the look-ups
  // prepared in an earlier stage must not answer for a later one.
  same("empty");
  for (const auto& [w, c] : is0_facts) add_is0(w, c);
  same("is0 facts only");
  for (const auto& [a, b] : eq0_facts) add_eq0(a, b);
  same("both");
  // animal has being as its own class. hound gets there over hound = dog, dog is animal, animal is
  // being.
  EXPECT_EQ(words_of(rel, [](auto& r, auto f) { return r.each_word_reaching("being", f); }),
            (std::vector<std::string>{"animal", "hound"}))
      << "dog walks to its synonym only";
  // Both facts touch words looked up before: pet was just a class and now has a synonym, which
  // also closes a loop with dog is pet, and cat is new.
  add_eq0("pet", "dog");
  add_is0("cat", "pet");
  same("after adding");
  rel.remove_first(is0{"animal", "being"});
  // animal, being was the second is0 fact added, so it is entry 1. The fact about cat went to the
  // end and did not move it.
  plain.is0_facts.erase(plain.is0_facts.begin() + 1);
  same("after removing");

  // A callback that changes the table: the walk goes on over the facts it
  // started with, and the next look-up sees the change.
  std::vector<std::string> classes;
  rel.is0_classes("dog", [&](const std::string& c) {
    // The word is copied before the table is emptied, so the collected list does not depend on
    // what the reference names afterwards.
    classes.push_back(c);
    rel.remove_all<is0>();
    rel.add(is0{"dog", "wolf"});
    return false;
  });
  // dog had three is0 facts when the walk began, the repeated one among them. wolf, added during
  // the walk, is not visited. The change runs on each of the three calls and leaves one wolf fact.
  EXPECT_EQ(classes, (std::vector<std::string>{"animal", "pet", "animal"}));
  EXPECT_TRUE(rel.is0("dog", "wolf"));
  EXPECT_FALSE(rel.is0("dog", "pet"));
}

TEST_F(SemanticsTest, SaveAndLoad) {
  auto& rel = ctx.reactions.relations;
  rel.add(is0{"dog", "animal"});
  rel.add(means{"soon", "time"});
  // eq holds two terms instead of two words, so the file has to carry nested values as well.
  rel.add(eq{terms::st::a("x"), terms::st::s("y")});
  std::string path = (work / std::string(kSemFile)).string();
  save_relations(rel, path);
  // The eq fact was added last but is written second: the file groups the facts by kind. Lines end
  // in a carriage return and a line feed.
  EXPECT_EQ(fs::read_file(path),
            "is0(\"dog\",\"animal\")\r\neq(a(\"x\"),s(\"y\"))\r\nmeans(\"soon\",\"time\")\r\n");

  relations_facts loaded;
  // Were loading to add to the table, this fact would make the size 4 instead of 3.
  loaded.add(is0{"old", "fact"});
  ASSERT_TRUE(load_relations(loaded, path));
  EXPECT_EQ(loaded.size(), 3u) << "the old facts are replaced";
  EXPECT_TRUE(loaded.means("soon", "time"));

  // A missing file and a file that is no fact text leave the table alone.
  EXPECT_FALSE(load_relations(loaded, (work / "missing.kbo").string()));
  fs::write_text((work / "inf.kbo").string(), "SQLite format 3\n");
  EXPECT_FALSE(load_relations(loaded, (work / "inf.kbo").string()));
  // Both refused loads must leave the three facts in place, so a table may not be cleared before
  // the new text has proved readable.
  EXPECT_EQ(loaded.size(), 3u);
}

// The conscience rules and what they conclude.
class ConscienceTest : public ReactionTest {
 protected:
  // Takes a sentence of the form "conclusion if condition". The part before "if" becomes the head,
  // the rest the body, and the entry goes to the chain "consc_rules". A failed assertion leaves
  // this helper, not the test that called it.
  void consc_rule(std::string_view text) {
    auto s = parse(text);
    ASSERT_TRUE(s);
    const auto& r = s->as<parser::sent_c>();
    auto head = terms::sent_list(parser::cla_sent(*r.first));
    auto body = terms::body_list(r.rest);
    ASSERT_TRUE(head && body) << text;
    kb::insert_kb(ctx, 1, "consc_rules", terms::kbentry{terms::kbentry_c{*head, *body}});
  }
};

TEST_F(ConscienceTest, PassesEndWhenNothingNewIsDrawn) {
  ctx.dialogue.facts.add(conscience_flag{});
  // Without rules one pass draws nothing.
  EXPECT_EQ(say("Mary likes apple."), "\nGot it.");
  // A rule whose body keeps holding: every pass draws its conclusion again.
  consc_rule("Mary likes John if John likes Mary.");
  EXPECT_EQ(say("John likes Mary."), "\nGot it.");
  auto concl = chain("conscience");
  // The first pass draws "Mary likes John" as something new. The next draws the same again, finds
  // nothing new and ends the passes, so the chain holds two equal entries.
  ASSERT_EQ(concl.size(), 2u) << "drawn in the first pass and again in the last";
  EXPECT_EQ(concl[0], concl[1]);
  // The flag is a mark between passes and must not outlive the sentence.
  EXPECT_FALSE(ctx.dialogue.facts.has<got_consc_flag>());
  // A definition is stored as a statement in conscience mode.
  EXPECT_EQ(say("dogs are animals!"), "\nGot it.");
  EXPECT_TRUE(ctx.reactions.relations.all<is0>().empty());
  // A question is answered.
  EXPECT_EQ(say("does Mary like John?"), "\n Yes.");
}

}  // namespace
}  // namespace kq::reactions::testing
