// Throughput of the term database engine against the in-memory limit.
//
// Workload (N = 100,000): append N terms to a chain and index a 25-byte key
// for each, inside one transaction; walk every key forward and back; N
// exact searches; read every term by reference; step along the chain
// term by term (chain_next or chain_prev, then the term, as a program's
// run does) and walk it (chain_terms). Each runs on a file
// database, on a file database whose tree is kept in memory
// (bt_keep_in_memory), on a memory database, and as the same work on
// std::vector (terms) and std::multimap (keys). The table at the end gives
// operations per second (median over repetitions) and how many times slower
// the engine is than the limit.
//
//   bench_termdb [--benchmark_repetitions=5]

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "platform/termdb/engine.h"
#include "bench_main.h"

namespace {

using kq::Ref;
using kq::db_place;
using kq::db_selector;
using kq::termdb::Engine;
namespace fs = std::filesystem;

// Operations in one iteration of every workload; rate() multiplies by it, and the walks check
// their counts against it.
constexpr std::uint32_t kN = 100'000;

struct Data {
  // The two lists are paired by index alone: keys[i] is indexed to the record of terms[i], though
  // the shuffle leaves their numbers unrelated.
  std::vector<std::string> terms, keys;
  std::vector<std::uint32_t> probe;  // search order
};

const Data& data() {
  static const Data d = [] {
    Data d;
    // The fixed seed repeats the same random sequence in every run, so that runs can be compared.
    std::mt19937 rng(42);
    for (std::uint32_t i = 0; i < kN; ++i) {
      char key[32];
      // Right-aligned parts of 15 and 10 characters make exactly 25: "w123" with i = 7 is 11
      // spaces, "w123", 9 spaces, "7". The first part repeats among 5,000 values, but i makes each
      // key unique, so an exact search has one answer.
      std::snprintf(key, sizeof key, "%15.15s%10u", ("w" + std::to_string(rng() % 5000)).c_str(), i);
      d.keys.emplace_back(key, 25);
      d.terms.push_back("c(s(\"statement " + std::to_string(i) + "\"),a(\"true\"))");
    }
    // Without this the numbers at the keys' ends would rise in the order of insertion.
    std::shuffle(d.keys.begin(), d.keys.end(), rng);
    // Drawn with repetition, so some keys are sought more than once and others not at all. Each
    // index is below kN, so every search has a key to find.
    for (std::uint32_t i = 0; i < kN; ++i) d.probe.push_back(rng() % kN);
    return d;
  }();
  return d;
}

std::string db_path() {
  return (kq::bench::scratch() / "bench_termdb.kbo").string();
}

// Where a workload runs: a file, a file with the tree kept in memory, memory.
enum class Where { file, kept, memory };

// The kept tree still belongs to a file database; what sets it apart is the later call of
// bt_keep_in_memory.
db_place place_of(Where w) { return w == Where::memory ? db_place::in_memory : db_place::in_file; }

// A database holding the whole workload, built once per place.
struct Filled {
  Engine db;
  kq::btree_sel bt = 0;
  std::vector<Ref> refs;
  std::string name;
  db_place place;

