// The quick reject by proper names: it passes over a head only where the
// full match fails, and never where something could make the names meet.
#include "context/context.h"
#include "fixture.h"
#include "inference/name_filter.h"

namespace kq::inference::testing {
namespace {

using namespace terms;

// Tests a cheap check that discards rule heads before the costly full match. The helpers build
// small sentences as stored terms; the fixture turns the goal into cells, asks a new filter about
// the head, then runs the full match to prove that a rejected head could not have matched. Tables
// fix which heads are rejected by names found anywhere and which by names in their own place.
// Later tests change the scripted facts in hooks and expect rejections to disappear.
sterm name(std::vector<std::string> words) { return st::p(std::move(words)); }
// np with a coordinated list of the items, joined by sep.
sterm np(const std::string& sep, std::vector<sterm> items) {
  // Built from the last item forward. Each link gets sep, the first one too, so np("or", {a, b})
  // is ll("or", a, ll("or", b, n)).
  sterm chain = st::n();
  for (auto it = items.rbegin(); it != items.rend(); ++it) chain = st::ll(sep, *it, chain);
  return st::c("np", {st::ml(0, chain)});
}
// Who and whom are phrases of one item each around the fixed middle part, which gives every name a
// distinct place: subject or object.
sterm fact(sterm who, sterm whom) { return st::c("s", {np("", {who}), st::a("father"), np("", {whom})}); }

class NameFilterTest : public ::testing::Test {
 protected:
  Context ctx;
  ScriptHooks hooks;
  // Refers to the engine inside ctx, so ctx must be declared before it.
  Engine& e = ctx.inference;

  NameFilterTest() { e.set_hooks(&hooks); }
  // hooks is destroyed before ctx, as members go in reverse order; clearing the pointer keeps the
  // engine from holding on to a dead object.
  ~NameFilterTest() override { e.set_hooks(nullptr); }

  // Whether the filter of the goal rejects the head, checked against the
  // full match: a rejected head never matches.
  bool rejects(const sterm& goal, const sterm& head) {
    el env = e.new_env();
    auto args = e.unify_terml1(sterml{goal}, env);
    EXPECT_TRUE(args.has_value());
    NameFilter f(e, *args);
    // The goal was passed as a list of one, so the head is wrapped in a compound to give a list of
    // one as well.
    sterm h = st::c("g", {head});
    // An inactive filter counts as not rejecting. The question comes before the match, since the
    // match may bind the goal's variables.
    bool r = f.active() && f.rejects(ctx, h, Ref{1});
    Store::Mark before = e.store().mark();
    // The head gets its own environment, so an X in the head is not the X of the goal.
    bool matches = e.unify_terml(*args, h.as<sterm_c>().elems, e.new_env());
    e.store().undo(before);
    // Checked in one direction only: a head that passes the filter may still fail the match, which
    // costs time but loses no solution.
    if (r) {
      EXPECT_FALSE(matches) << T(goal) << " against " << T(head);
    }
    return r;
  }

