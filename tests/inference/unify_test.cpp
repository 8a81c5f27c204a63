// Unification of engine terms with stored terms.
#include <pthread.h>

#include <functional>

#include "fixture.h"
#include "../support/thread_stack.h"

namespace kq::inference::testing {
namespace {

using UnifyTest = EngineTest;

struct Case {
  const char* engine;  // stored text of the engine term
  const char* stored;
  bool match;
};

void run_table(EngineTest& t, std::initializer_list<Case> cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.engine) + " ~ " + c.stored);
    Attempt a(t.s);
    EXPECT_EQ(t.U(t.E(c.engine), c.stored), c.match);
  }
}

TEST_F(UnifyTest, BoundTerms) {
  run_table(*this, {
                       {"i(2)", "r(2.4)", true},
                       {"i(2)", "r(2.5)", false},
                       {"i(3)", "r(2.5)", true},
                       {"i(-3)", "r(-2.5)", true},
                       {"i(5)", "r(3000000000)", false},
                       {"i(-2147483648)", "r(-2147483648)", true},
                       {"r(2)", "i(2)", true},
                       {"r(2.4)", "i(2)", false},
                       {"r(2.5)", "r(2.5)", true},
                       {"e(i(3))", "i(3)", true},
                       {"e(r(2))", "r(2)", true},
                       {R"(a("n"))", R"(s("x"))", true},
                       {R"(a("n1"))", R"(c("s",[i(1)]))", true},
                       {R"(a("x"))", R"(a("y"))", false},
                       {R"(s("x"))", R"(s("x"))", true},
                       {R"(s("x"))", R"(s("X"))", false},
                       {"ch('a')", "ch('a')", true},
                       {"col(1)", "col(2)", false},
                       {"n", "n1", false},
                       {"ml(0,n)", "ml(0,n)", true},
                       {"ml(0,n)", "ml(1,n)", false},
                       {R"(ll("",i(1),n))", R"(ll("",i(1),n))", true},
                       {R"(c("sc11",[i(1)]))", R"(c("sc1",[i(1)]))", true},
                       {R"(c("sc1",[i(1)]))", R"(c("sc11",[i(2)]))", false},
                       {R"(c("np1",[i(1)]))", R"(c("vp1",[i(1)]))", false},
                       {R"(c("x",[i(1),i(2)]))", R"(c("x",[i(1)]))", false},
                       {R"(fun("f",[i(1)]))", R"(fun("f",[i(1)]))", true},
                       {R"(pred("p",[i(1)]))", R"(comm("p",[i(1)]))", false},
                       {R"(no("not",s("dog")))", R"(s("cat"))", true},
                       {R"(no("not",s("dog")))", R"(s("dog"))", false},
                       {R"(no("not",s("dog")))", R"(no("not",s("dog")))", true},
                       {R"(s("x"))", R"(l(n,n))", false},
                       {R"(s("x"))", "sck(1)", false},
                   });
}

TEST_F(UnifyTest, FreeEngineTermsTakeTheStoredShape) {
  term x = E(R"(v("X"))");
  EXPECT_TRUE(U(x, "i(3)"));
  EXPECT_EQ(P(x), "i(3)");

  term y = E(R"(v("Y"))");
  EXPECT_TRUE(U(y, R"(v("_"))"));
  EXPECT_TRUE(s.is_free(y));
  EXPECT_FALSE(U(y, "l(n,n)"));
  EXPECT_FALSE(U(y, "sck(1)"));
  EXPECT_TRUE(s.is_free(y));

  // Lists grow to the stored length.
  cell l0 = s.fresh(), l2 = s.fresh();
  EXPECT_TRUE(U(s.mk(talt::c, {s.mk_text("x"), l0}), R"(c("x",[]))"));
  EXPECT_EQ(s.kind_of(l0), kind::nil);
  EXPECT_TRUE(U(s.mk(talt::c, {s.mk_text("x"), l2}), R"(c("x",[i(1),v("_")]))"));
  EXPECT_EQ(s.kind_of(s.tail(s.deref(s.tail(l2)))), kind::nil);

  // r(X) with X free takes a stored integer as a real.
  cell r = s.mk_node(talt::r);
  EXPECT_TRUE(U(r, "i(2)"));
  EXPECT_EQ(s.real_value(s.arg(r, 0)), 2.0);
}

