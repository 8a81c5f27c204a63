// Stored terms to engine terms and back.
#include "fixture.h"
#include "inference/prove_internal.h"

namespace kq::inference::testing {
namespace {

using ConvertTest = EngineTest;

TEST_F(ConvertTest, StoredTermsRoundTrip) {
  const char* cases[] = {
      R"(c("s",[a("n"),c("np",[ml(0,ll("",c("np1",[a("n"),w("dog","dog",n([1,258]),1),a("n")]),n))]),i(-3)]))",
      R"(ml(1,ll("or",s("x"),ll("",r(2.5),n1))))",
      R"(e(c("+",[i(1),i(2)])))",
      R"(le(c("=",[s("a"),ch('b')])))",
      R"(no("not",p(["SMITH","JOHN"])))",
      R"(fun("sum",[i(1),r(0.5)]))",
      R"(pred("p",[]))",
      R"(comm("stop",[col(255)]))",
      R"(w("the","the",art("def"),0))",
      R"(w("it","it",pro("per"),0))",
      R"(w("in","in",pre,0))",
      R"(c("x",[w("a","a",unknown,0),w("b","b",c,0),w("c","c",adv([]),0),w("d","d",adj([2]),0)]))",
      "r(2)",  // a real stays a real
      "i(2)",
  };
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    el e = eng.new_env();
    auto t = eng.unify_term1(S(text), e);
    ASSERT_TRUE(t);
    auto back = eng.unify_term1(*t, e);
    ASSERT_TRUE(back);
    EXPECT_EQ(T(*back), T(S(text)));
  }
}

TEST_F(ConvertTest, SharedVariablesStaySharedBothWays) {
  // One environment: the stored names come back.
  auto t = eng.unify_term1(S(R"(pred("p",[v("X"),v("Y"),c("f",[v("X")])]))"), env);
  ASSERT_TRUE(t);
  EXPECT_EQ(entries(env), 2);
  cell args = s.arg(*t, 1);
  EXPECT_EQ(s.deref(s.head(args)), s.deref(V("X")));
  EXPECT_EQ(T(*eng.unify_term1(*t, env)), R"(pred("p",[v("X"),v("Y"),c("f",[v("X")])]))");
  // A new environment: made-up names, still shared.
  eng.reset_vargenerator();
  EXPECT_EQ(T(*eng.unify_term1(*t, eng.new_env())),
            R"(pred("p",[v("@1"),v("@2"),c("f",[v("@1")])]))");
  EXPECT_EQ(eng.current_var(), 2);
  // Binding the engine variable shows in every place.
  s.bind(V("X"), s.i(4));
  EXPECT_EQ(T(*eng.unify_term1(*t, env)), R"(pred("p",[i(4),v("Y"),c("f",[i(4)])]))");
}

TEST_F(ConvertTest, AnonymousAndNamedVariables) {
  term t = E(R"(c("x",[v("_"),v("_")]))");
  cell l = s.arg(t, 1);
  EXPECT_NE(s.deref(s.head(l)), s.deref(s.head(s.tail(l))));
  EXPECT_EQ(entries(env), 0);

  // An fe entry does not stand for its name.
  cell fe = s.mk_entry(ekind::fe);
  s.bind(s.arg(fe, 0), s.mk_text("X"));
  s.bind(s.arg(fe, 1), s.i(1));
  el e = eng.emember1(fe);
  auto x = eng.unify_term1(S(R"(v("X"))"), e);
  EXPECT_TRUE(s.is_free(*x));
  EXPECT_EQ(entries(e), 2);

  // A finished environment lacks every name; labelled phrases fall back.
  el closed = s.mk_nil();
  EXPECT_FALSE(eng.unify_term1(S(R"(v("X"))"), closed));
  EXPECT_EQ(T(*eng.unify_term1(*eng.unify_term1(S(R"(c("fnp1",[s("X"),n]))"), closed), closed)),
            R"(c("fnp1",[s("X"),n]))");
}

TEST_F(ConvertTest, LabelledPhrases) {
  term a = E(R"(c("fnp1",[s("X"),a("true")]))");
  ASSERT_TRUE(s.is(a, talt::f));
  EXPECT_EQ(s.deref(s.arg(a, 0)), s.deref(V("X")));
  EXPECT_EQ(P(s.arg(a, 1)), R"(a("true"))");

  term b = E(R"(c("fsp",[s("Y"),i(1),i(2)]))");
  ASSERT_TRUE(s.is(b, talt::f));
  EXPECT_EQ(P(s.arg(b, 1)), R"(c("sp",[i(1),i(2)]))");
  term bare = E(R"(c("f",[s("W")]))");
  EXPECT_EQ(P(s.arg(bare, 1)), R"(c("",[]))");
  term c = E(R"(c("fnp1",[s("Z"),i(1),i(2)]))");
  EXPECT_EQ(P(s.arg(c, 1)), R"(c("np1",[i(1),i(2)]))");
  // The phrase's variables come before the label.
  el e = eng.new_env();
  eng.unify_term1(S(R"(c("fnp1",[s("L"),v("P")]))"), e);
  cell first = s.head(e);
  EXPECT_EQ(s.text(s.arg(first, 0)), "P");

  // Back to stored form: the label's value, or v("_") while it is free.
  EXPECT_EQ(P(a), R"(v("_"))");
  s.bind(V("X"), s.i(5));
  EXPECT_EQ(P(a), "i(5)");
  cell f2 = s.mk(talt::f, {s.mk(talt::sck, {s.mk_uint(3)}), s.n()});
  EXPECT_EQ(P(f2), R"(v("_"))");
}

TEST_F(ConvertTest, ProgramVariablesComeFirst) {
  hooks.proc_vars.push_back({"x", S("i(3)")});
  eng.emember(ekind::e, "x", s.i(9), env);
  int before = entries(env);
  EXPECT_EQ(P(E(R"(v("x"))")), "i(3)");
  EXPECT_EQ(entries(env), before);
}

TEST_F(ConvertTest, TermsWithoutAnEngineForm) {
  for (const char* text : {R"(l(i(1),i(2)))", "sck(5)", "ml(0,i(3))", R"(w("a","a",pt,0))",
                           R"(c("x",[i(1),l(n,n)]))"}) {
    SCOPED_TRACE(text);
    std::size_t size = s.size();
    EXPECT_FALSE(eng.unify_term1(S(text), env));
    EXPECT_EQ(s.size(), size);  // nothing left behind
  }
  EXPECT_TRUE(eng.unify_term1(S(R"(ml(1,ll(",",v("A"),n)))"), env));
}

TEST_F(ConvertTest, EngineTermsWithoutAStoredForm) {
  cell free = s.fresh();
  cell vid = s.mk(talt::v, {s.mk_text("x")});
  cell sock = s.mk(talt::sck, {s.mk_uint(1)});
  cell ml_bad = s.mk(talt::ml, {s.mk_int(0), s.i(3)});
  for (cell bad : {vid, sock, ml_bad}) {
    term t = s.c("x", {free, bad});
    EXPECT_FALSE(eng.unify_term1(t, env));
    EXPECT_TRUE(s.is_free(free));
    EXPECT_EQ(entries(env), 0);
  }
}

TEST_F(ConvertTest, FreePartsAreCompletedOnTheWayOut) {
  // An open engine list ends after its last bound cell, the tail becomes [].
  cell tail = s.fresh();
  cell l = s.mk_cons();
  s.bind(s.head(l), s.i(1));
  s.bind(s.tail(l), tail);
  EXPECT_EQ(T(*eng.unify_term1(s.mk(talt::c, {s.mk_text("x"), l}), env)), R"(c("x",[i(1)]))");
  EXPECT_EQ(s.kind_of(tail), kind::nil);
  // ml(3, X) gives ml(3, n) and X becomes n.
  cell x = s.fresh();
  EXPECT_EQ(T(*eng.unify_term1(s.mk(talt::ml, {s.mk_int(3), x}), env)), "ml(3,n)");
  EXPECT_TRUE(s.is(x, talt::n));
  // A free word class becomes v([]).
  cell cls = s.fresh();
  cell w = s.mk(talt::w, {s.mk_text("go"), s.mk_text("go"), cls, s.mk_int(1)});
  EXPECT_EQ(T(*eng.unify_term1(w, env)), R"(w("go","go",v([]),1))");
  EXPECT_TRUE(s.kind_of(cls) == kind::part);
}

TEST_F(ConvertTest, SingleDeterminerNamesItsNumber) {
  const char* det = R"(c("d",[ml(0,ll("",c("d1",[ml(0,n),v("N")]),n))]))";
  eng.reset_vargenerator();
  EXPECT_EQ(T(*eng.unify_term1(E(det), eng.new_env())), R"(v("@1"))");
  s.bind(V("N"), s.i(2));
  EXPECT_EQ(T(*eng.unify_term1(E(det), eng.new_env())),
            R"(c("d",[ml(0,ll("",c("d1",[ml(0,n),i(2)]),n))]))");
  // c("d", L) with L free takes the pattern's shape.
  cell l = s.fresh();
  EXPECT_EQ(T(*eng.unify_term1(s.mk(talt::c, {s.mk_text("d"), l}), eng.new_env())), R"(v("@2"))");
  EXPECT_EQ(s.kind_of(l), kind::cons);
}

TEST_F(ConvertTest, UnboundValuesAndTheBreak) {
  EXPECT_EQ(error_of([&] { eng.unify_term1(s.mk(talt::i, {s.fresh()}), env); }), 1040);
  EXPECT_EQ(error_of([&] { eng.unify_term1(s.mk(talt::c, {s.fresh(), s.mk_list({s.i(1)})}), env); }),
            1040);
  EXPECT_EQ(error_of([&] {
              eng.unify_term1(s.mk(talt::w, {s.mk_text("a"), s.fresh(), s.fresh(), s.mk_int(1)}), env);
            }),
            1040);
  hooks.brk = true;
  EXPECT_EQ(error_of([&] { eng.unify_term1(s.n(), env); }), 0);
  EXPECT_EQ(error_of([&] { eng.unify_term1(S("n"), env); }), 0);
}

// The stored-form check keeps what it found about terms with nothing free in
// them; it must answer as a full walk would once the term has changed.
TEST_F(ConvertTest, StorableCheckFollowsUndoneBindings) {
  auto storable_now = [&](cell t) { return eng.storable(s.mk_list({t}), true); };
  cell x = s.fresh();
  cell t = s.c("k", {s.c("k", {x}), s.i(2)});
  EXPECT_TRUE(storable_now(t));
  // Bound, checked (and kept), then the binding undone and replaced by a
  // term without a stored form.
  Store::Mark m = s.mark();
  s.bind(x, s.i(1));
  EXPECT_TRUE(storable_now(t));
  EXPECT_TRUE(storable_now(t));
  s.undo(m);
  s.bind(x, s.mk_node(talt::v));
  EXPECT_FALSE(storable_now(t));

  // A checked term whose cells are dropped and made anew in the same places.
  Store::Mark m2 = s.mark();
  cell y = s.fresh();
  cell u = s.c("k", {s.c("k", {y})});
  s.bind(y, s.i(1));
  EXPECT_TRUE(storable_now(u));
  s.undo(m2);
  cell y2 = s.fresh();
  cell u2 = s.c("k", {s.c("k", {y2})});
  ASSERT_EQ(u2, u);
  s.bind(y2, s.mk_node(talt::sck));
  EXPECT_FALSE(storable_now(u2));
}

TEST_F(ConvertTest, StorableCheckKeepsTheDepthLimit) {
  cell deep = s.i(1);
  for (int i = 0; i < 1990; ++i) deep = s.c("k", {deep});
  EXPECT_TRUE(eng.storable(s.mk_list({deep}), true));
  cell deeper = deep;
  for (int i = 0; i < 20; ++i) deeper = s.c("k", {deeper});
  EXPECT_EQ(error_of([&] { eng.storable(s.mk_list({deeper}), true); }), 1010);
  EXPECT_TRUE(eng.storable(s.mk_list({deep}), true));
  // A free variable met: named as before, the counter moves.
  eng.reset_vargenerator();
  EXPECT_TRUE(eng.storable(s.mk_list({deep, s.fresh(), deep}), true));
  EXPECT_EQ(eng.current_var(), 1);
}

// The check under a new environment names free cells as the check over an
// environment does: the same outcome and the same counter.
TEST_F(ConvertTest, StorableUnderNewEnvironmentNamesAsTheEnvironmentWould) {
  cell x = s.fresh();
  cell y = s.fresh();
  cell sck = s.mk(talt::sck, {s.mk_uint(1)});
  struct Case {
    const char* what;
    std::vector<cell> args;
  } cases[] = {
      {"shared variable", {x, s.c("k", {x, y}), y}},
      {"label whose check fails, its variable met again",
       {s.mk(talt::f, {s.c("k", {x, sck}), s.n()}), x, y}},
      {"no stored form after a variable", {x, sck}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    eng.reset_vargenerator();
    bool walked = eng.storable(s.mk_list(c.args), eng.new_env());
    auto counter = eng.current_var();
    eng.reset_vargenerator();
    EXPECT_EQ(eng.storable(s.mk_list(c.args), true), walked);
    EXPECT_EQ(eng.current_var(), counter);
  }
  // Without a counter a free cell has no name.
  eng.clear_vargenerator();
  EXPECT_FALSE(eng.storable(s.mk_list({s.c("k", {s.fresh()})}), true));
}

}  // namespace
}  // namespace kq::inference::testing

