// The record display: picture rectangles, the picture loader's folder,
// pictures in the object window, the graphics text of a record, showing a
// record again, browsing for the built-ins and record links.
#include <unistd.h>

#include "dialogue/dialogue_state.h"
#include "dialogue/engine_facts.h"
#include "fixture.h"
#include "platform/text/run_error.h"
#include "records/object_windows.h"

namespace kq::test {
namespace {

using namespace kq::records;

// The record windows: each call logged; the record-text window is `txt`,
// the object window a document of the headless UI, so its canvas records
// what is drawn.
struct Windows : RecordWindowHost {
  explicit Windows(ui::HeadlessUi& u) : ui(u) {}
  ui::HeadlessUi& ui;
  ui::winhandle txt;
  // Calls are kept in the order they arrive, so a test can compare the whole sequence as well as
  // its contents.
  std::vector<std::string> calls;
  std::optional<std::string> editor;  // the record-text window's text
  std::string graph;
  // The text is kept even though no real window opens, so a later window_text on txt returns what
  // was shown last.
  ui::winhandle open_record_text(ui::winhandle, const std::string& descr) override {
    editor = descr;
    calls.push_back("win_editor_Create");
    return txt;
  }
  ui::winhandle open_object_text(ui::winhandle, const std::string& text) override {
    calls.push_back("create_obj text " + text);
    return ui.add_window({0, 0, 401, 301}, {0, 0, 400, 300});
  }
  ui::winhandle open_graphics(ui::winhandle) override {
    // The logged entry carries the text handed over by put_graph, which is then cleared. A second
    // opening without a new put_graph therefore logs an empty text instead of repeating the old
    // one.
    calls.push_back("create_obj graphics " + graph);
    graph.clear();
    return ui.add_window({0, 0, 401, 301}, {0, 0, 400, 300});
  }
  void put_graph(std::string_view text) override { graph = std::string(text); }
  // For txt the answer is empty until a test or open_record_text sets editor, which is how a
  // missing record-text window is played. Other handles give an empty text while the headless UI
  // still knows them.
  std::optional<std::string> window_text(ui::winhandle w) override {
    if (w == txt) return editor;
    return ui.outer_rect(w) ? std::optional<std::string>("") : std::nullopt;
  }
  // The txt handle is only logged, not closed: in these tests it is also the task window, which
  // must outlive the call.
  void destroy_window(ui::winhandle w) override {
    calls.push_back(w == txt ? "destroy_txt" : "destroy_obj");
    if (w != txt) ui.close(w);
  }
  void set_maximised(ui::winhandle, bool) override {}
};

// Fixture with one 800x600 task window that doubles as the record-text window. Neither a
// record-text editor nor an object window counts as open until a test calls open_txt or open_obj.
class Display : public RecordsTest {
 protected:
  Display() {
    task = ui.add_window({0, 0, 800, 600}, {0, 0, 800, 600});
    win.txt = task;
    ctx.records.host = &win;
  }
  // Sets both halves of an open editor: the text that the host reports and the txt_flag fact in
  // the state.
  void open_txt(std::string text = "") {
    win.editor = std::move(text);
    ctx.state.main.add(state::txt_flag{task});
  }
  // The client area is 400 by 300, so the expected picture rectangles in the drawing tests match
  // the worked cases of adj_rect_pict.
  ui::winhandle open_obj() {
    const ui::winhandle w = ui.add_window({0, 0, 401, 301}, {0, 0, 400, 300});
    ctx.state.main.add(state::obj_flag{w});
    return w;
  }
  std::string obj() { return obj_text(get_obj(ctx.state)); }
  // Gives -1 when there is no obj_n fact, which keeps a missing counter apart from a counter of
  // zero.
  std::int32_t count() {
    auto n = ctx.state.main.first<state::obj_n>();
    return n ? n->value : -1;
  }
  ui::winhandle task;
  Windows win{ui};
};

// ---- rectangles -------------------------------------------------------------------

TEST(AdjRectPict, FitCentresTheWholePictureAndFillCoversTheWindow) {
  struct Case {
    int mode;
    ui::rct client;
    int w, h;
    ui::rct dst;
  };
  // In the first case the 200x100 picture spans the full width of 400 and runs from 51 to 249 in
  // height, leaving 51 above and 300 - 249 = 51 below.
  const Case cases[] = {
      // The worked examples: wide and tall pictures fitted.
      {0, {0, 0, 400, 300}, 200, 100, {0, 51, 400, 249}},
      {0, {0, 0, 400, 300}, 100, 200, {126, 0, 274, 300}},
      // Any mode but 1 fits.
      {7, {0, 0, 400, 300}, 200, 100, {0, 51, 400, 249}},
      // Equal factors take the width rule: no margin.
      {0, {0, 0, 399, 199}, 200, 100, {0, 0, 399, 199}},
      // Fill: the other side overflows by d on both sides.
      {1, {0, 0, 400, 300}, 200, 100, {-99, 0, 499, 300}},
      {1, {0, 0, 400, 300}, 100, 200, {0, -248, 400, 548}},
      {1, {0, 0, 399, 199}, 200, 100, {0, 0, 399, 199}},
      // A picture larger than the window shrinks.
      {0, {0, 0, 100, 100}, 1000, 500, {0, 25, 100, 75}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mode << " " << c.w << "x" << c.h << " in "
                                    << c.client.right << "x" << c.client.bottom);
    const PictRects r = adj_rect_pict(c.mode, c.client, c.w, c.h);
    // The source rectangle names the last pixel, not the size: a 200x100 picture gives 0, 0, 199,
    // 99.
    EXPECT_EQ(r.src, (ui::rct{0, 0, c.w - 1, c.h - 1}));
    EXPECT_EQ(r.dst, c.dst);
    // The margins are equal.
    EXPECT_EQ(r.dst.left - c.client.left, c.client.right - r.dst.right);
    // The check holds for fill as well, where margins are negative: -99 on the left matches 400 -
    // 499 = -99 on the right.
    EXPECT_EQ(r.dst.top - c.client.top, c.client.bottom - r.dst.bottom);
  }
}

TEST(FileExtension, IsTheTextFromTheLastDotUnlessAFolderOrADotComesFirst) {
  // The case of the extension is kept. In "a.b/pic" the slash is met before a dot, and in
  // "pic..bmp" another dot stands right before the last one, so both give an empty text.
  struct Case {
    const char* name;
    const char* ext;
  } cases[] = {{"pic.bmp", ".bmp"}, {"/work/a.b/pic.BMP", ".BMP"}, {"a.b/pic", ""},
               {"pic..bmp", ""},   {"pic", ""},                  {".bmp", ".bmp"}};
  for (const Case& c : cases) EXPECT_EQ(file_extension(c.name), c.ext) << c.name;
  // A name of 256 characters is still accepted; the one below has 257 + 4 = 261 and is refused.
  EXPECT_EQ(file_extension(std::string(256, 'a')), "");
  try {
    file_extension(std::string(257, 'a') + ".bmp");
    ADD_FAILURE() << "a name over the limit is an error";
  } catch (const RunError& e) {
    EXPECT_EQ(e.code(), kErrNameTooLong);
  }
}

// ---- the picture loader --------------------------------------------------------------

TEST_F(Display, APictureIsLoadedInTheWorkFolderAndTheFolderBeforeComesBack) {
  const std::string before = fs::current_folder();
  std::vector<std::string> seen;  // folder and name of each load
  bool fail = false;
  // The loader notes the process folder at the moment of the call, since load_pic has already
  // changed it back by the time it returns.
  ui.on_load_picture([&](const std::string& name) {
    seen.push_back(fs::current_folder() + "|" + name);
    // Thrown after the folder is noted, so the failing load also leaves an entry in seen.
    if (fail) throw RunError(ui::Ui::kErrBadPicture);
    return ui::Picture{2, 1, {0, 0}};
  });
  // No work folder: nothing loaded, the folder stays.
  EXPECT_FALSE(load_pic(ctx, "a.bmp").has_value());
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(fs::current_folder(), before);
  ASSERT_EQ(ctx.dialogue.facts.first<dialogue::cur_dir>()->folder, before);

  ctx.state.main.add(state::work_dir{tmp.dir()});
  auto pic = load_pic(ctx, "a.bmp");
  ASSERT_TRUE(pic.has_value());
  EXPECT_EQ(pic->width, 2);
  fail = true;
  EXPECT_THROW(load_pic(ctx, "b.bmp"), RunError);
  EXPECT_EQ(fs::current_folder(), before) << "restored after the error too";
  // Stops the test here if a load is missing, because the next lines index into seen.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], tmp.dir() + "|a.bmp");
  EXPECT_EQ(seen[1], tmp.dir() + "|b.bmp");
  // Repeated loads replace the cur_dir fact instead of piling up one for each change of folder.
  EXPECT_EQ(ctx.dialogue.facts.all<dialogue::cur_dir>().size(), 1u);
}

TEST_F(Display, APictureIsDrawnOnWhiteIntoTheObjectWindowAndTitlesIt) {
  ctx.state.main.add(state::work_dir{tmp.dir()});
  // The pixel vector must match the size: 200 * 100 = 20000.
  ui.on_load_picture([](const std::string&) { return ui::Picture{200, 100, std::vector<std::uint32_t>(20000)}; });
  EXPECT_FALSE(show_picture(ctx, "p.bmp", 0)) << "no object window";
  const ui::winhandle w = open_obj();
  ui.set_title(w, "Graphics");
  ASSERT_TRUE(show_picture(ctx, "p.bmp", 0));
  ASSERT_TRUE(show_picture(ctx, "p.bmp", 1));
  // Each picture entry lists the size, then the source rectangle, then the target. Mode 0 gives
  // the fitted target and mode 1 the filled one, and a white clear comes before each so that no
  // earlier picture shows in the margins.
  EXPECT_EQ(ui.recording(w)->log(),
            (std::vector<std::string>{"clear 0x00FFFFFF", "picture 200 100 0 0 199 99 0 51 400 249",
                                      "clear 0x00FFFFFF", "picture 200 100 0 0 199 99 -99 0 499 300"}));
  EXPECT_EQ(ui.title(w), "Picture");

  // An empty name only whitens the window; it needs no work folder.
  ctx.state.main.remove_all<state::work_dir>();
  ui.recording(w)->clear_log();
  ui.set_title(w, "Graphics");
  ASSERT_TRUE(show_picture(ctx, "", 0));
  EXPECT_EQ(ui.recording(w)->log(), (std::vector<std::string>{"clear 0x00FFFFFF"}));
  EXPECT_EQ(ui.title(w), "Graphics");
  EXPECT_FALSE(show_picture(ctx, "p.bmp", 0)) << "no work folder";
  // The log still has its single entry, so the refused call did not whiten the window either.
  EXPECT_TRUE(ui.recording(w)->log().size() == 1);
}

TEST_F(Display, ALoadErrorPassesToTheCallerWithNothingDrawn) {
  ctx.state.main.add(state::work_dir{tmp.dir()});
  const ui::winhandle w = open_obj();
  // Without a loader every load is a missing file.
  try {
    show_picture(ctx, "gone.bmp", 0);
    ADD_FAILURE() << "no error";
  } catch (const RunError& e) {
    EXPECT_EQ(e.code(), 7002);
  }
  // The window is whitened only after a successful load, so a failure leaves what was on show
  // before.
  EXPECT_TRUE(ui.recording(w)->log().empty());
}

TEST_F(Display, MultimediaShowsOnlyAnExactBmpName) {
  ctx.state.main.add(state::work_dir{tmp.dir()});
  int loads = 0;
  ui.on_load_picture([&](const std::string&) {
    return ++loads, ui::Picture{4, 3, std::vector<std::uint32_t>(12)};
  });
  const ui::winhandle w = open_obj();
  // Each name misses in its own way: upper case, a folder after the dot, another extension, a
  // double dot that yields no extension, and no name.
  for (const char* name : {"a.BMP", "a.bmp/x", "a.txt", "a..bmp", ""}) play_multimedia(ctx, name);
  EXPECT_EQ(loads, 0);
  play_multimedia(ctx, "a.bmp");
  EXPECT_EQ(loads, 1);
  // The 4x3 picture is fitted: full width, with 50 above and 300 - 250 = 50 below.
  EXPECT_EQ(ui.recording(w)->log().back(), "picture 4 3 0 0 3 2 0 50 400 250");
  ctx.state.main.remove_all<state::obj_flag>();
  play_multimedia(ctx, "a.bmp");  // show fails: nothing happens
  // The count stays at 1 because a missing object window is noticed before the picture is loaded.
  EXPECT_EQ(loads, 1);
}

// ---- the graphics text ---------------------------------------------------------------

TEST_F(Display, TheRollingLimitKeepsTheNewestLines) {
  struct Case {
    const char* name;
    std::string start;
    std::int32_t limit;
    std::vector<double> values;
    std::string text;
    std::int32_t count;  // -1: no obj_n
  };
  // With limit 3 the fourth value pushes out the line "1". A limit of 0 drops nothing and keeps no
  // counter, while a negative one replaces the text with each value. In "old lines" the counter
  // ignores a and b: 1 and 2 raise it to the limit of 2, then 3 drops the oldest line, a.
  const Case cases[] = {
      {"limit 3", "", 3, {1, 2, 3, 4}, "2\n3\n4\n", 3},
      {"no limit", "", 0, {1, 2, 3, 4}, "1\n2\n3\n4\n", -1},
      {"negative", "9\n", -1, {1, 2}, "2\n", -1},
      {"old lines", "a\nb\n", 2, {1, 2, 3}, "b\n1\n2\n3\n", 2},
      {"formats", "", 0, {2.5, 3, 1234567, -0.000125}, "2.5\n3\n1.23457e+06\n-0.000125\n", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one context, so the counter, the editor flag and the text of the previous
    // case must go first.
    ctx.state.main.remove_all<state::obj_n>();
    ctx.state.main.remove_all<state::txt_flag>();
    ctx.state.currec.clear();
    if (!c.start.empty()) ctx.state.currec.add(state::obj{make_obj(c.start)});
    open_txt();
    for (double v : c.values) draw_obj(ctx, "x", v, c.limit);
    EXPECT_EQ(obj(), c.text);
    EXPECT_EQ(count(), c.count);
  }
}

TEST_F(Display, EachValueReplotsTheGraphicsWindowUnlessTheTaskWindowIsMinimised) {
  draw_obj(ctx, "x", 1, 0);
  EXPECT_EQ(obj(), "") << "no record-text editor: nothing";
  EXPECT_TRUE(win.calls.empty());
  open_txt();
  draw_obj(ctx, "x", 1, 0);
  // The text is "1\n" and not "1\n1\n", so the earlier refused call stored nothing.
  EXPECT_EQ(win.calls, (std::vector<std::string>{"create_obj graphics 1\n"}));
  ui.set_window_state(task, {ui::kStateMinimised});
  win.calls.clear();
  draw_obj(ctx, "x", 2, 0);
  // Clearing empties the text even while the task window is minimised; only the opening of a
  // graphics window is held back.
  draw_obj_clear(ctx);
  EXPECT_EQ(obj(), "");
  EXPECT_TRUE(win.calls.empty());
  ui.set_window_state(task, {});
  // The limit of 3 makes draw_obj keep a counter, which gives the following clear something to
  // remove.
  draw_obj(ctx, "x", 5, 3);
  draw_obj_clear(ctx);
  EXPECT_EQ(count(), -1) << "clear removes the counter";
  draw_obj(ctx, "x", 6, 3);
  EXPECT_EQ(obj(), "6\n");
  EXPECT_EQ(win.calls.back(), "create_obj graphics 6\n");
}

// ---- show and browse -------------------------------------------------------------------

TEST_F(Display, ShowDatumKeepsExactlyTheCurrentValues) {
  // An earlier record left an undo value of another field.
  put_oldval(ctx, "year", "1999");
  // This object type makes show_datum open a graphics window for a book record.
  ctx.state.dbcfg.add(state::inftype_objtype{"book", "Graphics"});
  // The field author appears twice on purpose: both values and their order must survive the round
  // through the editor text.
  set_record("book", {{"author", "A"}, {"title", "T"}, {"author", "B"}});
  EXPECT_FALSE(show_datum(ctx)) << "no record-text editor";
  EXPECT_TRUE(win.calls.empty());
  open_txt();
  ASSERT_TRUE(show_datum(ctx));
  // The old text window goes first and the new editor comes last. The graphics text is empty
  // because nothing was drawn for this record.
  EXPECT_EQ(win.calls, (std::vector<std::string>{"destroy_txt", "create_obj graphics ", "win_editor_Create"}));
  EXPECT_EQ(win.editor, "#author: A\n#title: T\n#author: B\n");
  EXPECT_EQ(values(), (Fields{{"author", "A"}, {"title", "T"}, {"author", "B"}}));
  // Of the two author values, the undo copy holds the later one.
  EXPECT_EQ(get_oldval(ctx, "author"), "B") << "the undo copy is brought up to date";
}

TEST_F(Display, BrowseDatumMovesThroughTheMatchesAndFailsAfterTheLast) {
  EXPECT_FALSE(browse_datum(ctx, "down")) << "no template";
  open_db(ctx);
  const Ref r0 = add("b", {{"x", "yes"}});
  add("b", {{"x", "no"}});
  const Ref r2 = add("b", {{"x", "yes"}});
  // Both window modes must walk the matches in the same way.
  for (const char* mode : {"kq", "search"}) {
    SCOPED_TRACE(mode);
    ctx.state.main.remove_all<state::w_mode>();
    ctx.state.main.add(state::w_mode{mode});
    ctx.state.tml.remove_all<state::template_>();
    // The record is set only so that get_templ can build the template from it; it is cleared again
    // before browsing starts.
    set_record("b", {{"x", "yes"}});
    ctx.state.tml.add(state::template_{get_templ(ctx.state)});
    chg_current_ref(ctx.state, r0);
    // With next_flag off the first move may stop on the starting record itself, so it lands on r0
    // and not on r2.
    ctx.records.next_flag = false;
    ctx.state.currec.clear();
    ASSERT_TRUE(browse_datum(ctx, "down"));
    EXPECT_EQ(get_current_ref(ctx.state), r0);
    // The second move passes over the record with x = no and lands on r2.
    ASSERT_TRUE(browse_datum(ctx, "down"));
    EXPECT_EQ(get_current_ref(ctx.state), r2);
    EXPECT_EQ(values(), (Fields{{"x", "yes"}}));
    EXPECT_EQ(ctx.state.main.first<state::search_dir>()->value, "down");
    ctx.state.currec.clear();
    // A marker value that matches no stored record, so any overwriting by the failed move would
    // show.
    ctx.state.currec.add(state::value{"x", "kept"});
    EXPECT_FALSE(browse_datum(ctx, "down"));
    EXPECT_EQ(values(), (Fields{{"x", "kept"}})) << "the current record stays";
  }
}

}  // namespace
}  // namespace kq::test
