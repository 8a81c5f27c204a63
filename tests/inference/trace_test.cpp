// Tracing: the exact line sequences in the message window, the step waits
// and how a closed step dialog ends a wait.
#include "prove_fixture.h"
#include "inference/prove.h"

namespace kq::inference::testing {
namespace {

struct TraceTest : ProveTest {
  TraceTest() {
    fact("general", "john", "like", "mary");
    fact("general", "john", "like", "sue");
    sv.trace = true;
    fun = [](Engine& e, std::string_view name, terml) -> std::optional<term> {
      if (name == "ok") return e.store().i(1);
      return std::nullopt;
    };
  }
};

TEST_F(TraceTest, SentenceGoalWithTwoSolutions) {
  EXPECT_EQ(solve(conj({G("john", "like", "?Y")}), {"Y"}).size(), 2u);
  EXPECT_EQ(ui.message_text(),
            "\nSample:  john like @"
            "\nOutput:  john like mary"
            "\nAgain:  john like @"
            "\nOutput:  john like sue"
            "\nAgain:  john like @"
            "\nEmpty:  john like @");
  EXPECT_EQ(ctx.prover.wait_click_flag, 0);
}

TEST_F(TraceTest, OrdinaryGoalsAndLogicalExpressions) {
  // A built-in call: Try, then Success or Fail with the Try text; a goal
  // without a sentence form: Trace error and an empty text.
  EXPECT_EQ(solve(conj({funcall("ok")})).size(), 1u);
  EXPECT_EQ(solve(conj({funcall("nope")})).size(), 0u);
  EXPECT_EQ(solve(st::c(",", {st::a("x"), st::a("y"), st::a("z")})).size(), 0u);
  // Logical expressions: 1 = 1 holds, 1 = 2 does not.
  EXPECT_EQ(solve(conj({st::c("l", {st::c("=", {st::i(1), st::i(1)})})})).size(), 1u);
  EXPECT_EQ(solve(conj({st::c("l", {st::c("=", {st::i(1), st::i(2)})})})).size(), 0u);
  EXPECT_EQ(ui.message_text(),
            "\nTrace error.\nSuccess: "  // fun goals have no sentence text here
            "\nTrace error.\nFail: "
            "\nTrace error.\nFail: "
            "\nTrace error.\nLogical expression is true."
            "\nTrace error.\nLogical expression is false.");
}

TEST_F(TraceTest, StepsWaitAndAClosedDialogEndsTheWait) {
  // Every Sample/Output/Empty line waits for Continue; the fixture answers
  // each wait on its first pump.
  solve(conj({G("john", "like", "mary")}));
  EXPECT_EQ(ui.message_text(),
            "\nSample:  john like mary\nOutput:  john like mary\nAgain:  john like mary"
            "\nEmpty:  john like mary");
  EXPECT_GE(sv.dialog_opened, 4);
  // Closing the dialog in place of Continue: the run goes on.
  ui.message_clear();
  sv.close_on_wait = true;
  EXPECT_EQ(solve(conj({G("john", "like", "?Y")}), {"Y"}).size(), 2u);
  EXPECT_EQ(ctx.prover.wait_click_flag, 0);
}

TEST_F(TraceTest, TraceLinesNeverGoToTheCurrentOutput) {
  struct Capture : ui::Ui::Sink {
    std::string text;
    void write(std::string_view b) override { text.append(b); }
  } file;
  ui.set_output(&file);
  solve(conj({G("john", "like", "mary")}));
  ui.set_output(nullptr);
  EXPECT_EQ(file.text, "");
  EXPECT_NE(ui.message_text().find("Sample:"), std::string::npos);
}

}  // namespace
}  // namespace kq::inference::testing