TEST_F(UnifyTest, FailureLeavesNoBinding) {
  term t = E(R"(c("x",[v("A"),i(1),v("B")]))");
  int before = entries(env);
  EXPECT_FALSE(U(t, R"(c("x",[i(5),i(2),v("C")]))"));
  EXPECT_TRUE(s.is_free(V("A")));
  EXPECT_EQ(entries(env), before);
}

TEST_F(UnifyTest, StoredVariablesAndProgramVariables) {
  EXPECT_TRUE(U(E("i(5)"), R"(v("N"))"));
  EXPECT_EQ(P(V("N")), "i(5)");
  EXPECT_FALSE(U(E("i(6)"), R"(v("N"))"));

  hooks.proc_vars.push_back({"x", S("i(7)")});
  int before = entries(env);
  EXPECT_TRUE(U(E("i(7)"), R"(v("x"))"));
  EXPECT_FALSE(U(E("i(8)"), R"(v("x"))"));
  EXPECT_EQ(entries(env), before);
}

TEST_F(UnifyTest, BreakEndsTheRun) {
  hooks.brk = true;
  EXPECT_EQ(error_of([&] { U(s.i(1), "i(1)"); }), 0);
}

TEST_F(UnifyTest, LogicalExpressionsAreProved) {
  term le = s.mk(talt::le, {s.i(1)});
  hooks.log = [](Engine&, term) { return true; };
  EXPECT_TRUE(U(le, "i(3)"));
  hooks.log = [](Engine&, term) { return false; };
  EXPECT_FALSE(U(le, "i(3)"));
}

TEST_F(UnifyTest, LabelledPhrases) {
  // Engine f(A, B): B, then A, must match.
  EXPECT_TRUE(U(s.mk(talt::f, {s.s("x"), s.s("x")}), R"(s("x"))"));
  EXPECT_FALSE(U(s.mk(talt::f, {s.s("y"), s.s("x")}), R"(s("x"))"));
  term f = E(R"(c("fnp1",[s("L"),v("P")]))");
  EXPECT_TRUE(U(f, "i(7)"));
  EXPECT_EQ(P(V("L")), "i(7)");
  EXPECT_EQ(P(V("P")), "i(7)");

  // A stored labelled phrase against a free engine term gives f(Label, Phrase).
  term x = s.fresh();
  EXPECT_TRUE(U(x, R"(c("fnp1",[s("X"),i(3)]))"));
  ASSERT_TRUE(s.is(x, talt::f));
  EXPECT_EQ(s.deref(s.arg(x, 0)), s.deref(V("X")));
  // Against a bound engine term the phrase must match and the label names it.
  EXPECT_TRUE(U(E("i(3)"), R"(c("fsp",[s("Y"),i(3)]))") == false);  // c("sp",[i(3)]) is no i(3)
  EXPECT_TRUE(U(E("i(3)"), R"(c("fvp1",[s("Y"),i(3)]))"));
  EXPECT_EQ(P(V("Y")), "i(3)");
  EXPECT_FALSE(U(E("i(4)"), R"(c("fvp1",[s("Z"),i(3)]))"));
}

TEST_F(UnifyTest, Words) {
  const char* dog = R"(w("dog","dog",n([1]),1))";
  run_table(*this, {
                       {dog, dog, true},
                       {R"(w("dogs","dog",n([1]),2))", dog, true},
                       {R"(w("dog","dog",n([]),1))", R"(w("dog","dog",n([1,2]),1))", true},
                       {R"(w("cat","cat",n([]),1))", dog, false},
                       {R"(w("dog","dog",adj([]),1))", R"(w("dog","dog",v([]),1))", false},
                       {R"(s("dog"))", dog, true},
                       {R"(s("big"))", R"(w("big","big",adj([]),1))", false},
                       {R"(w("it","it",pro("per"),1))", R"(s("it"))", true},
                       // Classes: code lists in full; nouns also by their base words.
                       {R"(w("big","big",adj([1]),1))", R"(w("big","big",adj([1,2]),1))", false},
                       {R"(w("dog","dog",n([7]),1))", R"(w("dog","dog",n([3]),1))", true},
                       {R"(w("a","a",pre,0))", R"(w("a","a",pt,0))", false},
                   });
  // A free article text takes the stored one.
  cell art = s.mk_part(palt::art);
  cell text = s.arg(art, 0);
  EXPECT_TRUE(U(s.mk(talt::w, {s.mk_text("the"), s.mk_text("the"), art, s.mk_int(0)}),
                R"(w("the","the",art("def"),0))"));
  EXPECT_EQ(s.text(text), "def");
  // The is-a relation of words: stored base first, engine base second.
  hooks.isa.insert({"dog", "animal"});
  run_table(*this, {
                       {R"(w("animal","animal",n([]),1))", dog, true},
                       {dog, R"(w("animal","animal",n([]),1))", false},
                       {R"(s("animal"))", dog, true},
                       {R"(w("animal","animal",v([]),1))", R"(w("dog","dog",v([]),1))", false},
                   });
  // An unbound base of a noun is an error in the is-a match.
  cell noun = s.mk_part(palt::n);
  s.bind(s.arg(noun, 0), s.mk_list({s.mk_int(1)}));
  cell w = s.mk(talt::w, {s.mk_text("x"), s.fresh(), noun, s.mk_int(1)});
  EXPECT_EQ(error_of([&] { U(w, R"(w("y","z",n([]),1))"); }), 1040);
}

