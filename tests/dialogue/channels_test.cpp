// The answer channels, write_file, conv_rates, the choices and the
// error-message file.

#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "fixture.h"
#include "dialogue/dialogue_state.h"
#include "kb/answer_facts.h"
#include "state/state.h"

namespace kq::dialogue::testing {
namespace {

using Strings = std::vector<std::string>;

class ChannelTest : public DialogueTest {
 protected:
  void kind(const char* k) { ctx.dialogue.facts.add_front(stream_type{k}); }
  // One answer through the stream, as the producers of answers write it.
  void answer(std::string_view text) {
    open_ansstream(ctx);
    ctx.ui->write(text);
    close_ansstream(ctx);
  }
};

TEST_F(ChannelTest, AnswersReplaceOrAddUp) {
  kind("ansfile");
  answer("first\n");
  answer("second\n");
  EXPECT_EQ(stream_str(ctx), "second\n");
  ctx.dialogue.facts.add(add_flag{});
  answer("third\n");
  EXPECT_EQ(stream_str(ctx), "second\nthird\n");
  EXPECT_EQ(ui.message_text(), "") << "nothing reached the message window";
  EXPECT_EQ(ui.output(), nullptr);
}

TEST_F(ChannelTest, StreamStrCreatesAnEmptyFileOnlyForTheAnswerFile) {
  kind("inet");
  EXPECT_EQ(stream_str(ctx), "");
  EXPECT_EQ(answer_file(), "<none>");
  kind("ansfile");
  EXPECT_EQ(stream_str(ctx), "");
  EXPECT_EQ(answer_file(), "");
}

TEST_F(ChannelTest, ThePeerAsChannel) {
  kind("inet");
  RecordingPeer peer;
  ctx.dialogue.peer = &peer;
  open_ansstream(ctx);
  EXPECT_EQ(ui.output(), nullptr) << "nothing opened for the peer";
  EXPECT_FALSE(ctx.answers.ansfil);
  EXPECT_TRUE(write_stream(ctx, "JOHN likes MARY."));
  EXPECT_TRUE(chk_write_inet(ctx, "#msg(\"Yes\")"));
  close_ansstream(ctx);
  EXPECT_EQ(peer.sent, (Strings{"JOHN likes MARY.", "#msg(\"Yes\")"}));

  // No session: the text goes to the current output, and the peer line fails.
  peer.connected = false;
  reactor.window = "old";
  EXPECT_TRUE(write_stream(ctx, "x"));
  EXPECT_EQ(reactor.window, "oldx");
  EXPECT_EQ(ui.message_text(), "x");
  EXPECT_FALSE(chk_write_inet(ctx, "#msg(\"No\")"));
}

TEST_F(ChannelTest, WriteStreamAndTheAnswerWindow) {
  kind("ansfile");
  EXPECT_FALSE(write_stream(ctx, "a")) << "no answer window";
  EXPECT_EQ(ui.message_text(), "a");
  // Each text is added: the question empties the window once, before its
  // first answer, not the stream before every line.
  reactor.window = "";
  EXPECT_TRUE(write_stream(ctx, "b\n"));
  EXPECT_TRUE(write_stream(ctx, "c\n"));
  EXPECT_EQ(reactor.window, "b\nc\n");
  // Not ours to test the peer line: without "inet" it succeeds at once.
  EXPECT_TRUE(chk_write_inet(ctx, "#msg(\"Yes\")"));
}

TEST_F(ChannelTest, WithoutAStreamKindOpenAndCloseStillPair) {
  answer("one");
  EXPECT_EQ(ui.output(), nullptr) << "the output came back";
  answer("two");  // a second open is no error
  EXPECT_EQ(answer_file(), "two");
}

TEST_F(ChannelTest, AnAnswerFileOpenedDirectly) {
  // A caller opened the answer file itself and writes into it.
  kind("ansfile");
  kb::open_ansfil(ctx);
  ctx.ui->set_output(ctx.answers.ansfil.get());
  ctx.ui->write("direct ");
  // The stream replaces that file: the message window comes back at the
  // close, not the replaced (destroyed) file.
  answer("streamed");
  EXPECT_EQ(ui.output(), nullptr);
  EXPECT_FALSE(ctx.answers.ansfil);
  ctx.ui->write("to the window");
  EXPECT_EQ(ui.message_text(), "to the window");
  EXPECT_EQ(answer_file(), "streamed");

  // Opened directly and closed by close_ansstream while "ansfile" is
  // recorded.
  kb::open_ansfil(ctx);
  ctx.ui->set_output(ctx.answers.ansfil.get());
  ctx.ui->write("direct again");
  close_ansstream(ctx);
  EXPECT_FALSE(ctx.answers.ansfil);
  EXPECT_EQ(ui.output(), nullptr);
  EXPECT_EQ(answer_file(), "direct again");

  // Without "ansfile" such a file is the caller's to close.
  ctx.dialogue.facts.remove_all<stream_type>();
  kb::open_ansfil(ctx);
  close_ansstream(ctx);
  EXPECT_TRUE(ctx.answers.ansfil);
  close_ansfil(ctx);
}

TEST_F(ChannelTest, TheQuestionAnsweringChannelReadsTheDialogueSwitches) {
  auto& f = ctx.dialogue.facts;
  EXPECT_FALSE(channel.add_flag(ctx));
  EXPECT_FALSE(channel.short_answers(ctx));
  f.add(flag{1, 2});
  EXPECT_FALSE(channel.short_answers(ctx));
  f.add(flag{1, 1});
  f.add(add_flag{});
  f.add_front(tell_flag{});
  EXPECT_TRUE(channel.short_answers(ctx));
  EXPECT_TRUE(channel.add_flag(ctx));
  EXPECT_TRUE(channel.get_tell_flag(ctx));
  EXPECT_TRUE(channel.write_stream(ctx, "no window is no failure"));
}

TEST_F(ChannelTest, WriteFile) {
  using namespace terms;
  write_file(ctx, {sterm{sterm_s{"a"}}, sterm{sterm_i{3}}, sterm{sterm_r{2.5}}, sterm{sterm_s{"b"}}});
  EXPECT_EQ(ui.message_text(), "a32.5b");
  ui.message_clear();
  write_file(ctx, {sterm{sterm_a{"x"}}, sterm{sterm_v{"X"}}});
  write_file(ctx, {});
  EXPECT_EQ(ui.message_text(), "");
}

TEST(ConvRates, TheNumberATextStartsWith) {
  struct Case {
    const char* text;
    double value;
  };
  const Case cases[] = {
      {" 12.5 dollars", 12.5}, {"7", 7.0},   {"-3.2", 0.0}, {"1,5", 1.0},
      {"", 0.0},               {"five 5", 0.0}, {"2e3x", 2000.0},
      // Integers beyond 32 bits are reals too; no other base is read.
      {"2147483648", 2147483648.0}, {"4294967295 x", 4294967295.0},
      {"12345678901234567890", 12345678901234567890.0},
      {"0x1F", 0.0}, {"0o17", 0.0}, {"12.", 12.0}, {"3e-", 3.0},
      {"1e-400", 0.0}, {"0.0001e-320", 0.0}, {"0.00e999", 0.0},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(conv_rates(c.text), c.value) << c.text;
  // Beyond the range of a real: infinite, never an error.
  for (const char* big : {"1e400", "1e99999999999999999999", "1000e308"})
    EXPECT_EQ(conv_rates(big), std::numeric_limits<double>::infinity()) << big;
}

TEST(Member, EveryKindOfList) {
  enum class WinState { maximized, minimized, normal };
  EXPECT_TRUE(member(std::string("b"), Strings{"a", "b", "b"}));
  EXPECT_FALSE(member(std::string("c"), Strings{"a", "b"}));
  EXPECT_FALSE(member(std::string(), Strings{}));
  EXPECT_TRUE(member(513, std::vector<int>{258, 513}));
  EXPECT_FALSE(member(2, std::vector<int>{}));
  EXPECT_TRUE(member(2.5, std::vector<double>{1.0, 2.5}));
  EXPECT_FALSE(member(2.5000001, std::vector<double>{2.5}));
  EXPECT_TRUE(member(WinState::maximized, std::vector<WinState>{WinState::normal,
                                                                  WinState::maximized}));
  EXPECT_FALSE(member(WinState::minimized, std::vector<WinState>{WinState::maximized}));
}

TEST_F(ChannelTest, YesNo) {
  // Help shows the note and the list again; the list closed answers Yes.
  ui.answer_choose(2);
  ui.answer_choose(1);
  EXPECT_EQ(yes_no(ctx, 1, 2), 2);
  ASSERT_EQ(ui.boxes().size(), 3u);
  EXPECT_EQ(ui.boxes()[0].items, (Strings{"Yes", "No", "Help"}));
  EXPECT_EQ(ui.boxes()[0].preselected, (std::vector<int>{1}));
  EXPECT_EQ(ui.boxes()[1].text, kNoHelp);
  EXPECT_EQ(yes_no(ctx, 0, 1), 1);
  EXPECT_EQ(ui.boxes().back().items, (Strings{"Yes", "No"}));

  // Only Yes or No is preselected: any other number preselects Yes, never
  // "Help" or no item.
  for (int help : {0, 1}) {
    for (int preselect : {0, 3, -5, 1000}) {
      EXPECT_EQ(yes_no(ctx, help, preselect), 1);
      EXPECT_EQ(ui.boxes().back().preselected, (std::vector<int>{0})) << help << " " << preselect;
    }
  }
}

TEST_F(ChannelTest, YesNoComb) {
  EXPECT_TRUE(yes_no_comb(ctx, {"a"}, 1.0)) << "closed: the listing ends";
  ui.answer_choose(0);
  EXPECT_FALSE(yes_no_comb(ctx, {"a"}, 1.0)) << "Yes: go on";
  ui.answer_choose(1);
  EXPECT_TRUE(yes_no_comb(ctx, {"a"}, 1.0)) << "No: stop";
  // The list shows the combination it asks about.
  ASSERT_EQ(ui.boxes().size(), 3u);
  EXPECT_EQ(ui.boxes()[2].title, "Choose");
  EXPECT_EQ(ui.boxes()[2].text, "a\n        Rest: 1\n     Next combination?");
  // Save without an open answer file appends to "answer.txt".
  std::ofstream((work / "answer.txt").string()) << "before";
  ui.answer_choose(2);
  EXPECT_FALSE(yes_no_comb(ctx, {"x", "y"}, 0.5));
  EXPECT_EQ(answer_file(), "before\nx\ny\n        Rest: 0.5\n******************");
  EXPECT_EQ(ui.output(), nullptr);
  EXPECT_FALSE(ctx.answers.ansfil);
}

TEST_F(ChannelTest, MakeWfName) {
  EXPECT_EQ(make_wf_name(ctx, "answer.txt"), work.string() + "/answer.txt");
  ctx.state.main.remove_all<state::work_dir>();
  EXPECT_EQ(make_wf_name(ctx, "answer.txt"), std::nullopt);
}

TEST_F(ChannelTest, TheErrorMessageFile) {
  const std::string path = (work / "quadel.err").string();
  std::ofstream(path) << "% comment\r\n\r\n1040 Unbound.\r\n7002 No such file.\nx bad\n";
  EXPECT_TRUE(load_errmsgs(ctx, path));
  EXPECT_EQ(get_errmsg(ctx, 1040), "Unbound.");
  EXPECT_EQ(get_errmsg(ctx, 7002), "No such file.");
  EXPECT_EQ(get_errmsg(ctx, 0), " Break.");
  EXPECT_EQ(ctx.dialogue.messages.size(), 2u);
  EXPECT_FALSE(load_errmsgs(ctx, path + ".none"));
}

TEST(EngineFacts, PositionsAndScopes) {
  engine_facts f;
  EXPECT_EQ(get_pos(f), 0);
  EXPECT_EQ(get_err_pos(f), 0);
  EXPECT_EQ(get_cycle_pos(f, "@I"), std::nullopt);
  f.add(cycle_pos{"@I", 7});
  EXPECT_EQ(get_cycle_pos(f, "@I"), 7);

  f.add_front(block_flag{"sub s1"});
  f.add_front(block_flag{"stat"});
  EXPECT_EQ(get_block_flag(f), "stat");
  Strings scopes;
  get_block_flags(f, [&](const std::string& s) {
    scopes.push_back(s);
    return false;
  });
  EXPECT_EQ(scopes, (Strings{"stat", "sub s1", ""}));

  f.add(not_shift_pos_flag{});
  f.add(not_shift_pos_flag{});
  shift_pos1(f, 5);
  shift_pos1(f, 5);
  EXPECT_EQ(get_pos(f), 0);
  EXPECT_FALSE(f.has<not_shift_pos_flag>());
  shift_pos1(f, 5);
  EXPECT_EQ(get_pos(f), 5);

  EXPECT_EQ(dialogue::min(2.0, 2.0), 2.0);
  EXPECT_EQ(dialogue::max(3.5, -1.0), 3.5);
}

}  // namespace
}  // namespace kq::dialogue::testing
