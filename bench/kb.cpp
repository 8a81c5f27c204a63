// Throughput of the knowledge-base store.
//
// Workload: facts "Subject Verb Object" of varied words (for a base of N
// facts, N/20 verbs and N/5 nouns, so that every verb has about 20 facts
// and every noun about 10), stored with indexing on into a new file.
//   BM_Store/100000       stores 100,000 facts, committing every 1,000:
//                         facts per second, the size of the file with its
//                         log, and the bytes a fact takes in the file once
//                         the log is written into it.
//   BM_StoreCommitEach    2,000 facts, one commit each (one sentence per
//                         dialogue step, synchronous commits).
//   BM_Search/N           candidate searches by predicate and subject word
//                         over a base of N facts (N = 1,000, 10,000,
//                         100,000): searches per second and candidates per
//                         search; the time per search is the cost as the
//                         base grows.
//
//   bench_kb [--benchmark_repetitions=5]

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "context/context.h"
#include "kb/kb.h"
#include "platform/termdb/engine.h"
#include "platform/ui/headless_ui.h"
#include "state/state.h"
#include "terms/convert.h"
#include "bench_main.h"

namespace {

using namespace kq;
using namespace kq::parser;
namespace fs = std::filesystem;

words1 word(const std::string& w) { return words1_w{w, w, lexicon::part_n{{}}, 1}; }

nounp np(const std::string& w) {
  nounp1 one = nounp1_n{determ{nil{}}, word(w), relcl{nil{}}};
  return nounp_n{nounps{0, llnounps{ll<nounp1, llnounps>{"", one, llnounps{nil{}}}}}};
}

sent statement(const std::string& s, const std::string& v, const std::string& o) {
  subjp subj{nil{}};
  if (!s.empty()) subj.emplace<subjp_s>(subjp_s{np(s)});
  dirobj obj{nil{}};
  if (!o.empty()) obj.emplace<dirobj_d>(dirobj_d{np(o)});
  verbp1 vp = verb_phrase{word(v), obj, adv_m{nil{}}, indirobj{nil{}}, adv_m{nil{}}};
  llverbps vps{ll<verbp1, llverbps>{"", vp, llverbps{nil{}}}};
  return sent_s{adv_m1{nil{}}, subj, predp{predp_p{verbp{verbp_vp{verbps{0, vps}}}}},
                senttype{senttype_s{"n"}}};
}

struct Fact {
  std::string subj, verb, obj;
};

std::vector<Fact> make_facts(std::size_t n) {
  std::mt19937 rng(7);
  std::size_t verbs = std::max<std::size_t>(n / 20, 1), nouns = std::max<std::size_t>(n / 5, 1);
  std::vector<Fact> out;
  for (std::size_t i = 0; i < n; ++i)
    out.push_back({"noun" + std::to_string(rng() % nouns), "verb" + std::to_string(rng() % verbs),
                   "noun" + std::to_string(rng() % nouns)});
  return out;
}

// A knowledge base in a file of its own.
struct Base {
  termdb::Engine engine;
  ui::HeadlessUi ui;
  Context ctx;
  std::string file;
  explicit Base(const std::string& name) {
    ctx.db = &engine;
    ctx.ui = &ui;
    ctx.state.screencfg.add(state::indexing_flag{});
    file = (kq::bench::scratch() / (name + ".kbo")).string();
    engine.db_delete(file, db_place::in_file);
    kb::open_kb(ctx, db_selector::kb, file, db_place::in_file);
  }
  ~Base() {
    kb::close_kb(ctx);
    engine.db_delete(file, db_place::in_file);
  }
  void store(const Fact& f) {
    auto head = terms::sent_list(statement(f.subj, f.verb, f.obj));
    kb::insert_kb(ctx, 1, "general", terms::kbentry_c{*head, terms::st::a("true")});
  }
};

void BM_Store(benchmark::State& state) {
  auto n = static_cast<std::size_t>(state.range(0));
  std::vector<Fact> facts = make_facts(n);
  double size = 0, checkpointed = 0;
  for (auto _ : state) {
    Base b("bench_kb_store_");
    for (std::size_t i = 0; i < n; ++i) {
      b.store(facts[i]);
      if (i % 1000 == 999) b.engine.db_flush(db_selector::kb);
    }
    b.engine.db_flush(db_selector::kb);
    state.PauseTiming();
    size = static_cast<double>(fs::file_size(b.file)) +
           static_cast<double>(fs::exists(b.file + "-wal") ? fs::file_size(b.file + "-wal") : 0);
    b.engine.checkpoint();
    checkpointed = static_cast<double>(fs::file_size(b.file));
    state.ResumeTiming();
  }
  state.counters["facts_per_s"] =
      benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["file_MB"] = size / 1e6;
  state.counters["bytes_per_fact"] = checkpointed / static_cast<double>(n);
}
BENCHMARK(BM_Store)->Arg(100'000)->Unit(benchmark::kSecond)->Iterations(1);

void BM_StoreCommitEach(benchmark::State& state) {
  const std::size_t n = 2000;
  std::vector<Fact> facts = make_facts(n);
  for (auto _ : state) {
    Base b("bench_kb_commit_");
    for (const Fact& f : facts) {
      b.store(f);
      b.engine.db_flush(db_selector::kb);
    }
  }
  state.counters["facts_per_s"] =
      benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_StoreCommitEach)->Unit(benchmark::kMillisecond)->Iterations(1);

// Bases built once per size.
Base& base(std::size_t n) {
  static std::map<std::size_t, std::unique_ptr<Base>> bases;
  auto& b = bases[n];
  if (!b) {
    b = std::make_unique<Base>("bench_kb_search_" + std::to_string(n) + "_");
    for (const Fact& f : make_facts(n)) b->store(f);
    b->engine.db_flush(db_selector::kb);
  }
  return *b;
}

void BM_Search(benchmark::State& state) {
  auto n = static_cast<std::size_t>(state.range(0));
  Base& b = base(n);
  std::vector<Fact> facts = make_facts(n);
  std::vector<sent> goals;
  std::mt19937 rng(11);
  for (int i = 0; i < 1000; ++i) {
    const Fact& f = facts[rng() % n];
    goals.push_back(statement(f.subj, f.verb, ""));
  }
  std::size_t i = 0, found = 0;
  for (auto _ : state) {
    kb::ind_clause(b.ctx, goals[i++ % goals.size()],
                   [&](const terms::sterm&, const terms::sterm&, Ref) {
                     ++found;
                     return false;
                   });
  }
  state.counters["searches_per_s"] =
      benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["candidates"] =
      static_cast<double>(found) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Search)
    ->Arg(1'000)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Iterations(100'000)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return kq::bench::run(argc, argv); }
