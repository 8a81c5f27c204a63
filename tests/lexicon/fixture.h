#pragma once
// A small dictionary built in memory with the dictionary writer, opened as
// the program opens a dictionary held in memory.

#include <string>
#include <vector>

#include "context/context.h"
#include "lexicon/analysis.h"
#include "lexicon/lexicon.h"
#include "lexicon/store.h"
#include "lexicon/writer.h"
#include "platform/termdb/engine.h"

namespace kq::lexicon::testing {

struct Word {
  std::string base;
  part cls;
  IrregularForms irregular;
};

inline const intlist kBe = {258, 259, 260, 261, 262, 263, 264, 265};

// The words of the examples: regular and irregular nouns, verbs, adjectives
// and adverbs, "be" with its eight records, closed-class words.
inline std::vector<Word> example_words() {
  return {
      {"book", part_n{}, {}},
      {"bus", part_n{}, {}},
      {"city", part_n{}, {}},
      {"day", part_n{}, {}},
      {"hero", part_n{}, {}},
      {"sheep", part_n{{2}}, {}},
      {"child", part_n{{258}}, {{2, "children"}}},
      {"be", part_v{kBe},
       {{2, "was"}, {3, "being"}, {4, "been"}, {5, "is"}, {6, "am"}, {7, "are"}, {8, "was"},
        {9, "were"}}},
      {"walk", part_v{}, {}},
      {"like", part_v{}, {}},
      {"carry", part_v{}, {}},
      {"stop", part_v{{512}}, {}},
      {"agree", part_v{}, {}},
      {"dream", part_v{{258}}, {{2, "dreamt"}}},
      {"go", part_v{{258, 260}}, {{2, "went"}, {4, "gone"}}},
      {"see", part_v{{258, 260}}, {{2, "saw"}, {4, "seen"}}},
      {"saw", part_n{}, {}},
      {"saw", part_v{}, {}},
      {"tall", part_adj{}, {}},
      {"large", part_adj{}, {}},
      {"happy", part_adj{}, {}},
      {"big", part_adj{{512}}, {}},
      {"fast", part_adv{}, {}},
      {"quickly", part_adv{}, {}},
      {"the", part_art{"def"}, {}},
      {"him", part_pro{"pers"}, {}},
      {"in", part_pre{}, {}},
  };
}

// A Context over an engine of its own with the dictionary `words` open in
// memory (dic_dir "" in_memory) and the English letter classes.
class Fixture {
 public:
  explicit Fixture(const std::vector<Word>& words = example_words(),
                   std::uint32_t key_len = kDicKeyLen) {
    ctx.db = &db;
    create_dic(db, kPartsFile, kFormsFile, db_place::in_memory, key_len);
    {
      DicWriter w(db, db.bt_open(db_selector::tdba, kNdic), db.bt_open(db_selector::tdba, kAndic1),
                  db.bt_open(db_selector::tdba, kAndic2));
      for (const Word& x : words) ok = w.add_word(x.base, x.cls, x.irregular) && ok;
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
  bool ok = true;  // every word was stored
};

}  // namespace kq::lexicon::testing
