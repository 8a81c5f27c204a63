// The knowledge-base file commands on a large base.
//
// Workload: a base of 100,000 facts "Subject Verb Object" made with the
// generator of bench/kb.cpp, stored with indexing on in a file.
//   BM_LoadKbMemory   Load knowledge base as "Memory" (process(3)): the
//                     chosen file opened, copied into memory and opened.
//   BM_SaveKb         Save knowledge base (process(4)) of that memory copy
//                     to another file.
//   BM_Sqlite3Backup  `sqlite3 FILE ".backup COPY"` on the same file, the
//                     yardstick of both.
//
//   bench_file_commands [--benchmark_repetitions=5]

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "context/context.h"
#include "lexicon/lexicon.h"
#include "state/state.h"
#include "kb/kb_facts.h"
#include "dialogue/file_commands.h"
#include "kb/kb.h"
#include "lexicon/store.h"
#include "platform/termdb/engine.h"
#include "platform/ui/headless_ui.h"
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
  subjp subj{subjp_s{np(s)}};
  dirobj obj{dirobj_d{np(o)}};
  verbp1 vp = verb_phrase{word(v), obj, adv_m{nil{}}, indirobj{nil{}}, adv_m{nil{}}};
  llverbps vps{ll<verbp1, llverbps>{"", vp, llverbps{nil{}}}};
  return sent_s{adv_m1{nil{}}, subj, predp{predp_p{verbp{verbp_vp{verbps{0, vps}}}}},
                senttype{senttype_s{"n"}}};
}

constexpr std::size_t kFacts = 100'000;

std::string temp(const std::string& name) {
  return (kq::bench::scratch() / (name + ".kbo")).string();
}

// The base file, made once.
const std::string& base_file() {
  static const std::string file = [] {
    std::string f = temp("bench_files_base_");
    termdb::Engine engine;
    ui::HeadlessUi ui;
    Context ctx;
    ctx.db = &engine;
    ctx.ui = &ui;
    ctx.state.screencfg.add(state::indexing_flag{});
    engine.db_delete(f, db_place::in_file);
    kb::open_kb(ctx, db_selector::kb, f, db_place::in_file);
    std::mt19937 rng(7);
    const std::size_t verbs = kFacts / 20, nouns = kFacts / 5;
    for (std::size_t i = 0; i < kFacts; ++i) {
      auto head = terms::sent_list(statement("noun" + std::to_string(rng() % nouns),
                                             "verb" + std::to_string(rng() % verbs),
                                             "noun" + std::to_string(rng() % nouns)));
      kb::insert_kb(ctx, 1, "general", terms::kbentry_c{*head, terms::st::a("true")});
      if (i % 1000 == 999) engine.db_flush(db_selector::kb);
    }
    kb::close_kb(ctx);
    return f;
  }();
  return file;
}

// A Context with a small knowledge base open in a file, as after start-up.
struct Program {
  termdb::Engine engine;
  ui::HeadlessUi ui;
  Context ctx;
  std::string start = temp("bench_files_start_");
  Program() {
    ctx.db = &engine;
    ctx.ui = &ui;
    engine.db_delete(start, db_place::in_file);
    kb::open_kb(ctx, db_selector::kb, start, db_place::in_file);
  }
  // Loads the base as a memory copy.
  void load_memory() {
    ui.answer_file(base_file());
    ui.answer_choose(1);
    dialogue::process(ctx, 3);
  }
  ~Program() {
    // The memory copy is dropped, not written back over the base.
    for (std::string_view name : kb::kTreeNames)
      if (auto bt = kb::tree_handle(ctx, name)) engine.bt_close(*bt);
    engine.db_close(db_selector::kb);
    engine.db_delete(base_file(), db_place::in_memory);
    engine.db_delete(start, db_place::in_file);
  }
};

void BM_LoadKbMemory(benchmark::State& state) {
  base_file();
  for (auto _ : state) {
    state.PauseTiming();
    {
      Program p;
      state.ResumeTiming();
      p.load_memory();
      state.PauseTiming();
      if (lexicon::get_kb_name(p.ctx).place != db_place::in_memory)
        state.SkipWithError("not loaded");
    }
    state.ResumeTiming();
  }
}
BENCHMARK(BM_LoadKbMemory)->Unit(benchmark::kMillisecond);

void BM_SaveKb(benchmark::State& state) {
  Program p;
  p.load_memory();
  const std::string copy = temp("bench_files_copy_");
  for (auto _ : state) {
    p.ui.answer_file(copy);
    dialogue::process(p.ctx, 4);
  }
  state.counters["file_MB"] = static_cast<double>(fs::file_size(copy)) / 1e6;
  p.engine.db_delete(copy, db_place::in_file);
}
BENCHMARK(BM_SaveKb)->Unit(benchmark::kMillisecond);

void BM_Sqlite3Backup(benchmark::State& state) {
  const std::string copy = temp("bench_files_sqlite_");
  const std::string command = "sqlite3 '" + base_file() + "' \".backup '" + copy + "'\"";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) state.SkipWithError("sqlite3 failed");
  }
  fs::remove(copy);
}
BENCHMARK(BM_Sqlite3Backup)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return kq::bench::run(argc, argv); }