TEST_F(UnifyTest, Tense) {
  hooks.tense = true;
  const char* will_go = R"(w("go","go",v([]),10))";
  const char* went = R"(w("went","go",v([]),2))";
  const char* goes = R"(w("goes","go",v([]),5))";
  run_table(*this, {
                       {will_go, went, false},
                       {goes, went, true},
                       {goes, will_go, false},
                       {will_go, will_go, true},
                       {R"(w("will go","go",v([]),10))", R"(w("go","go",v([1]),10))", true},
                       {goes, R"(w("came","come",v([]),2))", false},
                   });
  // An unbound form number is taken as the future.
  cell f = s.fresh();
  cell w = s.mk(talt::w, {s.mk_text("go"), s.mk_text("go"), s.mk_part(palt::v), f});
  s.bind(s.arg(s.arg(w, 2), 0), s.mk_nil());
  EXPECT_FALSE(U(w, went));
  EXPECT_TRUE(s.is_free(f));
  EXPECT_TRUE(U(w, will_go));
  // Without the switch two forms of a verb match by base word.
  hooks.tense = false;
  run_table(*this, {{goes, will_go, true}, {will_go, went, true}});
}

TEST_F(UnifyTest, ProperNamesAreSetsOfWords) {
  run_table(*this, {
                       {R"(p(["JOHN"]))", R"(p(["SMITH","JOHN"]))", true},
                       {R"(p(["JOHN","SMITH"]))", R"(p(["SMITH","JOHN"]))", true},
                       {R"(p(["JOHN","BILL"]))", R"(p(["SMITH","JOHN"]))", false},
                       {R"(p(["john"]))", R"(p(["JOHN"]))", false},
                   });
}

// Coordinated lists inside one-argument phrases.
const char* A = R"(s("a"))";
const char* B = R"(s("b"))";
const char* C = R"(s("c"))";
std::string item_list(int flag, std::initializer_list<std::pair<const char*, const char*>> items) {
  std::string chain = "n";
  std::vector<std::pair<const char*, const char*>> v(items);
  for (auto it = v.rbegin(); it != v.rend(); ++it)
    chain = std::string("ll(\"") + it->second + "\"," + it->first + "," + chain + ")";
  return "c(\"np\",[ml(" + std::to_string(flag) + "," + chain + ")])";
}

TEST_F(UnifyTest, ProperNameWordListsWithFreeParts) {
  // An open end of the engine's words becomes the end.
  cell open = s.mk_cons();
  s.bind(s.head(open), s.mk_text("JOHN"));
  EXPECT_TRUE(U(s.mk(talt::p, {open}), R"(p(["SMITH","JOHN"]))"));
  EXPECT_EQ(s.kind_of(s.tail(open)), kind::nil);
  // A free word is an error, also after a word that is not there.
  cell words = s.mk_list({s.mk_text("BILL"), s.fresh()});
  EXPECT_EQ(error_of([&] { U(s.mk(talt::p, {words}), R"(p(["JOHN"]))"); }), 1040);
}

