// The record database functions over a database of three records in a
// temporary folder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "context/context.h"
#include "dialogue/dialogue_state.h"
#include "functions/functions.h"
#include "functions/record_display.h"
#include "inference/engine.h"
#include "platform/termdb/engine.h"
#include "platform/text/run_error.h"
#include "platform/ui/headless_ui.h"
#include "records/records.h"
#include "state/draw_facts.h"
#include "state/state.h"
#include "../support/temp_dir.h"

namespace kq::functions {
namespace {

using inference::cell;
using inference::Store;
using inference::talt;

// Each test starts from a file holding Alpha, Beta and Gamma in that order, with the database
// closed, no db_name and an empty current record. Tests then go through func() by function name
// and read the effects back from ctx.
class RecordFunctionsTest : public ::testing::Test {
 protected:
  RecordFunctionsTest() : s(ctx.inference.store()) {
    ctx.ui = &ui;
    ctx.db = &db;
    // The default database name is built from this folder: with no earlier name, close_db leaves
    // db_name as tmp.dir() + "kq.dba".
    ctx.state.main.add(state::exe_dir{tmp.dir()});
    // The fixture: three records, the third of another type.
    ctx.state.main.add(state::db_name{file});
    // The fixture writes through the records layer and not through "open_db", so the functions
    // under test have not run before a test begins.
    records::open_db(ctx);
    // The blanks around 42 are deliberate: PropertyKinds expects the int kind to read this text as
    // 42.
    add("book", {{"title", "Alpha"}, {"year", " 42 "}, {"price", "4.5"}});
    add("book", {{"title", "Beta"}, {"year", "1990"}});
    add("paper", {{"title", "Gamma"}});
    records::close_db(ctx);
    ctx.state.main.remove_all<state::db_name>();
    ctx.state.currec.clear();
  }
  ~RecordFunctionsTest() override {
    // A failed ASSERT leaves a test early with the database still open, so it is closed here while
    // ctx, db and tmp still exist.
    if (db.is_open(db_selector::bib)) records::close_db(ctx);
  }

  // The current record is cleared first, so no field of the record before carries over: Beta must
  // not inherit Alpha's price. A failed ASSERT returns from this helper only, and the constructor
  // goes on.
  void add(const std::string& type, const std::vector<std::pair<std::string, std::string>>& v) {
    auto& cur = ctx.state.currec;
    cur.clear();
    cur.add(state::type{type});
    for (const auto& [f, t] : v) cur.add(state::value{f, t});
    ASSERT_TRUE(records::add_rec(ctx));
  }

  cell list(std::initializer_list<cell> items) { return s.mk_list(items); }
  // An empty optional means the function failed as a goal. A RunError is not caught here and
  // reaches the test.
  std::optional<cell> call(std::string_view name, std::initializer_list<cell> items) {
    return func(ctx, name, list(items));
  }
  bool ok(std::string_view name, std::initializer_list<cell> items) {
    return call(name, items).has_value();
  }
  std::string text_of(cell t) { return s.is(t, talt::s) ? std::string(s.text(s.arg(t, 0))) : "?"; }
  // A missing field reads as empty text, so "<fail>" keeps a failed call apart from a record
  // without a title.
  std::string title() {
    auto r = call("property", {s.s("title"), s.s("str")});
    return r ? text_of(*r) : "<fail>";
  }
  std::string main_text(std::string_view which) {
    if (which == "w_mode") {
      auto m = ctx.state.main.first<state::w_mode>();
      return m ? m->value : "<none>";
    }
    if (which == "db_name") {
      auto m = ctx.state.main.first<state::db_name>();
      return m ? m->value : "<none>";
    }
    if (which == "work_dir") {
      auto m = ctx.state.main.first<state::work_dir>();
      return m ? m->value : "<none>";
    }
    auto m = ctx.state.main.first<state::search_dir>();
    return m ? m->value : "<none>";
  }
  bool end_flag() { return ctx.state.main.first<state::end_flag>().has_value(); }
  std::string mark() {
    auto m = ctx.state.currec.first<state::mark>();
    return m ? m->value : "<none>";
  }

