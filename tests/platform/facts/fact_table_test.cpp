/*
 * Checks a table of facts in memory and its way to a file and back. The plain operations need no
 * file; the other tests use the FactFile fixture, which gives each its own folder. There consult
 * writes a text to a file, loads it into a table and returns the error code, so a test can check
 * both the code and the facts that were kept. Saving is checked by exact bytes, by loading the
 * result again, and by making a write fail halfway.
 */
#include "platform/facts/fact_table.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "term_types.h"

namespace {

using namespace facts_test;
using kq::facts::consult_fact_file;
using kq::facts::FactTable;
using kq::facts::save_fact_file;

// A few settings kinds of the record database's settings file.
struct repfield {
  std::string name;
  KQ_TERM(repfield, "repfield", name);
};
struct multifield {
  std::int32_t n = 0;
  std::string name;
  KQ_TERM(multifield, "multifield", n, name);
};
// A kind with no fields: its fact is the bare name, with no parentheses, both in a saved file and
// in the texts read here.
struct imp_nonstop_flag {
  KQ_TERM(imp_nonstop_flag, "imp_nonstop_flag");
};
using Settings = FactTable<repfield, multifield, imp_nonstop_flag>;

class FactFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name make the folder's name, so tests run side by side in
    // several processes do not share files.
    dir_ = std::filesystem::temp_directory_path() /
           ("kq_facts_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Process ids come round again, so a folder left by an earlier run is emptied before use.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string path(const char* name) const { return (dir_ / name).string(); }
  void write(const std::string& p, std::string_view bytes) const {
    // Binary mode keeps the CR and LF bytes as given. The stream is a temporary, so it is closed,
    // and its bytes are in the file, when the statement ends.
    std::ofstream(p, std::ios::binary) << bytes;
  }
  std::string read(const std::string& p) const {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // Loads `bytes` into t; returns the error code (0 when it loaded).
  template <class Table>
  int consult(Table& t, std::string_view bytes) {
    // The name is the same for each call, so a second consult in one test replaces the first text.
    const std::string p = path("in.cfg");
    write(p, bytes);
    try {
      consult_fact_file(t, p);
    } catch (const kq::RunError& e) {
      return e.code();
    }
    return 0;
  }
  std::filesystem::path dir_;
};

TEST(FactTableOps, KindsKeepOrderAndOperationsWork) {
  Settings t;
  EXPECT_FALSE(t.has<imp_nonstop_flag>());
  t.add(repfield{"b"});
  t.add(repfield{"c"});
  t.add_front(repfield{"a"});
  t.add(imp_nonstop_flag{});
  t.add(multifield{1, "x"});
  t.add(repfield{"b"});
  // Four repfields in the order a, b, c, b, one flag and one multifield.
  EXPECT_EQ(t.size(), 6u);
  EXPECT_TRUE(t.has<imp_nonstop_flag>());
  EXPECT_EQ(t.first<repfield>()->name, "a");
  EXPECT_EQ(t.first<multifield>([](const multifield& m) { return m.n == 1; })->name, "x");
  EXPECT_FALSE(t.first<multifield>([](const multifield& m) { return m.n == 2; }));

  EXPECT_TRUE(t.remove_first(repfield{"b"}));  // the first "b" only
  EXPECT_FALSE(t.remove_first(repfield{"zz"}));
  std::vector<std::string> names;
  for (const auto& f : t.all<repfield>()) names.push_back(f.name);
  EXPECT_EQ(names, (std::vector<std::string>{"a", "c", "b"}));
  EXPECT_TRUE(t.remove_first<repfield>([](const repfield& f) { return f.name == "c"; }));
  EXPECT_EQ(t.count<repfield>(), 2u);

  t.remove_all<repfield>();
  EXPECT_EQ(t.count<repfield>(), 0u);
  EXPECT_FALSE(t.first<repfield>());
  EXPECT_EQ(t.size(), 2u);
}

// A kind's version moves with every change of its facts, by any way in,
// and never comes back to one already seen; a copy starts with the
// versions of what it copied.
TEST_F(FactFile, VersionsMoveWithEveryChangeOfTheirKind) {
  Settings t;
  // The versions met so far. The checks ask only that a new one is not among them, not that it is
  // larger or by how much.
  std::vector<std::uint64_t> seen{t.version<repfield>()};
  auto moved = [&](const char* how) {
    const std::uint64_t v = t.version<repfield>();
    EXPECT_EQ(std::count(seen.begin(), seen.end(), v), 0) << how;
    seen.push_back(v);
  };
  // Taken before any change, to show that work on repfield leaves the version of another kind
  // alone.
  const std::uint64_t flags = t.version<imp_nonstop_flag>();
  t.add(repfield{"a"});
  moved("add");
  t.add_front(repfield{"b"});
  moved("add_front");
  t.remove_first(repfield{"a"});
  moved("remove_first");
  t.remove_all<repfield>();
  moved("remove_all");
  EXPECT_EQ(t.version<imp_nonstop_flag>(), flags) << "another kind's change";
  EXPECT_EQ(consult(t, "repfield(\"c\")\n"), 0);
  moved("consult");
  t.clear();
  moved("clear");
  // The table never held an imp_nonstop_flag, yet clear moves that kind's version too.
  EXPECT_NE(t.version<imp_nonstop_flag>(), flags);

  Settings other;
  other.add(repfield{"d"});
  Settings copy = other;
  EXPECT_EQ(copy.version<repfield>(), other.version<repfield>());
  t = other;
  EXPECT_EQ(t.version<repfield>(), other.version<repfield>());
  // The version t has just taken over counts as seen. The check after the move then fails if t,
  // now moved from, still shows the version of facts it gave away.
  seen.push_back(other.version<repfield>());
  Settings taken = std::move(t);
  EXPECT_EQ(taken.version<repfield>(), other.version<repfield>());
  moved("moved from");
  t = std::move(copy);
  // A moved-from table can be assigned to again and takes the version of what it receives.
  EXPECT_EQ(t.version<repfield>(), other.version<repfield>());
}

TEST_F(FactFile, SaveWritesKindsInDeclarationOrderWithCrLf) {
  Settings t;
  // The facts are added in the reverse of the declaration order, so the expected text can only
  // come from sorting by kind. Within repfield, add_front puts its fact before "b".
  t.add(imp_nonstop_flag{});
  t.add(multifield{-1, "x y"});
  t.add(repfield{"b"});
  t.add_front(repfield{"a\"\\\n"});
  const std::string p = path("kq.cfg");
  save_fact_file(t, p);
  EXPECT_EQ(read(p),
            "repfield(\"a\\\"\\\\\\n\")\r\nrepfield(\"b\")\r\nmultifield(-1,\"x y\")\r\n"
            "imp_nonstop_flag\r\n");

  Settings back;
  consult_fact_file(back, p);
  EXPECT_EQ(back.all<repfield>(), t.all<repfield>());
  EXPECT_EQ(back.all<multifield>(), t.all<multifield>());
  EXPECT_TRUE(back.has<imp_nonstop_flag>());
}

TEST_F(FactFile, EveryValueTypeRoundTripsThroughAFile) {
  FactTable<All, Pair> t;
  All a;
  a.c = '\n';
  a.i32 = std::numeric_limits<std::int32_t>::min();
  a.r = std::numeric_limits<double>::infinity();
  // A raw CR or LF in the file would end the fact's line, so this string reads back only if both
  // are written as escapes.
  a.s = "line\r\nbreak\t\xE9";
  a.bin = Binary{};
  a.ref = Ref{0x10000};
  a.ints = {-7};
  a.nested = {{"\""}};
  a.color = Color::blue;
  a.tree = Tree{Node{"x", {Leaf{-1}}}};
  t.add(a);
  t.add(All{});
  const std::string p = path("all.fct");
  save_fact_file(t, p);
  FactTable<All, Pair> back;
  consult_fact_file(back, p);  // nothing the writer writes stops a load
  ASSERT_EQ(back.count<All>(), 2u);
  EXPECT_EQ(back.all<All>()[0], a);
  EXPECT_EQ(back.all<All>()[1], All{});
}

TEST_F(FactFile, ConsultAppendsAndIgnoresTextAfterAFact) {
  Settings t;
  t.add(repfield{"old"});
  // The text after the first closing parenthesis is skipped up to the line end. The third fact has
  // blanks around its fields, and the last line has no line end.
  ASSERT_EQ(consult(t, "repfield(\"a\") and more\r\n  repfield(\"b\")\nmultifield( 1 , \"m\" )\r\n"
                       "imp_nonstop_flag\nrepfield(\"last\")"),
            0);
  std::vector<std::string> names;
  for (const auto& f : t.all<repfield>()) names.push_back(f.name);
  // The fact added before the load stays in front, since a load appends and does not replace.
  EXPECT_EQ(names, (std::vector<std::string>{"old", "a", "b", "last"}));
  EXPECT_EQ(t.first<multifield>()->name, "m");
  EXPECT_TRUE(t.has<imp_nonstop_flag>());
  Settings empty;
  EXPECT_EQ(consult(empty, ""), 0);
  EXPECT_EQ(empty.size(), 0u);
}

// A person's editor leaves blank lines (empty, or blanks and tabs only)
// anywhere; they hold no fact.
TEST_F(FactFile, BlankLinesAreReadAsNothing) {
  const char* texts[] = {
      "repfield(\"a\")\r\n\r\nrepfield(\"b\")\r\n",
      "\r\nrepfield(\"a\")\r\n   \r\nrepfield(\"b\")\r\n\r\n",
      "repfield(\"a\")\n \t \nrepfield(\"b\")\n\t\n",
      "repfield(\"a\")\r\n\r\n\r\nrepfield(\"b\")\r\n  ",
  };
  for (const char* text : texts) {
    Settings t;
    EXPECT_EQ(consult(t, text), 0) << text;
    ASSERT_EQ(t.count<repfield>(), 2u) << text;
    EXPECT_EQ(t.all<repfield>()[1].name, "b") << text;
    EXPECT_EQ(t.size(), 2u) << text;
  }
  // The line numbers of an error still count the blank lines.
  Settings t;
  try {
    consult_fact_text(t, "repfield(\"a\")\r\n\r\n \r\nrepfield(1)\r\n", "b.cfg");
    FAIL() << "no error";
  } catch (const kq::RunError& e) {
    EXPECT_EQ(e.code(), 1403);
    EXPECT_EQ(e.detail(), "b.cfg:4");
  }
}

TEST_F(FactFile, ABadLineStopsTheLoadAndKeepsTheLinesBefore) {
  struct Case {
    const char* text;
    int code;
    std::size_t loaded;
  };
  const Case cases[] = {
      {"repfield(\"a\")\r\n\trepfield(\"b\")\r\n", 1407, 1},    // begins with a tab
      {"repfield(\"a\")\r\n\r\n  \r\nnofact(1)\r\n", 1407, 1},  // a blank line before a bad one
      {"\r\n\r\nrepfield(1)\r\n", 1403, 0},                     // counted from the file's first line
      {"imp_nonstop_flag \r\n", 1407, 0},                       // blank after a bare name
      {"repfield (\"a\")\r\n", 1407, 0},                        // blank before "("
      {"repfield(\t\"a\")\r\n", 1403, 0},                       // tab before a string
      {"repfield(\"a\")\nmultifield(1)\nrepfield(\"c\")\n", 1409, 1},
      {"repfield(\"a\")\nrepfield(\"b\")\nmultifield(x,\"c\")\n", 1401, 2},
      {"% comment\n", 1407, 0},
  };
  for (const auto& c : cases) {
    Settings t;
    EXPECT_EQ(consult(t, c.text), c.code) << c.text;
    EXPECT_EQ(t.size(), c.loaded) << c.text;
  }
  Settings t;
  try {
    // The lambda runs while the arguments are evaluated, so the file is there before the load
    // begins.
    consult_fact_file(t, [&] {
      write(path("bad.cfg"), "repfield(\"a\")\nrepfield(\"b\")\nrepfield(1)\n");
      return path("bad.cfg");
    }());
    FAIL() << "no error";
  } catch (const kq::RunError& e) {
    EXPECT_EQ(e.code(), 1403);
    // The path handed in has the temporary folder before the name, so only its end and the line
    // number are looked for.
    EXPECT_NE(e.detail().find("bad.cfg:3"), std::string::npos) << e.detail();
  }
}

TEST_F(FactFile, FileErrors) {
  Settings t;
  try {
    consult_fact_file(t, path("missing.cfg"));
    FAIL() << "no error";
  } catch (const kq::RunError& e) {
    // The code is 7000 plus the errno value; ENOENT is 2 on Linux, which makes 7002. Saving into a
    // folder that does not exist gives the same code below.
    EXPECT_EQ(e.code(), 7000 + ENOENT);
  }
  try {
    save_fact_file(t, path("no/such/folder.cfg"));
    FAIL() << "no error";
  } catch (const kq::RunError& e) {
    EXPECT_EQ(e.code(), 7000 + ENOENT);
  }
}

// A save that fails while writing leaves the old file as it was and no
// temporary file behind. The failure comes from a file-size limit, which
// holds for every user.
TEST_F(FactFile, FailedSaveKeepsTheOldFile) {
  const std::string p = path("screen.cfg");
  Settings small;
  small.add(repfield{"old"});
  save_fact_file(small, p);
  const std::string old = read(p);

  Settings big;
  // Each line is 10 bytes up to the opening quote, 100 letters, 2 closing bytes and CR LF, 114 in
  // all. A hundred of them make 11400 bytes, well over the limit of 1000 set below.
  for (int i = 0; i < 100; ++i) big.add(repfield{std::string(100, 'x')});
  struct rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // By default SIGXFSZ ends the process. With the signal ignored, the write past the limit fails
  // with EFBIG, which the save can report.
  auto* old_handler = signal(SIGXFSZ, SIG_IGN);
  struct rlimit limited = saved;
  // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
  // again without special rights.
  limited.rlim_cur = 1000;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  int code = 0;
  try {
    save_fact_file(big, p);
  } catch (const kq::RunError& e) {
    code = e.code();
  }
  // The limit holds for the whole process, so it is lifted before the checks, whose own output
  // might go to a file. This is why the code is only stored above.
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, old_handler);

  EXPECT_EQ(code, 7000 + EFBIG);
  EXPECT_EQ(read(p), old);
  // The one file expected is screen.cfg; a temporary file left behind would make it two.
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir_)) ++files;
  EXPECT_EQ(files, 1u);

  save_fact_file(big, p);  // and without the limit it replaces the file
  Settings back;
  consult_fact_file(back, p);
  EXPECT_EQ(back.count<repfield>(), 100u);
}

}  // namespace