TEST_F(UnifyTest, CoordinatedLists) {
  std::string a = item_list(0, {{A, ""}});
  std::string a_and_b = item_list(0, {{A, "and"}, {B, ""}});
  std::string a_or_b = item_list(1, {{A, "or"}, {B, ""}});
  std::string abc = item_list(0, {{A, ""}, {B, "and"}, {C, ""}});
  std::string b = item_list(0, {{B, ""}});
  std::string c = item_list(0, {{C, ""}});
  run_table(*this, {
                       {a_and_b.c_str(), abc.c_str(), true},
                       {a_and_b.c_str(), a.c_str(), false},
                       {a_or_b.c_str(), b.c_str(), true},
                       {a_or_b.c_str(), c.c_str(), false},
                       {a.c_str(), a_or_b.c_str(), false},
                       {R"(c("np",[ml(0,n)]))", R"(c("np",[i(1)]))", true},
                   });
  // The end n1 of an engine list matches whatever is left.
  cell n1 = s.mk(talt::ml, {s.mk_int(0), s.mk(talt::ll, {s.mk_text("and"), s.s("a"), s.mk_node(talt::n1)})});
  EXPECT_TRUE(U(s.c("np", {n1}), abc.c_str()));

  // A free engine list becomes the empty list.
  term l = E(R"(c("np",[v("L")]))");
  EXPECT_TRUE(U(l, a.c_str()));
  EXPECT_TRUE(s.is(V("L"), talt::ml));
  EXPECT_TRUE(s.is(s.arg(V("L"), 1), talt::n));

  // A free item pairs with the stored item in its place.
  term pair = E(R"(c("np",[ml(0,ll("",v("X"),ll("",s("b"),n)))]))");
  EXPECT_TRUE(U(pair, item_list(0, {{A, ""}, {B, ""}}).c_str()));
  EXPECT_EQ(P(V("X")), A);

  // A list against a stored variable is left to the later cases.
  term q = E(a_and_b.c_str());
  EXPECT_TRUE(U(q, R"(c("np",[v("Q")]))"));
  EXPECT_TRUE(s.is(V("Q"), talt::ml));

  // An unbound separator of the first link.
  cell ml = s.mk(talt::ml, {s.mk_int(0), s.mk(talt::ll, {s.fresh(), s.s("a"), s.n()})});
  term bad = s.c("np", {ml});
  EXPECT_EQ(error_of([&] { U(bad, a.c_str()); }), 1040);
}

TEST_F(UnifyTest, OneItemListsTheListCaseLosesGoOnToTheLaterCases) {
  const char* dog = R"(c("np",[ml(0,ll("",s("dog"),n))]))";
  const char* animal = R"(c("np",[ml(0,ll("",s("animal"),n))]))";
  run_table(*this, {
                       // A separator that is neither "and" nor "or": only the plain match.
                       {R"(c("vp",[ml(0,ll("then",s("a"),n))]))", R"(c("vp",[ml(0,ll("then",s("a"),n))]))", true},
                       {R"(c("vp",[ml(0,ll("",s("a"),n))]))", R"(c("vp",[ml(0,ll("then",s("a"),n))]))", false},
                       {R"(c("vp",[ml(0,ll("",s("a"),n))]))", R"(c("vp",[ml(1,ll("",s("a"),n))]))", true},
                       {R"(c("vp",[ml(0,ll("",s("a"),n))]))", R"(c("vp",[ml(0,ll("",s("b"),n))]))", false},
                       {dog, animal, false},
                   });
  // A noun phrase lost by its list is still matched through the facts.
  hooks.eq.push_back({S(animal), S(dog)});
  run_table(*this, {{dog, animal, true}});
}

TEST_F(UnifyTest, NounPhrasesThroughSemanticFacts) {
  const char* dog = R"(c("np",[s("dog")]))";
  const char* animal = R"(c("np",[s("animal")]))";
  hooks.is.push_back({S(R"(s("x"))"), S(animal)});  // not c-c: passed over
  hooks.eq.push_back({S(dog), S(animal)});
  run_table(*this, {{dog, animal, true}, {animal, dog, true}});
  hooks.eq.clear();
  hooks.is.push_back({S(dog), S(animal)});
  run_table(*this, {{animal, dog, true}, {dog, animal, false}});
}

TEST_F(UnifyTest, DeterminerNumbers) {
  const char* det4 = R"(c("d",[ml(0,ll("",c("d1",[ml(0,n),i(4)]),n))]))";
  run_table(*this, {{det4, "i(4)", true}, {det4, "i(5)", false}});
  EXPECT_TRUE(U(E(det4), R"(v("N"))"));
  EXPECT_EQ(P(V("N")), "r(4)");

  EXPECT_TRUE(eng.var_for_calc(s.i(5), "M", env));
  EXPECT_EQ(P(V("M")), "r(5)");
  EXPECT_FALSE(eng.var_for_calc(s.s("t"), "K", env));
  EXPECT_FALSE(eng.var_for_calc(s.fresh(), "K", env));
}

