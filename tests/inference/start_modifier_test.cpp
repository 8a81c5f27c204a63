// A stored statement's start adverbial among its verbs' modifiers.
#include "inference/start_modifier.h"

#include "fixture.h"

namespace kq::inference::testing {
namespace {

// The kind is the code in the second slot: in the cases below "t" and "p" starts join the general
// modifiers, "m" goes to the manner slot and "c" is not folded in.
std::string adv(const std::string& word, const std::string& kind) {
  return R"(c("a1",[c("ad",[w(")" + word + R"(",")" + word + R"(",adv([]),1)]),s(")" + kind +
         R"(")]))";
}
// c("am", [ml(Flag, Chain)]) of the items, joined by `sep`.
std::string mods(std::initializer_list<std::string> items, const std::string& sep = "",
                 int flag = 0) {
  // Built from the last item backwards, with "n" as the end. While the chain is still "n" the item
  // is the last one and gets an empty separator: home and here with " " give ll("
  // ",home,ll("",here,n)).
  std::string chain = "n";
  for (auto it = std::rbegin(items); it != std::rend(items); ++it)
    chain = R"(ll(")" + std::string(chain == "n" ? "" : sep) + R"(",)" + *it + "," + chain + ")";
  return R"(c("am",[ml()" + std::to_string(flag) + "," + chain + ")])";
}
// The slots are verb, object, manner, one that stays empty here, and modifiers; a("n") marks an
// empty slot.
std::string vp1(const std::string& verb, const std::string& dobj = R"(a("n"))",
                const std::string& manner = R"(a("n"))", const std::string& modifiers = R"(a("n"))") {
  return R"(c("vp1",[s(")" + verb + R"("),)" + dobj + "," + manner + R"(,a("n"),)" + modifiers +
         "])";
}
// Links verbs the way mods links modifiers, but without the wrapper, which head adds. With a
// single verb the separator is not used at all.
std::string chain(std::initializer_list<std::string> items, const std::string& sep) {
  std::string c = "n";
  for (auto it = std::rbegin(items); it != std::rend(items); ++it)
    c = R"(ll(")" + std::string(c == "n" ? "" : sep) + R"(",)" + *it + "," + c + ")";
  return c;
}
// The flag and the separator are set independently, so a list joined by "or" must pass 1 as well
// as "or".
std::string head(const std::string& start, std::initializer_list<std::string> vps,
                 const std::string& sep = "and", int flag = 0) {
  return R"(c("s",[)" + start + R"(,c("sp",[a("n")]),c("pp",[c("vp",[ml()" +
         std::to_string(flag) + "," + chain(vps, sep) + R"()])]),c("st",[a("n")])]))";
}
// The infinitive sits in the object slot of the modal, as a verb phrase where object puts a noun.
std::string infinitive(const std::string& vp) {
  return R"(c("do",[c("np",[ml(0,ll("",)" + vp + ",n))])])";
}
std::string object(const std::string& noun) {
  return R"(c("do",[c("np",[ml(0,ll("",c("np1",[a("n"),s(")" + noun + R"("),a("n")]),n))])]))";
}

// Results are compared as printed text, so an expected term must match in every separator and
// empty slot. "none" means that the function returned no term.
std::string folded(const std::string& text) {
  auto r = start_among_modifiers(S(text).as<terms::sterm_c>());
  return r ? T(terms::sterm{*r}) : "none";
}

TEST(StartAmongModifiers, TheStartJoinsTheModifiersOfItsKind) {
  const std::string yesterday = adv("yesterday", "t"), home = adv("home", "p");
  const std::string slowly = adv("slowly", "m"), here = adv("here", "p");
  const std::string fast = adv("fast", "m");
  struct Case {
    const char* what;
    std::string stored, expected;
  };
  // In each folded result the start also stays in its own slot; the verb phrase gains a further
  // copy, placed last among its modifiers. The third case spells its chain out because mods would
  // repeat the separator: the link of home keeps " ", while here, once last, keeps "" and the new
  // link follows it. A modal passes the start on to its infinitive and gets none itself. Lists
  // joined by "or", of modifiers or of verbs, give "none".
  const Case cases[] = {
      {"time, no modifiers", head(yesterday, {vp1("came")}),
       head(yesterday, {vp1("came", R"(a("n"))", R"(a("n"))", mods({yesterday}))})},
      {"time after a modifier", head(yesterday, {vp1("came", R"(a("n"))", R"(a("n"))", mods({home}))}),
       head(yesterday, {vp1("came", R"(a("n"))", R"(a("n"))", mods({home, yesterday}))})},
      {"time after two side by side",
       head(yesterday, {vp1("came", R"(a("n"))", R"(a("n"))", mods({home, here}, " "))}),
       head(yesterday, {vp1("came", R"(a("n"))", R"(a("n"))",
                            R"(c("am",[ml(0,ll(" ",)" + home + R"(,ll("",)" + here + R"(,ll("",)" +
                                yesterday + R"(,n))))]))")})},
      {"place, with an object", head(here, {vp1("buys", object("book"))}),
       head(here, {vp1("buys", object("book"), R"(a("n"))", mods({here}))})},
      {"manner in the manner slot", head(slowly, {vp1("walks", R"(a("n"))", R"(a("n"))", mods({home}))}),
       head(slowly, {vp1("walks", R"(a("n"))", mods({slowly}), mods({home}))})},
      {"manner after a manner adverb", head(slowly, {vp1("walks", R"(a("n"))", mods({fast}))}),
       head(slowly, {vp1("walks", R"(a("n"))", mods({fast, slowly}))})},
      {"each verb of a list", head(yesterday, {vp1("sang"), vp1("danced")}),
       head(yesterday, {vp1("sang", R"(a("n"))", R"(a("n"))", mods({yesterday})),
                        vp1("danced", R"(a("n"))", R"(a("n"))", mods({yesterday}))})},
      {"the infinitive after a modal", head(yesterday, {vp1("can", infinitive(vp1("swim")))}),
       head(yesterday,
            {vp1("can", infinitive(vp1("swim", R"(a("n"))", R"(a("n"))", mods({yesterday}))))})},
      {"no start", head(R"(a("n"))", {vp1("came")}), "none"},
      {"a start of another kind", head(adv("however", "c"), {vp1("came")}), "none"},
      {"modifiers joined by or",
       head(yesterday, {vp1("came", R"(a("n"))", R"(a("n"))", mods({home, here}, "or", 1))}), "none"},
      {"verbs joined by or", head(yesterday, {vp1("sang"), vp1("danced")}, "or", 1), "none"},
  };
  for (const Case& c : cases) {
    // Names the case in a failure message, since all cases share one expectation.
    SCOPED_TRACE(c.what);
    EXPECT_EQ(folded(c.stored), c.expected);
  }
}

}  // namespace
}  // namespace kq::inference::testing
