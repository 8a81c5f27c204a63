// The record database at 100,000 generated records (authors as a list with a
// dictionary, title, year):
//   BM_Add          records added one by one (each committed), records/s
//   BM_Search       a template search "smith*" for authors and the year range
//                   1990<1999, the whole walk in chain order, each record
//                   tested as a search's walk tests it (TemplateMatcher)
//   BM_DoubleCheck  one duplicate check of a known title as the base grows
//   BM_SqliteLike   anchor: sqlite3 LIKE over a plain table of the same data,
//                   any author beginning "smith" (the first, or one after
//                   "; "), the same year range
//   BM_SqliteFts    anchor: the same through an FTS5 prefix query
//   BM_FirstMatch   a template search from the first record to its first
//                   match, the template matching every 100th record (the
//                   100th, 200th, ...)
//   BM_DownWalk     1,000 Down steps from the first match (the last step
//                   finds the end of the chain); a step is Time / 1000
//   BM_SqliteFirst, BM_SqliteWalk   anchors: LIKE with LIMIT 1, and 1,000
//                   steps of a cursor over LIKE after its first row, over
//                   the same rows
//   BM_Report       the Report menu's bibliographic references of 100,000
//                   marked records into a file (opening and closing the
//                   database included)
//   BM_SqliteReport anchor: a SELECT of the same lines from a file database
//                   written to a file
// After the runs the speed table: each workload beside its SQLite
// counterpart (medians), the ratio and the aim. On a shared machine run with
// --benchmark_enable_random_interleaving=true, so that a change of load
// falls on both sides alike.
// Files live in a folder of their own under the system's temporary folder.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "context/context.h"
#include "import_report/report.h"
#include "platform/termdb/engine.h"
#include "platform/ui/headless_ui.h"
#include "records/records.h"
#include "state/state.h"
#include "bench_main.h"

