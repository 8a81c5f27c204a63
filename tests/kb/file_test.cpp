// Opening, creating and closing the knowledge base; key walks and listings.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "fixture.h"
#include "kb/kb_facts.h"
#include "lexicon/store.h"
#include "state/state.h"

namespace kq::kb::testing {
namespace {

namespace fs = std::filesystem;

// Works on a real file in a directory of its own for each process. The constructor opens nothing;
// each test opens the base itself, so it can prepare the file first. ctx points to engine and ui,
// which are declared before it and so outlive it.
class File : public ::testing::Test {
 public:
  File() {
    ctx.db = &engine;
    ctx.ui = &ui;
    ctx.state.screencfg.add(state::indexing_flag{});
    dir = fs::temp_directory_path() / ("kb_file_test_" + std::to_string(getpid()));
    fs::create_directories(dir);
    path = (dir / "inf.kbo").string();
  }
  ~File() override {
    // Closes a base that a test left open, also after a failed assertion, before its directory is
    // removed.
    engine.db_close(db_selector::kb);
    std::error_code ec;
    // The overload with an error code does not throw for file system errors; an exception leaving
    // a destructor would end the program.
    fs::remove_all(dir, ec);
  }
  // What kb check, the trees' keys and the chains' terms list of the file.
  std::string listing_of_file() {
    // Opening is part of what is tested, since it is where an old file gets converted. The
    // messages are cleared before each listing so that every part enters the text once.
    open_kb1(ctx, db_selector::kb, path, db_place::in_file);
    std::string out;
    auto faults = check_kb(ctx);
    for (const std::string& f : faults) out += f + "\n";
    if (faults.empty()) out += "ok\n";
    for (std::string_view tree : kTreeNames) {
      ui.message_clear();
      list_keys(ctx, *tree_handle(ctx, tree));
      out += ui.message_text() + "\n";
    }
    for (const char* chain : {"general", "duplicate_numbers", "chains"}) {
      ui.message_clear();
      list_terms(ctx, chain);
      out += ui.message_text() + "\n";
    }
    // Closed again, so that the next call reads what was really written to the file.
    engine.db_close(db_selector::kb);
    return out;
  }
  termdb::Engine engine;
  ui::HeadlessUi ui;
  Context ctx;
  fs::path dir;
  std::string path;
};

TEST_F(File, CreatesSixTreesThenOpensThem) {
  // The file does not exist yet, so this open creates it.
  open_kb(ctx, db_selector::kb, path, db_place::in_file);
  EXPECT_EQ(engine.bt_list(db_selector::kb),
            (std::vector<std::string>{"preds", "subjs", "objs", "refs", "chains", "chainn"}));
  std::vector<std::string> names;
  for (const ind_name& n : ctx.kb.facts.all<ind_name>()) names.push_back(n.name);
  // The registrations stand in the same order as the trees in the file.
  EXPECT_EQ(names, engine.bt_list(db_selector::kb));
  for (int i = 0; i < 6; ++i) {
    termdb::BtStats s = engine.bt_statistics(*tree_handle(ctx, kTreeNames[i]));
    EXPECT_EQ(s.key_len, kTreeKeyLen[i]) << kTreeNames[i];
    EXPECT_EQ(s.order, 4u);
  }
  EXPECT_EQ(lexicon::get_kb_name(ctx).file_name, path);
  // "zed like yak" goes in before "amy hate bob", so the first keys in sort order are not the
  // first inserted ones, and the positions checked after reopening cannot be left over from
  // insertion order.
  insert_kb(ctx, 1, "general", clause_of(statement({"zed"}, "like", {"yak"})));
  insert_kb(ctx, 1, "general", clause_of(statement({"amy"}, "hate", {"bob"})));
  ASSERT_TRUE(close_kb(ctx));

  open_kb1(ctx, db_selector::kb, path, db_place::in_file);
  // preds and subjs stand on their first keys, the others are not placed.
  EXPECT_EQ(engine.key_current(*tree_handle(ctx, "preds"))->key, word_key(word_field("hate"), 1));
  EXPECT_EQ(engine.key_current(*tree_handle(ctx, "subjs"))->key, word_key(word_field("amy"), 1));
  // "objs" has keys as well, so the missing current key means that the open did not place it, not
  // that the tree is empty.
  EXPECT_FALSE(engine.key_current(*tree_handle(ctx, "objs")));
  EXPECT_TRUE(check_kb(ctx).empty());
  // Six and not twelve: closing and opening again does not pile up registrations.
  EXPECT_EQ(ctx.kb.facts.count<ind_name>(), 6u);
}

TEST_F(File, AFirstStartCutShortIsCompletedAtTheNextOpen) {
  // Killed between the file's commit and its trees', or before any commit:
  // the file lacks trees, or holds nothing at all.
  for (int trees : {0, 3}) {
    SCOPED_TRACE(trees);
    // Each round starts without the file of the round before.
    fs::remove(path);
    {
      // With 3, this leaves a file that has "preds", "subjs" and "objs" but not the rest. The
      // inner scope ends this engine before the fixture's own opens the file.
      termdb::Engine other;
      other.db_create(db_selector::kb, path, db_place::in_file);
      for (int i = 0; i < trees; ++i)
        other.bt_create(db_selector::kb, kTreeNames[i], kTreeKeyLen[i], kTreeOrder,
                        kTreeDuplicates[i]);
    }
    open_kb(ctx, db_selector::kb, path, db_place::in_file);
    // The missing trees are added after those already there, so the order is that of a fresh file.
    EXPECT_EQ(engine.bt_list(db_selector::kb),
              (std::vector<std::string>{"preds", "subjs", "objs", "refs", "chains", "chainn"}));
    // An insertion followed by the check shows that the added trees can be used, not just that
    // they are listed.
    insert_kb(ctx, 1, "general", clause_of(statement({"zed"}, "like", {"yak"})));
    EXPECT_TRUE(check_kb(ctx).empty());
    ASSERT_TRUE(close_kb(ctx));
  }
  fs::remove(path);
  std::ofstream(path).close();  // an empty file
  open_kb1(ctx, db_selector::kb, path, db_place::in_file);
  EXPECT_EQ(engine.bt_list(db_selector::kb).size(), 6u);
  EXPECT_TRUE(check_kb(ctx).empty());
  ASSERT_TRUE(close_kb(ctx));
}

TEST_F(File, TheCheckReportsADamagedFile) {
  open_kb1(ctx, db_selector::kb, path, db_place::in_file);
  // Enough entries to make the file larger than three blocks of 4096 bytes, so that its middle
  // lies well away from the start.
  for (int i = 0; i < 400; ++i)
    insert_kb(ctx, 1, "general",
              clause_of(statement({"zed" + std::to_string(i)}, "like", {"yak"})));
  EXPECT_TRUE(check_kb(ctx).empty());
  ASSERT_TRUE(close_kb(ctx));
  const auto size = fs::file_size(path);
  ASSERT_GT(size, 3u * 4096);
  {
    std::fstream io(path, std::ios::in | std::ios::out | std::ios::binary);
    // Rounds the middle down to a block boundary and goes 100 bytes in: a size of 20480 gives
    // 10240, then 8192, then 8292. The 600 bytes written end at 700 within the block, so a single
    // block is damaged.
    io.seekp(static_cast<std::streamoff>(size / 2 / 4096 * 4096 + 100));
    io << std::string(600, '\x7f');
  }
  bool reported = false;
  // Where the damage lands decides how it shows. Either the base opens and the check gives a fault
  // that starts with "file: ", or the open itself throws; a RunError with another code leaves
  // reported false and fails the test.
  try {
    open_kb1(ctx, db_selector::kb, path, db_place::in_file);
    for (const std::string& f : check_kb(ctx))
      if (f.rfind("file: ", 0) == 0) reported = true;
  } catch (const RunError& e) {
    reported = e.code() == termdb::kErrNotTermDb;  // damaged where the open reads
  }
  EXPECT_TRUE(reported);
}

TEST_F(File, CloseWritesAMemoryCopyBack) {
  open_kb(ctx, db_selector::kb, path, db_place::in_file);
  // Opening and closing once leaves a complete file to copy from.
  ASSERT_TRUE(close_kb(ctx));
  // The load command's memory case: the same name, held in memory.
  engine.db_open(db_selector::tmp, path, db_place::in_file);
  // The copy in memory has the file's own name, which is how closing knows where to write it back.
  engine.db_copy(db_selector::tmp, path, db_place::in_memory);
  engine.db_close(db_selector::tmp);
  open_kb(ctx, db_selector::kb, path, db_place::in_memory);
  insert_kb(ctx, 1, "general", clause_of(statement({"amy"}, "run")));
  ASSERT_TRUE(close_kb(ctx));
  // With the copy in memory gone, the entry found below can only come from the file.
  engine.db_delete(path, db_place::in_memory);

  open_kb(ctx, db_selector::kb, path, db_place::in_file);
  EXPECT_TRUE(engine.chain_first(db_selector::kb, "general"));
  EXPECT_TRUE(check_kb(ctx).empty());
}

TEST_F(File, CloseNeedsTheSixRegistrations) {
  open_kb(ctx, db_selector::kb, path, db_place::in_file);
  // One registration of six is missing, so close_kb refuses and leaves the base open; the
  // destructor closes it.
  ctx.kb.facts.remove_first<ind_name>([](const ind_name& n) { return n.name == "chainn"; });
  EXPECT_FALSE(close_kb(ctx));
  EXPECT_TRUE(engine.is_open(db_selector::kb));
}

// The store finds the trees by their registrations as they are now, also
// when the same handles are registered under other names.
TEST_F(File, TreesAreThoseRegisteredNow) {
  open_kb(ctx, db_selector::kb, path, db_place::in_file);
  // Keeps the handles under their first names, to tell later which tree was really marked.
  btree_sel preds = *tree_handle(ctx, "preds"), subjs = *tree_handle(ctx, "subjs");
  // Clears the stack, marks anew and returns the handles in stack order.
  auto marked = [&] {
    ctx.kb.indstack.records.clear();
    EXPECT_TRUE(mark_ind_stack(ctx, 2));
    std::vector<btree_sel> out;
    for (const ind_stack& r : ctx.kb.indstack.records) out.push_back(r.bt);
    return out;
  };
  EXPECT_EQ(marked(), (std::vector<btree_sel>{subjs, preds}));
  // A copy is needed, because the facts are removed before the loop adds them back.
  std::vector<ind_name> names(ctx.kb.facts.all<ind_name>().begin(),
                              ctx.kb.facts.all<ind_name>().end());
  ctx.kb.facts.remove_all<ind_name>();
  // n is a copy whose name can be changed: each handle stays as it is and only "preds" and "subjs"
  // trade places.
  for (ind_name n : names) {
    if (n.name == "preds") n.name = "subjs";
    else if (n.name == "subjs") n.name = "preds";
    ctx.kb.facts.add(n);
  }
  // The tree registered as "subjs" still comes first, but that is now the handle once called
  // "preds".
  EXPECT_EQ(marked(), (std::vector<btree_sel>{preds, subjs}));
  ctx.kb.facts.remove_first<ind_name>([](const ind_name& n) { return n.name == "preds"; });
  ctx.kb.indstack.records.clear();
  // With no tree registered as "preds" there is nothing to mark, and the failure is reported as
  // false.
  EXPECT_FALSE(mark_ind_stack(ctx, 2));
  EXPECT_FALSE(ind_clause(ctx, statement({"amy"}, "run"),
                          [](const sterm&, const sterm&, Ref) { return true; }));
  ctx.kb.facts.add(ind_name{subjs, "preds"});
  // The new registration stands last among the facts and the order is unchanged, so it follows the
  // names and not the position of the facts.
  EXPECT_EQ(marked(), (std::vector<btree_sel>{preds, subjs}));
}

TEST_F(File, KeyWalksAndListings) {
  open_kb(ctx, db_selector::kb, path, db_place::in_file);
  btree_sel objs = *tree_handle(ctx, "objs");
  // The callback would accept the first key, so false means that there was none to offer.
  EXPECT_FALSE(all_keys(ctx, objs, [](const std::string&, Ref) { return true; }));
  list_keys(ctx, objs);
  EXPECT_EQ(ui.message_text().substr(0, 10), "\nNoOfKeys0");

  insert_key(ctx, objs, "k", Ref{3});
  // The tree keeps one entry for "k", still with reference 3, as the walk below confirms.
  insert_key(ctx, objs, "k", Ref{4});  // there already: nothing
  int n = 0;
  all_keys(ctx, objs, [&](const std::string& k, Ref r) {
    EXPECT_EQ(k, "k");
    EXPECT_EQ(r, Ref{3});
    ++n;
    // Returning false asks for the next key, so n would exceed 1 if there were a second.
    return false;
  });
  EXPECT_EQ(n, 1);
  // The walk ran past the last key, yet the tree's position stays on it.
  EXPECT_EQ(engine.key_current(objs)->key, "k");

  ui.message_clear();
  list_keys(ctx, objs);
  // Labels and numbers follow each other without separators. Only the page size is taken from the
  // statistics; the other values are fixed by this tree and its one key.
  EXPECT_EQ(ui.message_text(), "\nNoOfKeys1NoOfPages1Depth1KeyLen25Order4PageSize" +
                                   std::to_string(engine.bt_statistics(objs).page_size) + "\n*k*");
  ui.message_clear();
  Ref r = insert_kb(ctx, 1, "general", clause_of(statement({"amy"}, "run")));
  list_terms(ctx, "general");
  EXPECT_EQ(ui.message_text().substr(0, 5), "\nc(c(");
  // A listed term ends with its reference, so the tail of the text is compared with the one
  // insert_kb returned.
  EXPECT_EQ(ui.message_text().substr(ui.message_text().size() - ref_text(r).size()), ref_text(r));
}

// A file the previous layout wrote (data/old_layout.kbo: four statements and
// a rule, with old_layout.listing what that program's kqtool listed of it)
// is converted at its first opening and reads exactly as before, then takes
// new entries.
TEST_F(File, AFileOfTheOldLayoutOpensConverted) {
  const std::string data = KQ_SOURCE_DIR "/tests/kb/data/";
  // Works on a copy, since opening converts the file in place and the stored sample must keep its
  // old layout.
  fs::copy_file(data + "old_layout.kbo", path);
  auto listing = [&] { return listing_of_file(); };
  // Binary mode keeps the line ends as they are for the exact comparison.
  std::ifstream in(data + "old_layout.listing", std::ios::binary);
  const std::string want{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // A listing that could not be read gives an empty string, which is caught here as a clear
  // failure.
  ASSERT_FALSE(want.empty());
  EXPECT_EQ(listing(), want);
  EXPECT_EQ(listing(), want);  // the converted file, opened again

  open_kb1(ctx, db_selector::kb, path, db_place::in_file);
  insert_kb(ctx, 1, "general", clause_of(statement({"EVE"}, "like", {"CARL"})));
  engine.db_close(db_selector::kb);
  open_kb1(ctx, db_selector::kb, path, db_place::in_file);
  EXPECT_TRUE(check_kb(ctx).empty());
  // Four statements and a rule make five keys, and the new statement adds the sixth.
  EXPECT_EQ(engine.bt_statistics(*tree_handle(ctx, "preds")).no_of_keys, 6u);
  // New entries go to the end of their chain, so the key of the new object must lead to the last
  // entry of "general".
  EXPECT_EQ(engine.key_search(*tree_handle(ctx, "objs"), word_key(word_field("CARL"), 3)),
            engine.chain_last(db_selector::kb, "general"));
}

// A file whose kept trees were stored one row of runs per tree and commit
// (data/layout1.kbo: statements, rules, two of them forgotten, with
// layout1.listing what that program's kqtool listed of it) reads exactly as
// before once converted, then takes new entries.
TEST_F(File, AFileOfTreeRunsOpensConverted) {
  const std::string data = KQ_SOURCE_DIR "/tests/kb/data/";
  // Again a copy, because the first listing below converts it.
  fs::copy_file(data + "layout1.kbo", path);
  std::ifstream in(data + "layout1.listing", std::ios::binary);
  const std::string want{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  ASSERT_FALSE(want.empty());
  EXPECT_EQ(listing_of_file(), want);
  EXPECT_EQ(listing_of_file(), want);  // the converted file, opened again

  open_kb1(ctx, db_selector::kb, path, db_place::in_file);
  // Counted before the insertion rather than written as a fixed number, so the check after
  // reopening needs only the growth by one.
  const std::uint32_t preds = engine.bt_statistics(*tree_handle(ctx, "preds")).no_of_keys;
  insert_kb(ctx, 1, "general", clause_of(statement({"EVE"}, "like", {"CARL"})));
  engine.db_close(db_selector::kb);
  // Opening again shows that the new entry was written to the converted file and not merely held
  // by the engine.
  open_kb1(ctx, db_selector::kb, path, db_place::in_file);
  EXPECT_TRUE(check_kb(ctx).empty());
  EXPECT_EQ(engine.bt_statistics(*tree_handle(ctx, "preds")).no_of_keys, preds + 1);
  EXPECT_EQ(engine.key_search(*tree_handle(ctx, "objs"), word_key(word_field("CARL"), 3)),
            engine.chain_last(db_selector::kb, "general"));
}

}  // namespace
}  // namespace kq::kb::testing
