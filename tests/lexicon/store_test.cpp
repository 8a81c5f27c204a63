// The dictionary store: the duplicate-key walk, the writer, start-up and
// shut-down from files, the settings accessors.
#include "lexicon/store.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "fixture.h"
#include "platform/facts/binary_codec.h"
#include "platform/facts/fact_table.h"
#include "platform/termdb/engine.h"
#include "state/main_facts.h"
#include "state/state.h"

namespace kq::lexicon {
namespace {

using testing::Fixture;

// Collects the ref ids stored under one key, in the order the walk gives them. The callback
// returns false for every entry, which keeps the walk going, so the result shows all duplicates
// and not just the first.
std::vector<std::uint32_t> walk(termdb::Engine& db, btree_sel t, std::string_view key) {
  std::vector<std::uint32_t> out;
  allkeys_dupl(db, t, key, [&](Ref r) {
    out.push_back(r.id);
    return false;
  });
  return out;
}

TEST(DuplicateKeyWalk, GivesEveryEntryOfTheKeyInRefOrder) {
  termdb::Engine db;
  db.db_create(db_selector::tdba, "w", db_place::in_memory);
  btree_sel t = db.bt_create(db_selector::tdba, "t", 4, 8, true);
  // The "bb" refs go in as 30, 10, 20 with other keys between them, so the sorted 10, 20, 30
  // expected below can't be mere insertion order.
  db.key_insert(t, "bb", Ref{30});
  db.key_insert(t, "aa", Ref{5});
  db.key_insert(t, "bb", Ref{10});
  db.key_insert(t, "bb", Ref{20});
  db.key_insert(t, "cc", Ref{1});
  db.key_insert(t, "abcd", Ref{7});
  EXPECT_EQ(walk(db, t, "bb"), (std::vector<std::uint32_t>{10, 20, 30}));
  EXPECT_EQ(walk(db, t, "aa"), (std::vector<std::uint32_t>{5}));  // the tree's first key
  EXPECT_EQ(walk(db, t, "cc"), (std::vector<std::uint32_t>{1}));  // its last
  // "b" is only the beginning of "bb" and must not match it; "zz" sorts behind the last key, where
  // the walk has no entry to start from.
  EXPECT_TRUE(walk(db, t, "b").empty());
  EXPECT_TRUE(walk(db, t, "zz").empty());
  // A key longer than the key length is sought as the tree cuts it.
  EXPECT_EQ(walk(db, t, "abcdef"), (std::vector<std::uint32_t>{7}));
}

TEST(DuplicateKeyWalk, NestedWalksOverOneTreeDoNotEndEachOther) {
  termdb::Engine db;
  db.db_create(db_selector::tdba, "w", db_place::in_memory);
  btree_sel t = db.bt_create(db_selector::tdba, "t", 8, 8, true);
  // Both keys live in one tree, so the inner walk moves about in the same tree while the outer one
  // is still under way.
  for (std::uint32_t r : {1, 2, 3}) db.key_insert(t, "outer", Ref{r});
  for (std::uint32_t r : {4, 5}) db.key_insert(t, "inner", Ref{r});
  std::vector<std::uint32_t> outer, inner;
  allkeys_dupl(db, t, "outer", [&](Ref r) {
    outer.push_back(r.id);
    allkeys_dupl(db, t, "inner", [&](Ref i) {
      inner.push_back(i.id);
      return false;
    });
    return false;
  });
  EXPECT_EQ(outer, (std::vector<std::uint32_t>{1, 2, 3}));
  // The inner walk runs once for each of the three outer entries and finds two refs each time: 3 x
  // 2 = 6. Fewer would mean that one walk had disturbed the other.
  EXPECT_EQ(inner.size(), 6u);
}

TEST(DicWriter, SharesEqualPartsAndFilesEveryRecordTwice) {
  // "walk" and "talk" have equal classes and "go" has its own, so three words must leave only two
  // part terms in the chain.
  Fixture f({{"walk", part_v{}, {}}, {"talk", part_v{}, {}}, {"go", part_v{{258, 260}}, {{2, "went"}, {4, "gone"}}}});
  ASSERT_TRUE(f.ok);
  std::vector<std::string> parts, anoms;
  f.db.chain_terms(db_selector::cdba, kPartsChain, [&](Ref, const std::string& t) {
    parts.push_back(facts::to_text(facts::from_binary<part>(t)));
    return false;
  });
  f.db.chain_terms(db_selector::tdba, kAnomsChain, [&](Ref, const std::string& t) {
    anoms.push_back(facts::to_text(facts::from_binary<anom>(t)));
    return false;
  });
  EXPECT_EQ(parts, (std::vector<std::string>{"v([])", "v([258,260])"}));
  EXPECT_EQ(anoms, (std::vector<std::string>{"a(\"go\",v([258,260]),2,\"went\")",
                                             "a(\"go\",v([258,260]),4,\"gone\")"}));
  // Both irregular forms of "go" are filed under the base word in the one tree, and each under its
  // own text in the other, so "gone" alone gives one.
  EXPECT_EQ(andic1_refs(f.ctx, "go").size(), 2u);
  EXPECT_EQ(andic2_refs(f.ctx, "gone").size(), 1u);
  // Equal ref lists mean that both words point at the same stored part term, not at two equal
  // copies.
  EXPECT_EQ(ndic_refs(f.ctx, "walk"), ndic_refs(f.ctx, "talk"));
}

TEST(DicWriter, RefusesWhatWouldBreakTheDictionary) {
  // The second argument sets the key length to 6, so the seven letters of "toolong" don't fit.
  Fixture f({}, 6);
  EXPECT_FALSE(add_dic_word(f.ctx, "", part_n{}));
  EXPECT_FALSE(add_dic_word(f.ctx, "toolong", part_n{}));            // beyond the key length
  EXPECT_FALSE(add_dic_word(f.ctx, "go", part_v{{258}}, {{4, "gone"}}));  // no text for form 2
  // A refused word must leave nothing behind: neither an index entry for "go" nor a term for
  // "gone", though that text was given.
  EXPECT_TRUE(ndic_refs(f.ctx, "go").empty());
  EXPECT_TRUE(f.db.chain_first(db_selector::tdba, kAnomsChain) == std::nullopt);
}

// A second text of an irregular form: both texts analyse to the form, the
// forms are written with the first; a class never stored or without the
// form's code takes none.
TEST(DicWriter, ASecondTextOfAFormIsFoundAndTheFirstIsWritten) {
  termdb::Engine db;
  Context ctx;
  ctx.db = &db;
  create_dic(db, kPartsFile, kFormsFile, db_place::in_memory);
  const part work = part_v{{258, 260}};
  {
    // The writer works on trees opened here and lives in a block of its own, so it is flushed and
    // gone before the databases are closed.
    DicWriter w(db, db.bt_open(db_selector::tdba, kNdic), db.bt_open(db_selector::tdba, kAndic1),
                db.bt_open(db_selector::tdba, kAndic2));
    ASSERT_TRUE(w.add_word("work", work, {{2, "wrought"}, {4, "wrought"}}));
    EXPECT_TRUE(w.add_second_form("work", work, 2, "worked"));
    EXPECT_TRUE(w.add_second_form("work", work, 4, "worked"));
    // A form's code is 256 plus its number: 2 and 4 match the stored 258 and 260, while 5 would
    // need 261.
    EXPECT_FALSE(w.add_second_form("work", work, 5, "worketh")) << "no code 261";
    EXPECT_FALSE(w.add_second_form("work", part_v{{258}}, 2, "worked")) << "no such class stored";
    w.flush();
  }
  // Closing doesn't discard an in-memory database: open_dic below opens the same two again and
  // finds the words.
  db.db_close(db_selector::cdba);
  db.db_close(db_selector::tdba);
  ctx.lexicon.alphabet = Alphabet::english();
  set_dic_dir(ctx, {"", db_place::in_memory});
  open_dic(ctx);
  // Gives the form numbers under which a text analyses to "work" with exactly this class. Other
  // analyses that ddic may offer are passed over, and returning false lets it go on to the next
  // one.
  auto forms_of = [&](const std::string& word) {
    std::vector<int> out;
    ddic(ctx, word, [&](const std::string& b, const part& p, int n) {
      if (b == "work" && p == work) out.push_back(n);
      return false;
    });
    return out;
  };
  EXPECT_EQ(forms_of("worked"), (std::vector<int>{2, 4}));
  EXPECT_EQ(forms_of("wrought"), (std::vector<int>{2, 4}));
  EXPECT_EQ(check_forms(ctx, "work", work, 2), "wrought");
  EXPECT_EQ(check_forms(ctx, "work", work, 4), "wrought");
  // Two first texts and two second ones make four entries under the base; the refused "worketh"
  // added none.
  EXPECT_EQ(andic1_refs(ctx, "work").size(), 4u);
  EXPECT_TRUE(andic2_refs(ctx, "worketh").empty());
}

TEST(DicWriter, AWordAddedToTheOpenDictionaryIsFoundAtOnce) {
  Fixture f;
  std::string before;
  // Returning true stops at the first analysis. For a word not in the dictionary that is the word
  // itself as its own base.
  ddic(f.ctx, "mice", [&](const std::string& b, const part&, int) {
    before = b;
    return true;
  });
  EXPECT_EQ(before, "mice");  // unknown, and remembered by the memo
  ASSERT_TRUE(add_dic_word(f.ctx, "mouse", part_n{{258}}, {{2, "mice"}}));
  // This finds "mouse" only if adding the word also made the remembered answer for "mice" void.
  auto bf = check_word(f.ctx, "mice", part_n{{258}});
  ASSERT_TRUE(bf);
  EXPECT_EQ(bf->base, "mouse");
  EXPECT_EQ(bf->form_no, 2);
  // An equal part is shared: "book" and a new noun keep one n([]) term.
  ASSERT_TRUE(add_dic_word(f.ctx, "pen", part_n{}));
  EXPECT_EQ(ndic_refs(f.ctx, "pen"), ndic_refs(f.ctx, "book"));
}

// A folder of its own as the current folder, removed afterwards.
class DicFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = std::filesystem::current_path();
    // The process id and the test's name keep tests that run at the same time out of each other's
    // folders.
    dir_ = std::filesystem::temp_directory_path() /
           ("kq_lexicon_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    // The dictionary and alphabet files are named without a folder, so they are written to and
    // looked for in the current one.
    std::filesystem::current_path(dir_);
  }
  void TearDown() override {
    // The old folder is restored first, so that the process doesn't stand in the folder being
    // removed.
    std::filesystem::current_path(old_);
    std::filesystem::remove_all(dir_);
  }

