#pragma once
// The dialogue loop over a small dictionary in memory, the headless UI and a
// recording Reactor: every sentence that reaches the reactions is kept with
// its blanks, and answers "\nAccepted." unless the test gives a reaction of
// its own. The answer file goes to a work folder of the test's own.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "../lexicon/fixture.h"
#include "context/context.h"
#include "dialogue/channels.h"
#include "dialogue/dialogue.h"
#include "parser/relations.h"
#include "platform/fs/fs.h"
#include "platform/ui/headless_ui.h"

namespace kq::dialogue::testing {

using lexicon::part_art;
using lexicon::part_n;
using lexicon::part_pro;
using lexicon::part_v;

inline std::vector<lexicon::testing::Word> dialogue_words() {
  return {
      {"be", part_v{lexicon::testing::kBe},
       {{2, "was"}, {3, "being"}, {4, "been"}, {5, "is"}, {6, "am"}, {7, "are"}, {8, "was"},
        {9, "were"}}},
      {"do", part_v{{258, 260, 261}}, {{2, "did"}, {4, "done"}, {5, "does"}}},
      {"like", part_v{}, {}},
      {"come", part_v{{258, 260}}, {{2, "came"}, {4, "come"}}},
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

 private:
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

class DialogueTest : public ::testing::Test {
 protected:
  DialogueTest() {
    ctx.ui = &ui;
    ctx.dialogue.reactor = &reactor;
    ctx.answers.channel = &channel;
    static int counter = 0;
    work = std::filesystem::temp_directory_path() /
           ("kq_dialogue_" + std::to_string(::getpid()) + "_" + std::to_string(++counter));
    std::filesystem::create_directories(work);
    ctx.state.main.add(state::work_dir{work.string() + "/"});
  }
  ~DialogueTest() override {
    std::error_code ec;
    std::filesystem::remove_all(work, ec);
  }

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

  std::string answer_file() const {
    auto p = work / "answer.txt";
    return std::filesystem::exists(p) ? fs::read_text(p.string()) : std::string("<none>");
  }

  lexicon::testing::Fixture f{dialogue_words()};
  Context& ctx = f.ctx;
  ui::HeadlessUi ui;
  RecordingReactor reactor;
  DialogueChannel channel;
  std::filesystem::path work;
};

}  // namespace kq::dialogue::testing
