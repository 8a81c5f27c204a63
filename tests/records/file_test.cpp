// The record file: its trees, the scratch database, the linked database,
// and the commit after every record.
#include <filesystem>
#include <fstream>

#include "fixture.h"
#include "platform/facts/binary_codec.h"
#include "state/record_services.h"
#include "state/registry.h"

namespace kq::test {
namespace {

namespace fsys = std::filesystem;
using namespace kq::records;

// Lists the names of the trees registered in the state for one database, in the order found. The
// callback returns false to go on to the next tree.
std::vector<std::string> registered(Context& ctx, db_selector db) {
  std::vector<std::string> out;
  state::get_bt_sels(ctx.state.main, db, [&](const std::string& t, btree_sel) {
    out.push_back(t);
    return false;
  });
  return out;
}

// Lists files whose name starts with temp; rfind with position 0 can match only at the start. The
// folder order is unspecified, so callers expect one name at most.
std::vector<std::string> scratch_files(const TempDir& tmp) {
  std::vector<std::string> out;
  for (const auto& e : fsys::directory_iterator(tmp.dir()))
    if (e.path().filename().string().rfind("temp", 0) == 0) out.push_back(e.path().filename().string());
  return out;
}

using RecordFile = RecordsTest;

TEST_F(RecordFile, NewFileHoldsTheFourTreesAndNoChainAndReopensTheSame) {
  use_files();
  open_db(ctx);
  // The order matters too, since the lists are compared as whole vectors.
  const std::vector<std::string> four = {"type", "selection", "sorting", "objects"};
  EXPECT_EQ(db.bt_list(db_selector::bib), four);
  EXPECT_EQ(registered(ctx, db_selector::bib), four);
  EXPECT_TRUE(db.chain_list(db_selector::bib).empty());
  for (const auto& [name, len] : std::vector<std::pair<std::string, std::uint32_t>>{
           {"type", 200}, {"selection", 10}, {"sorting", 10}, {"objects", 72}}) {
    auto s = db.bt_statistics(*get_tree(ctx, name));
    EXPECT_EQ(s.key_len, len) << name;
    EXPECT_EQ(s.order, 4u) << name;
  }
  close_db(ctx);
  // Closing must also drop the registrations, or the state would keep selectors of a closed
  // database.
  EXPECT_TRUE(registered(ctx, db_selector::bib).empty());

  // A dictionary tree is registered under its own name on the next opening.
  open_db(ctx);
  ctx.state.dbcfg.add(state::has_dic{"author"});
  // The field is spelt Author but the tree is later found as author, so the tree takes its name
  // from the has_dic fact.
  add("book", {{"Author", "Smith"}});
  close_db(ctx);
  open_db(ctx);
  EXPECT_EQ(registered(ctx, db_selector::bib),
            (std::vector<std::string>{"type", "selection", "sorting", "objects", "author"}));
}

TEST_F(RecordFile, ScratchDatabaseIsOurOwnAndLivesWhileOpen) {
  use_files();
  // Another copy's scratch file in the same folder is never touched.
  std::ofstream(tmp.file("temp.dba")) << "another copy's";
  open_db(ctx);
  ASSERT_FALSE(ctx.records.scratch.empty());
  // The name temp.dba is already taken in this folder, so opening has to choose another one.
  EXPECT_NE(ctx.records.scratch, tmp.file("temp.dba"));
  EXPECT_TRUE(fsys::exists(ctx.records.scratch));
  EXPECT_TRUE(db.is_open(db_selector::tempdba));
  const std::string mine = ctx.records.scratch;

  // A second program in the folder gets a scratch name of its own.
  termdb::Engine db2;
  // The second context has its own engine and its own database file, but shares the program folder
  // where the scratch files go.
  Context other;
  other.db = &db2;
  other.state.main.add(state::exe_dir{tmp.dir()});
  other.state.main.add(state::db_name{tmp.file("u.dba")});
  open_db(other);
  EXPECT_NE(other.records.scratch, mine);
  close_db(other);
  // Closing the other program removes its own scratch file and leaves ours in place.
  EXPECT_TRUE(fsys::exists(mine));

  close_db(ctx);
  EXPECT_FALSE(fsys::exists(mine));
  // Only the foreign file is left: both scratch files made here were deleted when their databases
  // closed.
  EXPECT_EQ(scratch_files(tmp), (std::vector<std::string>{"temp.dba"}));
  EXPECT_FALSE(db.is_open(db_selector::tempdba));
}

TEST_F(RecordFile, CloseWithNothingOpenDoesNothing) {
  use_files();
  EXPECT_NO_THROW(close_db(ctx));
  EXPECT_NO_THROW(close_db1(ctx));
}

TEST_F(RecordFile, NewDbEmptiesTheFile) {
  open_db(ctx);
  add("book", {{"title", "x"}});
  close_db(ctx);
  new_db(ctx);
  // The record chain has no first term, yet the four standard trees are there again, so the new
  // file can be used at once.
  EXPECT_FALSE(db.chain_first(db_selector::bib, kGeneral));
  EXPECT_EQ(db.bt_list(db_selector::bib).size(), 4u);
}

TEST_F(RecordFile, NotATermDatabaseIsAClearErrorAndNothingIsWritten) {
  use_files();
  const std::string junk = "this is not a database, just some text of ours\n";
  std::ofstream(tmp.file("t.dba"), std::ios::binary) << junk;
  try {
    open_db(ctx);
    // FAIL leaves the test at once, so the checks below run only after the expected error.
    FAIL() << "opened";
  } catch (const RunError& e) {
    EXPECT_EQ(e.code(), termdb::kErrNotTermDb);
  }
  EXPECT_FALSE(db.is_open(db_selector::bib));
  EXPECT_EQ(fs::read_file(tmp.file("t.dba")), junk);
  // The failed opening must leave no scratch file behind either.
  EXPECT_EQ(scratch_files(tmp), std::vector<std::string>{});
}

TEST_F(RecordFile, LinkedDatabase) {
  open_db(ctx);
  ctx.state.dbcfg.add(state::has_dic{"author"});
  add("book", {{"author", "Smith"}});
  close_db(ctx);

  // A missing file gives false, not an error, and leaves no linked database open.
  EXPECT_FALSE(open_db1(ctx, "missing.dba", ""));
  EXPECT_FALSE(db.is_open(db_selector::bib1));

  ASSERT_TRUE(open_db1(ctx, "t.dba", ""));
  // These are the four standard trees plus the author dictionary, registered under bib1 and so
  // kept apart from those of the main database.
  EXPECT_EQ(registered(ctx, db_selector::bib1).size(), 5u);
  close_db1(ctx);
  EXPECT_TRUE(registered(ctx, db_selector::bib1).empty());

  // Given a tree name, open_db1 registers that tree alone.
  ASSERT_TRUE(open_db1(ctx, "t.dba", "author"));
  EXPECT_EQ(registered(ctx, db_selector::bib1), std::vector<std::string>{"author"});
  close_db1(ctx);

  EXPECT_FALSE(open_db1(ctx, "t.dba", "Author"));  // names compare exactly
  // The false result here means only that the tree was not found. The database itself is open, so
  // the caller still has to close it.
  EXPECT_TRUE(db.is_open(db_selector::bib1));
  close_db1(ctx);
  EXPECT_FALSE(db.is_open(db_selector::bib1));
}

TEST_F(RecordFile, NamesAndFolders) {
  state::State s;
  // Without an exe_dir the bare file name is used, which means the current folder.
  EXPECT_EQ(db_file(s), "kq.dba");
  EXPECT_EQ(add_tmp_path(s, "temp.dba"), "temp.dba");
  // Folders are stored with their closing slash, and the file name is simply put after them.
  s.main.add(state::exe_dir{"/p/"});
  EXPECT_EQ(db_file(s), "/p/kq.dba");
  EXPECT_EQ(add_tmp_path(s, "temp.dba"), "/p/temp.dba");
  s.main.add(state::db_name{"/d/lib.dba"});
  // The name comes back with its folder but without the extension.
  EXPECT_EQ(state::get_db_name0(s), "/d/lib");
  s.main.add(state::tmp_dir{"/t/"});
  EXPECT_EQ(get_tmp_dir(s), "/t/");
}

// A copy of the file and its log taken while the database is still open,
// as a crash leaves them, holds every record added.
TEST_F(RecordFile, EveryAddedRecordIsCommitted) {
  use_files();
  open_db(ctx);
  ctx.state.dbcfg.add(state::has_dic{"author"});
  add("book", {{"author", "Smith"}});
  add("book", {{"author", "Jones"}});
  // The log may hold commits that are not yet in the main file, so it is copied along, under the
  // name that belongs to c.dba.
  for (const char* ext : {"", "-wal"})
    if (fsys::exists(tmp.file(std::string("t.dba") + ext)))
      fsys::copy_file(tmp.file(std::string("t.dba") + ext), tmp.file(std::string("c.dba") + ext));
  // A separate engine reads the copy, so nothing held in memory by the first one can help the
  // result.
  termdb::Engine after;
  after.db_open(db_selector::bib, tmp.file("c.dba"), db_place::in_file);
  int n = 0;
  after.chain_terms(db_selector::bib, kGeneral, [&](Ref, const std::string&) {
    ++n;
    return false;
  });
  EXPECT_EQ(n, 2);
  // The dictionary key has to be committed together with its record, or a search by author would
  // miss a record that exists.
  btree_sel bt = after.bt_open(db_selector::bib, "author");
  EXPECT_TRUE(after.key_search(bt, "Jones"));
}

}  // namespace
}  // namespace kq::test
