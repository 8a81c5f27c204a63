// Search by template, stepping through matches and the browse keys.
#include "fixture.h"
#include "state/registry.h"

namespace kq::test {
namespace {

using namespace kq::records;

struct SearchWindows : RecordWindows {
  int templates = 0, browses = 0;
  std::optional<std::string> record_text() override { return std::nullopt; }
  bool dlg_template_Create(ui::winhandle) override { return ++templates, true; }
  bool dlg_add_Create(ui::winhandle) override { return true; }
  bool dlg_browse_Create(ui::winhandle) override { return ++browses, true; }
};

class Search : public RecordsTest {
 protected:
  Search() { ctx.records.windows = &dialogs; }
  void mode(const std::string& m) {
    ctx.state.main.remove_all<state::w_mode>();
    ctx.state.main.add(state::w_mode{m});
  }
  // Records "b" whose field x holds the given texts, the database open.
  std::vector<Ref> fill(const std::vector<std::string>& xs) {
    open_db(ctx);
    std::vector<Ref> out;
    for (const auto& x : xs) out.push_back(add("b", {{"x", x}}));
    return out;
  }
  // The dialog's OK with the template b/x=PATTERN.
  bool ok(const std::string& pattern) {
    set_record("b", {{"x", pattern}});
    return proc_templ(ctx, ui::winhandle{}, Key::f(3));
  }
  Ref current() { return get_current_ref(ctx.state).value_or(Ref{}); }
  tmpl templ() { return ctx.state.tml.first<state::template_>()->form; }
  std::size_t beeps() const { return ui.sounds().size(); }
  bool flag_end() { return ctx.state.main.has<state::end_flag>(); }
  SearchWindows dialogs;
};

TEST_F(Search, BrowseSearchShowsTheFirstMatchAndStepsBackToTheLastMatchAtEitherEnd) {
  auto r = fill({"no", "yes", "no", "yes", "no"});
  mode("search");
  ASSERT_TRUE(ok("yes"));
  EXPECT_EQ(dialogs.browses, 1);
  EXPECT_TRUE(db.is_open(db_selector::bib));
  EXPECT_EQ(current(), r[1]);
  EXPECT_EQ(values(), (Fields{{"x", "yes"}}));
  struct Step {
    const char* dir;
    int want;  // index into r
    bool beep;
  };
  for (const Step& s : std::vector<Step>{{"down", 3, false}, {"down", 3, true}, {"up", 1, false},
                                         {"up", 1, true}, {"end", 3, false}, {"home", 1, false},
                                         {"down", 3, false}, {"home", 1, false}, {"end", 3, false},
                                         {"up", 1, false}}) {
    const auto before = beeps();
    EXPECT_EQ(templ_s(ctx, templ(), s.dir), r[s.want]) << s.dir;
    EXPECT_EQ(beeps() - before, s.beep ? 1u : 0u) << s.dir;
    EXPECT_FALSE(flag_end());
  }
}

// Home and End go to the first and the last match, whatever record the
// chain holds at its ends, and no step shows a record that does not match.
TEST_F(Search, HomeAndEndStopOnMatchesOnly) {
  open_db(ctx);
  std::vector<Ref> r;
  for (const char* title : {"Coffee and logic", "Tea and sets", "Logic for all", "Modern coffee"})
    r.push_back(add("book", {{"title", title}}));
  struct Case {
    const char* mode;
    std::vector<const char*> steps;
    std::vector<int> want;  // index into r after each step
  };
  for (const Case& c : std::vector<Case>{
           {"search", {"end", "home", "end", "down", "up", "up", "home", "down"}, {2, 0, 2, 2, 0, 0, 0, 2}},
           {"search", {"home", "end", "end", "home", "home"}, {0, 2, 2, 0, 0}},
           {"kq", {"end", "home", "down"}, {2, 0, 2}},
       }) {
    mode(c.mode);
    set_record("book", {{"title", "*LOGIC*"}});
    save_templ(ctx.state);
    get_first_term(ctx);
    ctx.records.next_flag = false;
    ASSERT_EQ(templ_s(ctx, templ(), "down"), r[0]) << c.mode;
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      EXPECT_EQ(templ_s(ctx, templ(), c.steps[i]), r[c.want[i]]) << c.mode << " step " << i << " " << c.steps[i];
      read_value(ctx, *get_current_ref(ctx.state));
      EXPECT_NE(get_val(ctx.state, "title").find("ogic"), std::string::npos) << c.mode << " step " << i;
    }
  }
  // Past the last match in mode "kq": the end mark.
  templ_s(ctx, templ(), "down");
  EXPECT_TRUE(flag_end());
  // A chain whose records all fail: "home" and "end" end the walk as
  // "down" does.
  mode("kq");
  set_record("book", {{"title", "*nothing*"}});
  save_templ(ctx.state);
  for (const char* dir : {"home", "end"}) {
    templ_s(ctx, templ(), dir);
    EXPECT_TRUE(flag_end()) << dir;
  }
}

// Without a match, and on an empty database, the Template dialog opens
// again with the template, the database closed, and the message window
// says why on a line of its own.
TEST_F(Search, BrowseSearchWithoutMatchOrRecordsReopensTheTemplateAndSaysWhy) {
  fill({"a", "b"});
  mode("search");
  ui.message_append("Accepted.");
  EXPECT_TRUE(ok("zz*"));
  EXPECT_EQ(beeps(), 1u);
  EXPECT_EQ(dialogs.browses, 0);
  EXPECT_EQ(dialogs.templates, 1);
  EXPECT_FALSE(db.is_open(db_selector::bib));
  EXPECT_FALSE(flag_end());
  EXPECT_EQ(values(), (Fields{{"x", "zz*"}}));  // the template, back in the record
  EXPECT_EQ(ui.message_text(), "Accepted.\nNo record matches the template.\n");

  close_db(ctx);
  new_db(ctx);
  ui.message_clear();
  EXPECT_TRUE(ok(""));
  EXPECT_FALSE(db.is_open(db_selector::bib));
  EXPECT_EQ(dialogs.browses, 0);
  EXPECT_EQ(dialogs.templates, 2);
  EXPECT_EQ(ui.message_text(), "No record in the record database " + db_file(ctx.state) + ".\n");
}

TEST_F(Search, MarkModeMarksEachUnmarkedMatchOnceInChainOrder) {
  auto r = fill({"a1", "b", "a2", "a3"});
  ASSERT_TRUE(mark_rec(ctx, r[2]));  // number 2, kept
  mode("mark");
  ASSERT_TRUE(ok("a*"));
  EXPECT_FALSE(db.is_open(db_selector::bib));
  open_db(ctx);
  EXPECT_EQ(keys("sorting"), (std::vector<std::string>{"         2=" + ref_text(r[2]), "         3=" + ref_text(r[0]),
                                                       "         4=" + ref_text(r[3])}));
  EXPECT_TRUE(faults().empty());
  // No match: nothing changes.
  const auto before = keys("selection");
  ASSERT_TRUE(ok("zz"));
  open_db(ctx);
  EXPECT_EQ(keys("selection"), before);
  EXPECT_EQ(beeps(), 0u);
}

TEST_F(Search, OtherKeysAndModesFailOrDoNothingAndFailuresCloseTheDatabase) {
  fill({"a"});
  mode("search");
  EXPECT_TRUE(proc_templ(ctx, ui::winhandle{}, Key{Key::esc}));
  EXPECT_TRUE(db.is_open(db_selector::bib));
  EXPECT_FALSE(ctx.state.tml.has<state::template_>());
  for (const char* m : {"report", "import", "kq"}) {
    mode(m);
    EXPECT_FALSE(ok("a")) << m;
    EXPECT_FALSE(ctx.state.tml.has<state::template_>()) << m;
  }
  mode("search");
  EXPECT_FALSE(proc_templ(ctx, ui::winhandle{}, Key::f(2)));
  // Export without a writer, or with the save dialog cancelled, fails with
  // the database closed; on an empty chain it writes nothing.
  mode("export");
  EXPECT_FALSE(ok("a"));
  EXPECT_FALSE(db.is_open(db_selector::bib));
  ctx.records.export_rec = [](Context&, Ref r) { return ref_text(r) + "\n"; };
  open_db(ctx);
  ui.answer_file("");
  EXPECT_FALSE(ok("a"));
  EXPECT_FALSE(db.is_open(db_selector::bib));
  new_db(ctx);
  ui.answer_file(tmp.file("e.txt"));
  EXPECT_FALSE(ok("a"));
  EXPECT_FALSE(db.is_open(db_selector::bib));
  EXPECT_FALSE(fs::file_exists(tmp.file("e.txt")));
  mode("search");
  // Mark on an empty chain fails, database closed.
  new_db(ctx);
  mode("mark");
  EXPECT_FALSE(ok("a"));
  EXPECT_FALSE(db.is_open(db_selector::bib));
}

TEST_F(Search, DeleteRemembersNeighboursAndTheNextStepStartsFromThem) {
  auto r = fill({"y", "y", "n", "y"});
  mode("search");
  ASSERT_TRUE(ok("y"));
  ASSERT_EQ(templ_s(ctx, templ(), "down"), r[1]);
  read_value(ctx, r[1]);
  ui.answer_ask(1);  // No
  key_react(ctx, Key{Key::del});
  EXPECT_EQ(beeps(), 1u);
  EXPECT_TRUE(record_live(ctx, r[1]));
  ui.answer_ask(0);  // Yes
  key_react(ctx, Key{Key::del});
  EXPECT_FALSE(record_live(ctx, r[1]));
  EXPECT_EQ(ctx.state.main.first<state::prev_ref>()->ref, r[0]);
  EXPECT_EQ(ctx.state.main.first<state::next_ref>()->ref, r[2]);
  EXPECT_TRUE(values().empty());
  // While the deletion is pending, update, delete and the space only beep.
  for (Key k : {Key::f(4), Key{Key::del}, Key::ch(' ')}) {
    const auto b = beeps();
    key_react(ctx, k);
    EXPECT_EQ(beeps(), b + 1);
  }
  EXPECT_TRUE(keys("selection").empty());
  // Down: the successor does not match, the walk goes on to r[3].
  EXPECT_EQ(templ_s(ctx, templ(), "down"), r[3]);
  EXPECT_FALSE(ctx.state.main.has<state::del_flag>());

  // Deleting the first record leaves no prev_ref; up from it returns to it.
  chg_current_ref(ctx.state, r[0]);
  ui.answer_ask(0);
  key_react(ctx, Key{Key::del});
  EXPECT_FALSE(ctx.state.main.has<state::prev_ref>());
  const auto b = beeps();
  EXPECT_EQ(templ_s(ctx, templ(), "up"), r[3]);  // the last match
  EXPECT_EQ(beeps(), b + 1);
  EXPECT_TRUE(faults().empty());
}

TEST_F(Search, SpaceTogglesTheMarkAndUpdateStoresTheRecord) {
  auto r = fill({"a", "b", "c", "d"});
  mode("search");
  for (int i : {0, 1, 2}) {
    chg_current_ref(ctx.state, r[i]);
    read_value(ctx, r[i]);
    key_react(ctx, Key::ch(' '));
    EXPECT_EQ(ctx.state.currec.first<state::mark>()->value, "1");
  }
  chg_current_ref(ctx.state, r[1]);
  read_value(ctx, r[1]);
  key_react(ctx, Key::ch(' '));
  EXPECT_EQ(ctx.state.currec.first<state::mark>()->value, "0");
  chg_current_ref(ctx.state, r[3]);
  read_value(ctx, r[3]);
  key_react(ctx, Key::ch(' '));
  EXPECT_EQ(keys("sorting"), (std::vector<std::string>{"         2=" + ref_text(r[0]), "         4=" + ref_text(r[2]),
                                                       "         5=" + ref_text(r[3])}));
  EXPECT_EQ(beeps(), 0u);
  // Update.
  set_record("b", {{"x", "new"}});
  key_react(ctx, Key::f(4));
  read_value(ctx, r[3]);
  EXPECT_EQ(values(), (Fields{{"x", "new"}}));
  // cr: nothing in "search", a beep elsewhere; unknown keys beep.
  key_react(ctx, Key{Key::cr});
  key_react(ctx, Key{Key::up});
  EXPECT_EQ(beeps(), 0u);
  mode("mark");
  key_react(ctx, Key{Key::cr});
  key_react(ctx, Key{Key::pgdn});
  key_react(ctx, Key::ch('x'));
  EXPECT_EQ(beeps(), 3u);
  EXPECT_TRUE(faults().empty());
  // Without a "selection" tree the space beeps and the mark stays as it was.
  chg_current_ref(ctx.state, r[1]);
  read_value(ctx, r[1]);
  ASSERT_TRUE(state::remove_bt_sel(ctx.state.main, db_selector::bib, kSelection));
  key_react(ctx, Key::ch(' '));
  EXPECT_EQ(beeps(), 4u);
  EXPECT_EQ(ctx.state.currec.first<state::mark>()->value, "0");
}

TEST_F(Search, MakeValueAppendsOrReplaces) {
  set_record("b", {{"authors", "Smith "}, {"title", "Old"}});
  struct Case {
    const char* field;
    const char* want;
  };
  for (const Case& c : std::vector<Case>{{"authors", "Smith, Jones"}, {"title", "Jones"}, {"keywords", "Jones"},
                                         {"Authors", "Jones"}}) {
    EXPECT_EQ(make_value(ctx.state, mkval_mode(c.field), c.field, "Jones"), c.want) << c.field;
  }
  EXPECT_FALSE(make_value(ctx.state, "other", "title", "x"));
}

}  // namespace
}  // namespace kq::test
