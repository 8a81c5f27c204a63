// The window types as settings files hold them.
#include <gtest/gtest.h>

#include "platform/facts/text_codec.h"
#include "platform/ui/ui.h"

namespace kq::ui {
namespace {

struct rect_fact {
  std::string key;
  winhandle win;
  rct r;
  // The fields appear in the text in this order, after the name "rect".
  KQ_TERM(rect_fact, "rect", key, win, r);
};

TEST(UiTermTypes, RectanglesPointsAndHandlesInTermText) {
  // The handle is written in hexadecimal as ~1A, and 2147483647 is the largest value of a 32-bit
  // signed integer.
  const rect_fact f{"task", winhandle{0x1A}, rct{-4, 0, 1024, 2147483647}};
  const std::string text = facts::to_text(f);
  EXPECT_EQ(text, "rect(\"task\",~1A,rct(-4,0,1024,2147483647))");
  rect_fact back;
  ASSERT_TRUE(facts::from_text(text, back));
  EXPECT_EQ(back, f);

  EXPECT_EQ(facts::to_text(pnt{3, -7}), "pnt(3,-7)");
  pnt p;
  // Reading accepts blanks that the written form above doesn't contain.
  ASSERT_TRUE(facts::from_text("pnt( 3, -7)", p));
  EXPECT_EQ(p, (pnt{3, -7}));
}

}  // namespace
}  // namespace kq::ui
