/*
 * Runs drawing sub-commands through draw and compares what each leaves behind: the result, the
 * stored entries, the reply text and the calls made on the window. The table covers single
 * commands on a fresh drawing, both accepted and refused. The later tests run several commands in
 * a row, where numbers, pen and text settings, the window and open polylines carry over from one
 * to the next. Replies pile up until take_messages collects them, so it has to be called between
 * steps whose replies are to be told apart.
 */
#include "fixture.h"

namespace kq::graphics::testing {
namespace {

// One sub-command on a fresh drawing: its result, stored entries, replies
// and calls.
struct ClauseCase {
  std::string what;
  sterml args;
  bool ok;
  // The whole chain afterwards, in order; empty when the command is refused.
  std::vector<std::string> objects;
  std::string replies;
  std::vector<std::string> calls;
};

// Sent with the first drawing. The scale is 3 pixels per unit: 300 pixels of height make 100
// units, and 400 pixels of width make 133.33.
const std::string kScaleLine = "\n(X0,Y0,X1,Y1) -> (0, 0, 133.3333333, 100)";

// Each case gets a fixture object of its own, which is why every shape stored in the table is
// number 1.
class Clause : public DrawTest, public ::testing::WithParamInterface<ClauseCase> {};

TEST_P(Clause, EntryRepliesAndCalls) {
  const ClauseCase& c = GetParam();
  EXPECT_EQ(draw(c.args), c.ok);
  EXPECT_EQ(chain(kObjects), c.objects);
  EXPECT_EQ(take_messages(), c.replies);
  EXPECT_EQ(calls(), c.calls);
}

// Integers are stored as reals. A pixel is x * 3 across and 300 - y * 3 down, rounded: dot (10,
// 20) lands at (30, 240), and x = 0.5 gives 1.5, drawn as 2. Rectangle corners (10, 10) and (60,
// 40) become 30 180 180 270, with the smaller pixel row first. The ellipse with radii 10 and 5
// about (50, 40) fills the box 120 165 180 195. Colours hold red in the low byte, so yellow is
// 65535, or 0x0000FFFF. Refused rows must store, reply and draw nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, Clause,
    ::testing::Values(
        ClauseCase{"dot", {s("dot"), i(10), i(20)}, true,
                   {obj(R"(s("dot"),i(1),r(0),col(0),r(10),r(20))")},
                   "\nAccepted." + kScaleLine,
                   {"pen 1 0 0x00000000", "brush 2 0x00000000", "ellipse 30 240 30 240"}},
        ClauseCase{"line", {s("line"), r(0.5), i(0), i(100), r(0.1)}, true,
                   {obj(R"(s("line"),i(1),r(0),col(0),r(0.5),r(0),r(100),r(0.1))")},
                   "\nAccepted." + kScaleLine,
                   {"pen 1 0 0x00000000", "line 2 300 300 300"}},
        ClauseCase{"line, three numbers", {s("line"), i(0), i(0), i(100)}, false, {}, "", {}},
        ClauseCase{"line, a text", {s("line"), i(0), i(0), i(100), s("5")}, false, {}, "", {}},
        ClauseCase{"rectangle",
                   {s("rectangle"), s("yellow"), i(10), i(10), i(60), i(40)}, true,
                   {obj(R"(s("rectangle"),i(1),r(0),col(0),col(65535),r(10),r(10),r(60),r(40))")},
                   "\nAccepted." + kScaleLine,
                   {"pen 1 0 0x00000000", "brush 2 0x0000FFFF", "rectangle 30 180 180 270"}},
        ClauseCase{"rectangle, unknown colour",
                   {s("rectangle"), s("Yellow"), i(10), i(10), i(60), i(40)}, false, {}, "", {}},
        ClauseCase{"ellipse: radii first, centre last",
                   {s("ellipse"), s("red"), i(10), i(5), i(50), i(40)}, true,
                   {obj(R"(s("ellipse"),i(1),r(0),col(0),col(255),r(10),r(5),r(50),r(40))")},
                   "\nAccepted." + kScaleLine,
                   {"pen 1 0 0x00000000", "brush 2 0x000000FF", "ellipse 120 165 180 195"}},
        ClauseCase{"polygon",
                   {s("polygon"), s("blue"), i(0), i(0), i(10), i(0), i(10), i(10)}, true,
                   {obj(R"(s("polygon"),i(1),r(0),col(0),col(16711680),r(0),r(0))"),
                    obj(R"(s("polygon"),i(1),r(0),col(0),col(16711680),r(10),r(0))"),
                    obj(R"(s("polygon"),i(1),r(0),col(0),col(16711680),r(10),r(10))")},
                   "\nAccepted." + kScaleLine,
                   {"pen 1 0 0x00000000", "brush 2 0x00FF0000", "polygon 0 300 30 300 30 270"}},
        ClauseCase{"polygon, odd count: nothing numbered or stored",
                   {s("polygon"), s("blue"), i(0), i(0), i(10), i(0), i(10)}, false, {}, "", {}},
        ClauseCase{"polygon, no numbers", {s("polygon"), s("blue")}, false, {}, "", {}},
        ClauseCase{"string",
                   {s("string"), s("Hello"), i(10), i(20)}, true,
                   {obj(R"(s("string"),i(1),s("Hello"),col(0),col(16777215),r(10),r(20))")},
                   "\nAccepted." + kScaleLine,
                   {"bk_mode 1", "text_at 30 240 \"Hello\""}},
        ClauseCase{"text",
                   {s("text"), s("Some words"), i(0), i(50), i(40), i(30)}, true,
                   {obj(R"(s("text"),i(1),s("Some words"),i(5),col(0),col(16777215),r(0),r(50),r(40),r(30))")},
                   "\nAccepted." + kScaleLine,
                   {"bk_mode 1", "text_in 0 210 120 150 5 13 \"Some words\""}},
        ClauseCase{"end_polyline with no polyline", {s("end_polyline"), s("p")}, false, {}, "", {}},
        ClauseCase{"another word", {s("Dot"), i(1), i(2)}, false, {}, "", {}}));

TEST_F(DrawTest, NumbersArePerTypeWithReplies) {
  EXPECT_TRUE(draw({s("dot"), i(10), i(20)}));
  take_messages();
  EXPECT_TRUE(draw({s("dot"), i(30), i(40)}));
  // The stored count 1 is deleted before 2 is accepted. The first line has no older count to
  // replace, so it gets a single reply.
  EXPECT_EQ(take_messages(), "\nDeleted 1.\nAccepted.");
  EXPECT_TRUE(draw({s("line"), i(0), i(0), i(1), i(1)}));
  EXPECT_EQ(take_messages(), "\nAccepted.");
  EXPECT_EQ(chain(kGeneral), (std::vector<std::string>{
                                 R"(c("pred",[pred("object_num",[s("dot"),i(2)])]))",
                                 R"(c("pred",[pred("object_num",[s("line"),i(1)])]))"}));
  // Returns the number just taken: two dots exist, so the next is 3.
  EXPECT_EQ(inc_obj_count(ctx, "dot"), 3);
}

TEST_F(DrawTest, PenIsTakenPerObject) {
  dr_set_dot(ctx, 0.5, "red");
  EXPECT_TRUE(draw({s("dot"), r(1.0), r(2.0)}));
  // The size and colour set beforehand end up in the entry, in place of the r(0) and col(0) of the
  // table above.
  EXPECT_EQ(chain(kObjects)[0], obj(R"(s("dot"),i(1),r(0.5),col(255),r(1),r(2))"));
}

TEST_F(DrawTest, UnboundValuesRaise1040) {
  EXPECT_EQ(draw_error({s("dot"), i(1), v("Y")}), 1040);
  EXPECT_EQ(draw_error({s("rectangle"), v("C"), i(1), i(1), i(2), i(2)}), 1040);
  EXPECT_EQ(draw_error({s("polyline"), v("N"), i(1), i(2)}), 1040);
  EXPECT_EQ(draw_error({s("end_polyline"), v("N")}), 1040);
  // None of the four errors above may use up a number, so the values must be read before the count
  // is stored.
  EXPECT_TRUE(chain(kGeneral).empty());
  // The text of a string is read after numbering.
  EXPECT_EQ(draw_error({s("string"), v("T"), i(1), i(2)}), 1040);
  EXPECT_EQ(chain(kGeneral).size(), 1u);
  EXPECT_TRUE(chain(kObjects).empty());
}

TEST_F(DrawTest, WithoutWindowShapesStayStoredAndTextsOnlyCount) {
  no_window();
  EXPECT_FALSE(draw({s("line"), i(0), i(0), i(1), i(1)}));
  EXPECT_EQ(chain(kObjects).size(), 1u);
  // Unlike the line, a string that cannot be drawn is not stored, but its number is spent. That is
  // why "b" below is string 2.
  EXPECT_FALSE(draw({s("string"), s("a"), i(1), i(1)}));
  EXPECT_EQ(chain(kObjects).size(), 1u);
  open_window(400, 300);
  EXPECT_TRUE(draw({s("string"), s("b"), i(1), i(1)}));
  EXPECT_EQ(chain(kObjects)[1], obj(R"(s("string"),i(2),s("b"),col(0),col(16777215),r(1),r(1))"));
}

TEST_F(DrawTest, StringsTakeTheWindowsTextColoursAndTextsTheAlignment) {
  // The pair is stored in reverse: blue, given second, comes first as 16711680, and yellow follows
  // as 65535. The text entry takes the same pair, and "center" puts 2 where the table has 5.
  dr_set_string(ctx, "yellow", "blue");
  dr_set_text(ctx, "center");
  EXPECT_TRUE(draw({s("string"), s("a"), i(1), i(1)}));
  EXPECT_TRUE(draw({s("text"), s("b"), i(1), i(1), i(2), i(2)}));
  EXPECT_EQ(chain(kObjects),
            (std::vector<std::string>{
                obj(R"(s("string"),i(1),s("a"),col(16711680),col(65535),r(1),r(1))"),
                obj(R"(s("text"),i(1),s("b"),i(2),col(16711680),col(65535),r(1),r(1),r(2),r(2))")}));
}

TEST_F(DrawTest, PolylineLifecycle) {
  EXPECT_TRUE(draw({s("polyline"), s("p"), i(0), i(0)}));
  // The first point stores two general facts, the count and the name, hence two replies. Later
  // points of the same name add neither and stay silent.
  EXPECT_EQ(take_messages(), "\nAccepted.\nAccepted." + kScaleLine);
  EXPECT_TRUE(draw({s("polyline"), s("p"), i(10), i(0)}));
  EXPECT_EQ(take_messages(), "");
  // Names are case-sensitive, so "P" opens polyline 2 while "p" is still open.
  EXPECT_TRUE(draw({s("polyline"), s("P"), i(5), i(5)}));
  EXPECT_TRUE(draw({s("end_polyline"), s("p")}));
  // Already ended, so there is nothing left to end. The next call fails on its extra argument.
  EXPECT_FALSE(draw({s("end_polyline"), s("p")}));
  EXPECT_FALSE(draw({s("end_polyline"), s("P"), i(1)}));
  EXPECT_EQ(chain(kObjects),
            (std::vector<std::string>{obj(R"(s("polyline"),i(1),r(0),col(0),r(0),r(0))"),
                                      obj(R"(s("polyline"),i(1),r(0),col(0),r(10),r(0))"),
                                      obj(R"(s("polyline"),i(2),r(0),col(0),r(5),r(5))"),
                                      obj(R"(s("end_polyline"),i(1))")}));
  // Ending a polyline leaves its name fact in place; the end_polyline entry in the object chain is
  // what marks number 1 as closed.
  EXPECT_EQ(chain(kGeneral), (std::vector<std::string>{
                                 R"(c("pred",[pred("polyline",[s("p"),i(1)])]))",
                                 R"(c("pred",[pred("object_num",[s("polyline"),i(2)])]))",
                                 R"(c("pred",[pred("polyline",[s("P"),i(2)])]))"}));
  auto c = calls();
  // The first point is drawn as a dot, with calls 0 to 2 being pen, brush and ellipse. The second
  // adds a pen and a line from (0, 300) to (30, 300).
  EXPECT_EQ(c[2], "ellipse 0 300 0 300");
  EXPECT_EQ(c[4], "line 0 300 30 300");
  // The name starts a new polyline once ended.
  EXPECT_TRUE(draw({s("polyline"), s("p"), i(1), i(1)}));
  EXPECT_EQ(chain(kObjects).back(), obj(R"(s("polyline"),i(3),r(0),col(0),r(1),r(1))"));
}

}  // namespace
}  // namespace kq::graphics::testing
