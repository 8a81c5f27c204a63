// The log of a file database is written once per commit: a process killed
// right after its commits returned has every one of them in the file,
// commits of any size, before and after the log starts again, and the
// references it deleted stay given.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <random>
#include <string>

#include "../../support/temp_dir.h"
#include "platform/termdb/engine.h"

namespace kq::termdb {
namespace {

using enum kq::db_selector;
using kq::test::TempDir;

// Random bytes (they do not pack), so a commit of term n takes about n
// pages of the log: the sizes cross every multiple of the largest write.
std::string log_term_of(std::uint32_t n) {
  std::mt19937 rng(n);
  std::string t(n * 3001, '\0');
  for (char& c : t) c = static_cast<char>(rng());
  return t;
}

std::string log_key(std::uint32_t n) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%20u", n);
  return buf;
}

constexpr std::uint32_t kCommits = 120;

TEST(TermDbLog, AProcessKilledAfterItsCommitsKeepsThemAll) {
  TempDir dir;
  const std::string f = dir.file("log.kbo");
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    Engine db;
    db.db_create(kb, f, db_place::in_file);
    btree_sel kept = db.bt_create(kb, "kept", 25, 4, false);
    db.bt_keep_in_memory(kept);
    db.commit();
    for (std::uint32_t n = 1; n <= kCommits; ++n) {
      Ref r = db.chain_insertz(kb, "c", log_term_of(n));
      db.key_insert(kept, log_key(n), r);
      db.chain_insertz(kb, "small", std::to_string(n));
      db.commit();
      if (n == kCommits / 2) db.checkpoint();  // the log starts again from its head
    }
    // The highest reference goes in a commit of its own.
    db.term_delete(kb, *db.chain_last(kb, "small"));
    db.commit();
    kill(getpid(), SIGKILL);  // no close, no checkpoint
    _exit(1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;

  Engine db;
  db.db_open(kb, f, db_place::in_file);
  EXPECT_TRUE(db.integrity_faults(kb).empty());
  btree_sel kept = db.bt_open(kb, "kept");
  std::uint32_t n = 0;
  bool same = true;
  Ref last{};
  db.chain_terms(kb, "c", [&](Ref r, const std::string& t) {
    ++n;
    same = t == log_term_of(n) && db.key_search(kept, log_key(n)) == r;
    last = r;
    return !same;
  });
  EXPECT_TRUE(same) << "commit " << n;
  EXPECT_EQ(n, kCommits);
  EXPECT_EQ(db.bt_statistics(kept).no_of_keys, kCommits);
  std::uint32_t small = 0;
  db.chain_terms(kb, "small", [&](Ref, const std::string&) { return ++small, false; });
  EXPECT_EQ(small, kCommits - 1);
  // The deleted term had the highest reference: it is not given again.
  const Ref deleted{last.id + 1};
  EXPECT_GT(db.chain_insertz(kb, "small", "new").id, deleted.id);
}

}  // namespace
}  // namespace kq::termdb
