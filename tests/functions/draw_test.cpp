// How #draw picks its settings form, over a recording drawing and record
// display.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "context/context.h"
#include "dialogue/dialogue_state.h"
#include "functions/drawing.h"
#include "functions/functions.h"
#include "functions/record_display.h"
#include "inference/engine.h"
#include "platform/text/run_error.h"
#include "platform/ui/headless_ui.h"
#include "state/state.h"

namespace kq::functions {
namespace {

using inference::cell;
using inference::Store;

// Writes reals the way the product code does, so whole values lose their point: a scale limit
// given as 100 reads "100" and not "100.0".
std::string num(double v) { return real_text(v); }

// Records every service call; `refuse` makes the named service fail.
struct FakeDrawing : Drawing {
  // A reference to the fixture's list, shared with the display below, so that calls to either end
  // up in one sequence.
  std::vector<std::string>& log;
  std::string refuse;
  explicit FakeDrawing(std::vector<std::string>& l) : log(l) {}
  // The call is logged before it is refused, so a test can see that a service was tried even
  // though it failed. An empty `refuse` matches no name and lets everything succeed.
  bool note(const std::string& call, const std::string& name) {
    log.push_back(call);
    return refuse != name;
  }
  bool dr_clear_obj(Context&) override { return note("clear_obj", "clear_obj"); }
  // The mode stays an integer while the four limits are reals, so integer operands arrive here
  // already converted.
  bool dr_set_scale(Context&, std::int32_t mode, double x0, double y0, double x1,
                    double y1) override {
    return note("scale " + std::to_string(mode) + " " + num(x0) + " " + num(y0) + " " + num(x1) +
                    " " + num(y1),
                "scale");
  }
  bool dr_set_dot(Context&, double size, std::string_view colour) override {
    return note("dot " + num(size) + " " + std::string(colour), "dot");
  }
  bool dr_set_string(Context&, std::string_view back, std::string_view fore) override {
    return note("string " + std::string(back) + "/" + std::string(fore), "string");
  }
  bool dr_set_text(Context&, std::string_view align) override {
    return note("text " + std::string(align), "text");
  }
  bool dr_set_font(Context&, std::int32_t size, const std::vector<int>& styles) override {
    std::string c = "font " + std::to_string(size);
    for (int st : styles) c += " " + std::to_string(st);
    return note(c, "font");
  }
  // Only the exact lower-case words map to a number; "Bold" gives nothing, and the font form then
  // fails before dr_set_font is logged. Bold and italic together reach the log as "1 2", in the
  // order given.
  std::optional<int> to_fontstyle(Context& ctx, inference::term t) override {
    Store& s = ctx.inference.store();
    if (!s.is(t, inference::talt::s)) return std::nullopt;
    std::string_view w = s.text(s.arg(t, 0));
    if (w == "bold") return 1;
    if (w == "italic") return 2;
    if (w == "underline") return 4;
    return std::nullopt;
  }
  // Logs that the object path was taken but not its operands; the tests here ask only which form
  // was chosen.
  bool draw_objects(Context&, inference::terml) override {
    log.push_back("objects");
    return refuse != "objects";
  }
};

// The "plot" prefix sets these calls apart from those of the drawing in the shared log. The
// display does not fail; a test that wants it to takes the pointer away instead.
struct FakeDisplay : RecordDisplay {
  std::vector<std::string>& log;
  explicit FakeDisplay(std::vector<std::string>& l) : log(l) {}
  bool draw_obj(Context&, std::string_view name, double value, std::int32_t limit) override {
    log.push_back("plot " + std::string(name) + " " + num(value) + " " + std::to_string(limit));
    return true;
  }
  bool draw_obj_clear(Context&) override {
    log.push_back("plot clear");
    return true;
  }
};

class DrawFormsTest : public ::testing::Test {
 protected:
  // `log` must be declared before `drawing` and `display`, because both bind a reference to it
  // here.
  DrawFormsTest() : s(ctx.inference.store()), drawing(log), display(log) {
    ctx.ui = &ui;
    ctx.drawing = &drawing;
    ctx.functions_facts.record_display = &display;
  }
  ~DrawFormsTest() override {
    ctx.drawing = nullptr;
    ctx.functions_facts.record_display = nullptr;
  }
  // The calls #draw made, "fail" at the end when the call failed.
  std::string draw(std::vector<cell> args) {
    // Emptied first, so the answer describes this one call. A success that reached no service
    // gives an empty string, a failure that reached none gives "fail".
    log.clear();
    bool ok = func(ctx, "draw", s.mk_list(args)).has_value();
    std::string out;
    for (const auto& l : log) out += (out.empty() ? "" : "; ") + l;
    if (!ok) out += out.empty() ? "fail" : "; fail";
    return out;
  }
  // Gives the number of the error raised, and 0 both for success and for a quiet failure. A test
  // that must tell those two apart uses draw() instead.
  int error_of(std::vector<cell> args) {
    try {
      draw(std::move(args));
    } catch (const RunError& e) {
      return e.code();
    }
    return 0;
  }

