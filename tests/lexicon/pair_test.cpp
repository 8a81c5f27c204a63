// The dictionary pair saved so that a kill at any moment leaves the old
// pair or the new pair whole, and no temporary files once the next start
// has settled it.
#include "lexicon/pair.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <thread>

#include "../support/temp_dir.h"
#include "context/context.h"
#include "lexicon/store.h"
#include "platform/termdb/engine.h"

namespace kq::lexicon {
namespace {

namespace fsys = std::filesystem;

// A dictionary held in memory, its two databases of the dictionary's kinds
// (the parts file the chain "parts", the forms file the chain "anoms" and
// the three trees), the first term of each chain the number of its save,
// with enough terms that a save takes a while.
struct Pair {
  termdb::Engine db;
  Context ctx;
  Pair() {
    ctx.db = &db;
    db.db_create(db_selector::cdba, "fdic.prt", db_place::in_memory);
    db.db_create(db_selector::tdba, "fdic.dic", db_place::in_memory);
    for (const char* tree : {kNdic, kAndic1, kAndic2})
      db.bt_close(db.bt_create(db_selector::tdba, tree, 20, 4, true));
    for (db_selector s : {db_selector::cdba, db_selector::tdba}) {
      db.chain_insertz(s, chain_of(s), "0");
      for (int i = 0; i < 3000; ++i) db.chain_insertz(s, chain_of(s), std::string(40, 'a' + i % 26));
    }
  }
  static const char* chain_of(db_selector s) {
    return s == db_selector::cdba ? kPartsChain : kAnomsChain;
  }
  void stamp(int n) {
    for (db_selector s : {db_selector::cdba, db_selector::tdba})
      db.term_replace(s, *db.chain_first(s, chain_of(s)), std::to_string(n));
  }
};

// The pair saved as number 1 in a folder (the dictionary in use) and as
// number 2 in another (the files a later save lays down beside it).
struct SavedTwice {
  test::TempDir dir, other;
  const std::string parts = dir.file("fdic.prt"), forms = dir.file("fdic.dic");
  Pair p;
  SavedTwice() {
    p.stamp(1);
    save_pair(p.ctx, parts, forms);
    p.stamp(2);
    save_pair(p.ctx, other.file("fdic.prt"), other.file("fdic.dic"));
  }
};

// The save number a file of the pair holds.
std::string stamp_of(const std::string& file) {
  termdb::Engine db;
  db.db_open_read_only(db_selector::tmp, file);
  auto first = db.chain_first(db_selector::tmp, kPartsChain);
  if (!first) first = db.chain_first(db_selector::tmp, kAnomsChain);
  const std::string s = first ? db.ref_term(db_selector::tmp, *first) : std::string("none");
  db.db_close(db_selector::tmp);
  return s;
}

std::set<std::string> names_in(const std::string& dir) {
  std::set<std::string> out;
  for (const auto& e : fsys::directory_iterator(dir)) out.insert(e.path().filename().string());
  return out;
}

const std::set<std::string> kJustThePair{"fdic.dic", "fdic.prt"};

// Runs `child` in a forked process and waits for it; true when it was
// killed by SIGKILL.
template <class F>
bool killed_in_child(F&& child) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    child();
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

std::string bytes_of(const std::string& f) {
  std::ifstream in(f, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
void put(const std::string& f, const std::string& bytes) {
  std::ofstream(f, std::ios::binary) << bytes;
}

// A term database that is no dictionary file: a knowledge base's tree.
void put_other_kind(const std::string& at) {
  std::remove(at.c_str());
  termdb::Engine db;
  db.db_create(db_selector::tmp, at, db_place::in_file);
  db.bt_close(db.bt_create(db_selector::tmp, "forward", 20, 4, true));
  db.chain_insertz(db_selector::tmp, "stamp", "9");
  db.db_close(db_selector::tmp);
}

// A save killed between its two renames: the new parts beside the old
// forms. The next start finishes it from the forms' new file; when that
// file no longer opens as the forms of the pair, the old pair is put back
// whole and the line says so.
TEST(PairSave, AKillBetweenTheTwoFilesLeavesOnePairAtTheNextStart) {
  struct Case {
    const char* name;
    std::function<void(const std::string&)> spoil;  // the forms' new file, or none
    const char* stamp;                              // of both files after the start
  };
  const Case cases[] = {
      {"the new forms file whole", nullptr, "2"},
      {"the new forms file of another kind", put_other_kind, "1"},
      {"the new forms file cut short",
       [](const std::string& f) { put(f, bytes_of(f).substr(0, bytes_of(f).size() - 4096)); }, "1"},
      {"the new forms file emptied", [](const std::string& f) { put(f, ""); }, "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    const std::string parts = dir.file("fdic.prt"), forms = dir.file("fdic.dic");
    {
      Pair p;
      p.stamp(1);
      save_pair(p.ctx, parts, forms);
    }
    EXPECT_EQ(names_in(dir.dir()), kJustThePair);
    ASSERT_TRUE(killed_in_child([&] {
      Pair p;
      p.stamp(2);
      save_pair(p.ctx, parts, forms, [] { ::raise(SIGKILL); });
    }));
    // Killed between the files: the new parts beside the old forms.
    EXPECT_EQ(stamp_of(parts), "2");
    EXPECT_EQ(stamp_of(forms), "1");
    if (c.spoil) c.spoil(forms + ".kqnew");

    const std::string said = settle_pair(parts, forms);
    EXPECT_EQ(stamp_of(parts), c.stamp);
    EXPECT_EQ(stamp_of(forms), c.stamp);
    std::set<std::string> names = kJustThePair;
    if (c.spoil) {
      EXPECT_NE(said.find("set aside as fdic.prt.kqnew.bad, fdic.dic.kqnew.bad. The dictionary is "
                          "kept as it was."),
                std::string::npos)
          << said;
      names.insert({"fdic.prt.kqnew.bad", "fdic.dic.kqnew.bad"});
    } else {
      EXPECT_EQ(said, "");
    }
    EXPECT_EQ(names_in(dir.dir()), names);
    EXPECT_EQ(settle_pair(parts, forms), "");
    EXPECT_EQ(stamp_of(parts), c.stamp);
  }
}

TEST(PairSave, KillsAtAnyMomentLeaveTheOldPairOrTheNewOneWhole) {
  test::TempDir dir;
  const std::string parts = dir.file("fdic.prt"), forms = dir.file("fdic.dic");
  {
    Pair p;
    save_pair(p.ctx, parts, forms);
  }
  // How long a save takes here, to spread the kills over it.
  const auto t0 = std::chrono::steady_clock::now();
  {
    Pair p;
    save_pair(p.ctx, parts, forms);
  }
  const auto save_us =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0)
          .count();
  std::mt19937 rnd(51);
  int killed = 0;
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    const pid_t pid = ::fork();
    if (pid == 0) {
      Pair p;
      for (int n = 1;; ++n) {
        p.stamp(n);
        save_pair(p.ctx, parts, forms);
      }
    }
    const auto delay = std::uniform_int_distribution<long>(0, 3 * save_us + 1000)(rnd);
    std::this_thread::sleep_for(std::chrono::microseconds(delay));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    killed += WIFSIGNALED(status);

    settle_pair(parts, forms);  // what the next start does first
    EXPECT_EQ(stamp_of(parts), stamp_of(forms));
    EXPECT_EQ(names_in(dir.dir()), kJustThePair);
  }
  EXPECT_EQ(killed, 40);
}

// The mark says the new pair is whole, but a new file does not open as a
// term database (cut short, empty, a page overwritten): the old pair is
// kept, the new files are set aside as NAME.bad, and the line says so.
// Killed after the first rename, the parts file is new already, the old
// one kept as fdic.prt.kqold: the new one is set aside and the old one put
// back.
TEST(PairSave, ANewPairThatDoesNotOpenIsSetAside) {
  struct Case {
    const char* name;
    std::function<std::string(const std::string&)> damage;  // of the forms' new file
    bool parts_renamed;
  };
  const Case cases[] = {
      {"cut short", [](const std::string& b) { return b.substr(0, b.size() - 3000); }, false},
      {"empty", [](const std::string&) { return std::string(); }, false},
      {"a page overwritten",
       [](std::string b) {
         for (std::size_t i = 0; i < 4096; ++i) b[8 * 4096 + i] = static_cast<char>(0xff ^ (i * 7));
         return b;
       },
       false},
      {"cut short after the parts' rename",
       [](const std::string& b) { return b.substr(0, b.size() - 100); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SavedTwice saved;
    const test::TempDir &dir = saved.dir, &other = saved.other;
    const std::string &parts = saved.parts, &forms = saved.forms;
    const std::string old_parts = bytes_of(parts), old_forms = bytes_of(forms);
    if (c.parts_renamed) fsys::rename(parts, parts + ".kqold");
    put(c.parts_renamed ? parts : parts + ".kqnew", bytes_of(other.file("fdic.prt")));
    const std::string new_forms = c.damage(bytes_of(other.file("fdic.dic")));
    put(forms + ".kqnew", new_forms);
    put(forms + ".kqpair", "");

    const std::string said = settle_pair(parts, forms);
    EXPECT_NE(said.find("fdic.prt.kqnew.bad, fdic.dic.kqnew.bad. The dictionary is kept as it was."),
              std::string::npos)
        << said;
    EXPECT_TRUE(bytes_of(parts) == old_parts);
    EXPECT_EQ(bytes_of(forms), old_forms);
    EXPECT_EQ(bytes_of(forms + ".kqnew.bad"), new_forms);
    std::set<std::string> names = kJustThePair;
    names.insert({"fdic.dic.kqnew.bad", "fdic.prt.kqnew.bad"});
    EXPECT_EQ(names_in(dir.dir()), names);
    // Settled: the next start finds nothing more to do.
    EXPECT_EQ(settle_pair(parts, forms), "");
    EXPECT_EQ(bytes_of(forms), old_forms);
  }
}

// The mark says the new pair is whole, but the new files are not a pair
// of the dictionary's two kinds: a file of another kind (a knowledge base),
// the two swapped, a term database without tables, a folder. The old pair
// is kept and the new files are set aside, as for a damaged one.
TEST(PairSave, ANewPairOfAnotherKindIsSetAside) {
  enum Src { good_parts, good_forms, other_kind, other_kind_log, no_tables, folder, kept, renamed };
  struct Case {
    const char* name;
    Src parts, forms;  // what stands as PARTS.kqnew, FORMS.kqnew (kept: the new parts,
                       // PARTS a second time as PARTS.kqold; renamed: the new
                       // parts over PARTS, the old one kept as PARTS.kqold)
  };
  const Case cases[] = {
      {"a knowledge base as the new forms", good_parts, other_kind},
      {"a knowledge base as the new parts", other_kind, good_forms},
      {"the two new files swapped", good_forms, good_parts},
      {"a new forms file without tables", good_parts, no_tables},
      {"a new parts file without tables", no_tables, good_forms},
      {"a folder as the new forms", good_parts, folder},
      {"the old parts kept, the forms' new file of another kind", kept, other_kind},
      {"the parts renamed, the forms' new file of another kind", renamed, other_kind},
      {"a knowledge base with a log as the new forms", good_parts, other_kind_log},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SavedTwice saved;
    const test::TempDir &dir = saved.dir, &other = saved.other;
    const std::string &parts = saved.parts, &forms = saved.forms;
    const std::string old_parts = bytes_of(parts), old_forms = bytes_of(forms);
    const auto lay = [&](Src src, const std::string& at) {
      switch (src) {
        case good_parts: put(at, bytes_of(other.file("fdic.prt"))); break;
        case good_forms: put(at, bytes_of(other.file("fdic.dic"))); break;
        case other_kind:
        case other_kind_log:
        case no_tables: {
          termdb::Engine db;
          db.db_create(db_selector::tmp, at, db_place::in_file);
          if (src == other_kind || src == other_kind_log) {
            db.bt_close(db.bt_create(db_selector::tmp, "forward", 20, 4, true));
            db.chain_insertz(db_selector::tmp, "stamp", "9");
          }
          db.db_close(db_selector::tmp);
          if (src == other_kind_log) put(at + "-wal", std::string(4096, 'w'));
          break;
        }
        case folder: fsys::create_directories(at + "/x"); break;
        case kept:
          put(at, bytes_of(other.file("fdic.prt")));
          fsys::create_hard_link(parts, parts + ".kqold");
          break;
        case renamed:
          fsys::rename(parts, parts + ".kqold");
          put(parts, bytes_of(other.file("fdic.prt")));
          break;
      }
    };
    lay(c.parts, parts + ".kqnew");
    lay(c.forms, forms + ".kqnew");
    put(forms + ".kqpair", "");

    const std::string said = settle_pair(parts, forms);
    EXPECT_NE(said.find("The dictionary is kept as it was."), std::string::npos) << said;
    EXPECT_TRUE(bytes_of(parts) == old_parts);
    EXPECT_TRUE(bytes_of(forms) == old_forms);
    EXPECT_EQ(stamp_of(forms), "1");
    std::set<std::string> names = kJustThePair;
    for (const auto& [src, name] : {std::pair{c.parts, "fdic.prt"}, std::pair{c.forms, "fdic.dic"}}) {
      // A renamed parts file is set aside as the new one.
      const std::string bad = std::string(name) + ".kqnew.bad";
      names.insert(bad);
      EXPECT_NE(said.find(bad), std::string::npos) << said;
      if (src == other_kind_log) {  // the log goes with its file
        names.insert(bad + "-wal");
        EXPECT_EQ(bytes_of(dir.file(bad + "-wal")), std::string(4096, 'w'));
      }
    }
    EXPECT_EQ(names_in(dir.dir()), names);
    EXPECT_EQ(settle_pair(parts, forms), "");
    EXPECT_TRUE(bytes_of(forms) == old_forms);
  }
}

// A mark without new files (both renamed before the kill): the pair is
// left as it is and the mark goes.
TEST(PairSave, AMarkWithoutNewFilesLeavesThePair) {
  test::TempDir dir;
  const std::string parts = dir.file("fdic.prt"), forms = dir.file("fdic.dic");
  Pair p;
  p.stamp(3);
  save_pair(p.ctx, parts, forms);
  put(forms + ".kqpair", "");
  EXPECT_EQ(settle_pair(parts, forms), "");
  EXPECT_EQ(stamp_of(parts), "3");
  EXPECT_EQ(stamp_of(forms), "3");
  EXPECT_EQ(names_in(dir.dir()), kJustThePair);
}

// The parts file renamed already and its old one gone (no fdic.prt.kqold):
// the old pair cannot stand again, so the new parts file is set aside with
// the forms' new one, no mixed pair is left to open, and the line says so.
TEST(PairSave, AMarkWhoseOldPartsFileIsGoneLeavesNoMixedPair) {
  SavedTwice saved;
  const std::string &parts = saved.parts, &forms = saved.forms;
  const std::string old_forms = bytes_of(forms), new_parts = bytes_of(saved.other.file("fdic.prt"));
  put(parts, new_parts);
  put_other_kind(forms + ".kqnew");
  put(forms + ".kqpair", "");

  const std::string said = settle_pair(parts, forms);
  EXPECT_EQ(said.find("kept as it was"), std::string::npos) << said;
  EXPECT_NE(said.find("fdic.prt.kqnew.bad, fdic.dic.kqnew.bad. The old dictionary parts file was "
                      "replaced already: there is no whole pair."),
            std::string::npos)
      << said;
  EXPECT_FALSE(fsys::exists(parts));
  EXPECT_TRUE(bytes_of(parts + ".kqnew.bad") == new_parts);
  EXPECT_TRUE(bytes_of(forms) == old_forms);
  EXPECT_EQ(names_in(saved.dir.dir()),
            (std::set<std::string>{"fdic.dic", "fdic.prt.kqnew.bad", "fdic.dic.kqnew.bad"}));
}

TEST(PairSave, ASaveThatFailsLeavesTheOldPair) {
  test::TempDir dir;
  const std::string parts = dir.file("fdic.prt"), forms = dir.file("fdic.dic");
  Pair p;
  p.stamp(1);
  save_pair(p.ctx, parts, forms);
  p.stamp(2);
  // The forms' new file cannot be made: a folder stands in its place.
  fsys::create_directory(forms + ".kqnew.kqcopy");
  fsys::create_directory(forms + ".kqnew.kqcopy/x");
  EXPECT_THROW(save_pair(p.ctx, parts, forms), RunError);
  fsys::remove_all(forms + ".kqnew.kqcopy");
  EXPECT_EQ(stamp_of(parts), "1");
  EXPECT_EQ(stamp_of(forms), "1");
  EXPECT_EQ(names_in(dir.dir()), kJustThePair);
}

}  // namespace
}  // namespace kq::lexicon
