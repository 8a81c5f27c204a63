// Unification of stored sentence terms with engine goals, the conversions
// both ways, and expression evaluation. Terms are built by hand in the shape
// the sentence converters give. Run by hand: bench_unify.
#include <benchmark/benchmark.h>

#include "inference/engine.h"
#include "syntax/sterm.h"
#include "bench_main.h"

namespace {

using namespace kq;
using namespace kq::inference;
namespace st = kq::terms::st;
using kq::terms::sterm;
using kq::terms::sterml;

// Builds a list of exactly one item: the cell holds the item and st::n() closes it as the tail.
sterm one(sterm item) { return st::ml(0, st::ll("", std::move(item), st::n())); }
sterm noun(const std::string& w) { return st::w(w, w, lexicon::part_n{{}}, 1); }
// The article kind is fixed to "def" whatever the word, so pass only a definite article.
sterm det(const std::string& w) {
  return st::c("d", {one(st::c("d1", {st::ml(0, st::n()), st::w(w, w, lexicon::part_art{"def"}, 0)}))});
}
// Without a determiner the atom "n" fills the slot, so np1 keeps three arguments and the position
// of the word never shifts.
sterm np(sterm word, sterm determiner = st::a("n")) {
  return st::c("np", {one(st::c("np1", {std::move(determiner), std::move(word), st::a("n")}))});
}
// Every verb gets the same part list, so two verbs differ only in form, base and number.
sterm verb(const std::string& form, const std::string& base, int no) {
  return st::w(form, base, lexicon::part_v{{258, 260}}, no);
}
// Goals and facts both come through here, which keeps their outer shape identical; a match is then
// decided by the subject and vp1 alone.
sterm sentence(sterm subject, sterm vp1) {
  return st::c("s", {st::a("n"), st::c("sp", {std::move(subject)}),
                     st::c("pp", {st::c("vp", {one(std::move(vp1))})}), st::c("st", {st::a("n")})});
}

// "John runs."
sterm simple_fact(const std::string& name, const std::string& verb_base) {
  return sentence(np(st::p({name})),
                  st::c("vp1", {verb(verb_base + "s", verb_base, 5), st::a("n"), st::a("n"), st::a("n"),
                                st::a("n")}));
}
// "Who runs?" as a goal: the subject is a variable.
sterm simple_goal(const std::string& verb_base) {
  // The variable replaces the whole np, not just the name inside it, so against "John runs." Who
  // binds to the complete noun phrase.
  return sentence(st::v("Who"),
                  st::c("vp1", {verb(verb_base + "s", verb_base, 5), st::a("n"), st::a("n"), st::a("n"),
                                st::a("n")}));
}

// "The boy reads the book in the garden." (about 60 nodes)
sterm full_fact(const std::string& subject) {
  sterm io = st::c("io", {one(st::c("pp1", {st::w("in", "in", lexicon::part_pre{}, 0),
                                             np(noun("garden"), det("the"))}))});
  return sentence(np(noun(subject), det("the")),
                  st::c("vp1", {verb("reads", "read", 5), st::c("do", {np(noun("book"), det("the"))}),
                                st::a("n"), std::move(io), st::a("n")}));
}
// "Who reads the book in what?"
sterm full_goal() {
  // Where takes the place of the noun phrase after "in". Against full_fact("boy") it binds to "the
  // garden" and Who to "the boy", while the verb and the object are compared node by node.
  sterm io = st::c("io", {one(st::c("pp1", {st::w("in", "in", lexicon::part_pre{}, 0), st::v("Where")}))});
  return sentence(st::v("Who"), st::c("vp1", {verb("reads", "read", 5),
                                              st::c("do", {np(noun("book"), det("the"))}), st::a("n"),
                                              std::move(io), st::a("n")}));
}

// One goal against a fact, the bindings undone after each.
void unify_pairs(benchmark::State& state, const sterm& goal, const sterm& fact, bool expect) {
  Engine eng;
  Store& s = eng.store();
  el env = eng.new_env();
  // Converted once, before the loop and before any mark, so the timing leaves this out and the
  // undo below keeps the goal.
  term g = *eng.unify_term1(goal, env);
  std::int64_t n = 0;
  for (auto _ : state) {
    // Without the mark and undo, the goal's variables would stay bound after the first pass, and
    // later passes would compare values instead of binding.
    Store::Mark m = s.mark();
    bool ok = eng.unify_term(g, fact, eng.new_env());
    // SkipWithError marks the run as failed but does not jump out, so the undo below still runs.
    if (ok != expect) state.SkipWithError("unexpected result");
    s.undo(m);
    ++n;
  }
  // kIsRate divides the count by the elapsed time: 1,000,000 passes in half a second show as
  // 2,000,000 per second.
  state.counters["unifications/s"] = benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsRate);
}

void BM_UnifySimpleFact(benchmark::State& state) {
  unify_pairs(state, simple_goal("run"), simple_fact("JOHN", "run"), true);
}
BENCHMARK(BM_UnifySimpleFact);

// Who could take the subject, but "runs"/"run" meets "walks"/"walk", so the expected result is
// false.
void BM_UnifySimpleFactMismatch(benchmark::State& state) {
  unify_pairs(state, simple_goal("run"), simple_fact("JOHN", "walk"), false);
}
BENCHMARK(BM_UnifySimpleFactMismatch);

void BM_UnifySentence(benchmark::State& state) {
  unify_pairs(state, full_goal(), full_fact("boy"), true);
}
BENCHMARK(BM_UnifySentence);

// A ground sentence against itself: every node compared.
void BM_UnifyGroundSentence(benchmark::State& state) {
  unify_pairs(state, full_fact("boy"), full_fact("boy"), true);
}
BENCHMARK(BM_UnifyGroundSentence);

void BM_ToEngine(benchmark::State& state) {
  Engine eng;
  Store& s = eng.store();
  sterm goal = full_goal();
  for (auto _ : state) {
    // Each pass converts the whole goal anew; the undo brings the store back to this point, so
    // passes do not build on one another.
    Store::Mark m = s.mark();
    benchmark::DoNotOptimize(eng.unify_term1(goal, eng.new_env()));
    s.undo(m);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ToEngine);

void BM_ToStored(benchmark::State& state) {
  Engine eng;
  Store& s = eng.store();
  // The engine term is prepared outside the loop; only the way back to the stored form is timed.
  term g = *eng.unify_term1(full_goal(), eng.new_env());
  for (auto _ : state) {
    Store::Mark m = s.mark();
    // Restarted on each pass because the goal still has two unbound variables, Who and Where, to
    // convert.
    eng.reset_vargenerator();
    auto back = eng.unify_term1(g, eng.new_env());
    benchmark::DoNotOptimize(back);
    s.undo(m);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ToStored);

// The value is 6 + 3.5 - 1.5 = 8. The 7 is a real, so the division gives 3.5, and "-" with a
// single argument negates.
void BM_Eval(benchmark::State& state) {
  Engine eng;
  Store& s = eng.store();
  // (2 * 3) + 7 / 2 - abs(-1.5)
  sterm expr = st::c("-", {st::c("+", {st::c("*", {st::i(2), st::i(3)}), st::c("/", {st::r(7), st::i(2)})}),
                           st::c("abs", {st::c("-", {st::r(1.5)})})});
  term t = *eng.unify_term1(expr, eng.new_env());
  for (auto _ : state) {
    Store::Mark m = s.mark();
    benchmark::DoNotOptimize(eng.eval_value(t));
    s.undo(m);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Eval);

}  // namespace

int main(int argc, char** argv) { return kq::bench::run(argc, argv); }
