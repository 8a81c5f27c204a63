// The file commands of the menus over temporary folders: what they open,
// write and record, and their notes.

#include <gtest/gtest.h>

#include <filesystem>

#include "dialogue/file_commands.h"
#include "dialogue/dialogue_state.h"
#include "kb/kb_facts.h"
#include "lexicon/lexicon.h"
#include "state/state.h"
#include "fixture.h"
#include "kb/kb.h"
#include "lexicon/analysis.h"
#include "lexicon/store.h"
#include "lexicon/writer.h"
#include "platform/facts/text_codec.h"
#include "platform/termdb/engine.h"

namespace kq::dialogue::testing {
namespace {

namespace fsys = std::filesystem;

// A Reactor with a semantics table of its own.
class SemanticsReactor final : public Reactor {
 public:
  bool reaction1(Context&, int, const std::string&, const parser::sent&) override { return true; }
  const parser::Semantics& semantics(Context&) override { return relations; }
  bool clear_txt(Context&) override { return false; }
  bool add_txt(Context&, std::string_view) override { return false; }
  // The path is noted before the text is checked, so loaded also changes when the load fails.
  // Success depends on the file holding exactly "ok", which lets a test choose the outcome by what
  // it writes.
  bool load_semantics(Context&, const std::string& path) override {
    loaded = path;
    return fs::read_text(path) == "ok";
  }
  bool save_semantics(Context&, const std::string& path) override {
    fs::write_text(path, "saved");
    return true;
  }
  void clear_semantics(Context&) override { cleared = true; }
  parser::RelationFacts relations;
  std::string loaded;
  bool cleared = false;
};

// Starts each test with an empty work folder, a knowledge base open in a file there, and the
// reactor hooked into the dialogue. Tests queue the answers to the dialogs first, in the order the
// command will ask, then call process or misc, and look at the boxes, the files and the recorded
// names.
class FileCommandsTest : public support::PipelineTest {
 protected:
  FileCommandsTest() : PipelineTest(dialogue_words()) {
    kb_file = (work / "inf.kbo").string();
    kb::open_kb(ctx, db_selector::kb, kb_file, db_place::in_file);
    ctx.dialogue.reactor = &reactor;
  }
  // The body runs before the members are destroyed, so the reactor is unhooked while it still
  // exists and the knowledge base is closed while its folder is still there.
  ~FileCommandsTest() override {
    ctx.dialogue.reactor = nullptr;
    kb::close_kb(ctx);
  }
  std::string path(const std::string& name) const { return (work / name).string(); }
  // A statement stored in the open knowledge base's chain "general".
  void store(const std::string& chain) {
    // The chain is the one the caller names, and its single term "x" has no meaning: the tests ask
    // whether the chain exists.
    ctx.db->chain_insertz(db_selector::kb, chain, "x");
    // For a knowledge base held in memory this does not reach its file, as the test with the chain
    // "unsaved" shows.
    ctx.db->db_flush(db_selector::kb);
  }
  // A chain exists here when it has a first term. The selector lets a test look into a second
  // database opened as tmp without closing the current one.
  bool has_chain(db_selector sel, const std::string& chain) {
    return ctx.db->chain_first(sel, chain).has_value();
  }
  // Collects from all boxes shown since the test began, so the counts add up over several
  // commands.
  std::vector<std::string> notes() {
    std::vector<std::string> out;
    for (const auto& b : ui.boxes())
      if (b.kind == ui::HeadlessUi::BoxKind::note) out.push_back(b.text);
    return out;
  }