namespace kq::inference::testing {
namespace {

// The head instance read without building the head matches the head's
// engine form converted back: the same instance, the same entries added to
// the environment in the same order, the same made-up names.
TEST(HeadInstance, ReadsAsTheEngineFormConvertedBack) {
  struct Case {
    const char* what;
    const char* head;  // the head's arguments, as a stored list
    std::vector<std::pair<const char*, const char*>> values;  // name, stored value
    bool counter = true;
  };
  const Case cases[] = {
      {"bound and unbound variables",
       R"([c("np",[ml(0,ll("",c("np1",[a("n"),v("X"),a("n")]),n))]),s("of"),v("Y"),v("X")])",
       {{"X", R"(p(["ROMO"]))"}}},
      {"free cells in a value and anonymous variables", R"([v("X"),v("_"),c("g",[v("Z"),v("_")])])",
       {{"X", R"(c("f",[v("A"),v("_")]))"}}},
      {"under every form", R"([e(v("X")),le(v("X")),no("not",v("X")),fun("f",[v("X")]),pred("p",[v("Y")]),comm("c",[v("X")]),ml(1,ll("and",v("X"),ll("or",i(2),n)))])",
       {{"X", "i(3)"}}},
      {"made-up names in a list's order", R"([ml(0,ll("",c("x",[v("_"),v("W")]),ll("and",v("_"),n))),v("W")])",
       {{"W", R"(c("f",[v("_")]))"}}},
      {"no variable", R"([a("n"),w("is","be",v([1,2]),5),p(["A","B"]),r(2.5),ch('x'),col(3),s("t"),n,n1,ml(0,n)])",
       {}},
      {"a single-determiner phrase over a free slot",
       R"([c("d",[ml(0,ll("",c("d1",[ml(0,n),v("N")]),n))]),v("N")])", {}},
      {"a labelled phrase", R"([c("fnp1",[s("L"),v("X")]),v("L")])", {{"X", R"(s("x"))"}}},
      {"a program variable", R"([v("P"),v("Q")])", {}},
      {"a word with no engine form", R"([v("Y"),w("x","x",pt,1),v("Z")])", {}},
      {"no counter for a made-up name", R"([v("Y"),v("_"),v("Z")])", {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const sterm head = S(std::string(R"(c("h",)") + c.head + ")");
    auto run = [&](bool plain) {
      Engine e;
      ScriptHooks hooks;
      hooks.proc_vars.push_back({"P", S(R"(c("np",[v("_")]))")});
      e.set_hooks(&hooks);
      el env = e.new_env();
      for (const auto& [name, value] : c.values) {
        auto x = e.emember(name, env);
        auto t = e.unify_term1(S(value), env);
        EXPECT_TRUE(x && t && e.store().unify(*x, *t));
      }
      if (!c.counter) e.clear_vargenerator();
      std::optional<sterml> out;
      if (plain) {
        if (auto eng = e.unify_terml1(head.as<terms::sterm_c>().elems, env))
          out = e.unify_terml1(*eng, env);
      } else {
        out = detail::head_instance(e, head.as<terms::sterm_c>().elems, env);
      }
      std::string seen = out ? T(st::c("out", *out)) : "<none>";
      e.emember2(env, [&](cell entry) {
        seen += " " + std::string(e.store().text(e.store().arg(entry, 0)));
        return false;
      });
      seen += " counter " + (e.current_var() ? std::to_string(*e.current_var()) : "-");
      e.set_hooks(nullptr);
      return seen;
    };
    EXPECT_EQ(run(false), run(true));
  }
}

}  // namespace
}  // namespace kq::inference::testing
