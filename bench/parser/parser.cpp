// Throughput of the scanner and parser on whole sentences.
//
// Workload: bench/parser/corpus.txt, 1,128 sentences of every form the
// grammar reads (statements, passives, yes/no and wh-questions,
// imperatives, "there is", conditions, rule bodies, purpose forms, commands,
// assignments, logical expressions), made by make_corpus.py from the grammar's
// examples with words of the default dictionary.
//   scan_parse  tokl + parse of every sentence, the dictionary open as at
//               start-up (its look-up memo warm after the first pass)
//   parse       parse only, over the token lists and word tables saved from
//               one scan
// Counters: sentences/s; the slowest sentence in microseconds (slowest_us:
// the sentence's median time over the passes) with its number in the corpus
// (slowest_line); the longest single call seen (worst_call_us), which
// includes the machine's pauses.
//
//   bench_parser [--benchmark_repetitions=5]
//
// Runs in the folder of the default data the build made (data/out).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "context/context.h"
#include "lexicon/scanner.h"
#include "lexicon/store.h"
#include "lexicon/word_table.h"
#include "parser/csynt.h"
#include "parser/lexicon_words.h"
#include "parser/relations.h"
#include "platform/termdb/engine.h"
#include "platform/ui/headless_ui.h"
#include "bench_main.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Scanned {
  kq::lexicon::onetokl tokens;
  kq::lexicon::words_facts words;
};

struct World {
  kq::termdb::Engine db;
  kq::ui::HeadlessUi ui;
  kq::Context ctx;
  kq::parser::RelationFacts relations;
  std::vector<std::string> corpus;
  std::vector<Scanned> scanned;  // the sentences that scan
  int parsed = 0;                // of them, those that parse

  World() {
    std::ifstream in(fs::path(KQ_SOURCE_DIR) / "bench" / "parser" / "corpus.txt");
    for (std::string line; std::getline(in, line);)
      if (!line.empty()) corpus.push_back(line);
    fs::current_path(fs::path(KQ_BINARY_DIR) / "data" / "out");
    ctx.db = &db;
    ctx.ui = &ui;
    kq::lexicon::begin_dic(ctx);
    relations.means_facts = {{"yesterday", "time"}, {"tomorrow", "time"}, {"on", "place"},
                             {"there", "place"}, {"in", "place"}};
    for (const std::string& s : corpus) {
      if (auto t = scan(s)) {
        scanned.push_back({*t, ctx.words});
        if (parse(scanned.back())) ++parsed;
      }
    }
  }
  ~World() { kq::lexicon::end_dic(ctx); }

  std::optional<kq::lexicon::onetokl> scan(const std::string& s) {
    kq::lexicon::ScanFacts hooks;
    hooks.pos = 0;
    ctx.words.clear_tw();
    ui.message_clear();
    return kq::lexicon::tokl(ctx, hooks, 0, s);
  }
  bool parse(const Scanned& s) {
    kq::parser::TableWords words(s.words);
    kq::parser::DictionaryForms forms(ctx);
    kq::parser::Grammar g(words, relations, forms);
    kq::parser::RecordingReport report;
    return kq::parser::parse(g, s.tokens, report).has_value();
  }
};

World& world() {
  static World w;
  return w;
}

// Each sentence is timed in every pass. A sentence's time is its median over
// the passes, so that a pause of the machine (another process, a page
// fault) is not charged to the sentence it happened to fall on; the longest
// single call seen is reported beside it.
template <class Each>
void run_pass(benchmark::State& state, std::size_t n, Each each) {
  std::vector<std::vector<double>> times(n);
  double worst_call = 0;
  for (auto _ : state) {
    for (std::size_t i = 0; i < n; ++i) {
      const auto t0 = Clock::now();
      each(i);
      const double us = std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
      times[i].push_back(us);
      worst_call = std::max(worst_call, us);
    }
  }
  double slowest = 0;
  std::size_t slowest_at = 0;
  for (std::size_t i = 0; i < n; ++i) {
    auto& t = times[i];
    if (t.empty()) continue;
    std::nth_element(t.begin(), t.begin() + t.size() / 2, t.end());
    if (t[t.size() / 2] > slowest) {
      slowest = t[t.size() / 2];
      slowest_at = i;
    }
  }
  state.counters["sentences/s"] =
      benchmark::Counter(static_cast<double>(n * state.iterations()), benchmark::Counter::kIsRate);
  state.counters["slowest_us"] = slowest;
  state.counters["slowest_line"] = static_cast<double>(slowest_at + 1);
  state.counters["worst_call_us"] = worst_call;
}

void BM_scan_parse(benchmark::State& state) {
  World& w = world();
  state.counters["corpus"] = static_cast<double>(w.corpus.size());
  state.counters["scanned"] = static_cast<double>(w.scanned.size());
  state.counters["parsed"] = w.parsed;
  run_pass(state, w.corpus.size(), [&](std::size_t i) {
    if (auto t = w.scan(w.corpus[i])) {
      Scanned s{std::move(*t), w.ctx.words};
      benchmark::DoNotOptimize(w.parse(s));
    }
  });
}
BENCHMARK(BM_scan_parse)->Unit(benchmark::kMillisecond);

void BM_parse(benchmark::State& state) {
  World& w = world();
  run_pass(state, w.scanned.size(), [&](std::size_t i) { benchmark::DoNotOptimize(w.parse(w.scanned[i])); });
}
BENCHMARK(BM_parse)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return kq::bench::run(argc, argv); }
