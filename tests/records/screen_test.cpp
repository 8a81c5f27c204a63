// The exchange between the current record and a dialog's screen.
#include "fixture.h"

namespace kq::test {
namespace {

using namespace kq::records;

// The optionals model the two windows: nullopt means closed, an empty string means open but blank.
// The counter opened rises for either window.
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
    // A graphics window exists but has no text to give back, so the text passed in is dropped.
    obj = kind == "graphics" ? std::string() : text;
    ++opened;
  }
};

using Screen = RecordsTest;

TEST_F(Screen, UpdateScreenFillsControlsAndWindowsAndReadScreenReadsThemBack) {
  set_record("Book", {{"title", "T"}}, "body");
  ctx.state.currec.add(state::mark{"1"});
  FakeScreen sc;
  // The return value tells whether the record-text window was there to fill; type and mark are set
  // in both cases.
  EXPECT_FALSE(update_screen(ctx, sc));  // no record-text window: controls only
  EXPECT_EQ(sc.type, "Book");
  EXPECT_TRUE(sc.mark);
  EXPECT_EQ(sc.opened, 0);
  // An empty string makes the window count as open, so the same call now moves the fields into it.
  sc.txt = "";
  ASSERT_TRUE(update_screen(ctx, sc));
  EXPECT_EQ(sc.txt, "#title: T\n");
  EXPECT_EQ(sc.obj, "body");  // as stored: no line end added
  EXPECT_TRUE(values().empty());  // taken into the window

  sc.type = "Paper";
  sc.mark = false;
  sc.txt = "#title: U\n";
  sc.obj = "new";
  // Mode "with_prev" also keeps the type being replaced, here Book, as prevtype. The unchecked
  // mark is stored as "0", not removed.
  read_screen(ctx, sc, "with_prev");
  EXPECT_EQ(get_type(ctx.state), "Paper");
  EXPECT_EQ(ctx.state.currec.first<state::mark>()->value, "0");
  EXPECT_EQ(ctx.state.currec.first<state::prevtype>()->inftype, "Book");
  EXPECT_EQ(values(), (Fields{{"title", "U"}}));
  EXPECT_EQ(obj_text(get_obj(ctx.state)), "new");
}

// Closed record windows hold nothing to read: the record keeps its values
// and its text, in either mode; a window the user closes gives them back.
TEST_F(Screen, ReadScreenWithoutTheWindowsKeepsValuesAndText) {
  for (const char* mode : {"current", "with_prev"}) {
    set_record("b", {{"title", "kept"}}, "o");
    FakeScreen sc;
    sc.type = "b";
    read_screen(ctx, sc, mode);
    EXPECT_EQ(values(), (Fields{{"title", "kept"}})) << mode;
    EXPECT_EQ(obj_text(get_obj(ctx.state)), "o") << mode;
  }
  // The closing text is parsed into the record and replaces what was there: "kept" becomes
  // "typed".
  txt_closed(ctx, "#title: typed\n");
  obj_closed(ctx, "typed text");
  EXPECT_EQ(values(), (Fields{{"title", "typed"}}));
  EXPECT_EQ(obj_text(get_obj(ctx.state)), "typed text");
}

TEST_F(Screen, GraphicsKindsKeepTheObjectAndClearObjNeedsAWindow) {
  ctx.state.dbcfg.add(state::inftype_objtype{"plot", "graphics"});
  struct Case {
    const char* prev;
    const char* now;
    const char* mode;
    const char* want;  // object after read_screen
  };
  // Window text is taken unless the deciding type is of kind graphics. That type is the previous
  // one in "with_prev" and the new one in "current": b to plot gives "edited" in the first mode
  // but "old" in the second.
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
  // False only reports that no window was there to blank; the record's own object is removed all
  // the same.
  EXPECT_FALSE(clear_obj(ctx, sc));
  EXPECT_TRUE(ctx.state.currec.all<state::obj>().empty());
  sc.obj = "x";
  EXPECT_TRUE(clear_obj(ctx, sc));
  EXPECT_EQ(sc.obj, "");
}

}  // namespace
}  // namespace kq::test

namespace kq::test {
namespace {

// Each Create reports success without showing anything. Only template openings are counted, which
// is how the test sees the browse dialog hand control back.
struct ScreenWindows : RecordWindows {
  int templates = 0;
  std::optional<std::string> record_text() override { return std::nullopt; }
  bool dlg_template_Create(ui::winhandle) override { return ++templates, true; }
  bool dlg_add_Create(ui::winhandle) override { return true; }
  bool dlg_browse_Create(ui::winhandle) override { return true; }
};

TEST_F(Screen, BrowseDialogUpdatesWithoutLosingValuesAndClosingReopensTheTemplate) {
  ScreenWindows w;
  ctx.records.windows = &w;
  ctx.state.main.add(state::w_mode{"search"});
  open_db(ctx);
  const Ref a = add("b", {{"title", "one"}, {"year", "1990"}});
  add("b", {{"title", "two"}});
  // The pattern "*" matches both titles, so the dialog has a second record to step to. It must
  // also be back in the record after cancel.
  set_record("b", {{"title", "*"}});
  ASSERT_TRUE(proc_templ(ctx, ui::winhandle{}, Key::f(3)));
  FakeScreen sc;
  BrowseDialog dlg(ctx, sc, ui::winhandle{});
  ASSERT_TRUE(dlg.open());
  EXPECT_EQ(sc.txt, "#title: one\n#year: 1990\n");
  // The record-text window closed by the user: Update keeps the values.
  txt_closed(ctx, *sc.txt);
  // Closing takes two steps here: txt_closed hands the text to the record, and the reset makes the
  // fake window report that it is gone.
  sc.txt.reset();
  sc.type = "c";
  dlg.handle(BrowseDialog::update);
  // Reads the stored record again, so the checks below see what Update wrote to the database and
  // not what was left in the current record.
  read_value(ctx, a);
  EXPECT_EQ(get_type(ctx.state), "c");
  EXPECT_EQ(values(), (Fields{{"title", "one"}, {"year", "1990"}}));
  // Down after the Update shows the second record once the window is back.
  sc.txt = "";
  dlg.handle(BrowseDialog::down);
  EXPECT_EQ(sc.txt, "#title: two\n");
  // Cancel closes the database, destroys both windows, opens the Template dialog once and puts the
  // search template back as the current record.
  dlg.handle(BrowseDialog::cancel);
  EXPECT_FALSE(dlg.is_open());
  EXPECT_FALSE(db.is_open(db_selector::bib));
  EXPECT_EQ(w.templates, 1);
  EXPECT_EQ(values(), (Fields{{"title", "*"}}));
  EXPECT_FALSE(sc.txt || sc.obj);
  dlg.handle(BrowseDialog::down);  // closed: ignored
  EXPECT_EQ(w.templates, 1);
  EXPECT_TRUE(ui.sounds().empty());
}

}  // namespace
}  // namespace kq::test
