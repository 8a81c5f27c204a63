#pragma once
// Question answering the way the program runs it: text through the scanner
// and `parse` over a small dictionary, statements stored in a knowledge
// base in memory, questions answered by query_kb through the body
// interpreter and written by the sentence writer down a simple answer
// stream into "answer.txt" in a work folder of its own.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "../lexicon/fixture.h"
#include "context/context.h"
#include "kb/answer_stream.h"
#include "kb/kb.h"
#include "lexicon/scanner.h"
#include "parser/csynt.h"
#include "parser/lexicon_words.h"
#include "parser/relations.h"
#include "platform/facts/text_codec.h"
#include "platform/fs/fs.h"
#include "platform/ui/headless_ui.h"
#include "questions/answer.h"
#include "questions/answer_writer.h"
#include "terms/convert.h"

namespace kq::questions::testing {

using kb::AnswerChannel;
using kb::amount;
using kb::AnswerStream;
using kb::del_chain;
using kb::get_ind_stack_level;
using kb::insert_kb;
using kb::num_a;
using kb::open_kb1;
using lexicon::part_adj;
using lexicon::part_adv;
using lexicon::part_art;
using lexicon::part_c;
using lexicon::part_n;
using lexicon::part_pre;
using lexicon::part_pro;
using lexicon::part_v;
using lexicon::testing::Word;

inline std::vector<Word> answer_words() {
  const lexicon::intlist only1 = {2, 3, 4, 5};
  return {
      {"be", part_v{lexicon::testing::kBe},
       {{2, "was"}, {3, "being"}, {4, "been"}, {5, "is"}, {6, "am"}, {7, "are"}, {8, "was"},
        {9, "were"}}},
      {"have", part_v{{258, 260, 261}}, {{2, "had"}, {4, "had"}, {5, "has"}}},
      {"do", part_v{{258, 260, 261}}, {{2, "did"}, {4, "done"}, {5, "does"}}},
      {"will", part_v{only1}, {}},
      {"go", part_v{{258, 260}}, {{2, "went"}, {4, "gone"}}},
      {"come", part_v{{258, 260}}, {{2, "came"}, {4, "come"}}},
      {"drive", part_v{{258, 260}}, {{2, "drove"}, {4, "driven"}}},
      {"run", part_v{{258, 260, 512}}, {{2, "ran"}, {4, "run"}}},
      {"read", part_v{{258, 260}}, {{2, "read"}, {4, "read"}}},
      {"live", part_v{}, {}},
      {"like", part_v{}, {}},
      {"work", part_v{}, {}},
      {"calculate", part_v{}, {}},
      {"know", part_v{{258, 260}}, {{2, "knew"}, {4, "known"}}},
      {"apple", part_n{}, {}},
      {"book", part_n{}, {}},
      {"car", part_n{}, {}},
      {"boy", part_n{}, {}},
      {"man", part_n{{258}}, {{2, "men"}}},
      {"dog", part_n{}, {}},
      {"city", part_n{}, {}},
      {"house", part_n{}, {}},
      {"red", part_adj{}, {}},
      {"many", part_adj{}, {}},
      {"much", part_adj{}, {}},
      {"slowly", part_adv{}, {}},
      {"fast", part_adv{}, {}},
      {"yesterday", part_adv{}, {}},
      {"today", part_adv{}, {}},
      {"home", part_adv{}, {}},
      {"how", part_adv{}, {}},
      {"when", part_adv{}, {}},
      {"where", part_adv{}, {}},
      {"the", part_art{"def"}, {}},
      {"a", part_art{"indef"}, {}},
      {"an", part_art{"indef"}, {}},
      {"in", part_pre{}, {}},
      {"to", part_pre{}, {}},
      {"about", part_pre{}, {}},
      {"and", part_c{}, {}},
      {"or", part_c{}, {}},
      {"who", part_pro{"int"}, {}},
      {"what", part_pro{"int"}, {}},
      {"you", part_pro{"pers"}, {}},
      {"i", part_pro{"pers"}, {}},
      {"he", part_pro{"pers"}, {}},
  };
}

class AnswerTest : public ::testing::Test {
 protected:
  AnswerTest() {
    ctx.ui = &ui;
    ctx.state.screencfg.add(state::indexing_flag{});
    open_kb1(ctx, db_selector::kb, "test.kbo", db_place::in_memory);
    rel.means_facts = {{"yesterday", "time"}, {"today", "time"}, {"in", "place"},
                       {"to", "direction"},   {"home", "place"}, {"slowly", "manner"},
                       {"fast", "manner"}};
    static int counter = 0;
    work = std::filesystem::temp_directory_path() /
           ("kq_answer_" + std::to_string(::getpid()) + "_" + std::to_string(++counter));
    std::filesystem::create_directories(work);
    ctx.state.main.add(state::work_dir{work.string() + "/"});
    ctx.answers.channel = &stream;
    ctx.answers.writer = &text;
  }
  ~AnswerTest() override {
    std::error_code ec;
    std::filesystem::remove_all(work, ec);
  }

  std::optional<parser::sent> parse(std::string_view line) {
    report = parser::RecordingReport{};
    scan = lexicon::ScanFacts{};
    scan.pos = 0;
    ctx.words.clear_tw();
    auto toks = lexicon::tokl(ctx, scan, 0, line);
    EXPECT_TRUE(toks) << "scan: " << line;
    if (!toks) return std::nullopt;
    parser::TableWords words(ctx.words);
    parser::DictionaryForms forms(ctx);
    parser::Grammar g(words, rel, forms);
    auto s = parser::parse(g, *toks, report);
    EXPECT_TRUE(s) << "parse: " << line << " " << report.output;
    return s;
  }

  // Stores each statement as a fact in the chain "general".
  void tell(const std::vector<std::string>& statements) {
    for (const auto& line : statements) {
      auto s = parse(line);
      ASSERT_TRUE(s);
      auto head = terms::sent_list(*s);
      ASSERT_TRUE(head) << line;
      insert_kb(ctx, 1, "general", terms::kbentry_c{*head, terms::st::a("true")});
    }
  }

  // Forgets every statement told.
  bool forget() {
    del_chain(ctx, 1, "general");
    return true;
  }

  // query_kb on the question: its result, and what the answer file holds.
  struct Reply {
    bool ok = false;
    std::string file;
  };
  Reply ask(std::string_view question) {
    auto s = parse(question);
    if (!s) return {};
    std::filesystem::remove(work / "answer.txt");
    Reply r;
    r.ok = query_kb(ctx, *s);
    EXPECT_EQ(ui.output(), nullptr) << "the answer stream was left open";
    r.file = answer_file();
    return r;
  }

  std::string show(const parser::sent& s) { return facts::to_text(s); }

  // The text the sentence writer gives.
  std::string written(const parser::sent& s) { return text.write_sent(ctx, s).value_or("<none>"); }

  // The answer file's content, "" when there is none.
  std::string answer_file() {
    auto path = work / "answer.txt";
    return std::filesystem::exists(path) ? fs::read_text(path.string()) : std::string();
  }

  lexicon::testing::Fixture f{answer_words()};
  Context& ctx = f.ctx;
  ui::HeadlessUi ui;
  parser::RelationFacts rel;
  parser::RecordingReport report;
  lexicon::ScanFacts scan;
  AnswerStream stream;
  SentenceText text{f.ctx};
  std::filesystem::path work;
};

}  // namespace kq::questions::testing
