// One million calls each of trunc, str_int and pw(x, 2) through the
// engine's evaluation (the function table as the engine's hooks), and goto
// over a text of 1 MB with its label at the end. Prints calls per second.
// Then the record loop: #open_db of a database of 100,000 records, then
// #browse("data", "down") with #property of "title" (str) and "year" (int)
// until browse fails, beside sqlite3 selecting the same two fields from a
// table of the same rows; prints records per second of each.
// bench/functions.sh runs it beside SWI-Prolog.
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "context/context.h"
#include "functions/functions.h"
#include "inference/engine.h"
#include "inference/hooks.h"
#include "platform/termdb/engine.h"
#include "platform/ui/headless_ui.h"
#include "records/records.h"
#include "state/state.h"
#include "bench_main.h"

namespace {

using namespace kq;
using inference::cell;

// Passes each function call of the engine to the function table, with the context given at
// construction; the engine argument is not used. It keeps a reference, so the context must outlive
// it.
class TableHooks final : public inference::Hooks {
 public:
  explicit TableHooks(Context& ctx) : ctx_(ctx) {}
  std::optional<inference::term> func(inference::Engine&, std::string_view name,
                                      inference::terml args) override {
    return functions::func(ctx_, name, args);
  }

 private:
  Context& ctx_;
};

// The time includes the loop and whatever f does around the measured call, such as building terms
// and undoing them.
template <class F>
double per_second(long n, F f) {
  auto t0 = std::chrono::steady_clock::now();
  for (long k = 0; k < n; ++k) f(k);
  std::chrono::duration<double> d = std::chrono::steady_clock::now() - t0;
  return n / d.count();
}

constexpr int kRecords = 100000;

// 7 and 70 share the factor 7, so only ten years occur, 1950, 1957 and so on up to 2013, and each
// has four digits.
std::string year_of(int i) { return std::to_string(1950 + (i * 7) % 70); }
std::string title_of(int i) { return "On the subject number " + std::to_string(i); }

// Records per second of the sentence-level loop over a fresh database.
double record_loop(const std::filesystem::path& dir) {
  termdb::Engine engine;
  ui::HeadlessUi ui;
  Context ctx;
  ctx.db = &engine;
  ctx.ui = &ui;
  const std::string file = (dir / "loop.dba").string();
  ctx.state.main.add(state::exe_dir{dir.string() + "/"});
  ctx.state.main.add(state::db_name{file});
  // new_db takes no file name, so the facts above must be in the state before this call.
  records::new_db(ctx);
  for (int i = 0; i < kRecords; ++i) {
    auto& cur = ctx.state.currec;
    // add_rec is given only the context, so the record travels through the state; without the
    // clear, fields of the previous record would still be there.
    cur.clear();
    cur.add(state::type{"book"});
    cur.add(state::value{"title", title_of(i)});
    cur.add(state::value{"year", year_of(i)});
    records::add_rec(ctx);
  }
  records::close_db(ctx);
  // Clears the last record written, so that the timed loop starts with no current record and has
  // to get its fields from the reopened database.
  ctx.state.currec.clear();

  auto& s = ctx.inference.store();
  long n = 0;
  volatile long sink = 0;
  // Opening and closing the database are inside the timed span, as they are in sqlite_select, so
  // the two rates cover the same steps.
  auto t0 = std::chrono::steady_clock::now();
  auto m = s.mark();
  if (!functions::func(ctx, "open_db", s.mk_list({s.s(file)}))) std::abort();
  s.undo(m);
  for (;;) {
    m = s.mark();
    // The failing browse is the normal end of the loop. Its few terms are not undone, which does
    // no harm because the context ends with this function.
    if (!functions::func(ctx, "browse", s.mk_list({s.s("data"), s.s("down")}))) break;
    auto title = functions::func(ctx, "property", s.mk_list({s.s("title"), s.s("str")}));
    auto year = functions::func(ctx, "property", s.mk_list({s.s("year"), s.s("int")}));
    if (!title || !year) std::abort();
    // Each result is an argument list whose element 0 is the value. Using both fields in a
    // volatile sum keeps the reads from being optimised away.
    sink = sink + s.int_value(s.arg(*year, 0)) + static_cast<long>(s.text(s.arg(*title, 0)).size());
    s.undo(m);
    ++n;
  }
  functions::func(ctx, "close_db", s.mk_list({}));
  std::chrono::duration<double> d = std::chrono::steady_clock::now() - t0;
  // A loop that stopped early or read a record twice would give a meaningless rate, so a wrong
  // count ends the program.
  if (n != kRecords) std::abort();
  return n / d.count();
}

// Rows per second of a SELECT of the same two fields from the same rows.
double sqlite_select(const std::filesystem::path& dir) {
  sqlite3* db = nullptr;
  if (sqlite3_open((dir / "plain.db").string().c_str(), &db) != SQLITE_OK) std::abort();
  // The open transaction covers all the inserts; without it SQLite would commit every row on its
  // own, which makes the preparation far slower.
  sqlite3_exec(db, "CREATE TABLE t(title TEXT, year TEXT); BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* ins = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO t VALUES(?, ?)", -1, &ins, nullptr);
  for (int i = 0; i < kRecords; ++i) {
    const std::string title = title_of(i), year = year_of(i);
    sqlite3_bind_text(ins, 1, title.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(ins, 2, year.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(ins);
    // A stepped statement must be reset before new values can be bound to it for the next row.
    sqlite3_reset(ins);
  }
  // Finalized before the close, because sqlite3_close refuses to close a connection that still has
  // statements.
  sqlite3_finalize(ins);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(db);

  volatile long sink = 0;
  long n = 0;
  auto t0 = std::chrono::steady_clock::now();
  if (sqlite3_open((dir / "plain.db").string().c_str(), &db) != SQLITE_OK) std::abort();
  sqlite3_stmt* sel = nullptr;
  sqlite3_prepare_v2(db, "SELECT title, year FROM t", -1, &sel, nullptr);
  while (sqlite3_step(sel) == SQLITE_ROW) {
    const unsigned char* title = sqlite3_column_text(sel, 0);
    // The year is stored as text and converted here, to match the "int" property of the record
    // loop; the title is copied into a string to match the "str" one.
    sink = sink + std::atoi(reinterpret_cast<const char*>(sqlite3_column_text(sel, 1))) +
           static_cast<long>(std::string(reinterpret_cast<const char*>(title)).size());
    ++n;
  }
  sqlite3_finalize(sel);
  sqlite3_close(db);
  std::chrono::duration<double> d = std::chrono::steady_clock::now() - t0;
  if (n != kRecords) std::abort();
  return n / d.count();
}

void record_loops() {
  const auto dir = kq::bench::scratch() / "records";
  // Leftovers of an interrupted run would make CREATE TABLE fail and add old rows to the count, so
  // the directory is emptied first.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const double kq = record_loop(dir);
  const double sql = sqlite_select(dir);
  std::filesystem::remove_all(dir);
  std::printf("record_loop %.0f\nsqlite_select %.0f\n", kq, sql);
}

}  // namespace

// `bench_functions records` runs the record loop alone.
int main(int argc, char** argv) {
  if (argc > 1 && std::string_view(argv[1]) == "records") {
    record_loops();
    return 0;
  }
  ui::HeadlessUi ui;
  Context ctx;
  ctx.ui = &ui;
  TableHooks hooks(ctx);
  ctx.inference.set_hooks(&hooks);
  auto& e = ctx.inference;
  auto& s = e.store();
  const long n = 1000000;
  volatile double sink = 0;

  double trunc_rate = per_second(n, [&](long k) {
    auto m = s.mark();
    // The term is built anew for each call and dropped by the undo, so building it is part of the
    // rate and the store stays small over a million calls.
    cell t = s.mk(inference::talt::fun,
                  {s.mk_text("trunc"), s.mk_list({s.r(static_cast<double>(k) + 0.5)})});
    sink = sink + *e.eval_value(t);
    s.undo(m);
  });
  double pw_rate = per_second(n, [&](long k) {
    auto m = s.mark();
    cell t = s.mk(inference::talt::fun,
                  {s.mk_text("pw"), s.mk_list({s.r(static_cast<double>(k)), s.i(2)})});
    sink = sink + *e.eval_value(t);
    s.undo(m);
  });
  double str_int_rate = per_second(n, [&](long k) {
    auto m = s.mark();
    // This one calls the hook directly instead of evaluating a term: the answer comes back by
    // binding the fresh variable v, which is read before the undo takes the binding away.
    cell v = s.fresh();
    hooks.func(e, "str_int", s.mk_list({s.s(std::to_string(k)), v}));
    sink = sink + s.int_value(s.arg(v, 0));
    s.undo(m);
  });
  std::string text(1 << 20, 'x');
  // Every 97 characters a " %lab " replaces six x's, leaving the length unchanged. These 10,810
  // false starts share the beginning of the label searched for, so a search has to compare past
  // the percent sign; the real label comes only after them all.
  for (std::size_t k = 0; k + 6 < text.size(); k += 97) text.replace(k, 6, " %lab ");
  text += " %label.";
  ctx.state.main.add(state::tmp_str1{text});
  const long g = 200;
  double goto_rate = per_second(g, [&](long) {
    auto m = s.mark();
    if (!hooks.func(e, "goto", s.mk_list({s.s("label")}))) std::abort();
    s.undo(m);
  });
  std::printf("trunc %.0f\npw %.0f\nstr_int %.0f\ngoto_1MB %.1f\n", trunc_rate, pw_rate,
              str_int_rate, goto_rate);
  record_loops();
  // Reading the sum here keeps it in use. It is far larger than 0.5 after the loops, so the exit
  // status is 0.
  return sink == 0.5 ? 1 : 0;
}
