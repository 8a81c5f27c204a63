#pragma once
// Question answering the way the program runs it: text through the scanner
// and `parse` over a small dictionary, statements stored in a knowledge
// base in memory, questions answered by query_kb through the body
// interpreter and written by the sentence writer down a simple answer
// stream into "answer.txt" in a work folder of its own.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "../support/pipeline.h"
#include "kb/answer_stream.h"
#include "kb/kb.h"
#include "parser/relations.h"
#include "platform/facts/text_codec.h"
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
using namespace support::words;

inline std::vector<Word> answer_words() {
  using support::verb;
  return {
      verb("be"),
      verb("have"),
      verb("do"),
      verb("will"),
      verb("go"),
      verb("come"),
      {"drive", part_v{{258, 260}}, {{2, "drove"}, {4, "driven"}}},
      verb("run"),
      verb("read"),
      {"live", part_v{}, {}},
      {"like", part_v{}, {}},
      {"work", part_v{}, {}},
      {"calculate", part_v{}, {}},
      verb("know"),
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
      {"any", part_pro{"indef"}, {}},
  };
}

class AnswerTest : public support::PipelineTest {
 protected:
  AnswerTest() : PipelineTest(answer_words()) {
    support::open_kb(ctx);
    rel.means_facts = {{"yesterday", "time"}, {"today", "time"}, {"in", "place"},
                       {"to", "direction"},   {"home", "place"}, {"slowly", "manner"},
                       {"fast", "manner"}};
  }

  std::optional<parser::sent> parse(std::string_view line) {
    auto r = support::read_line(ctx, line, rel);
    if (!r.tokens) return std::nullopt;
    EXPECT_TRUE(r.sent) << "parse: " << line << " " << r.report.output;
    return r.sent;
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
  std::string answer_file() { return work.read("answer.txt", ""); }

  parser::RelationFacts rel;
  AnswerStream stream;
  SentenceText text{ctx};
  support::WorkFolder work{ctx, "answer"};
  support::Installed wiring{ctx, {.channel = &stream, .writer = &text}};
};

}  // namespace kq::questions::testing
