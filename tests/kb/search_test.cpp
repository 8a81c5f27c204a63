// The candidate search: its order, the full scan, nested searches and
// deletions under a running search.
#include <algorithm>
#include <functional>

#include "fixture.h"
#include "kb/kb_facts.h"

namespace kq::kb::testing {
namespace {

// A goal with a number in the verb slot has no predicate word.
sent no_pred(const std::vector<std::string>& subjects) {
  sent s = statement(subjects, "run");
  auto& vps = s.as<sent_s>().pred->as<predp_p>().vp->as<verbp_vp>().list;
  vps->chain->as<ll<verbp1, llverbps>>().item->as<verb_phrase>().verb = words1{words1_i{7}};
  return s;
}

class Search : public KbTest {
 protected:
  Search() {
    c1 = fact("general", {"john"}, "like", {"mary"});
    c2 = fact("general", {"?X"}, "like", {"mary"});
    c3 = fact("general", {"ann"}, "like", {"bob"});
    c4 = fact("general", {"?Y"}, "?V", {"?Z"});
    c5 = fact("general", {"john"}, "run");
  }
  Ref c1, c2, c3, c4, c5;
};

TEST_F(Search, CandidatesComeInTheFixedOrder) {
  struct Case {
    const char* name;
    sent goal;
    std::vector<Ref> want;
  };
  std::vector<Case> cases = {
      // preds run of "like", then of "@"; kept when john or "@" is indexed.
      {"predicate and subject", statement({"john"}, "like"), {c1, c2, c4}},
      {"predicate, any subject, object", statement({"?S"}, "like", {"mary"}), {c1, c2, c4}},
      {"no subject: no subject filter", statement({}, "like"), {c1, c2, c3, c4}},
      // A variable verb: subjs run of john, then of "@", unfiltered by subject.
      {"variable predicate", statement({"john"}, "?P"), {c1, c5, c2, c4}},
      // Neither: every subjs entry in key order ("@" sorts first).
      {"nothing to go by", no_pred({}), {c2, c4, c3, c1, c5}},
      {"a word with no key", statement({"john"}, "hate"), {c4}},
  };
  for (const Case& c : cases) EXPECT_EQ(candidates(c.goal), c.want) << c.name;
}

TEST_F(Search, RepeatsAreKeptAndStatementsPassedOver) {
  Ref twice = fact("general", {"dog", "dog"}, "bark");
  insert_kb1(ctx, 1, "general", statement({"dog"}, "bark"));
  EXPECT_EQ(candidates(statement({"dog"}, "?P")), (std::vector<Ref>{twice, twice, c2, c4}));
  EXPECT_EQ(candidates(statement({"dog"}, "bark")), (std::vector<Ref>{twice, c4}));
}

TEST_F(Search, NoKeyAndNoVariableClauseGivesNothing) {
  del_chain(ctx, 1, "general");
  Ref a = fact("general", {"john"}, "like");
  EXPECT_TRUE(candidates(statement({"john"}, "hate")).empty());
  EXPECT_EQ(candidates(statement({"john"}, "like")), std::vector<Ref>{a});
  EXPECT_FALSE(ind_clause(ctx, statement({"john"}, "hate"),
                          [](const sterm&, const sterm&, Ref) { return true; }));
}

TEST_F(Search, IndexingOffScansTheChainsByName) {
  Ref b = fact("b_chain", {"x"}, "like");
  Ref w = insert_kb(ctx, 0, get_work_chain(ctx, "future"), clause_of(statement({"x"}, "like")));
  Ref a = fact("a_chain", {"x"}, "hate");
  indexing(false);
  std::vector<Ref> all = candidates(statement({"nobody"}, "sing"));
  EXPECT_EQ(all, (std::vector<Ref>{a, b, c1, c2, c3, c4, c5}));
  EXPECT_EQ(std::count(all.begin(), all.end(), w), 0);
  std::vector<Ref> one;
  clause(ctx, "b_chain", [&](const sterm&, const sterm&, Ref r) {
    one.push_back(r);
    return false;
  });
  EXPECT_EQ(one, std::vector<Ref>{b});
  EXPECT_FALSE(clause(ctx, "no_such_chain", [](const sterm&, const sterm&, Ref) { return true; }));
}

TEST_F(Search, NestedSearchOnTheSameTreeKeepsTheOuterPlace) {
  std::vector<Ref> outer, inner;
  ind_clause(ctx, statement({}, "like"), [&](const sterm&, const sterm&, Ref r) {
    outer.push_back(r);
    // A full nested search, and one abandoned after its first solution
    // whose record a level-2 cut takes away.
    inner = candidates(statement({"john"}, "like"));
    mark_ind_stack(ctx, 2);
    ind_clause(ctx, statement({}, "like"), [](const sterm&, const sterm&, Ref) { return true; });
    cut_ind_stack(ctx, 2);
    return false;
  });
  EXPECT_EQ(outer, (std::vector<Ref>{c1, c2, c3, c4}));
  EXPECT_EQ(inner, (std::vector<Ref>{c1, c2, c4}));
  EXPECT_TRUE(ctx.kb.indstack.records.empty());
}

// Runs the search for `goal` and deletes `victim` when it is given.
std::vector<Ref> search_deleting(KbTest& t, Context& ctx, const sent& goal, Ref victim) {
  std::vector<Ref> seen;
  ind_clause(ctx, goal, [&](const sterm& head, const sterm&, Ref r) {
    seen.push_back(r);
    if (r == victim) {
      t.engine.term_delete(db_selector::kb, r);
      EXPECT_TRUE(delete_ind1(ctx, 1, "general", *terms::sent_list(head), r));
    }
    return false;
  });
  return seen;
}

TEST_F(Search, DeletingTheEntryARunStandsOnGoesOnWithTheNext) {
  // c1's "like" key has c4's "@" key before it: the cursor steps back.
  EXPECT_EQ(search_deleting(*this, ctx, statement({}, "like"), c1),
            (std::vector<Ref>{c1, c2, c3, c4}));
  EXPECT_TRUE(check_kb(ctx).empty());
}

TEST_F(Search, DeletingTheFirstEntryOfTheTreeGoesOnWithTheNext) {
  // c2's "@" is the first key of subjs: the walk over subjs takes the one
  // after it instead of stepping on.
  EXPECT_EQ(search_deleting(*this, ctx, statement({"?S"}, "?P"), c2),
            (std::vector<Ref>{c2, c4, c3, c1, c5}));
  // And a word run standing on the first key of preds (c4's "@").
  EXPECT_EQ(search_deleting(*this, ctx, statement({}, "like"), c4),
            (std::vector<Ref>{c1, c3, c4}));
  EXPECT_TRUE(check_kb(ctx).empty());
}

TEST_F(Search, DeletingUnderASuspendedRun) {
  // The outer run stands on c1 while a nested run has moved the cursor;
  // c1 goes meanwhile. The outer run goes on with c2.
  std::vector<Ref> outer;
  ind_clause(ctx, statement({}, "like"), [&](const sterm& head, const sterm&, Ref r) {
    outer.push_back(r);
    if (r != c1) return false;
    key_search_dupl(ctx, tree("preds"), "like", [&](Ref inner) {
      if (inner != c3) return false;
      engine.term_delete(db_selector::kb, c1);
      delete_ind1(ctx, 1, "general", *terms::sent_list(head), c1);
      return false;
    });
    return false;
  });
  EXPECT_EQ(outer, (std::vector<Ref>{c1, c2, c3, c4}));
}

TEST_F(Search, ADeletionInOneTreeIsNotTakenByARunOnAnother) {
  // subjs starts with c2's "@": a nested subjs run stands on it, c2 is
  // deleted there and the nested run is cut off. The suspended preds run
  // must neither repeat nor skip.
  std::vector<Ref> outer;
  ind_clause(ctx, statement({}, "like"), [&](const sterm&, const sterm&, Ref r) {
    outer.push_back(r);
    if (r != c1) return false;
    mark_ind_stack(ctx, 2);
    key_search_dupl(ctx, tree("subjs"), "@", [&](Ref inner) {
      EXPECT_EQ(inner, c2);
      engine.term_delete(db_selector::kb, c2);
      delete_ind1(ctx, 1, "general", statement({"?X"}, "like", {"mary"}), c2);
      return true;
    });
    cut_ind_stack(ctx, 2);
    return false;
  });
  EXPECT_EQ(outer, (std::vector<Ref>{c1, c3, c4}));
}

TEST_F(Search, DeletingEveryMatchWhileItsOwnSearchRuns) {
  std::int32_t level = get_ind_stack_level(ctx);
  // Facts only: c4's body is a("true") too, so everything under "like" and
  // "@" that the matcher accepts goes.
  Ref rule = store("general", statement({"john"}, "like", {"mary"}), rule_body());
  std::int32_t n = del_kb_sent(ctx, statement({}, "like"),
                               [](const sterm&, const sterm& body) { return body == st::a("true"); });
  EXPECT_EQ(n, 4);
  EXPECT_EQ(get_del_cntr(ctx), 4);
  EXPECT_TRUE(alive(rule));
  EXPECT_TRUE(alive(c5));
  EXPECT_FALSE(alive(c1));
  EXPECT_EQ(get_ind_stack_level(ctx), level);
  EXPECT_TRUE(ctx.kb.indstack.records.empty());
  EXPECT_TRUE(check_kb(ctx).empty());
  // Nothing is found now: 0, and the stack is as it was.
  EXPECT_EQ(del_kb_sent(ctx, statement({"john"}, "hate"),
                        [](const sterm&, const sterm&) { return true; }),
            0);
  EXPECT_EQ(get_ind_stack_level(ctx), level);
  // del_kb1 takes the first match only.
  Ref d1 = fact("general", {"x"}, "sing");
  Ref d2 = fact("general", {"y"}, "sing");
  EXPECT_TRUE(del_kb1_sent(ctx, statement({}, "sing"), [](const sterm&, const sterm&) { return true; }));
  EXPECT_FALSE(alive(d1));
  EXPECT_TRUE(alive(d2));
  EXPECT_EQ(get_del_cntr(ctx), 0);
}

// Searches go back to where an earlier search of the same word landed, and
// a suspended run to its entry, without searching while the tree stands: a
// change made between two searches or under a suspended run is seen as a
// fresh search sees it.
TEST_F(Search, ChangesAreSeenByTheSearchesAfterThem) {
  auto drop = [&](Ref r) {
    auto e = facts::from_binary<kbentry>(engine.ref_term(db_selector::kb, r));
    engine.term_delete(db_selector::kb, r);
    delete_ind(ctx, 1, "general", e, r);
  };
  struct Case {
    const char* name;
    std::function<void()> change;
  };
  const Case cases[] = {
      {"words stored before the runs", [&] { fact("general", {"amy"}, "bake"); }},
      {"a run's first entry deleted", [&] { drop(c1); }},
      {"a new first entry of a run", [&] { fact("general", {"abe"}, "like"); }},
      {"the only entry of a run deleted", [&] { drop(c5); }},
  };
  const sent goals[] = {statement({}, "like"), statement({"john"}, "?P"), statement({}, "run")};
  for (const Case& c : cases) {
    for (const sent& g : goals) candidates(g);
    c.change();
    std::vector<std::vector<Ref>> after;
    for (const sent& g : goals) after.push_back(candidates(g));
    ctx.kb.run_places.reset();
    for (std::size_t i = 0; i < after.size(); ++i)
      EXPECT_EQ(after[i], candidates(goals[i])) << c.name << ", goal " << i;
  }

  // Stored under a suspended run, by a nested search's callback: the run
  // takes the new entry of its word at its end.
  std::vector<Ref> seen;
  Ref late;
  ind_clause(ctx, statement({}, "like"), [&](const sterm&, const sterm&, Ref r) {
    seen.push_back(r);
    if (seen.size() == 1) {
      mark_ind_stack(ctx, 2);
      ind_clause(ctx, statement({"john"}, "like"), [&](const sterm&, const sterm&, Ref) {
        late = fact("general", {"bob"}, "like");
        fact("general", {"al"}, "hate");
        return true;
      });
      cut_ind_stack(ctx, 2);
    }
    return false;
  });
  std::vector<Ref> want = candidates(statement({}, "like"));
  EXPECT_EQ(seen, want);
  EXPECT_EQ(std::count(seen.begin(), seen.end(), late), 1);
}

}  // namespace
}  // namespace kq::kb::testing
