/*
 * Pins down the window placement rules, the look-up of a field name at a caret position, and the
 * menu, accelerator and toolbar tables. The placement tests pass hand-built geometry and settings
 * facts straight to the calculating functions, so no window is opened. Table-driven cases name
 * themselves through a scoped trace, which tells a failing row from its neighbours. Each test
 * builds its own facts, so the tests can run in any order.
 */
#include <gtest/gtest.h>

#include "platform/facts/text_codec.h"
#include "shell/placement.h"
#include "shell/shell.h"

namespace kq::shell {
namespace {

using state::screencfg_facts;

// The toolbar, messages and help areas tile the client height without gaps: 0 to 28, 28 to 576,
// 576 to 600. Moving one edge means moving its neighbour and recalculating the expected rectangles
// below.
Geometry normal() {
  Geometry g;
  g.client = {0, 0, 1000, 600};
  g.toolbar = rct{0, 0, 1000, 28};
  g.help = rct{0, 576, 1000, 600};
  g.messages = rct{0, 28, 1000, 576};
  g.metrics = {4, 4, 20, 1, 20};
  return g;
}

TEST(Placement, RulesByStateAndRememberedRectangles) {
  screencfg_facts none, remembered, remembered_off;
  for (auto* cfg : {&remembered, &remembered_off}) {
    cfg->add(state::commrect{"editor", {}, {1, 2, 3, 4}});
    cfg->add(state::commrect{"object", {}, {5, 6, 7, 8}});
    cfg->add(state::commrect{"command", {}, {9, 10, 11, 12}});
    // "object" gets no `rect`, so its normal-state case must fall back to the default rectangle
    // even with remembering on.
    cfg->add(state::rect{"editor", {}, {13, 14, 15, 16}});
    cfg->add(state::rect{"command", {}, {17, 18, 19, 20}});
  }
  // The flag is the sole difference between the two filled sets, so differing results show that
  // stored rectangles count only while it is present.
  remembered.add(state::remember_win_flag{});
  Geometry max = normal();
  max.maximised = true;
  const Geometry norm = normal();
  struct Case {
    const char* name;
    const screencfg_facts& cfg;
    const Geometry& g;
    // By default edit takes the right half and obj the left: maximised, 500 + 10 = 510 to 1000 -
    // 10 = 990, against 10 to 490.
    rct edit, obj, comm;
  } cases[] = {
      // 600 / 2.3 = 260.87: the bottom 339.13 becomes 339.
      {"maximised, nothing remembered", none, max, {510, 30, 990, 339}, {10, 30, 490, 339},
       {389, 368, 996, 572}},
      {"maximised, remembered", remembered, max, {1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}},
      {"maximised, remembered but off", remembered_off, max, {510, 30, 990, 339},
       {10, 30, 490, 339}, {389, 368, 996, 572}},
      // Normal: converted (frame 4, caption 20, border 1); bottom 600-24-28-5.
      {"normal", none, norm, {514, 29, 986, 539}, {14, 29, 486, 539}, {389, 368, 996, 572}},
      // The command window never takes a remembered `rect`.
      {"normal, remembered", remembered, norm, {13, 14, 15, 16}, {14, 29, 486, 539},
       {389, 368, 996, 572}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(calc_edit_rect(c.cfg, c.g), c.edit);
    EXPECT_EQ(calc_obj_rect(c.cfg, c.g), c.obj);
    EXPECT_EQ(calc_comm_rect(c.cfg, c.g), c.comm);
  }
  EXPECT_EQ(calc_plain_rect(norm), (rct{17, 25, 984, 543}));
}

TEST(Placement, DefaultRulesNeedTheBars) {
  Geometry g = normal();
  g.toolbar.reset();
  screencfg_facts cfg;
  EXPECT_FALSE(calc_edit_rect(cfg, g));
  EXPECT_FALSE(calc_obj_rect(cfg, g));
  EXPECT_FALSE(calc_plain_rect(g));
  // Cleared only now, so that the failures above come from the missing toolbar alone.
  g.messages.reset();
  EXPECT_FALSE(calc_comm_rect(cfg, g));
  g.maximised = true;  // the half-screen rules need no bar when maximised
  EXPECT_TRUE(calc_edit_rect(cfg, g));
}

TEST(Placement, TaskRectangleAndPutRect) {
  EXPECT_EQ(task_rect(1000, 700), (rct{20, 35, 980, 525}));
  // The right edge is rounded from the exact value: 1025 - 20.5 = 1004.5 gives 1005, whereas
  // subtracting the rounded 21 would give 1004.
  EXPECT_EQ(task_rect(1025, 710), (rct{21, 36, 1005, 533}));  // 20.5 -> 21, 35.5 -> 36
  screencfg_facts cfg;
  put_rect(cfg, true, "editor", {}, {1, 1, 2, 2});
  put_rect(cfg, true, "editor", {}, {3, 3, 4, 4});
  // False selects `rect` instead of `commrect`. A second put of the same kind and key replaces the
  // first, but the other kind stays.
  put_rect(cfg, false, "editor", {}, {5, 5, 6, 6});
  EXPECT_EQ(facts::fact_text(cfg),
            "commrect(\"editor\",~0,rct(3,3,4,4))\r\nrect(\"editor\",~0,rct(5,5,6,6))\r\n");
}

TEST(FieldName, UnderTheCaret) {
  struct Case {
    const char* text;
    // Counts from 1 and names the character behind the caret, so 15 lies past the 14 characters of
    // "#author: Smith".
    std::int64_t pos;
    const char* field;  // nullptr: none
  } cases[] = {
      {"#author: Smith", 1, "author"},      // on the "#"
      {"#author: Smith", 4, "author"},      // between "au" and "thor"
      {"#author: Smith", 10, nullptr},      // on the value
      {"#Author: Smith", 2, "author"},      // lower-cased
      {"#author: Smith", 8, "author"},      // on the colon
      {"#author: Smith", 15, nullptr},      // behind the last character
      {"", 1, nullptr},
      {"no field here", 5, nullptr},
      {"#title without colon", 3, nullptr},
      // A "#" inside a value: the look-up runs on to the next colon.
      {"#note: C# code\n#year: 1999", 9, " code\n#year"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " @" + std::to_string(c.pos));
    auto f = read_field_name1(c.text, c.pos);
    // Null has to be handled first, because a std::string must not be built from a null pointer.
    if (c.field == nullptr)
      EXPECT_FALSE(f);
    else
      EXPECT_EQ(f, std::optional<std::string>(c.field));
  }
}

TEST(Menus, TablesHoldEveryCommandOnce) {
  std::map<int, int> seen;
  for (const MenuRow& r : task_menu())
    if (r.kind == MenuRow::item) ++seen[r.id];
  EXPECT_EQ(seen.size(), 47u);
  // The map's size counts distinct ids only, so a repeated command shows up here and not in the
  // check above.
  for (auto [id, n] : seen) EXPECT_EQ(n, 1) << id;
  EXPECT_TRUE(task_menu()[0].kind == MenuRow::popup);
  EXPECT_EQ(accelerator_id("Ctrl+F1"), 10146);
  EXPECT_EQ(accelerator_id("F7"), 10074);
  // A key without a command yields 0.
  EXPECT_EQ(accelerator_id("F9"), 0);
  int buttons = 0;
  for (const ToolButton& b : toolbar()) buttons += b.id != 0;
  EXPECT_EQ(buttons, 9);
  EXPECT_EQ(tooltip(toolbar()[0]), "New");
  EXPECT_EQ(help_text(toolbar()[0]), "New file");
}

}  // namespace
}  // namespace kq::shell