namespace {

using namespace kq;
using namespace kq::records;
namespace fsys = std::filesystem;

struct Gen {
  std::mt19937 rng{42};
  std::vector<std::string> names{"Smith", "Jones", "Brown", "Taylor", "Wilson", "Smithson", "Evans",
                                 "Thomas", "Roberts", "Walker", "Wright", "Robinson", "Thompson",
                                 "White", "Hughes", "Edwards", "Green", "Hall", "Wood", "Harris"};
  struct Rec {
    std::string authors, title, year;
  };
  Rec next(int i) {
    Rec r;
    const int n = 1 + static_cast<int>(rng() % 3);
    for (int k = 0; k < n; ++k) {
      if (k) r.authors += "; ";
      r.authors += names[rng() % names.size()] + ", " + static_cast<char>('A' + rng() % 26) + ".";
    }
    r.title = "On the subject number " + std::to_string(i) + " of " + std::to_string(rng() % 1000);
    r.year = std::to_string(1950 + rng() % 70);
    return r;
  }
};

fsys::path folder() {
  return kq::bench::scratch();
}

struct Db {
  termdb::Engine engine;
  ui::HeadlessUi ui;
  Context ctx;
  explicit Db(const std::string& name) {
    ctx.db = &engine;
    ctx.ui = &ui;
    ctx.state.main.add(state::exe_dir{folder().string() + "/"});
    ctx.state.main.add(state::db_name{(folder() / name).string()});
    auto& cfg = ctx.state.dbcfg;
    cfg.add(state::prop_type{"authors", "list"});
    cfg.add(state::has_dic{"authors"});
    cfg.add(state::has_dic{"title"});
    cfg.add(state::comparison{"year", "re", "interval"});
    cfg.add(state::ident{"title"});
    cfg.add(state::imp_chk_double_flag{});
    cfg.add(state::imp_nonstop_flag{});
  }
  void add(const Gen::Rec& r) {
    auto& cur = ctx.state.currec;
    cur.clear();
    cur.add(state::type{"book"});
    cur.add(state::value{"authors", r.authors});
    cur.add(state::value{"title", r.title});
    cur.add(state::value{"year", r.year});
    cur.add(state::obj{make_obj("")});
    add_rec(ctx);
  }
};

// One database of n records, built once per size and kept open.
Db& filled(int n) {
  static std::map<int, std::unique_ptr<Db>> dbs;
  auto& d = dbs[n];
  if (!d) {
    d = std::make_unique<Db>("base" + std::to_string(n) + ".dba");
    new_db(d->ctx);
    Gen g;
    for (int i = 0; i < n; ++i) d->add(g.next(i));
  }
  return *d;
}

void BM_Add(benchmark::State& st) {
  const int n = static_cast<int>(st.range(0));
  int run = 0;
  for (auto _ : st) {
    st.PauseTiming();
    auto d = std::make_unique<Db>("add" + std::to_string(run++) + ".dba");
    new_db(d->ctx);
    Gen g;
    std::vector<Gen::Rec> recs;
    for (int i = 0; i < n; ++i) recs.push_back(g.next(i));
    st.ResumeTiming();
    for (const auto& r : recs) d->add(r);
    st.PauseTiming();
    close_db(d->ctx);
    fsys::remove(folder() / ("add" + std::to_string(run - 1) + ".dba"));
    st.ResumeTiming();
  }
  st.SetItemsProcessed(st.iterations() * n);
}
BENCHMARK(BM_Add)->Arg(2000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

tmpl search_template() {
  return tmpl{"", {{prop_pr{"authors", propval_sl{{"smith*"}}, "list"},
                    prop_pr{"year", propval_s{"1990<1999"}, "string"}}}};
}

void BM_Search(benchmark::State& st) {
  Db& d = filled(100000);
  const tmpl t = search_template();
  std::size_t found = 0;
  for (auto _ : st) {
    found = 0;
    const TemplateMatcher matches(d.ctx.state, t);  // as a search's walk tests
    for_each_record(d.ctx, [&](Ref, const dbrecord& r) {
      if (matches(d.ctx, r)) ++found;
      return false;
    });
    benchmark::DoNotOptimize(found);
  }
  st.counters["found"] = static_cast<double>(found);
  st.SetItemsProcessed(st.iterations() * 100000);
}
BENCHMARK(BM_Search)->Unit(benchmark::kMillisecond)->Repetitions(5);

void BM_DoubleCheck(benchmark::State& st) {
  Db& d = filled(static_cast<int>(st.range(0)));
  Gen g;
  const std::string known = g.next(0).title;
  auto& cur = d.ctx.state.currec;
  cur.clear();
  cur.add(state::value{"title", known});
  for (auto _ : st) benchmark::DoNotOptimize(chk_double(d.ctx));
}
BENCHMARK(BM_DoubleCheck)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// The records of filled(100000) as a plain table, and an FTS5 index of the
// authors beside it.
sqlite3* search_sqlite() {
  static sqlite3* h = [] {
    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);
    sqlite3_exec(db, "CREATE TABLE r(authors TEXT, title TEXT, year INTEGER);"
                     "CREATE VIRTUAL TABLE f USING fts5(authors)", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* ins = nullptr;
    sqlite3_stmt* fts = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO r VALUES(?,?,?)", -1, &ins, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO f(rowid, authors) VALUES(last_insert_rowid(), ?)", -1, &fts, nullptr);
    Gen g;
    for (int i = 0; i < 100000; ++i) {
      auto r = g.next(i);
      sqlite3_bind_text(ins, 1, r.authors.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(ins, 2, r.title.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int(ins, 3, std::stoi(r.year));
      sqlite3_step(ins);
      sqlite3_reset(ins);
      sqlite3_bind_text(fts, 1, r.authors.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_step(fts);
      sqlite3_reset(fts);
    }
    sqlite3_finalize(ins);
    sqlite3_finalize(fts);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    return db;
  }();
  return h;
}

void count_query(benchmark::State& st, const char* sql) {
  sqlite3_stmt* q = nullptr;
  if (sqlite3_prepare_v2(search_sqlite(), sql, -1, &q, nullptr) != SQLITE_OK) {
    st.SkipWithError(sqlite3_errmsg(search_sqlite()));
    return;
  }
  std::int64_t n = 0;
  for (auto _ : st) {
    sqlite3_step(q);
    n = sqlite3_column_int64(q, 0);
    sqlite3_reset(q);
  }
  st.counters["found"] = static_cast<double>(n);
  sqlite3_finalize(q);
}

// Any author whose name begins "smith", as the template "smith*" over the
// list: the first, or one after a "; ".
void BM_SqliteLike(benchmark::State& st) {
  count_query(st, "SELECT count(*) FROM r WHERE (authors LIKE 'smith%' OR authors LIKE '%; smith%')"
                  " AND year BETWEEN 1990 AND 1999");
}
BENCHMARK(BM_SqliteLike)->Unit(benchmark::kMillisecond)->Repetitions(5);

void BM_SqliteFts(benchmark::State& st) {
  count_query(st, "SELECT count(*) FROM r WHERE rowid IN (SELECT rowid FROM f WHERE f MATCH 'smith*')"
                  " AND year BETWEEN 1990 AND 1999");
}
BENCHMARK(BM_SqliteFts)->Unit(benchmark::kMillisecond)->Repetitions(5);

// 100,000 records with the field "kind": "hit" in every 100th, else "other".
Db& walk_db() {
  static std::unique_ptr<Db> d;
  if (!d) {
    d = std::make_unique<Db>("walk.dba");
    new_db(d->ctx);
    Gen g;
    for (int i = 0; i < 100000; ++i) {
      auto r = g.next(i);
      auto& cur = d->ctx.state.currec;
      cur.clear();
      cur.add(state::type{"book"});
      cur.add(state::value{"title", r.title});
      cur.add(state::value{"kind", i % 100 == 99 ? "hit" : "other"});
      cur.add(state::obj{make_obj("")});
      add_rec(d->ctx);
    }
  }
  return *d;
}

tmpl hit_template() { return tmpl{"", {{prop_pr{"kind", propval_s{"hit"}, "string"}}}}; }

// The start of a Browse search: the first record current, its test pending.
std::optional<Ref> first_match(Context& ctx, const tmpl& t) {
  auto& m = ctx.state.main;
  m.remove_all<state::end_flag>();
  m.remove_all<state::del_flag>();
  m.remove_all<state::prev_search_ref>();
  get_first_term(ctx);
  ctx.records.next_flag = false;
  return templ_s(ctx, t, "down");
}

void BM_FirstMatch(benchmark::State& st) {
  Db& d = walk_db();
  const tmpl t = hit_template();
  for (auto _ : st) benchmark::DoNotOptimize(first_match(d.ctx, t));
}
BENCHMARK(BM_FirstMatch)->Unit(benchmark::kMicrosecond);

void BM_DownWalk(benchmark::State& st) {
  Db& d = walk_db();
  const tmpl t = hit_template();
  std::optional<Ref> last;
  for (auto _ : st) {
    st.PauseTiming();
    first_match(d.ctx, t);
    st.ResumeTiming();
    for (int k = 0; k < 1000; ++k) last = templ_s(d.ctx, t, "down");
    benchmark::DoNotOptimize(last);
  }
  st.SetItemsProcessed(st.iterations() * 1000);
}
BENCHMARK(BM_DownWalk)->Unit(benchmark::kMillisecond)->Repetitions(5);

sqlite3* walk_sqlite() {
  static sqlite3* h = [] {
    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);
    sqlite3_exec(db, "CREATE TABLE r(title TEXT, kind TEXT)", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* ins = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO r VALUES(?,?)", -1, &ins, nullptr);
    Gen g;
    for (int i = 0; i < 100000; ++i) {
      auto r = g.next(i);
      sqlite3_bind_text(ins, 1, r.title.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(ins, 2, i % 100 == 99 ? "hit" : "other", -1, SQLITE_STATIC);
      sqlite3_step(ins);
      sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    return db;
  }();
  return h;
}

void BM_SqliteFirst(benchmark::State& st) {
  sqlite3_stmt* q = nullptr;
  sqlite3_prepare_v2(walk_sqlite(), "SELECT rowid FROM r WHERE kind LIKE 'hit' LIMIT 1", -1, &q, nullptr);
  std::int64_t row = 0;
  for (auto _ : st) {
    sqlite3_step(q);
    row = sqlite3_column_int64(q, 0);
    sqlite3_reset(q);
  }
  st.counters["row"] = static_cast<double>(row);
  sqlite3_finalize(q);
}
BENCHMARK(BM_SqliteFirst)->Unit(benchmark::kMicrosecond);

// A cursor over the matches: the first step finds the first match, each
// further step the next one (1,000 steps after the first, as the Down walk).
void BM_SqliteWalk(benchmark::State& st) {
  sqlite3_stmt* q = nullptr;
  sqlite3_prepare_v2(walk_sqlite(), "SELECT rowid FROM r WHERE kind LIKE 'hit'", -1, &q, nullptr);
  std::int64_t row = 0;
  for (auto _ : st) {
    st.PauseTiming();
    sqlite3_reset(q);
    sqlite3_step(q);
    st.ResumeTiming();
    for (int k = 1; k <= 1000; ++k)
      if (sqlite3_step(q) == SQLITE_ROW) row = sqlite3_column_int64(q, 0);
    benchmark::DoNotOptimize(row);
  }
  sqlite3_finalize(q);
  st.SetItemsProcessed(st.iterations() * 1000);
}
BENCHMARK(BM_SqliteWalk)->Unit(benchmark::kMillisecond)->Repetitions(5);

// 100,000 records, all marked, in a file of their own, closed.
Db& report_db() {
  static std::unique_ptr<Db> d;
  if (!d) {
    d = std::make_unique<Db>("report.dba");
    for (const char* f : {"authors", "title", "source1", "source2"}) d->ctx.state.dbcfg.add(state::repfield{f});
    new_db(d->ctx);
    d->ctx.records.defer_commit = true;
    Gen g;
    for (int i = 0; i < 100000; ++i) d->add(g.next(i));
    d->ctx.records.defer_commit = false;
    commit_records(d->ctx);
    close_db(d->ctx);
    set_selection(d->ctx);
  }
  return *d;
}

void BM_Report(benchmark::State& st) {
  Db& d = report_db();
  const std::string out = (folder() / "report.txt").string();
  for (auto _ : st) import_report::write_report(d.ctx, 5, out);
  st.SetItemsProcessed(st.iterations() * 100000);
}
BENCHMARK(BM_Report)->Unit(benchmark::kMillisecond)->Repetitions(5);

void BM_SqliteReport(benchmark::State& st) {
  const std::string file = (folder() / "report.sqlite").string();
  sqlite3* h = nullptr;
  if (!fsys::exists(file)) {
    sqlite3_open(file.c_str(), &h);
    sqlite3_exec(h, "PRAGMA journal_mode = WAL; CREATE TABLE r(authors TEXT, title TEXT, source1 TEXT, source2 TEXT)",
                 nullptr, nullptr, nullptr);
    sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* ins = nullptr;
    sqlite3_prepare_v2(h, "INSERT INTO r VALUES(?, ?, '', '')", -1, &ins, nullptr);
    Gen g;
    for (int i = 0; i < 100000; ++i) {
      auto r = g.next(i);
      sqlite3_bind_text(ins, 1, r.authors.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(ins, 2, r.title.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_step(ins);
      sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(h);
  }
  const std::string out = (folder() / "report_sqlite.txt").string();
  for (auto _ : st) {
    sqlite3_open(file.c_str(), &h);
    std::FILE* f = std::fopen(out.c_str(), "w");
    sqlite3_stmt* q = nullptr;
    sqlite3_prepare_v2(h, "SELECT rowid || '. ' || authors || '  ' || title || ' //' || source1 || ' ' || source2 FROM r",
                       -1, &q, nullptr);
    while (sqlite3_step(q) == SQLITE_ROW) std::fprintf(f, "%s\n", sqlite3_column_text(q, 0));
    sqlite3_finalize(q);
    std::fclose(f);
    sqlite3_close(h);
  }
  st.SetItemsProcessed(st.iterations() * 100000);
}
BENCHMARK(BM_SqliteReport)->Unit(benchmark::kMillisecond)->Repetitions(5);

// Keeps the real time of every run (ms) by benchmark and argument, and
// prints the runs as the console reporter does.
class TableReporter : public benchmark::ConsoleReporter {
 public:
  TableReporter() : ConsoleReporter(OO_None) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.run_type != Run::RT_Iteration || r.error_occurred) continue;
      std::string key = r.run_name.function_name;
      if (!r.run_name.args.empty()) key += "/" + r.run_name.args;
      const double ms = r.GetAdjustedRealTime() * benchmark::GetTimeUnitMultiplier(benchmark::kMillisecond) /
                        benchmark::GetTimeUnitMultiplier(r.time_unit);
      times[key].push_back(ms);
    }
    ConsoleReporter::ReportRuns(runs);
  }
  // The median of the runs of `key`, or a negative number when none ran.
  double median(const std::string& key) const {
    auto it = times.find(key);
    if (it == times.end() || it->second.empty()) return -1;
    std::vector<double> v = it->second;
    std::sort(v.begin(), v.end());
    return v[(v.size() - 1) / 2];
  }
  std::map<std::string, std::vector<double>> times;
};

std::string ms_text(double ms) {
  if (ms < 0) return "-";
  char buf[32];
  std::snprintf(buf, sizeof buf, ms < 1 ? "%.1f us" : "%.1f ms", ms < 1 ? ms * 1000 : ms);
  return buf;
}

// The speed table: each row beside its SQLite counterpart, the ratio and
// whether the aim is met.
void print_table(const TableReporter& t) {
  struct Row {
    const char* workload;
    const char* here;
    const char* sqlite;
    const char* counterpart;
    double aim;  // the ratio to stay within; 0: no aim
  } rows[] = {
      {"1,000-step browse", "BM_DownWalk", "BM_SqliteWalk", "a SQLite cursor", 1.5},
      {"template search, whole walk", "BM_Search", "BM_SqliteLike", "LIKE", 1.5},
      {"template search, whole walk", "BM_Search", "BM_SqliteFts", "FTS5 prefix query", 0},
      {"first match of a browse", "BM_FirstMatch", "BM_SqliteFirst", "LIKE ... LIMIT 1", 0},
      {"report over 100k records", "BM_Report", "BM_SqliteReport", "SELECT to a file", 2.0},
  };
  std::printf("\n| workload | here | SQLite doing the same | ratio | aim |\n|---|---|---|---|---|\n");
  for (const Row& r : rows) {
    const double a = t.median(r.here), b = t.median(r.sqlite);
    if (a < 0 || b < 0) continue;
    const double ratio = a / b;
    char aim[64] = "-";
    if (r.aim > 0) std::snprintf(aim, sizeof aim, "within %.1fx: %s", r.aim, ratio <= r.aim ? "met" : "not met");
    std::printf("| %s | %s | %s %s | %.2fx | %s |\n", r.workload, ms_text(a).c_str(), r.counterpart,
                ms_text(b).c_str(), ratio, aim);
  }
  const double add = t.median("BM_Add/100000");
  if (add > 0) std::printf("| add 100,000 records one by one | %s (%.1fk records/s) | - | - | - |\n",
                           ms_text(add).c_str(), 100000 / add);
}

}  // namespace

int main(int argc, char** argv) {
  kq::bench::Reporter<TableReporter> reporter;
  const int status = kq::bench::run(argc, argv, &reporter);
  if (status == 0) print_table(reporter);
  return status;
}
