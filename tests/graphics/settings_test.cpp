/*
 * Checks the words and defaults that set how things are drawn: colour names, font styles,
 * alignment, pen, text colours and font. Plain lookups are called directly, while the rest go
 * through the context of DrawTest. Pen and alignment are kept as facts in ctx.draw and can be set
 * with no window open. Text colours and font belong to the window's canvas, so setting them fails
 * without one.
 */
#include "fixture.h"

namespace kq::graphics::testing {
namespace {

TEST(ColourNames, BothDirectionsExactly) {
  // The argument picks the direction: a name gives its colour, a colour its name, and both
  // together ask whether they match. Lookups are exact, so Red is unknown, and so is 0x00000080
  // although grey, 0x00808080, is in the table.
  EXPECT_EQ(str_color("red"), 0x000000FF);
  EXPECT_EQ(str_color("light_grey"), 0x00C0C0C0);
  EXPECT_EQ(str_color("Red"), std::nullopt);
  EXPECT_EQ(str_color("pink"), std::nullopt);
  EXPECT_EQ(str_color(0x00808080), "grey");
  EXPECT_EQ(str_color(0x00000080), std::nullopt);
  EXPECT_TRUE(str_color("blue", 0x00FF0000));
  EXPECT_FALSE(str_color("blue", 0x000000FF));
  EXPECT_EQ(colour_table().size(), 11u);
}

// #str_color(Name, Colour): each side bound or not.
struct StrColorCase {
  std::optional<std::string> name;
  std::optional<std::int32_t> colour;
  std::optional<std::int32_t> result;
  std::string name_after;
  std::int32_t colour_after;
};

class StrColor : public DrawTest, public ::testing::WithParamInterface<StrColorCase> {};

TEST_P(StrColor, OutcomeTable) {
  const StrColorCase& c = GetParam();
  auto& s = ctx.inference.store();
  // A missing side becomes a fresh, unbound cell. The same cells are read again after the call,
  // since a value found for an unbound side is bound into them.
  inference::cell name = c.name ? s.mk_text(*c.name) : s.fresh();
  inference::cell colour = c.colour ? s.mk_int(*c.colour) : s.fresh();
  auto r = str_color1(ctx, name, colour);
  EXPECT_EQ(r, c.result);
  if (!r) return;
  EXPECT_EQ(s.text(name), c.name_after);
  EXPECT_EQ(s.int_value(colour), c.colour_after);
}

// A result of 0 goes with colour 0: the unknown name Blue binds an unbound colour to 0, and red is
// accepted with a given 0. An unknown name with another colour fails, as does a known name with
// the wrong one. For the cases with no result, the last two values are not looked at.
INSTANTIATE_TEST_SUITE_P(
    Cases, StrColor,
    ::testing::Values(StrColorCase{"blue", {}, 1, "blue", 0x00FF0000},
                      StrColorCase{"blue", 0x00FF0000, 1, "blue", 0x00FF0000},
                      StrColorCase{"red", 0, 0, "red", 0},
                      StrColorCase{"red", 0x00FF0000, {}, "", 0},
                      StrColorCase{"Blue", {}, 0, "Blue", 0},
                      StrColorCase{"pink", 0, 0, "pink", 0},
                      StrColorCase{"pink", 0x00FFFF00, {}, "", 0},
                      StrColorCase{{}, 0x00FFFF00, 1, "cyan", 0x00FFFF00},
                      StrColorCase{{}, 0x00000080, {}, "", 0},
                      StrColorCase{{}, {}, {}, "", 0}));

TEST_F(DrawTest, StrColorWithUnboundColourBindsItOnTheTrail) {
  auto& s = ctx.inference.store();
  inference::cell name = s.mk_text("green");
  inference::cell colour = s.fresh();
  // The mark is taken while the colour is still unbound, so undoing to it must free the cell
  // again, as backtracking needs.
  auto m = s.mark();
  EXPECT_EQ(str_color1(ctx, name, colour), 1);
  s.undo(m);
  EXPECT_TRUE(s.is_free(colour));
}

TEST_F(DrawTest, FontStyleWords) {
  auto& s = ctx.inference.store();
  EXPECT_EQ(to_fontstyle(ctx, s.s("italic")), 2);
  EXPECT_EQ(to_fontstyle(ctx, s.s("underline")), 4);
  EXPECT_EQ(to_fontstyle(ctx, s.s("Bold")), std::nullopt);
  EXPECT_EQ(to_fontstyle(ctx, s.i(1)), std::nullopt);
  // An unbound style is bound to the first one, bold, and gives 1. The values 1, 2 and 4 are
  // separate bits, which dr_set_font combines.
  inference::cell free = s.fresh();
  EXPECT_EQ(to_fontstyle(ctx, free), 1);
  EXPECT_TRUE(s.text_is(s.arg(free, 0), "bold"));
}

TEST(AlignWords, ThreeWordsCaseSensitive) {
  EXPECT_EQ(str_dtxtflag("center"), 2);
  EXPECT_EQ(str_dtxtflag("left"), 5);
  EXPECT_EQ(str_dtxtflag("right"), 8);
  EXPECT_EQ(str_dtxtflag("Center"), std::nullopt);
}

TEST_F(DrawTest, PenAndAlignmentDefaultsAreStoredOnFirstRead) {
  EXPECT_FALSE(ctx.draw.has<dr_dot_p>());
  Pen p = get_dr_dot_p(ctx);
  EXPECT_EQ(p.size, 0.0);
  EXPECT_EQ(p.colour, 0);
  EXPECT_EQ(ctx.draw.count<dr_dot_p>(), 1u);
  EXPECT_EQ(get_dr_txt_p(ctx), 5);
  EXPECT_EQ(ctx.draw.count<dr_txt_p>(), 1u);

  EXPECT_TRUE(dr_set_dot(ctx, 2.5, "red"));
  // The unknown colour is refused before anything is stored: the size stays 2.5 and does not
  // become 9.
  EXPECT_FALSE(dr_set_dot(ctx, 9, "pink"));
  p = get_dr_dot_p(ctx);
  EXPECT_EQ(p.size, 2.5);
  EXPECT_EQ(p.colour, 0xFF);
  EXPECT_TRUE(dr_set_text(ctx, "right"));
  EXPECT_FALSE(dr_set_text(ctx, "middle"));
  EXPECT_EQ(get_dr_txt_p(ctx), 8);
  no_window();
  EXPECT_TRUE(dr_set_dot(ctx, 1, "blue"));
  EXPECT_TRUE(dr_set_text(ctx, "left"));
}

TEST_F(DrawTest, SetStringSetsBackgroundFirst) {
  ui::Canvas& cv = *ui.canvas(win);
  const auto before = cv.draw_tools();
  EXPECT_TRUE(dr_set_string(ctx, "", "red"));
  EXPECT_EQ(cv.draw_tools().text_back, before.text_back);
  EXPECT_EQ(cv.draw_tools().text_fore, 0xFF);
  EXPECT_FALSE(dr_set_string(ctx, "yellow", ""));
  // A failed call can leave half its work behind: the background is already yellow when the call
  // returns false. In the next call the unknown pink stops it before blue is tried.
  EXPECT_EQ(cv.draw_tools().text_back, 0x0000FFFF);
  EXPECT_EQ(cv.draw_tools().text_fore, 0xFF);
  EXPECT_FALSE(dr_set_string(ctx, "pink", "blue"));
  EXPECT_EQ(cv.draw_tools().text_fore, 0xFF);
  no_window();
  EXPECT_FALSE(dr_set_string(ctx, "", "red"));
}

TEST_F(DrawTest, SetFontSizeAndStylesReplace) {
  ui::Canvas& cv = *ui.canvas(win);
  // The styles 1 and 4 combine to 5. The next call keeps the size 14, because its size is 0, but
  // clears the styles, because its list replaces the old one. A size of -9 is taken as 9.
  EXPECT_TRUE(dr_set_font(ctx, 14, {1, 4}));
  EXPECT_EQ(cv.font().points, 14);
  EXPECT_EQ(cv.font().styles, 5);
  EXPECT_TRUE(dr_set_font(ctx, 0, {}));
  EXPECT_EQ(cv.font().points, 14);
  EXPECT_EQ(cv.font().styles, 0);
  EXPECT_TRUE(dr_set_font(ctx, -9, {2}));
  EXPECT_EQ(cv.font().points, 9);
  EXPECT_EQ(take_calls(), (std::vector<std::string>{"font 14 5", "font 14 0", "font 9 2"}));
  no_window();
  EXPECT_FALSE(dr_set_font(ctx, 12, {}));
}

}  // namespace
}  // namespace kq::graphics::testing