// Stored determiners with "no", "none" or "neither" are matched only by
// determiners that hold such a word too, or by a free term.
TEST_F(UnifyTest, NegatingDeterminersAreMatchedOnlyByNegatingOnes) {
  auto det = [](std::initializer_list<const char*> bases) {
    std::string chain = "n";
    for (auto b = std::rbegin(bases); b != std::rend(bases); ++b)
      chain = std::string(R"(ll("",c("d1",[ml(0,n),w(")") + *b + R"(",")" + *b +
              R"(",pro("indef"),1)]),)" + chain + ")";
    return R"(c("d",[ml(0,)" + chain + ")])";
  };
  const std::string no = det({"no"}), none = det({"none"}), neither = det({"neither"});
  const std::string red = det({"red"}), no_red = det({"no", "red"});
  run_table(*this, {
                       {R"(a("n"))", no.c_str(), false},
                       {R"(a("n1"))", neither.c_str(), false},
                       {red.c_str(), no_red.c_str(), false},
                       {no.c_str(), no.c_str(), true},
                       {no.c_str(), no_red.c_str(), true},
                       {none.c_str(), none.c_str(), true},
                       {R"(a("n"))", red.c_str(), true},
                       {red.c_str(), no.c_str(), false},
                   });
  EXPECT_TRUE(U(E(R"(v("D"))"), no.c_str())) << "a free term takes the determiners";
}

TEST_F(UnifyTest, NegationKeepsNoBinding) {
  term t = E(R"(no("not",c("x",[v("A")])))");
  EXPECT_TRUE(U(t, R"(c("y",[]))"));
  EXPECT_FALSE(U(t, R"(c("x",[i(1)]))"));
  EXPECT_TRUE(s.is_free(V("A")));
}

TEST_F(UnifyTest, DeepStoredTermsRaiseInsteadOfOverflowing) {
  sterm deep = terms::st::i(1);
  for (int i = 0; i < 5000; ++i) deep = terms::st::e(std::move(deep));
  EXPECT_EQ(error_of([&] { eng.unify_term(s.fresh(), deep, env); }), 1010);
  EXPECT_EQ(error_of([&] { eng.unify_term1(deep, env); }), 1010);
}

// Within the level limit, a match deeper than the stack holds ends in 1010
// there (never an overflow) and is made on a stack with room for it. The
// room a level takes is the build's own (a sanitizer's frames are larger),
// so it is measured: the deepest match a small stack takes.
TEST_F(UnifyTest, TheDepthGuardMeasuresTheStackLeft) {
  constexpr std::size_t kSmall = 256 * 1024;
  constexpr int kDeep = 1900;  // below the level limit
  const auto nested = [](int levels) {
    sterm t = terms::st::i(1);
    for (int i = 0; i < levels; ++i) t = terms::st::e(std::move(t));
    return t;
  };
  // The error of the match on a thread with a stack of `bytes`; -1 when it
  // was made.
  const auto match_on = [&](std::size_t bytes, const sterm& t) {
    int err = 0;
    kq::test::on_thread_stack(bytes, [&] {
      bool made = false;
      err = error_of([&] { made = eng.unify_term(s.fresh(), t, env); });
      if (err == -1 && !made) err = 0;
    });
    return err;
  };
  const sterm deep = nested(kDeep);
  ASSERT_EQ(match_on(kSmall, deep), 1010);
  int fits = 1, fails = kDeep;  // made / 1010 on the small stack
  ASSERT_EQ(match_on(kSmall, nested(fits)), -1);
  while (fails - fits > 1) {
    const int mid = fits + (fails - fits) / 2;
    const int err = match_on(kSmall, nested(mid));
    ASSERT_TRUE(err == -1 || err == 1010) << mid << ": " << err;
    (err == -1 ? fits : fails) = mid;
  }
  // A stack with room for every level of the deep match, twice over.
  const std::size_t room = (static_cast<std::size_t>(kDeep / fits) + 2) * kSmall * 2;
  EXPECT_EQ(match_on(room, deep), -1) << fits << " levels fit in " << kSmall << " bytes";
}

}  // namespace
}  // namespace kq::inference::testing