  // Writes the example dictionary and an alphabet into the folder.
  static void write_files() {
    termdb::Engine db;
    create_dic(db, kPartsFile, kFormsFile, db_place::in_file);
    DicWriter w(db, db.bt_open(db_selector::tdba, kNdic), db.bt_open(db_selector::tdba, kAndic1),
                db.bt_open(db_selector::tdba, kAndic2));
    for (const auto& x : testing::example_words()) w.add_word(x.base, x.cls, x.irregular);
    db.db_close(db_selector::cdba);
    db.db_close(db_selector::tdba);
    alphab_facts a;
    // Only lower-case letters are entered, five as vowels and 21 as consonants, which is why 'B'
    // is no consonant letter in the test below.
    for (char c = 'a'; c <= 'z'; ++c) {
      std::string s(1, c);
      if (std::string("aeiou").find(c) != std::string::npos)
        a.add(vowel{s});
      else
        a.add(consonant{s});
    }
    facts::save_fact_file(a, kAlphabetFile);
  }

  std::filesystem::path old_, dir_;
};

TEST_F(DicFiles, BeginDicWorksOnMemoryCopiesAndEndDicDropsThem) {
  write_files();
  termdb::Engine db;
  Context ctx;
  ctx.db = &db;
  EXPECT_EQ(get_dic_dir(ctx), (dic_dir{"", db_place::in_memory}));
  const std::string folder = dir_.string() + "/";
  // begin_dic takes the dictionary's folder from this fact; the trailing slash belongs to it, as
  // the folder comes back unchanged in the setting.
  ctx.state.main.add(state::exe_dir{folder});
  begin_dic(ctx);
  EXPECT_EQ(get_dic_dir(ctx), (dic_dir{folder, db_place::in_file}));
  EXPECT_TRUE(consonant_letter(ctx, 'b'));
  EXPECT_TRUE(vowel_letter(ctx, 'a'));
  EXPECT_FALSE(consonant_letter(ctx, 'B'));
  auto bf = check_word(ctx, "stopped", part_v{{512}});
  ASSERT_TRUE(bf);
  EXPECT_EQ(bf->base, "stop");
  // Words added go to the memory copies only.
  ASSERT_TRUE(add_dic_word(ctx, "pen", part_n{}));
  EXPECT_TRUE(end_dic(ctx));
  // The first call closed the dictionary and dropped the alphabet with it, so a second has nothing
  // to end and says so by false instead of throwing.
  EXPECT_FALSE(end_dic(ctx));  // no tree registered any more
  EXPECT_FALSE(consonant_letter(ctx, 'b'));
  // The memory copy itself is gone, not just closed, so opening it by name fails.
  EXPECT_THROW(db.db_open(db_selector::cdba, kPartsFile, db_place::in_memory), RunError);
  // The files are as they were.
  begin_dic(ctx);
  // "pen" was added before end_dic; a fresh start reads the files again and doesn't know it.
  EXPECT_EQ(check_word(ctx, "pen", part_n{}), std::nullopt);
  EXPECT_TRUE(end_dic(ctx));
}

TEST_F(DicFiles, AnotherPairCanBeLoadedIntoMemoryAfterCloseDic) {
  write_files();
  termdb::Engine db;
  Context ctx;
  ctx.db = &db;
  // No exe_dir fact is set here, so the files are found through the current folder.
  begin_dic(ctx);
  ASSERT_TRUE(close_dic(ctx));
  EXPECT_FALSE(close_dic(ctx));
  // The Load dictionary command's memory case: copy a pair into memory
  // under the standard names, then open_dic.
  db.db_open(db_selector::cdba, kPartsFile, db_place::in_file);
  db.db_copy(db_selector::cdba, kPartsFile, db_place::in_memory);
  // The file is closed once its copy is made, which leaves the selector free for open_dic to open
  // the memory copy.
  db.db_close(db_selector::cdba);
  db.db_open(db_selector::tdba, kFormsFile, db_place::in_file);
  db.db_copy(db_selector::tdba, kFormsFile, db_place::in_memory);
  db.db_close(db_selector::tdba);
  // begin_dic left the place at in_file. open_dic goes by this setting, so it has to be changed
  // before the call.
  set_dic_dir(ctx, {"", db_place::in_memory});
  open_dic(ctx);
  EXPECT_EQ(check_word(ctx, "went", part_v{{258, 260}}), (BaseForm{"go", 2}));
  EXPECT_TRUE(end_dic(ctx));
}

TEST_F(DicFiles, APairSavedUnderAnotherNameOpensUnderThatName) {
  write_files();
  std::filesystem::rename(kPartsFile, "mine.prt");
  std::filesystem::rename(kFormsFile, "mine.dic");
  termdb::Engine db;
  Context ctx;
  ctx.db = &db;
  // The names and the place are passed in directly, so the standard names, which no longer exist
  // in the folder, are not needed.
  open_dic_pair(ctx, "mine.prt", "mine.dic", db_place::in_file);
  EXPECT_EQ(check_word(ctx, "children", part_n{{258}}), (BaseForm{"child", 2}));
  set_dic_dir(ctx, {"", db_place::in_file});
  EXPECT_TRUE(close_dic(ctx));
  EXPECT_TRUE(std::filesystem::exists("mine.dic"));
}

TEST_F(DicFiles, MissingFilesAreRunErrors) {
  termdb::Engine db;
  Context ctx;
  ctx.db = &db;
  EXPECT_THROW(begin_dic(ctx), RunError);  // no alphab.dic
  write_files();
  std::filesystem::remove(kFormsFile);
  // A fresh context over the same engine: the alphabet and the parts file are there now, so the
  // missing forms file alone must make the start fail.
  Context ctx2;
  ctx2.db = &db;
  EXPECT_THROW(begin_dic(ctx2), RunError);
}

TEST(DicSettings, AccessorsGiveTheirDefaults) {
  Context ctx;
  EXPECT_EQ(get_dic_dir(ctx), (dic_dir{"", db_place::in_memory}));
  EXPECT_EQ(get_kb_name(ctx), (kb_name{db_selector::kb, "inf.kbo", db_place::in_file}));
  EXPECT_EQ(get_work_dir(ctx), "");
  ctx.state.main.add(state::work_dir{"/w/"});
  ctx.state.main.add(state::work_dir{"/v/"});
  // With two facts present the first one added counts; with none, as above, the result is empty.
  EXPECT_EQ(get_work_dir(ctx), "/w/");
  set_kb_name(ctx, {db_selector::kb, "x.kbo", db_place::in_memory});
  EXPECT_EQ(get_kb_name(ctx).file_name, "x.kbo");
}

}  // namespace
}  // namespace kq::lexicon
