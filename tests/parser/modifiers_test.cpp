// Direct and indirect objects and the adverbial modifiers.

#include <gtest/gtest.h>

#include "phrase_fixture.h"

namespace kq::parser::testing::phrases {
namespace {

using V = std::vector<std::string>;

// The expected text of a modifier list with one item: 0 is the list's "or" flag, the empty string
// says no connective follows the item, and the final n closes the chain.
std::string am1(const std::string& item) { return "a(ml(0,ll(\"\"," + item + ",n)))"; }
// Neither name needs an entry in the word table, because toks turns a capitalised word into a
// proper-name token.
const std::string kJohn = np1("n(n,p([\"John\"]),n)");
const std::string kMary = np1("n(n,p([\"Mary\"]),n)");

// Each helper runs one rule through all<>, whose continuation records a reading and returns false,
// so the rule backtracks into its next one. The expected vectors therefore fix the order of the
// readings as well as their content. An empty vector means the rule failed, while "n" means it
// succeeded without taking anything.
class ModifierTest : public PhraseTest {
 protected:
  V dobj(std::string_view text, int modal = 0) {
    return all<dirobj>(text, [&](Toks t, Out<dirobj> k) { return s_dirobj(p, modal, t, k); });
  }
  V iobj(std::string_view text) {
    return all<indirobj>(text, [&](Toks t, Out<indirobj> k) { return s_indirobj(p, t, k); });
  }
  V mm(std::string_view text, std::string_view pos = "") {
    return all<adv_m>(text, [&](Toks t, Out<adv_m> k) { return s_adv_mm(p, pos, t, k); });
  }
  V am(std::string_view text) {
    return all<adv_m>(text, [&](Toks t, Out<adv_m> k) { return s_adv_m(p, t, k); });
  }
  V one_am(std::string_view text, int named = 0) {
    return all<adv_m1>(text, [&](Toks t, Out<adv_m1> k) { return s_oneadv_m(p, named, t, k); });
  }
};

TEST_F(ModifierTest, DirectObject) {
  EXPECT_EQ(dobj("| dog"), V{"n1 @1"});  // commits
  EXPECT_EQ(dobj(""), V{"n"});
  // The object is optional, so after the real reading comes n with the token untouched, hence @1.
  EXPECT_EQ(dobj("dog"), (V{"d(" + np1("n(n,dog:1,n)") + ")", "n @1"}));
  EXPECT_EQ(dobj("@do:X"), V{"d(f(\"X\"))"});
  EXPECT_EQ(dobj("@do:X ( dog )"), V{"d(fn(\"X\",ml(0,ll(\"\",n(n,dog:1,n),n))))"});
  // With no ")" the named object is dropped whole, and n leaves all three tokens: the name, "("
  // and dog.
  EXPECT_EQ(dobj("@do:X ( dog"), V{"n @3"});
}

TEST_F(ModifierTest, IndirectObjectReadings) {
  // The longest list comes first. Stopping after John leaves "and to Mary", which is @3, and
  // taking nothing leaves all five tokens.
  EXPECT_EQ(iobj("to John and to Mary"),
            (V{"i(ml(0,ll(\"and\",p(\"to\"," + kJohn + "),ll(\"\",p(\"to\"," + kMary + "),n))))",
               "i(ml(0,ll(\"\",p(\"to\"," + kJohn + "),n))) @3", "n @5"}));
  EXPECT_EQ(iobj("not to John"), (V{"i(ml(0,ll(\"\",no(\"\",p(\"to\"," + kJohn + ")),n)))", "n @3"}));
  // The comma is given back when no indirect object follows it, so both it and slowly remain.
  EXPECT_EQ(iobj("to John , slowly").front(), "i(ml(0,ll(\"\",p(\"to\"," + kJohn + "),n))) @2");
  EXPECT_EQ(iobj("@io:I ( to John )"), V{"fi(\"I\",ml(0,ll(\"\",p(\"to\"," + kJohn + "),n)))"});
  // io1 names a single item inside an ordinary list, so the empty reading stays possible, unlike
  // with io above.
  EXPECT_EQ(iobj("@io1:J"), (V{"i(ml(0,ll(\"\",f(\"J\"),n)))", "n @1"}));
}

TEST_F(ModifierTest, PhrasesThatAreNoIndirectObject) {
  // Time and place phrases, a gerund, a noun slot without text: only n.
  for (const char* text : {"in the morning", "on the table", "towards the house", "to swimming",
                           "to #f"}) {
    // The prefix "n " with its space matches only an empty reading with tokens left over, whatever
    // their number.
    EXPECT_EQ(iobj(text).front().substr(0, 2), "n ") << text;
  }
  // The time phrase is a modifier; a preposition with no kind is none.
  EXPECT_EQ(am("in the morning").front(), am1("a(p(\"in\"," + np1("n(n,morning:1,n)") + "),\"t\")"));
  EXPECT_EQ(am("to John").front(), "n @2");
  EXPECT_EQ(am("to #f").front(), "n @2");
  // Now "in" itself carries the time relation, so house, which is no time word, still gives kind
  // "t".
  sem.means_facts.push_back({"in", "time"});
  EXPECT_EQ(am("in the house").front(), am1("a(p(\"in\"," + np1("n(n,house:1,n)") + "),\"t\")"));
}

TEST_F(ModifierTest, AdverbKinds) {
  // Manner adverbs belong to s_adv_mm, time and place adverbs to s_adv_m. An adverb with no
  // relation, such as loudly, is accepted by both as "unknown".
  EXPECT_EQ(mm("slowly"), (V{am1("a(a(slowly:1),\"m\")"), "n @1"}));
  EXPECT_EQ(am("slowly"), V{"n @1"});
  EXPECT_EQ(am("yesterday").front(), am1("a(a(yesterday:1),\"t\")"));
  EXPECT_EQ(mm("yesterday"), V{"n @1"});
  EXPECT_EQ(am("here").front(), am1("a(a(here:1),\"p\")"));
  EXPECT_EQ(mm("loudly").front(), am1("a(a(loudly:1),\"unknown\")"));
  EXPECT_EQ(am("loudly").front(), am1("a(a(loudly:1),\"unknown\")"));
  EXPECT_EQ(am("not yesterday").front(), am1("no(\"\",a(a(yesterday:1),\"t\"))"));
  EXPECT_EQ(mm("slowly and quickly").front(),
            "a(ml(0,ll(\"and\",a(a(slowly:1),\"m\"),ll(\"\",a(a(quickly:1),\"m\"),n))))");
}

TEST_F(ModifierTest, IngVerbPhraseIsAMannerModifier) {
  EXPECT_EQ(mm("swimming").front(), am1("a(vp(swimming=swim:3,n,n,n,n),\"m\")"));
  // Before the verb it is not taken.
  EXPECT_EQ(mm("swimming", "p"), V{"n @1"});
}

TEST_F(ModifierTest, AdverbialClauses) {
  const std::string he = "s(" + np1("n(n,he:1,n)") + ")";
  const std::string came = "p(vp(ml(0,ll(\"\",vp(came=come:2,n,n,n,n),n))))";
  struct Case {
    const char* text;
    std::string first;
  } cases[] = {
      {"because he came", am1("a(ca(sc(\"because\",n," + he + "," + came + ")),\"c\")")},
      {"as soon as he came", am1("a(ca(sc(\"as soon as\",n," + he + "," + came + ")),\"t\")")},
      {"as he came", am1("a(ca(sc(\"as\",n," + he + "," + came + ")),\"m\")")},
      {"so that he came", am1("a(ca(sc(\"so that\",n," + he + "," + came + ")),\"prp\")")},
      {"when ( he came )", am1("a(ca(sc1(\"when\",n," + he + "," + came + ")),\"t\")")},
  };
  // Only the first reading is compared, so "as soon as" must win over the shorter "as".
  for (const Case& c : cases) {
    EXPECT_EQ(first<adv_m>(c.text, [&](Toks t, Out<adv_m> k) { return s_adv_m(p, t, k); }),
              c.first)
        << c.text;
  }
}

TEST_F(ModifierTest, NamedModifiers) {
  EXPECT_EQ(am("@advm:M"), V{"f(\"M\")"});
  EXPECT_EQ(am("@advm:M ( yesterday )"), V{"fa(\"M\",ml(0,ll(\"\",a(a(yesterday:1),\"t\"),n)))"});
  EXPECT_EQ(mm("@amm:M ( slowly )"), V{"fa(\"M\",ml(0,ll(\"\",a(a(slowly:1),\"m\"),n)))"});
  EXPECT_EQ(mm("@amm1:M").front(), am1("f(\"M\")"));
  // One named modifier with its written kind.
  EXPECT_EQ(one_am("@advm1:T ( 'p' here )"), V{"fa(\"T\",a(here:1),\"p\")"});
  // The kind comes from the quoted letter, as neither "in" nor the named phrase supplies one.
  EXPECT_EQ(one_am("@advm1:T ( 't' in @np:X )"), V{"fa(\"T\",p(\"in\",f(\"X\")),\"t\")"});
  EXPECT_EQ(one_am("@advm1:T"), V{"f(\"T\")"});
  EXPECT_TRUE(one_am("@advm1:T ( 'm' here )").empty());
  EXPECT_TRUE(one_am("@advm1:T ( 't' not yesterday )").empty());
  EXPECT_TRUE(one_am("@advm1:T ( 'p' here").empty());
  // A noun phrase given by name has a kind only inside a typed modifier.
  EXPECT_EQ(one_am("in @np:X", 1), V{"a(p(\"in\",f(\"X\")),\"u\")"});
  EXPECT_TRUE(one_am("in @np:X", 0).empty());
}

}  // namespace
}  // namespace kq::parser::testing::phrases
