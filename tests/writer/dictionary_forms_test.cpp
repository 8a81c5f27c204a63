// The word writer over a real dictionary held in memory.

#include "lexicon/lexicon.h"
#include "writer/dictionary_forms.h"

#include "fixture.h"
#include "lexicon/store.h"
#include "lexicon/writer.h"
#include "platform/termdb/engine.h"

namespace kq::writer::testing {
namespace {

using namespace lexicon;

// Runs the word writer against a real dictionary, to show that the forms of "be" and "do" it needs
// come from stored entries or are generated from them. The constructor creates the dictionary in
// memory, fills it through DicWriter, closes it and opens it again through ctx, in that order; the
// tests then just read. DictionaryForms joins that context to the Services passed to the writer.
class WriterDictionaryTest : public ::testing::Test {
 protected:
  WriterDictionaryTest() {
    ctx.db = &db;
    create_dic(db, kPartsFile, kFormsFile, db_place::in_memory);
    {
      // The inner block ends the writer's life before the databases it was given are closed below.
      DicWriter w(db, db.bt_open(db_selector::tdba, kNdic), db.bt_open(db_selector::tdba, kAndic1),
                  db.bt_open(db_selector::tdba, kAndic2));
      EXPECT_TRUE(w.add_word("be", be_class(),
                             {{2, "was"}, {3, "being"}, {4, "been"}, {5, "is"}, {6, "am"}, {7, "are"},
                              {8, "was"}, {9, "were"}}));
      // Forms 3 and 5 are not stored, so "doing" and "does" in FormsOfDo have to be generated.
      EXPECT_TRUE(w.add_word("do", part_v{{258, 260}}, {{2, "did"}, {4, "done"}}));
      EXPECT_TRUE(w.add_word("take", part_v{{258, 260}}, {{2, "took"}, {4, "taken"}}));
      w.flush();
    }
    db.db_close(db_selector::cdba);
    db.db_close(db_selector::tdba);
    ctx.lexicon.alphabet = Alphabet::english();
    set_dic_dir(ctx, {"", db_place::in_memory});
    open_dic(ctx);
  }

  termdb::Engine db;
  Context ctx;
  FlagCounts flags;
  // Members are initialised in the order of declaration, so ctx must stay above forms, and forms
  // above s.
  DictionaryForms forms{ctx};
  FakeValues values;
  Services s{flags, forms, values};
};

TEST_F(WriterDictionaryTest, PassiveTakesItsFormOfBeFromTheDictionary) {
  EXPECT_EQ(write_word(s, "The box", V("taken", "take", 32768 + 5)), "The box is taken");
  EXPECT_EQ(write_word(s, "They", V("taken", "take", 32768 + 9)), "They were taken");
  EXPECT_EQ(write_word(s, "It", V("taken", "take", 32768 + 2)), "It was taken");
  // "be" has no form 12, so the auxiliary is left out and the participle still written.
  EXPECT_EQ(write_word(s, "They", V("taken", "take", 32768 + 12)), "They taken");
}

TEST_F(WriterDictionaryTest, FormsOfDo) {
  const std::pair<int, std::optional<std::string>> cases[] = {
      {1, "do"}, {2, "did"}, {3, "doing"}, {4, "done"}, {5, "does"}, {6, std::nullopt}};
  for (const auto& [n, want] : cases) EXPECT_EQ(do_form(s, n), want) << n;
}

}  // namespace
}  // namespace kq::writer::testing