  // The same for the reject by place.
  bool rejects_by_place(const sterm& goal, const sterm& head) {
    el env = e.new_env();
    auto args = e.unify_terml1(sterml{goal}, env);
    EXPECT_TRUE(args.has_value());
    NameFilter f(e, *args);
    sterm h = st::c("g", {head});
    bool r = f.active() && f.rejects_by_place(ctx, h, Ref{1});
    Store::Mark before = e.store().mark();
    bool matches = e.unify_terml(*args, h.as<sterm_c>().elems, e.new_env());
    e.store().undo(before);
    if (r) {
      EXPECT_FALSE(matches) << T(goal) << " against " << T(head);
    }
    // Whatever the plain filter rejects, the filter by place must reject too; it may reject more.
    if (f.active() && f.rejects(ctx, h, Ref{1})) {
      EXPECT_TRUE(r) << "narrower than rejects: " << T(goal) << " against " << T(head);
    }
    return r;
  }
};

TEST_F(NameFilterTest, RejectsOnlyHeadsNoRouteCouldMatch) {
  // The goal "X father PINO", in which PINO is the one fixed name.
  const sterm pino = fact(st::v("X"), name({"PINO"}));
  struct Case {
    const char* what;
    sterm goal, head;
    bool rejected;
  };
  // A head is rejected only if a name the goal insists on is missing. "PINO or TONI" can be met by
  // TONI alone, so neither is insisted on; "PINO and TONI" needs both, so a head with only TONI
  // goes. A variable or labelled phrase in the head could stand for the name and keeps it.
  const Case cases[] = {
      {"another name", pino, fact(name({"ROMO"}), name({"ZED"})), true},
      {"the same name", pino, fact(name({"ROMO"}), name({"PINO"})), false},
      {"the name among the head's words", pino, fact(name({"ROMO"}), name({"PINO", "ROSSI"})), false},
      {"the name elsewhere in the head", pino, fact(name({"PINO"}), name({"ZED"})), false},
      {"a variable in the head", pino, fact(name({"ROMO"}), st::v("Y")), false},
      {"a labelled phrase in the head", pino,
       st::c("s", {np("", {name({"ROMO"})}), st::a("father"), st::c("fnp", {st::s("L"), name({"ZED"})})}),
       false},
      {"the name is an 'or' item of the goal", fact(st::v("X"), np("or", {name({"PINO"}), name({"TONI"})})),
       fact(name({"ROMO"}), name({"TONI"})), false},
      {"an 'and' list of the goal", fact(st::v("X"), np("and", {name({"PINO"}), name({"TONI"})})),
       fact(name({"ROMO"}), name({"TONI"})), true},
      {"a negation in the goal", fact(st::v("X"), st::no("not", name({"PINO"}))),
       fact(name({"ROMO"}), name({"ZED"})), false},
  };
  for (const Case& c : cases) EXPECT_EQ(rejects(c.goal, c.head), c.rejected) << c.what;
}

TEST_F(NameFilterTest, ByPlaceRejectsANameMetOnlyElsewhere) {
  const sterm pino = fact(st::v("X"), name({"PINO"}));
  // c("d", [ml(0, ll("", c("d1", [ml(0, n), X]), n))]) stands for X.
  const sterm det = st::c("d", {st::ml(0, st::ll("", st::c("d1", {st::ml(0, st::n()), name({"PINO"})}), st::n()))});
  struct Case {
    const char* what;
    sterm goal, head;
    bool rejected;
  };
  // The first row is where the two filters differ: PINO is present, but as subject, while the goal
  // wants it as object. The order within an "and" list is not a place, so swapped items pass, and
  // sc1 and sc11 count as the same place.
  const Case cases[] = {
      {"the name only in another place", pino, fact(name({"PINO"}), name({"ZED"})), true},
      {"the name in its place", pino, fact(name({"ROMO"}), name({"PINO"})), false},
      {"another name", pino, fact(name({"ROMO"}), name({"ZED"})), true},
      {"another item of an 'and' list", fact(st::v("X"), np("and", {name({"PINO"}), name({"TONI"})})),
       fact(name({"ROMO"}), np("and", {name({"TONI"}), name({"PINO"})})), false},
      {"the name is an 'or' item of the goal", fact(st::v("X"), np("or", {name({"PINO"}), name({"TONI"})})),
       fact(name({"PINO"}), name({"TONI"})), false},
      {"a single-determiner phrase standing for its slot",
       st::c("s", {np("", {st::v("X")}), st::a("father"), det}),
       st::c("s", {np("", {name({"ROMO"})}), st::a("father"), name({"PINO"})}), false},
      {"the two sub-clause tags",
       st::c("s", {np("", {st::v("X")}), st::c("sc1", {np("", {name({"PINO"})})})}),
       st::c("s", {np("", {name({"ROMO"})}), st::c("sc11", {np("", {name({"PINO"})})})}), false},
      {"a head part with no place", pino,
       st::c("s", {np("", {name({"ROMO"})}), st::a("father"), st::no("not", name({"PINO"}))}), false},
  };
  for (const Case& c : cases) EXPECT_EQ(rejects_by_place(c.goal, c.head), c.rejected) << c.what;
  // Through is_a only a word of the name's own place counts.
  hooks.isa.insert({"ZED", "PINO"});
  // ZED leads to PINO and stands in the object place, so the head must be kept; in the next line
  // ZED is the subject and the object ROMO leads nowhere.
  EXPECT_FALSE(rejects_by_place(pino, fact(name({"ROMO"}), name({"ZED"}))));
  EXPECT_TRUE(rejects_by_place(pino, fact(name({"ZED"}), name({"ROMO"}))));
}

TEST_F(NameFilterTest, ByPlaceRejectsANounMetOnlyElsewhereAlsoInHeadsWithVariables) {
  auto noun = [](const std::string& base) { return st::w(base, base, lexicon::part_n{}, 1); };
  // who is <noun> of whom
  auto rel = [&](const std::string& base, sterm who, sterm whom) {
    // The noun and the phrase it governs sit together in one np1, so the noun has a place of its
    // own, apart from both names.
    return st::c("s", {np("", {who}), np("", {st::c("np1", {noun(base), np("", {whom})})})});
  };
  const sterm goal = rel("father", st::v("X"), name({"PINO"}));
  struct Case {
    const char* what;
    sterm goal, head;
    bool rejected;
  };
  // A variable no longer saves every head: in "A ancestor B" the noun place is fixed and differs
  // from father, so no value of A or B helps. It does save the head when it stands in the place in
  // question or above it, as B could become PINO and P the whole phrase.
  const Case cases[] = {
      {"another noun in its place", goal, rel("ancestor", st::v("A"), st::v("B")), true},
      {"the same noun", goal, rel("father", st::v("A"), st::v("B")), false},
      {"the noun only in another place", goal, rel("ancestor", noun("father"), st::v("B")), true},
      {"a variable in the noun's place", goal,
       st::c("s", {np("", {st::v("A")}), np("", {st::c("np1", {st::v("N"), np("", {st::v("B")})})})}), false},
      {"a variable above the noun's place", goal, st::c("s", {np("", {st::v("A")}), st::v("P")}), false},
      {"the name only elsewhere, a variable in its place", goal, rel("father", name({"PINO"}), st::v("B")),
       false},
      {"the name in no place of a closed head", goal, rel("father", name({"PINO"}), name({"ZED"})), true},
      {"a labelled phrase in the head", goal,
       st::c("s", {np("", {st::v("A")}), st::c("fnp", {st::s("L"), noun("ancestor")})}), false},
      {"the noun is an 'or' item of the goal",
       st::c("s", {np("", {st::v("X")}), np("or", {noun("father"), noun("son")})}),
       st::c("s", {np("", {st::v("A")}), np("or", {noun("ancestor"), noun("son")})}), false},
  };
  for (const Case& c : cases) EXPECT_EQ(rejects_by_place(c.goal, c.head), c.rejected) << c.what;

  const sterm ancestor = rel("ancestor", st::v("A"), st::v("B"));
  // Shows that the head is rejected before any facts are added, so the later changes can only come
  // from the hooks.
  ASSERT_TRUE(rejects_by_place(goal, ancestor));
  // A word relation leading from the head's noun to the goal's.
  hooks.isa.insert({"ancestor", "father"});
  EXPECT_FALSE(rejects_by_place(goal, ancestor));
  // Cleared so that the next expectation rests on the program variable alone.
  hooks.isa.clear();
  // A head variable that is also a program variable stands for its value.
  hooks.proc_vars.push_back({"A", st::s("x")});
  // A is not in the noun's place, yet its being a program variable is enough to keep the head.
  EXPECT_FALSE(rejects_by_place(goal, ancestor));
}

TEST_F(NameFilterTest, OffWhereTheSemanticFactsCanMakeNamesMeet) {
  const sterm goal = fact(st::v("X"), name({"PINO"}));
  const sterm head = fact(name({"ROMO"}), name({"ZED"}));
  // The starting point: with no facts the head is rejected. Each call of rejects builds a new
  // filter, so changes to hooks take effect at once.
  ASSERT_TRUE(rejects(goal, head));
  // A word relation leading from the head's name to the goal's.
  hooks.isa.insert({"ZED", "PINO"});
  EXPECT_FALSE(rejects(goal, head));
  hooks.isa.clear();
  // Any eq or is fact turns the filter off.
  hooks.eq.push_back({np("", {name({"ZED"})}), np("", {name({"PINO"})})});
  EXPECT_FALSE(rejects(goal, head));
  // Removed so that the "is" fact is tested by itself.
  hooks.eq.clear();
  hooks.is.push_back({np("", {name({"ZED"})}), np("", {name({"PINO"})})});
  EXPECT_FALSE(rejects(goal, head));
}

}  // namespace
}  // namespace kq::inference::testing
