// Opening a file database after a run that did not end: its log is
// replayed only onto the file it was written over, a log whose header does
// not read is refused, one cut at its end keeps the frames before the cut;
// SQLite's integrity check runs only where the file may not be as this
// engine left it.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "../../support/errors.h"
#include "../../support/temp_dir.h"
#include "../../support/scribble.h"
#include "platform/termdb/engine.h"

namespace kq::termdb {
namespace {

using enum kq::db_selector;
using kq::test::TempDir;
using kq::test_support::error_of;
namespace fs = std::filesystem;

std::string bytes_of(const std::string& f) {
  std::ifstream in(f, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
void put(const std::string& f, const std::string& bytes) {
  std::ofstream(f, std::ios::binary | std::ios::trunc) << bytes;
}

std::string term_of(const std::string& word, int i) {
  std::string t = word + " " + std::to_string(i) + " ";
  for (int j = 0; j < 300; ++j) t += static_cast<char>('a' + (i * 31 + j * j * 7) % 26);
  return t;
}

// Appends `n` terms "WORD i" to chain "c" (a new file when there is none),
// committing every 50; with `checkpoint`, checkpoints after the first half
// (as the end of a text does).
void add_terms(Engine& db, const std::string& f, const std::string& word, int n,
               bool checkpoint = false) {
  if (fs::exists(f)) db.db_open(kb, f, db_place::in_file);
  else db.db_create(kb, f, db_place::in_file);
  for (int i = 0; i < n; ++i) {
    db.chain_insertz(kb, "c", term_of(word, i));
    if (i % 50 == 49) db.db_flush(kb);
    if (checkpoint && i == n / 2) db.checkpoint();
  }
  db.db_flush(kb);
}

// The same in a child process that then ends as a kill ends it: its log
// stays beside the file, every commit in it.
void add_terms_and_die(const std::string& f, const std::string& word, int n,
                       bool checkpoint = false) {
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    try {
      auto* db = new Engine;  // never closed
      add_terms(*db, f, word, n, checkpoint);
      ::_exit(0);
    } catch (...) {
      ::_exit(1);
    }
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ASSERT_GT(fs::file_size(f + "-wal"), 32u);
}

// The file with its terms added and closed.
void make_file(const std::string& f, const std::string& word, int n) {
  Engine db;
  add_terms(db, f, word, n);
}

// The terms of chain "c", or -1 when the file does not open (`error`:
// its number, -1 for none).
int count_terms(const std::string& f, int* error = nullptr) {
  Engine db;
  int n = 0;
  const int e = error_of([&] {
    db.db_open(kb, f, db_place::in_file);
    db.chain_terms(kb, "c", [&](Ref, const std::string&) { return ++n, false; });
  });
  if (error) *error = e;
  return e != -1 ? -1 : n;
}

// A log written over another file than the one beside it is never
// replayed: the opening is refused with the log named, and neither file
// changes. A log over the file as it stands is replayed.
TEST(TermDbOpening, ALogIsReplayedOnlyOntoTheFileItWasWrittenOver) {
  struct Case {
    const char* name;
    bool checkpoint;  // the killed run checkpointed after half its terms
    // Puts a file in the place of `f` (its earlier copy is `copy`, a file
    // of another folder `other`); empty: left as it is.
    std::function<void(const std::string& f, const std::string& copy, const std::string& other)>
        put_back;
    bool replayed;
  };
  const Case cases[] = {
      {"the file left as it is", true, {}, true},
      {"another folder's file put back", false,
       [](auto& f, auto&, auto& other) { fs::copy_file(other, f, fs::copy_options::overwrite_existing); },
       false},
      {"an earlier copy put back (the run checkpointed since)", true,
       [](auto& f, auto& copy, auto&) { fs::copy_file(copy, f, fs::copy_options::overwrite_existing); },
       false},
      {"the file emptied", false, [](auto& f, auto&, auto&) { put(f, ""); }, false},
      {"the file as it was when the log began", false,
       [](auto& f, auto& copy, auto&) { fs::copy_file(copy, f, fs::copy_options::overwrite_existing); },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string f = dir.file("inf.kbo"), copy = dir.file("copy.kbo"),
                      other = dir.file("other.kbo");
    make_file(other, "other", 120);
    make_file(f, "own", 100);
    fs::copy_file(f, copy);
    add_terms_and_die(f, "late", 200, c.checkpoint);
    if (c.put_back) c.put_back(f, copy, other);
    const std::string file_before = bytes_of(f), log_before = bytes_of(f + "-wal");
    int error = 0;
    const int n = count_terms(f, &error);
    if (c.replayed) {
      EXPECT_EQ(n, 300) << error;
      continue;
    }
    EXPECT_EQ(error, kErrForeignLog);
    EXPECT_TRUE(bytes_of(f) == file_before) << "changed: " << f;
    EXPECT_TRUE(bytes_of(f + "-wal") == log_before) << "changed: " << f + "-wal";
    // Refused for reading too; with the log moved away the file opens as
    // it stands.
    Engine ro;
    EXPECT_EQ(error_of([&] { ro.db_open_read_only(kb, f); }), kErrForeignLog);
    fs::rename(f + "-wal", dir.file("log.moved"));
    EXPECT_NE(count_terms(f, &error), -1) << error;
  }
}

// A log without the mark (written by an earlier build, or by another
// program) cannot be told to belong: refused.
TEST(TermDbOpening, ALogWithoutTheMarkIsRefused) {
  TempDir dir;
  const std::string f = dir.file("inf.kbo");
  make_file(f, "own", 10);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    sqlite3* h = nullptr;
    sqlite3_open(f.c_str(), &h);
    sqlite3_exec(h, "PRAGMA journal_mode = WAL; INSERT INTO chains(name, first, last) VALUES(x'41', 0, 0);",
                 nullptr, nullptr, nullptr);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_GT(fs::file_size(f + "-wal"), 32u);
  int error = 0;
  count_terms(f, &error);
  EXPECT_EQ(error, kErrForeignLog);
}

// A log that holds frames but whose header does not read is damage: the
// opening is refused and both files stay for a copy. A log cut at its end
// is the frames before the cut.
TEST(TermDbOpening, ALogWhoseHeaderDoesNotReadIsRefusedAndOneCutKeepsItsFrames) {
  TempDir dir;
  const std::string f = dir.file("inf.kbo");
  make_file(f, "own", 10);
  add_terms_and_die(f, "late", 400);
  const std::string log = bytes_of(f + "-wal");

  std::string garbled = log;
  for (int i = 0; i < 32; ++i) garbled[i] = static_cast<char>(garbled[i] ^ (0x5a + i));
  put(f + "-wal", garbled);
  const std::string file_before = bytes_of(f);
  int error = 0;
  EXPECT_EQ(count_terms(f, &error), -1);
  EXPECT_EQ(error, kErrDamagedLog);
  EXPECT_TRUE(bytes_of(f) == file_before) << "changed: " << f;
  EXPECT_TRUE(bytes_of(f + "-wal") == garbled) << "changed: " << f + "-wal";

  // Cut inside its last frames: every commit before the cut stays.
  put(f + "-wal", log.substr(0, log.size() - 3 * 4096 - 100));
  const int n = count_terms(f);
  EXPECT_GE(n, 10 + 300);
  EXPECT_LT(n, 410);
  EXPECT_EQ((n - 10) % 50, 0);  // whole commits
}

// Garbage inside pages that no opening reads (SQLite reads on; its check
// finds it), left with the file's size and time as they were.
void scribble_at_rest(const std::string& f) {
  struct stat st {};
  ASSERT_EQ(::stat(f.c_str(), &st), 0);
  std::string b = bytes_of(f);
  test::scribble_pages(b, 77);
  put(f, b);
  const struct timespec times[2] = {st.st_atim, st.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, f.c_str(), times, 0), 0);
}

// The check at an opening: spared a file this engine closed sound (also in
// an earlier run) and nobody changed since; run after a run that did not
// end, for a file changed by another program or touched, and for a file
// this build never closed. kb check's own check always runs.
TEST(TermDbOpening, TheCheckRunsWhereTheFileMayNotBeAsThisEngineLeftIt) {
  struct Case {
    const char* name;
    std::function<void(const std::string& f)> after;  // after the damage at rest
    bool checked;
  };
  const Case cases[] = {
      {"closed sound, unchanged", {}, false},
      {"a run that did not end since", [](auto& f) { add_terms_and_die(f, "late", 60); }, true},
      {"changed by another program",
       [](auto& f) {
         sqlite3* h = nullptr;
         sqlite3_open(f.c_str(), &h);
         sqlite3_exec(h, "INSERT INTO meta(k, v) VALUES('by another', 1);",
                      nullptr, nullptr, nullptr);
         sqlite3_close(h);
       },
       true},
      {"its time of change moved", [](auto& f) { ::utimensat(AT_FDCWD, f.c_str(), nullptr, 0); },
       true},
      {"never closed sound by this build",
       [](auto& f) { fs::remove(f + ".kqsound"); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string f = dir.file("inf.kbo");
    make_file(f, "own", 3000);
    {
      Engine db;  // the first opening of a file made: checked, and closed sound
      db.db_open(kb, f, db_place::in_file);
    }
    scribble_at_rest(f);
    if (c.after) c.after(f);
    Engine db;
    db.db_open(kb, f, db_place::in_file);
    EXPECT_EQ(db.damaged(kb), c.checked);
    EXPECT_FALSE(db.integrity_faults(kb).empty());
    EXPECT_TRUE(db.damaged(kb));
  }
}

}  // namespace
}  // namespace kq::termdb
