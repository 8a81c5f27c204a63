// The Add and Template dialogs' logic, the search cycle with Browse, the
// shared rules and the record windows, over a scripted toolkit.
#include <filesystem>
#include <functional>
#include <map>

#include "fixture.h"
#include "platform/facts/fact_table.h"
#include "state/settings.h"
#include "state/windows.h"

namespace kq::test {
namespace {

using namespace kq::records;

// The shell's windows: each a title and a text under a parent.
struct FakeHost : RecordWindowHost {
  struct Win {
    std::string title, text;
  };
  std::map<std::uint32_t, Win> wins;
  std::uint32_t next = 100;
  bool maximised = false;
  std::vector<std::string> calls;
  ui::winhandle make(const char* title, const std::string& text) {
    wins[next] = {title, text};
    return ui::winhandle{next++};
  }
  ui::winhandle open_record_text(ui::winhandle, const std::string& d) override {
    return make("Description", d);
  }
  ui::winhandle open_object_text(ui::winhandle, const std::string& t) override { return make("Text", t); }
  ui::winhandle open_graphics(ui::winhandle) override { return make("Graphics", ""); }
  void put_graph(std::string_view t) override { calls.push_back("put_graph " + std::string(t)); }
  std::optional<std::string> window_text(ui::winhandle w) override {
    auto it = wins.find(w.id);
    if (it == wins.end()) return std::nullopt;
    return it->second.text;
  }
  void destroy_window(ui::winhandle w) override {
    calls.push_back("destroy " + (wins.count(w.id) ? wins[w.id].title : "?"));
    wins.erase(w.id);
  }
  void set_maximised(ui::winhandle, bool on) override { maximised = on; }
  std::vector<std::string> titles() const {
    std::vector<std::string> out;
    for (const auto& [id, w] : wins) out.push_back(w.title);
    return out;
  }
  Win* titled(const std::string& t) {
    for (auto& [id, w] : wins)
      if (w.title == t) return &w;
    return nullptr;
  }
};

// A record dialog's own window and controls.
struct FakeDialog : FlagScreen, DialogWindow {
  FakeDialog(Context& ctx, ui::winhandle parent) : FlagScreen(ctx, parent) {}
  std::string type;
  bool mark = false, closed = false;
  std::optional<ui::rct> moved;
  std::optional<ui::pnt> menu_at;
  std::string type_text() override { return type; }
  void set_type_text(const std::string& t) override { type = t; }
  bool mark_checked() override { return mark; }
  void set_mark_checked(bool on) override { mark = on; }
  void move(const ui::rct& r) override { moved = r; }
  ui::rct client_rect() override { return {0, 0, 600, 80}; }
  void popup_menu(ui::pnt at) override { menu_at = at; }
  void close() override { closed = true; }
};

template <class Model>
struct Dlg {
  Dlg(Context& ctx, ui::winhandle parent, ui::winhandle self)
      : view(ctx, parent), model(ctx, view, view, parent, self) {}
  FakeDialog view;
  Model model;
};
struct BrowseDlg {
  BrowseDlg(Context& ctx, ui::winhandle parent) : view(ctx, parent), model(ctx, view, parent, &view) {}
  FakeDialog view;
  BrowseDialog model;
};

// The dialogs the core opens, kept like the toolkit keeps windows.
struct Toolkit : RecordWindows {
  explicit Toolkit(Context& c) : ctx(c) {}
  Context& ctx;
  std::vector<std::unique_ptr<Dlg<AddDialog>>> adds;
  std::vector<std::unique_ptr<Dlg<TemplateDialog>>> templates;
  std::vector<std::unique_ptr<BrowseDlg>> browses;
  std::function<bool()> picker;  // the modal picker's outcome
  bool browse_fails = false;     // the Browse dialog raises a run-time error
  bool dlg_add_Create(ui::winhandle parent) override {
    adds.push_back(std::make_unique<Dlg<AddDialog>>(ctx, parent, ui::winhandle{7}));
    adds.back()->model.open();
    return true;
  }
  bool dlg_template_Create(ui::winhandle parent) override {
    templates.push_back(std::make_unique<Dlg<TemplateDialog>>(ctx, parent, ui::winhandle{8}));
    templates.back()->model.open();
    return true;
  }
  bool dlg_browse_Create(ui::winhandle parent) override {
    if (browse_fails) throw RunError(7002, "browse");
    browses.push_back(std::make_unique<BrowseDlg>(ctx, parent));
    return browses.back()->model.open();
  }
  bool dlg_dbmenu_Create(ui::winhandle) override { return picker && picker(); }
  int open_templates() const {
    int n = 0;
    for (const auto& t : templates) n += t->model.is_open();
    return n;
  }
};

class Dialogs : public RecordsTest {
 protected:
  Dialogs() : kit(ctx) {
    use_files();
    ctx.records.host = &host;
    ctx.records.windows = &kit;
    old_dir = std::filesystem::current_path();
    std::filesystem::current_path(tmp.dir());  // "kq.log" of the current folder
  }
  ~Dialogs() override { std::filesystem::current_path(old_dir); }
  void screen_rect(const ui::rct& r) { ctx.state.screencfg.add(state::rect{"screen", ui::winhandle{1}, r}); }
  void entry_form(const Fields& fields) {
    set_record("book", fields);
    save_r_templ(ctx.state);
    ctx.state.currec.clear();
  }
  AddDialog& open_add() {
    EXPECT_TRUE(add_db(ctx, ui::winhandle{1}));
    return kit.adds.back()->model;
  }
  FakeDialog& add_view() { return kit.adds.back()->view; }
  std::vector<std::string> stored() {
    std::vector<std::string> out;
    for_each_record(ctx, [&](Ref, const dbrecord& r) {
      out.push_back(text_of(r));
      return false;
    });
    return out;
  }
  void mode(const std::string& m) {
    ctx.state.main.remove_all<state::w_mode>();
    ctx.state.main.add(state::w_mode{m});
  }
  FakeHost host;
  Toolkit kit;
  std::filesystem::path old_dir;
};

TEST(RecordDialogRules, PlacementAndFormMenuPointRoundHalvesAwayFromZero) {
  struct Case {
    ui::rct screen, want;
  };
  for (const Case& c : std::vector<Case>{{{0, 0, 1000, 800}, {20, 616, 980, 760}},
                                         {{0, 0, 1024, 805}, {20, 620, 1004, 765}},
                                         {{0, 0, 0, 0}, {0, 0, 0, 0}}}) {
    EXPECT_EQ(place_rect(c.screen), c.want) << text_of(c.screen);
  }
  state::screencfg_facts cfg;
  EXPECT_FALSE(record_dialog_rect(cfg));
  // Over the bottom of the message window the dialog moves up until its
  // last 72 pixels (9 % of 800) are below it; above it or below it, it stays.
  cfg.add(state::rect{"screen", ui::winhandle{1}, {0, 0, 1000, 800}});
  struct Lift {
    std::optional<ui::rct> messages;
    ui::rct want;
  };
  for (const Lift& c : std::vector<Lift>{{std::nullopt, {20, 616, 980, 760}},
                                         {ui::rct{0, 60, 1000, 780}, {20, 564, 980, 708}},
                                         {ui::rct{0, 60, 1000, 616}, {20, 616, 980, 760}},
                                         {ui::rct{0, 60, 1000, 640}, {20, 424, 980, 568}},
                                         {ui::rct{0, 60, 1000, 900}, {20, 616, 980, 760}}}) {
    EXPECT_EQ(record_dialog_rect(cfg, c.messages), c.want) << (c.messages ? text_of(*c.messages) : "none");
  }
  cfg.clear();
  EXPECT_FALSE(form_menu_point(cfg));
  cfg.add(state::rect{"task", ui::winhandle{1}, {0, 0, 1004, 705}});
  EXPECT_EQ(form_menu_point(cfg), (ui::pnt{201, 71}));
}

TEST_F(Dialogs, AddOpensOnTheEntryFormAndOpensTheLogAlsoWithoutAScreenRectangle) {
  fs::write_text(tmp.file("kq.log"), "old");
  entry_form({{"title", ""}, {"year", ""}});
  AddDialog& add = open_add();
  EXPECT_TRUE(add.is_open());
  EXPECT_FALSE(add_view().moved);  // no "screen": stays where it is
  EXPECT_FALSE(state::get_rect(ctx.state.screencfg, "add", "normal"));
  EXPECT_EQ(fs::read_text(tmp.file("kq.log")), "");  // opened, emptied
  EXPECT_TRUE(ctx.records.log);
  EXPECT_EQ(add_view().type, "book");
  EXPECT_TRUE(host.maximised);
  EXPECT_EQ(host.titles(), (std::vector<std::string>{"Text", "Description"}));
  EXPECT_EQ(host.titled("Description")->text, "#title: \n#year: \n");
  EXPECT_EQ(ctx.state.main.first<state::curr_field>()->value, "type");
  EXPECT_TRUE(db.is_open(db_selector::bib));
}

TEST_F(Dialogs, AddPlacedByTheScreenRectangleRecordsItselfUnderAdd) {
  screen_rect({0, 0, 1000, 800});
  open_add();
  EXPECT_EQ(add_view().moved, (ui::rct{20, 616, 980, 760}));
  auto r = state::get_rect(ctx.state.screencfg, "add", "normal");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->win, ui::winhandle{7});
  EXPECT_EQ(r->area, (ui::rct{0, 0, 600, 80}));
}

TEST_F(Dialogs, AddStoresAndStartsOverFromTheEntryFormOkStoresAndCloses) {
  entry_form({{"title", ""}});
  AddDialog& add = open_add();
  add_view().type = "paper";
  host.titled("Description")->text = "#title: First\n";
  add.handle(AddDialog::add);
  EXPECT_TRUE(add.is_open());
  EXPECT_EQ(add_view().type, "paper");  // the Type edit keeps what was typed
  EXPECT_EQ(host.titled("Description")->text, "#title: \n");
  host.titled("Description")->text = "#title: Second\n";
  add.handle(AddDialog::ok);
  EXPECT_FALSE(add.is_open());
  EXPECT_TRUE(add_view().closed);
  EXPECT_FALSE(db.is_open(db_selector::bib));
  EXPECT_FALSE(ctx.records.log);
  EXPECT_FALSE(host.maximised);
  EXPECT_TRUE(host.wins.empty());
  EXPECT_FALSE(ctx.state.main.has<state::txt_flag>());
  open_db(ctx);
  auto recs = stored();
  ASSERT_EQ(recs.size(), 2u);
  EXPECT_NE(recs[0].find("\"paper\""), std::string::npos);
  EXPECT_NE(recs[0].find("First"), std::string::npos);
  EXPECT_NE(recs[1].find("Second"), std::string::npos);
  add.handle(AddDialog::add);  // a closed dialog ignores events
  EXPECT_EQ(stored().size(), 2u);
}

// After Add the entry form has the focus for the next record. A record
// with no field value and no text is not stored by Add or OK: a line says
// so and the dialog stays.
TEST_F(Dialogs, AddAndOkStoreNoEmptyRecordAndAddGivesTheEntryFormTheFocus) {
  entry_form({{"title", ""}, {"year", ""}});
  AddDialog& add = open_add();
  struct Case {
    const char* type;
    const char* descr;
    const char* text;
  };
  const Case empty[] = {
      {"", "", ""},
      {"book", "#title: \n#year: \n", ""},  // the entry form as it opened
      {"paper", "#title:    \n", "\n"},
      {"", "", " \n\t\n"},
  };
  for (const Case& c : empty) {
    for (auto e : {AddDialog::add, AddDialog::ok}) {
      SCOPED_TRACE(std::string(c.descr) + "|" + c.text);
      const std::size_t before = ui.message_text().size();
      add_view().type = c.type;
      host.titled("Description")->text = c.descr;
      host.titled("Text")->text = c.text;
      add.handle(e);
      EXPECT_TRUE(add.is_open());
      EXPECT_FALSE(add_view().closed);
      EXPECT_TRUE(stored().empty());
      const std::string added = ui.message_text().substr(before);
      EXPECT_NE(added.find("The record has no field value and no text: it is not stored.\n"),
                std::string::npos)
          << added;
      ASSERT_TRUE(ctx.state.main.first<state::txt_flag>());
      EXPECT_EQ(host.titled("Description")->text, c.descr);  // left for typing
    }
  }
  host.titled("Description")->text = "#title: Tea and sets\n";
  host.titled("Text")->text = "";
  ui.set_focus(ui::winhandle{7});  // the Add button
  add.handle(AddDialog::add);
  ASSERT_EQ(stored().size(), 1u);
  ASSERT_TRUE(ctx.state.main.first<state::txt_flag>());
  EXPECT_EQ(ui.focused(), ctx.state.main.first<state::txt_flag>()->win);
  host.titled("Description")->text = "#year: \n";
  host.titled("Text")->text = "Only a text.";
  add.handle(AddDialog::ok);  // a text alone is a record
  EXPECT_FALSE(add.is_open());
  open_db(ctx);
  EXPECT_EQ(stored().size(), 2u);
}

TEST_F(Dialogs, BreakInTheDuplicateCheckStoresNothingAndKeepsTheDialog) {
  ctx.state.dbcfg.add(state::has_dic{"title"});
  ctx.state.dbcfg.add(state::imp_chk_double_flag{});
  ctx.state.dbcfg.add(state::ident{"title"});
  AddDialog& add = open_add();
  host.titled("Description")->text = "#title: Known\n";
  add.handle(AddDialog::add);
  ASSERT_EQ(stored().size(), 1u);
  for (auto e : {AddDialog::add, AddDialog::ok}) {
    host.titled("Description")->text = "#title: Known\n";
    ui.answer_ask(2);  // Break
    add.handle(e);
    EXPECT_TRUE(add.is_open());
    EXPECT_FALSE(add_view().closed);
    EXPECT_EQ(stored().size(), 1u);
  }
  ui.answer_ask(1);  // Add
  add.handle(AddDialog::ok);
  EXPECT_FALSE(add.is_open());
}

// Text brings the Text window to the front; what is typed in either window
// is part of the record. A window the user closed opens again with it.
TEST_F(Dialogs, TextShowsTheTextWindowAndWhatIsTypedThereIsStored) {
  AddDialog& add = open_add();
  add_view().type = "b";
  host.titled("Description")->text = "#title: Kept\n";
  host.titled("Text")->text = "typed free text\n";
  add.handle(AddDialog::text);
  EXPECT_EQ(host.titles(), (std::vector<std::string>{"Text", "Description"}));
  EXPECT_TRUE(host.calls.empty());  // nothing closed
  ASSERT_TRUE(ctx.state.main.first<state::obj_flag>());
  EXPECT_EQ(ui.focused(), ctx.state.main.first<state::obj_flag>()->win);
  add.handle(AddDialog::add);
  ASSERT_EQ(stored().size(), 1u);
  EXPECT_NE(stored()[0].find("Kept"), std::string::npos);
  EXPECT_NE(stored()[0].find(text_of(make_obj("typed free text\n"))), std::string::npos) << stored()[0];
  // Either window closed: Text opens both again, keeping what the other holds.
  host.titled("Description")->text = "#title: Second\n";
  destroy_obj(ctx);
  add.handle(AddDialog::text);
  EXPECT_EQ(host.titles(), (std::vector<std::string>{"Text", "Description"}));
  EXPECT_EQ(host.titled("Description")->text, "#title: Second\n");
  host.titled("Text")->text = "more\n";
  destroy_txt(ctx);
  add.handle(AddDialog::text);
  EXPECT_EQ(host.titles(), (std::vector<std::string>{"Text", "Description"}));
  EXPECT_EQ(host.titled("Text")->text, "more\n");
}

// The Text window closed by the user and opened again holds its text as
// typed, however often: no line end is added on the way.
TEST_F(Dialogs, TheTextWindowClosedAndOpenedAgainHoldsTheTextAsTyped) {
  AddDialog& add = open_add();
  add_view().type = "b";
  host.titled("Description")->text = "#title: T\n";
  for (const char* typed : {"alpha", "A first study of the two.", "two\nlines\n", "gap\n\n"}) {
    SCOPED_TRACE(typed);
    host.titled("Text")->text = typed;
    for (int i = 0; i < 3; ++i) {
      obj_closed(ctx, host.titled("Text")->text);  // the close box
      destroy_obj(ctx);
      add.handle(AddDialog::text);
      ASSERT_TRUE(host.titled("Text"));
      EXPECT_EQ(host.titled("Text")->text, typed);
    }
  }
  add.handle(AddDialog::ok);
  open_db(ctx);
  ASSERT_EQ(stored().size(), 1u);
  EXPECT_NE(stored()[0].find(text_of(make_obj("gap\n\n"))), std::string::npos) << stored()[0];
  // Browse shows a stored text as it is.
  close_db(ctx);
  mode("search");
  ASSERT_TRUE(templ_match(ctx, ui::winhandle{1}));
  kit.templates.back()->view.type = "b";
  kit.templates.back()->model.handle(TemplateDialog::ok);
  ASSERT_EQ(kit.browses.size(), 1u);
  ASSERT_TRUE(host.titled("Text"));
  EXPECT_EQ(host.titled("Text")->text, "gap\n\n");
}

// A settings file that does not read stops Search/Edit record at its
// opening with its error: no Template dialog is left over a database that
// is not open, and the task window gets its rectangle back.
TEST_F(Dialogs, TemplateOverSettingsThatDoNotReadClosesWithTheError) {
  open_db(ctx);
  add("b", {{"x", "yes"}});
  close_db(ctx);
  fs::write_text(tmp.file("t.cfg"), "has_dic(\"x\")\r\n");
  state::load_cfg(ctx.state);  // the database opened; then its .cfg edited by hand
  fs::write_text(tmp.file("t.cfg"), "has_dic(\"x\")\r\nnofact\r\n");
  mode("search");
  host.maximised = true;
  try {
    templ_match(ctx, ui::winhandle{1});
    FAIL() << "no error";
  } catch (const RunError& e) {
    EXPECT_EQ(e.code(), 1407);
    EXPECT_NE(e.detail().find("t.cfg:2"), std::string::npos) << e.detail();
  }
  EXPECT_EQ(kit.open_templates(), 0);
  ASSERT_EQ(kit.templates.size(), 1u);
  EXPECT_TRUE(kit.templates[0]->view.closed);
  EXPECT_TRUE(host.wins.empty());
  EXPECT_FALSE(host.maximised);
  EXPECT_FALSE(db.is_open(db_selector::bib));
  // Mended by hand (a blank line is no error), it opens.
  fs::write_text(tmp.file("t.cfg"), "has_dic(\"x\")\r\n\r\n  \r\n");
  ASSERT_TRUE(templ_match(ctx, ui::winhandle{1}));
  EXPECT_EQ(kit.open_templates(), 1);
  EXPECT_TRUE(db.is_open(db_selector::bib));
  EXPECT_TRUE(ctx.state.dbcfg.has<state::has_dic>());
}

TEST_F(Dialogs, AddCancelSavesTheTemplatesTheCloseBoxDoesNot) {
  entry_form({{"title", ""}});
  const std::string tml = tmp.file("t.tml");
  open_add().handle(AddDialog::close_box);
  EXPECT_FALSE(std::filesystem::exists(tml));
  EXPECT_FALSE(db.is_open(db_selector::bib));
  open_add().handle(AddDialog::cancel);
  ASSERT_TRUE(std::filesystem::exists(tml));
  state::tml_facts back;
  facts::consult_fact_file(back, tml);
  EXPECT_EQ(back.size(), 1u);
  EXPECT_EQ(text_of(*back.first<state::r_template>()), text_of(*ctx.state.tml.first<state::r_template>()));
  EXPECT_FALSE(db.is_open(db_selector::bib));
  open_db(ctx);
  EXPECT_EQ(stored().size(), 0u);
}

TEST_F(Dialogs, FormMenuSaveLoadAndSet) {
  ctx.state.screencfg.add(state::rect{"task", ui::winhandle{1}, {0, 0, 1004, 705}});
  entry_form({{"title", ""}});
  AddDialog& add = open_add();
  add.handle(AddDialog::form);
  EXPECT_EQ(add_view().menu_at, (ui::pnt{201, 71}));

  // Save: the record on screen, values emptied, is the whole file.
  const std::string form = tmp.file("f.tml");
  host.titled("Description")->text = "#author: A\n#year: 1999\n";
  add_view().type = "article";
  ui.answer_file(form);
  add.handle(AddDialog::save);
  const std::string saved = fs::read_text(form);
  EXPECT_EQ(saved, text_of(*ctx.state.tml.first<state::r_template>()));
  EXPECT_EQ(saved.find('\n'), std::string::npos);

  // Set changes the form; Load brings the saved one back.
  host.titled("Description")->text = "#other: x\n";
  add.handle(AddDialog::set);
  EXPECT_NE(text_of(*ctx.state.tml.first<state::r_template>()), saved);
  ui.answer_file(form);
  add.handle(AddDialog::load);
  EXPECT_EQ(text_of(*ctx.state.tml.first<state::r_template>()), saved);
  EXPECT_EQ(host.titled("Description")->text, "#author: \n#year: \n");

  // A file that does not parse changes nothing.
  fs::write_text(tmp.file("bad.tml"), "r_template(tmpl(\n");
  ui.answer_file(tmp.file("bad.tml"));
  EXPECT_THROW(add.handle(AddDialog::load), RunError);
  EXPECT_EQ(text_of(*ctx.state.tml.first<state::r_template>()), saved);

  // A ".tml" with a search template replaces the one in memory.
  save_templ(ctx.state);
  state::tml_facts file;
  set_record("x", {{"k", "v"}});
  file.add(state::template_{get_templ(ctx.state)});
  facts::save_fact_file(file, tmp.file("both.tml"));
  ui.answer_file(tmp.file("both.tml"));
  add.handle(AddDialog::load);
  ASSERT_EQ(ctx.state.tml.all<state::template_>().size(), 1u);
  EXPECT_EQ(text_of(ctx.state.tml.all<state::template_>()[0]), text_of(file.all<state::template_>()[0]));
  EXPECT_EQ(text_of(*ctx.state.tml.first<state::r_template>()), saved);  // none in the file: kept

  ui.answer_file("");  // Cancel
  add.handle(AddDialog::save);
  EXPECT_EQ(fs::read_text(form), saved);
}

TEST_F(Dialogs, SearchCycleTemplateBrowseTemplateKeepsTheDatabaseBalanced) {
  open_db(ctx);
  for (const char* x : {"no", "yes", "no", "yes"}) add("b", {{"x", x}});
  close_db(ctx);
  screen_rect({0, 0, 1000, 800});
  mode("search");
  ASSERT_TRUE(templ_match(ctx, ui::winhandle{1}));
  ASSERT_EQ(kit.templates.size(), 1u);
  auto& t1 = *kit.templates[0];
  EXPECT_TRUE(db.is_open(db_selector::bib));
  EXPECT_EQ(t1.view.moved, (ui::rct{20, 616, 980, 760}));
  EXPECT_EQ(host.titles(), (std::vector<std::string>{"Description"}));  // no object window
  EXPECT_EQ(obj_text(get_obj(ctx.state)), "");
  t1.view.type = "b";
  host.titled("Description")->text = "#x: yes\n";
  t1.model.handle(TemplateDialog::ok);
  EXPECT_TRUE(t1.view.closed);
  ASSERT_EQ(kit.browses.size(), 1u);
  auto& b = *kit.browses[0];
  EXPECT_TRUE(b.model.is_open());
  EXPECT_EQ(b.view.moved, (ui::rct{20, 616, 980, 760}));
  EXPECT_TRUE(db.is_open(db_selector::bib));
  EXPECT_EQ(host.titled("Description")->text, "#x: yes\n");
  b.model.handle(BrowseDialog::down);
  EXPECT_EQ(host.titles(), (std::vector<std::string>{"Text", "Description"}));
  b.model.handle(BrowseDialog::cancel);
  EXPECT_TRUE(b.view.closed);
  EXPECT_TRUE(host.wins.size() == 1u);  // the new Template dialog's editor
  ASSERT_EQ(kit.templates.size(), 2u);
  EXPECT_TRUE(db.is_open(db_selector::bib));
  EXPECT_EQ(kit.templates[1]->view.type, "b");
  EXPECT_EQ(host.titled("Description")->text, "#x: yes\n");
  kit.templates[1]->model.handle(TemplateDialog::close_box);
  EXPECT_FALSE(db.is_open(db_selector::bib));
  EXPECT_EQ(kit.open_templates(), 0);
  EXPECT_TRUE(host.wins.empty());
  EXPECT_FALSE(std::filesystem::exists(tmp.file("t.tml")));
}

TEST_F(Dialogs, TemplateWithoutMatchOpensItselfAgainAndCancelSavesTheTemplates) {
  open_db(ctx);
  add("b", {{"x", "no"}});
  close_db(ctx);
  mode("search");
  templ_match(ctx, ui::winhandle{1});
  kit.templates[0]->view.type = "b";
  host.titled("Description")->text = "#x: yes\n";
  ctx.state.currec.add(state::mark{"1"});
  kit.templates[0]->model.handle(TemplateDialog::ok);
  EXPECT_TRUE(kit.browses.empty());
  ASSERT_EQ(kit.templates.size(), 2u);
  EXPECT_EQ(kit.open_templates(), 1);
  EXPECT_TRUE(db.is_open(db_selector::bib));
  EXPECT_EQ(host.titled("Description")->text, "#x: yes\n");
  EXPECT_FALSE(ctx.state.currec.has<state::mark>());
  host.maximised = true;
  kit.templates[1]->model.handle(TemplateDialog::cancel);
  EXPECT_FALSE(db.is_open(db_selector::bib));
  EXPECT_FALSE(host.maximised);
  state::tml_facts back;
  facts::consult_fact_file(back, tmp.file("t.tml"));
  ASSERT_TRUE(back.first<state::template_>());
  EXPECT_EQ(text_of(*back.first<state::template_>()), text_of(*ctx.state.tml.first<state::template_>()));
}

// Search/Edit record maximises the task window; every way out of the
// Template dialog that leaves no Browse dialog open gives the window its
// rectangle back: no match, an empty database, Esc, the close box, an error.
TEST_F(Dialogs, EveryWayOutOfTheTemplateGivesTheTaskWindowItsRectangleBack) {
  mode("search");
  struct Case {
    const char* what;
    const char* stored;  // the record stored first, "" for none
    TemplateDialog::Event event;
    bool fails;
  };
  const std::vector<Case> cases = {
      {"an empty database", "", TemplateDialog::ok, false},
      {"Esc", "", TemplateDialog::cancel, false},
      {"the close box", "", TemplateDialog::close_box, false},
      {"no match", "no", TemplateDialog::ok, false},
      {"an error", "", TemplateDialog::ok, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (*c.stored) {
      open_db(ctx);
      add("b", {{"x", c.stored}});
      close_db(ctx);
    }
    host.maximised = true;
    ASSERT_TRUE(templ_match(ctx, ui::winhandle{1}));
    auto& t = *kit.templates.back();
    t.view.type = "b";
    host.titled("Description")->text = "#x: yes\n";
    kit.browse_fails = c.fails;
    if (c.fails) {
      host.titled("Description")->text = "#x: no\n";
      EXPECT_THROW(t.model.handle(c.event), RunError);
    } else {
      t.model.handle(c.event);
    }
    kit.browse_fails = false;
    EXPECT_FALSE(host.maximised);
    EXPECT_TRUE(kit.browses.empty());
    EXPECT_FALSE(t.model.is_open());
    // A search that found nothing shows the Template dialog again.
    const bool again = c.event == TemplateDialog::ok && !c.fails;
    EXPECT_EQ(kit.open_templates(), again ? 1 : 0);
    EXPECT_EQ(db.is_open(db_selector::bib), again);
    if (again) kit.templates.back()->model.handle(TemplateDialog::close_box);
  }
}

TEST_F(Dialogs, BrowseTextDictionaryAndEventsAfterClosing) {
  open_db(ctx);
  add("b", {{"x", "one"}});
  add("c", {{"x", "two"}});
  close_db(ctx);
  mode("search");
  templ_match(ctx, ui::winhandle{1});
  kit.templates[0]->model.handle(TemplateDialog::ok);  // the empty template matches all
  ASSERT_EQ(kit.browses.size(), 1u);
  auto& b = *kit.browses[0];
  EXPECT_EQ(host.titled("Description")->text, "#x: one\n");
  destroy_txt(ctx);  // the user closes both windows
  destroy_obj(ctx);
  b.model.handle(BrowseDialog::down);  // the controls only
  EXPECT_EQ(b.view.type, "c");
  EXPECT_TRUE(host.wins.empty());
  b.model.handle(BrowseDialog::text);
  EXPECT_EQ(host.titled("Description")->text, "#x: two\n");
  kit.picker = [&] {
    ctx.state.currec.add(state::value{"type", "d"});
    return true;
  };
  b.model.handle(BrowseDialog::dictionary);
  EXPECT_EQ(b.view.type, "d");
  b.model.handle(BrowseDialog::ok);
  EXPECT_FALSE(b.model.is_open());
  EXPECT_EQ(kit.open_templates(), 1);
  b.model.handle(BrowseDialog::up);  // ignored
  EXPECT_EQ(b.view.type, "d");
  EXPECT_EQ(kit.templates.size(), 2u);
}

// Update with nothing edited stores the record as it was, whatever its
// values hold.
TEST_F(Dialogs, BrowseUpdateWithoutEditsKeepsTheRecord) {
  open_db(ctx);
  const Fields tricky = {{"title", "Tags #foo: bar"}, {"note", "two\n#b: lines"}, {"source2", " pp. 1-10"}};
  const Ref r = add("b", tricky);
  close_db(ctx);
  mode("search");
  templ_match(ctx, ui::winhandle{1});
  kit.templates[0]->model.handle(TemplateDialog::ok);
  ASSERT_EQ(kit.browses.size(), 1u);
  kit.browses[0]->model.handle(BrowseDialog::update);
  read_value(ctx, r);
  EXPECT_EQ(values(), tricky);
  EXPECT_EQ(get_type(ctx.state), "b");
}

// No to "Delete current record ?" leaves the record on the screen as it was,
// edits and all; Update then stores it unchanged. Yes deletes it, and after
// the Browse dialog has closed every record reads as stored.
TEST_F(Dialogs, BrowseDeleteAnsweredNoKeepsTheRecordAndYesEndsWithTheDialog) {
  open_db(ctx);
  const Fields fields = {{"title", "Salt and sets"}, {"authors", "Smith, J."}, {"year", "1999"}};
  const Ref r = add("b", fields, "free text\n");
  const Ref other = add("b", {{"title", "Pepper"}});
  close_db(ctx);
  mode("search");
  templ_match(ctx, ui::winhandle{1});
  host.titled("Description")->text = "#title: salt*\n";
  kit.templates[0]->model.handle(TemplateDialog::ok);
  ASSERT_EQ(kit.browses.size(), 1u);
  auto& b = *kit.browses[0];
  const std::string shown = host.titled("Description")->text;
  EXPECT_EQ(shown, "#title: Salt and sets\n#authors: Smith, J.\n#year: 1999\n");
  for (int answer : {1, -1}) {  // No, and the box closed (Esc)
    if (answer >= 0) ui.answer_ask(answer);
    b.model.handle(BrowseDialog::del);
    EXPECT_EQ(ui.boxes().back().title, "Delete current record ?");
    EXPECT_EQ(ui.boxes().back().text, "Delete current record ?");
    EXPECT_EQ(host.titled("Description")->text, shown);
    EXPECT_EQ(host.titled("Text")->text, "free text\n");
    EXPECT_EQ(b.view.type, "b");
  }
  b.model.handle(BrowseDialog::update);
  read_value(ctx, r);
  EXPECT_EQ(values(), fields);
  EXPECT_EQ(obj_text(get_obj(ctx.state)), "free text\n");

  ui.answer_ask(0);  // Yes
  b.model.handle(BrowseDialog::del);
  EXPECT_EQ(b.view.type, "");
  EXPECT_EQ(host.titled("Description")->text, "");
  b.model.handle(BrowseDialog::cancel);
  kit.templates.back()->model.handle(TemplateDialog::cancel);
  ASSERT_FALSE(db.is_open(db_selector::bib));
  // The next command (a report, an export) reads the records as stored.
  open_db(ctx);
  EXPECT_EQ(stored().size(), 1u);
  read_value(ctx, other);
  EXPECT_EQ(values(), (Fields{{"title", "Pepper"}}));
}

TEST_F(Dialogs, MarkModeFailureClosesTheDatabase) {
  mode("mark");
  templ_match(ctx, ui::winhandle{1});  // an empty database: the search cannot start
  kit.templates[0]->model.handle(TemplateDialog::ok);
  EXPECT_FALSE(db.is_open(db_selector::bib));
  EXPECT_EQ(kit.open_templates(), 0);
}

TEST_F(Dialogs, CurrentFieldFollowsTheFocusAndDictionaryRefreshesTheTypeEdit) {
  AddDialog& add = open_add();
  add.handle(AddDialog::other_focus);
  EXPECT_FALSE(ctx.state.main.has<state::curr_field>());
  add.handle(AddDialog::type_focus);
  EXPECT_EQ(ctx.state.main.first<state::curr_field>()->value, "type");
  kit.picker = [&] {
    ctx.state.currec.add(state::value{"type", "chosen"});
    return true;
  };
  add.handle(AddDialog::dictionary);
  EXPECT_EQ(add_view().type, "chosen");
  EXPECT_TRUE(ctx.state.main.has<state::curr_field>());
  kit.picker = [] { return false; };  // Cancel: nothing shown, the field goes
  add_view().type = "typed";
  add.handle(AddDialog::dictionary);
  EXPECT_EQ(add_view().type, "typed");
  EXPECT_FALSE(ctx.state.main.has<state::curr_field>());
}

TEST_F(Dialogs, CreateObjOpensTheWindowOfTheObjectType) {
  struct Case {
    const char* type;
    const char* title;
    std::vector<std::string> calls;
  };
  for (const Case& c : std::vector<Case>{{"graphics", "Graphics", {"put_graph 1\n2\n"}},
                                         {"Graphics", "Text", {}},
                                         {"multimedia", "Graphics", {}},
                                         {"text", "Text", {}}}) {
    host.calls.clear();
    set_record("b", {}, "1\n2\n");
    create_obj(ctx, ui::winhandle{1}, c.type);
    auto f = ctx.state.main.first<state::obj_flag>();
    ASSERT_TRUE(f) << c.type;
    EXPECT_EQ(host.wins.at(f->win.id).title, c.title) << c.type;
    EXPECT_EQ(host.calls, c.calls) << c.type;
    destroy_obj(ctx);
    destroy_obj(ctx);  // the second does nothing
    EXPECT_FALSE(ctx.state.main.has<state::obj_flag>());
    EXPECT_TRUE(host.wins.empty()) << c.type;
  }
  // Without an object the graphics window plots what it has.
  host.calls.clear();
  ctx.state.currec.remove_all<state::obj>();
  create_obj(ctx, ui::winhandle{1}, "graphics");
  EXPECT_TRUE(host.calls.empty());
  // A second object window replaces the first in obj_flag only.
  create_obj(ctx, ui::winhandle{1}, "text");
  EXPECT_EQ(ctx.state.main.all<state::obj_flag>().size(), 1u);
  EXPECT_EQ(host.wins.size(), 2u);
}

}  // namespace
}  // namespace kq::test
