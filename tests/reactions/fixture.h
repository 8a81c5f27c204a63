#pragma once
// The reactions the way the dialogue runs them: each sentence scanned over a
// small dictionary, parsed with the live semantic relations, and handed to
// reaction1; statements and rules go to a knowledge base in memory,
// questions are answered through the body interpreter and written by the
// sentence writer into "answer.txt" of a work folder of its own. say()
// gives what the sentence wrote to the message window.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "../support/pipeline.h"
#include "dialogue/dialogue_state.h"
#include "kb/answer_stream.h"
#include "kb/kb.h"
#include "platform/facts/text_codec.h"
#include "questions/answer_writer.h"
#include "reactions/reaction.h"
#include "reactions/reactions_state.h"
#include "reactions/services.h"
#include "reactions/writers.h"
#include "terms/convert.h"

namespace kq::reactions::testing {

using namespace support::words;

inline std::vector<Word> reaction_words() {
  using support::verb;
  return {
      verb("be"),
      verb("have"),
      verb("do"),
      verb("will"),
      verb("go"),
      verb("know"),
      {"mean", part_v{{258, 260}}, {{2, "meant"}, {4, "meant"}}},
      {"equal", part_v{}, {}},
      {"turn", part_v{}, {}},
      {"like", part_v{}, {}},
      {"live", part_v{}, {}},
      {"call", part_v{}, {}},
      verb("run"),
      verb("write"),
      {"forget", part_v{}, {}},
      {"erase", part_v{}, {}},
      {"sing", part_v{}, {}},
      {"add", part_v{}, {}},
      {"remember", part_v{}, {}},
      {"sentence", part_n{}, {}},
      {"rule", part_n{}, {}},
      {"answer", part_n{}, {}},
      {"forecast", part_n{}, {}},
      {"knowledge", part_n{}, {}},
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

class ReactionTest : public support::PipelineTest {
 protected:
  explicit ReactionTest(const std::vector<Word>& words = reaction_words()) : PipelineTest(words) {
    support::open_kb(ctx);
    ctx.dialogue.facts.add(stream_type{"ansfile"});
  }

  std::optional<parser::sent> parse(std::string_view line) {
    auto r = support::read_line(ctx, line, ctx.reactions.relations);
    if (!r.tokens) return std::nullopt;
    EXPECT_TRUE(r.sent) << "parse: " << line << " " << r.report.output;
    return r.sent;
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

  std::string answer_file() { return work.read("answer.txt", "<none>"); }

  // The heads of a chain in term text.
  std::vector<std::string> chain(std::string_view name) {
    std::vector<std::string> out;
    kb::clause(ctx, name, [&](const terms::sterm& head, const terms::sterm&, Ref) {
      out.push_back(facts::to_text(head));
      return false;
    });
    return out;
  }

  support::WorkFolder work{ctx, "reactions"};
  kb::AnswerStream stream;
  questions::SentenceText text{ctx};
  ReactionHooks hooks{ctx};
  ProverServices services{ctx};
  support::Installed wiring{
      ctx, {.channel = &stream, .writer = &text, .hooks = &hooks, .services = &services}};
  bool last_result = false;
};

}  // namespace kq::reactions::testing
