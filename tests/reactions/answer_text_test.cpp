// The answer text window, put_stop and the trace lines of commands.

#include <gtest/gtest.h>

#include "context/context.h"
#include "dialogue/dialogue_state.h"
#include "platform/ui/headless_ui.h"
#include "reactions/reaction.h"
#include "reactions/reactions_state.h"
#include "reactions/services.h"
#include "state/state.h"

namespace kq::reactions::testing {
namespace {

class AnswerWindowTest : public ::testing::Test {
 protected:
  AnswerWindowTest() { ctx.ui = &ui; }
  void open_window(std::uint32_t handle, TextEditor& e) {
    ctx.state.main.add(state::txt_flag{Ref{handle}});
    ctx.reactions.editors[Ref{handle}] = &e;
  }
  Context ctx;
  ui::HeadlessUi ui;
  TextEditor window, other;
};

TEST_F(AnswerWindowTest, TextAndCaret) {
  open_window(7, window);
  ASSERT_TRUE(replace_txt(ctx, ""));
  EXPECT_EQ(window.text, "");
  EXPECT_EQ(window.caret(), 1);

  ASSERT_TRUE(add_txt(ctx, "a"));
  EXPECT_EQ(window.caret(), 1) << "the caret goes to the first appended character";
  ASSERT_TRUE(add_txt(ctx, "b"));
  EXPECT_EQ(window.text, "ab") << "no line break between appended texts";
  EXPECT_EQ(window.caret(), 2);

  ASSERT_TRUE(replace_txt(ctx, "new text"));
  EXPECT_EQ(window.text, "new text");
  EXPECT_EQ(window.caret(), 9);
  ASSERT_TRUE(clear_txt1(ctx));
  EXPECT_EQ(window.text, "");
  EXPECT_EQ(window.caret(), 1);
}

TEST_F(AnswerWindowTest, OnlyTheFirstWindowChanges) {
  open_window(7, window);
  open_window(8, other);
  other.text = "keep";
  ASSERT_TRUE(add_txt(ctx, "x"));
  EXPECT_EQ(window.text, "x");
  EXPECT_EQ(other.text, "keep");
}

TEST_F(AnswerWindowTest, WhenTheOperationsApply) {
  // No window: the plain operations fail.
  EXPECT_FALSE(replace_txt(ctx, "x"));
  EXPECT_FALSE(clear_txt1(ctx));
  EXPECT_FALSE(add_txt(ctx, "x"));
  EXPECT_FALSE(clear_txt(ctx));
  // Not the answer file (no stream_type, then "inet"): nothing to do.
  EXPECT_TRUE(clear_txt2(ctx));
  EXPECT_TRUE(add_txt1(ctx, "x"));
  ctx.dialogue.facts.add(stream_type{"inet"});
  EXPECT_TRUE(clear_txt2(ctx));
  EXPECT_TRUE(add_txt1(ctx, "x"));
  // Answers collected: clear_txt keeps everything, even without a window.
  ctx.dialogue.facts.add(add_flag{});
  EXPECT_TRUE(clear_txt(ctx));

  open_window(7, window);
  window.text = "old";
  EXPECT_TRUE(clear_txt(ctx));
  EXPECT_EQ(window.text, "old");
  // clear_txt2 empties the window of the answer file whatever add_flag says.
  ctx.dialogue.facts.remove_all<stream_type>();
  ctx.dialogue.facts.add(stream_type{"ansfile"});
  EXPECT_TRUE(clear_txt2(ctx));
  EXPECT_EQ(window.text, "");
  EXPECT_TRUE(add_txt1(ctx, "shown"));
  EXPECT_EQ(window.text, "shown");
}

TEST_F(AnswerWindowTest, PutStop) {
  auto& f = ctx.dialogue.facts;
  put_stop(ctx);
  EXPECT_EQ(f.count<edit_flag>(), 1u) << "nothing runs: the typed text stops";
  EXPECT_EQ(f.count<stop_flag>(), 0u);

  f.add(run_chain_flag{});
  f.add(tell_flag{});
  put_stop(ctx);
  EXPECT_EQ(f.count<stop_flag>(), 1u);
  put_stop(ctx);
  EXPECT_EQ(f.count<stop_flag>(), 2u) << "each call adds one";
  f.remove_all<run_chain_flag>();
  put_stop(ctx);
  EXPECT_EQ(f.count<stop_flag>(), 3u) << "a chain being told stops too";
  EXPECT_EQ(f.count<edit_flag>(), 1u);
}

// A sink standing for the answer file.
struct Sink final : ui::Ui::Sink {
  std::string text;
  void write(std::string_view b) override { text += b; }
};

TEST_F(AnswerWindowTest, TraceLinesGoToTheMessageWindow) {
  Sink file;
  ui.set_output(&file);
  // Tracing off: no text, no line, nothing opened.
  EXPECT_EQ(trace_comm(ctx, parser::sent{parser::nil{}}), "");
  EXPECT_TRUE(trace_comm1(ctx, "Success: ", "x"));
  EXPECT_EQ(ui.message_text(), "");

  ctx.dialogue.facts.add(trace_flag{});
  // The stand-in has no Trace dialog to open.
  EXPECT_FALSE(trace_comm1(ctx, "Success: ", ""));
  EXPECT_EQ(ui.message_text(), "\nSuccess: ");
  EXPECT_EQ(file.text, "");
  EXPECT_EQ(ui.output(), &file) << "the output is the same after the trace";
  ui.set_output(nullptr);
}

}  // namespace
}  // namespace kq::reactions::testing
