// Throughput of the dictionary look-up and the start-up of the dictionary.
//
// Workload: 100,000 word forms taken from the default dictionary (the forms
// that generation gives for its stored words: regular and irregular, base
// words and inflected ones) with one in twenty replaced by a word that is
// not English (unknown), shuffled with a fixed seed. `ddic` gives every
// analysis of each word.
//   ddic/cold  the memo of the look-up is dropped before each pass, so every
//              key is read from the memory databases
//   ddic/warm  the memo is kept between passes (the steady state of a
//              session that has seen these words)
//   begin_dic  begin_dic + end_dic on the default dictionary's files
//
//   bench_lexicon [--benchmark_repetitions=5]
//
// Runs in the folder of the default data the build made (data/out).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "context/context.h"
#include "lexicon/analysis.h"
#include "lexicon/store.h"
#include "platform/termdb/engine.h"
#include "bench_main.h"

namespace {

namespace fs = std::filesystem;
using namespace kq::lexicon;

constexpr std::size_t kWords = 100'000;

void enter_data_folder() {
  static bool done = [] {
    fs::current_path(fs::path(KQ_BINARY_DIR) / "data" / "out");
    return true;
  }();
  (void)done;
}

struct Open {
  kq::termdb::Engine db;
  kq::Context ctx;
  Open() {
    enter_data_folder();
    ctx.db = &db;
    begin_dic(ctx);
  }
  ~Open() { end_dic(ctx); }
};

Open& open_dictionary() {
  static Open o;
  return o;
}

const std::vector<std::string>& words() {
  static const std::vector<std::string> w = [] {
    Open& o = open_dictionary();
    auto t = dic_trees(o.ctx);
    std::vector<std::pair<std::string, kq::Ref>> entries;
    for (auto r = o.db.key_first(t->ndic); r; r = o.db.key_next(t->ndic))
      entries.emplace_back(o.db.key_current(t->ndic)->key, *r);
    std::vector<std::string> forms;
    for (const auto& [base, ref] : entries) {
      const part p = part_at(o.ctx, ref);
      check_forms(o.ctx, base, p, [&](const std::string& f, int) {
        forms.push_back(f);
        return false;
      });
    }
    std::mt19937 rng(7);
    std::shuffle(forms.begin(), forms.end(), rng);
    forms.resize(std::min(forms.size(), kWords));
    for (std::size_t i = 0; i < forms.size(); i += 20) forms[i] = "zq" + forms[i] + "xv";
    return forms;
  }();
  return w;
}

std::size_t analyse_all(kq::Context& ctx, const std::vector<std::string>& ws) {
  std::size_t n = 0;
  for (const auto& w : ws)
    ddic(ctx, w, [&](const std::string&, const part&, int) {
      ++n;
      return false;
    });
  return n;
}

void BM_ddic_cold(benchmark::State& state) {
  Open& o = open_dictionary();
  const auto& ws = words();
  for (auto _ : state) {
    dic_changed(o.ctx);
    benchmark::DoNotOptimize(analyse_all(o.ctx, ws));
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * ws.size()));
}
BENCHMARK(BM_ddic_cold)->Name("ddic/cold")->Unit(benchmark::kMillisecond);

void BM_ddic_warm(benchmark::State& state) {
  Open& o = open_dictionary();
  const auto& ws = words();
  analyse_all(o.ctx, ws);
  for (auto _ : state) benchmark::DoNotOptimize(analyse_all(o.ctx, ws));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * ws.size()));
}
BENCHMARK(BM_ddic_warm)->Name("ddic/warm")->Unit(benchmark::kMillisecond);

void BM_begin_dic(benchmark::State& state) {
  enter_data_folder();
  for (auto _ : state) {
    kq::termdb::Engine db;
    kq::Context ctx;
    ctx.db = &db;
    begin_dic(ctx);
    state.PauseTiming();
    end_dic(ctx);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_begin_dic)->Name("begin_dic")->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return kq::bench::run(argc, argv); }
