// The knowledge base and a record database, damaged or empty (0 bytes),
// through every kqtool command that opens them: damage found is said,
// naming the file, the command exits 1 and nothing is written to the file
// (also in a later run, until a copy is put back); an empty store is made
// new, and that is said.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>

#include "../support/chain_ends.h"
#include "../support/scribble.h"

namespace kq::startup::stores_testing {
namespace {

namespace fs = std::filesystem;

const fs::path kTool = fs::path(KQ_BINARY_DIR) / "tools/kqtool/kqtool";
const fs::path kData = fs::path(KQ_BINARY_DIR) / "data/out";

struct ToolRun {
  int rc = -1;
  std::string out;  // standard output and error
};

ToolRun run_in(const fs::path& dir, const std::string& command) {
  const std::string cmd = "cd '" + dir.string() + "' && " + command + " 2>&1";
  ToolRun r;
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) r.out.append(buf, n);
  const int status = ::pclose(p);
  r.rc = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

std::string bytes_of(const fs::path& f) {
  std::ifstream in(f, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void put(const fs::path& f, const std::string& bytes) {
  std::ofstream(f, std::ios::binary) << bytes;
}

std::uint32_t be(const std::string& b, std::size_t at, int n) {
  std::uint32_t v = 0;
  for (int i = 0; i < n; ++i) v = v << 8 | static_cast<unsigned char>(b[at + i]);
  return v;
}

// The page of table `table` that a read of its first rows meets: its root
// page, or with `leaf` the first leaf below it (a page that opening the
// file does not read). 0 when not found. Reads the SQLite file format:
// the schema table on page 1, table b-tree pages.
std::uint32_t table_page(const std::string& file, const std::string& table, bool leaf) {
  const std::uint32_t ps = be(file, 16, 2) == 1 ? 65536 : be(file, 16, 2);
  // The schema's rows hold "table" NAME NAME ROOT SQL: find the row's root
  // page by its record (a small integer right after the two names).
  const std::string key = table + table;
  std::size_t at = file.find(key, 100);
  if (at == std::string::npos || at >= ps) return 0;
  std::uint32_t page = static_cast<unsigned char>(file[at + key.size()]);
  while (leaf) {
    const std::size_t base = static_cast<std::size_t>(page - 1) * ps;
    if (static_cast<unsigned char>(file[base]) != 0x05) break;  // not interior
    page = be(file, base + be(file, base + 12, 2), 4);
  }
  return page;
}

// Overwrites the page `page` of the file with bytes no b-tree page has.
void garble(const fs::path& f, std::uint32_t page) {
  std::string b = bytes_of(f);
  const std::uint32_t ps = be(b, 16, 2);
  for (std::size_t i = 0; i < ps; ++i) b[(page - 1) * ps + i] = static_cast<char>(0xff ^ (i * 7));
  put(f, b);
}

// Random bytes inside the pages in the middle of the file.
void scribble(const fs::path& f) {
  std::string b = bytes_of(f);
  test::scribble_pages(b, 20261228);
  put(f, b);
}

// Runs `sql` on the closed file with SQLite itself.
void edit(const fs::path& f, const std::string& sql) {
  sqlite3* h = nullptr;
  ASSERT_EQ(sqlite3_open(f.c_str(), &h), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(h, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(h);
  sqlite3_close(h);
}

class Stores : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(::testing::TempDir()) / ("stores_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    for (const auto& e : fs::directory_iterator(kData)) {
      const std::string n = e.path().filename().string();
      if (!n.ends_with("-wal") && !n.ends_with("-shm")) fs::copy_file(e.path(), dir_ / n);
    }
    put(dir_ / "lib.cfg", "has_dic(\"title\")\r\nident(\"title\")\r\n");
    std::string recs;
    for (int i = 0; i < 300; ++i)
      recs += "type(\"Book\")\nvalue(\"title\",\"Title number " + std::to_string(i) +
              " of a book whose name fills the pages\")\n\n";
    put(dir_ / "recs.txt", recs);
    put(dir_ / "one.txt", "type(\"Book\")\nvalue(\"title\",\"One more\")\n");
    put(dir_ / "imp.txt", "#type: Book\n#title: Imported\n");
    put(dir_ / "run.shl", "start\nend\n");
    put(dir_ / "ask.txt", "does John49 like Mary?\n");
  }
  void TearDown() override { fs::remove_all(dir_); }

  ToolRun tool(const std::string& args, const std::string& input = "") {
    const std::string feed = input.empty() ? "" : "printf '%s\\n' '" + input + "' | ";
    return run_in(dir_, feed + "'" + kTool.string() + "' " + args);
  }
  void make_stores() {
    ASSERT_EQ(tool("records create lib.dba").rc, 0);
    ASSERT_EQ(tool("records add lib.dba recs.txt").rc, 0);
    std::string text;
    for (int i = 0; i < 200; ++i) text += "John" + std::to_string(i) + " likes Mary. ";
    ASSERT_EQ(tool("dialogue -", text).rc, 0);
  }
  fs::path dir_;
};

struct Case {
  const char* name;
  const char* store;  // the file the command opens
  const char* args;   // kqtool's arguments
  const char* input;  // standard input ("" for none)
};

const Case kCommands[] = {
    {"records keys", "lib.dba", "records keys lib.dba title", ""},
    {"records read", "lib.dba", "records read lib.dba ~1", ""},
    {"records add", "lib.dba", "records add lib.dba one.txt", ""},
    {"records import", "lib.dba", "records import lib.dba imp.txt", ""},
    {"records dics", "lib.dba", "records dics lib.dba", ""},
    {"records check", "lib.dba", "records check lib.dba", ""},
    {"records terms", "lib.dba", "records terms lib.dba general", ""},
    {"dialogue statement", "inf.kbo", "dialogue -", "Bill likes Ann."},
    {"dialogue question", "inf.kbo", "dialogue -", "does John1 like Mary?"},
    {"shell start", "inf.kbo", "shell run.shl", ""},
    {"kb check", "inf.kbo", "kb check inf.kbo", ""},
    {"kb keys", "inf.kbo", "kb keys inf.kbo forward", ""},
};

// Damage that the first read meets, or that SQLite's own check finds (the
// opening runs it), and a file cut to fewer bytes than SQLite's header:
// every command says it, naming the file, and writes nothing.
TEST_F(Stores, DamagedStoreIsSaidAndNeverWritten) {
  make_stores();
  std::map<std::string, std::string> sound;
  for (const char* store : {"lib.dba", "inf.kbo"}) sound[store] = bytes_of(dir_ / store);
  struct Damage {
    const char* name;
    std::function<void(const fs::path&)> make;
  };
  const Damage damages[] = {
      {"the terms' root page overwritten",
       [](const fs::path& f) { garble(f, table_page(bytes_of(f), "terms", false)); }},
      {"random bytes inside a page", scribble},
      {"cut by one byte", [](const fs::path& f) { fs::resize_file(f, fs::file_size(f) - 1); }},
      {"cut to one byte", [](const fs::path& f) { fs::resize_file(f, 1); }},
      {"cut to 15 bytes", [](const fs::path& f) { fs::resize_file(f, 15); }},
  };
  for (const Damage& d : damages) {
    for (const auto& [store, bytes] : sound) {
      put(dir_ / store, bytes);
      fs::remove(dir_ / (store + ".damaged"));
      d.make(dir_ / store);
    }
    for (const Case& c : kCommands) {
      SCOPED_TRACE(std::string(d.name) + ", " + c.name);
      const fs::path f = dir_ / c.store;
      const std::string before = bytes_of(f);
      const ToolRun r = tool(c.args, c.input);
      EXPECT_EQ(r.rc, 1) << r.out;
      EXPECT_NE(r.out.find(std::string(c.store) + " is damaged"), std::string::npos) << r.out;
      EXPECT_NE(r.out.find("Restore a copy of it."), std::string::npos) << r.out;
      EXPECT_EQ(r.out.find("was empty"), std::string::npos) << r.out;
      EXPECT_EQ(r.out.find(" is not a knowledge base"), std::string::npos) << r.out;
      EXPECT_EQ(r.out.find(" is not a record database"), std::string::npos) << r.out;
      // A check says no "ok" of a damaged file, and errors are said in words.
      EXPECT_EQ(("\n" + r.out).find("\nok\n"), std::string::npos) << r.out;
      EXPECT_EQ(r.out.find("run-time error"), std::string::npos) << r.out;
      EXPECT_EQ(bytes_of(f), before);
    }
  }
}

// What stops a kqtool command on a store is said in the words the window
// gives (the error messages of the folder), never a bare error number: a
// knowledge base another copy holds, a record database's rules that do
// not read.
TEST_F(Stores, KqtoolSaysWhatStopsItInWords) {
  make_stores();
  struct Case {
    const char* name;
    const char* args;
    const char* said;
  };
  const Case cases[] = {
      {"the knowledge base held by another copy", "kb check inf.kbo",
       "kb: The knowledge base is in use by another copy of the program. ("},
      {"a record database's rules with a bad line", "records check lib.dba",
       "records: Syntax error in a fact file: unknown fact name. (lib.cfg:2)"},
  };
  put(dir_ / "lib.cfg", "has_dic(\"title\")\r\nfrob(1)\r\n");
  sqlite3* h = nullptr;
  ASSERT_EQ(sqlite3_open((dir_ / "inf.kbo").c_str(), &h), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(h, "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr),
            SQLITE_OK);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ToolRun r = tool(c.args);
    EXPECT_EQ(r.rc, 1) << r.out;
    EXPECT_NE(r.out.find(c.said), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("run-time error"), std::string::npos) << r.out;
  }
  sqlite3_exec(h, "COMMIT;", nullptr, nullptr, nullptr);
  sqlite3_close(h);
}

// The terms of the longest chain, and of "general" (the records, the
// statements), numbered in order.
#define KQ_LONGEST "(SELECT chain FROM terms GROUP BY chain ORDER BY count(*) DESC LIMIT 1)"
#define KQ_GENERAL "(SELECT id FROM chains WHERE name = CAST('general' AS BLOB))"
#define KQ_NUMBERED(chain) \
  "WITH r AS (SELECT ref, row_number() OVER (ORDER BY ref) AS n FROM terms WHERE chain = " chain ") "
const char* const kBackTo40From120Statements =
    KQ_NUMBERED(KQ_GENERAL) "UPDATE terms SET next = (SELECT ref FROM r WHERE n = 40)"
                            " WHERE ref = (SELECT ref FROM r WHERE n = 120)";
const char* const kIntoAnotherChain =
    KQ_NUMBERED(KQ_LONGEST) "UPDATE terms SET next = (SELECT min(ref) FROM terms WHERE chain <> "
    KQ_LONGEST ") WHERE ref = (SELECT ref FROM r WHERE n = 120)";
const char* const kBackTo40From120General =
    KQ_NUMBERED(KQ_GENERAL) "UPDATE terms SET next = (SELECT ref FROM r WHERE n = 40)"
                            " WHERE ref = (SELECT ref FROM r WHERE n = 120)";
// A term that reads back as "junk" (a run of four literal bytes).
const char* const kJunkRecord =
    KQ_NUMBERED(KQ_GENERAL) "UPDATE terms SET data = x'036a756e6b' WHERE ref = (SELECT ref FROM r WHERE n = 25)";
const char* const kJunkStatement =
    KQ_NUMBERED(KQ_GENERAL) "UPDATE terms SET data = x'036a756e6b' WHERE ref = (SELECT ref FROM r WHERE n = 50)";
#undef KQ_NUMBERED
#undef KQ_GENERAL
#undef KQ_LONGEST

// Links of a chain that SQLite finds sound but that do not agree: a term's
// next back to a term passed (a loop), to a term of another chain, a
// record that does not decode. The check ends and names the fault, a
// command that reads the chain says the file is damaged, and from then on
// nothing is written to it.
TEST_F(Stores, ALoopOrATermThatDoesNotReadIsDamage) {
  make_stores();
  std::map<std::string, std::string> sound;
  for (const char* store : {"lib.dba", "inf.kbo"}) sound[store] = bytes_of(dir_ / store);
  struct Damage {
    const char* name;
    const char* store;
    const char* sql;
    const char* check;  // the command that meets it first
  };
  const Damage damages[] = {
      {"a statement's next back to one passed", "inf.kbo", kBackTo40From120Statements,
       "kb check inf.kbo"},
      {"a statement's next into another chain", "inf.kbo", kIntoAnotherChain, "kb check inf.kbo"},
      {"a statement that does not decode", "inf.kbo", kJunkStatement, "kb check inf.kbo"},
      {"a statement that does not decode, met by a question", "inf.kbo", kJunkStatement,
       "dialogue - < ask.txt"},
      {"a record's next back to one passed", "lib.dba", kBackTo40From120General,
       "records check lib.dba"},
      {"a record's next back to one passed, met by a listing", "lib.dba", kBackTo40From120General,
       "records terms lib.dba general"},
      {"a record that does not decode", "lib.dba", kJunkRecord, "records check lib.dba"},
      {"a record that does not decode, met by a listing", "lib.dba", kJunkRecord,
       "records terms lib.dba general"},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.name);
    for (const auto& [store, bytes] : sound) {
      put(dir_ / store, bytes);
      fs::remove(dir_ / (store + ".damaged"));
    }
    const fs::path f = dir_ / d.store;
    edit(f, d.sql);
    const ToolRun found = tool(d.check);
    EXPECT_EQ(found.rc, 1) << found.out;
    EXPECT_NE(found.out.find(std::string(d.store) + " is damaged"), std::string::npos) << found.out;
    const std::string after = bytes_of(f);
    const ToolRun write = std::string(d.store) == "inf.kbo" ? tool("dialogue -", "Bill likes Ann.")
                                                           : tool("records add lib.dba one.txt");
    EXPECT_EQ(write.rc, 1) << write.out;
    EXPECT_EQ(write.out.find("Accepted."), std::string::npos) << write.out;
    EXPECT_TRUE(bytes_of(f) == after);
  }
}

// The ref of the `n`th term of "general" in the closed file.
std::int64_t nth_general(const fs::path& f, int n) {
  sqlite3* h = nullptr;
  std::int64_t ref = 0;
  EXPECT_EQ(sqlite3_open(f.c_str(), &h), SQLITE_OK);
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(h,
                     "SELECT ref FROM terms WHERE chain = (SELECT id FROM chains WHERE name ="
                     " CAST('general' AS BLOB)) ORDER BY ref LIMIT 1 OFFSET ?1",
                     -1, &s, nullptr);
  sqlite3_bind_int(s, 1, n - 1);
  if (sqlite3_step(s) == SQLITE_ROW) ref = sqlite3_column_int64(s, 0);
  sqlite3_finalize(s);
  sqlite3_close(h);
  return ref;
}

std::size_t lines_with(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = 0; (at = text.find(what, at)) != std::string::npos; at += what.size()) ++n;
  return n;
}

// The end of "general" that the tree log names, moved back to a term in
// the middle (as one flipped bit leaves it): an append meets it as damage
// and writes nothing, the check finds it, and every term stays there
// (listed, or a statement past the end answered).
TEST_F(Stores, AChainEndMovedBackIsDamageAndCutsNothingOut) {
  make_stores();
  struct Case {
    const char* store;
    int terms;          // in "general"
    const char* write;  // an append, and its input
    const char* input;
    const char* check;
    const char* read;  // what reads the terms past the end, and its input
    const char* read_input;
    const char* each;  // what it writes for each of them
    int count;
  };
  const Case cases[] = {
      {"lib.dba", 300, "records add lib.dba one.txt", "", "records check lib.dba",
       "records terms lib.dba general", "", "r(\"Book\"", 300},
      {"inf.kbo", 200, "dialogue -", "Bill likes Ann.", "kb check inf.kbo", "dialogue -",
       "does John199 like Mary? does John150 like Mary?", " Yes.", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.store);
    const fs::path f = dir_ / c.store;
    ASSERT_TRUE(test::set_logged_end(f.string(), "general", nth_general(f, c.terms - 128)));
    const std::string moved = bytes_of(f);
    const ToolRun write = tool(c.write, c.input);
    EXPECT_EQ(write.rc, 1) << write.out;
    EXPECT_NE(write.out.find(std::string(c.store) + " is damaged"), std::string::npos) << write.out;
    EXPECT_EQ(write.out.find("Accepted."), std::string::npos) << write.out;
    EXPECT_TRUE(bytes_of(f) == moved);
    const ToolRun read = tool(c.read, c.read_input);
    EXPECT_EQ(lines_with(read.out, c.each), static_cast<std::size_t>(c.count)) << read.out;
    put(f, moved);
    fs::remove(dir_ / (std::string(c.store) + ".damaged"));
    const ToolRun check = tool(c.check);
    EXPECT_EQ(check.rc, 1) << check.out;
    EXPECT_NE(check.out.find("chain general"), std::string::npos) << check.out;
    EXPECT_NE(check.out.find(std::string(c.store) + " is damaged"), std::string::npos) << check.out;
  }
}

// A store the user may not write (as the superuser, the commands run as
// "nobody"): opened for reading, with a line that says so; questions and
// listings are answered, and nothing typed is kept.
TEST_F(Stores, AStoreThatCannotBeWrittenIsReadAndSaysSo) {
  make_stores();
  std::string as_user;
  if (::geteuid() == 0) {
    if (::access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "no setpriv to run as another user";
    as_user = "/usr/bin/setpriv --reuid=65534 --regid=65534 --clear-groups ";
  }
  ::chmod(dir_.c_str(), 0777);
  for (const auto& e : fs::directory_iterator(dir_)) ::chmod(e.path().c_str(), 0666);
  ::chmod((dir_ / "inf.kbo").c_str(), 0444);
  ::chmod((dir_ / "lib.dba").c_str(), 0444);
  const std::string kb = bytes_of(dir_ / "inf.kbo"), lib = bytes_of(dir_ / "lib.dba");
  auto run = [&](const std::string& args, const std::string& input = "") {
    const std::string feed = input.empty() ? "" : "printf '%s\\n' '" + input + "' | ";
    return run_in(dir_, feed + as_user + "'" + kTool.string() + "' " + args);
  };
  const ToolRun d = run("dialogue -", "does John1 like Mary? Zed likes Ann. does John2 like Mary?");
  EXPECT_NE(d.out.find("inf.kbo cannot be written: it is opened for reading only, and nothing "
                       "typed now is kept."),
            std::string::npos)
      << d.out;
  EXPECT_NE(d.out.find(" Yes."), std::string::npos) << d.out;
  EXPECT_EQ(d.out.find("Accepted."), std::string::npos) << d.out;
  EXPECT_NE(d.out.find("open for reading only"), std::string::npos) << d.out;
  EXPECT_EQ(d.out.find("run-time error 1325"), std::string::npos) << d.out;
  const ToolRun terms = run("records terms lib.dba general");
  EXPECT_EQ(terms.rc, 0) << terms.out;
  EXPECT_NE(terms.out.find("Title number 299 of a book"), std::string::npos) << terms.out.substr(0, 300);
  EXPECT_NE(terms.out.find("lib.dba cannot be written"), std::string::npos) << terms.out.substr(0, 300);
  const ToolRun add = run("records add lib.dba one.txt");
  EXPECT_EQ(add.rc, 1) << add.out;
  EXPECT_NE(add.out.find("records: The database file cannot be written: it is open for reading only."),
            std::string::npos)
      << add.out;
  EXPECT_EQ(bytes_of(dir_ / "inf.kbo"), kb);
  EXPECT_EQ(bytes_of(dir_ / "lib.dba"), lib);
  ::chmod(dir_.c_str(), 0755);
}

// Damage that no read of the opening meets (a leaf of the terms), found by
// the check the opening runs: once found, a later run refuses to write
// the file as well; a copy put back is written again.
TEST_F(Stores, DamageFoundStaysFoundUntilACopyIsPutBack) {
  make_stores();
  const fs::path f = dir_ / "lib.dba";
  fs::copy_file(f, dir_ / "lib.copy");
  garble(f, table_page(bytes_of(f), "terms", true));
  const std::string garbled = bytes_of(f);
  EXPECT_EQ(tool("records add lib.dba one.txt").rc, 1) << "the opening's check finds it";
  EXPECT_EQ(bytes_of(f), garbled);
  fs::copy_file(dir_ / "lib.copy", f, fs::copy_options::overwrite_existing);
  garble(f, table_page(bytes_of(f), "terms", true));
  const ToolRun check = tool("records check lib.dba");
  EXPECT_EQ(check.rc, 1) << check.out;
  const std::string after_check = bytes_of(f);
  const ToolRun add = tool("records add lib.dba one.txt");
  EXPECT_EQ(add.rc, 1) << add.out;
  EXPECT_NE(add.out.find("records: The database is damaged and is not written to any more: restore a "
                         "copy of it."),
            std::string::npos)
      << add.out;
  EXPECT_EQ(bytes_of(f), after_check);

  fs::copy_file(dir_ / "lib.copy", f, fs::copy_options::overwrite_existing);
  const ToolRun restored = tool("records add lib.dba one.txt");
  EXPECT_EQ(restored.rc, 0) << restored.out;
  EXPECT_FALSE(fs::exists(dir_ / "lib.dba.damaged"));
}

// A log beside the store written over a copy of it by SQLite itself (no
// mark of this program's in it): it cannot be told to be the store's own.
void lay_foreign_log(const fs::path& f) {
  const std::string copy = f.string() + ".copy";
  fs::copy_file(f, copy, fs::copy_options::overwrite_existing);
  sqlite3* h = nullptr;
  ASSERT_EQ(sqlite3_open(copy.c_str(), &h), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(h, "PRAGMA wal_autocheckpoint = 0;"
                            " INSERT INTO chains(name, first, last) VALUES(x'5a5a', 0, 0);",
                         nullptr, nullptr, nullptr),
            SQLITE_OK)
      << sqlite3_errmsg(h);
  fs::copy_file(copy + "-wal", f.string() + "-wal", fs::copy_options::overwrite_existing);
  sqlite3_close(h);
  for (const char* end : {"", "-wal", "-shm"}) fs::remove(copy + end);
}

// A log that is not the store's own: every command refuses the store,
// naming the log, and writes neither file.
TEST_F(Stores, ALogThatIsNotTheStoresOwnIsNeverReplayed) {
  make_stores();
  for (const Case& c : kCommands) {
    SCOPED_TRACE(c.name);
    const fs::path f = dir_ / c.store;
    const std::string log = f.string() + "-wal";
    lay_foreign_log(f);
    const std::string file_before = bytes_of(f), log_before = bytes_of(log);
    const ToolRun r = tool(c.args, c.input);
    // The shell shows the start's error box and ends as its script does.
    if (std::string_view(c.name) != "shell start") {
      EXPECT_NE(r.rc, 0) << r.out;
    }
    EXPECT_NE(r.out.find(std::string(c.store) + "-wal"), std::string::npos) << r.out;
    EXPECT_TRUE(bytes_of(f) == file_before);
    EXPECT_TRUE(bytes_of(log) == log_before);
    fs::remove(log);
  }
}

// A file of another kind in a store's place (a text, the knowledge base,
// the dictionary or a record database where another store is looked for):
// refused as it is opened, with a line naming the file and its kind; the
// file is left as it was, and nothing is written beside it.
TEST_F(Stores, AStoreOfAnotherKindIsRefusedAndNotWritten) {
  make_stores();
  put(dir_ / "notes", "my notes\nbuy milk\n");
  put(dir_ / "open.shl", "start\nmenu 10075\nend\n");
  put(dir_ / "open.answers", "file notes\n");
  const std::string kb = bytes_of(dir_ / "inf.kbo");
  std::map<std::string, std::string> stores;
  for (const char* f : {"inf.kbo", "fdic.prt", "fdic.dic", "lib.dba", "notes"})
    stores[f] = bytes_of(dir_ / f);
  struct Kind {
    const char* name;
    const char* store;   // the file put in another's place
    const char* target;  // that place
    const char* args;
    const char* input;
    const char* kind;    // what the target should have been
  };
  const Kind cases[] = {
      {"a text as a record database", "notes", "notes", "records keys notes title", "",
       "record database"},
      {"the knowledge base as a record database", "inf.kbo", "kb.dba", "records read kb.dba ~1", "",
       "record database"},
      {"a text opened by File > Open database", "notes", "notes",
       "shell open.shl --answers open.answers", "", "record database"},
      {"the dictionary's parts as the knowledge base", "fdic.prt", "inf.kbo", "dialogue -",
       "Zed likes Ann.", "knowledge base"},
      {"the dictionary's forms as the knowledge base", "fdic.dic", "inf.kbo", "kb check inf.kbo", "",
       "knowledge base"},
      {"a record database as the knowledge base", "lib.dba", "inf.kbo", "shell run.shl", "",
       "knowledge base"},
      {"a text as the knowledge base", "notes", "inf.kbo", "dialogue -", "Zed likes Ann.",
       "knowledge base"},
      {"the knowledge base as the dictionary's parts", "inf.kbo", "fdic.prt", "dialogue -",
       "does John1 like Mary?", "dictionary parts file"},
      {"the knowledge base as the dictionary's forms", "inf.kbo", "fdic.dic", "dialogue -",
       "does John1 like Mary?", "dictionary forms file"},
  };
  for (const Kind& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& [f, bytes] : stores) put(dir_ / f, bytes);
    const fs::path target = dir_ / c.target;
    put(target, stores[c.store]);
    const ToolRun r = tool(c.args, c.input);
    // The shell shows the refusal in a box and goes on.
    if (!std::string(c.args).starts_with("shell")) {
      EXPECT_EQ(r.rc, 1) << r.out;
    }
    EXPECT_NE(r.out.find(std::string(c.target) + " is not a " + c.kind), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find(" is damaged:"), std::string::npos) << r.out;
    EXPECT_EQ(bytes_of(target), stores[c.store]);
    EXPECT_FALSE(fs::exists(target.string() + ".damaged"));
    if (std::string(c.args).starts_with("shell open")) {
      // The database in use stays the one it was.
      EXPECT_EQ(r.out.find("db_name: notes"), std::string::npos) << r.out;
      EXPECT_EQ(r.out.find("was opened"), std::string::npos) << r.out;
    }
    fs::remove(dir_ / "kb.dba");
  }
  EXPECT_EQ(bytes_of(dir_ / "inf.kbo"), kb);
}

TEST_F(Stores, EmptyStoreIsMadeNewAndSaid) {
  const Case cases[] = {
      {"records keys", "lib.dba", "records keys lib.dba type", ""},
      {"records add", "lib.dba", "records add lib.dba one.txt", ""},
      {"records import", "lib.dba", "records import lib.dba imp.txt", ""},
      {"dialogue", "inf.kbo", "dialogue -", "John likes Mary. does John like Mary?"},
      {"shell start", "inf.kbo", "shell run.shl", ""},
      {"kb check", "inf.kbo", "kb check inf.kbo", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    put(dir_ / c.store, "");
    const ToolRun r = tool(c.args, c.input);
    EXPECT_EQ(r.rc, 0) << r.out;
    const std::string kind = std::string(c.store) == "inf.kbo" ? "knowledge base" : "record database";
    EXPECT_NE(r.out.find("The " + kind + " " + c.store + " was empty: a new one was made."),
              std::string::npos)
        << r.out;
    if (std::string(c.args) == "dialogue -") {
      EXPECT_NE(r.out.find(" Yes."), std::string::npos) << r.out;
    }
    EXPECT_GT(fs::file_size(dir_ / c.store), 0u);
    fs::remove(dir_ / c.store);
  }
}

}  // namespace
}  // namespace kq::startup::stores_testing
