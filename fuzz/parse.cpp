// Scanner and parser together over a small dictionary in memory. The first
// byte chooses the input: odd, the bytes themselves are the sentence; even,
// each further byte picks a word or mark of the grammar's vocabulary, so that
// most inputs reach deep into the sentence rules. A scanned sentence either
// parses to a sentence term or is rejected with the message and one
// edit_flag ("too complex" when the guard's budget ended the search); a
// parse never takes more than the guard's work, and a sentence term that has
// a stored form reads back from it to a form that stays the same from then
// on.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "context/context.h"
#include "lexicon/lexicon.h"
#include "lexicon/scanner.h"
#include "lexicon/store.h"
#include "lexicon/word_table.h"
#include "lexicon/writer.h"
#include "parser/csynt.h"
#include "parser/lexicon_words.h"
#include "parser/relations.h"
#include "platform/facts/text_codec.h"
#include "platform/termdb/engine.h"
#include "platform/text/run_error.h"
#include "platform/ui/headless_ui.h"
#include "terms/convert.h"

namespace {

using namespace kq;
using namespace kq::lexicon;

constexpr std::string_view kVocabulary[] = {
    "John", "Mary", "the", "a", "book", "books", "table", "car", "cake", "city", "friends",
    "likes", "like", "liked", "is", "are", "was", "were", "be", "been", "does", "did", "do",
    "will", "can", "must", "bought", "seen", "written", "eaten", "give", "gave", "go", "went",
    "come", "came", "read", "swim", "runs", "sleeps", "red", "big", "many", "much", "slowly",
    "yesterday", "there", "how", "when", "where", "what", "who", "whom", "any", "it", "he",
    "him", "she", "her", "by", "to", "on", "with", "in", "of", "and", "or", "but", "if", "so",
    "as", "order", "tu", "not", "nt", ",", ";", ":", ".", "?", "!", "(", ")", "|", "+", "-",
    "*", "/", "=", ">", "<", ">=", "<=", "1", "2", "3.5", "@X", "@Y", "@spS", "@ppP", "@npN",
    "\"rules\"", "\"subroutine\"", "#f(1)", "_p(@X)", "X", "Y", "start", "end", "block",
    "remember", "sentence", "write", "run", "call", "forget",
};

struct World {
  termdb::Engine db;
  ui::HeadlessUi ui;
  Context ctx;
  parser::RelationFacts relations;

