// Contact tests, collision records, self groups and the link check.
#include <limits>

#include "fixture.h"

namespace kq::graphics::testing {
namespace {

// Expected text of a stored collision fact. The fields come in already printed, and the tests
// compare the whole string, so field order and spacing both matter.
std::string collision(const std::string& fields) {
  return R"(c("pred",[pred("collision",[)" + fields + "])])";
}

struct ChecksTest : DrawTest {
  // Drops the calls and replies of the setup, so that later expectations see only what the check
  // itself did. A failed ASSERT_TRUE leaves just this helper; the calling test goes on.
  void make(const sterml& args) {
    ASSERT_TRUE(draw(args));
    take_calls();
    take_messages();
  }
  // For the check commands true means the place is free or the arguments could not be read, and
  // false means a contact.
  bool check(const sterml& args) { return draw(args); }
};

// ---- the geometric tests -----------------------------------------------------------

struct Segment {
  std::string what;
  double x0, y0, x1, y1;
  bool contact;
};

TEST_F(ChecksTest, SegmentAgainstRectangle) {
  // The rectangle runs from (0, 0) to (10, 10). Its edges do not count as inside, so the line
  // along y = 0 is free. At y = 5 a line from x = 0 to x = 10 is a contact although its ends just
  // touch the edges, because it spans the full width at an inside height.
  const std::vector<Segment> cases = {
      {"start inside", 2, 2, 3, 3, true},
      {"end inside", -5, -5, 3, 3, true},
      {"across in x", -5, 5, 15, 5, true},
      {"across in x, ends on the edges", 0, 5, 10, 5, true},
      {"across in x, reversed", 15, 5, -5, 5, true},
      {"across in y", 5, -5, 5, 15, true},
      {"across in y, reversed", 5, 15, 5, -5, true},
      {"diagonal through, ends outside", -5, -5, 15, 15, false},
      {"on the edge y = 0", 0, 0, 10, 0, false},
      {"beside", 11, 0, 11, 10, false},
  };
  for (const Segment& c : cases) {
    // Names the row in a failure message, since all rows share one EXPECT line.
    SCOPED_TRACE(c.what);
    EXPECT_EQ(chk_restrict2(ctx, 2, 3, c.x0, c.y0, c.x1, c.y1, 7, 0, 0, 10, 10), c.contact);
  }
  // A rectangle stored the other way round has no inside point.
  EXPECT_FALSE(chk_restrict2(ctx, 2, 3, 5, 5, 6, 6, 7, 10, 10, 0, 0));
}

TEST_F(ChecksTest, PointInEllipseRule) {
  struct P {
    double x, y;
    bool inside;
  };
  // With radii 4 and 2 about the origin, the outline counts as inside where it meets the axes, as
  // at (4, 0), (-4, 0) and (0, 2).
  for (const P& p : {P{4, 0, true}, P{3, 0, true}, P{0, 2, true}, P{0, 0, true}, P{0, 3, false},
                     P{1.5, 1.5, false}, P{2, 0.1, false}, P{-4, 0, true}, P{0, -2.5, false}}) {
    SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
    EXPECT_EQ(in_ellipse(p.x, p.y, 4, 2, 0, 0), p.inside);
  }
  // A huge distance is a floating-point fault; a tiny one is not.
  const double big = std::numeric_limits<double>::max();
  EXPECT_THROW(in_ellipse(big, big, 4, 2, 0, 0), RunError);
  // 1e-200 squared would be 1e-400, which underflows to zero in a double. That must pass quietly,
  // unlike an overflow.
  EXPECT_NO_THROW(in_ellipse(1e-200, 1e-200, 1, 1, 0, 0));
}

TEST_F(ChecksTest, SegmentAgainstEllipse) {
  // Radii 4 and 2 about the origin give a box from -4 to 4 in x and from -2 to 2 in y. The line at
  // y = 1 crosses within that height and is a contact; the one at y = 2 just touches the top and
  // is free.
  const std::vector<Segment> cases = {
      {"starts at the centre", 0, 0, 10, 10, true},
      {"ends at the centre", 10, 10, 0, 0, true},
      {"across in x", -10, 1, 10, 1, true},
      {"across in x, reversed", 10, 1, -10, 1, true},
      {"on the tangent y = 2", -10, 2, 10, 2, false},
      {"across in y", 3, -10, 3, 10, true},
      {"ends at x = 0 inside", -10, 1, 0, 1, true},
      {"far away", 20, 20, 30, 30, false},
  };
  for (const Segment& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(chk_restrict3(ctx, 2, 1, c.x0, c.y0, c.x1, c.y1, 2, 4, 2, 0, 0), c.contact);
  }
}

TEST_F(ChecksTest, RectanglesAndRectangleAgainstEllipse) {
  // Mind the sense of the result: chk_restrict4 answers true when the two rectangles are apart,
  // whereas chk_restrict6 below answers true for a contact.
  EXPECT_TRUE(chk_restrict4(0, 0, 10, 10, 10, 0, 20, 10));   // an edge shared: apart
  EXPECT_FALSE(chk_restrict4(0, 0, 10, 10, 9, 0, 20, 10));   // overlap
  EXPECT_TRUE(chk_restrict4(0, 0, 10, 10, 0, 10, 10, 20));
  // A circle wholly inside, clear of the edges: no case holds.
  EXPECT_FALSE(chk_restrict6(ctx, 2, 1, 0, 0, 100, 100, 2, 5, 5, 50, 50));
  // The corner (10, 10) lies about 2.8 from the centre (12, 12), within the radius of 5. In the
  // next row the circle of radius 2 about (5, -1) reaches from y = -3 to y = 1 and so crosses y =
  // 0.
  EXPECT_TRUE(chk_restrict6(ctx, 2, 1, 0, 0, 10, 10, 2, 5, 5, 12, 12));   // a corner inside
  EXPECT_TRUE(chk_restrict6(ctx, 2, 1, 0, 0, 10, 10, 2, 2, 2, 5, -1));    // the bottom edge
  EXPECT_FALSE(chk_restrict6(ctx, 2, 1, 0, 0, 10, 10, 2, 2, 2, 20, 20));
}

TEST_F(ChecksTest, CollisionRecordNamesTheMoverFirstAndIsOneAtATime) {
  EXPECT_TRUE(rem_collision(ctx, 1, "line", 3, "rectangle", 7));
  EXPECT_EQ(chain(kVars), std::vector<std::string>{collision(R"(s("rectangle"),i(7),s("line"),i(3))")});
  EXPECT_EQ(take_messages(), "");
  EXPECT_TRUE(rem_collision(ctx, 2, "line", 3, "rectangle", 7));
  EXPECT_EQ(chain(kVars), std::vector<std::string>{collision(R"(s("line"),i(3),s("rectangle"),i(7))")});
  EXPECT_EQ(take_messages(), "\nDeleted 1.");
  // With 0 nothing is recorded: the call answers false and the earlier record stays, without a
  // reply.
  EXPECT_FALSE(rem_collision(ctx, 0, "line", 1, "ellipse", 2));
  EXPECT_EQ(chain(kVars).size(), 1u);
  EXPECT_EQ(take_messages(), "");
}

// ---- the draw sub-commands -----------------------------------------------------------

TEST_F(ChecksTest, ChkRestrictFailsAtTheFirstContact) {
  make({s("rectangle"), s("red"), i(0), i(0), i(10), i(10)});
  make({s("rectangle"), s("red"), i(20), i(0), i(30), i(10)});
  make({s("line"), i(12), i(-5), i(12), i(15)});
  // Moved by 15, rectangle 1 spans x = 15 to 25 and overlaps rectangle 2, which spans 20 to 30.
  EXPECT_FALSE(check({s("chk_restrict"), s("rectangle"), i(1), i(15), i(0)}));
  // Rectangle 2 comes before the line in the chain.
  EXPECT_EQ(chain(kVars), std::vector<std::string>{collision(R"(s("rectangle"),i(1),s("rectangle"),i(2))")});
  take_messages();
  EXPECT_TRUE(check({s("chk_restrict"), s("rectangle"), i(1), i(10), i(-20)}));
  // Free: the earlier record stays.
  EXPECT_EQ(chain(kVars).size(), 1u);
  EXPECT_TRUE(check({s("chk_restrict"), s("line"), i(1), i(8), i(0)}));  // x = 20: on the edge
  // Offsets count from the stored place, which a check leaves alone: the line goes to 12 + 10 =
  // 22, not to 20 + 10. That is between 20 and 30, so it hits rectangle 2 and its record replaces
  // the earlier one.
  EXPECT_FALSE(check({s("chk_restrict"), s("line"), i(1), i(10), i(0)}));
  EXPECT_EQ(chain(kVars), std::vector<std::string>{collision(R"(s("line"),i(1),s("rectangle"),i(2))")});
  EXPECT_EQ(take_messages(), "\nDeleted 1.");
  EXPECT_TRUE(take_calls().empty());
}

TEST_F(ChecksTest, ChkRestrictPassesWhatItCannotRead) {
  make({s("rectangle"), s("red"), i(0), i(0), i(10), i(10)});
  make({s("line"), i(2), i(2), i(3), i(3)});
  // The line lies inside the rectangle, so a readable move by (1, 1) would be a contact. The true
  // results of the first three rows therefore come from the argument count or type, not from free
  // space.
  for (const sterml& args : {sterml{s("chk_restrict"), s("line"), i(1), i(1)},
                             sterml{s("chk_restrict"), s("line"), i(1), i(1), i(1), i(1)},
                             sterml{s("chk_restrict"), s("line"), i(1), s("1"), i(1)},
                             sterml{s("chk_restrict"), s("line"), i(99), i(0), i(0)},
                             sterml{s("chk_restrict"), s("polygon"), i(1), i(1), i(1)}}) {
    EXPECT_TRUE(check(args));
  }
  EXPECT_TRUE(chain(kVars).empty());
  // An unbound value raises an error, unlike a value of the wrong type, which passes.
  EXPECT_EQ(draw_error({s("chk_restrict"), s("line"), v("N"), i(0), i(0)}), 1040);
  EXPECT_EQ(draw_error({s("chk_restrict"), s("line"), i(1), v("X"), i(0)}), 1040);
  // An ellipse moves its centre and keeps its radii.
  make({s("ellipse"), s("red"), i(2), i(2), i(50), i(50)});
  EXPECT_TRUE(check({s("chk_restrict"), s("ellipse"), i(1), i(0), i(0)}));
  EXPECT_TRUE(check({s("chk_restrict"), s("ellipse"), i(1), i(-44), i(-44)}));  // inside, clear
  // The centre moves from (50, 50) to (3, 3), which is an end point of the line. At (6, 6), one
  // row up, the circle of radius 2 stays clear of both the line and the rectangle's edges.
  EXPECT_FALSE(check({s("chk_restrict"), s("ellipse"), i(1), i(-47), i(-47)}));
}

TEST_F(ChecksTest, SelfGroupsAreLeftOut) {
  make({s("rectangle"), s("red"), i(0), i(0), i(10), i(10)});
  make({s("rectangle"), s("red"), i(5), i(0), i(15), i(10)});
  make({s("rectangle"), s("red"), i(50), i(0), i(60), i(10)});
  // No self fact: passes whatever lies around it.
  EXPECT_TRUE(check({s("chk_restrict1"), s("rectangle"), i(1), i(0), i(0)}));
  // The first field is the group, followed by type and number: rectangles 1 and 2 share group 7,
  // and rectangle 3 is in group 8.
  remember(ctx, pred_head("self", {i(7), s("rectangle"), i(1)}));
  remember(ctx, pred_head("self", {i(7), s("rectangle"), i(2)}));
  remember(ctx, pred_head("self", {i(8), s("rectangle"), i(3)}));
  EXPECT_TRUE(check({s("chk_restrict1"), s("rectangle"), i(1), i(0), i(0)}));
  EXPECT_FALSE(check({s("chk_restrict"), s("rectangle"), i(1), i(0), i(0)}));
  // Moved by 45, rectangle 1 spans 45 to 55 and meets rectangle 3 at 50. Another group is not left
  // out.
  EXPECT_FALSE(check({s("chk_restrict1"), s("rectangle"), i(1), i(45), i(0)}));
  EXPECT_EQ(chain(kVars).back(), collision(R"(s("rectangle"),i(1),s("rectangle"),i(3))"));
  EXPECT_TRUE(chk_self(ctx, pred_head("other", {}), 7));
}

TEST_F(ChecksTest, ChkLink) {
  make({s("line"), i(0), i(0), i(10), i(10)});
  make({s("line"), i(10), i(10), i(20), i(20)});
  make({s("line"), i(10), i(0), i(0), i(10)});
  struct Case {
    sterml args;
    bool free;
  };
  const std::vector<Case> cases = {
      {{s("linear"), s("line"), i(1), s("line"), i(2), i(0), i(0)}, false},
      {{s("linear"), s("line"), i(1), s("line"), i(2), r(-10.0), i(-10)}, false},
      {{s("linear"), s("line"), i(1), s("line"), i(2), r(0.5), i(0)}, true},
      {{s("linear"), s("line"), i(3), s("line"), i(2), i(-5), i(-5)}, true},
      {{s("Linear"), s("line"), i(1), s("line"), i(2), i(0), i(0)}, true},
      {{s("linear"), s("Line"), i(1), s("line"), i(2), i(0), i(0)}, true},
      {{s("linear"), s("rectangle"), i(1), s("line"), i(2), i(0), i(0)}, true},
      {{s("linear"), s("line"), i(1), s("line"), i(2), i(0), i(0), i(0)}, true},
      {{s("linear"), s("line"), i(1), s("line"), i(9), i(0), i(0)}, true},
  };
  for (const Case& c : cases) {
    sterml args{s("chk_link")};
    args.insert(args.end(), c.args.begin(), c.args.end());
    // Prints the row index on failure; this needs c to be a reference into cases, not a copy.
    EXPECT_EQ(check(args), c.free) << &c - cases.data();
  }
  EXPECT_EQ(draw_error({s("chk_link"), s("linear"), s("line"), v("N"), s("line"), i(2), i(0), i(0)}),
            1040);
}

}  // namespace
}  // namespace kq::graphics::testing
