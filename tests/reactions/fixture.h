#pragma once
// The reactions the way the dialogue runs them: each sentence scanned over a
// small dictionary, parsed with the live semantic relations, and handed to
// reaction1; statements and rules go to a knowledge base in memory,
// questions are answered through the body interpreter and written by the
// sentence writer into "answer.txt" of a work folder of its own. say()
// gives what the sentence wrote to the message window.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "../lexicon/fixture.h"
#include "context/context.h"
#include "inference/prove.h"
#include "kb/answer_stream.h"
#include "kb/kb.h"
#include "lexicon/scanner.h"
#include "parser/csynt.h"
#include "parser/lexicon_words.h"
#include "platform/facts/text_codec.h"
#include "platform/fs/fs.h"
#include "platform/ui/headless_ui.h"
#include "questions/answer_writer.h"
#include "reactions/reaction.h"
#include "reactions/services.h"
#include "reactions/writers.h"
#include "terms/convert.h"

namespace kq::reactions::testing {

using lexicon::part_adj;
using lexicon::part_adv;
using lexicon::part_art;
using lexicon::part_c;
using lexicon::part_n;
using lexicon::part_pre;
using lexicon::part_pro;
using lexicon::part_v;
using lexicon::testing::Word;

inline std::vector<Word> reaction_words() {
  const lexicon::intlist only1 = {2, 3, 4, 5};
  return {
      {"be", part_v{lexicon::testing::kBe},
       {{2, "was"}, {3, "being"}, {4, "been"}, {5, "is"}, {6, "am"}, {7, "are"}, {8, "was"},
        {9, "were"}}},
      {"have", part_v{{258, 260, 261}}, {{2, "had"}, {4, "had"}, {5, "has"}}},
      {"do", part_v{{258, 260, 261}}, {{2, "did"}, {4, "done"}, {5, "does"}}},
      {"will", part_v{only1}, {}},
      {"go", part_v{{258, 260}}, {{2, "went"}, {4, "gone"}}},
      {"know", part_v{{258, 260}}, {{2, "knew"}, {4, "known"}}},
      {"mean", part_v{{258, 260}}, {{2, "meant"}, {4, "meant"}}},
      {"equal", part_v{}, {}},
      {"turn", part_v{}, {}},
      {"like", part_v{}, {}},
      {"live", part_v{}, {}},
      {"call", part_v{}, {}},
      {"run", part_v{{258, 260, 512}}, {{2, "ran"}, {4, "run"}}},
      {"write", part_v{{258, 260}}, {{2, "wrote"}, {4, "written"}}},
      {"variable", part_n{}, {}},
      {"behavior", part_n{}, {}},
      {"dog", part_n{}, {}},
      {"animal", part_n{}, {}},
      {"cat", part_n{}, {}},
      {"car", part_n{}, {}},
      {"automobile", part_n{}, {}},
      {"apple", part_n{}, {}},
      {"book", part_n{}, {}},
      {"city", part_n{}, {}},
      {"happy", part_adj{}, {}},
      {"red", part_adj{}, {}},
      {"home", part_adv{}, {}},
      {"the", part_art{"def"}, {}},
      {"a", part_art{"indef"}, {}},
      {"an", part_art{"indef"}, {}},
      {"in", part_pre{}, {}},
      {"on", part_pre{}, {}},
      {"off", part_pre{}, {}},
      {"of", part_pre{}, {}},
      {"about", part_pre{}, {}},
      {"and", part_c{}, {}},
      {"or", part_c{}, {}},
      {"if", part_c{}, {}},
      {"who", part_pro{"int"}, {}},
      {"what", part_pro{"int"}, {}},
      {"you", part_pro{"pers"}, {}},
      {"i", part_pro{"pers"}, {}},
      {"he", part_pro{"pers"}, {}},
  };
}

class ReactionTest : public ::testing::Test {
 protected:
  ReactionTest() {
    ctx.ui = &ui;
    ctx.state.screencfg.add(state::indexing_flag{});
    kb::open_kb1(ctx, db_selector::kb, "test.kbo", db_place::in_memory);
    static int counter = 0;
    work = std::filesystem::temp_directory_path() /
           ("kq_reactions_" + std::to_string(::getpid()) + "_" + std::to_string(++counter));
    std::filesystem::create_directories(work);
    ctx.state.main.add(state::work_dir{work.string() + "/"});
    ctx.dialogue.facts.add(stream_type{"ansfile"});
    ctx.answers.channel = &stream;
    ctx.answers.writer = &text;
    ctx.inference.set_hooks(&hooks);
    ctx.prover.services = &services;
  }
  ~ReactionTest() override {
    ctx.inference.set_hooks(nullptr);
    ctx.prover.services = nullptr;
    std::error_code ec;
    std::filesystem::remove_all(work, ec);
  }

  std::optional<parser::sent> parse(std::string_view line) {
    parser::RecordingReport report;
    lexicon::ScanFacts scan;
    scan.pos = 0;
    ctx.words.clear_tw();
    auto toks = lexicon::tokl(ctx, scan, 0, line);
    EXPECT_TRUE(toks) << "scan: " << line;
    if (!toks) return std::nullopt;
    parser::TableWords words(ctx.words);
    parser::DictionaryForms forms(ctx);
    parser::Grammar g(words, ctx.reactions.relations, forms);
    auto s = parser::parse(g, *toks, report);
    EXPECT_TRUE(s) << "parse: " << line << " " << report.output;
    return s;
  }

  // Runs one sentence through reaction1; gives what it wrote to the message
  // window.
  std::string say(std::string_view line, int blanks = 0) {
    auto s = parse(line);
    if (!s) return "<not parsed>";
    ui.message_clear();
    last_result = reaction1(ctx, blanks, std::string(line), *s);
    EXPECT_EQ(ui.output(), nullptr) << "the output was left on a file: " << line;
    return ui.message_text();
  }

  std::string answer_file() {
    auto p = work / "answer.txt";
    return std::filesystem::exists(p) ? fs::read_text(p.string()) : std::string("<none>");
  }

  // The heads of a chain in term text.
  std::vector<std::string> chain(std::string_view name) {
    std::vector<std::string> out;
    kb::clause(ctx, name, [&](const terms::sterm& head, const terms::sterm&, Ref) {
      out.push_back(facts::to_text(head));
      return false;
    });
    return out;
  }

  lexicon::testing::Fixture f{reaction_words()};
  Context& ctx = f.ctx;
  ui::HeadlessUi ui;
  kb::AnswerStream stream;
  questions::SentenceText text{f.ctx};
  ReactionHooks hooks{f.ctx};
  ProverServices services{f.ctx};
  std::filesystem::path work;
  bool last_result = false;
};

}  // namespace kq::reactions::testing