  // The databases of filled() are open at the same time, so each file needs its own suffix. The
  // bare db_path() is left to insert_termdb, as is the name "bench-insert" in memory.
  explicit Filled(Where w)
      : name(w == Where::memory ? "bench" : db_path() + (w == Where::kept ? ".kept" : ".ro")),
        place(place_of(w)) {
    db.db_create(db_selector::kb, name, place);
    bt = db.bt_create(db_selector::kb, "preds", 25, 4, false);
    if (w == Where::kept) db.bt_keep_in_memory(bt);
    const Data& d = data();
    for (std::uint32_t i = 0; i < kN; ++i) {
      // The Ref of the new term becomes the value of its key, and refs keeps the same Refs in
      // insertion order for read_termdb.
      refs.push_back(db.chain_insertz(db_selector::kb, "general", d.terms[i]));
      db.key_insert(bt, d.keys[i], refs.back());
    }
    db.commit();
  }
  ~Filled() {
    db.db_close(db_selector::kb);
    db.db_delete(name, place);
  }
};

// The first call builds all three databases, whichever place is asked for, and later calls reuse
// them. Callers fetch theirs before the timed loop, so the building is not measured.
Filled& filled(Where w) {
  static Filled file(Where::file);
  static Filled kept(Where::kept);
  static Filled mem(Where::memory);
  return w == Where::file ? file : w == Where::kept ? kept : mem;
}

// Called after the loop, when iterations() is the full count. The library divides the counter by
// the measured time: 3 iterations are 300,000 operations, and over 1.5 s they give 200,000 per
// second. Summary looks the counter up by this name.
void rate(benchmark::State& st) {
  st.counters["ops/s"] = benchmark::Counter(double(st.iterations()) * kN, benchmark::Counter::kIsRate);
}

// ---- termdb ----------------------------------------------------------------------

void insert_termdb(benchmark::State& st, Where w) {
  // Fetched before the loop, so that generating the data falls outside the timing.
  const Data& d = data();
  const db_place place = place_of(w);
  std::string name = place == db_place::in_file ? db_path() : "bench-insert";
  for (auto _ : st) {
    st.PauseTiming();
    Engine db;
    db.db_create(db_selector::kb, name, place);
    auto bt = db.bt_create(db_selector::kb, "preds", 25, 4, false);
    if (w == Where::kept) db.bt_keep_in_memory(bt);
    // Commits the empty database before the clock starts, which leaves the inserts and their one
    // commit as the timed work.
    db.commit();
    st.ResumeTiming();
    for (std::uint32_t i = 0; i < kN; ++i) {
      Ref r = db.chain_insertz(db_selector::kb, "general", d.terms[i]);
      db.key_insert(bt, d.keys[i], r);
    }
    db.commit();
    st.PauseTiming();
    db.db_close(db_selector::kb);
    // Deleting the database lets the next iteration create it afresh under the same name.
    db.db_delete(name, place);
    st.ResumeTiming();
  }
  rate(st);
}

void walk_fwd_termdb(benchmark::State& st, Where w) {
  Filled& f = filled(w);
  std::size_t bytes = 0;
  for (auto _ : st) {
    std::uint32_t n = 0;
    // The position lives in the engine: key_current is given only the tree and reads where the
    // last key_first or key_next stopped. An empty result ends the walk.
    for (auto r = f.db.key_first(f.bt); r; r = f.db.key_next(f.bt)) {
      bytes += f.db.key_current(f.bt)->key.size();
      ++n;
    }
    // A walk that stopped early would look fast. The error marks the run, and Summary leaves such
    // runs out of its medians.
    if (n != kN) st.SkipWithError("walk lost keys");
  }
  benchmark::DoNotOptimize(bytes);
  rate(st);
}

void walk_back_termdb(benchmark::State& st, Where w) {
  Filled& f = filled(w);
  std::size_t bytes = 0;
  for (auto _ : st) {
    std::uint32_t n = 0;
    // The mirror of the forward walk: it starts at the last key and ends when key_prev has nothing
    // more to give.
    for (auto r = f.db.key_last(f.bt); r; r = f.db.key_prev(f.bt)) {
      bytes += f.db.key_current(f.bt)->key.size();
      ++n;
    }
    if (n != kN) st.SkipWithError("walk lost keys");
  }
  benchmark::DoNotOptimize(bytes);
  rate(st);
}

void search_termdb(benchmark::State& st, Where w) {
  Filled& f = filled(w);
  const Data& d = data();
  // The ids are summed so that the compiler cannot drop the searches. The result is dereferenced
  // unchecked because every probe names a key that was inserted.
  std::uint64_t sum = 0;
  for (auto _ : st)
    for (std::uint32_t i : d.probe) sum += f.db.key_search(f.bt, d.keys[i])->id;
  benchmark::DoNotOptimize(sum);
  rate(st);
}

void read_termdb(benchmark::State& st, Where w) {
  Filled& f = filled(w);
  std::size_t bytes = 0;
  // Goes straight to each term by its stored Ref, with no step along the chain, which separates
  // the cost of reading from that of stepping.
  for (auto _ : st)
    for (Ref r : f.refs) bytes += f.db.ref_term(db_selector::kb, r).size();
  benchmark::DoNotOptimize(bytes);
  rate(st);
}

// Steps along "general" one term at a time, reading each.
void step_termdb(benchmark::State& st, Filled& f, bool forward) {
  std::size_t bytes = 0;
  for (auto _ : st) {
    std::uint32_t n = 0;
    // Unlike the key walk, each step is given the Ref it starts from, so r alone carries the
    // position.
    for (auto r = forward ? f.db.chain_first(db_selector::kb, "general")
                          : f.db.chain_last(db_selector::kb, "general");
         r; r = forward ? f.db.chain_next(db_selector::kb, *r) : f.db.chain_prev(db_selector::kb, *r)) {
      bytes += f.db.ref_term(db_selector::kb, *r).size();
      ++n;
    }
    if (n != kN) st.SkipWithError("the steps lost terms");
  }
  benchmark::DoNotOptimize(bytes);
  rate(st);
}
void step_fwd_termdb(benchmark::State& st, Where w) { step_termdb(st, filled(w), true); }
void step_back_termdb(benchmark::State& st, Where w) { step_termdb(st, filled(w), false); }

void chain_walk_termdb(benchmark::State& st, Where w) {
  Filled& f = filled(w);
  std::size_t bytes = 0;
  for (auto _ : st) {
    std::uint32_t n = 0;
    f.db.chain_terms(db_selector::kb, "general", [&](Ref, const std::string& t) {
      bytes += t.size();
      // Counts the term, then returns false so that the walk goes on; the check below expects it
      // to reach the end.
      return ++n, false;
    });
    if (n != kN) st.SkipWithError("the walk lost terms");
  }
  benchmark::DoNotOptimize(bytes);
  rate(st);
}

// ---- the in-memory limit -----------------------------------------------------------

struct Limit {
  std::vector<std::string> terms;
  std::multimap<std::string, std::uint32_t> keys;
  void fill() {
    const Data& d = data();
    for (std::uint32_t i = 0; i < kN; ++i) {
      terms.push_back(d.terms[i]);
      // The value is the term's position counted from 1, since the size is taken after the push:
      // the first key gets 1.
      keys.emplace(d.keys[i], static_cast<std::uint32_t>(terms.size()));
    }
  }
};

// One filled copy shared by the walks, searches and reads; insert_std builds its own in each
// iteration.
const Limit& limit() {
  static const Limit l = [] {
    Limit l;
    l.fill();
    return l;
  }();
  return l;
}

void insert_std(benchmark::State& st) {
  for (auto _ : st) {
    Limit l;
    l.fill();
    benchmark::DoNotOptimize(l.keys.size());
    // Freeing 100,000 strings and tree nodes is kept off the clock: the contents move into a local
    // that dies while timing is paused, which leaves l little to destroy afterwards.
    st.PauseTiming();
    { Limit gone = std::move(l); }
    st.ResumeTiming();
  }
  rate(st);
}

void walk_fwd_std(benchmark::State& st) {
  const Limit& l = limit();
  std::size_t bytes = 0;
  for (auto _ : st)
    for (auto it = l.keys.begin(); it != l.keys.end(); ++it) {
      std::string key = it->first;  // the engine hands out a copy too
      bytes += key.size() + it->second;
    }
  benchmark::DoNotOptimize(bytes);
  rate(st);
}

void walk_back_std(benchmark::State& st) {
  const Limit& l = limit();
  std::size_t bytes = 0;
  for (auto _ : st)
    for (auto it = l.keys.rbegin(); it != l.keys.rend(); ++it) {
      std::string key = it->first;
      bytes += key.size() + it->second;
    }
  benchmark::DoNotOptimize(bytes);
  rate(st);
}

void search_std(benchmark::State& st) {
  const Limit& l = limit();
  const Data& d = data();
  std::uint64_t sum = 0;
  // The keys are unique, so find has one candidate, and every probe exists, so the iterator is
  // used without a check against end().
  for (auto _ : st)
    for (std::uint32_t i : d.probe) sum += l.keys.find(d.keys[i])->second;
  benchmark::DoNotOptimize(sum);
  rate(st);
}

void read_std(benchmark::State& st) {
  const Limit& l = limit();
  std::size_t bytes = 0;
  for (auto _ : st)
    for (const auto& t : l.terms) {
      // The copy is part of the measured work, as it is in the key walks.
      std::string copy = t;
      bytes += copy.size();
    }
  benchmark::DoNotOptimize(bytes);
  rate(st);
}

// ---- summary --------------------------------------------------------------------------

// Keeps every run's rate and prints the medians with the ratios at the end.
class Summary : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      // With repetitions the library also reports aggregates such as the mean; taking them in
      // would distort the median. Failed runs are dropped as well.
      if (r.run_type != Run::RT_Iteration || r.error_occurred) continue;
      auto it = r.counters.find("ops/s");
      // The value is already a rate here, and the name is the registered one, such as
      // "insert/file", which Finalize puts together again.
      if (it != r.counters.end()) rates_[r.run_name.function_name].push_back(it->second.value);
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\n%-10s %16s %16s %16s %16s %9s %9s %9s\n", "workload", "termdb file/s",
                "termdb kept/s", "termdb memory/s", "std limit/s", "x file", "x kept", "x memory");
    // A limit of 10,000,000 against 2,000,000 gives 5.0, five times slower. A workload that the
    // command line filtered out has rate 0 and shows 0.0 instead of a division by zero.
    auto x = [](double lim, double v) { return v > 0 ? lim / v : 0.0; };
    for (const char* w :
         {"insert", "walk_fwd", "walk_back", "search", "read", "step_fwd", "step_back", "chain_walk"}) {
      double file = median(std::string(w) + "/file"), kept = median(std::string(w) + "/kept"),
             mem = median(std::string(w) + "/memory"), lim = median(std::string(w) + "/std");
      std::printf("%-10s %16.0f %16.0f %16.0f %16.0f %9.1f %9.1f %9.1f\n", w, file, kept, mem, lim,
                  x(lim, file), x(lim, kept), x(lim, mem));
    }
  }

 private:
  double median(const std::string& name) {
    // Looking up a name that never ran adds an empty entry, which gives 0 below.
    auto& v = rates_[name];
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    // The middle of the sorted runs, the third of five; for an even number it is the upper of the
    // two middle ones, the third of four.
    return v[v.size() / 2];
  }
  std::map<std::string, std::vector<double>> rates_;
};

