#pragma once
// The dialogue loop over a small dictionary in memory, the headless UI and a
// recording Reactor: every sentence that reaches the reactions is kept with
// its blanks, and answers "\nAccepted." unless the test gives a reaction of
// its own. The answer file goes to a work folder of the test's own.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "../support/pipeline.h"
#include "dialogue/channels.h"
#include "dialogue/dialogue.h"
#include "dialogue/dialogue_state.h"
#include "parser/relations.h"
#include "state/state.h"

namespace kq::dialogue::testing {

using namespace support::words;

inline std::vector<Word> dialogue_words() {
  using support::verb;
  return {
      verb("be"),
      verb("do"),
      {"like", part_v{}, {}},
      verb("come"),
      {"cost", part_v{{258, 260}}, {{2, "cost"}, {4, "cost"}}},
      {"dog", part_n{}, {}},
      {"cat", part_n{}, {}},
      {"dollar", part_n{}, {}},
      {"the", part_art{"def"}, {}},
      {"a", part_art{"indef"}, {}},
      {"who", part_pro{"int"}, {}},
  };
}

class RecordingReactor final : public Reactor {
 public:
  struct Call {
    int blanks;
    std::string text;
  };
  std::vector<Call> calls;
  // The reaction; none: "\nAccepted." and true.
  std::function<bool(Context&, const parser::sent&)> react;
  // The answer text window; nullopt: there is none.
  std::optional<std::string> window;

  bool reaction1(Context& ctx, int blanks, const std::string& text,
                 const parser::sent& s) override {
    calls.push_back({blanks, text});
    if (react) return react(ctx, s);
    ctx.ui->write("\nAccepted.");
    return true;
  }
  const parser::Semantics& semantics(Context&) override { return relations; }
  bool clear_txt(Context& ctx) override {
    if (!window) return false;
    if (!ctx.dialogue.facts.has<add_flag>()) window->clear();
    return true;
  }
  bool add_txt(Context&, std::string_view text) override {
    if (!window) return false;
    window->append(text);
    return true;
  }
  std::vector<std::string> texts() const {
    std::vector<std::string> out;
    for (const Call& c : calls) out.push_back(c.text);
    return out;
  }

  // The semantic relations the parser reads (none unless a test adds them).
  parser::RelationFacts relations;
};

class RecordingPeer final : public Peer {
 public:
  bool connected = true;
  std::vector<std::string> sent;
  bool inetmsg_write(Context&, std::string_view text) override {
    if (!connected) return false;
    sent.emplace_back(text);
    return true;
  }
};

class DialogueTest : public support::PipelineTest {
 protected:
  DialogueTest() : PipelineTest(dialogue_words()) {}

  // GO with the caret before byte `from` (0-based) of `text`; gives what the
  // message window received.
  std::string go(const std::string& text, std::int32_t from = 0) {
    ctx.state.main.remove_all<state::tmp_str1>();
    ctx.state.main.add(state::tmp_str1{text});
    put_pos(ctx.dialogue.facts, from);
    ui.message_clear();
    dialogue::dialogue(ctx);
    return ui.message_text();
  }

  std::string answer_file() const { return work.read("answer.txt", "<none>"); }

  RecordingReactor reactor;
  DialogueChannel channel;
  support::WorkFolder work{ctx, "dialogue"};
  support::Installed wiring{ctx, {.reactor = &reactor, .channel = &channel}};
};

}  // namespace kq::dialogue::testing
