// Any bytes through the word scanner over a small dictionary in memory.
// A scan either gives a token list or fails after a message that set the
// edit flag; the only run-time errors are the number ranges (1030, 1031).
// Words are lower-case, proper names upper-case, variables start with "@".
// A scan that entered no new word gives the same list again whatever the
// dictionary's form flag was before.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

#include "context/context.h"
#include "lexicon/lexicon.h"
#include "lexicon/scanner.h"
#include "lexicon/store.h"
#include "lexicon/word_table.h"
#include "lexicon/writer.h"
#include "platform/facts/text_codec.h"
#include "platform/termdb/engine.h"
#include "platform/text/case_map.h"
#include "platform/text/run_error.h"
#include "platform/ui/headless_ui.h"

namespace {

using namespace kq;
using namespace kq::lexicon;

struct World {
  termdb::Engine db;
  ui::HeadlessUi ui;
  Context ctx;
  int entered = 0;  // words the stand-in entry stored, over all runs

  World() {
    ctx.db = &db;
    ctx.ui = &ui;
    create_dic(db, kPartsFile, kFormsFile, db_place::in_memory);
    {
      DicWriter w(db, db.bt_open(db_selector::tdba, kNdic), db.bt_open(db_selector::tdba, kAndic1),
                  db.bt_open(db_selector::tdba, kAndic2));
      w.add_word("cat", part_n{});
      w.add_word("go", part_v{{258, 260}}, {{2, "went"}, {4, "gone"}});
      w.add_word("be", part_v{{258, 259, 260, 261, 262, 263, 264, 265}},
                 {{2, "was"}, {3, "being"}, {4, "been"}, {5, "is"}, {6, "am"}, {7, "are"},
                  {8, "was"}, {9, "were"}});
      w.add_word("stop", part_v{{512}});
      w.add_word("the", part_art{"def"});
      w.add_word("red", part_adj{});
      w.add_word("in", part_pre{});
      w.flush();
    }
    db.db_close(db_selector::cdba);
    db.db_close(db_selector::tdba);
    ctx.lexicon.alphabet = Alphabet::english();
    set_dic_dir(ctx, {"", db_place::in_memory});
    open_dic(ctx);
  }
};

World& world() {
  static World w;
  return w;
}

void check_tokens(const onetokl& toks) {
  for (const onetok& t : toks) {
    if (auto* w = t.get_if<onetok_t>()) {
      if (w->word.empty() || text::to_lower(w->word) != w->word) std::abort();
    } else if (auto* p = t.get_if<onetok_p>()) {
      if (p->words.empty()) std::abort();
      for (const auto& n : p->words)
        if (n.empty() || text::to_upper(n) != n) std::abort();
    } else if (auto* v = t.get_if<onetok_v>()) {
      if (v->name.size() < 2 || v->name[0] != '@') std::abort();
    } else if (auto* f = t.get_if<onetok_f>()) {
      if (f->name.empty() || f->name[0] != '@' || f->kind.empty()) std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  World& w = world();
  const std::string text(reinterpret_cast<const char*>(data), size);

  ScanFacts hooks;
  hooks.pos = 0;
  std::set<std::string> asked;
  hooks.new_word = [&](Context& ctx, const std::string& word) {
    // Enter each word once per run, and not too many over all runs.
    if (!asked.insert(word).second || w.entered >= 2000) return false;
    if (!add_dic_word(ctx, text::to_lower(word), part_n{})) return false;
    ++w.entered;
    return true;
  };

  std::optional<onetokl> first;
  w.ui.message_clear();
  w.ctx.words.clear_tw();
  w.ctx.lexicon.formflag = (size & 1) != 0;
  try {
    first = tokl(w.ctx, hooks, 0, text);
  } catch (const RunError& e) {
    if (e.code() != 1030 && e.code() != 1031) std::abort();
    return 0;
  }
  if (!first) {
    // A failed scan has said why and stops the dialogue.
    if (w.ui.message_text().empty() || !hooks.edit_flag()) std::abort();
    return 0;
  }
  check_tokens(*first);
  if (!hooks.asked.empty()) return 0;

  ScanFacts again;
  again.pos = 0;
  w.ctx.words.clear_tw();
  w.ctx.lexicon.formflag = !w.ctx.lexicon.formflag;
  const auto second = tokl(w.ctx, again, 0, text);
  if (!second || facts::to_text(*second) != facts::to_text(*first)) std::abort();
  return 0;
}