  // Declaration order matters: file is built from tmp, and s is a reference into ctx, so tmp and
  // ctx must come first.
  test::TempDir tmp;
  const std::string file = tmp.file("books.dba");
  termdb::Engine db;
  ui::HeadlessUi ui;
  Context ctx;
  Store& s;
};

TEST_F(RecordFunctionsTest, OpenBrowseAndCloseVisitEveryRecord) {
  // A name set before the open has to survive it: open_db replaces it while the file is open and
  // close_db restores it.
  ctx.state.main.add(state::db_name{"menu.dba"});
  ASSERT_TRUE(ok("open_db", {s.s(file)}));
  EXPECT_TRUE(db.is_open(db_selector::bib));
  EXPECT_EQ(main_text("work_dir"), tmp.dir());
  EXPECT_EQ(main_text("w_mode"), "kq");
  EXPECT_EQ(main_text("search_dir"), "down");
  EXPECT_TRUE(ctx.state.currec.all<state::value>().empty());
  EXPECT_EQ(title(), "") << "nothing is read before the first browse";

  // The loop ends on the fourth browse, which finds no record after Gamma, fails and sets end_flag
  // while Gamma stays current.
  std::vector<std::string> seen;
  while (ok("browse", {s.s("data"), s.s("down")})) seen.push_back(title());
  EXPECT_EQ(seen, (std::vector<std::string>{"Alpha", "Beta", "Gamma"}));
  EXPECT_TRUE(end_flag());
  EXPECT_EQ(title(), "Gamma") << "the last record stays current";

  // An unknown direction fails without touching the position or end_flag; "home" then goes back to
  // the first record.
  EXPECT_FALSE(ok("browse", {s.s("data"), s.s("sideways")}));
  EXPECT_TRUE(end_flag());
  ASSERT_TRUE(ok("browse", {s.s("data"), s.s("home")}));
  EXPECT_EQ(title(), "Alpha");
  EXPECT_FALSE(ok("browse", {s.s("datum"), s.s("down")}));
  EXPECT_EQ(title(), "Alpha");

  // close_db ignores its arguments, so two stray integers do no harm.
  ASSERT_TRUE(ok("close_db", {s.i(1), s.i(2)}));
  EXPECT_FALSE(db.is_open(db_selector::bib));
  EXPECT_FALSE(ok("browse", {s.s("data"), s.s("home")})) << "nothing open";
  EXPECT_EQ(main_text("w_mode"), "<none>");
  EXPECT_EQ(main_text("db_name"), "menu.dba") << "the name before the open comes back";
  EXPECT_EQ(ui.message_text(), "");
}

TEST_F(RecordFunctionsTest, CloseWithoutAnOpenGivesTheDefaultName) {
  // Here w_mode is set though nothing is open: close_db still succeeds, removes it and supplies
  // the default name.
  ctx.state.main.add(state::w_mode{"kq"});
  ASSERT_TRUE(ok("close_db", {}));
  EXPECT_EQ(main_text("db_name"), tmp.dir() + "kq.dba");
  EXPECT_EQ(main_text("w_mode"), "<none>");
  // Opened without an earlier name: the default again.
  ctx.state.main.remove_all<state::db_name>();
  ASSERT_TRUE(ok("open_db", {s.s(file)}));
  ASSERT_TRUE(ok("close_db", {}));
  EXPECT_EQ(main_text("db_name"), tmp.dir() + "kq.dba");
}

TEST_F(RecordFunctionsTest, AnEmptyDatabaseIsOpenedAndBrowseFailsAtOnce) {
  ASSERT_TRUE(ok("open_db", {s.s(file)}));  // a current position in another database
  ASSERT_TRUE(ok("browse", {s.s("data"), s.s("down")}));
  ASSERT_TRUE(ok("close_db", {}));
  // No such file exists yet, so open_db creates it. With no records end_flag is set by the open
  // itself, before any browse, and the position left in books.dba must not leak in.
  const std::string fresh = tmp.file("new.dba");
  ASSERT_TRUE(ok("open_db", {s.s(fresh)}));
  EXPECT_TRUE(db.is_open(db_selector::bib));
  EXPECT_EQ(main_text("w_mode"), "kq");
  EXPECT_TRUE(end_flag());
  EXPECT_FALSE(ok("browse", {s.s("data"), s.s("down")}));
  EXPECT_EQ(ui.message_text(), "");
  ASSERT_TRUE(ok("close_db", {}));
}

TEST_F(RecordFunctionsTest, OpenFailures) {
  // Arguments that are not one text, and no name at all: the message, the
  // call fails, nothing is opened or changed.
  const std::string work = main_text("work_dir");
  // Three refusals: an integer, two arguments, and an empty name while no db_name exists. Each
  // adds one line to the message text.
  EXPECT_FALSE(ok("open_db", {s.i(1)}));
  EXPECT_FALSE(ok("open_db", {s.s(file), s.s(file)}));
  EXPECT_FALSE(ok("open_db", {s.s("")}));
  EXPECT_EQ(ui.message_text(),
            "\nCan't open database.\nCan't open database.\nCan't open database.");
  EXPECT_FALSE(db.is_open(db_selector::bib));
  EXPECT_EQ(main_text("db_name"), "<none>");
  EXPECT_EQ(main_text("work_dir"), work);

  // A file that cannot be made: the database layer's error, nothing changed.
  EXPECT_THROW(call("open_db", {s.s(tmp.file("no/such/folder/x.dba"))}), RunError);
  EXPECT_FALSE(db.is_open(db_selector::bib));
  EXPECT_EQ(main_text("db_name"), "<none>");
  EXPECT_EQ(main_text("work_dir"), work);
  EXPECT_EQ(main_text("w_mode"), "<none>");

  // An empty name opens the current database.
  ctx.state.main.add(state::db_name{file});
  // The same empty argument failed above; it works now because db_name supplies the file.
  ASSERT_TRUE(ok("open_db", {s.s("")}));
  EXPECT_TRUE(db.is_open(db_selector::bib));

  // A second open is the database layer's error; the names stay.
  int code = 0;
  // The error is caught by hand so that its code can be compared, not just its type.
  try {
    call("open_db", {s.s(tmp.file("other.dba"))});
  } catch (const RunError& e) {
    code = e.code();
  }
  EXPECT_EQ(code, 1302);
  EXPECT_EQ(main_text("db_name"), file);
  EXPECT_EQ(main_text("work_dir"), work);
  ASSERT_TRUE(ok("close_db", {}));
}

TEST_F(RecordFunctionsTest, TheRemoteSideIsRefused) {
  ctx.dialogue.from_peer = true;
  // With a mark already present, an unmark that slipped through would show as a change from "1".
  ctx.state.currec.add(state::mark{"1"});
  // Some calls have arguments that would fail locally too, such as open_db with an integer. They
  // must give the remote message and not "Can't open database.", so the remote check comes before
  // the argument check.
  const std::vector<std::pair<std::string, std::vector<cell>>> calls = {
      {"open_db", {s.s(file)}},
      {"open_db", {s.i(1)}},
      {"close_db", {}},
      {"browse", {s.s("data"), s.s("down")}},
      {"mark", {}},
      {"unmark", {}},
      {"change_type", {s.s("x")}},
      {"show", {s.s("picture"), s.s("a.bmp")}},
      {"show", {s.s("picture"), s.s("a.bmp"), s.i(1)}},
  };
  std::string want;
  for (const auto& [name, args] : calls) {
    EXPECT_FALSE(func(ctx, name, s.mk_list(args))) << name;
    want += "\nThis command is not allowed from the remote side.";
  }
  EXPECT_EQ(ui.message_text(), want);
  EXPECT_FALSE(db.is_open(db_selector::bib));
  EXPECT_EQ(mark(), "1");
  EXPECT_EQ(records::get_type(ctx.state), "");
}

TEST_F(RecordFunctionsTest, PropertyKinds) {
  ASSERT_TRUE(ok("open_db", {s.s(file)}));
  ASSERT_TRUE(ok("browse", {s.s("data"), s.s("down")}));
  struct Case {
    const char* field;
    const char* kind;
    const char* want;  // term text, nullptr: the call fails
  };
  // Field and kind names are case-sensitive: "Title" reads as a missing field and "STR" fails. A
  // missing field gives empty text as str but fails as int or re, and 4.5 is not cut down to an
  // int.
  const Case cases[] = {
      {"title", "str", "s:Alpha"},   {"title", "list", "s:Alpha"}, {"year", "int", "i:42"},
      {"price", "re", "r:4.5"},      {"price", "int", nullptr},    {"title", "int", nullptr},
      {"title", "re", nullptr},      {"title", "STR", nullptr},    {"title", "text", nullptr},
      {"missing", "str", "s:"},      {"missing", "int", nullptr},  {"missing", "re", nullptr},
      {"Title", "str", "s:"},
  };
  for (const Case& c : cases) {
    auto r = call("property", {s.s(c.field), s.s(c.kind)});
    if (!c.want) {
      EXPECT_FALSE(r) << c.field << " " << c.kind;
      continue;
    }
    ASSERT_TRUE(r) << c.field << " " << c.kind;
    // The prefix records the term's type, so the text 42 and the integer 42 cannot pass for each
    // other.
    std::string got = s.is(*r, talt::s)   ? "s:" + text_of(*r)
                      : s.is(*r, talt::i) ? "i:" + std::to_string(s.int_value(s.arg(*r, 0)))
                      : s.is(*r, talt::r) ? "r:" + real_text(s.real_value(s.arg(*r, 0)))
                                          : "?";
    EXPECT_EQ(got, c.want) << c.field << " " << c.kind;
  }
  ASSERT_TRUE(ok("close_db", {}));
}

TEST_F(RecordFunctionsTest, BinReadsThePlotData) {
  // Bin 3 appears twice to show that the first match wins: the answer is 30, not 99.
  ctx.graph.counts = {{1, "", "", 10.0}, {2, "", "", 20.0}, {3, "", "", 30.0}, {3, "", "", 99.0}};
  struct Case {
    cell arg;
    double want;
  };
  // A real is rounded to the nearest bin: 2.5 reads bin 3 and gives 30, 2.4 reads bin 2 and gives
  // 20. A bin not found, or a text argument, succeeds with 0.0.
  const Case cases[] = {
      {s.i(1), 10.0},  {s.i(3), 30.0}, {s.r(2.5), 30.0}, {s.r(2.4), 20.0}, {s.i(9), 0.0},
      {s.i(-1), 0.0},  {s.r(-2.5), 0.0}, {s.s("x"), 0.0},
  };
  for (const Case& c : cases) {
    auto r = call("bin", {c.arg});
    ASSERT_TRUE(r);
    EXPECT_EQ(s.real_value(s.arg(*r, 0)), c.want);
  }
  int code = 0;
  try {
    // 5e9 does not fit a 32-bit integer, so the conversion raises an error instead of giving 0.0.
    call("bin", {s.r(5e9)});
  } catch (const RunError& e) {
    code = e.code();
  }
  EXPECT_EQ(code, 1031);
}

TEST_F(RecordFunctionsTest, MarkUnmarkAndChangeType) {
  ASSERT_TRUE(ok("open_db", {s.s(file)}));
  ASSERT_TRUE(ok("browse", {s.s("data"), s.s("down")}));
  ASSERT_TRUE(ok("browse", {s.s("data"), s.s("down")}));
  EXPECT_TRUE(ok("unmark", {}));  // not marked: nothing
  EXPECT_EQ(mark(), "0");
  ASSERT_TRUE(ok("mark", {s.i(7)}));
  EXPECT_EQ(mark(), "1");
  // Counts the keys in the selection tree, which shows whether mark and unmark reach the database
  // as well as the current record. A tree that does not exist counts as zero.
  auto marked = [&] {
    std::vector<std::string> keys;
    auto bt = records::get_tree(ctx, records::kSelection);
    if (bt)
      records::bt_keys(ctx, db_selector::bib, *bt, [&](const std::string& k, Ref) {
        keys.push_back(k);
        return false;
      });
    return keys.size();
  };
  EXPECT_EQ(marked(), 1u);
  ASSERT_TRUE(ok("mark", {}));  // marked already: nothing
  EXPECT_EQ(marked(), 1u);
  ASSERT_TRUE(ok("unmark", {}));
  EXPECT_EQ(mark(), "0");
  EXPECT_EQ(marked(), 0u);
  EXPECT_TRUE(ui.sounds().empty());

  // change_type stores the record under the new type.
  ASSERT_TRUE(ok("change_type", {s.s("article")}));
  EXPECT_EQ(records::get_type(ctx.state), "article");
  EXPECT_EQ(ctx.state.currec.first<state::prevtype>()->inftype, "book");
  // Moving up to Alpha and down again reads Beta afresh, so the type checked next comes from the
  // file and not from memory.
  ASSERT_TRUE(ok("browse", {s.s("data"), s.s("up")}));
  ASSERT_TRUE(ok("browse", {s.s("data"), s.s("down")}));
  EXPECT_EQ(records::get_type(ctx.state), "article");
  EXPECT_EQ(title(), "Beta");
  ASSERT_TRUE(ok("close_db", {}));

  // Without a database: a beep, and the type changes all the same.
  ASSERT_TRUE(ok("change_type", {s.s("memo")}));
  EXPECT_EQ(records::get_type(ctx.state), "memo");
  EXPECT_EQ(ui.sounds().size(), 1u);
}

TEST_F(RecordFunctionsTest, AskTakesAtMost499Characters) {
  // The answers are used in order, one per call: an overlong text, an empty text, and no answer at
  // all. Empty text is a valid result; only the missing answer makes ask fail.
  ui.answer_input(std::string(600, 'x'));
  ui.answer_input(std::string());
  ui.answer_input(std::nullopt);
  auto r = call("ask", {s.s("Title"), s.s("Prompt"), s.s("start")});
  ASSERT_TRUE(r);
  EXPECT_EQ(text_of(*r), std::string(499, 'x'));
  r = call("ask", {s.s("Title"), s.s("Prompt"), s.s("start")});
  ASSERT_TRUE(r);
  EXPECT_EQ(text_of(*r), "");
  EXPECT_FALSE(call("ask", {s.s("Title"), s.s("Prompt"), s.s("start")})) << "Cancel";
  EXPECT_FALSE(call("ask", {s.s("Title"), s.s("Prompt")}));
}

// The record display's side, recorded.
struct FakeRecordDisplay : RecordDisplay {
  std::vector<std::string> log;
  bool window = true;
  bool show_datum(Context&) override {
    log.push_back("show datum");
    return window;
  }
  bool show_picture(Context&, std::string_view file, std::int32_t mode) override {
    log.push_back("picture " + std::string(file) + " " + std::to_string(mode));
    return window;
  }
};

TEST_F(RecordFunctionsTest, ShowCases) {
  // The stand-in has no windows.
  EXPECT_FALSE(ok("show", {s.s("data")}));
  EXPECT_FALSE(ok("show", {s.s("picture"), s.s("a.bmp")}));

  FakeRecordDisplay d;
  ctx.functions_facts.record_display = &d;
  // A non-empty previous type is planted so that the reset to "" by show(data) can be seen.
  ctx.state.currec.add(state::prevtype{"book"});
  EXPECT_TRUE(ok("show", {s.s("data")}));
  EXPECT_EQ(ctx.state.currec.first<state::prevtype>()->inftype, "");
  EXPECT_TRUE(ok("show", {s.s("picture"), s.s("a.bmp"), s.i(1)}));
  EXPECT_TRUE(ok("show", {s.s("picture"), s.s("")}));
  EXPECT_FALSE(ok("show", {s.s("picture"), s.s("a.bmp"), s.r(1.0)})) << "a real mode fits no case";
  EXPECT_FALSE(ok("show", {s.s("datum")}));
  // The display is still called but reports failure, so show fails although the picture is logged.
  d.window = false;
  EXPECT_FALSE(ok("show", {s.s("picture"), s.s("b.bmp")}));
  // Four entries for six calls: the real mode and "datum" were turned down before reaching the
  // display. An omitted mode arrives as 0, and the empty file name leaves two blanks in "picture
  // 0".
  EXPECT_EQ(d.log, (std::vector<std::string>{"show datum", "picture a.bmp 1", "picture  0",
                                             "picture b.bmp 0"}));
  // ctx belongs to the fixture and outlives d, so the pointer to this local must not stay behind.
  ctx.functions_facts.record_display = nullptr;
}

}  // namespace
}  // namespace kq::functions