  ui::HeadlessUi ui;
  Context ctx;
  Store& s;
  std::vector<std::string> log;
  FakeDrawing drawing;
  FakeDisplay display;
};

TEST_F(DrawFormsTest, FormSelection) {
  struct Case {
    const char* what;
    std::vector<cell> args;
    const char* want;
  };
  // The kinds of the operands decide as much as the word does. Any first word followed by a real
  // and an integer is the plot, so "set_dot", 2.5, 3 plots, while "set_dot", "red", 2 sets a dot.
  // A scale needs an integer mode and exactly four limits; "set_text" lets extra operands pass. A
  // word of another case or with a trailing blank fails without reaching draw_objects, so object
  // words are recognised before that call.
  const Case cases[] = {
      {"plot value", {s.s("any"), s.r(2.5), s.i(3)}, "plot any 2.5 3"},
      {"a word then a real: the plot", {s.s("set_dot"), s.r(2.5), s.i(3)}, "plot set_dot 2.5 3"},
      {"an integer value fits nothing", {s.s("set_dot"), s.i(2), s.i(3)}, "fail"},
      {"clear", {s.s("clear")}, "plot clear"},
      {"clear with more", {s.s("clear"), s.i(1)}, "fail"},
      {"clear_obj", {s.s("clear_obj")}, "clear_obj"},
      {"clear_obj with more", {s.s("clear_obj"), s.i(1)}, "fail"},
      {"scale with integers", {s.s("set_scale"), s.i(1), s.i(0), s.i(0), s.i(100), s.i(100)},
       "scale 1 0 0 100 100"},
      {"scale mixed", {s.s("set_scale"), s.i(2), s.r(0.5), s.i(0), s.r(1.5), s.i(9)},
       "scale 2 0.5 0 1.5 9"},
      {"scale with a real mode", {s.s("set_scale"), s.r(1.0), s.i(0), s.i(0), s.i(1), s.i(1)}, "fail"},
      {"scale with three", {s.s("set_scale"), s.i(1), s.i(0), s.i(0), s.i(1)}, "fail"},
      {"scale with five", {s.s("set_scale"), s.i(1), s.i(0), s.i(0), s.i(1), s.i(1), s.i(1)}, "fail"},
      {"scale with a text", {s.s("set_scale"), s.i(1), s.i(0), s.i(0), s.s("x"), s.i(1)}, "fail"},
      {"dot with an integer size", {s.s("set_dot"), s.s("red"), s.i(2)}, "dot 2 red"},
      {"dot with a text size", {s.s("set_dot"), s.s("red"), s.s("2")}, "fail"},
      {"string", {s.s("set_string"), s.s(""), s.s("blue")}, "string /blue"},
      {"string with one colour", {s.s("set_string"), s.s("red")}, "fail"},
      {"text with more", {s.s("set_text"), s.s("left"), s.i(1), s.r(2)}, "text left"},
      {"text alone", {s.s("set_text")}, "fail"},
      {"font without styles", {s.s("set_font"), s.i(12)}, "font 12"},
      {"font with styles", {s.s("set_font"), s.i(12), s.s("bold"), s.s("italic")}, "font 12 1 2"},
      {"font with a capital style", {s.s("set_font"), s.i(12), s.s("Bold")}, "fail"},
      {"font with a real size", {s.s("set_font"), s.r(12.0)}, "fail"},
      {"another case of the word", {s.s("Set_dot"), s.s("red"), s.i(2)}, "fail"},
      {"a blank after the word", {s.s("set_dot "), s.s("red"), s.i(2)}, "fail"},
      {"an object sub-command", {s.s("line"), s.i(1)}, "objects"},
      {"nothing", {}, "fail"},
  };
  for (const Case& c : cases) EXPECT_EQ(draw(c.args), c.want) << c.what;
}

TEST_F(DrawFormsTest, AFailingServiceGivesWayToTheNextForm) {
  // The dot service is tried once and refuses. No later form accepts these operands, so the call
  // as a whole fails; the single log entry shows that nothing else was called.
  drawing.refuse = "dot";
  EXPECT_EQ(draw({s.s("set_dot"), s.s("pink"), s.r(1.5)}), "dot 1.5 pink; fail");
  drawing.refuse = "string";
  EXPECT_EQ(draw({s.s("set_string"), s.s("red"), s.s("pink")}), "string red/pink; fail");
  // The stand-ins fail every form that needs them.
  ctx.drawing = nullptr;
  ctx.functions_facts.record_display = nullptr;
  EXPECT_EQ(draw({s.s("set_text"), s.s("left")}), "fail");
  EXPECT_EQ(draw({s.s("x"), s.r(1.0), s.i(0)}), "fail");
  EXPECT_EQ(draw({s.s("clear")}), "fail");
}

// Both plot forms must leave one prevtype with an empty inftype: the old "book" is replaced, not
// joined by a second entry. The state is set up afresh in between, so the second form is tested
// from "book" too.
TEST_F(DrawFormsTest, PlotFormsEmptyPrevtype) {
  ctx.state.currec.add(state::prevtype{"book"});
  draw({s.s("v"), s.r(1.0), s.i(0)});
  EXPECT_EQ(ctx.state.currec.all<state::prevtype>().size(), 1u);
  EXPECT_EQ(ctx.state.currec.first<state::prevtype>()->inftype, "");
  ctx.state.currec.clear();
  ctx.state.currec.add(state::prevtype{"book"});
  draw({s.s("clear")});
  EXPECT_EQ(ctx.state.currec.first<state::prevtype>()->inftype, "");
}

// Switching on twice keeps one flag, and switching off without a flag succeeds. The extra operand
// makes the call fail. These calls log nothing because the switch is a dialogue fact and needs no
// drawing service.
TEST_F(DrawFormsTest, RedrawSwitch) {
  auto count = [&] { return ctx.dialogue.facts.all<dialogue::redraw_flag>().size(); };
  EXPECT_EQ(draw({s.s("redraw_off")}), "");
  EXPECT_EQ(draw({s.s("redraw_on")}), "");
  EXPECT_EQ(draw({s.s("redraw_on")}), "");
  EXPECT_EQ(count(), 1u);
  EXPECT_EQ(draw({s.s("redraw_on"), s.i(1)}), "fail");
  EXPECT_EQ(draw({s.s("redraw_off")}), "");
  EXPECT_EQ(count(), 0u);
}

// The operand is unbound in two ways: the whole term, as the dot's size is, or only the value
// inside a term whose kind is already known, as in the text and real cases. Both raise the error
// and do not count as a form that merely fails to fit.
TEST_F(DrawFormsTest, UnboundOperandsAreErrors) {
  EXPECT_EQ(error_of({s.s("set_dot"), s.s("red"), s.fresh()}), 1040);
  EXPECT_EQ(error_of({s.s("set_text"), s.mk(inference::talt::s, {s.fresh()})}), 1040);
  EXPECT_EQ(error_of({s.s("v"), s.mk(inference::talt::r, {s.fresh()}), s.i(1)}), 1040);
}

}  // namespace
}  // namespace kq::functions
