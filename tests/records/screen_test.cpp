// The exchange between the current record and a dialog's screen.
#include "fixture.h"

namespace kq::test {
namespace {

using namespace kq::records;

struct FakeScreen : RecordScreen {
  std::string type;
  bool mark = false;
  std::optional<std::string> txt, obj;
  std::string obj_kind;
  int opened = 0;
  std::string type_text() override { return type; }
  void set_type_text(const std::string& t) override { type = t; }
  bool mark_checked() override { return mark; }
  void set_mark_checked(bool on) override { mark = on; }
  std::optional<std::string> txt_text() override { return txt; }
  void destroy_txt() override { txt.reset(); }
  void open_txt(const std::string& d) override { txt = d, ++opened; }
  std::optional<std::string> obj_text() override { return obj; }
  void destroy_obj() override { obj.reset(); }
  void create_obj(const std::string& kind, const std::string& text) override {
    obj_kind = kind;
    obj = kind == "graphics" ? std::string() : text;
    ++opened;
  }
};

using Screen = RecordsTest;

TEST_F(Screen, UpdateScreenFillsControlsAndWindowsAndReadScreenReadsThemBack) {
  set_record("Book", {{"title", "T"}}, "body");
  ctx.state.currec.add(state::mark{"1"});
  FakeScreen sc;
  EXPECT_FALSE(update_screen(ctx, sc));  // no record-text window: controls only
  EXPECT_EQ(sc.type, "Book");
  EXPECT_TRUE(sc.mark);
  EXPECT_EQ(sc.opened, 0);
  sc.txt = "";
  ASSERT_TRUE(update_screen(ctx, sc));
  EXPECT_EQ(sc.txt, "#title: T\n");
  EXPECT_EQ(sc.obj, "body\n");
  EXPECT_TRUE(values().empty());  // taken into the window

  sc.type = "Paper";
  sc.mark = false;
  sc.txt = "#title: U\n";
  sc.obj = "new";
  read_screen(ctx, sc, "with_prev");
  EXPECT_EQ(get_type(ctx.state), "Paper");
  EXPECT_EQ(ctx.state.currec.first<state::mark>()->value, "0");
  EXPECT_EQ(ctx.state.currec.first<state::prevtype>()->inftype, "Book");
  EXPECT_EQ(values(), (Fields{{"title", "U"}}));
  EXPECT_EQ(obj_text(get_obj(ctx.state)), "new");
}

TEST_F(Screen, ReadScreenWithoutTextWindowKeepsTheValues) {
  set_record("b", {{"title", "kept"}}, "o");
  FakeScreen sc;
  sc.type = "b";
  read_screen(ctx, sc, "current");
  EXPECT_EQ(values(), (Fields{{"title", "kept"}}));
  EXPECT_TRUE(ctx.state.currec.all<state::obj>().empty());  // no object window: no object
}

TEST_F(Screen, GraphicsKindsKeepTheObjectAndClearObjNeedsAWindow) {
  ctx.state.dbcfg.add(state::inftype_objtype{"plot", "graphics"});
  struct Case {
    const char* prev;
    const char* now;
    const char* mode;
    const char* want;  // object after read_screen
  };
  for (const Case& c : std::vector<Case>{{"b", "plot", "with_prev", "edited"},
                                         {"plot", "b", "with_prev", "old"},
                                         {"b", "plot", "current", "old"},
                                         {"b", "b", "current", "edited"}}) {
    set_record(c.prev, {}, "old");
    FakeScreen sc;
    sc.type = c.now;
    sc.obj = "edited";
    read_screen(ctx, sc, c.mode);
    EXPECT_EQ(obj_text(get_obj(ctx.state)), c.want) << c.prev << "->" << c.now << " " << c.mode;
  }
  FakeScreen sc;
  EXPECT_FALSE(clear_obj(ctx, sc));
  EXPECT_TRUE(ctx.state.currec.all<state::obj>().empty());
  sc.obj = "x";
  EXPECT_TRUE(clear_obj(ctx, sc));
  EXPECT_EQ(sc.obj, "");
}

}  // namespace
}  // namespace kq::test
