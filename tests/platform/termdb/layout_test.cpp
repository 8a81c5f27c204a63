// The stored layout: packed terms, trees kept in memory as runs of changes,
// and files of the previous layout converted at open.

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string_view>
#include <thread>
#include <vector>

#include "../../support/errors.h"
#include "../../support/temp_dir.h"
#include "platform/termdb/engine.h"
#include "platform/termdb/pack.h"

namespace kq::termdb {
namespace {

namespace fs = std::filesystem;
using enum kq::db_selector;
using test_support::error_of;

using kq::test::TempDir;

std::string layout_key(std::uint32_t n) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%15.15s%10u", ("w" + std::to_string(n % 97)).c_str(), n);
  return buf;
}

// Terms of every kind of byte: empty, binary, repetitive, long.
std::string layout_term(std::uint32_t n) {
  switch (n % 5) {
    case 0: return {};
    case 1: return std::string("\x00\x01\xff\x7f", 4) + std::to_string(n);
    case 2: return "c(s(\"statement " + std::to_string(n) + "\"),a(\"true\"))";
    case 3: return std::string(n % 300, static_cast<char>(n));
    default: {
      std::mt19937 rng(n);
      std::string t(n % 4000, '\0');
      for (char& c : t) c = static_cast<char>(rng());
      return t;
    }
  }
}

// What the previous version wrote: its tables, terms as they are and every
// tree in the keys table; one chain "c" of n terms, one tree "t" (key
// length 25, duplicates) with a key per term.
void write_old_layout(const std::string& file, std::uint32_t n) {
  sqlite3* h = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &h), SQLITE_OK);
  auto exec = [&](const char* sql) {
    ASSERT_EQ(sqlite3_exec(h, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(h);
  };
  exec("PRAGMA journal_mode = WAL");
  exec("BEGIN");
  exec("CREATE TABLE meta(k TEXT PRIMARY KEY, v) WITHOUT ROWID;"
       "CREATE TABLE chains(id INTEGER PRIMARY KEY, name BLOB NOT NULL UNIQUE,"
       " first INTEGER NOT NULL, last INTEGER NOT NULL);"
       "CREATE TABLE terms(ref INTEGER PRIMARY KEY, chain INTEGER NOT NULL,"
       " prev INTEGER NOT NULL, next INTEGER NOT NULL, data BLOB NOT NULL);"
       "CREATE TABLE trees(id INTEGER PRIMARY KEY, name BLOB NOT NULL UNIQUE,"
       " key_len INTEGER NOT NULL, ord INTEGER NOT NULL, dups INTEGER NOT NULL);"
       "CREATE TABLE keys(tree INTEGER NOT NULL, key BLOB NOT NULL, dup INTEGER NOT NULL,"
       " ref INTEGER NOT NULL, PRIMARY KEY(tree, key, dup)) WITHOUT ROWID;"
       "INSERT INTO trees VALUES(1, CAST('t' AS BLOB), 25, 4, 1);"
       "PRAGMA application_id = 1263621188;");
  sqlite3_stmt* term = nullptr;
  sqlite3_stmt* key = nullptr;
  sqlite3_prepare_v2(h, "INSERT INTO terms VALUES(?1, 1, ?2, ?3, ?4)", -1, &term, nullptr);
  sqlite3_prepare_v2(h, "INSERT INTO keys VALUES(1, ?1, ?2, ?2)", -1, &key, nullptr);
  for (std::uint32_t r = 1; r <= n; ++r) {
    const std::string t = layout_term(r), k = layout_key(r);
    sqlite3_bind_int64(term, 1, r);
    sqlite3_bind_int64(term, 2, r - 1);
    sqlite3_bind_int64(term, 3, r == n ? 0 : r + 1);
    sqlite3_bind_blob(term, 4, t.data() ? t.data() : "", static_cast<int>(t.size()), SQLITE_TRANSIENT);
    ASSERT_EQ(sqlite3_step(term), SQLITE_DONE);
    sqlite3_reset(term);
    sqlite3_bind_blob(key, 1, k.data(), static_cast<int>(k.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(key, 2, r);
    ASSERT_EQ(sqlite3_step(key), SQLITE_DONE);
    sqlite3_reset(key);
  }
  sqlite3_finalize(term);
  sqlite3_finalize(key);
  const std::string rest = "INSERT INTO chains VALUES(1, CAST('c' AS BLOB), 1, " +
                           std::to_string(n) + "); INSERT INTO meta VALUES('next_ref', " +
                           std::to_string(n + 1) + "); COMMIT;";
  exec(rest.c_str());
  sqlite3_close(h);
}

// One number a query on the file gives, read beside the engine.
std::int64_t raw_int(const std::string& file, const char* sql) {
  sqlite3* h = nullptr;
  sqlite3_open_v2(file.c_str(), &h, SQLITE_OPEN_READWRITE, nullptr);
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(h, sql, -1, &s, nullptr);
  std::int64_t v = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int64(s, 0) : -1;
  sqlite3_finalize(s);
  sqlite3_close(h);
  return v;
}

// Every term of chain "c" and every entry of tree "t" are those written.
void expect_contents(Engine& db, std::uint32_t n) {
  std::uint32_t seen = 0;
  bool same = true;
  db.chain_terms(kb, "c", [&](Ref r, const std::string& t) {
    ++seen;
    same = r.id == seen && t == layout_term(seen);
    return !same;
  });
  EXPECT_TRUE(same) << "term " << seen;
  EXPECT_EQ(seen, n);
  btree_sel t = db.bt_open(kb, "t");
  std::uint32_t keys = 0;
  for (auto r = db.key_first(t); r; r = db.key_next(t)) {
    ++keys;
    if (db.key_current(t)->key != layout_key(r->id)) {
      ADD_FAILURE() << "key of " << r->id;
      break;
    }
  }
  EXPECT_EQ(keys, n);
  EXPECT_EQ(db.bt_statistics(t).no_of_keys, n);
  EXPECT_EQ(db.key_search(t, layout_key(n / 2)), Ref{n / 2});
  db.bt_close(t);
}

TEST(TermDbPack, GivesBackEveryTermAndRefusesWhatIsNoPackedForm) {
  std::vector<std::string> terms;
  for (std::uint32_t n = 0; n < 60; ++n) terms.push_back(layout_term(n));
  terms.push_back(std::string(1 << 20, 'a'));  // runs of the longest copies
  terms.push_back(std::string(6000, 'q') + "end");  // longer than the packing's first buffer
  for (const std::string& t : terms) {
    std::string p = pack::pack(t);
    EXPECT_EQ(pack::unpack(p), t) << t.size();
    EXPECT_LE(p.size(), t.size() + t.size() / 128 + 1);
  }
  EXPECT_LT(pack::pack(std::string(1000, 'x')).size(), 30u);
  const std::string bad[] = {
      std::string("\x05" "abc"),     // literals cut short
      std::string("\x80"),           // a copy without its distance
      std::string("\x80\x80\x80"),   // a distance cut short
      std::string("\x80\x00"),       // distance 0
      std::string("\x80\xff\xff\x7f"),  // before the dictionary
  };
  for (const std::string& b : bad) EXPECT_FALSE(pack::unpack(b).has_value()) << b.size();
}

// Terms that reach every path of the packer's search: record-like binary
// forms (the dictionary's frames and long matches), bytes of a small
// alphabet (long hash chains, the chain-step limit), runs and periods
// (overlapping copies, the longest copy), random bytes (few matches).
std::vector<std::string> pack_fixture() {
  std::vector<std::string> terms;
  auto field = [](std::string& t, const std::string& s) {
    const auto n = static_cast<std::uint32_t>(s.size());
    t.append(reinterpret_cast<const char*>(&n), 4);
    t += s;
  };
  for (int i = 0; i < 40; ++i) {
    std::string t("\x00", 1);
    field(t, "text");
    t += '\x01';
    for (const char* f : {"authors", "title", "date", "keywords", "source1"}) {
      t += '\x00';
      field(t, f);
      t += '\x00';
      field(t, std::string(f) + " value " + std::to_string(i * 7919 % 1000));
      field(t, i % 3 ? "string" : "multiline");
    }
    field(t, "Abstract line one of " + std::to_string(i) + ".\nAbstract line two.\n");
    terms.push_back(t);
  }
  const std::string alphabet("\x00\x01\x02\x03\x05\x06\x07npsv1o", 13);
  std::mt19937 rng(46);
  for (int i = 0; i < 40; ++i) {
    std::string t(static_cast<std::size_t>(rng() % 3000), '\0');
    const std::size_t k = 2 + i % 12;
    for (char& c : t) c = alphabet[rng() % k];
    terms.push_back(t);
  }
  for (int i = 0; i < 20; ++i) {
    std::string t;
    const std::size_t period = 1 + static_cast<std::size_t>(rng() % 300);
    std::string unit(period, '\0');
    for (char& c : unit) c = static_cast<char>(rng());
    while (t.size() < 5000) t += unit;
    terms.push_back(t);
  }
  terms.push_back(std::string(1 << 16, 'a'));
  for (int i = 0; i < 10; ++i) {
    std::string t(static_cast<std::size_t>(rng() % 4000), '\0');
    for (char& c : t) c = static_cast<char>(rng());
    terms.push_back(t);
  }
  return terms;
}

// FNV-1a over each packed form and its size.
std::uint64_t pack_digest(const std::vector<std::string>& terms, std::size_t& bytes) {
  std::uint64_t h = 14695981039346656037ull;
  bytes = 0;
  auto mix = [&](unsigned char c) { h = (h ^ c) * 1099511628211ull; };
  for (const std::string& t : terms) {
    const std::string p = pack::pack(t);
    bytes += p.size();
    for (std::size_t n = p.size(), k = 0; k < 4; ++k, n >>= 8) mix(static_cast<unsigned char>(n));
    for (char c : p) mix(static_cast<unsigned char>(c));
  }
  return h;
}

// The packed form is the one the packer has always written (files compare
// and size the same): a digest of the forms of the fixture, taken from the
// plain search over the whole hash chains.
TEST(TermDbPack, WritesTheFormItAlwaysWrote) {
  const std::vector<std::string> terms = pack_fixture();
  for (const std::string& t : terms) ASSERT_EQ(pack::unpack(pack::pack(t)), t) << t.size();
  std::size_t bytes = 0;
  EXPECT_EQ(pack_digest(terms, bytes), 0x4965ed263d0347feull);
  EXPECT_EQ(bytes, 77259u);
}

// An engine that lives until the process ends (a static one) commits in its
// destructor, after the thread's own objects are gone: the terms it writes
// then must be stored whole.
TEST(TermDbPack, AnEngineClosedAtProcessExitStoresItsTermsWhole) {
  TempDir dir;
  const std::string f = dir.file("exit.kbo");
  std::vector<std::string> terms;
  for (std::uint32_t n = 1; n < 40; ++n) terms.push_back(layout_term(n));
  terms.push_back(std::string(6000, 'q') + "end");  // longer than the packing's first buffer
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    static Engine db;
    db.db_create(kb, f, db_place::in_file);
    db.chain_insertz(kb, "c", terms[0]);
    db.commit();
    for (std::size_t i = 1; i < terms.size(); ++i) db.chain_insertz(kb, "c", terms[i]);
    std::exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  Engine db;
  db.db_open(kb, f, db_place::in_file);
  std::vector<std::string> got;
  db.chain_terms(kb, "c", [&](Ref, const std::string& t) {
    got.push_back(t);
    return false;
  });
  EXPECT_EQ(got, terms);
}

// Threads that pack and end free what their packing kept (the debug
// preset's leak check sees the scratch of each ended thread).
TEST(TermDbPack, ThreadsThatPackAndEndLeaveNothingBehind) {
  std::vector<std::thread> threads;
  std::vector<int> right(8, 0);
  for (std::size_t i = 0; i < right.size(); ++i)
    threads.emplace_back([&right, i] {
      const std::string t = layout_term(static_cast<std::uint32_t>(i + 1)) + std::string(3000, 'z');
      right[i] = pack::unpack(pack::pack(t)) == t;
    });
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(right, std::vector<int>(right.size(), 1));
}

TEST(TermDbLayout, AFileOfTheOldLayoutIsConvertedAtOpen) {
  TempDir dir;
  const std::string f = dir.file("old.kbo");
  const std::uint32_t n = 400;
  write_old_layout(f, n);
  const std::int64_t old_bytes = raw_int(f, "SELECT sum(length(data)) FROM terms");
  {
    Engine db;
    db.db_open(kb, f, db_place::in_file);
    expect_contents(db, n);
    EXPECT_EQ(db.chain_insertz(kb, "c", "new").id, n + 1);  // refs go on
  }
  EXPECT_EQ(raw_int(f, "PRAGMA user_version"), 2);
  EXPECT_LT(raw_int(f, "SELECT sum(length(data)) FROM terms"), old_bytes);
  {
    Engine db;
    db.db_open(kb, f, db_place::in_file);
    db.term_delete(kb, Ref{n + 1});
    expect_contents(db, n);
    // Into memory form: the keys move from the table into runs.
    btree_sel t = db.bt_open(kb, "t");
    db.bt_keep_in_memory(t);
    expect_contents(db, n);
  }
  EXPECT_EQ(raw_int(f, "SELECT count(*) FROM keys"), 0);
  EXPECT_GT(raw_int(f, "SELECT count(*) FROM runs"), 0);
  Engine db;
  db.db_open(kb, f, db_place::in_file);
  expect_contents(db, n);
  EXPECT_TRUE(db.integrity_faults(kb).empty());

  // A file of a later layout is not taken for one of these.
  db.db_close(kb);
  sqlite3* h = nullptr;
  sqlite3_open(f.c_str(), &h);
  sqlite3_exec(h, "PRAGMA user_version = 3", nullptr, nullptr, nullptr);
  sqlite3_close(h);
  EXPECT_EQ(error_of([&] { db.db_open(kb, f, db_place::in_file); }), kErrNotTermDb);
}

// The conversion as a child process sees it: an extension run for every
// connection the process opens counts the terms rows rewritten and, at the
// moment asked for (`stop_rows` rows rewritten, or the commit once every
// term is), tells the parent through `tell_fd` and waits there, inside the
// conversion, for the parent's kill (or its end: the pipe `hold_fd` closes).
struct ConversionStop {
  static inline int tell_fd = -1, hold_fd = -1;
  static inline std::int64_t stop_rows = 0, rows = 0, all_rows = 0;
  static inline bool at_commit = false;

  [[noreturn]] static void stop() {
    char c = 1;
    if (write(tell_fd, &c, 1) != 1) _exit(2);
    while (read(hold_fd, &c, 1) > 0) {
    }
    _exit(3);
  }
  static void on_update(void*, int op, const char*, const char* table, sqlite3_int64) {
    if (op != SQLITE_UPDATE || std::string_view(table) != "terms") return;
    if (++rows == stop_rows && !at_commit) stop();
  }
  static int on_commit(void*) {
    if (at_commit && rows == all_rows) stop();
    return 0;
  }
  static int attach(sqlite3* h, char**, const sqlite3_api_routines*) {
    sqlite3_update_hook(h, on_update, nullptr);
    sqlite3_commit_hook(h, on_commit, nullptr);
    return SQLITE_OK;
  }
};

// A process killed while it converts a file leaves the file in the old
// layout, whole; the next opening converts it. The child is killed at the
// moments its conversion tells of: after its first term is rewritten, half
// way, and at the commit with every term rewritten.
TEST(TermDbLayout, AConversionCutShortLeavesTheOldFile) {
  TempDir dir;
  const std::string model = dir.file("model.kbo"), f = dir.file("old.kbo");
  const std::uint32_t n = 15000;
  write_old_layout(model, n);
  struct Moment {
    const char* name;
    std::int64_t rows;
    bool at_commit;
  };
  const Moment moments[] = {{"first term rewritten", 1, false},
                            {"half the terms rewritten", n / 2, false},
                            {"at the commit", n, true}};
  for (const Moment& m : moments) {
    SCOPED_TRACE(m.name);
    fs::remove(f + "-wal");
    fs::remove(f + "-shm");
    fs::copy_file(model, f, fs::copy_options::overwrite_existing);
    int tell[2], hold[2];
    ASSERT_EQ(pipe(tell), 0);
    ASSERT_EQ(pipe(hold), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(tell[0]);
      close(hold[1]);
      ConversionStop::tell_fd = tell[1];
      ConversionStop::hold_fd = hold[0];
      ConversionStop::stop_rows = m.rows;
      ConversionStop::all_rows = n;
      ConversionStop::at_commit = m.at_commit;
      sqlite3_auto_extension(reinterpret_cast<void (*)()>(&ConversionStop::attach));
      try {
        Engine db;
        db.db_open(kb, f, db_place::in_file);
      } catch (...) {
      }
      _exit(4);  // the conversion ended without reaching the moment
    }
    close(tell[1]);
    close(hold[0]);
    char c = 0;
    const bool told = read(tell[0], &c, 1) == 1;
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    close(tell[0]);
    close(hold[1]);
    ASSERT_TRUE(told) << "the child ended without telling: status " << status;
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;

    // The old layout, whole: its tables only, every term as it was written.
    EXPECT_EQ(raw_int(f, "PRAGMA user_version"), 0);
    EXPECT_EQ(raw_int(f, "SELECT count(*) FROM sqlite_master WHERE name IN ('runs', 'tree_log')"), 0);
    EXPECT_EQ(raw_int(f, "SELECT count(*) FROM pragma_table_info('trees') WHERE name = 'mem'"), 0);
    EXPECT_EQ(raw_int(f, "SELECT count(*) FROM keys"), n);
    {
      sqlite3* h = nullptr;
      ASSERT_EQ(sqlite3_open_v2(f.c_str(), &h, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
      sqlite3_stmt* s = nullptr;
      ASSERT_EQ(sqlite3_prepare_v2(h, "SELECT ref, data FROM terms ORDER BY ref", -1, &s, nullptr),
                SQLITE_OK);
      std::uint32_t seen = 0;
      bool same = true;
      while (same && sqlite3_step(s) == SQLITE_ROW) {
        ++seen;
        const auto* data = static_cast<const char*>(sqlite3_column_blob(s, 1));
        const std::string t(data ? data : "", static_cast<std::size_t>(sqlite3_column_bytes(s, 1)));
        same = sqlite3_column_int64(s, 0) == seen && t == layout_term(seen);
      }
      EXPECT_TRUE(same) << "term " << seen;
      EXPECT_EQ(seen, n);
      sqlite3_finalize(s);
      sqlite3_close(h);
    }
    // The next opening converts it.
    {
      Engine db;
      db.db_open(kb, f, db_place::in_file);
      expect_contents(db, n);
    }
    EXPECT_EQ(raw_int(f, "PRAGMA user_version"), 2);
  }
}

class KeptTrees : public ::testing::TestWithParam<db_place> {
 protected:
  TempDir dir;
  std::string name = dir.file("kept.kbo");
  Engine db;
};

INSTANTIATE_TEST_SUITE_P(Places, KeptTrees,
                         ::testing::Values(db_place::in_file, db_place::in_memory),
                         [](const auto& info) {
                           return std::string(facts::enum_name(info.param));
                         });

std::vector<Entry> entries(Engine& db, btree_sel bt) {
  std::vector<Entry> out;
  for (auto r = db.key_first(bt); r; r = db.key_next(bt)) out.push_back(*db.key_current(bt));
  return out;
}

// Inserting, deleting and inserting again the same entries within one
// transaction and across many, enough for the tree to be written anew
// several times: the kept tree holds what a table holds, also once its
// database is opened again.
TEST_P(KeptTrees, HoldWhatATableHoldsAcrossCommitsRewritesAndReopening) {
  db.db_create(kb, name, GetParam());
  struct Pair {
    const char* plain;
    const char* kept;
    bool dups;
  };
  const Pair pairs[] = {{"plain", "kept", true}, {"plain1", "kept1", false}};
  for (const Pair& p : pairs) {
    db.bt_close(db.bt_create(kb, p.plain, 20, 4, p.dups));
    db.bt_keep_in_memory(db.bt_create(kb, p.kept, 20, 4, p.dups));
  }
  std::mt19937 rng(5);
  for (const Pair& p : pairs) {
    SCOPED_TRACE(p.kept);
    btree_sel a = db.bt_open(kb, p.plain), b = db.bt_open(kb, p.kept);
    for (int step = 0; step < 40000; ++step) {
      const std::string k = "key " + std::to_string(rng() % 3000);
      const Ref r{1 + static_cast<std::uint32_t>(rng() % 3)};
      if (rng() % 3) {
        ASSERT_EQ(error_of([&] { db.key_insert(a, k, r); }),
                  error_of([&] { db.key_insert(b, k, r); }));
      } else {
        ASSERT_EQ(db.key_delete(a, k, r), db.key_delete(b, k, r));
      }
      if (step % 700 == 0) db.commit();
    }
    EXPECT_EQ(entries(db, a), entries(db, b));
  }
  std::vector<std::vector<Entry>> want;
  for (const Pair& p : pairs) want.push_back(entries(db, db.bt_open(kb, p.plain)));
  db.db_close(kb);
  if (GetParam() == db_place::in_file) {
    // "kept" was written anew: it has fewer runs than commits changed it (58).
    EXPECT_LT(raw_int(name, "SELECT count(*) FROM runs WHERE tree ="
                            " (SELECT id FROM trees WHERE name = CAST('kept' AS BLOB))"), 30);
    EXPECT_EQ(raw_int(name, "SELECT count(*) FROM keys WHERE tree IN"
                            " (SELECT id FROM trees WHERE mem = 1)"), 0);
  }
  db.db_open(kb, name, GetParam());
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(entries(db, db.bt_open(kb, pairs[i].kept)), want[i]) << pairs[i].kept;
    EXPECT_EQ(db.bt_statistics(db.bt_open(kb, pairs[i].kept)).no_of_keys, want[i].size());
  }
  {
    // One long transaction: its changes leave in more than one run.
    btree_sel a = db.bt_open(kb, "plain"), b = db.bt_open(kb, "kept");
    for (std::uint32_t i = 0; i < 70000; ++i) {
      const std::string k = "long " + std::to_string(i * 7919 % 70000);
      db.key_insert(a, k, Ref{1 + i % 5});
      db.key_insert(b, k, Ref{1 + i % 5});
    }
    const std::vector<Entry> all = entries(db, a);
    EXPECT_EQ(entries(db, b), all);
    db.db_close(kb);
    db.db_open(kb, name, GetParam());
    EXPECT_EQ(entries(db, db.bt_open(kb, "kept")), all);
  }
  // Deleting a kept tree takes its runs with it.
  EXPECT_TRUE(db.bt_delete(kb, "kept"));
  db.bt_keep_in_memory(db.bt_create(kb, "kept", 20, 4, true));
  EXPECT_TRUE(entries(db, db.bt_open(kb, "kept")).empty());
}

// Several kept trees changed in the same commits share one row of the log
// per commit; the log is written into the trees' runs again and again; a
// kept tree deleted while the log holds its changes and a new one that takes
// its id: each kept tree holds what its table twin holds, also once its
// database is opened again, whichever trees are read first.
TEST_P(KeptTrees, ShareTheLogOfTheirChangesAndKeepApart) {
  db.db_create(kb, name, GetParam());
  const char* plain[] = {"pa", "pb", "pc"};
  const char* kept[] = {"a", "b", "c"};
  const bool dups[] = {true, false, true};
  for (int i = 0; i < 3; ++i) db.bt_close(db.bt_create(kb, plain[i], 16, 4, dups[i]));
  // "c" is the last tree made, so a tree made after its deletion takes its id.
  for (int i = 0; i < 3; ++i) db.bt_keep_in_memory(db.bt_create(kb, kept[i], 16, 4, dups[i]));
  btree_sel p[3], k[3];
  for (int i = 0; i < 3; ++i) p[i] = db.bt_open(kb, plain[i]), k[i] = db.bt_open(kb, kept[i]);
  std::mt19937 rng(11);
  auto step = [&](int i) {
    const std::string key = "k" + std::to_string(rng() % 2000);
    const Ref r{1 + static_cast<std::uint32_t>(rng() % 3)};
    if (rng() % 3) {
      ASSERT_EQ(error_of([&] { db.key_insert(p[i], key, r); }),
                error_of([&] { db.key_insert(k[i], key, r); }));
    } else {
      ASSERT_EQ(db.key_delete(p[i], key, r), db.key_delete(k[i], key, r));
    }
  };
  for (int commit = 0; commit < 1500; ++commit) {
    for (int n = 0; n < 12; ++n) step(n % 3);
    if (commit == 900) {
      // "c" goes with changes of it in the log; its successor starts empty.
      db.bt_delete(kb, plain[2]);
      db.bt_delete(kb, kept[2]);
      k[2] = db.bt_create(kb, kept[2], 16, 4, dups[2]);
      db.bt_keep_in_memory(k[2]);
      p[2] = db.bt_create(kb, plain[2], 16, 4, dups[2]);
      EXPECT_FALSE(db.key_first(k[2]));
    }
    db.commit();
    if (GetParam() == db_place::in_file && commit == 1200) {
      db.db_close(kb);
      const std::int64_t rows = raw_int(name, "SELECT count(*) FROM tree_log");
      db.db_open(kb, name, GetParam());
      for (int i = 0; i < 3; ++i) p[i] = db.bt_open(kb, plain[i]), k[i] = db.bt_open(kb, kept[i]);
      for (int n = 0; n < 12; ++n) step(n % 3);
      db.db_close(kb);
      EXPECT_EQ(raw_int(name, "SELECT count(*) FROM tree_log"), rows + 1);
      db.db_open(kb, name, GetParam());
      for (int i = 0; i < 3; ++i) p[i] = db.bt_open(kb, plain[i]), k[i] = db.bt_open(kb, kept[i]);
    }
  }
  for (int i = 0; i < 3; ++i) EXPECT_EQ(entries(db, k[i]), entries(db, p[i])) << kept[i];
  std::vector<std::vector<Entry>> want;
  for (int i = 0; i < 3; ++i) want.push_back(entries(db, p[i]));
  for (int order : {0, 2}) {
    db.db_close(kb);
    db.db_open(kb, name, GetParam());
    for (int n = 0; n < 3; ++n) {
      const int i = (order + n) % 3;
      EXPECT_EQ(entries(db, db.bt_open(kb, kept[i])), want[i]) << kept[i];
    }
  }
}

// A kept tree read back at every size of the log beside its runs: a few
// changes since the tree was written anew, about as many as it holds, and
// twice as many; entries inserted, deleted and inserted again, with another
// ref, across commits and within one.
// Keys of two shapes: short ones that differ early, and ones that share a
// long head (a word padded to a width, then a number), as the knowledge
// base's keys do.
std::string key_of_shape(int shape, std::mt19937& rng) {
  if (shape == 0) return "k" + std::to_string(rng() % 4000);
  static const char* const words[] = {"go", "give", "gourd", "activity"};
  std::string w = words[rng() % 4];
  w.resize(11, ' ');
  return w + std::to_string(rng() % 1000);
}

class KeptTreesShapes : public ::testing::TestWithParam<int> {};
INSTANTIATE_TEST_SUITE_P(Keys, KeptTreesShapes, ::testing::Values(0, 1));

TEST_P(KeptTreesShapes, ReadBackAtEverySizeOfTheLog) {
  TempDir dir;
  const std::string name = dir.file("kept.kbo");
  Engine db;
  db.db_create(kb, name, db_place::in_file);
  for (bool d : {true, false}) {
    const std::string plain = d ? "plain" : "plain1", kept = d ? "kept" : "kept1";
    db.bt_close(db.bt_create(kb, plain, 16, 4, d));
    db.bt_keep_in_memory(db.bt_create(kb, kept, 16, 4, d));
  }
  std::mt19937 rng(23);
  for (int commit = 0; commit < 400; ++commit) {
    btree_sel p[2] = {db.bt_open(kb, "plain"), db.bt_open(kb, "plain1")};
    btree_sel k[2] = {db.bt_open(kb, "kept"), db.bt_open(kb, "kept1")};
    const int changes = commit % 40 == 0 ? 4000 : 1 + static_cast<int>(rng() % 20);
    for (int n = 0; n < changes; ++n) {
      const int i = static_cast<int>(rng() % 2);
      const std::string key = key_of_shape(GetParam(), rng);
      const Ref r{1 + static_cast<std::uint32_t>(rng() % 4)};
      if (rng() % 4) {
        ASSERT_EQ(error_of([&] { db.key_insert(p[i], key, r); }),
                  error_of([&] { db.key_insert(k[i], key, r); }));
      } else {
        ASSERT_EQ(db.key_delete(p[i], key, r), db.key_delete(k[i], key, r));
      }
    }
    db.commit();
    if (commit % 7 != 0) continue;
    std::vector<Entry> want[2] = {entries(db, p[0]), entries(db, p[1])};
    db.db_close(kb);
    db.db_open(kb, name, db_place::in_file);
    EXPECT_EQ(entries(db, db.bt_open(kb, "kept")), want[0]) << "commit " << commit;
    EXPECT_EQ(entries(db, db.bt_open(kb, "kept1")), want[1]) << "commit " << commit;
  }
}

// The last term appended to a chain reaches its table only with the next
// append or the commit: every way of reading or changing it in between
// finds it, and the chain reads the same after the commit and a reopening.
class Appends : public KeptTrees {};

INSTANTIATE_TEST_SUITE_P(Places, Appends,
                         ::testing::Values(db_place::in_file, db_place::in_memory),
                         [](const auto& info) {
                           return std::string(facts::enum_name(info.param));
                         });

TEST_P(Appends, TheLastTermAppendedIsFoundByEveryRead) {
  using Op = std::function<std::string(Engine&, Ref a, Ref b, Ref c)>;
  auto walk = [](Engine& db, std::string_view chain) {
    std::string out;
    db.chain_terms(kb, chain, [&](Ref, const std::string& t) {
      out += t + " ";
      return false;
    });
    return out;
  };
  const std::pair<const char*, Op> ops[] = {
      {"ref_term", [](Engine& db, Ref, Ref, Ref c) { return db.ref_term(kb, c); }},
      {"ref_chain", [](Engine& db, Ref, Ref, Ref c) { return db.ref_chain(kb, c); }},
      {"next", [](Engine& db, Ref, Ref b, Ref) { return db.ref_term(kb, *db.chain_next(kb, b)); }},
      {"prev", [](Engine& db, Ref, Ref b, Ref c) {
         return std::to_string(db.chain_prev(kb, c) == b) + (db.chain_next(kb, c) ? "+" : "");
       }},
      {"last", [](Engine& db, Ref, Ref, Ref) { return db.ref_term(kb, *db.chain_last(kb, "x")); }},
      {"replace", [](Engine& db, Ref, Ref, Ref c) { db.term_replace(kb, c, "C"); return std::string(); }},
      {"delete", [](Engine& db, Ref, Ref, Ref c) { db.term_delete(kb, c); return std::string(); }},
      {"delete_before", [](Engine& db, Ref, Ref b, Ref) { db.term_delete(kb, b); return std::string(); }},
      {"insert_after", [](Engine& db, Ref, Ref, Ref c) {
         db.chain_insert_after(kb, c, "d");
         return std::string();
       }},
      {"walk_after", [](Engine& db, Ref a, Ref, Ref) {
         std::string out;
         db.chain_terms_after(kb, a, [&](Ref, const std::string& t) {
           out += t;
           return false;
         });
         return out;
       }},
      {"append_in_walk", [](Engine& db, Ref, Ref, Ref) {
         db.chain_terms(kb, "x", [&](Ref, const std::string& t) {
           if (t == "b") db.chain_insertz(kb, "x", "e");
           return false;
         });
         return std::string();
       }},
      {"other_chain", [](Engine& db, Ref, Ref, Ref) {
         db.chain_insertz(kb, "y", "o");
         return db.ref_term(kb, *db.chain_last(kb, "y"));
       }},
      {"chain_delete", [](Engine& db, Ref, Ref, Ref) { db.chain_delete(kb, "x"); return std::string(); }},
  };
  // What each gives, and the chain after it.
  const std::pair<std::string, std::string> want[] = {
      {"c", "a b c "}, {"x", "a b c "},  {"c", "a b c "},   {"1", "a b c "},  {"c", "a b c "},
      {"", "a b C "},  {"", "a b "},     {"", "a c "},      {"", "a b c d "}, {"bc", "a b c "},
      {"", "a b c e "}, {"o", "a b c "}, {"", ""},
  };
  for (std::size_t i = 0; i < std::size(ops); ++i) {
    SCOPED_TRACE(ops[i].first);
    if (db.is_open(kb)) db.db_close(kb);
    db.db_delete(name, GetParam());
    db.db_create(kb, name, GetParam());
    Ref a = db.chain_insertz(kb, "x", "a");
    Ref b = db.chain_insertz(kb, "x", "b");
    Ref c = db.chain_insertz(kb, "x", "c");
    EXPECT_EQ(ops[i].second(db, a, b, c), want[i].first);
    EXPECT_EQ(walk(db, "x"), want[i].second);
    db.db_close(kb);
    db.db_open(kb, name, GetParam());
    EXPECT_EQ(walk(db, "x"), want[i].second);
    std::string back;
    for (auto r = db.chain_last(kb, "x"); r; r = db.chain_prev(kb, *r)) back = db.ref_term(kb, *r) + " " + back;
    EXPECT_EQ(back, want[i].second);
  }
}

// A write that fails for want of space rolls the database back to its last
// commit: a kept tree too, with the changes it held for its next run.
TEST(KeptTreesFault, AStorageFaultRollsBackToTheLastCommit) {
  TempDir dir;
  const fs::path small = dir.path() / "small";
  fs::create_directories(small);
  if (mount("tmpfs", small.c_str(), "tmpfs", 0, "size=512k") != 0)
    GTEST_SKIP() << "no small file system to fill here";
  struct Unmount {
    fs::path p;
    ~Unmount() { umount2(p.c_str(), MNT_DETACH); }
  } unmount{small};
  const std::string f = (small / "full.kbo").string();
  std::uint32_t committed = 0;
  {
    Engine db;
    db.db_create(kb, f, db_place::in_file);
    btree_sel kept = db.bt_create(kb, "kept", 25, 4, false);
    db.bt_keep_in_memory(kept);
    btree_sel plain = db.bt_create(kb, "plain", 25, 4, false);
    std::mt19937 rng(3);
    int code = -1;
    for (std::uint32_t i = 0; code == -1 && i < 100000; ++i) {
      code = error_of([&] {
        std::string t(3000, '\0');
        for (char& c : t) c = static_cast<char>(rng());
        Ref r = db.chain_insertz(kb, "c", t);
        db.key_insert(kept, layout_key(i), r);
        db.key_insert(plain, layout_key(i), r);
        if (i % 10 == 9) {
          db.db_flush(kb);
          committed = i + 1;
        }
      });
    }
    ASSERT_EQ(code, kErrStorage);
    ASSERT_GT(committed, 0u);
    EXPECT_EQ(db.bt_statistics(kept).no_of_keys, committed);
    EXPECT_EQ(entries(db, kept), entries(db, plain));
    EXPECT_FALSE(db.key_search(kept, layout_key(committed)));
    // Still usable: a small change commits.
    db.key_delete(kept, layout_key(0), *db.key_search(kept, layout_key(0)));
    db.db_flush(kb);
    --committed;
    // The chain goes on from its last committed term.
    db.chain_insertz(kb, "c", "after");
    db.db_flush(kb);
  }
  Engine db;
  db.db_open(kb, f, db_place::in_file);
  EXPECT_EQ(db.bt_statistics(db.bt_open(kb, "kept")).no_of_keys, committed);
  EXPECT_FALSE(db.key_search(db.bt_open(kb, "kept"), layout_key(0)));
  std::uint32_t forward = 0, backward = 0;
  db.chain_terms(kb, "c", [&](Ref, const std::string&) { return ++forward, false; });
  for (auto r = db.chain_last(kb, "c"); r; r = db.chain_prev(kb, *r)) ++backward;
  EXPECT_EQ(forward, committed + 2);
  EXPECT_EQ(backward, forward);
  EXPECT_EQ(db.ref_term(kb, *db.chain_last(kb, "c")), "after");
}

}  // namespace
}  // namespace kq::termdb
