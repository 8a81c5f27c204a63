// Changing and deleting stored objects: entries, replies and calls.
#include "dialogue/dialogue_state.h"
#include "dialogue/engine_facts.h"
#include "fixture.h"

namespace kq::graphics::testing {
namespace {

struct EditTest : DrawTest {
  // Every setup step must succeed and is then wiped from the recordings, so that expected calls
  // and replies start with the command under test.
  void make(const sterml& args) {
    ASSERT_TRUE(draw(args));
    take_calls();
    take_messages();
  }
  // A dot, a line, a rectangle and an ellipse, each number 1.
  void four() {
    // The expected erasing calls follow from these coordinates: the dot at (10, 20), for instance,
    // is pixel (30, 240).
    make({s("dot"), i(10), i(20)});
    make({s("line"), i(0), i(0), i(10), i(10)});
    make({s("rectangle"), s("yellow"), i(10), i(10), i(20), i(20)});
    make({s("ellipse"), s("red"), i(10), i(5), i(50), i(40)});
  }
};

struct ChangeCase {
  std::string what;
  // Without the leading "change", which the test puts in front.
  sterml args;
  bool ok;
  // Left empty in the refused rows, where no entry may differ.
  std::string stored;  // the entry of that type afterwards
  std::vector<std::string> calls;
};

class Change : public EditTest, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(Change, EntryAndCalls) {
  const ChangeCase& c = GetParam();
  four();
  const auto before = chain(kObjects);
  sterml args{s("change")};
  args.insert(args.end(), c.args.begin(), c.args.end());
  EXPECT_EQ(draw(args), c.ok);
  const auto after = chain(kObjects);
  // A change replaces the entry in its place, so the chain keeps its length. The loop below relies
  // on that when it indexes both lists with k.
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t k = 0; k < after.size(); ++k) {
    // Entries that differ must equal the expected one, so a change that also touched another
    // object would fail here.
    if (after[k] != before[k]) {
      EXPECT_EQ(after[k], c.stored);
    }
  }
  if (!c.ok) {
    EXPECT_EQ(after, before);
  }
  EXPECT_EQ(take_calls(), c.calls);
  EXPECT_EQ(take_messages(), "");
  // The old shape is drawn over with a white pen. The user's pen colour must be back afterwards,
  // or the next object would be stored as white.
  EXPECT_EQ(get_dr_dot_p(ctx).colour, 0);
}

// An accepted change first draws the old shape in white, then the new one in its own colours. The
// dot of size 2 at (10, 20) reaches 2 * 3 = 6 pixels each way from (30, 240), giving 24 234 36
// 246. The ellipse with radii 4 and 2 about (60, 50) gives 168 144 192 156. The object number must
// be an integer and the size a real; the other way round is refused, as are a wrong count of
// coordinates, an unknown colour and a string object.
INSTANTIATE_TEST_SUITE_P(
    Cases, Change,
    ::testing::Values(
        ChangeCase{"dot",
                   {s("dot"), i(1), r(2.0), s("red"), i(10), i(20)},
                   true,
                   obj(R"(s("dot"),i(1),r(2),col(255),r(10),r(20))"),
                   {"pen 1 0 0x00FFFFFF", "brush 2 0x00FFFFFF", "ellipse 30 240 30 240",
                    "pen 1 0 0x000000FF", "brush 2 0x000000FF", "ellipse 24 234 36 246"}},
        ChangeCase{"an integer size", {s("dot"), i(1), i(2), s("red"), i(10), i(20)}, false, "", {}},
        ChangeCase{"dot, three numbers", {s("dot"), i(1), r(2.0), s("red"), i(1), i(2), i(3)},
                   false, "", {}},
        ChangeCase{"line, three numbers", {s("line"), i(1), r(1.0), s("red"), i(1), i(2), i(3)},
                   false, "", {}},
        ChangeCase{"unknown colour", {s("dot"), i(1), r(2.0), s(""), i(10), i(20)}, false, "", {}},
        ChangeCase{"not stored", {s("dot"), i(7), r(2.0), s("red"), i(10), i(20)}, false, "", {}},
        ChangeCase{"a real number", {s("dot"), r(1.0), r(2.0), s("red"), i(10), i(20)}, false, "",
                   {}},
        ChangeCase{"string", {s("string"), i(1), r(2.0), s("red"), i(10), i(20)}, false, "", {}},
        ChangeCase{"ellipse: radii first",
                   {s("ellipse"), i(1), r(0.0), s("blue"), s("green"), i(4), i(2), i(60), i(50)},
                   true,
                   obj(R"(s("ellipse"),i(1),r(0),col(16711680),col(65280),r(4),r(2),r(60),r(50))"),
                   {"pen 1 0 0x00FFFFFF", "brush 2 0x00FFFFFF", "ellipse 120 165 180 195",
                    "pen 1 0 0x00FF0000", "brush 2 0x0000FF00", "ellipse 168 144 192 156"}}));

TEST_F(EditTest, RectangleChangeWithTheSwitchOnRedrawsEverythingAndSucceeds) {
  four();
  // With this fact present a change clears the window and draws everything again, instead of
  // painting the old shape white.
  ctx.dialogue.facts.add(dialogue::redraw_flag{});
  ASSERT_TRUE(draw({s("change"), s("rectangle"), i(1), r(0.0), s("blue"), s("white"), i(0), i(0),
                    i(5), i(5)}));
  const auto c = take_calls();
  ASSERT_FALSE(c.empty());
  EXPECT_EQ(c[0], "clear 0x00FFFFFF");
  // Searched for rather than indexed, as the other objects are redrawn too. The corner (5, 5) is
  // pixel (15, 285).
  EXPECT_NE(std::find(c.begin(), c.end(), "rectangle 0 285 15 300"), c.end());
}

TEST_F(EditTest, PolygonChangeReplacesEachCornerInOrder) {
  make({s("polygon"), s("red"), i(0), i(0), i(10), i(0), i(10), i(10)});
  ASSERT_TRUE(draw({s("change"), s("polygon"), i(1), r(0.0), s("blue"), s("green"), i(1), i(1),
                    i(2), i(1), i(2), i(2)}));
  EXPECT_EQ(chain(kObjects),
            (std::vector<std::string>{obj(R"(s("polygon"),i(1),r(0),col(16711680),col(65280),r(1),r(1))"),
                                      obj(R"(s("polygon"),i(1),r(0),col(16711680),col(65280),r(2),r(1))"),
                                      obj(R"(s("polygon"),i(1),r(0),col(16711680),col(65280),r(2),r(2))")}));
  // Three corners are stored as three entries but drawn by one polygon call, both for the erasing
  // and for the new shape.
  EXPECT_EQ(take_calls(), (std::vector<std::string>{
                              "pen 1 0 0x00FFFFFF", "brush 2 0x00FFFFFF", "polygon 0 300 30 300 30 270",
                              "pen 1 0 0x00FF0000", "brush 2 0x0000FF00", "polygon 3 297 6 297 6 294"}));
  EXPECT_EQ(get_dr_dot_p(ctx).colour, 0);
}

// A square with a dot after it, changed to fewer or more corners: the
// polygon is then exactly the given corners, in place in the chain (so a
// full redraw gathers them as one polygon), the whole old outline drawn
// over in white; a delete afterwards erases just what was drawn.
struct CornerCase {
  std::string what;
  // Alternating x and y, so an even count is needed.
  std::vector<int> points;
  // Expected twice: once when the change draws the polygon, and again when the delete erases it.
  std::string drawn;  // the new polygon's call
};

class PolygonCorners : public EditTest, public ::testing::WithParamInterface<CornerCase> {};

TEST_P(PolygonCorners, StoredAsDrawn) {
  const CornerCase& c = GetParam();
  make({s("polygon"), s("red"), i(0), i(0), i(10), i(0), i(10), i(10), i(0), i(10)});
  make({s("dot"), i(50), i(50)});
  sterml args{s("change"), s("polygon"), i(1), r(0.0), s("blue"), s("green")};
  for (int p : c.points) args.push_back(i(p));
  ASSERT_TRUE(draw(args));
  std::vector<std::string> want;
  // Takes the numbers in pairs. Whole reals print without a decimal point, so the text of an int
  // matches what is stored, for example r(5).
  for (std::size_t k = 0; k + 1 < c.points.size(); k += 2)
    want.push_back(obj(R"(s("polygon"),i(1),r(0),col(16711680),col(65280),r()" + std::to_string(c.points[k]) +
                       "),r(" + std::to_string(c.points[k + 1]) + ")"));
  const auto objects = chain(kObjects);
  // The extra entry is the dot. This has to be fatal, because the range ending at end() - 1 below
  // would be invalid on an empty chain.
  ASSERT_EQ(objects.size(), want.size() + 1);
  EXPECT_EQ(std::vector<std::string>(objects.begin(), objects.end() - 1), want);
  // The dot is still last, so added corners went in before it and not at the end of the chain.
  EXPECT_EQ(objects.back(), obj(R"(s("dot"),i(1),r(0),col(0),r(50),r(50))"));
  EXPECT_EQ(take_calls(), (std::vector<std::string>{"pen 1 0 0x00FFFFFF", "brush 2 0x00FFFFFF",
                                                    "polygon 0 300 30 300 30 270 0 270",
                                                    "pen 1 0 0x00FF0000", "brush 2 0x0000FF00", c.drawn}));
  EXPECT_EQ(take_messages(), "");
  // A leftover or missing corner from the change would show up here, because the erasing outline
  // is built from the stored corners.
  ASSERT_TRUE(draw({s("delete"), s("polygon"), i(1)}));
  const auto erased = take_calls();
  ASSERT_EQ(erased.size(), 3u);
  EXPECT_EQ(erased[2], c.drawn);
}

// The last argument turns each label into part of the test name, so labels must be unique and made
// of letters, digits or underscores. In the "more" case the fifth corner (0, 1) becomes pixel (0,
// 297).
INSTANTIATE_TEST_SUITE_P(
    Cases, PolygonCorners,
    ::testing::Values(CornerCase{"fewer", {1, 1, 2, 1, 2, 2}, "polygon 3 297 6 297 6 294"},
                      CornerCase{"one", {5, 5}, "polygon 15 285"},
                      CornerCase{"more", {1, 1, 2, 1, 2, 2, 1, 2, 0, 1},
                                 "polygon 3 297 6 297 6 294 3 294 0 297"}),
    [](const auto& info) { return info.param.what; });

TEST_F(EditTest, PolygonChangeWithOddOrNoNumbersChangesNothing) {
  make({s("polygon"), s("red"), i(0), i(0), i(10), i(0), i(10), i(10)});
  const auto before = chain(kObjects);
  // Five numbers leave a corner without its y, and an empty list leaves no corner at all. Both
  // must be refused before anything is replaced or erased.
  for (const sterml& pts : {sterml{i(1), i(1), i(2), i(1), i(2)}, sterml{}}) {
    sterml args{s("change"), s("polygon"), i(1), r(0.0), s("blue"), s("green")};
    args.insert(args.end(), pts.begin(), pts.end());
    EXPECT_FALSE(draw(args));
    EXPECT_EQ(chain(kObjects), before);
    EXPECT_TRUE(take_calls().empty());
  }
  // The coordinates are fine here; the call fails because there is no polygon 2.
  EXPECT_FALSE(draw({s("change"), s("polygon"), i(2), r(0.0), s("blue"), s("green"), i(1), i(1)}));
}

TEST_F(EditTest, ChangeRaises1040ForUnboundValues) {
  four();
  // The unbound value sits in turn at the type, the size, the colour and a coordinate. Each raises
  // the error, whereas a bound value of the wrong type just makes the change fail.
  EXPECT_EQ(draw_error({s("change"), v("T"), i(1), r(2.0), s("red"), i(1), i(1)}), 1040);
  EXPECT_EQ(draw_error({s("change"), s("dot"), i(1), v("S"), s("red"), i(1), i(1)}), 1040);
  EXPECT_EQ(draw_error({s("change"), s("dot"), i(1), r(2.0), v("C"), i(1), i(1)}), 1040);
  EXPECT_EQ(draw_error({s("change"), s("dot"), i(1), r(2.0), s("red"), i(1), v("Y")}), 1040);
}

// ---- delete ---------------------------------------------------------------------

TEST_F(EditTest, DeleteForgetsThenErases) {
  four();
  make({s("string"), s("ab"), i(10), i(20)});
  make({s("text"), s("cd"), i(0), i(50), i(40), i(30)});
  struct Case {
    sterml args;
    bool ok;
    std::string replies;
    std::vector<std::string> calls;
  };
  // The rows share one drawing, so their order matters: the second dot row fails because the first
  // has already deleted it. An extra argument after the number is accepted, but "Line" and the
  // real 1.0 are not. A string or text is erased by setting the text colour to white, writing it
  // again and setting the colour back.
  const std::vector<Case> cases = {
      {{s("dot"), i(1), s("red")}, true, "\nDeleted 1.",
       {"pen 1 0 0x00FFFFFF", "brush 2 0x00FFFFFF", "ellipse 30 240 30 240"}},
      {{s("dot"), i(1)}, false, "", {}},
      {{s("line"), i(9)}, false, "", {}},
      {{s("Line"), i(1)}, false, "", {}},
      {{s("line"), r(1.0)}, false, "", {}},
      {{s("line"), i(1)}, true, "\nDeleted 1.", {"pen 1 0 0x00FFFFFF", "line 0 300 30 270"}},
      {{s("rectangle"), i(1)}, true, "\nDeleted 1.",
       {"pen 1 0 0x00FFFFFF", "brush 2 0x00FFFFFF", "rectangle 30 240 60 270"}},
      {{s("ellipse"), i(1)}, true, "\nDeleted 1.",
       {"pen 1 0 0x00FFFFFF", "brush 2 0x00FFFFFF", "ellipse 120 165 180 195"}},
      {{s("string"), i(1)}, true, "\nDeleted 1.",
       {"text_colour 0x00FFFFFF", "bk_mode 1", "text_at 30 240 \"ab\"", "text_colour 0x00000000"}},
      {{s("text"), i(1)}, true, "\nDeleted 1.",
       {"text_colour 0x00FFFFFF", "bk_mode 1", "text_in 0 210 120 150 5 13 \"cd\"",
        "text_colour 0x00000000"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(term_text(c.args[0]));
    sterml args{s("delete")};
    args.insert(args.end(), c.args.begin(), c.args.end());
    EXPECT_EQ(draw(args), c.ok);
    EXPECT_EQ(take_messages(), c.replies);
    EXPECT_EQ(take_calls(), c.calls);
  }
  // Holds because the rows above delete all six objects.
  EXPECT_TRUE(chain(kObjects).empty());
  EXPECT_EQ(get_dr_dot_p(ctx).colour, 0);
}

TEST_F(EditTest, StringAfterADeleteIsNotWhite) {
  dr_set_string(ctx, "", "blue");
  make({s("string"), s("ab"), i(10), i(20)});
  ASSERT_TRUE(draw({s("delete"), s("string"), i(1)}));
  make({s("string"), s("cd"), i(10), i(20)});
  // The new string is number 2, since a delete does not give its number back. Its first colour is
  // blue again, not the white used for erasing.
  EXPECT_EQ(chain(kObjects)[0], obj(R"(s("string"),i(2),s("cd"),col(16711680),col(16777215),r(10),r(20))"));
}

TEST_F(EditTest, PolylineDeleteErasesThenForgetsPointsMarkerAndName) {
  make({s("polyline"), s("p"), i(0), i(0)});
  make({s("polyline"), s("p"), i(10), i(0)});
  make({s("polyline"), s("p"), i(10), i(10)});
  make({s("end_polyline"), s("p")});
  make({s("dot"), i(1), i(1)});
  ASSERT_TRUE(draw({s("delete"), s("polyline"), i(1)}));
  // Three points, the end marker and the name are gone, yet four replies come. The next test shows
  // that a lone point and a lone name give one each.
  EXPECT_EQ(take_messages(), "\nDeleted 1.\nDeleted 1.\nDeleted 1.\nDeleted 1.");
  // The erasing retraces the drawing in white: a dot at the first point, then each segment with a
  // pen of its own. The dot object at (1, 1) is not touched.
  EXPECT_EQ(take_calls(), (std::vector<std::string>{"pen 1 0 0x00FFFFFF", "brush 2 0x00FFFFFF",
                                                    "ellipse 0 300 0 300", "pen 1 0 0x00FFFFFF",
                                                    "line 0 300 30 300", "pen 1 0 0x00FFFFFF",
                                                    "line 30 300 30 270"}));
  EXPECT_EQ(chain(kObjects), std::vector<std::string>{obj(R"(s("dot"),i(1),r(0),col(0),r(1),r(1))")});
  // Finds nothing, so the delete must have removed the name fact as well.
  EXPECT_FALSE(take_polyline_name(ctx, 1));
  EXPECT_FALSE(draw({s("delete"), s("polyline"), i(1)}));
}

TEST_F(EditTest, PolylineDeleteSucceedsWithoutItsNameFactAndWithOnlyTheName) {
  make({s("polyline"), s("p"), i(0), i(0)});
  // Takes the name away behind the polyline's back. The points alone are enough for the delete to
  // succeed.
  forget(ctx, pred_head("polyline", {s("p"), i(1)}));
  take_messages();
  EXPECT_TRUE(draw({s("delete"), s("polyline"), i(1)}));
  EXPECT_EQ(take_messages(), "\nDeleted 1.");
  EXPECT_TRUE(chain(kObjects).empty());

  // The opposite case: a name for number 5 without any points. Removing just the name still counts
  // as success.
  remember(ctx, pred_head("polyline", {s("q"), i(5)}));
  take_messages();
  EXPECT_TRUE(draw({s("delete"), s("polyline"), i(5)}));
  EXPECT_EQ(take_messages(), "\nDeleted 1.");
}

TEST_F(EditTest, PolygonDeleteForgetsEachCornerThenErasesInWhite) {
  make({s("polygon"), s("red"), i(0), i(0), i(10), i(0), i(10), i(10), i(0), i(10)});
  ASSERT_TRUE(draw({s("delete"), s("polygon"), i(1)}));
  // One reply for each corner entry, although the outline is erased by a single call. That call
  // needs all four corners, so they have to be collected before they are forgotten.
  EXPECT_EQ(take_messages(), "\nDeleted 1.\nDeleted 1.\nDeleted 1.\nDeleted 1.");
  EXPECT_EQ(take_calls(), (std::vector<std::string>{"pen 1 0 0x00FFFFFF", "brush 2 0x00FFFFFF",
                                                    "polygon 0 300 30 300 30 270 0 270"}));
  EXPECT_FALSE(draw({s("delete"), s("polygon"), i(1)}));
}

TEST_F(EditTest, WithoutWindowDeleteFailsAfterForgetting) {
  make({s("dot"), i(1), i(1)});
  no_window();
  // False here means that the dot could not be erased on screen, not that it was kept: the reply
  // and the empty chain show that it is already forgotten.
  EXPECT_FALSE(draw({s("delete"), s("dot"), i(1)}));
  EXPECT_EQ(take_messages(), "\nDeleted 1.");
  EXPECT_TRUE(chain(kObjects).empty());
}

}  // namespace
}  // namespace kq::graphics::testing