// Registers each workload under four names. The part before the slash must match the list in
// Summary::Finalize, or its row shows zeros.
void register_all() {
  struct Workload {
    const char* name;
    void (*termdb)(benchmark::State&, Where);
    void (*std_)(benchmark::State&);
  };
  const Workload all[] = {{"insert", insert_termdb, insert_std},
                          {"walk_fwd", walk_fwd_termdb, walk_fwd_std},
                          {"walk_back", walk_back_termdb, walk_back_std},
                          {"search", search_termdb, search_std},
                          {"read", read_termdb, read_std},
                          // The limit of a walk along the terms is reading them all.
                          {"step_fwd", step_fwd_termdb, read_std},
                          {"step_back", step_back_termdb, read_std},
                          {"chain_walk", chain_walk_termdb, read_std}};
  for (const Workload& w : all) {
    std::string n = w.name;
    // The library passes the extra argument on to the function after the State, so one function
    // serves the three places.
    benchmark::RegisterBenchmark((n + "/file").c_str(), w.termdb, Where::file)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((n + "/kept").c_str(), w.termdb, Where::kept)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((n + "/memory").c_str(), w.termdb, Where::memory)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((n + "/std").c_str(), w.std_)->Unit(benchmark::kMillisecond);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Registration has to come before run(), which runs what is registered by then.
  register_all();
  kq::bench::Reporter<Summary> summary;
  return kq::bench::run(argc, argv, &summary);
}
