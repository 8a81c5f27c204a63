// Moving and rotating: positions per step, stored end values, the step
// counter, pauses and the shift record.
#include <algorithm>
#include <cmath>

#include "dialogue/dialogue_state.h"
#include "dialogue/engine_facts.h"
#include "fixture.h"

namespace kq::graphics::testing {
namespace {

// The fields are 1 for a move or 2 for a turn, the type and the object's number, then three reals.
// A move stores its x and y change per step and 0; a turn stores its centre and the angle per step
// in radians.
std::string shift(const std::string& fields) {
  return R"(c("pred",[pred("draw_shift",[)" + fields + "])])";
}

// The pauses are logged into the object window's calls as "wait MS".
struct MotionTest : DrawTest {
  // Notes pauses in the same log as the drawing calls, so one comparison checks both the calls and
  // their order.
  MotionTest() {
    ui.on_wait([this](std::int64_t ms) {
      if (auto* c = ui.recording(win)) c->note("wait " + std::to_string(ms));
    });
  }
  // Returning true stops the walk at the first head. An empty chain leaves the result a default
  // term, so callers check match_object before they use fields.
  sterm pred_of_chain() {
    sterm out;
    kb::clause(ctx, kObjects, [&](const sterm& h, const sterm&, Ref) {
      out = h;
      return true;
    });
    return out;
  }
  // With this flag set, a step clears the window and draws the whole chain instead of erasing and
  // redrawing only the moving object.
  void redraw_on() { ctx.dialogue.facts.add(dialogue::redraw_flag{}); }
  // Creates, then forgets the calls and replies.
  void make(const sterml& args) {
    // ASSERT_TRUE returns from make alone. A failed draw marks the test as failed, but the test
    // goes on with the calls and messages still in place.
    ASSERT_TRUE(draw(args));
    take_calls();
    take_messages();
  }
};

TEST_F(MotionTest, DotMovesInStepsAndStoresItsEndFirst) {
  make({s("dot"), i(10), i(20)});
  // The arguments after the type are the object's number, the steps, the seconds, and the total
  // change in x and y. Here 40 and -20 over 4 steps give 10 and -5 a step, and 2 seconds give 500
  // ms each.
  ASSERT_TRUE(draw({s("move"), s("dot"), i(1), i(4), i(2), i(40), i(-20)}));
  EXPECT_EQ(chain(kObjects), std::vector<std::string>{obj(R"(s("dot"),i(1),r(0),col(0),r(50),r(0))")});
  // Erase in white, draw in the dot's colour, at 10 + 10K, 20 - 5K.
  std::vector<std::string> want;
  for (int k = 0; k < 4; ++k) {
    // Scales by 3 and turns y over: (10, 20) becomes 30 240.
    auto dev = [](int x, int y) { return std::to_string(3 * x) + " " + std::to_string(300 - 3 * y); };
    const std::string a = dev(10 + 10 * k, 20 - 5 * k), b = dev(20 + 10 * k, 15 - 5 * k);
    want.insert(want.end(), {"wait 500", "pen 1 0 0x00FFFFFF", "brush 2 0x00FFFFFF",
                             "ellipse " + a + " " + a, "pen 1 0 0x00000000",
                             "brush 2 0x00000000", "ellipse " + b + " " + b});
  }
  EXPECT_EQ(take_calls(), want);
  EXPECT_EQ(chain(kVars), std::vector<std::string>{shift(R"(i(1),s("dot"),i(1),r(10),r(-5),r(0))")});
  // The step counter lives only as long as the motion; one left over would be seen by the next.
  EXPECT_FALSE(ctx.draw.has<dr_move_n>());
  EXPECT_EQ(take_messages(), "");
}

TEST_F(MotionTest, SecondCornerFollowsTheFirstOnesActualChange) {
  make({s("line"), r(0.1), i(0), i(0), i(0)});
  // In doubles 0.1 + 0.2 is 0.30000000000000004, and taking 0.1 away again gives
  // 0.20000000000000004. The second corner is moved by that difference, not by the 0.2 asked for,
  // so a simpler sum would change the stored digits.
  ASSERT_TRUE(draw({s("move"), s("line"), i(1), i(1), i(0), r(0.2), i(0)}));
  EXPECT_EQ(chain(kObjects)[0],
            obj(R"(s("line"),i(1),r(0),col(0),r(0.30000000000000004),r(0),r(0.20000000000000004),r(0))"));
}

TEST_F(MotionTest, EllipseMovesItsCentreAndKeepsItsRadii) {
  make({s("ellipse"), s("red"), i(10), i(5), i(50), i(40)});
  ASSERT_TRUE(draw({s("move"), s("ellipse"), i(1), i(2), i(0), i(10), i(4)}));
  EXPECT_EQ(chain(kObjects)[0],
            obj(R"(s("ellipse"),i(1),r(0),col(0),col(255),r(10),r(5),r(60),r(44))"));
  const auto c = take_calls();
  // Two steps of seven calls: the pause, then pen, brush and ellipse for erasing, and the same
  // three for drawing.
  ASSERT_EQ(c.size(), 14u);
  // Centre (50, 40) with radii 10 and 5 spans x 40 to 60 and y 35 to 45, which scales to 120..180
  // and 165..195.
  EXPECT_EQ(c[3], "ellipse 120 165 180 195");  // the stored place, erased
  EXPECT_EQ(c[6], "ellipse 135 159 195 189");  // (55, 42)
  EXPECT_EQ(c[13], "ellipse 150 153 210 183");  // (60, 44)
}

TEST_F(MotionTest, ShiftRecordIsAppendedThenReplacedInPlace) {
  make({s("dot"), i(10), i(20)});
  make({s("line"), i(0), i(0), i(1), i(1)});
  ctx.inference.store();
  // A foreign record at the head of the chain shows that only the shift record is replaced and
  // that its neighbour keeps its place.
  kb::insert_kb(ctx, 1, kVars, terms::kbentry{terms::kbentry_c{pred_head("other", {}), a("true")}});
  ASSERT_TRUE(draw({s("move"), s("dot"), i(1), i(2), i(0), i(4), i(0)}));
  // The line's record takes the place of the dot's: there is one shift record for the latest
  // motion, not one for each object.
  ASSERT_TRUE(draw({s("move"), s("line"), i(1), i(1), i(0), i(0), i(3)}));
  EXPECT_EQ(chain(kVars), (std::vector<std::string>{R"(c("pred",[pred("other",[])]))",
                                                    shift(R"(i(1),s("line"),i(1),r(0),r(3),r(0))")}));
  ASSERT_TRUE(draw({s("rotate"), s("dot"), i(1), i(4), i(0), i(0), i(0), i(90)}));
  // A quarter turn in 4 steps is pi / 8 a step, and the two reals before it are the centre (0, 0).
  EXPECT_EQ(chain(kVars)[1], shift(R"(i(2),s("dot"),i(1),r(0),r(0),r(0.39269875))"));
}

// One second over 3 steps is 33.3 hundredths, so 330 ms. 0.125 seconds is 12.5 hundredths and
// becomes 13, where rounding half to even would give 12. 0.004 seconds rounds down to no pause.
TEST_F(MotionTest, PausesAreHundredthsRoundedHalfAway) {
  make({s("dot"), i(10), i(20)});
  ASSERT_TRUE(draw({s("move"), s("dot"), i(1), i(3), i(1), i(3), i(0)}));
  ASSERT_TRUE(draw({s("move"), s("dot"), i(1), i(1), r(0.125), i(0), i(0)}));
  ASSERT_TRUE(draw({s("move"), s("dot"), i(1), i(1), r(0.004), i(0), i(0)}));
  // No step count: one step with the whole duration.
  ASSERT_TRUE(draw({s("move"), s("dot"), i(1), i(-2), r(0.5), i(0), i(0)}));
  std::vector<std::string> waits;
  for (const auto& c : take_calls())
    if (c.rfind("wait", 0) == 0) waits.push_back(c);
  EXPECT_EQ(waits, (std::vector<std::string>{"wait 330", "wait 330", "wait 330", "wait 130",
                                             "wait 0", "wait 500"}));
  // The headless clock advances by the waits alone: 3 * 330 + 130 + 0 + 500.
  EXPECT_EQ(ui.monotonic_ms(), 1620);
}

TEST_F(MotionTest, BadArgumentsFailOrRaiseWithNothingChanged) {
  make({s("dot"), i(10), i(20)});
  make({s("polygon"), s("red"), i(0), i(0), i(1), i(1), i(1), i(0)});
  const auto before = chain(kObjects);
  struct Case {
    sterml args;
    bool ok;
    int error;
  };
  // Three outcomes are kept apart. A wrong number or type of arguments, or a kind of object that
  // cannot make the motion, fails. An object number that is not stored succeeds and does nothing.
  // An unbound argument raises 1040.
  const std::vector<Case> cases = {
      {{s("move"), s("dot"), i(1), i(2), i(1), i(1)}, false, 0},
      {{s("move"), s("dot"), i(1), i(2), i(1), i(1), i(1), i(1)}, false, 0},
      {{s("move"), s("dot"), i(1), i(2), i(1), s("1"), i(1)}, false, 0},
      {{s("move"), s("dot"), r(1.0), i(2), i(1), i(1), i(1)}, false, 0},
      {{s("move"), s("polygon"), i(1), i(2), i(1), i(1), i(1)}, false, 0},
      {{s("move"), s("text"), i(1), i(2), i(1), i(1), i(1)}, false, 0},
      {{s("rotate"), s("dot"), i(1), i(2), i(1), i(1), i(1)}, false, 0},
      {{s("rotate"), s("rectangle"), i(1), i(2), i(1), i(1), i(1), i(1)}, false, 0},
      {{s("move"), s("dot"), i(9), i(2), i(1), i(1), i(1)}, true, 0},
      {{s("rotate"), s("line"), i(9), i(2), i(1), i(1), i(1), i(1)}, true, 0},
      {{s("move"), s("dot"), i(1), v("S"), i(1), i(1), i(1)}, false, 1040},
      {{s("move"), v("T"), i(1), i(2), i(1), i(1), i(1)}, false, 1040},
      {{s("move"), s("dot"), i(1), i(2), v("D"), i(1), i(1)}, false, 1040},
      {{s("rotate"), s("dot"), v("N"), i(2), i(1), i(1), i(1), i(1)}, false, 1040},
  };
  for (const Case& c : cases) {
    // c is a reference into the vector, so the pointer difference is its index and names the
    // failing row.
    SCOPED_TRACE(term_text(c.args[1]) + " " + std::to_string(&c - cases.data()));
    if (c.error) {
      EXPECT_EQ(draw_error(c.args), c.error);
    } else {
      EXPECT_EQ(draw(c.args), c.ok);
    }
    EXPECT_EQ(chain(kObjects), before);
    EXPECT_TRUE(chain(kVars).empty());
    // Pauses are logged as calls too, so an empty log also shows that no step was begun.
    EXPECT_TRUE(take_calls().empty());
  }
  EXPECT_EQ(ui.monotonic_ms(), 0);
}

TEST_F(MotionTest, PauseBeyondInt32Raises1031AtTheFirstStep) {
  make({s("dot"), i(10), i(20)});
  // Half of 1e8 seconds is 5e10 ms, above the 32-bit limit of 2147483647. The error comes before
  // the first pause is logged.
  EXPECT_EQ(draw_error({s("move"), s("dot"), i(1), i(2), r(1e8), i(1), i(1)}), 1031);
  // The end position was stored before the loop.
  EXPECT_EQ(chain(kObjects)[0], obj(R"(s("dot"),i(1),r(0),col(0),r(11),r(21))"));
  EXPECT_TRUE(take_calls().empty());
}

TEST_F(MotionTest, BreakEndsAHugeMotion) {
  make({s("dot"), i(10), i(20)});
  int steps = 0;
  // Takes the place of the handler that logs pauses. A duration of 0 still waits once in each
  // step, and that is where the break is noticed; without it the two billion steps would run on.
  ui.on_wait([&](std::int64_t) {
    if (++steps == 3) ui.request_break();
  });
  // A break ends the motion without a run-time error, hence the 0.
  EXPECT_EQ(draw_error({s("move"), s("dot"), i(1), i(2000000000), i(0), i(1), i(1)}), 0);
  EXPECT_EQ(steps, 3);
}

TEST_F(MotionTest, DotTurnsFromItsStoredPlace) {
  make({s("dot"), i(20), i(10)});
  ASSERT_TRUE(draw({s("rotate"), s("dot"), i(1), i(3), i(0), i(10), i(10), i(90)}));
  const double a = 90 * 2 * kPi / 360;
  auto o = match_object(pred_of_chain());
  ASSERT_TRUE(o);
  // The fields start with size and colour, so the coordinates begin at index 2. The values are
  // compared exactly, so the expected sum has to follow the same order of operations as the code
  // under test. The dot starts 10 to the right of the centre, at angle 0.
  EXPECT_EQ(o->fields[2].as<terms::sterm_r>().value, 10 + 10 * std::cos(0 + a));
  EXPECT_EQ(o->fields[3].as<terms::sterm_r>().value, 10 + 10 * std::sin(0 + a));
  // The first erase is at the stored point, then at the computed ones.
  const auto c = take_calls();
  // Three steps of seven calls, with the erasing ellipse at index 3 of a step and the drawing one
  // at index 6.
  ASSERT_EQ(c.size(), 21u);
  EXPECT_EQ(c[3], "ellipse 60 270 60 270");
  auto dev = [](double x, double y) {
    return std::to_string(round_int(3 * x)) + " " + std::to_string(round_int(300 - 3 * y));
  };
  const std::string p1 = dev(10 + 10 * std::cos(a / 3), 10 + 10 * std::sin(a / 3));
  EXPECT_EQ(c[6], "ellipse " + p1 + " " + p1);
  // The second step erases exactly where the first one drew. A place computed with other rounding
  // would leave pixels behind.
  EXPECT_EQ(c[10], "ellipse " + p1 + " " + p1);
}

TEST_F(MotionTest, LineTurnsEachEndAboutTheCentre) {
  make({s("line"), i(10), i(10), i(20), i(10)});
  // The first end lies on the centre and has radius 0, so no angle moves it. The second, 10 to the
  // right, ends about 10 to the left.
  ASSERT_TRUE(draw({s("rotate"), s("line"), i(1), i(2), i(0), i(10), i(10), i(180)}));
  const double a = 180 * 2 * kPi / 360;
  auto o = match_object(pred_of_chain());
  ASSERT_TRUE(o);
  EXPECT_EQ(o->fields[2].as<terms::sterm_r>().value, 10.0);  // the centre keeps its place
  EXPECT_EQ(o->fields[3].as<terms::sterm_r>().value, 10.0);
  EXPECT_EQ(o->fields[4].as<terms::sterm_r>().value, 10 + 10 * std::cos(a));
  EXPECT_EQ(o->fields[5].as<terms::sterm_r>().value, 10 + 10 * std::sin(a));
}

TEST_F(MotionTest, PolylineMovesDrawnAndIsStoredAfterTheLoop) {
  make({s("polyline"), s("p"), i(0), i(0)});
  make({s("polyline"), s("p"), i(10), i(0)});
  make({s("end_polyline"), s("p")});
  ASSERT_TRUE(draw({s("move"), s("polyline"), i(1), i(2), i(0), i(10), i(10)}));
  // Both points are shifted by the full (10, 10), while the closing entry has no coordinates and
  // stays the same.
  EXPECT_EQ(chain(kObjects), (std::vector<std::string>{
                                 obj(R"(s("polyline"),i(1),r(0),col(0),r(10),r(10))"),
                                 obj(R"(s("polyline"),i(1),r(0),col(0),r(20),r(10))"),
                                 obj(R"(s("end_polyline"),i(1))")}));
  const auto c = take_calls();
  // Each step: the white polyline at K * 5, the black one at (K + 1) * 5.
  EXPECT_EQ(std::count(c.begin(), c.end(), "line 0 300 30 300"), 1);   // offset 0, erased
  EXPECT_EQ(std::count(c.begin(), c.end(), "line 15 285 45 285"), 2);  // offset 5
  EXPECT_EQ(std::count(c.begin(), c.end(), "line 30 270 60 270"), 1);  // offset 10
  // Drawing the line keeps the last point in a scratch record, and one left over would join the
  // next polyline to this one.
  EXPECT_TRUE(ctx.draw.all<polyline>().empty());
  EXPECT_EQ(chain(kVars), std::vector<std::string>{shift(R"(i(1),s("polyline"),i(1),r(5),r(5),r(0))")});
}

TEST_F(MotionTest, PolylineTurnsAndItsPointsAreRewrittenAfterwards) {
  make({s("polyline"), s("p"), i(20), i(10)});
  make({s("polyline"), s("p"), i(30), i(10)});
  ASSERT_TRUE(draw({s("rotate"), s("polyline"), i(1), i(2), i(0), i(10), i(10), i(90)}));
  const double a = 90 * 2 * kPi / 360;
  const auto objs = chain(kObjects);
  ASSERT_EQ(objs.size(), 2u);
  // Counts n down over the heads and takes the coordinates when it reaches 0. The walk goes on to
  // the end of the chain, but a filled result blocks later heads. The result stays empty if the
  // chain is too short.
  auto point = [&](int n) {
    std::vector<double> out;
    kb::clause(ctx, kObjects, [&](const sterm& h, const sterm&, Ref) {
      if (out.empty() && n-- == 0) {
        auto o = match_object(h);
        out = {o->fields[2].as<terms::sterm_r>().value, o->fields[3].as<terms::sterm_r>().value};
      }
      return false;
    });
    return out;
  };
  // The second point starts 20 from the centre at angle 0, so a quarter turn puts it about 20
  // above.
  EXPECT_EQ(point(1), (std::vector<double>{10 + 20 * std::cos(a), 10 + 20 * std::sin(a)}));
  EXPECT_EQ(chain(kVars), std::vector<std::string>{shift(
                              R"(i(2),s("polyline"),i(1),r(10),r(10),r(0.7853975))")});
}

// ---- redraw ---------------------------------------------------------------------

TEST_F(MotionTest, FullRedrawDrawsTheChainWithTheMoverAtItsNewPlace) {
  make({s("dot"), i(10), i(20)});
  make({s("polygon"), s("red"), i(0), i(0), i(10), i(0), i(10), i(10)});
  make({s("line"), i(0), i(0), i(1), i(1)});
  make({s("polygon"), s("blue"), i(20), i(0), i(30), i(0), i(30), i(10)});
  // A pen unlike the stored black dot shows whether the redraw leaves the user's settings alone,
  // which is checked after the motion.
  dr_set_dot(ctx, 0.5, "green");
  redraw_on();
  ASSERT_TRUE(draw({s("move"), s("dot"), i(1), i(1), i(0), i(5), i(0)}));
  // Objects are drawn in the order of the chain, so the line stays between the two polygons. The
  // dot already has its end place, (15, 20), because the new position is stored before the step.
  // No white drawing is needed after the clear.
  EXPECT_EQ(take_calls(),
            (std::vector<std::string>{
                "wait 0", "clear 0x00FFFFFF", "pen 1 0 0x00000000", "brush 2 0x00000000",
                "ellipse 45 240 45 240", "pen 1 0 0x00000000", "brush 2 0x000000FF",
                "polygon 0 300 30 300 30 270", "pen 1 0 0x00000000", "line 0 300 3 297",
                "pen 1 0 0x00000000", "brush 2 0x00FF0000", "polygon 60 300 90 300 90 270"}));
  // The pen is put back; no shift record was there to forget.
  EXPECT_EQ(get_dr_dot_p(ctx).colour, 0x0000FF00);
  EXPECT_EQ(take_messages(), "");
  EXPECT_EQ(chain(kVars).size(), 1u);
  // The next step finds the record and forgets it.
  ASSERT_TRUE(draw({s("move"), s("dot"), i(1), i(1), i(0), i(5), i(0)}));
  EXPECT_EQ(take_messages(), "\nDeleted 1.");
  EXPECT_EQ(chain(kVars).size(), 1u);
}

TEST_F(MotionTest, StringIsWrittenOverInWhiteThenInItsOwnColours) {
  make({s("string"), s("ab"), i(10), i(20)});
  // The current colour becomes red after the string was stored in black, so black in the second
  // writing must come from the stored object.
  dr_set_string(ctx, "", "red");
  take_calls();
  ASSERT_TRUE(draw({s("move"), s("string"), i(1), i(1), i(0), i(1), i(0)}));
  EXPECT_EQ(take_calls(), (std::vector<std::string>{
                              "wait 0", "text_colour 0x00FFFFFF", "bk_mode 1", "text_at 30 240 \"ab\"",
                              "text_colour 0x00000000", "back_colour 0x00FFFFFF", "bk_mode 1",
                              "text_at 33 240 \"ab\""}));
}

TEST_F(MotionTest, TypesWithoutEraseAndDrawTakeTheFullRedraw) {
  // A full redraw starts by clearing, even though the redraw flag is not set here.
  EXPECT_TRUE(redraw_obj(ctx, 1, "text", 1, {}, {}, Pen{}));
  EXPECT_EQ(take_calls()[0], "clear 0x00FFFFFF");
  // No object window: nothing can be drawn, and the step records nothing.
  no_window();
  EXPECT_FALSE(redraw_obj(ctx, 1, "text", 1, {}, {}, Pen{}));
}

}  // namespace
}  // namespace kq::graphics::testing
