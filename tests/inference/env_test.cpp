// Binding environments, variable naming and term equality.
#include "fixture.h"

namespace kq::inference::testing {
namespace {

using EnvTest = EngineTest;

TEST_F(EnvTest, LookupByNameAddsAtTheOpenEndAndFindsTheFirst) {
  // No entry matches, so the look-up itself adds one at the open end, with a free term; asking
  // again returns that same variable and the count stays 1.
  term v = *eng.emember("X", env);
  EXPECT_TRUE(s.is_free(v));
  EXPECT_EQ(entries(env), 1);
  EXPECT_EQ(s.deref(*eng.emember("X", env)), s.deref(v));
  EXPECT_EQ(entries(env), 1);

  // A second entry of the same name through the whole-entry look-up.
  el e2 = eng.new_env();
  ASSERT_TRUE(eng.emember(ekind::e, "X", s.i(1), e2));
  // The name matches but i(2) does not unify with the stored i(1), so the search runs on to the
  // open end and adds a second entry. A look-up by name then stops at the first, i(1).
  ASSERT_TRUE(eng.emember(ekind::e, "X", s.i(2), e2));
  EXPECT_EQ(entries(e2), 2);
  EXPECT_EQ(P(*eng.emember("X", e2)), "i(1)");
}

TEST_F(EnvTest, FeEntriesArePassedOver) {
  cell t = s.i(9);
  cell fe = s.mk_entry(ekind::fe);
  s.bind(s.arg(fe, 0), s.mk_text("X"));
  s.bind(s.arg(fe, 1), t);
  // The list holds fe and stays open behind it, so looking up X can still add an entry of its own:
  // two in all.
  el e = eng.emember1(fe);
  term v = *eng.emember("X", e);
  EXPECT_TRUE(s.is_free(v));
  EXPECT_EQ(entries(e), 2);
  // Only the whole-entry look-up of an fe entry finds it.
  EXPECT_TRUE(eng.emember(ekind::fe, "X", s.i(9), e));
  EXPECT_EQ(entries(e), 2);
}

TEST_F(EnvTest, FinishedEnvironmentWithoutTheName) {
  // A list ending in nil has no open end to take a new entry, so a missing name fails instead of
  // being added.
  el closed = s.mk_nil();
  EXPECT_FALSE(eng.emember("X", closed));
  EXPECT_FALSE(eng.emember(ekind::e, "X", s.i(1), closed));
  EXPECT_FALSE(eng.emember1_first(closed));
}

TEST_F(EnvTest, LookupByTermKeepsItsUnification) {
  term u = *eng.emember("X", env);
  ASSERT_TRUE(eng.emember(ekind::e, "Y", s.i(5), env));
  // X comes first and its term is free, so i(5) unifies there before Y is reached, and X stays
  // bound to i(5).
  cell name = *eng.emember_term(s.i(5), env);
  EXPECT_EQ(s.text(name), "X");  // the first entry whose term unifies
  EXPECT_TRUE(s.is(u, talt::i));

  el e2 = eng.new_env();
  ASSERT_TRUE(eng.emember(ekind::e, "A", s.i(1), e2));
  // i(2) does not unify with A's i(1), so a new entry is added whose name is still free.
  cell unnamed = *eng.emember_term(s.i(2), e2);
  EXPECT_TRUE(s.is_free(unnamed));
  EXPECT_EQ(entries(e2), 2);
}

TEST_F(EnvTest, FirstEntryAndAFreeElement) {
  cell first = *eng.emember1_first(env);
  EXPECT_TRUE(s.is_free(first));
  // The count goes by list cells, so an element that is still unbound counts as one.
  EXPECT_EQ(entries(env), 1);
  // The free element takes the entry that a look-up by name asks for.
  term v = *eng.emember("X", env);
  EXPECT_EQ(s.kind_of(first), kind::entry);
  EXPECT_EQ(s.deref(s.arg(first, 1)), s.deref(v));
  EXPECT_EQ(entries(env), 1);
}

TEST_F(EnvTest, Emember2ClosesAfterTheLastEntryAndReopensOnBacktrack) {
  ASSERT_TRUE(eng.emember(ekind::e, "B1", s.i(1), env));
  ASSERT_TRUE(eng.emember(ekind::e, "B2", s.i(2), env));
  std::vector<std::string> seen;
  bool closed_at_last = false;
  eng.emember2(env, [&](cell entry) {
    seen.push_back(std::string(s.text(s.arg(entry, 0))));
    // Checked inside the callback because the closing nil is there only while the last entry is
    // being visited.
    if (seen.size() == 2) closed_at_last = s.kind_of(s.tail(s.deref(s.tail(env)))) == kind::nil;
    return false;
  });
  EXPECT_EQ(seen, (std::vector<std::string>{"B1", "B2"}));
  EXPECT_TRUE(closed_at_last);
  EXPECT_TRUE(eng.emember("B3", env));  // open again
  // A wholly free environment gives one fresh element.
  int n = 0;
  eng.emember2(eng.new_env(), [&](cell) { return ++n, false; });
  EXPECT_EQ(n, 1);
  // With no entries the callback is never reached, so its true cannot become the result.
  EXPECT_FALSE(eng.emember2(s.mk_nil(), [&](cell) { return true; }));
}

TEST_F(EnvTest, CreatevarNamesEachVariableOnce) {
  eng.reset_vargenerator();
  // Takes the name @1 in advance, so numbering from the reset counter starts at @2.
  ASSERT_TRUE(eng.emember(ekind::e, "@1", s.a("true"), env));
  term t = s.c("np", {s.fresh(), s.fresh(), s.fresh()});
  // c("np", [V1, V2, V1])
  cell l = s.arg(t, 1);
  cell v1 = s.head(l);
  // The third argument now shares the first one's variable and must print under the same name.
  s.bind(s.head(s.tail(s.tail(l))), v1);
  EXPECT_EQ(T(*eng.unify_term1(t, env)), R"(c("np",[v("@2"),v("@3"),v("@2")]))");
  EXPECT_EQ(eng.current_var(), 3);
  EXPECT_EQ(*eng.lookup_termid(v1, env), "@2");
}

TEST_F(EnvTest, CreatevarSkipsNamesInUseAndKeepsKnownNames) {
  eng.reset_vargenerator();
  term x = V("X");
  // X already has an entry, so its name is returned and the counter does not move.
  EXPECT_EQ(*eng.createvar(x, env), "X");
  EXPECT_EQ(eng.current_var(), 0);
  ASSERT_TRUE(eng.emember(ekind::e, "@3", s.i(0), env));
  eng.createvar(s.fresh(), env);
  eng.createvar(s.fresh(), env);  // @1, @2
  // The counter reaches 3, finds @3 taken and moves on to 4.
  EXPECT_EQ(*eng.createvar(s.fresh(), env), "@4");
  EXPECT_EQ(eng.current_var(), 4);
}

TEST_F(EnvTest, NamingWithoutACounterFails) {
  // Ready from construction.
  EXPECT_EQ(*eng.createvar(s.fresh(), env), "@1");
  eng.clear_vargenerator();
  EXPECT_FALSE(eng.createvar(s.fresh(), env));
  EXPECT_FALSE(eng.unify_term1(s.c("x", {s.fresh()}), env));
}

TEST_F(EnvTest, TermEquality) {
  cell v = s.fresh(), w = s.fresh();
  EXPECT_TRUE(eng.eeq(v, v));
  // Two free cells are equal only if they are the same cell; comparing them binds neither, and the
  // same holds for arguments inside c.
  EXPECT_FALSE(eng.eeq(v, w));
  EXPECT_FALSE(eng.eeq(v, s.a("true")));
  EXPECT_TRUE(s.is_free(v) && s.is_free(w));
  EXPECT_FALSE(eng.eeq(s.c("np", {v}), s.c("np", {w})));
  EXPECT_TRUE(eng.eeq(s.c("np", {v}), s.c("np", {v})));
  EXPECT_TRUE(s.is_free(v) && s.is_free(w));
  // Other alternatives by plain unification, whose bindings stay.
  cell x = s.fresh();
  EXPECT_TRUE(eng.eeq(s.mk(talt::a, {x}), s.a("true")));
  EXPECT_EQ(s.text(x), "true");
  cell l1 = s.fresh(), l2 = s.fresh();
  // Unlike two free terms, two distinct free lists compare equal, and both end up bound to nil.
  EXPECT_TRUE(eng.eeqterml(l1, l2));
  EXPECT_EQ(s.kind_of(l1), kind::nil);
  EXPECT_EQ(s.kind_of(l2), kind::nil);
}

}  // namespace
}  // namespace kq::inference::testing
