// Proving goals over the knowledge base: a complete binary tree of persons
// as stored facts "pI beget pJ" with an ancestor rule, and naive reverse as
// stored rules over predicate goals.
//   BM_Ancestors/D   the ancestors of the last person of a tree of depth D
//                    (2^D - 1 persons); time per question
//   BM_AllPairs/D    every ancestor pair of the tree; pairs per second
//   BM_NaiveReverse  nrev of a 30-element list (496 inferences); time per
//                    run and inferences per second
// bench/inference.sh runs it beside SWI-Prolog.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>

#include "context/context.h"
#include "inference/engine.h"
#include "inference/prove.h"
#include "kb/kb.h"
#include "platform/termdb/engine.h"
#include "platform/ui/headless_ui.h"
#include "state/state.h"
#include "terms/convert.h"
#include "bench_main.h"

namespace {

using namespace kq;
using namespace kq::parser;
namespace st = kq::terms::st;
using kq::terms::sterm;

// A leading question mark makes a variable: "?X" gives the variable X, while "beget" gives a plain
// word. The test for empty comes first because w[0] is examined next.
words1 slot(const std::string& w) {
  if (!w.empty() && w[0] == '?') return words1_v{w.substr(1)};
  return words1_w{w, w, lexicon::part_n{{}}, 1};
}

// Builds the whole parse tree of a three-word sentence and converts it to a term, so facts, rules
// and questions have the same shape and can unify. Each of the three places may be a variable;
// adverbs, determiners and relative clauses are left nil.
sterm G(const std::string& subject, const std::string& verb, const std::string& object) {
  auto np = [](const std::string& n) {
    llnounps chain{ll<nounp1, llnounps>{"", nounp1{nounp1_n{determ{nil{}}, slot(n), relcl{nil{}}}},
                                        llnounps{nil{}}}};
    return nounp{nounp_n{nounps{0, std::move(chain)}}};
  };
  verbp1 vp = verb_phrase{slot(verb), dirobj{dirobj_d{np(object)}}, adv_m{nil{}}, indirobj{nil{}},
                          adv_m{nil{}}};
  llverbps vps{ll<verbp1, llverbps>{"", std::move(vp), llverbps{nil{}}}};
  sent s = sent_s{adv_m1{nil{}}, subjp{subjp_s{np(subject)}},
                  predp{predp_p{verbp{verbp_vp{verbps{0, vps}}}}}, senttype{senttype_s{"n"}}};
  return *terms::sent_list(s);
}

// Folds from the last goal to the first, so that the goals are proved in the order given: {a, b}
// becomes ","(a, ","(b, true)), and an empty list is just true.
sterm conj(std::vector<sterm> goals) {
  sterm body = st::a("true");
  for (auto it = goals.rbegin(); it != goals.rend(); ++it) body = st::c(",", {*it, body});
  return body;
}

sterm P(const std::string& name, kq::terms::sterml args) {
  return st::c("pred", {st::pred(name, std::move(args))});
}
sterm cons(sterm h, sterm t) { return st::c("cons", {std::move(h), std::move(t)}); }

// A knowledge base in memory with its own engine and context. The context points to the two
// members before it, so they must stay declared first.
struct Kb {
  termdb::Engine db;
  ui::HeadlessUi ui;
  Context ctx;
  explicit Kb(const char* name) {
    ctx.db = &db;
    ctx.ui = &ui;
    ctx.state.screencfg.add(state::indexing_flag{});
    kb::open_kb1(ctx, db_selector::kb, name, db_place::in_memory);
  }
  // A fact is a clause whose body is the atom true; a rule has a body made by conj.
  void clause(sterm head, sterm body) {
    kb::insert_kb(ctx, 1, "general", terms::kbentry_c{std::move(head), std::move(body)});
  }
  // All solutions of a goal; their number.
  long count(const sterm& goal) {
    long n = 0;
    inference::run_goal(ctx, goal, ctx.inference.new_env(), [&](const sterm&) {
      ++n;
      // Returning false asks the prover for the next solution, so the search runs until there are
      // no more.
      return false;
    });
    // Empties the whole term store, not just back to a mark, so no engine term may be kept from
    // one call to the next.
    ctx.inference.store().reset();
    return n;
  }
};

std::string person(long i) { return "p" + std::to_string(i); }

// Each depth is built on first use and kept for the life of the process, so that repeated calls of
// a benchmark, and both tree benchmarks at depth 10 or 17, share one base.
Kb& tree(int depth) {
  static std::map<int, std::unique_ptr<Kb>> trees;
  auto& t = trees[depth];
  if (!t) {
    t = std::make_unique<Kb>(("tree" + std::to_string(depth) + ".kbo").c_str());
    long persons = (1L << depth) - 1;
    // Persons are numbered as in a binary heap: i has the children 2i and 2i + 1. At depth 3 there
    // are 7 persons, and the loop stops after i = 3 with children 6 and 7. The total is odd, so
    // the second child always exists.
    for (long i = 1; 2 * i <= persons; ++i) {
      t->clause(G(person(i), "beget", person(2 * i)), st::a("true"));
      t->clause(G(person(i), "beget", person(2 * i + 1)), st::a("true"));
    }
    // ancestor(X, Y) :- beget(X, Y).  ancestor(X, Y) :- beget(Z, Y), ancestor(X, Z).
    t->clause(G("?X", "ancestor", "?Y"), conj({G("?X", "beget", "?Y")}));
    // The parent is sought first because the question gives Y: each person has at most one parent,
    // so the proof climbs a single path to the root. With the goals swapped, the recursive goal
    // would come first with both its arguments open.
    t->clause(G("?X", "ancestor", "?Y"), conj({G("?Z", "beget", "?Y"), G("?X", "ancestor", "?Z")}));
    // descendant(X, Y) :- beget(X, Y).  descendant(X, Y) :- beget(X, Z), descendant(Z, Y).
    t->clause(G("?X", "descend", "?Y"), conj({G("?X", "beget", "?Y")}));
    // The opposite order to the ancestor rule: it steps from X to a child and goes on downward,
    // which suits the question where both ends are open.
    t->clause(G("?X", "descend", "?Y"), conj({G("?X", "beget", "?Z"), G("?Z", "descend", "?Y")}));
  }
  return *t;
}

void BM_Ancestors(benchmark::State& state) {
  int depth = static_cast<int>(state.range(0));
  Kb& t = tree(depth);
  sterm goal = conj({G("?X", "ancestor", person((1L << depth) - 1))});
  long found = 0;
  for (auto _ : state) found = t.count(goal);
  // The last person is at the bottom level and has one ancestor on each level above: at depth 10,
  // p1023 has p511, p255 and so on to p1, nine in all.
  if (found != depth - 1) state.SkipWithError("wrong number of ancestors");
  state.counters["ancestors"] = static_cast<double>(found);
}
BENCHMARK(BM_Ancestors)->Arg(10)->Arg(13)->Arg(17)->Unit(benchmark::kMillisecond);

void BM_AllPairs(benchmark::State& state) {
  int depth = static_cast<int>(state.range(0));
  Kb& t = tree(depth);
  sterm goal = conj({G("?X", "descend", "?Y")});
  long pairs = 0;
  for (auto _ : state) pairs = t.count(goal);
  // A person on level d, counted from 0, has d ancestors and the level has 2^d persons; this is
  // the sum over all levels. Depth 3 gives 2 * 1 + 4 * 2 = 10, and the formula 1 * 8 + 2 = 10.
  long want = (depth - 2) * (1L << depth) + 2;
  if (pairs != want) state.SkipWithError("wrong number of pairs");
  state.counters["pairs"] = static_cast<double>(pairs);
  state.counters["pairs_per_s"] =
      benchmark::Counter(static_cast<double>(pairs), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_AllPairs)->Arg(6)->Arg(8)->Arg(10)->Arg(17)->Unit(benchmark::kMillisecond);

void BM_NaiveReverse(benchmark::State& state) {
  static Kb k("nrev.kbo");
  static bool ready = false;
  // The library may call this function several times on the same static base. Storing the clauses
  // again would give extra solutions and fail the check for exactly one.
  if (!ready) {
    ready = true;
    sterm nil = st::a("nil");
    k.clause(P("app", {nil, st::v("L"), st::v("L")}), st::a("true"));
    k.clause(P("app", {cons(st::v("H"), st::v("T")), st::v("L"), cons(st::v("H"), st::v("R"))}),
             conj({P("app", {st::v("T"), st::v("L"), st::v("R")})}));
    k.clause(P("nrev", {nil, nil}), st::a("true"));
    // Reverses the tail, then appends the head as a one-element list, which makes the work grow
    // with the square of the length.
    k.clause(P("nrev", {cons(st::v("H"), st::v("T")), st::v("R")}),
             conj({P("nrev", {st::v("T"), st::v("RT")}),
                   P("app", {st::v("RT"), cons(st::v("H"), nil), st::v("R")})}));
  }
  sterm list = st::a("nil");
  // Counts down because cons adds at the front, giving the list 1 to 30.
  for (int i = 30; i >= 1; --i) list = cons(st::i(i), list);
  sterm goal = conj({P("nrev", {list, st::v("R")})});
  long found = 0;
  for (auto _ : state) found = k.count(goal);
  if (found != 1) state.SkipWithError("nrev gave no single solution");
  // nrev is entered 31 times, once for each tail including the empty one. app on a first list of n
  // elements takes n + 1 steps, for n from 0 to 29, which is 465; together 496.
  state.counters["LIPS"] = benchmark::Counter(496, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_NaiveReverse)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return kq::bench::run(argc, argv); }