  support::WorkFolder work{ctx, "files"};
  SemanticsReactor reactor;
  std::string kb_file;
};

TEST_F(FileCommandsTest, LoadKnowledgeBaseInFileAndInMemory) {
  // The middle case closes the Work place list without a choice, which has the same effect as
  // choosing File.
  struct Case {
    std::optional<int> choice;  // the Work place answer (nullopt: closed)
    db_place place;
  } cases[] = {{0, db_place::in_file}, {std::nullopt, db_place::in_file}, {1, db_place::in_memory}};
  int n = 0;
  for (const Case& c : cases) {
    const std::string other = path("other" + std::to_string(++n) + ".kbo");
    ui.answer_file(other);
    ui.answer_choose(c.choice);
    process(ctx, 3);
    const lexicon::kb_name k = lexicon::get_kb_name(ctx);
    EXPECT_EQ(k.file_name, other);
    EXPECT_EQ(k.place, c.place);
    EXPECT_TRUE(fsys::exists(other));  // a missing file is created
    EXPECT_EQ(lexicon::get_work_dir(ctx), work.string() + "/");
    EXPECT_TRUE(kb::tree_handle(ctx, "preds").has_value());
  }
  EXPECT_TRUE(notes().empty());
  EXPECT_EQ(ui.boxes().front().title, "Source file name");
  EXPECT_EQ(ui.boxes()[1].title, "Work place");
}

TEST_F(FileCommandsTest, MemoryCopyIsSavedElsewhereAndWrittenBackAtClose) {
  store("before");
  ui.answer_file(kb_file);
  ui.answer_choose(1);  // Memory
  process(ctx, 3);
  // The knowledge base is now a copy in memory, so this chain is not in kb_file yet. It reaches
  // copy.kbo through the save command and kb_file through close_kb.
  store("added");
  EXPECT_TRUE(has_chain(db_selector::kb, "added"));
  const std::string copy = path("copy.kbo");
  ui.answer_file(copy);
  process(ctx, 4);
  ASSERT_TRUE(fsys::exists(copy));
  ctx.db->db_open(db_selector::tmp, copy, db_place::in_file);
  EXPECT_TRUE(has_chain(db_selector::tmp, "added"));
  ctx.db->db_close(db_selector::tmp);
  // The file itself is written at close.
  kb::close_kb(ctx);
  // Opened in the file this time, so the check reads what is on the disk and not what was in
  // memory.
  kb::open_kb(ctx, db_selector::kb, kb_file, db_place::in_file);
  EXPECT_TRUE(has_chain(db_selector::kb, "added"));
}

TEST_F(FileCommandsTest, LoadingAnotherDropsTheUnsavedMemoryChanges) {
  ui.answer_file(kb_file);
  ui.answer_choose(1);
  process(ctx, 3);
  store("unsaved");
  ui.answer_file(path("next.kbo"));
  ui.answer_choose(0);
  // Loading another source lets go of the memory copy without writing it back, unlike close_kb,
  // which does write it. The check below therefore finds no "unsaved" in the file.
  process(ctx, 3);
  kb::close_kb(ctx);
  kb::open_kb(ctx, db_selector::kb, kb_file, db_place::in_file);
  EXPECT_FALSE(has_chain(db_selector::kb, "unsaved"));
}

TEST_F(FileCommandsTest, ReloadingTheSameFileAsMemory) {
  store("kept");
  // The second round is the harder one: it loads the file while a memory copy of that same file is
  // the open knowledge base.
  for (int i = 0; i < 2; ++i) {
    ui.answer_file(kb_file);
    ui.answer_choose(1);
    process(ctx, 3);
  }
  EXPECT_EQ(lexicon::get_kb_name(ctx).place, db_place::in_memory);
  EXPECT_TRUE(has_chain(db_selector::kb, "kept"));
  EXPECT_TRUE(notes().empty());
}

TEST_F(FileCommandsTest, ABadSourceKeepsTheOldKnowledgeBase) {
  store("old");
  const std::string junk = path("junk.kbo");
  fs::write_text(junk, "not a database");
  ui.answer_file(junk);
  ui.answer_choose(0);
  // The first process call uses up the junk file and the choice 0, the second gets this empty
  // name. Both end in the same note, and the old knowledge base stays open under its old name.
  ui.answer_file("");  // and a cancelled dialog
  process(ctx, 3);
  process(ctx, 3);
  EXPECT_EQ(notes(), (std::vector<std::string>{std::string(kCantOpenSource),
                                               std::string(kCantOpenSource)}));
  EXPECT_EQ(lexicon::get_kb_name(ctx).file_name, kb_file);
  EXPECT_TRUE(has_chain(db_selector::kb, "old"));
}

TEST_F(FileCommandsTest, SaveKnowledgeBaseCancelledWritesNothing) {
  // No answer is queued, so the dialog counts as cancelled. Unlike a cancelled load, a cancelled
  // save shows no note, and the save dialog stays the last box.
  process(ctx, 4);
  EXPECT_TRUE(notes().empty());
  EXPECT_EQ(ui.boxes().back().kind, ui::HeadlessUi::BoxKind::file_save);
  EXPECT_EQ(ui.boxes().back().title, "Target directory and file");
}

TEST_F(FileCommandsTest, SemanticsCommands) {
  const std::string good = path("good.kbo");
  fs::write_text(good, "ok");
  ui.answer_file(good);
  process(ctx, 6);
  EXPECT_EQ(reactor.loaded, good);
  EXPECT_TRUE(notes().empty());
  ui.answer_file(path("missing.kbo"));
  process(ctx, 6);
  const std::string bad = path("bad.kbo");
  fs::write_text(bad, "bad");
  ui.answer_file(bad);
  process(ctx, 6);
  process(ctx, 6);  // cancelled
  // One note each for the missing file, the bad one and the cancelled dialog; the good load before
  // them added none.
  EXPECT_EQ(notes(), std::vector<std::string>(3, std::string(kCantReadSource)));

  const std::string target = path("sem.kbo");
  ui.answer_file(target);
  process(ctx, 7);
  EXPECT_EQ(fs::read_text(target), "saved");
  process(ctx, 7);  // cancelled: nothing
  end_prog(ctx);
  EXPECT_TRUE(reactor.cleared);
}

TEST_F(FileCommandsTest, ShowDirectories) {
  misc(ctx, 2);
  EXPECT_EQ(ui.message_text(), "\n Work:           " + work.string() + "/" +
                                   "\n Dictionary:     Memory" + "\n Knowledge base: " + kb_file);
  // The folder is shown just for a place in a file. A dictionary in memory has no folder to show,
  // so its line above reads "Memory".
  EXPECT_EQ(place_dir("/a/", db_place::in_file), "/a/");
  EXPECT_EQ(place_dir("/a/", db_place::in_ems), "E M S");
}

TEST_F(FileCommandsTest, ChangeWorkDirectory) {
  // What is kept is the part up to and including the last slash; the file name is dropped.
  ui.answer_file("/some/where/file.txt");
  misc(ctx, 6);
  EXPECT_EQ(lexicon::get_work_dir(ctx), "/some/where/");
  EXPECT_EQ(ui.boxes().back().initial, work.string() + "/");  // starts in the work folder
  misc(ctx, 6);  // cancelled
  EXPECT_EQ(lexicon::get_work_dir(ctx), "/some/where/");
}

// Save dictionary, then Load dictionary in memory and in a file: the saved
// word is found again; the file copy is "fdic.*" of the chosen folder.
TEST_F(FileCommandsTest, DictionaryRoundTrip) {
  ASSERT_TRUE(lexicon::add_dic_word(ctx, "zork", lexicon::part{lexicon::part_n{}}));
  const std::string saved = path("mine.dic");
  ui.answer_file(saved);
  misc(ctx, 5);
  // Saving writes a pair: the chosen .dic and a .prt twin of the same name beside it. Loading
  // needs both.
  ASSERT_TRUE(fsys::exists(path("mine.prt")));

  ui.answer_file(saved);
  ui.answer_choose(1);  // Memory
  misc(ctx, 4);
  EXPECT_TRUE(notes().empty());
  EXPECT_EQ(lexicon::get_dic_dir(ctx).place, db_place::in_memory);
  EXPECT_TRUE(lexicon::check_word(ctx, "zork", lexicon::part{lexicon::part_n{}}));

  fsys::create_directories(work / "tmp");
  ui.answer_file(saved);
  ui.answer_choose(0);  // File
  // This answer supplies the folder alone. Its name "anything" is replaced by "fdic", so the copy
  // becomes tmp/fdic.dic and tmp/fdic.prt.
  ui.answer_file(path("tmp/anything.dic"));
  misc(ctx, 4);
  EXPECT_TRUE(notes().empty());
  EXPECT_EQ(lexicon::get_dic_dir(ctx).folder, path("tmp/"));
  EXPECT_TRUE(fsys::exists(path("tmp/fdic.dic")));
  EXPECT_TRUE(fsys::exists(path("tmp/fdic.prt")));
  EXPECT_FALSE(fsys::exists(path("tmp/anything.dic")));
  EXPECT_TRUE(lexicon::check_word(ctx, "zork", lexicon::part{lexicon::part_n{}}));
  // The chosen files were not written over.
  EXPECT_TRUE(fsys::exists(saved));
}

TEST_F(FileCommandsTest, LoadDictionaryFailuresKeepTheOpenOne) {
  fs::write_text(path("lone.dic"), "x");  // no parts twin
  ui.answer_file(path("lone.dic"));
  misc(ctx, 4);
  misc(ctx, 4);  // cancelled
  // The missing twin and the cancelled source dialog give the same note. Cancelling the later
  // dialog for the temporary file gives none, so the count below is still 2.
  EXPECT_EQ(notes(), std::vector<std::string>(2, std::string(kCantLoadDic)));
  // A cancelled temporary file: nothing changes, no note.
  const std::string saved = path("mine.dic");
  ui.answer_file(saved);
  misc(ctx, 5);
  ui.answer_file(saved);
  ui.answer_choose(0);
  ui.answer_file("");
  misc(ctx, 4);
  EXPECT_EQ(notes().size(), 2u);
  EXPECT_TRUE(lexicon::check_word(ctx, "dog", lexicon::part{lexicon::part_n{}}));
}

// The question at exit: only when words were added since the dictionary
// was loaded or saved; Yes writes them over the pair it was loaded from,
// No keeps that pair as it was.
TEST_F(FileCommandsTest, NewWordsAtExit) {
  // Counts since the start of the test, so the expected values climb 0, 1, 2 and an unchanged
  // number means that nothing was asked.
  auto asked = [&] {
    int n = 0;
    for (const auto& b : ui.boxes())
      if (b.kind == ui::HeadlessUi::BoxKind::ask && b.text == kSaveNewWords) ++n;
    return n;
  };
  const lexicon::part noun{lexicon::part_n{}};
  ASSERT_TRUE(lexicon::add_dic_word(ctx, "zork", noun));
  const std::string mine = path("mine.dic");
  ui.answer_file(mine);
  misc(ctx, 5);
  save_new_words(ctx);  // saved: nothing to ask
  EXPECT_EQ(asked(), 0);

  // Reads the pair from the disk again and drops the words held in memory, so check_word after it
  // tells what was really saved.
  auto load_mine = [&] {
    ui.answer_file(mine);
    ui.answer_choose(1);  // Memory
    misc(ctx, 4);
  };
  load_mine();
  save_new_words(ctx);  // just loaded: nothing to ask
  EXPECT_EQ(asked(), 0);
  ASSERT_TRUE(lexicon::add_dic_word(ctx, "blick", noun));
  ui.answer_ask(1);  // No
  save_new_words(ctx);
  EXPECT_EQ(asked(), 1);
  load_mine();
  EXPECT_FALSE(lexicon::check_word(ctx, "blick", noun));

  // Added once more because the reload above dropped it together with the refused save.
  ASSERT_TRUE(lexicon::add_dic_word(ctx, "blick", noun));
  ui.answer_ask(0);  // Yes
  save_new_words(ctx);
  EXPECT_EQ(asked(), 2);
  EXPECT_EQ(ui.boxes().back().title, kProgramTitle);
  // No file of this name may be left beside the dictionary once the save is done.
  EXPECT_FALSE(fsys::exists(mine + ".kqcopy"));
  load_mine();
  EXPECT_TRUE(lexicon::check_word(ctx, "blick", noun));
  EXPECT_TRUE(lexicon::check_word(ctx, "zork", noun));
  // The reload made the dictionary unchanged again, so the count stays at 2.
  save_new_words(ctx);
  EXPECT_EQ(asked(), 2);
}

}  // namespace
}  // namespace kq::dialogue::testing