  World() {
    ctx.db = &db;
    ctx.ui = &ui;
    create_dic(db, kPartsFile, kFormsFile, db_place::in_memory);
    {
      DicWriter w(db, db.bt_open(db_selector::tdba, kNdic), db.bt_open(db_selector::tdba, kAndic1),
                  db.bt_open(db_selector::tdba, kAndic2));
      const intlist only1 = {2, 3, 4, 5};
      w.add_word("be", part_v{{258, 259, 260, 261, 262, 263, 264, 265}},
                 {{2, "was"}, {3, "being"}, {4, "been"}, {5, "is"}, {6, "am"}, {7, "are"},
                  {8, "was"}, {9, "were"}});
      w.add_word("have", part_v{{258, 260, 261}}, {{2, "had"}, {4, "had"}, {5, "has"}});
      w.add_word("do", part_v{{258, 260, 261}}, {{2, "did"}, {4, "done"}, {5, "does"}});
      for (const char* m : {"will", "can", "must"}) w.add_word(m, part_v{only1});
      w.add_word("buy", part_v{{258, 260}}, {{2, "bought"}, {4, "bought"}});
      w.add_word("see", part_v{{258, 260}}, {{2, "saw"}, {4, "seen"}});
      w.add_word("write", part_v{{258, 260}}, {{2, "wrote"}, {4, "written"}});
      w.add_word("eat", part_v{{258, 260}}, {{2, "ate"}, {4, "eaten"}});
      w.add_word("give", part_v{{258, 260}}, {{2, "gave"}, {4, "given"}});
      w.add_word("go", part_v{{258, 260}}, {{2, "went"}, {4, "gone"}});
      w.add_word("come", part_v{{258, 260}}, {{2, "came"}, {4, "come"}});
      w.add_word("read", part_v{{258, 260}}, {{2, "read"}, {4, "read"}});
      w.add_word("swim", part_v{{258, 260, 512}}, {{2, "swam"}, {4, "swum"}});
      w.add_word("run", part_v{{258, 260, 512}}, {{2, "ran"}, {4, "run"}});
      w.add_word("sleep", part_v{{258, 260}}, {{2, "slept"}, {4, "slept"}});
      for (const char* v : {"like", "start", "end", "remember", "call", "forget"})
        w.add_word(v, part_v{});
      for (const char* n : {"book", "table", "car", "cake", "city", "friend", "order", "block",
                            "sentence", "write", "run"})
        w.add_word(n, part_n{});
      for (const char* a : {"red", "big", "many", "much"}) w.add_word(a, part_adj{});
      for (const char* a : {"slowly", "yesterday", "there", "how", "when", "where", "so"})
        w.add_word(a, part_adv{});
      w.add_word("the", part_art{"def"});
      w.add_word("a", part_art{"indef"});
      for (const char* p : {"by", "to", "on", "with", "in", "of"}) w.add_word(p, part_pre{});
      for (const char* c : {"and", "or", "but", "if", "as"}) w.add_word(c, part_c{});
      w.add_word("tu", part_pt{});
      for (const char* p : {"what", "who", "whom"}) w.add_word(p, part_pro{"int"});
      w.add_word("any", part_pro{"indef"});
      for (const char* p : {"it", "he", "him", "she", "her"}) w.add_word(p, part_pro{"pers"});
      w.flush();
    }
    db.db_close(db_selector::cdba);
    db.db_close(db_selector::tdba);
    ctx.lexicon.alphabet = Alphabet::english();
    set_dic_dir(ctx, {"", db_place::in_memory});
    open_dic(ctx);
    relations.means_facts = {{"yesterday", "time"}, {"on", "place"}, {"there", "place"},
                             {"slowly", "manner"}};
  }
};

World& world() {
  static World w;
  return w;
}

std::string sentence_of(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return {};
  if (data[0] & 1) return std::string(reinterpret_cast<const char*>(data + 1), size - 1);
  std::string text;
  constexpr std::size_t n = sizeof(kVocabulary) / sizeof(kVocabulary[0]);
  for (std::size_t i = 1; i < size; ++i) {
    if (!text.empty()) text += ' ';
    text += kVocabulary[data[i] % n];
  }
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  World& w = world();
  const std::string text = sentence_of(data, size);

  ScanFacts hooks;
  hooks.pos = 0;
  w.ui.message_clear();
  w.ctx.words.clear_tw();
  std::optional<onetokl> tokens;
  try {
    tokens = tokl(w.ctx, hooks, 0, text);
  } catch (const RunError&) {
    return 0;  // the scanner's number ranges
  }
  if (!tokens) return 0;

  parser::TableWords words(w.ctx.words);
  parser::DictionaryForms forms(w.ctx);
  parser::Grammar g(words, w.relations, forms);
  parser::RecordingReport report;
  const auto s = parser::parse(g, *tokens, report);
  // The budget's end is a normal result: the step that passes the budget
  // may be a list's copy of at most as many links as there are tokens.
  const long slack = static_cast<long>(tokens->size());
  if (g.steps() > g.limits().max_steps + slack || g.depth() != 0) std::abort();
  if (!s) {
    const std::string_view message = g.limit_hit() ? parser::kTooComplex : parser::kNotUnderstood;
    if (report.edit_flags != 1 || report.output != "\n" + std::string(message)) std::abort();
    return 0;
  }
  if (report.edit_flags != 0 || !report.output.empty()) std::abort();
  // The stored form, when there is one, reads back. Reading back turns named
  // noun phrases (question placeholders) into variables, so the form is
  // stable from the first read-back on.
  if (auto stored = terms::csent_list(*s)) {
    auto back = terms::csent_list(*stored);
    if (!back) std::abort();
    auto again = terms::csent_list(*back);
    if (!again) std::abort();
    auto back2 = terms::csent_list(*again);
    if (!back2) std::abort();
    auto again2 = terms::csent_list(*back2);
    if (!again2 || facts::to_text(*again2) != facts::to_text(*again)) std::abort();
  }
  return 0;
}
