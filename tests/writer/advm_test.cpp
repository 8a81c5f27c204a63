// Adverbial modifiers in their passes, start adverbials.

#include "fixture.h"

namespace kq::writer::testing {
namespace {

// AdvAp marks an adverb that is written before the verb; the ones made with AdvA, and the verbal
// modifier kVerbal, wait for the passes after it. The list tests below mix the two sorts to see
// what each pass leaves out.
const adv_m1 kOften = AdvAp(Adv("often"));
const adv_m1 kQuickly = AdvA(Adv("quickly"));
const adv_m1 kQuietly = AdvA(Adv("quietly"));
const adv_m1 kVerbal = adv_m1_a{a_m{VP(V("singing", "sing", 3))}, "m"};

// An empty optional means that the pass fails. Text that comes back unchanged means that the
// modifier is skipped in that pass, which is a success.
struct PassCase {
  const char* name;
  adv_m1 mod;
  std::optional<std::string> p, n, end;  // passes "p", "n", ""
};

// Pass "p" writes only adverbs that stand before the verb, pass "n" writes the others, and the
// closing pass "" takes both sorts. So "often" turns "he" into "he often" in "p", leaves "he
// sings" alone in "n" and gives "he sings often" at the end.
TEST_F(WriterTest, SingleModifierInEachPass) {
  const adv_m1 in_garden = adv_m1_a{a_m{prep_phrase{"in", NP(N("garden"), Det(N("the")))}}, "p"};
  // Content is looked at only in a pass that would write it: the rows with named or v content
  // succeed in "p" with the text unchanged and fail in "n". The last argument of AdvA is the type
  // of the modifier, and a type "p" has nothing to do with the pass "p".
  const PassCase cases[] = {
      {"pre-verb adverb", kOften, "he often", "he sings", "he sings often"},
      {"adverb", AdvA(Adv("well")), "he", "he sings well", "he sings well"},
      // The closing pass keeps a negated pre-verb adverb as it keeps the plain one.
      {"negated pre-verb adverb", NotAdv(AdvAp(Adv("always"))), "he not always", "he sings",
       "he sings not always"},
      {"negated adverb", NotAdv(AdvA(Adv("well"))), "he", "he sings not well", "he sings not well"},
      {"double negation", NotAdv(NotAdv(AdvA(Adv("well")))), "he", "he sings not not well",
       "he sings not not well"},
      {"prepositional", in_garden, "he", "he sings in the garden", "he sings in the garden"},
      {"verbal", kVerbal, "he", "he sings singing", "he sings singing"},
      {"clause", adv_m1_a{a_m{a_m_ca{SC("when", He(), PredVerb(V("came", "come", 2)))}}, "t"}, "he",
       "he sings when he came", "he sings when he came"},
      {"type p is no pass", AdvA(Adv("here"), "p"), "he", "he sings here", "he sings here"},
      {"named", adv_m1{named{"Advm1"}}, "he", "he sings Advm1", "he sings Advm1"},
      {"named with value", adv_m1_fa{"loc", a_m{a_m_a{Adv("here")}}, "p"}, "he", "he sings loc",
       "he sings loc"},
      {"named content", adv_m1_a{a_m{named{"X"}}, "m"}, "he", std::nullopt, std::nullopt},
      {"v content", adv_m1_a{a_m{a_m_v{"x"}}, "m"}, "he", std::nullopt, std::nullopt},
      {"named noun phrase", adv_m1_a{a_m{prep_phrase{"in", nounp{named{"X"}}}}, "p"}, "he", std::nullopt,
       std::nullopt},
      {"adverb without a form", AdvA(words1{nil{}}), "he", std::nullopt, std::nullopt},
      {"pre-verb adverb without a form", AdvAp(words1{nil{}}), "he", "he sings", "he sings"},
      {"none", adv_m1{nil{}}, "he", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(write_advm1(s, "he", c.mod, "p"), c.p) << c.name << " p";
    EXPECT_EQ(write_advm1(s, "he sings", c.mod, "n"), c.n) << c.name << " n";
    EXPECT_EQ(write_advm1(s, "he sings", c.mod, ""), c.end) << c.name << " end";
    // Any other letter acts like "n".
    EXPECT_EQ(write_advm1(s, "he sings", c.mod, "x"), c.n) << c.name << " x";
  }
}

TEST_F(WriterTest, SingleModifierInQuestionMode) {
  // In question mode a named modifier gives way to its value, so loc is written as "in garden"
  // instead of its name.
  flags.write_q = 1;
  const adv_m1 loc = adv_m1_fa{"loc", a_m{prep_phrase{"in", NP(N("garden"))}}, "p"};
  EXPECT_EQ(write_advm1(s, "he sings", loc, "n"), "he sings in garden");
  EXPECT_EQ(write_advm1(s, "he", loc, "p"), "he");
  // Its value an adverb before the verb: written in no pass of the first slot.
  const adv_m1 pre = adv_m1_fa{"T", a_m{a_m_ap{Adv("often")}}, "t"};
  EXPECT_EQ(write_advm1(s, "he", pre, "p"), "he");
  EXPECT_EQ(write_advm1(s, "he", pre, "n"), "he");
  // Names without a value are skipped in question mode, whatever the pass. Outside it, the first
  // would be written as "Advm1" and the second would fail in "n" and in the closing pass.
  for (const char* kind : {"p", "n", ""}) {
    EXPECT_EQ(write_advm1(s, "he", adv_m1{named{"Advm1"}}, kind), "he");
    EXPECT_EQ(write_advm1(s, "he", adv_m1_a{a_m{named{"X"}}, "m"}, kind), "he");
  }
}

TEST_F(WriterTest, ModifierListsDropSeparatorsByPass) {
  // The separator stored with an item stands between it and the next one, and an empty separator
  // is written as a comma. Pass "n" skips "often" and its comma with it, which gives " quickly and
  // quietly"; the closing pass writes all three items.
  const adv_m chain = Mods({{kOften, ""}, {kQuickly, "and"}, {kQuietly, ""}});
  EXPECT_EQ(write_advm(s, "", chain, "p"), " often");
  EXPECT_EQ(write_advm(s, "", chain, "n"), " quickly and quietly");
  EXPECT_EQ(write_advm(s, "", chain, ""), " often, quickly and quietly");
  EXPECT_EQ(write_advm(s, "", Mods({{kQuickly, ""}, {AdvA(Adv("carefully")), "and"}, {kQuietly, ""}}), ""),
            " quickly, carefully and quietly");
  // Before the verb no separator stands next to an item written after it.
  EXPECT_EQ(write_advm(s, "", Mods({{kOften, ""}, {kVerbal, ""}}), "p"), " often");
  // Both items are left for a later pass, so the "and" between them has to go as well and nothing
  // is written.
  EXPECT_EQ(write_advm(s, "", Mods({{kVerbal, "and"}, {kVerbal, ""}}), "p"), "");
  EXPECT_EQ(write_advm(s, "", Mods({{kVerbal, "and"}, {kOften, ""}}), "p"), " often");
  EXPECT_EQ(write_advm(s, "", Mods({{kQuickly, "and"}, {kQuietly, ""}}), "p"), "");
  EXPECT_EQ(write_advm(s, "", Mods({{NotAdv(kOften), ""}, {kQuickly, ""}}), "n"), ", quickly");
  // One item that cannot be written fails the whole list, even though "quickly" before it could
  // be.
  EXPECT_EQ(write_advm(s, "", Mods({{kQuickly, ""}, {adv_m1{nil{}}, ""}}), "n"), std::nullopt);
}

TEST_F(WriterTest, QuestionedNamedModifierTakesNoSeparator) {
  // The value of X is itself a name, so question mode has nothing to write for it. Its comma must
  // vanish too, or the text would begin with ", quickly".
  const adv_m mods = Mods({{adv_m1_fa{"X", a_m{named{"Y"}}, "p"}, ""}, {kQuickly, ""}});
  EXPECT_EQ(write_advm(s, "", mods, "n"), " X, quickly");
  flags.write_q = 1;
  EXPECT_EQ(write_advm(s, "", mods, "n"), " quickly");
}

TEST_F(WriterTest, NamedModifierPhrases) {
  const adv_m named_slot{named{"M"}};
  // The name stands for the whole list. Outside question mode only M is written; in question mode
  // the list inside is spread over the passes, "often" in "p" and "quickly" in "n".
  const adv_m with_value{adv_m_fa{"M", mlist<lladv_ms>(Items<adv_m1>{{kOften, ""}, {kQuickly, ""}})}};
  EXPECT_EQ(write_advm(s, "x", adv_m{nil{}}, "n"), "x");
  EXPECT_EQ(write_advm(s, "x", named_slot, "n"), "x M");
  EXPECT_EQ(write_advm(s, "x", named_slot, ""), "x M");
  EXPECT_EQ(write_advm(s, "x", with_value, "n"), "x M");
  flags.write_q = 1;
  EXPECT_EQ(write_advm(s, "x", named_slot, "n"), "x");
  EXPECT_EQ(write_advm(s, "x", with_value, "p"), "x often");
  EXPECT_EQ(write_advm(s, "x", with_value, "n"), "x quickly");
}

TEST_F(WriterTest, NamedFirstModifierSlotIsWrittenOnce) {
  // write_advm writes a named slot in pass "n" and in the closing pass alike, so a verb phrase
  // that goes through several passes must take care that M appears once.
  const verbp1 vp{VP(V("reads", "read", 5), Obj(NP(N("books"))), adv_m{named{"M"}})};
  EXPECT_EQ(write_verbp1(s, "He", vp, false, true), "He reads books M");
  const verbp1 vp2{VP(V("reads", "read", 5), Obj(NP(N("books"))),
                      adv_m{adv_m_fa{"M", mlist<lladv_ms>(Items<adv_m1>{{kOften, ""}})}})};
  EXPECT_EQ(write_verbp1(s, "He", vp2, false, true), "He reads books M");
  flags.write_q = 1;
  // Now the value is written instead of M, and as a pre-verb adverb it moves from behind the
  // object to the front of the verb.
  EXPECT_EQ(write_verbp1(s, "He", vp2, false, true), "He often reads books");
}

TEST_F(WriterTest, ThreePassesOfAVerbPhrase) {
  // The verb splits the list: "often" goes before it without its comma, the other two follow with
  // their "and", and the nil object adds nothing.
  const verbp1 vp{VP(V("works", "work", 5), dirobj{nil{}}, Mods({{kOften, ""}, {kQuickly, "and"}, {kQuietly, ""}}))};
  EXPECT_EQ(write_verbp1(s, "", vp, false, true), " often works quickly and quietly");
}

TEST_F(WriterTest, StartAdverbial) {
  // A start adverbial brings its own comma, ready for the subject to follow. With nil no comma is
  // written and the text stays as it was.
  EXPECT_EQ(write_start_adv(s, "", AdvA(Adv("Yesterday"), "t")), " Yesterday,");
  EXPECT_EQ(write_start_adv(s, "x", adv_m1{nil{}}), "x");
  flags.write_q = 1;
  EXPECT_EQ(write_start_adv(s, "", AdvA(Adv("Yesterday"), "t")), " Yesterday,");
  // Question mode is still on here. Unlike write_advm1, which then skips a bare name,
  // write_start_adv fails on names, negations and pre-verb adverbs.
  for (const adv_m1& bad : {adv_m1{named{"A"}}, adv_m1{adv_m1_fa{"A", a_m{a_m_a{Adv("x")}}, "t"}},
                            NotAdv(AdvA(Adv("x"))), kOften, AdvA(words1{nil{}})}) {
    EXPECT_EQ(write_start_adv(s, "", bad), std::nullopt);
  }
}

}  // namespace
}  // namespace kq::writer::testing
