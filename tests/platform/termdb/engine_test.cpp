// Contract tests of the term database engine, run against a file database
// and a memory database alike.

#include "platform/termdb/engine.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>

#include "../../support/chain_ends.h"
#include "../../support/errors.h"
#include "../../support/temp_dir.h"

namespace kq::termdb {
namespace {

namespace fs = std::filesystem;
using enum kq::db_selector;

// Writes an entry as "key/ref", or "-" for none, the form in which Step::current states the
// expected cursor.
std::string show(const std::optional<Entry>& e) {
  return e ? e->key + "/" + std::to_string(e->ref.id) : "-";
}

// Zero can stand for "no reference" because reference 0 is never valid;
// DeletedReferenceRaisesACatchableError checks that.
std::uint32_t id_of(const std::optional<Ref>& r) { return r ? r->id : 0; }

using test_support::error_of;

using kq::test::TempDir;

// The terms of a chain in order, read by chain_terms.
std::vector<std::string> terms_of_chain(Engine& db, std::string_view chain) {
  std::vector<std::string> out;
  db.chain_terms(kb, chain, [&](Ref, const std::string& t) {
    out.push_back(t);
    // Returning false asks the walk to go on; true would stop it.
    return false;
  });
  return out;
}

// Runs `sql` on a closed database file with SQLite itself, as damage
// would leave it (SQLite's own check still finds the file sound).
void edit_file(const std::string& f, const std::string& sql) {
  sqlite3* h = nullptr;
  // The assertion leaves only this helper, so a failed open still lets the calling test run on,
  // though marked as failed. No Engine may hold the file while it is edited.
  ASSERT_EQ(sqlite3_open(f.c_str(), &h), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(h, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(h);
  sqlite3_close(h);
}

// The member order matters: name needs dir, and db is destroyed first, so the database is closed
// before its folder goes away. The tests run once for each place and find an empty database open
// under kb.
class TermDb : public ::testing::TestWithParam<db_place> {
 protected:
  void SetUp() override { db.db_create(kb, name, GetParam()); }

  TempDir dir;
  std::string name = dir.file("test.kbo");
  Engine db;
};

INSTANTIATE_TEST_SUITE_P(Places, TermDb,
                         ::testing::Values(db_place::in_file, db_place::in_memory),
                         [](const auto& info) {
                           return std::string(facts::enum_name(info.param));
                         });

// ---- Cursor rules -----------------------------------------------------------

enum class Op { open, first, last, next, prev, search, search_ref, insert, del, commit };

// One move and what must hold after it. The defaults suit steps without a key or a result: handle
// 0, no reference wanted, and a cursor that stands on nothing.
struct Step {
  Op op;
  int handle = 0;  // which of two handles on the tree
  std::string key = {};
  std::uint32_t ref = 0;
  std::uint32_t want = 0;     // ref the step gives (0: none / false); for search_ref 1 = true
  std::string current = "-";  // key_current afterwards
};

// Each case starts from a freshly built tree, so a case does not depend on the one before it.
struct CursorCase {
  const char* name;
  std::vector<Step> steps;
};

// The tree holds (b,1) (b,3) (d,2) (f,5): duplicates allowed, key length 4.
const CursorCase kCursorCases[] = {
    {"not placed after open; next goes to first",
     {{Op::open}, {Op::next, 0, "", 0, 1, "b/1"}}},
    {"prev from not placed goes to last", {{Op::prev, 0, "", 0, 5, "f/5"}}},
    {"next past the end is behind; prev from behind goes to last",
     {{Op::last, 0, "", 0, 5, "f/5"},
      {Op::next, 0, "", 0, 0, "-"},
      {Op::next, 0, "", 0, 0, "-"},
      {Op::prev, 0, "", 0, 5, "f/5"}}},
    {"prev before the first is not placed; next goes to first",
     {{Op::first, 0, "", 0, 1, "b/1"},
      {Op::prev, 0, "", 0, 0, "-"},
      {Op::next, 0, "", 0, 1, "b/1"}}},
    {"full walk forward then back",
     {{Op::next, 0, "", 0, 1, "b/1"},
      {Op::next, 0, "", 0, 3, "b/3"},
      {Op::next, 0, "", 0, 2, "d/2"},
      {Op::next, 0, "", 0, 5, "f/5"},
      {Op::next, 0, "", 0, 0, "-"},
      {Op::prev, 0, "", 0, 5, "f/5"},
      {Op::prev, 0, "", 0, 2, "d/2"},
      {Op::prev, 0, "", 0, 3, "b/3"},
      {Op::prev, 0, "", 0, 1, "b/1"},
      {Op::prev, 0, "", 0, 0, "-"}}},
    {"direction changes and commits mid-walk keep the place",
     {{Op::first, 0, "", 0, 1, "b/1"},
      {Op::next, 0, "", 0, 3, "b/3"},
      {Op::next, 0, "", 0, 2, "d/2"},
      {Op::prev, 0, "", 0, 3, "b/3"},
      {Op::commit},
      {Op::next, 0, "", 0, 2, "d/2"},
      {Op::last, 0, "", 0, 5, "f/5"},
      {Op::prev, 0, "", 0, 2, "d/2"},
      {Op::next, 0, "", 0, 5, "f/5"}}},
    {"a failed search lands on the next greater key",
     {{Op::search, 0, "c", 0, 0, "d/2"},
      {Op::search, 0, "a", 0, 0, "b/1"},
      {Op::search, 0, "bb", 0, 0, "d/2"},
      {Op::next, 0, "", 0, 5, "f/5"}}},
    {"a failed search past every key is behind the last",
     {{Op::search, 0, "g", 0, 0, "-"}, {Op::prev, 0, "", 0, 5, "f/5"}}},
    {"a search finds the lowest reference of equal keys",
     {{Op::search, 0, "b", 0, 1, "b/1"}, {Op::next, 0, "", 0, 3, "b/3"}}},
    {"a search is cut to the key length",
     {{Op::search, 0, "dxxxx", 0, 0, "f/5"}, {Op::search, 0, std::string("b\0", 2), 0, 0, "d/2"}}},
    {"a search with a reference places on exactly that pair",
     {{Op::search_ref, 0, "b", 3, 1, "b/3"},
      {Op::prev, 0, "", 0, 1, "b/1"},
      {Op::search_ref, 0, "b", 2, 0, "b/3"},
      {Op::search_ref, 0, "f", 6, 0, "-"},
      {Op::prev, 0, "", 0, 5, "f/5"}}},
    {"insert leaves the cursor not placed",
     {{Op::search, 0, "d", 0, 2, "d/2"},
      {Op::insert, 0, "c", 9},
      {Op::next, 0, "", 0, 1, "b/1"},
      {Op::search, 0, "c", 0, 9, "c/9"}}},
    {"delete leaves the cursor not placed",
     {{Op::search, 0, "d", 0, 2, "d/2"},
      {Op::del, 0, "b", 1, 1, "-"},
      {Op::next, 0, "", 0, 3, "b/3"}}},
    {"deleting an absent entry leaves the cursor",
     {{Op::search, 0, "d", 0, 2, "d/2"}, {Op::del, 0, "b", 2, 0, "d/2"}}},
    {"two handles have their own cursors",
     {{Op::first, 0, "", 0, 1, "b/1"},
      {Op::last, 1, "", 0, 5, "f/5"},
      {Op::next, 0, "", 0, 3, "b/3"},
      {Op::prev, 1, "", 0, 2, "d/2"},
      {Op::next, 0, "", 0, 2, "d/2"}}},
    {"a change through one handle unplaces every handle on the tree",
     {{Op::first, 0, "", 0, 1, "b/1"},
      {Op::last, 1, "", 0, 5, "f/5"},
      {Op::del, 1, "d", 2, 1, "-"},
      {Op::next, 0, "", 0, 1, "b/1"},
      {Op::insert, 1, "a", 7},
      {Op::prev, 0, "", 0, 5, "f/5"}}},
};

// GoogleTest finds this by its name and prints the case's name instead of its raw bytes.
void PrintTo(const CursorCase& c, std::ostream* os) { *os << c.name; }

// Every case also runs with the tree's rows kept in memory.
class CursorRules
    : public ::testing::TestWithParam<std::tuple<db_place, CursorCase, bool>> {};

// Runs one row of the table. It builds the tree, replays the steps through either handle, and
// after a step compares both the value returned and the entry the cursor stands on.
TEST_P(CursorRules, Case) {
  auto [place, c, rows_in_memory] = GetParam();
  TempDir dir;
  Engine db;
  db.db_create(kb, dir.file("c.kbo"), place);
  btree_sel h[2] = {db.bt_create(kb, "t", 4, 4, true), 0};
  // Switched on before the insertions, so the rows kept in memory have to follow the changes and
  // not just copy a finished tree.
  if (rows_in_memory) db.bt_keep_in_memory(h[0]);
  // Inserted out of order, with (b,3) before (b,1), so that the order seen by the steps must come
  // from the tree.
  for (auto [k, r] : {std::pair{"d", 2u}, {"b", 3u}, {"f", 5u}, {"b", 1u}}) db.key_insert(h[0], k, Ref{r});
  // The second handle opens after the last insertion, so both handles start with no place.
  h[1] = db.bt_open(kb, "t");

  for (std::size_t i = 0; i < c.steps.size(); ++i) {
    const Step& s = c.steps[i];
    SCOPED_TRACE("step " + std::to_string(i + 1));
    btree_sel bt = h[s.handle];
    std::uint32_t got = 0;
    switch (s.op) {
      case Op::open:
        // Only handle 0 is opened anew; a new handle starts without a place.
        db.bt_close(h[0]);
        h[0] = db.bt_open(kb, "t");
        break;
      case Op::first: got = id_of(db.key_first(bt)); break;
      case Op::last: got = id_of(db.key_last(bt)); break;
      case Op::next: got = id_of(db.key_next(bt)); break;
      case Op::prev: got = id_of(db.key_prev(bt)); break;
      // The key is cut to 4 bytes first. "dxxxx" becomes "dxxx", which sorts after "d", so the
      // failed search lands on f/5.
      case Op::search: got = id_of(db.key_search(bt, s.key)); break;
      case Op::search_ref: got = db.key_search(bt, s.key, Ref{s.ref}) ? 1 : 0; break;
      case Op::insert: db.key_insert(bt, s.key, Ref{s.ref}); break;
      case Op::del: got = db.key_delete(bt, s.key, Ref{s.ref}) ? 1 : 0; break;
      case Op::commit: db.commit(); break;
    }
    // These three give no result to compare, so a want left in such a step has no effect.
    if (s.op != Op::open && s.op != Op::commit && s.op != Op::insert) {
      EXPECT_EQ(got, s.want);
    }
    // After a commit the cursor is not read here; the step that follows shows whether the place
    // survived.
    if (s.op != Op::commit) {
      // An insertion through handle 1 is checked on handle 0, which shows that the other handle on
      // the tree lost its place as well.
      btree_sel on = s.op == Op::insert ? h[0] : h[s.handle];
      EXPECT_EQ(show(db.key_current(on)), s.current);
      // The entry read in place is the one key_current copies.
      const Entry* at = db.key_at(on);
      // key_at gives a pointer to the entry, null where key_current gives no value; the copy made
      // here lets the two be compared.
      EXPECT_EQ(at ? std::optional<Entry>(*at) : std::nullopt, db.key_current(on));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, CursorRules,
    ::testing::Combine(::testing::Values(db_place::in_file, db_place::in_memory),
                       ::testing::ValuesIn(kCursorCases), ::testing::Bool()),
    [](const auto& info) {
      // The case number is part of the name because case names hold spaces and punctuation, which
      // test names may not.
      return std::string(facts::enum_name(std::get<0>(info.param))) +
             (std::get<2>(info.param) ? "_rows_" : "_") + std::to_string(info.index);
    });

// A tree with its rows in memory answers every move as the table does,
// through random insertions, deletions and moves over keys with shared
// prefixes, high bytes and duplicates, across commits and a reopening.
TEST_P(TermDb, RowsInMemoryMoveAsTheTableDoes) {
  // Two pairs of trees, one that allows duplicates and one that does not. Within a pair both trees
  // get the same operations and differ only in where their rows live.
  btree_sel plain = db.bt_create(kb, "plain", 6, 4, true);
  btree_sel kept = db.bt_create(kb, "kept", 6, 4, true);
  btree_sel plain1 = db.bt_create(kb, "plain1", 6, 4, false);
  btree_sel kept1 = db.bt_create(kb, "kept1", 6, 4, false);
  db.bt_keep_in_memory(kept);
  db.bt_keep_in_memory(kept1);
  // Few letters give many equal keys and shared prefixes. The bytes 0xFF and 0x01 catch a
  // comparison that treats characters as signed.
  const std::string alphabet = std::string("ab ") + '\xff' + '\x01';
  std::uint32_t seed = 12345;
  auto rnd = [&](std::uint32_t n) {
    // A fixed seed and unsigned wrap-around give the same sequence on each run, so a failing step
    // number can be reproduced. The shift drops the low bits, which repeat soonest in such a
    // generator.
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % n;
  };
  auto key = [&] {
    std::string k;
    // Lengths run from 1 to 7 while the trees hold 6 bytes, so some keys are cut.
    for (std::uint32_t i = 0, n = 1 + rnd(7); i < n; ++i) k += alphabet[rnd(5)];
    return k;
  };
  for (int step = 0; step < 4000; ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    std::string k = key();
    Ref r{1 + rnd(4)};
    for (auto [a, b] : {std::pair{plain, kept}, std::pair{plain1, kept1}}) {
      // Drawn once for each pair, so the two pairs may do different things in one step, while the
      // trees within a pair always do the same.
      switch (rnd(9)) {
        case 0:
        case 1: {
          // An insertion may be refused as a duplicate; both trees must then report the same code.
          int ea = error_of([&] { db.key_insert(a, k, r); });
          int eb = error_of([&] { db.key_insert(b, k, r); });
          ASSERT_EQ(ea, eb);
          break;
        }
        case 2: ASSERT_EQ(db.key_delete(a, k, r), db.key_delete(b, k, r)); break;
        case 3: ASSERT_EQ(db.key_search(a, k), db.key_search(b, k)); break;
        case 4: ASSERT_EQ(db.key_search(a, k, r), db.key_search(b, k, r)); break;
        case 5: ASSERT_EQ(db.key_next(a), db.key_next(b)); break;
        case 6: ASSERT_EQ(db.key_prev(a), db.key_prev(b)); break;
        case 7: ASSERT_EQ(db.key_first(a), db.key_first(b)); break;
        case 8: ASSERT_EQ(db.key_last(a), db.key_last(b)); break;
      }
      // Compared after each operation, so a cursor that drifts is caught at the step where it
      // happens and not at some later move.
      ASSERT_EQ(show(db.key_current(a)), show(db.key_current(b)));
    }
    if (step == 2000) {
      // Committed and reopened halfway, so the second half runs on rows that have already been
      // through a commit.
      db.commit();
      db.bt_close(kept);
      kept = db.bt_open(kb, "kept");  // the rows stay with the database
    }
  }
  EXPECT_EQ(db.bt_statistics(plain).no_of_keys, db.bt_statistics(kept).no_of_keys);
}

// A place taken on a tree kept in memory leads back to its entry, across
// blocks of rows, while the tree stands; after a change, from another tree
// or on a tree in the table it leads nowhere and leaves the cursor alone.
TEST_P(TermDb, KeyPlacesLeadBackWhileTheTreeStands) {
  btree_sel kept = db.bt_create(kb, "kept", 8, 4, true);
  btree_sel other = db.bt_create(kb, "other", 8, 4, true);
  btree_sel plain = db.bt_create(kb, "plain", 8, 4, true);
  db.bt_keep_in_memory(kept);
  db.bt_keep_in_memory(other);
  for (std::uint32_t i = 0; i < 300; ++i) {
    // 7919 shares no factor with 300, so the product modulo 300 takes each value from 0 to 299
    // once. The keys k1000 to k1299 are all different but arrive scattered: i = 1 gives k1119.
    std::string k = "k" + std::to_string(1000 + (i * 7919) % 300);
    db.key_insert(kept, k, Ref{i + 1});
    db.key_insert(plain, k, Ref{i + 1});
  }
  db.key_insert(other, "x", Ref{1});
  std::vector<std::pair<KeyPlace, Entry>> places;
  // Walks the whole tree and notes, for each entry, its place and a copy of the entry to compare
  // with later.
  for (auto r = db.key_first(kept); r; r = db.key_next(kept)) {
    auto p = db.key_place(kept);
    ASSERT_TRUE(p);
    places.emplace_back(*p, *db.key_current(kept));
  }
  ASSERT_EQ(places.size(), 300u);
  // The walk ended by stepping past the last entry, and a cursor that stands on nothing has no
  // place to give.
  EXPECT_FALSE(db.key_place(kept)) << "behind the last entry";
  db.key_first(plain);
  EXPECT_FALSE(db.key_place(plain)) << "a tree in the table";
  for (std::size_t i = 0; i < places.size(); i += 37) {
    // The stride of 113 makes the visits jump about: i = 37 gives 4181 % 300 = 281. A place must
    // work without its neighbours having been visited first.
    const auto& [place, entry] = places[(i * 113) % places.size()];
    const Entry* at = db.key_to(kept, place);
    ASSERT_TRUE(at);
    EXPECT_EQ(*at, entry);
    EXPECT_EQ(db.key_current(kept), entry);
    // The moves from there are those from the same entry found by a search.
    ASSERT_TRUE(db.key_search(plain, entry.key, entry.ref));
    EXPECT_EQ(db.key_next(kept), db.key_next(plain));
    // The step forward is undone by the first step back and the second goes one entry further, so
    // both directions are compared around the place. At the last entry the first step back starts
    // from behind the end.
    EXPECT_EQ(db.key_prev(kept), db.key_prev(plain));
    EXPECT_EQ(db.key_prev(kept), db.key_prev(plain));
  }
  db.key_first(other);
  // The place belongs to another tree. It must give null, and the cursor of this tree must stay on
  // "x".
  EXPECT_EQ(db.key_to(other, places[5].first), nullptr);
  EXPECT_EQ(db.key_current(other)->key, "x");
  db.key_search(kept, places[7].second.key);
  // Deletes a different entry from the one whose place is tried below: a change to the tree ends
  // its old places, even those of entries that remain.
  db.key_delete(kept, places[9].second.key, places[9].second.ref);
  // The deletion left the cursor with no place, so it is set again; the check below can then show
  // that a refused place does not move it.
  db.key_search(kept, places[7].second.key);
  EXPECT_EQ(db.key_to(kept, places[7].first), nullptr);
  EXPECT_EQ(db.key_current(kept), places[7].second);
  EXPECT_EQ(db.key_to(kept, KeyPlace{}), nullptr);
}

// Appends to several chains in turn, with deletions and insertions at the
// ends between them: each chain keeps its order and its last term, in the
// transaction and after it is committed and the database opened again.
TEST_P(TermDb, InterleavedAppendsKeepEveryChainsEnd) {
  // A plain model of the chains, changed in step with the database and compared with it at the
  // end.
  std::map<std::string, std::vector<std::string>> want;
  auto terms = [&](const std::string& chain) {
    std::vector<std::string> out;
    db.chain_terms(kb, chain, [&](Ref, const std::string& t) {
      out.push_back(t);
      return false;
    });
    return out;
  };
  auto check = [&] {
    for (auto& [chain, ts] : want) {
      EXPECT_EQ(terms(chain), ts) << chain;
      auto last = db.chain_last(kb, chain);
      // A chain whose terms are gone has no last term, which the model shows as an empty vector.
      ASSERT_EQ(last.has_value(), !ts.empty()) << chain;
      if (last) {
        EXPECT_EQ(db.ref_term(kb, *last), ts.back()) << chain;
      }
    }
  };
  const char* names[] = {"a", "b", "c"};
  for (int i = 0; i < 60; ++i) {
    std::string chain = names[i % 3], term = "t" + std::to_string(i);
    Ref r = db.chain_insertz(kb, chain, term);
    want[chain].push_back(term);
    // First true at i = 6, right after chain "a" got "t6"; the end must move back to the term
    // before it.
    if (i % 7 == 6) {  // the new last term goes again
      db.term_delete(kb, r);
      want[chain].pop_back();
    }
    // True at 10, 21, 32, 43 and 54, and at none of these does the branch above delete a term. The
    // chain therefore holds at least the term just added, and its last may be dereferenced.
    if (i % 11 == 10) {  // a term after the last one
      db.chain_insert_after(kb, *db.chain_last(kb, chain), "x" + term);
      want[chain].push_back("x" + term);
    }
    if (i == 30) {
      // Chain "b" is removed whole and begins again with the append at i = 31; its remembered end
      // must not point at a deleted term.
      db.chain_delete(kb, "b");
      want["b"].clear();
    }
  }
  check();
  db.db_close(kb);
  // After reopening, the ends have to come from what was stored; the append below then relies on
  // them.
  db.db_open(kb, name, GetParam());
  check();
  db.chain_insertz(kb, "a", "end");
  want["a"].push_back("end");
  check();
}

TEST_P(TermDb, VersionsChangeWithWhatTheyStandFor) {
  btree_sel a = db.bt_create(kb, "a", 4, 4, false);
  btree_sel b = db.bt_create(kb, "b", 4, 4, false);
  Ref t = db.chain_insertz(kb, "c", "x");
  // Callers can keep results computed from a tree or from terms as long as these numbers stay
  // equal, so they must change with a real change and with nothing else checked here.
  std::uint64_t va = db.bt_version(a), vb = db.bt_version(b), te = db.term_epoch(kb);
  db.key_insert(a, "k", Ref{1});
  EXPECT_NE(db.bt_version(a), va);
  // The count belongs to one tree: a change to "a" leaves the version of "b" alone.
  EXPECT_EQ(db.bt_version(b), vb);
  va = db.bt_version(a);
  EXPECT_FALSE(db.key_delete(a, "none", Ref{1}));  // nothing removed
  EXPECT_EQ(db.bt_version(a), va);
  EXPECT_TRUE(db.key_delete(a, "k", Ref{1}));
  EXPECT_NE(db.bt_version(a), va);
  // Appending keeps every term where it was; replacing or deleting does not.
  db.chain_insertz(kb, "c", "y");
  EXPECT_EQ(db.term_epoch(kb), te);
  db.term_replace(kb, t, "z");
  EXPECT_NE(db.term_epoch(kb), te);
  te = db.term_epoch(kb);
  db.term_delete(kb, t);
  EXPECT_NE(db.term_epoch(kb), te);
  te = db.term_epoch(kb);
  // Another database under the selector.
  db.db_close(kb);
  db.db_create(kb, dir.file("other.kbo"), GetParam());
  // The epoch must differ from the last one of the closed database, or results kept from it would
  // pass as current.
  EXPECT_NE(db.term_epoch(kb), te);
}

TEST_P(TermDb, ChangedTermsAreToldExactlyUntilAnotherDatabaseComes) {
  Ref a = db.chain_insertz(kb, "c", "a");
  Ref b = db.chain_insertz(kb, "c", "b");
  Ref c = db.chain_insertz(kb, "d", "c");
  std::uint64_t te = db.term_epoch(kb);
  auto ids = [](const std::optional<std::vector<Ref>>& refs) {
    std::vector<std::uint32_t> out;
    // value() throws when there is no answer, so a lost history fails the test instead of looking
    // like an empty list.
    for (Ref r : refs.value()) out.push_back(r.id);
    return out;
  };
  EXPECT_TRUE(db.terms_changed_since(kb, te).value().empty());
  db.chain_insertz(kb, "c", "e");  // an append changes no term
  EXPECT_TRUE(db.terms_changed_since(kb, te).value().empty());
  db.term_replace(kb, b, "b2");
  std::uint64_t after_b = db.term_epoch(kb);
  db.term_delete(kb, a);
  db.term_replace(kb, b, "b3");
  // Each ref once, in the order of its first change; an earlier epoch sees more.
  EXPECT_EQ(ids(db.terms_changed_since(kb, te)), (std::vector<std::uint32_t>{b.id, a.id}));
  // Counted from after_b, only the deletion of a and the second change of b remain, giving a, b.
  EXPECT_EQ(ids(db.terms_changed_since(kb, after_b)), (std::vector<std::uint32_t>{a.id, b.id}));
  std::uint64_t before_chain = db.term_epoch(kb);
  db.chain_delete(kb, "d");
  // Deleting a chain reports the terms it held as changed, here the single one in "d".
  EXPECT_EQ(ids(db.terms_changed_since(kb, before_chain)), (std::vector<std::uint32_t>{c.id}));
  // Another database under the selector, and the first one back: the old
  // epoch tells nothing there.
  std::uint64_t last = db.term_epoch(kb);
  db.db_close(kb);
  db.db_create(kb, dir.file("other.kbo"), GetParam());
  // No value means "cannot tell", which is not the same as an empty list: the caller must then
  // drop everything it kept.
  EXPECT_FALSE(db.terms_changed_since(kb, last).has_value());
  std::uint64_t other = db.term_epoch(kb);
  db.db_close(kb);
  db.db_open(kb, name, GetParam());
  EXPECT_FALSE(db.terms_changed_since(kb, other).has_value());
  // Even with the first database back under the selector, its own last epoch is not accepted
  // again.
  EXPECT_FALSE(db.terms_changed_since(kb, last).has_value());
}

TEST_P(TermDb, EmptyTreeHasNoEntryInAnyDirection) {
  auto bt = db.bt_create(kb, "empty", 10, 4, false);
  EXPECT_FALSE(db.key_first(bt));
  // Asked between the moves as well as at the end, since a failed move must not leave the cursor
  // on an entry.
  EXPECT_FALSE(db.key_current(bt));
  EXPECT_FALSE(db.key_next(bt));
  EXPECT_FALSE(db.key_prev(bt));
  EXPECT_FALSE(db.key_last(bt));
  EXPECT_FALSE(db.key_search(bt, "x"));
  EXPECT_FALSE(db.key_current(bt));
}

TEST_P(TermDb, KeysAreCutAndComparedByteByByte) {
  // With a key length of 3, "abcdef" is stored as "abc".
  auto bt = db.bt_create(kb, "t", 3, 4, true);
  // Inserted out of order; 0xE0 sorts above ASCII, a prefix sorts first.
  for (std::string k : {std::string("\xE0"), std::string("abcdef"), std::string("B"),
                        std::string("ab"), std::string("a"), std::string("a\0", 2)})
    db.key_insert(bt, k, Ref{1});
  std::vector<std::string> keys;
  for (auto r = db.key_first(bt); r; r = db.key_next(bt)) keys.push_back(db.key_current(bt)->key);
  // "B" is 0x42 and sorts before "a", 0x61. The zero byte counts as part of the key, so "a" and
  // "a" with a zero byte are two entries.
  EXPECT_EQ(keys, (std::vector<std::string>{"B", "a", std::string("a\0", 2), "ab", "abc", "\xE0"}));
  EXPECT_EQ(id_of(db.key_search(bt, "abcxyz")), 1u);  // cut before it is sought
  // "abcq" is cut to "abc" as well, so the deletion takes the entry that was inserted as "abcdef".
  EXPECT_TRUE(db.key_delete(bt, "abcq", Ref{1}));
  EXPECT_FALSE(db.key_search(bt, "abc"));
}

TEST_P(TermDb, KeyPresentAnswersAsTheSearchWithoutMovingTheCursor) {
  // Both ways of holding the rows must answer alike, so the checks run for each.
  for (bool kept : {false, true}) {
    SCOPED_TRACE(kept ? "kept in memory" : "in the table");
    auto bt = db.bt_create(kb, kept ? "m" : "t", 3, 4, true);
    if (kept) db.bt_keep_in_memory(bt);
    for (std::string k : {std::string("abcdef"), std::string("b"), std::string("a\0", 2)})
      db.key_insert(bt, k, Ref{2});
    ASSERT_TRUE(db.key_search(bt, "b"));
    const std::string nul("a\0", 2);
    // The absent keys are the delicate ones: "a" is a prefix of a stored key, "ab" a prefix of
    // "abc", and the empty key sorts before everything.
    for (std::string k : std::vector<std::string>{"abc", "abcxyz", "b", nul, "a", "ab", "c", ""}) {
      SCOPED_TRACE(k);
      EXPECT_EQ(db.key_present(bt, k), db.key_search(bt, k).has_value());
      // The search in the line above moved the cursor, so it is put back on "b" before the check
      // that key_present leaves it there.
      db.key_search(bt, "b");
      EXPECT_EQ(db.key_present(bt, k), k == "abc" || k == "abcxyz" || k == "b" || k == nul);
      EXPECT_EQ(db.key_current(bt)->key, "b");  // the cursor stays
    }
    db.key_delete(bt, "b", Ref{2});
    EXPECT_FALSE(db.key_present(bt, "b"));
  }
}

TEST_P(TermDb, DuplicateKeysFollowInReferenceOrder) {
  auto bt = db.bt_create(kb, "d", 10, 4, true);
  // These values tell number order apart from others: as text 300 would come before 40, and by
  // bytes with the lowest first 65536 would lead.
  for (std::uint32_t r : {40u, 7u, 300u, 1u, 65536u}) db.key_insert(bt, "same", Ref{r});
  // A neighbouring key right after the equal ones, so the loop has to stop at a change of key and
  // not at the end of the tree.
  db.key_insert(bt, "samf", Ref{2});
  std::vector<std::uint32_t> refs;
  for (auto r = db.key_search(bt, "same"); r && db.key_current(bt)->key == "same"; r = db.key_next(bt))
    refs.push_back(r->id);
  EXPECT_EQ(refs, (std::vector<std::uint32_t>{1, 7, 40, 300, 65536}));
}

TEST_P(TermDb, DuplicateInTreeWithoutDuplicatesIsError1333) {
  auto bt = db.bt_create(kb, "u", 5, 4, false);
  db.key_insert(bt, "key", Ref{1});
  // The key alone decides: another reference does not make it a new entry in a tree without
  // duplicates.
  EXPECT_EQ(error_of([&] { db.key_insert(bt, "key", Ref{2}); }), 1333);
  // Equal once cut to the key length.
  db.key_insert(bt, "longer", Ref{3});
  EXPECT_EQ(error_of([&] { db.key_insert(bt, "longest", Ref{4}); }), kErrDuplicateKey);
  // The refused insertions left nothing behind: only "key" and "longe" are counted.
  EXPECT_EQ(db.bt_statistics(bt).no_of_keys, 2u);
  EXPECT_EQ(id_of(db.key_search(bt, "key")), 1u);
  // A pair with another ref is absent; the cursor stands where it would be.
  EXPECT_FALSE(db.key_search(bt, "key", Ref{2}));
  // The pair (key,2) would stand after (key,1), so the cursor rests on the next entry.
  EXPECT_EQ(show(db.key_current(bt)), "longe/3");
  EXPECT_FALSE(db.key_search(bt, "longe", Ref{4}));
  // The pair (longe,4) would follow the last entry, so nothing is current; (longe,0) below would
  // come before (longe,3) and rests on it.
  EXPECT_EQ(show(db.key_current(bt)), "-");
  EXPECT_FALSE(db.key_search(bt, "longe", Ref{0}));
  EXPECT_EQ(show(db.key_current(bt)), "longe/3");
  // A deletion needs the exact pair, even where the key occurs only once.
  EXPECT_FALSE(db.key_delete(bt, "key", Ref{2}));
  EXPECT_TRUE(db.key_delete(bt, "key", Ref{1}));
  db.key_insert(bt, "key", Ref{5});  // free again
}

TEST_P(TermDb, TreesAreListedOpenedAndDeletedByName) {
  auto a = db.bt_create(kb, "preds", 25, 4, false);
  db.bt_create(kb, "objs", 25, 4, false);
  db.bt_create(kb, "chains", 10, 4, true);
  // The list follows the order of creation, not the alphabet.
  EXPECT_EQ(db.bt_list(kb), (std::vector<std::string>{"preds", "objs", "chains"}));
  EXPECT_EQ(error_of([&] { db.bt_create(kb, "objs", 25, 4, false); }), kErrTreeExists);
  // Tree names are compared with their case: "Preds" is not "preds".
  EXPECT_EQ(error_of([&] { db.bt_open(kb, "Preds"); }), kErrNoTree);
  // A key length of 0 is refused, since each key would be cut to nothing.
  EXPECT_EQ(error_of([&] { db.bt_create(kb, "z", 0, 4, false); }), kErrBadTreeParams);

  db.key_insert(a, "w", Ref{9});
  auto again = db.bt_open(kb, "preds");
  // Opening a tree again gives a second handle with a cursor of its own on the same entries.
  EXPECT_NE(again, a);
  EXPECT_EQ(id_of(db.key_first(again)), 9u);

  EXPECT_TRUE(db.bt_delete(kb, "preds"));
  EXPECT_FALSE(db.bt_delete(kb, "preds"));
  // Deleting the tree ends both handles on it; using one raises an error instead of reading a tree
  // that is gone.
  EXPECT_EQ(error_of([&] { db.key_first(a); }), kErrBadHandle);
  EXPECT_EQ(error_of([&] { db.key_first(again); }), kErrBadHandle);
  // A new tree of the old name starts empty.
  auto fresh = db.bt_create(kb, "preds", 25, 4, false);
  EXPECT_FALSE(db.key_first(fresh));
  // The tree made again under the old name goes to the end of the list.
  EXPECT_EQ(db.bt_list(kb), (std::vector<std::string>{"objs", "chains", "preds"}));
}

TEST_P(TermDb, Statistics) {
  auto bt = db.bt_create(kb, "s", 25, 4, true);
  BtStats s = db.bt_statistics(bt);
  EXPECT_EQ(s.no_of_keys, 0u);
  // Even an empty tree counts one page and a depth of 1.
  EXPECT_EQ(s.no_of_pages, 1u);
  EXPECT_EQ(s.depth, 1u);
  EXPECT_EQ(s.key_len, 25u);
  EXPECT_EQ(s.order, 4u);
  EXPECT_GT(s.page_size, 0u);

  // Order 4: 8 entries a leaf, 9 children an inner page.
  struct {
    // 9 entries need 2 leaves and a root, 3 pages. 72 fill 9 leaves under one root, 10 pages. One
    // more makes 10 leaves, too many for a root with 9 children, so 2 inner pages and a root
    // follow: 13 pages, depth 3.
    std::uint32_t keys, pages, depth;
  } const table[] = {{8, 1, 1}, {9, 3, 2}, {72, 10, 2}, {73, 13, 3}};
  std::uint32_t have = 0;
  for (auto row : table) {
    // The count carries over from row to row, so the same tree grows. The key stays "k" and only
    // the reference tells the entries apart.
    for (; have < row.keys; ++have) db.key_insert(bt, "k", Ref{have + 1});
    s = db.bt_statistics(bt);
    EXPECT_EQ(s.no_of_keys, row.keys);
    EXPECT_EQ(s.no_of_pages, row.pages) << row.keys;
    EXPECT_EQ(s.depth, row.depth) << row.keys;
  }
}

// ---- Chains -------------------------------------------------------------------

std::vector<std::string> terms_of(Engine& db, std::string_view chain) {
  std::vector<std::string> out;
  db.chain_terms(kb, chain, [&](Ref, const std::string& t) {
    out.push_back(t);
    return false;
  });
  return out;
}

std::vector<std::string> backwards(Engine& db, std::string_view chain) {
  std::vector<std::string> out;
  // Follows the prev links from the end. Together with terms_of, which reads forwards, it shows
  // whether both directions of the links agree.
  for (auto r = db.chain_last(kb, chain); r; r = db.chain_prev(kb, *r)) out.push_back(db.ref_term(kb, *r));
  return out;
}

TEST_P(TermDb, ChainsKeepOrderUnderInsertAfterAndDelete) {
  Ref a = db.chain_insertz(kb, "c", "a");
  Ref b = db.chain_insertz(kb, "c", "b");
  Ref c = db.chain_insertz(kb, "c", "c");
  // Goes between a and b, so links on both sides have to change.
  db.chain_insert_after(kb, a, "a2");
  Ref d = db.chain_insert_after(kb, c, "d");  // after the last: the new last
  EXPECT_EQ(terms_of(db, "c"), (std::vector<std::string>{"a", "a2", "b", "c", "d"}));
  EXPECT_EQ(db.chain_last(kb, "c"), d);

  // The three deletions cover the three link repairs: both neighbours exist, no term before, and
  // no term after.
  db.term_delete(kb, b);  // middle
  db.term_delete(kb, a);  // first
  db.term_delete(kb, d);  // last
  EXPECT_EQ(terms_of(db, "c"), (std::vector<std::string>{"a2", "c"}));
  EXPECT_EQ(backwards(db, "c"), (std::vector<std::string>{"c", "a2"}));
  EXPECT_EQ(db.ref_term(kb, *db.chain_first(kb, "c")), "a2");
  EXPECT_EQ(db.chain_next(kb, c), std::nullopt);

  // The term holds a zero byte, so its length of 3 must be stored; text that ended at the zero
  // would come back as one letter.
  db.term_replace(kb, c, std::string("C\0C", 3));
  EXPECT_EQ(db.ref_term(kb, c), std::string("C\0C", 3));
  EXPECT_EQ(terms_of(db, "c").back(), std::string("C\0C", 3));
  EXPECT_EQ(db.ref_chain(kb, c), "c");
}

TEST_P(TermDb, MissingChainIsEmptyAndEmptiedChainIsGone) {
  EXPECT_FALSE(db.chain_first(kb, "none"));
  EXPECT_FALSE(db.chain_last(kb, "none"));
  EXPECT_TRUE(terms_of(db, "none").empty());
  // Deleting a chain that does not exist is allowed and does nothing.
  db.chain_delete(kb, "none");

  Ref r = db.chain_insertz(kb, "one", "x");
  db.chain_insertz(kb, "two", "y");
  // The only term of "one" goes, and the chain goes with it; no empty chain stays in the list.
  db.term_delete(kb, r);
  EXPECT_EQ(db.chain_list(kb), std::vector<std::string>{"two"});
  db.chain_delete(kb, "two");
  EXPECT_TRUE(db.chain_list(kb).empty());
  db.chain_insertz(kb, "one", "again");
  EXPECT_EQ(terms_of(db, "one"), std::vector<std::string>{"again"});
}

TEST_P(TermDb, ChainsListInByteOrder) {
  for (std::string n : {"general", "\xE0work", "Goals", "chains", "", "general"}) db.chain_insertz(kb, n, "t");
  // "general" was appended to twice but is listed once, the empty name is a valid chain, and 0xE0
  // sorts after the ASCII letters.
  EXPECT_EQ(db.chain_list(kb), (std::vector<std::string>{"", "Goals", "chains", "general", "\xE0work"}));
}

TEST_P(TermDb, WalkSurvivesDeletingTheCurrentTerm) {
  for (std::string t : {"1", "2", "3", "4"}) db.chain_insertz(kb, "c", t);
  db.chain_insertz(kb, "other", "o");
  std::vector<std::string> seen;
  db.chain_terms(kb, "c", [&](Ref r, const std::string& t) {
    seen.push_back(t);
    // Deletes the term the walk stands on. This works only if the walk has taken the next
    // reference before it calls back.
    db.term_delete(kb, r);
    return false;
  });
  EXPECT_EQ(seen, (std::vector<std::string>{"1", "2", "3", "4"}));
  EXPECT_TRUE(terms_of(db, "c").empty());
  EXPECT_EQ(terms_of(db, "other"), std::vector<std::string>{"o"});
}

TEST_P(TermDb, WalkStopsWhenTheCallbackSaysSoOrTheNextTermIsGone) {
  std::vector<Ref> refs;
  for (std::string t : {"1", "2", "3"}) refs.push_back(db.chain_insertz(kb, "c", t));
  int calls = 0;
  // The result tells who ended the walk: true when the callback stopped it, false when the chain
  // was read to its end.
  EXPECT_TRUE(db.chain_terms(kb, "c", [&](Ref, const std::string&) { return ++calls == 2; }));
  EXPECT_EQ(calls, 2);

  std::vector<std::string> seen;
  EXPECT_FALSE(db.chain_terms(kb, "c", [&](Ref r, const std::string& t) {
    seen.push_back(t);
    if (r == refs[0]) db.term_delete(kb, refs[1]);  // the term fetched as next
    return false;
  }));
  // The walk ends quietly once its next term is gone: it neither raises an error nor goes on to
  // "3", and the result is false.
  EXPECT_EQ(seen, std::vector<std::string>{"1"});
}

TEST_P(TermDb, ReferencesAreNeverGivenTwice) {
  Ref a = db.chain_insertz(kb, "c", "a");
  db.term_delete(kb, a);
  Ref b = db.chain_insertz(kb, "c", "b");
  EXPECT_NE(a, b);
  db.commit();
  // The newest term is deleted before the next insertion, so a number taken from the highest one
  // left would be given out again.
  db.term_delete(kb, b);
  db.commit();
  // Only a file has something to read back here; reopening shows that the last number given is
  // stored with the database.
  if (GetParam() == db_place::in_file) {
    db.db_close(kb);
    db.db_open(kb, name, db_place::in_file);
  }
  Ref c = db.chain_insertz(kb, "c", "c");
  // New references must be greater than b, not just different, since stale ones kept elsewhere
  // must never match a new term.
  EXPECT_GT(c.id, b.id);
}

TEST_P(TermDb, DeletedReferenceRaisesACatchableError) {
  Ref keep = db.chain_insertz(kb, "c", "keep");
  Ref gone = db.chain_insertz(kb, "c", "gone");
  db.term_delete(kb, gone);
  // The calls that take a reference, each with one that was deleted, followed by a number that was
  // never given out and by zero.
  const std::pair<const char*, std::function<void()>> uses[] = {
      {"ref_term", [&] { db.ref_term(kb, gone); }},
      {"ref_chain", [&] { db.ref_chain(kb, gone); }},
      {"term_replace", [&] { db.term_replace(kb, gone, "x"); }},
      {"term_delete", [&] { db.term_delete(kb, gone); }},
      {"chain_next", [&] { db.chain_next(kb, gone); }},
      {"chain_prev", [&] { db.chain_prev(kb, gone); }},
      {"chain_insert_after", [&] { db.chain_insert_after(kb, gone, "x"); }},
      {"never given", [&] { db.ref_term(kb, Ref{0xFFFFFF}); }},
      {"zero", [&] { db.ref_term(kb, Ref{0}); }},
  };
  for (const auto& [what, use] : uses) EXPECT_EQ(error_of(use), kErrInvalidRef) << what;
  // A loop that catches it goes on with a sound database.
  EXPECT_EQ(terms_of(db, "c"), std::vector<std::string>{"keep"});
  EXPECT_EQ(db.ref_term(kb, keep), "keep");
}

// A step reads the term it reaches with its links; a read of that term
// after a change gives what is stored now.
TEST_P(TermDb, ATermReachedByAStepReadsAsStoredNow) {
  const Ref a = db.chain_insertz(kb, "c", "a");
  const Ref b = db.chain_insertz(kb, "c", "b");
  // The step has just read b, so its text may still be at hand when the replacement below changes
  // it.
  ASSERT_EQ(id_of(db.chain_next(kb, a)), b.id);
  db.term_replace(kb, b, "b2");
  EXPECT_EQ(db.ref_term(kb, b), "b2");
  ASSERT_EQ(id_of(db.chain_prev(kb, b)), a.id);
  db.term_replace(kb, a, "a2");
  EXPECT_EQ(db.ref_term(kb, a), "a2");
  ASSERT_EQ(id_of(db.chain_next(kb, a)), b.id);
  db.term_delete(kb, b);
  // The deletion must also forget the text read by the step; otherwise a deleted reference would
  // still give a term.
  EXPECT_EQ(error_of([&] { db.ref_term(kb, b); }), kErrInvalidRef);
  const Ref c = db.chain_insertz(kb, "c", "c");
  db.chain_delete(kb, "c");
  // Deleting the chain ends its references too: a was read by a step, b was gone already, and c
  // was only just inserted.
  for (Ref r : {a, b, c}) EXPECT_EQ(error_of([&] { db.ref_term(kb, r); }), kErrInvalidRef);
}

// ---- Databases ------------------------------------------------------------------

TEST_P(TermDb, SelectorErrors) {
  EXPECT_EQ(error_of([&] { db.db_create(kb, dir.file("other"), GetParam()); }), kErrSelectorInUse);
  EXPECT_EQ(error_of([&] { db.db_open(kb, name, GetParam()); }), kErrSelectorInUse);
  EXPECT_EQ(error_of([&] { db.chain_insertz(tmp, "c", "x"); }), kErrNotOpen);
  EXPECT_EQ(error_of([&] { db.db_flush(tmp); }), kErrNotOpen);
  // A database that is open cannot be deleted under its own name.
  EXPECT_EQ(error_of([&] { db.db_delete(name, GetParam()); }), kErrDbInUse);
  // Opening does not create: a missing name is an error, on file and in memory.
  EXPECT_EQ(error_of([&] { db.db_open(tmp, dir.file("missing"), GetParam()); }), kErrNoDatabase);
  auto bt = db.bt_create(kb, "t", 5, 4, false);
  db.db_close(kb);
  db.db_close(kb);  // closing a free selector does nothing
  EXPECT_FALSE(db.is_open(kb));
  // Closing the database ended the tree handle, even though bt_close was never called on it.
  EXPECT_EQ(error_of([&] { db.key_first(bt); }), kErrBadHandle);
  EXPECT_EQ(error_of([&] { db.bt_close(bt); }), kErrBadHandle);
}

TEST_P(TermDb, CloseKeepsTheDatabaseUntilDeleted) {
  Ref r = db.chain_insertz(kb, "c", "kept");
  db.bt_create(kb, "t", 5, 4, false);
  db.db_close(kb);
  // Opened under another selector: the database goes by its name, and the selector is only where
  // it is attached for now.
  db.db_open(tdba, name, GetParam());
  EXPECT_EQ(db.ref_term(tdba, r), "kept");
  EXPECT_EQ(db.bt_list(tdba), std::vector<std::string>{"t"});
  db.db_close(tdba);
  EXPECT_TRUE(db.db_delete(name, GetParam()));
  // The second deletion finds nothing and says so with false, not with an error.
  EXPECT_FALSE(db.db_delete(name, GetParam()));
  EXPECT_EQ(error_of([&] { db.db_open(kb, name, GetParam()); }), kErrNoDatabase);
}

TEST_P(TermDb, CreateReplacesAnExistingDatabase) {
  db.chain_insertz(kb, "c", "old");
  db.db_close(kb);
  // Creating over a closed database of the same name empties it, for a file as well as in memory.
  db.db_create(kb, name, GetParam());
  EXPECT_TRUE(db.chain_list(kb).empty());
}

TEST_P(TermDb, OneDatabaseUnderTwoSelectorsIsShared) {
  db.db_open(tmp, name, GetParam());
  Ref r = db.chain_insertz(kb, "c", "x");
  // The term was inserted through kb and not flushed, yet tmp sees it at once: both selectors
  // stand for one database.
  EXPECT_EQ(db.ref_term(tmp, r), "x");
  auto bt = db.bt_create(tmp, "t", 5, 4, false);
  db.db_close(kb);  // the handle opened through tmp stays
  db.key_insert(bt, "k", r);
  EXPECT_EQ(db.key_first(bt), r);
}

// Fills a database with a chain and a tree for the copy tests.
void fill(Engine& db, db_selector sel) {
  Ref a = db.chain_insertz(sel, "general", "fact a");
  Ref b = db.chain_insertz(sel, "general", "fact b");
  auto bt = db.bt_create(sel, "preds", 25, 4, false);
  db.key_insert(bt, "a", a);
  db.key_insert(bt, "b", b);
  // Closed here because the caller knows only the selector; expect_filled opens the tree again.
  db.bt_close(bt);
}

void expect_filled(Engine& db, db_selector sel) {
  std::vector<std::string> got;
  db.chain_terms(sel, "general", [&](Ref, const std::string& t) {
    got.push_back(t);
    return false;
  });
  EXPECT_EQ(got, (std::vector<std::string>{"fact a", "fact b"}));
  auto bt = db.bt_open(sel, "preds");
  // Looks up the fact by its key and then reads it by reference, which shows that the copied tree
  // still leads to the right terms.
  auto r = db.key_search(bt, "b");
  ASSERT_TRUE(r);
  EXPECT_EQ(db.ref_term(sel, *r), "fact b");
  db.bt_close(bt);
}

TEST(TermDbCopy, FileToMemoryAndBack) {
  TempDir dir;
  std::string file = dir.file("inf.kbo");
  Engine db;
  db.db_create(tmp, file, db_place::in_file);
  fill(db, tmp);  // not flushed: the copy commits first

  // The copy in memory takes the file's own name: names in memory and on disk are kept apart, so
  // this is no clash.
  db.db_copy(tmp, file, db_place::in_memory);
  // Releases the file, so that the other Engine below can open it while the work goes on in
  // memory.
  db.db_close(tmp);
  db.db_open(kb, file, db_place::in_memory);
  expect_filled(db, kb);

  // Work in memory leaves the file as it was until the copy back.
  db.chain_insertz(kb, "general", "fact c");
  {
    Engine other;
    other.db_open(kb, file, db_place::in_file);
    EXPECT_EQ(other.chain_list(kb), std::vector<std::string>{"general"});
    // The last term in the file is still "fact b", because "fact c" exists only in memory so far.
    EXPECT_EQ(other.ref_term(kb, *other.chain_last(kb, "general")), "fact b");
  }
  db.db_copy(kb, file, db_place::in_file);
  db.db_close(kb);
  // A memory database outlives its closing, so the result is true: it was still there to delete.
  EXPECT_TRUE(db.db_delete(file, db_place::in_memory));

  db.db_open(kb, file, db_place::in_file);
  EXPECT_EQ(db.ref_term(kb, *db.chain_last(kb, "general")), "fact c");
  // The copy is a working WAL database: it takes writes and reopens.
  db.chain_insertz(kb, "general", "fact d");
  db.db_close(kb);
  db.db_open(kb, file, db_place::in_file);
  EXPECT_EQ(db.ref_term(kb, *db.chain_last(kb, "general")), "fact d");
}

TEST(TermDbCopy, MemoryCopyIsRefusedWhenTheNameExists) {
  TempDir dir;
  Engine db;
  db.db_create(kb, dir.file("a.kbo"), db_place::in_file);
  fill(db, kb);
  db.db_create(tmp, "fdic.prt", db_place::in_memory);
  db.chain_insertz(tmp, "parts", "mine");
  db.db_close(tmp);

  // The copy asks for in_ems, but the name is already held by a database made in_memory, and that
  // is enough to refuse it.
  EXPECT_EQ(error_of([&] { db.db_copy(kb, "fdic.prt", db_place::in_ems); }), kErrDbExists);
  db.db_open(tmp, "fdic.prt", db_place::in_memory);
  EXPECT_EQ(db.chain_list(tmp), std::vector<std::string>{"parts"});  // untouched

  // Copying onto its own file only commits; onto a file open elsewhere is refused.
  db.db_copy(kb, dir.file("a.kbo"), db_place::in_file);
  db.db_create(bib, dir.file("b.dba"), db_place::in_file);
  // Under bib the target is open in this same Engine; overwriting it would pull the file from
  // under that selector.
  EXPECT_EQ(error_of([&] { db.db_copy(kb, dir.file("b.dba"), db_place::in_file); }), kErrDbInUse);
  expect_filled(db, kb);
}

TEST(TermDbCopy, CopyOverwritesAnOldFileAndItsLog) {
  TempDir dir;
  std::string file = dir.file("dic.dic");
  Engine db;
  db.db_create(kb, file, db_place::in_file);
  // Gives the old file several pages of its own terms, so leftovers would show up in the list
  // after the copy.
  for (int i = 0; i < 50; ++i) db.chain_insertz(kb, "old", std::string(100, 'o'));
  db.db_close(kb);
  db.db_create(tmp, "mem", db_place::in_memory);
  fill(db, tmp);
  db.db_copy(tmp, file, db_place::in_file);
  db.db_open(kb, file, db_place::in_file);
  EXPECT_EQ(db.chain_list(kb), std::vector<std::string>{"general"});
  expect_filled(db, kb);
}

// Reads leave a read open until the next write or commit; neither a
// checkpoint nor a copy of the file may find it still open.
TEST(TermDbFiles, CheckpointAndCopyAfterReadsTakeEverything) {
  TempDir dir;
  std::string file = dir.file("bib.dba");
  Engine db;
  db.db_create(bib, file, db_place::in_file);
  Ref first = db.chain_insertz(bib, "general", "one");
  db.db_flush(bib);
  EXPECT_EQ(db.ref_term(bib, first), "one");
  db.chain_insertz(bib, "general", "two");
  EXPECT_EQ(db.chain_last(bib, "general").has_value(), true);
  db.checkpoint();
  std::error_code ec;
  // file_size gives the largest value when the file is missing, so 0 means that the log is there
  // and was emptied; a log still in use by a read could not be cut.
  EXPECT_EQ(fs::file_size(file + "-wal", ec), 0u);
  // This read is open again when the copy starts, which is the second situation the test is about.
  EXPECT_EQ(db.ref_term(bib, first), "one");
  db.db_copy(bib, dir.file("copy.dba"), db_place::in_file);
  db.db_open(kb, dir.file("copy.dba"), db_place::in_file);
  std::vector<std::string> terms;
  db.chain_terms(kb, "general", [&](Ref, const std::string& t) {
    terms.push_back(t);
    return false;
  });
  EXPECT_EQ(terms, (std::vector<std::string>{"one", "two"}));
}

TEST(TermDbFiles, ForeignFilesAreRefused) {
  TempDir dir;
  std::string junk = dir.file("junk.kbo");
  std::ofstream(junk) << std::string(5000, 'x');
  Engine db;
  EXPECT_EQ(error_of([&] { db.db_open(kb, junk, db_place::in_file); }), kErrNotTermDb);
  // A refused open must leave the selector free, as the creation further down uses it again.
  EXPECT_FALSE(db.is_open(kb));
  EXPECT_EQ(error_of([&] { db.db_open(kb, dir.file("none.kbo"), db_place::in_file); }), kErrNoDatabase);

  std::string plain = dir.file("plain.db");
  sqlite3* h = nullptr;
  ASSERT_EQ(sqlite3_open(plain.c_str(), &h), SQLITE_OK);
  // A sound SQLite file that even has a table named "terms", but not with the engine's columns:
  // the name alone must not be enough.
  sqlite3_exec(h, "CREATE TABLE terms(x); INSERT INTO terms VALUES(1);", nullptr, nullptr, nullptr);
  sqlite3_close(h);
  EXPECT_EQ(error_of([&] { db.db_open(kb, plain, db_place::in_file); }), kErrNotTermDb);
  // The engine goes on working.
  db.db_create(kb, dir.file("ok.kbo"), db_place::in_file);
  EXPECT_TRUE(db.is_open(kb));
}

TEST(TermDbFiles, AFileThatHoldsNothingOpensAsANewDatabase) {
  // A creation cut short leaves an empty file, or one with its log mode only.
  TempDir dir;
  const std::string empty = dir.file("empty.kbo");
  // Opening and closing the stream leaves a file of 0 bytes.
  std::ofstream(empty).close();
  const std::string bare = dir.file("bare.kbo");
  sqlite3* h = nullptr;
  ASSERT_EQ(sqlite3_open(bare.c_str(), &h), SQLITE_OK);
  // Setting the log mode writes SQLite's header and nothing else, so the file is not empty but has
  // no tables.
  sqlite3_exec(h, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
  sqlite3_close(h);
  for (const std::string& f : {empty, bare}) {
    {
      // The inner scope closes this Engine before the second one opens the file, so the checks
      // read what was really stored.
      Engine db;
      db.db_open(kb, f, db_place::in_file);
      db.bt_create(kb, "t", 4, 2, false);
      db.chain_insertz(kb, "c", "x");
    }
    Engine db;
    db.db_open(kb, f, db_place::in_file);
    EXPECT_EQ(db.bt_list(kb), std::vector<std::string>{"t"}) << f;
    EXPECT_EQ(db.chain_list(kb), std::vector<std::string>{"c"}) << f;
  }
}

TEST(TermDbFiles, AFileHeldByAnotherProcessSaysSo) {
  TempDir dir;
  const std::string f = dir.file("held.kbo");
  { Engine db; db.db_create(kb, f, db_place::in_file); }
  // Two pipes set the order: the child writes to ready once it holds the file, and waits on done
  // until the parent has tried to open it.
  int ready[2], done[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(done), 0);
  // Forked while this process has no Engine open, since an SQLite connection must not be carried
  // across a fork.
  pid_t pid = fork();
  if (pid == 0) {
    Engine db;
    db.db_open(kb, f, db_place::in_file);
    db.chain_first(kb, "c");
    char c = 1;
    if (write(ready[1], &c, 1) != 1) _exit(1);
    if (read(done[0], &c, 1) != 1) _exit(1);
    // _exit skips the destructors and GoogleTest's own ending, which belong to the parent; the
    // system releases the child's locks.
    _exit(0);
  }
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  Engine db;
  EXPECT_EQ(error_of([&] { db.db_open(kb, f, db_place::in_file); }), kErrHeldElsewhere);
  EXPECT_FALSE(db.is_open(kb));
  ASSERT_EQ(write(done[1], &c, 1), 1);
  int status = 0;
  // The file is free only after the child has ended, so the second open has to come after this
  // wait.
  waitpid(pid, &status, 0);
  db.db_open(kb, f, db_place::in_file);  // free again
  EXPECT_TRUE(db.is_open(kb));
}

// A file opened read-only is shared with other processes and never written:
// an empty or damaged one is refused as it is, nothing is made beside it.
TEST(TermDbFiles, AReadOnlyOpenSharesTheFileAndNeverWritesIt) {
  TempDir dir;
  const std::string good = dir.file("good.dic");
  {
    Engine db;
    db.db_create(kb, good, db_place::in_file);
    db.chain_insertz(kb, "c", "x");
  }
  const std::string empty = dir.file("empty.dic");
  std::ofstream(empty).close();
  const std::string junk = dir.file("junk.dic");
  std::ofstream(junk) << std::string(5000, 'j');
  // Reads the whole file as raw bytes, so a comparison finds any change in its contents.
  auto bytes = [](const std::string& f) {
    std::ifstream in(f, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  struct Case {
    std::string file;
    int error;
  };
  const Case cases[] = {{empty, kErrNotTermDb}, {junk, kErrNotTermDb},
                        {dir.file("none.dic"), kErrNoDatabase}};
  for (const Case& c : cases) {
    const bool there = fs::exists(c.file);
    const std::string before = there ? bytes(c.file) : "";
    Engine db;
    EXPECT_EQ(error_of([&] { db.db_open_read_only(kb, c.file); }), c.error) << c.file;
    EXPECT_FALSE(db.is_open(kb));
    // The missing file must not have been created by the attempt to open it.
    EXPECT_EQ(fs::exists(c.file), there) << c.file;
    if (there) {
      EXPECT_EQ(bytes(c.file), before) << c.file;
    }
  }

  // Held read-only by another process, read here too.
  const std::string before = bytes(good);
  int ready[2], done[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(done), 0);
  pid_t pid = fork();
  if (pid == 0) {
    Engine db;
    db.db_open_read_only(kb, good);
    db.chain_first(kb, "c");
    char c = 1;
    if (write(ready[1], &c, 1) != 1) _exit(1);
    if (read(done[0], &c, 1) != 1) _exit(1);
    _exit(0);
  }
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  {
    Engine db;
    db.db_open_read_only(kb, good);
    // Reading through the copy call must work as well: the source may be read-only because only
    // the memory copy is written.
    db.db_copy(kb, "copy", db_place::in_memory);
    EXPECT_EQ(db.chain_list(kb), std::vector<std::string>{"c"});
    // Insertion and commit stand in one call because the error may come from either of them.
    EXPECT_EQ(error_of([&] {
                db.chain_insertz(kb, "c", "y");
                db.commit();
              }),
              kErrStorage);
  }
  ASSERT_EQ(write(done[1], &c, 1), 1);
  int status = 0;
  waitpid(pid, &status, 0);
  // Status 0 shows that the child opened and read the file too, so both processes really shared
  // it.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(bytes(good), before);
  // A log or shared-memory file beside the database would mean that the open wrote to the folder.
  EXPECT_FALSE(fs::exists(good + "-wal"));
  EXPECT_FALSE(fs::exists(good + "-shm"));
}

// Two processes opening one file at the same moment: they used to wait for
// each other's shared lock and both fail; now one has it, then the other.
TEST(TermDbFiles, TwoProcessesOpeningTogetherNeverBothFail) {
  TempDir dir;
  const std::string f = dir.file("both.kbo");
  { Engine db; db.db_create(kb, f, db_place::in_file); }
  // Repeated because whether the two openings really overlap differs from run to run.
  for (int run = 0; run < 20; ++run) {
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    pid_t kids[2];
    for (pid_t& k : kids) {
      k = fork();
      if (k == 0) {
        char c;
        // Both children block here, each waiting for one byte. The parent writes two at once when
        // both exist, so they start nearly together.
        if (read(go[0], &c, 1) != 1) _exit(3);
        try {
          Engine db;
          db.db_open(kb, f, db_place::in_file);
          db.chain_insertz(kb, "c", "x");
          db.commit();
          // Holds the file for 100 ms with its change committed, so the other child, if it comes
          // second, meets a file in use and has to wait for it.
          usleep(100000);
        } catch (const RunError& e) {
          // The exit status carries the outcome: 1 for a file held elsewhere, 2 for another engine
          // error, 3 for a failed pipe and 0 for success.
          _exit(e.code() == kErrHeldElsewhere ? 1 : 2);
        }
        _exit(0);
      }
    }
    const char both[2] = {1, 1};
    ASSERT_EQ(write(go[1], both, 2), 2);
    int opened = 0;
    for (pid_t k : kids) {
      int status = 0;
      waitpid(k, &status, 0);
      ASSERT_TRUE(WIFEXITED(status)) << run;
      EXPECT_NE(WEXITSTATUS(status), 2) << run;
      opened += WEXITSTATUS(status) == 0;
    }
    close(go[0]);
    close(go[1]);
    // Being refused as held is not enough: the slower child has to wait and then succeed as well.
    EXPECT_EQ(opened, 2) << "run " << run;
  }
}

// Runs `check` in a child process that cannot write what root could: as
// the superuser the child takes the user "nobody", else it stays who it is
// (file modes hold then). Gives whether the child's checks all passed.
bool in_unprivileged_child(const std::function<void()>& check) {
  const pid_t pid = fork();
  if (pid == 0) {
    // The groups and the group id go first, because once the user id is given up the process has
    // no right to change them.
    if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setresgid(65534, 65534, 65534) != 0 ||
                           setresuid(65534, 65534, 65534) != 0))
      _exit(2);
    check();
    // Failures noted in the child stay in its own copy of the test state, so only the exit status
    // tells the parent. A failure from before the fork is copied along and counts too.
    _exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A file or folder that cannot be written: the database opens for reading
// only, says so once, reads as it is, and refuses every write with 1337;
// the file is left as it was. A new file in a folder that cannot be
// written is refused with 1328.
TEST(TermDbFiles, AFileThatCannotBeWrittenOpensForReadingOnly) {
  TempDir dir;
  struct Case {
    const char* name;
    mode_t file_mode, folder_mode;
  };
  const Case cases[] = {
      {"no write right on the file", 0444, 0777},
      {"no write right on the folder", 0644, 0555},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path folder = fs::path(dir.file(c.name));
    fs::create_directories(folder);
    const std::string f = (folder / "kb.kbo").string();
    {
      Engine db;
      db.db_create(kb, f, db_place::in_file);
      db.bt_create(kb, "t", 8, 2, false);
      db.chain_insertz(kb, "c", "one");
    }
    // The rights are taken away only after the Engine above has closed, since creating the
    // database needs them.
    chmod(f.c_str(), c.file_mode);
    chmod(folder.c_str(), c.folder_mode);
    const auto before = fs::last_write_time(f);
    EXPECT_TRUE(in_unprivileged_child([&] {
      Engine db;
      std::vector<std::string> said;
      // The callback gets the name of the file that could only be opened for reading; collecting
      // the names shows how often it was called.
      db.set_read_only_report([&](const std::string& file) { said.push_back(file); });
      db.db_open(kb, f, db_place::in_file);
      EXPECT_TRUE(db.read_only(kb));
      EXPECT_EQ(said, std::vector<std::string>{f});
      EXPECT_EQ(terms_of_chain(db, "c"), std::vector<std::string>{"one"});
      EXPECT_EQ(error_of([&] { db.chain_insertz(kb, "c", "two"); }), kErrReadOnly);
      EXPECT_EQ(error_of([&] { db.bt_create(kb, "u", 8, 2, false); }), kErrReadOnly);
      db.db_close(kb);
      db.db_open(kb, f, db_place::in_file);
      // Closing and opening again in the same Engine does not repeat the report.
      EXPECT_EQ(said.size(), 1u) << "said once per file";
      // Only the folder's mode prevents a new file; in the other case the folder is open to all
      // and the creation would succeed.
      if (c.folder_mode == 0555) {
        EXPECT_EQ(error_of([&] { db.db_create(bib, (folder / "new.kbo").string(), db_place::in_file); }),
                  kErrFolderReadOnly);
      }
    }));
    // The rights come back before the checks below, which open the file for writing, and before
    // the folder has to be removed.
    chmod(folder.c_str(), 0755);
    chmod(f.c_str(), 0644);
    EXPECT_EQ(fs::last_write_time(f), before);
    EXPECT_FALSE(fs::exists(f + "-wal"));
    Engine db;
    db.db_open(kb, f, db_place::in_file);
    // Being read-only is decided at each open from the rights of that moment and is not remembered
    // in the file.
    EXPECT_FALSE(db.read_only(kb));
    EXPECT_EQ(terms_of_chain(db, "c"), std::vector<std::string>{"one"});
  }
}

TEST(TermDbFiles, IntegrityCheckFindsADamagedPage) {
  TempDir dir;
  const std::string f = dir.file("damaged.kbo");
  {
    Engine db;
    db.db_create(kb, f, db_place::in_file);
    auto bt = db.bt_create(kb, "t", 30, 2, true);
    // Enough terms and keys to give the file many pages, so its middle is well past the header and
    // in use.
    for (int i = 0; i < 3000; ++i) {
      Ref r = db.chain_insertz(kb, "c", "term " + std::to_string(i) + std::string(60, '.'));
      db.key_insert(bt, "key " + std::to_string(i), r);
    }
    EXPECT_TRUE(db.integrity_faults(kb).empty());
  }
  // Garbage over the middle of a page of the file, past its header page.
  const auto size = fs::file_size(f);
  ASSERT_GT(size, 40000u);
  {
    std::fstream io(f, std::ios::in | std::ios::out | std::ios::binary);
    // Dividing and multiplying by 4096 rounds down to the start of a page. With 400000 bytes, half
    // is 200000, which gives page start 196608, and writing begins at 196708.
    io.seekp(static_cast<std::streamoff>(size / 2 / 4096 * 4096 + 100));
    // 100 + 600 stays below 4096, so exactly one page is spoiled.
    io << std::string(600, '\x7f');
  }
  Engine db;
  db.db_open(kb, f, db_place::in_file);
  // Found as the file opens, before anything reads the page.
  EXPECT_TRUE(db.damaged(kb));
  // A damaged database refuses writes, so that the damage is not built upon.
  EXPECT_EQ(error_of([&] { db.chain_insertz(kb, "c", "more"); }), kErrDamaged);
  EXPECT_FALSE(db.integrity_faults(kb).empty());
}

// Links of a chain that do not agree (as one flipped byte leaves them,
// SQLite's check still sound): every walk, either way, ends at them with
// 1325 and takes the database as damaged; none passes a term twice.
TEST(TermDbFiles, ChainLinksThatDoNotAgreeAreDamageAndEveryWalkEnds) {
  TempDir dir;
  const std::string f = dir.file("chains.kbo");
  {
    Engine db;
    db.db_create(kb, f, db_place::in_file);
    for (int i = 1; i <= 30; ++i) db.chain_insertz(kb, "c", "c" + std::to_string(i));  // ~1..~30
    for (int i = 1; i <= 5; ++i) db.chain_insertz(kb, "d", "d" + std::to_string(i));   // ~31..~35
  }
  const std::string sound = f + ".sound";
  // The sound copy is put back before each combination, as the walks and the edits both leave
  // traces.
  fs::copy_file(f, sound);
  struct Case {
    const char* name;
    const char* sql;
  };
  // Most rows break one link so that a neighbour contradicts it. In the last one the links agree
  // all the way round; only the chain's ends show the fault, because a first term may have no prev
  // and a last term no next.
  const Case cases[] = {
      {"a next back to a term passed", "UPDATE terms SET next = 5 WHERE ref = 20"},
      {"a prev back to a term passed", "UPDATE terms SET prev = 25 WHERE ref = 10"},
      {"a next into another chain", "UPDATE terms SET next = 33 WHERE ref = 20"},
      {"a next to no term", "UPDATE terms SET next = 99 WHERE ref = 20"},
      {"a prev to no term", "UPDATE terms SET prev = 99 WHERE ref = 20"},
      {"a ring of links that agree",
       "UPDATE terms SET next = 5 WHERE ref = 20; UPDATE terms SET prev = 20 WHERE ref = 5"},
      {"the last linked on to the first",
       "UPDATE terms SET next = 1 WHERE ref = 30; UPDATE terms SET prev = 30 WHERE ref = 1"},
  };
  static constexpr int kBound = 100;  // more steps than the chain has terms: a loop
  using Walk = std::function<void(Engine&)>;
  const std::pair<const char*, Walk> walks[] = {
      {"chain_terms", [](Engine& db) {
         int n = 0;
         // Returning true past the bound stops a walk that would otherwise go round for ever, so a
         // loop shows as a failure and not as a hang.
         db.chain_terms(kb, "c", [&](Ref, const std::string&) { return ++n > kBound; });
         EXPECT_LE(n, kBound);
       }},
      {"chain_terms_after", [](Engine& db) {
         int n = 0;
         // Begins after term 3, before the altered links of the chain's middle, without going
         // through the chain's first term.
         db.chain_terms_after(kb, Ref{3}, [&](Ref, const std::string&) { return ++n > kBound; });
         EXPECT_LE(n, kBound);
       }},
      {"chain_next", [](Engine& db) {
         int n = 0;
         for (auto r = db.chain_first(kb, "c"); r && n <= kBound; r = db.chain_next(kb, *r)) ++n;
         EXPECT_LE(n, kBound);
       }},
      {"chain_prev", [](Engine& db) {
         int n = 0;
         for (auto r = db.chain_last(kb, "c"); r && n <= kBound; r = db.chain_prev(kb, *r)) ++n;
         EXPECT_LE(n, kBound);
       }},
      {"chain_delete", [](Engine& db) { db.chain_delete(kb, "c"); }},
  };
  for (const Case& c : cases) {
    for (const auto& [walk_name, walk] : walks) {
      SCOPED_TRACE(std::string(c.name) + ", " + walk_name);
      fs::copy_file(sound, f, fs::copy_options::overwrite_existing);
      // An earlier combination left this marker, which would otherwise satisfy the last check
      // without this run having written it.
      fs::remove(f + ".damaged");
      edit_file(f, c.sql);
      Engine db;
      db.db_open(kb, f, db_place::in_file);
      // The fault is in the meaning of the rows and not in the pages, so opening cannot notice it;
      // the walk has to.
      ASSERT_FALSE(db.damaged(kb)) << "SQLite finds the file sound";
      EXPECT_EQ(error_of([&] { walk(db); }), kErrNotTermDb);
      EXPECT_TRUE(db.damaged(kb));
      // Chain "d" itself may be untouched, but damage found in one chain closes the whole database
      // to writing.
      EXPECT_EQ(error_of([&] { db.chain_insertz(kb, "d", "more"); }), kErrDamaged);
      db.db_close(kb);
      // The marker beside the file remains after closing, so the finding outlives this Engine.
      EXPECT_TRUE(fs::exists(f + ".damaged"));
    }
  }
}

// The links of every term of a closed file, "ref:prev,next" in ref order.
std::string links_in_file(const std::string& f) {
  sqlite3* h = nullptr;
  std::string out;
  EXPECT_EQ(sqlite3_open(f.c_str(), &h), SQLITE_OK);
  sqlite3_stmt* s = nullptr;
  // Read with SQLite directly and not through the Engine, which would refuse the damaged links or
  // might change them.
  sqlite3_prepare_v2(h, "SELECT ref, prev, next FROM terms ORDER BY ref", -1, &s, nullptr);
  while (sqlite3_step(s) == SQLITE_ROW)
    out += std::to_string(sqlite3_column_int64(s, 0)) + ":" + std::to_string(sqlite3_column_int64(s, 1)) +
           "," + std::to_string(sqlite3_column_int64(s, 2)) + " ";
  sqlite3_finalize(s);
  sqlite3_close(h);
  return out;
}

// An end of a chain that does not agree with its links (the one the tree
// log names, or the chain's row, moved by a flipped bit; a term's next cut):
// an append, an insertion or a deletion at that end, every walk that
// reaches it and the check meet it as damage and cut no term out.
TEST(TermDbFiles, AChainEndThatDoesNotAgreeIsDamageAndCutsNothingOut) {
  TempDir dir;
  const std::string f = dir.file("ends.kbo");
  {
    Engine db;
    db.db_create(kb, f, db_place::in_file);
    for (int i = 1; i <= 30; ++i) db.chain_insertz(kb, "c", "c" + std::to_string(i));  // ~1..~30
    // The extra term takes reference 31 and is deleted again, which is why the terms of "d" below
    // begin at 32.
    db.term_delete(kb, db.chain_insert_after(kb, Ref{1}, "gone"));  // c's ends into its row
    for (int i = 1; i <= 5; ++i) db.chain_insertz(kb, "d", "d" + std::to_string(i));  // ~32..~36
  }
  const std::string sound = f + ".sound";
  fs::copy_file(f, sound);
  // Each case spoils the closed file through make and names the chain to use, with the last term
  // it really has.
  struct Case {
    const char* name;
    std::function<void()> make;
    const char* chain;
    std::uint32_t last;  // its true last
    bool at_end;         // an append, insertion or deletion at the end meets it
  };
  // The two chains differ in where their end is kept: that of "d" is named by the log, that of "c"
  // by its row. Reference 30 is a real term but belongs to "c", and 99 belongs to none.
  const Case cases[] = {
      {"the end the log names moved back", [&] { ASSERT_TRUE(test::set_logged_end(f, "d", 33)); },
       "d", 36, true},
      {"the end the log names moved to another chain's last",
       [&] { ASSERT_TRUE(test::set_logged_end(f, "d", 30)); }, "d", 36, true},
      {"the end the log names moved to no term", [&] { ASSERT_TRUE(test::set_logged_end(f, "d", 99)); },
       "d", 36, true},
      {"the end the chain's row names moved back",
       [&] { edit_file(f, "UPDATE chains SET last = 20 WHERE name = CAST('c' AS BLOB)"); }, "c", 30, true},
      {"a term's next cut", [&] { edit_file(f, "UPDATE terms SET next = 0 WHERE ref = 20"); }, "c", 30,
       false},
      {"the first the chain's row names moved on",
       [&] { edit_file(f, "UPDATE chains SET first = 5 WHERE name = CAST('c' AS BLOB)"); }, "c", 30,
       false},
  };
  struct Op {
    const char* name;
    bool at_end;  // a write at the chain's end, which a moved first leaves alone
    std::function<void(Engine&, const Case&)> run;
  };
  const Op ops[] = {
      {"append", true, [](Engine& db, const Case& c) { db.chain_insertz(kb, c.chain, "more"); }},
      {"insert after the last", true,
       [](Engine& db, const Case& c) { db.chain_insert_after(kb, Ref{c.last}, "more"); }},
      {"delete the last", true, [](Engine& db, const Case& c) { db.term_delete(kb, Ref{c.last}); }},
      {"chain_terms", false, [](Engine& db, const Case& c) { terms_of_chain(db, c.chain); }},
      {"chain_next", false,
       [](Engine& db, const Case& c) {
         // The body is empty because taking the steps is the whole test; reaching the spoiled
         // place must raise the error.
         for (auto r = db.chain_first(kb, c.chain); r; r = db.chain_next(kb, *r)) {
         }
       }},
      {"chain_prev", false,
       [](Engine& db, const Case& c) {
         for (auto r = db.chain_last(kb, c.chain); r; r = db.chain_prev(kb, *r)) {
         }
       }},
      {"chain_terms_after", false,
       [](Engine& db, const Case& c) {
         db.chain_terms_after(kb, *db.chain_first(kb, c.chain), [](Ref, const std::string&) { return false; });
       }},
      {"chain_delete", false, [](Engine& db, const Case& c) { db.chain_delete(kb, c.chain); }},
  };
  for (const Case& c : cases) {
    for (const Op& op : ops) {
      // A cut in the middle or a moved first is not met by a write at the end, so those pairs
      // would raise nothing.
      if (op.at_end && !c.at_end) continue;
      SCOPED_TRACE(std::string(c.name) + ", " + op.name);
      fs::copy_file(sound, f, fs::copy_options::overwrite_existing);
      fs::remove(f + ".damaged");
      c.make();
      // Taken after the damage was made: the comparison at the end asks whether the refused
      // operation changed any link, not whether the file is sound.
      const std::string links = links_in_file(f);
      Engine db;
      db.db_open(kb, f, db_place::in_file);
      ASSERT_FALSE(db.damaged(kb)) << "SQLite finds the file sound";
      EXPECT_EQ(error_of([&] { op.run(db, c); }), kErrNotTermDb);
      EXPECT_TRUE(db.damaged(kb));
      EXPECT_EQ(error_of([&] { db.chain_insertz(kb, "d", "more"); }), kErrDamaged);
      db.db_close(kb);
      // An operation that trusted the wrong end would have linked its term there and cut off the
      // terms behind it; equal links show that nothing was rewritten.
      EXPECT_EQ(links_in_file(f), links);
    }
    SCOPED_TRACE(std::string(c.name) + ", the check");
    fs::copy_file(sound, f, fs::copy_options::overwrite_existing);
    fs::remove(f + ".damaged");
    c.make();
    Engine db;
    db.db_open(kb, f, db_place::in_file);
    // The check runs on a freshly opened file without any walk before it, so it has to find the
    // fault by itself.
    EXPECT_FALSE(db.integrity_faults(kb).empty());
    EXPECT_TRUE(db.damaged(kb));
  }
  // The sound file: every end agrees, and the check finds nothing.
  fs::copy_file(sound, f, fs::copy_options::overwrite_existing);
  Engine db;
  db.db_open(kb, f, db_place::in_file);
  // Without this, a check that always reports faults would pass the cases above.
  EXPECT_EQ(db.integrity_faults(kb), std::vector<std::string>{});
  EXPECT_EQ(id_of(db.chain_last(kb, "c")), 30u);
  EXPECT_EQ(id_of(db.chain_last(kb, "d")), 36u);
}

// A file shorter than SQLite's header: one that begins as a database does
// is cut short (damage, never made new); a few bytes of something else are
// no term database. Neither is written. Only a file of 0 bytes is empty.
TEST(TermDbFiles, OnlyAFileOfNoBytesIsEmpty) {
  TempDir dir;
  const std::string whole = dir.file("whole.kbo");
  {
    Engine db;
    db.db_create(kb, whole, db_place::in_file);
    db.chain_insertz(kb, "c", "x");
  }
  std::string bytes;
  {
    std::ifstream in(whole, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  const std::string f = dir.file("short.kbo");
  struct Case {
    std::string bytes;
    bool cut;
  };
  // SQLite's header has 100 bytes and begins with a fixed text of 16. The cuts therefore end
  // inside that text, just before its end, exactly at its end, and one byte short of the whole
  // header.
  const Case cases[] = {{bytes.substr(0, 1), true},  {bytes.substr(0, 15), true},
                        {bytes.substr(0, 16), true}, {bytes.substr(0, 99), true},
                        {"x", false},                {"my notes\n", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.bytes.size()) + " bytes");
    std::ofstream(f, std::ios::binary | std::ios::trunc) << c.bytes;
    fs::remove(f + ".damaged");
    Engine db;
    EXPECT_EQ(error_of([&] { db.db_open(kb, f, db_place::in_file); }), kErrNotTermDb);
    // Only the beginnings of a real database count as damage; foreign bytes are refused with the
    // same error but are not reported as damaged.
    EXPECT_EQ(db.damage_found(f), c.cut);
    EXPECT_EQ(fs::exists(f + ".damaged"), c.cut);
    // The size shows that neither kind of file was filled up into a new database.
    EXPECT_EQ(fs::file_size(f), c.bytes.size());
  }
  // Truncated to 0 bytes, the same name is now accepted and made into a new database.
  std::ofstream(f, std::ios::binary | std::ios::trunc).close();
  fs::remove(f + ".damaged");
  Engine db;
  db.db_open(kb, f, db_place::in_file);
  EXPECT_TRUE(db.made_new(kb));
  EXPECT_FALSE(db.damaged(kb));
}

// A store that shrinks after it was opened (its log cut under it): the read
// that comes short is damage, not a fault of the disk.
TEST(TermDbFiles, AReadThatComesShortIsDamage) {
  TempDir dir;
  const std::string f = dir.file("shrinks.kbo");
  Engine db;
  db.db_create(kb, f, db_place::in_file);
  // About 200 bytes for each of 6000 terms make well over a megabyte, far more than the small
  // cache set below can hold.
  for (int i = 0; i < 6000; ++i) db.chain_insertz(kb, "c", std::to_string(i) + std::string(200, '.'));
  db.db_flush(kb);  // in the log, not yet in the file
  // With such a small cache the pages must be fetched again, so the walk really reads from the
  // shortened log and not from memory.
  db.set_cache_kib(kb, 1);
  ASSERT_GT(fs::file_size(f + "-wal"), 20 * 4096u);
  // A log begins with 32 bytes, and each page in it takes a 24-byte frame header and 4096 bytes of
  // data. This leaves 32 + 2 * 4120 = 8272 bytes, the first two frames, while the open connection
  // still counts on the others.
  fs::resize_file(f + "-wal", 32 + 2 * (24 + 4096));
  EXPECT_EQ(error_of([&] { terms_of_chain(db, "c"); }), kErrNotTermDb);
  EXPECT_TRUE(db.damaged(kb));
  EXPECT_EQ(error_of([&] { db.chain_insertz(kb, "c", "more"); }), kErrDamaged);
}

}  // namespace
}  // namespace kq::termdb
