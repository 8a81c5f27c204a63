// A writer killed in the middle of its work leaves a file that opens and
// holds every change up to its last flush, and no part of a later batch.

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "platform/termdb/engine.h"

namespace kq::termdb {
namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t kBatch = 200;

std::string term_of(std::uint32_t n) { return "term " + std::to_string(n) + std::string(40, '.'); }

std::string key_of(std::uint32_t n) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%25u", n);
  return buf;
}

// Child: appends batches of indexed terms forever, flushing after each and
// reporting the number of terms flushed on `out`; reads between the batches,
// so every batch starts while a read is open. With `kept`, the tree is kept
// in memory (its changes go to the file at each flush).
[[noreturn]] void writer(const std::string& file, int out, bool kept) {
  try {
    Engine db;
    db.db_open(db_selector::kb, file, db_place::in_file);
    auto bt = db.bt_open(db_selector::kb, "idx");
    if (kept) db.bt_keep_in_memory(bt);
    std::uint32_t n = db.bt_statistics(bt).no_of_keys;
    for (;;) {
      Ref last{};
      for (std::uint32_t i = 0; i < kBatch; ++i, ++n) {
        last = db.chain_insertz(db_selector::kb, "c", term_of(n));
        db.key_insert(bt, key_of(n), last);
      }
      db.db_flush(db_selector::kb);
      if (write(out, &n, sizeof n) != sizeof n) _exit(2);
      if (db.chain_last(db_selector::kb, "c") != last || db.key_search(bt, key_of(n - 1)) != last)
        _exit(3);
    }
  } catch (...) {
  }
  _exit(1);
}

// Checks the file as a fresh process would find it; gives its term count.
std::uint32_t check_file(const std::string& file) {
  {
    sqlite3* h = nullptr;
    EXPECT_EQ(sqlite3_open_v2(file.c_str(), &h, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(h, "PRAGMA integrity_check", -1, &s, nullptr);
    EXPECT_EQ(sqlite3_step(s), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)), "ok");
    sqlite3_finalize(s);
    sqlite3_close(h);
  }
  Engine db;
  db.db_open(db_selector::kb, file, db_place::in_file);
  auto bt = db.bt_open(db_selector::kb, "idx");
  std::uint32_t n = 0;
  bool in_order = true;
  db.chain_terms(db_selector::kb, "c", [&](Ref r, const std::string& t) {
    if (t != term_of(n) || db.key_search(bt, key_of(n)) != r) in_order = false;
    ++n;
    return !in_order;
  });
  EXPECT_TRUE(in_order) << "term " << n;
  EXPECT_EQ(db.bt_statistics(bt).no_of_keys, n);
  return n;
}

class TermDbCrash : public ::testing::TestWithParam<bool> {};

INSTANTIATE_TEST_SUITE_P(Trees, TermDbCrash, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "kept" : "table"; });

TEST_P(TermDbCrash, KilledWriterKeepsEveryFlushedChange) {
  fs::path dir = fs::path(::testing::TempDir()) / ("termdb_crash_" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::string file = (dir / "inf.kbo").string();
  {
    Engine db;
    db.db_create(db_selector::kb, file, db_place::in_file);
    db.bt_create(db_selector::kb, "idx", 25, 4, false);
  }

  std::uint32_t flushed = 0;
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(fds[0]);
      writer(file, fds[1], GetParam());
    }
    close(fds[1]);
    // Let a few batches reach the file, then kill the writer at a moment
    // that varies by round, most likely inside a batch or a commit.
    std::uint32_t n = 0;
    for (int seen = 0; seen < 3 && read(fds[0], &n, sizeof n) == sizeof n; ++seen) flushed = n;
    usleep(static_cast<useconds_t>(300 + 700 * round));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    while (read(fds[0], &n, sizeof n) == sizeof n) flushed = n;
    close(fds[0]);

    std::uint32_t found = check_file(file);
    EXPECT_GE(found, flushed);
    EXPECT_EQ(found % kBatch, 0u) << "a batch was cut in two";
    EXPECT_LE(found, flushed + kBatch);
  }
  EXPECT_GE(flushed, 4 * 3 * kBatch);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace kq::termdb
