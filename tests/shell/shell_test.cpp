#include <gtest/gtest.h>

#include <set>

#include "fixture.h"
#include "kb/kb.h"
#include "lexicon/store.h"
#include "platform/facts/fact_table.h"
#include "records/display.h"
#include "records/records_state.h"
#include "shell/ids.h"
#include "shell/placement.h"
#include "state/record_services.h"
#include "kb/kb_facts.h"
#include "reactions/reactions_state.h"
#include "records/object_windows.h"
#include "records/records_state.h"
#include "state/state.h"

namespace kq::shell::test {
namespace {

using ui::HeadlessUi;

TEST_F(ShellTest, FirstStartPlacesTheWindowAndEndWritesOnlySettings) {
  fsys::remove(path("screen.cfg"));
  make();
  start();
  EXPECT_TRUE(errors().empty());
  EXPECT_TRUE(frame->checked.empty());
  EXPECT_EQ(frame->outer_rect(frame->task_window()), (rct{20, 35, 980, 525}));
  const auto& cfg = ctx().state.screencfg;
  auto rect_of = [&](const char* key) {
    return cfg.first<state::rect>([&](const state::rect& r) { return r.key == key; })->area;
  };
  EXPECT_EQ(rect_of("screen"), (rct{0, 0, 1000, 700}));
  EXPECT_EQ(rect_of("task"), (rct{0, 0, 960, 490}));
  EXPECT_EQ(rect_of("toolbar"), (rct{0, 0, 960, 28}));  // renewed after the move
  const std::string folder = dir.string() + "/";
  EXPECT_EQ(ctx().state.main.first<state::exe_dir>()->value, folder);
  EXPECT_EQ(ctx().state.main.first<state::work_dir>()->value, folder);
  EXPECT_EQ(lexicon::get_kb_name(ctx()).file_name, folder + "inf.kbo");
  EXPECT_TRUE(ctx().state.main.first<state::tmp_str1>().has_value());
  EXPECT_EQ(ui.message_text(), "");
  frame->destroy();
  EXPECT_EQ(read("screen.cfg"), "");
  EXPECT_TRUE(ctx().reactions.relations.size() == 0);
}

TEST_F(ShellTest, SettingsRoundTripThroughScreenCfg) {
  write("screen.cfg",
        "rect(\"editor\",~5,rct(1,2,3,4))\r\nremember_win_flag\r\nsend_packed_flag\r\n"
        "send_nullterminated_flag\r\n");
  make();
  start();
  EXPECT_EQ(frame->checked, (std::set<int>{id::remember_windows, id::packed, id::nullterminated}));
  menu(id::interrupts);
  menu(id::indexing);
  menu(id::indexing);  // twice: back as it was
  EXPECT_EQ(frame->checked,
            (std::set<int>{id::remember_windows, id::packed, id::nullterminated, id::interrupts}));
  menu(id::unpacked);
  EXPECT_EQ(frame->checked, (std::set<int>{id::remember_windows, id::interrupts, id::unpacked}));
  frame->destroy();
  EXPECT_EQ(read("screen.cfg"),
            "rect(\"editor\",~5,rct(1,2,3,4))\r\nremember_win_flag\r\nsend_unpacked_flag\r\n"
            "interr_flag\r\n");
}

// A settings file that does not read: named in the error box with its
// line, set aside as NAME.bad, and the start goes on with the defaults
// (toolbar, help line and message window placed, dictionary and knowledge
// base open, menus working); "screen.cfg" is written anew at exit.
struct DamagedStartFile {
  const char* name;
  const char* file;
  std::string bytes;
  const char* line;  // "FILE:LINE" in the box
};

void PrintTo(const DamagedStartFile& c, std::ostream* os) { *os << c.name; }

class DamagedStartFileTest : public ShellTest,
                             public ::testing::WithParamInterface<DamagedStartFile> {};

std::string random_bytes() {
  std::string b;
  unsigned x = 12345;
  for (int i = 0; i < 600; ++i) {
    x = x * 1103515245u + 12345u;
    b += static_cast<char>(x >> 16);
  }
  return b;
}

INSTANTIATE_TEST_SUITE_P(
    Files, DamagedStartFileTest,
    ::testing::Values(
        DamagedStartFile{"screen_typo", "screen.cfg", "remember_win_flag\r\nnot a fact(\r\n",
                         "screen.cfg:2"},
        DamagedStartFile{"screen_cut", "screen.cfg",
                         "interr_flag\r\nrect(\"editor\",~5,rct(1,2,3", "screen.cfg:2"},
        DamagedStartFile{"screen_random", "screen.cfg", random_bytes(), "screen.cfg:1"},
        DamagedStartFile{"import_typo", "import.cfg",
                         "html_symb(\"&amp;\",\"&\")\r\nhtml_symb(&lt;,\"<\")\r\n",
                         "import.cfg:2"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_P(DamagedStartFileTest, IsSetAsideAndTheStartGoesOn) {
  const DamagedStartFile& c = GetParam();
  const bool screen = std::string(c.file) == "screen.cfg";
  if (!screen) write("screen.cfg", "interr_flag\r\n");
  write(c.file, c.bytes);
  make();
  start();
  ASSERT_EQ(errors().size(), 1u);
  EXPECT_NE(errors()[0].find(std::string("(") + c.line + ")"), std::string::npos) << errors()[0];
  EXPECT_NE(errors()[0].find(std::string("set aside as ") + c.file + ".bad"), std::string::npos)
      << errors()[0];
  EXPECT_EQ(read(std::string(c.file) + ".bad"), c.bytes);
  EXPECT_FALSE(fsys::exists(path(c.file)));

  // Every later step of the start was done.
  EXPECT_TRUE(ctx().state.main.has<state::exe_dir>());
  EXPECT_TRUE(ctx().db->is_open(db_selector::kb));
  EXPECT_TRUE(ctx().db->is_open(db_selector::cdba));
  for (const char* key : {"screen", "task", "toolbar", "help"}) {
    EXPECT_TRUE(ctx().state.screencfg.first<state::rect>(
        [&](const state::rect& r) { return r.key == key; }))
        << key;
  }
  if (!screen) {
    EXPECT_EQ(frame->checked, (std::set<int>{id::interrupts}));
  }
  EXPECT_EQ(menu(id::dialogue), Outcome::consumed);
  EXPECT_EQ(bar->opened, 1);
  const auto place = calc_comm_rect(ctx().state.screencfg, shell->geometry(frame->task_window()));
  ASSERT_TRUE(place);
  EXPECT_GE(place->top, 0);

  frame->destroy();
  EXPECT_TRUE(fsys::exists(path("screen.cfg")));
  // The settings of this run, and a file the next start reads.
  const std::string written = read("screen.cfg");
  EXPECT_EQ(written.find("interr_flag") != std::string::npos, !screen) << written;
  state::screencfg_facts again;
  EXPECT_NO_THROW(facts::consult_fact_text(again, written, "screen.cfg"));
}

TEST_F(ShellTest, MissingSemanticsIsAnErrorAfterTheStoresOpened) {
  fsys::remove(path("sem.kbo"));
  write("script/lesson.scp", "");
  make();
  start();
  ASSERT_EQ(errors().size(), 1u);
  EXPECT_NE(errors()[0].find("sem.kbo"), std::string::npos);
  EXPECT_TRUE(ctx().db->is_open(db_selector::kb));
}

TEST_F(ShellTest, SimplifiedStartSwitchesKnowledgeBaseAndWorkFolder) {
  fsys::create_directories(dir / "demo");
  write("demo/lesson.scp", "Tom is a boy.");
  write("screen.cfg", "simpl_start(\"" + path("demo/lesson.scp") + "\")\r\n");
  make();
  start();
  const std::string demo = dir.string() + "/demo/";
  EXPECT_EQ(frame->checked, (std::set<int>{id::simplified_start}));
  EXPECT_EQ(lexicon::get_kb_name(ctx()).file_name, demo + "inf.kbo");
  EXPECT_TRUE(fsys::exists(demo + "inf.kbo"));
  EXPECT_EQ(ctx().state.main.first<state::work_dir>()->value, demo);
  EXPECT_EQ(fs::current_folder(), demo);
  EXPECT_EQ(ui.message_text(), " Use File\\Dialogue to start.");
  // File > Dialogue opens the bar with the script and presses GO; Notebook
  // only opens it.
  menu(id::notebook);
  EXPECT_EQ(bar->opened, 1);
  EXPECT_EQ(bar->pressed, 0);
  menu(id::dialogue);
  EXPECT_EQ(bar->pressed, 1);
  auto comm = ctx().state.main.first<state::comm_flag>();
  ASSERT_TRUE(comm);
  EXPECT_EQ(frame->editor(comm->win)->text(), "Tom is a boy.");
  frame->destroy();
  EXPECT_TRUE(fsys::exists(path("screen.cfg")));
  EXPECT_FALSE(fsys::exists(demo + "screen.cfg"));
}

// The knowledge base of a simplified start that does not open: the error
// box says which file it is and what is wrong with it.
TEST_F(ShellTest, SimplifiedStartNamesAKnowledgeBaseThatDoesNotOpen) {
  fsys::create_directories(dir / "demo/inf.kbo/x");
  write("demo/lesson.scp", "Tom is a boy.");
  write("screen.cfg", "simpl_start(\"" + path("demo/lesson.scp") + "\")\r\n");
  make();
  start();
  ASSERT_EQ(errors().size(), 1u);
  EXPECT_EQ(errors()[0], "The knowledge base " + dir.string() +
                             "/demo/inf.kbo is a folder, not a file: the program cannot start. "
                             "Move the folder away.");
  EXPECT_FALSE(ctx().db->is_open(db_selector::kb));
  frame->destroy();
}

TEST_F(ShellTest, ShutDownStepsRunEachUnderItsOwnTrap) {
  make();
  start();
  // The templates cannot be written: their folder does not exist.
  ctx().state.main.add(state::db_name{path("gone/books.dba")});
  ctx().state.screencfg.add(state::interr_flag{});
  frame->destroy();
  EXPECT_EQ(errors().size(), 1u);
  EXPECT_EQ(read("screen.cfg"), "indexing_flag\r\ninterr_flag\r\n");
  EXPECT_FALSE(ctx().db->is_open(db_selector::kb));
}

TEST_F(ShellTest, DispatchTriesTheNextCaseOnFailure) {
  make();
  start();
  n.templ_ok = false;
  EXPECT_EQ(menu(id::export_records), Outcome::consumed);
  EXPECT_EQ(ui.sounds().size(), 1u);  // the second case's beep
  EXPECT_EQ(ctx().state.main.first<state::w_mode>()->value, "export");
  n.templ_ok = true;
  EXPECT_EQ(menu(id::mark_selected), Outcome::consumed);
  EXPECT_EQ(ui.sounds().size(), 1u);
  EXPECT_EQ(menu(id::local), Outcome::not_handled);
  EXPECT_EQ(menu(id::ed_undo), Outcome::not_handled);
  // Simplified start: off when set, else a script is asked for.
  ui.answer_file("");
  EXPECT_EQ(menu(id::simplified_start), Outcome::consumed);
  EXPECT_FALSE(ctx().state.screencfg.has<state::simpl_start>());
  ui.answer_file(path("a.scp"));
  menu(id::simplified_start);
  EXPECT_EQ(ctx().state.screencfg.first<state::simpl_start>()->script, path("a.scp"));
  EXPECT_TRUE(frame->checked.count(id::simplified_start));
  menu(id::simplified_start);
  EXPECT_FALSE(ctx().state.screencfg.has<state::simpl_start>());
  EXPECT_FALSE(frame->checked.count(id::simplified_start));
  EXPECT_EQ(ui.file_dialogs().size(), 2u);
}

TEST_F(ShellTest, OpenDatabaseSetsFolderNameAndTitle) {
  make();
  start();
  ui.answer_file("");
  menu(id::open_database);
  EXPECT_TRUE(n.calls.empty());
  ui.answer_file(path("data/books.dba"));
  menu(id::open_database);
  EXPECT_EQ(n.calls, (std::vector<std::string>{"open_db", "close_db"}));
  EXPECT_EQ(ctx().state.main.first<state::work_dir>()->value, dir.string() + "/data/");
  EXPECT_EQ(ctx().state.main.first<state::db_name>()->value, path("data/books.dba"));
  EXPECT_EQ(frame->title, "WinKQ " + path("data/books.dba"));
  EXPECT_EQ(ui.file_dialogs().back().title, "Open database");
  // Save database as copies the file; the database in use stays.
  fsys::create_directories(dir / "data");
  write("data/books.dba", "bytes");
  ui.answer_file(path("copy.dba"));
  menu(id::save_database_as);
  EXPECT_EQ(read("copy.dba"), "bytes");
  EXPECT_EQ(ctx().state.main.first<state::db_name>()->value, path("data/books.dba"));
  // A database whose .cfg does not read is the one in use all the same:
  // the title names it, and the error names the line.
  write("data/lent.cfg", "listsep(\";\")\r\n\r\nnofact\r\n");
  ui.answer_file(path("data/lent.dba"));
  const std::size_t before = errors().size();
  menu(id::open_database);
  ASSERT_EQ(errors().size(), before + 1);
  EXPECT_NE(errors().back().find("lent.cfg:3"), std::string::npos) << errors().back();
  EXPECT_EQ(ctx().state.main.first<state::db_name>()->value, path("data/lent.dba"));
  EXPECT_EQ(frame->title, "WinKQ " + path("data/lent.dba"));
}

// The record database's file dialogs add ".dba" to a name typed without an
// extension (also under a folder with a dot in its name); Open database
// only when no file of the name as typed exists. The message window names
// the database in full, on a line of its own: "made" for a file made,
// "opened" for one that was there.
TEST_F(ShellTest, DatabaseNamesGetDbaAndTheMessageNamesTheDatabase) {
  make();
  start();
  fsys::create_directories(dir / "my.dir");
  fsys::create_directories(dir / "data");
  fsys::create_directories(dir / "folder");
  write("books", "a database made by hand");
  write("lib.dba", "a database");
  write("data/old.db", "a database");
  write("empty", "");
  struct Case {
    int item;
    const char* typed;
    const char* file;
    const char* said;
  };
  const std::vector<Case> cases = {
      {id::open_database, "books", "books", " was opened."},
      {id::open_database, "lib", "lib.dba", " was opened."},
      {id::open_database, "fresh", "fresh.dba", " was made."},
      {id::open_database, "folder", "folder.dba", " was made."},
      {id::open_database, "empty", "empty", " was made."},  // an empty file is made a database
      {id::open_database, "data/old.db", "data/old.db", " was opened."},
      {id::new_database, "books", "books.dba", " was made."},
      {id::new_database, "my.dir/lib", "my.dir/lib.dba", " was made."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    ui.message_append("Accepted.");
    ui.answer_file(path(c.typed));
    menu(c.item);
    EXPECT_EQ(ctx().state.main.first<state::db_name>()->value, path(c.file));
    EXPECT_EQ(frame->title, "WinKQ " + path(c.file));
    const std::string text = ui.message_text();
    const std::string line = "Accepted.\nThe record database " + path(c.file) + c.said + "\n";
    EXPECT_EQ(text.substr(text.size() - std::min(text.size(), line.size())), line);
  }
  write("my.dir/lib.dba", "bytes");  // the database in use
  ui.answer_file(path("copy"));
  menu(id::save_database_as);
  EXPECT_EQ(read("copy.dba"), "bytes");
}

TEST_F(ShellTest, EraseKnowledgeBaseOnlyOnOk) {
  make();
  start();
  bar->attach(shell.get());
  core->go("John likes Mary. ");
  auto count = [&] {
    auto t = kb::tree_handle(ctx(), "chains");
    std::size_t n = 0;
    kb::all_keys(ctx(), *t, [&](const std::string&, Ref) { ++n; return false; });
    return n;
  };
  ASSERT_GT(count(), 0u);
  menu(id::erase_kb);  // no answer: the box is closed
  EXPECT_GT(count(), 0u);
  ASSERT_EQ(ui.boxes().back().kind, HeadlessUi::BoxKind::ask);
  EXPECT_EQ(ui.boxes().back().title, "Warning");
  EXPECT_EQ(ui.boxes().back().text, "Erase " + dir.string() + "/inf.kbo?");
  ui.answer_ask(0);
  menu(id::erase_kb);
  EXPECT_EQ(count(), 0u);
  ui.message_clear();
  core->go("does John like Mary? John likes Mary. does John like Mary? ");
  EXPECT_EQ(ui.message_text(), "\n No.\nAccepted.\n Yes.\nSet cursor in front of the sentence.");
}

TEST_F(ShellTest, ImportReadsEveryFileInOrderAndAlwaysCleansUp) {
  make();
  start();
  for (const char* f : {"a.txt", "b.txt", "c.txt"}) write(f, std::string(f) + "\n");
  ui.answer_files({path("a.txt"), path("b.txt"), path("c.txt")});
  EXPECT_EQ(menu(id::import), Outcome::consumed);
  EXPECT_EQ(n.calls, (std::vector<std::string>{"open_db", "imp_data a.txt", "imp_data b.txt",
                                                "imp_data c.txt", "close_db"}));
  EXPECT_EQ(n.w_modes, (std::vector<std::string>{"import", "import", "import"}));
  EXPECT_EQ(read("kq.log"), "a.txt\r\nb.txt\r\nc.txt\r\n");
  EXPECT_FALSE(ctx().state.main.has<state::w_mode>());
  EXPECT_EQ(ctx().state.main.count<state::f_names>(), 3u);
  EXPECT_TRUE(frame->disabled.empty());

  // A file that cannot be read, and a folder: each skipped with its message,
  // the others imported, the count at the end.
  n.calls.clear();
  ui.message_clear();
  fsys::create_directory(dir / "sub");
  ui.answer_files({path("a.txt"), path("missing.txt"), path("sub"), path("c.txt")});
  menu(id::import);
  EXPECT_EQ(n.calls, (std::vector<std::string>{"open_db", "imp_data a.txt", "imp_data c.txt", "close_db"}));
  EXPECT_TRUE(errors().empty());
  const std::string m = ui.message_text();
  EXPECT_NE(m.find("Cannot read " + path("missing.txt") + ": "), std::string::npos) << m;
  EXPECT_NE(m.find("Cannot read " + path("sub") + ": a folder, not a file; the file is skipped."),
            std::string::npos) << m;
  EXPECT_NE(m.find("Import: 2 records stored.\n"), std::string::npos) << m;
  EXPECT_NE(m.find("2 files of 4 could not be read."), std::string::npos) << m;
  EXPECT_NE(read("kq.log").find("missing.txt(0): "), std::string::npos);
  EXPECT_FALSE(ctx().state.main.has<state::w_mode>());
  EXPECT_TRUE(frame->disabled.empty());
  EXPECT_FALSE(shell->import_running());

  // No record database: only the second case.
  n.calls.clear();
  n.db_ok = false;
  ui.answer_file(path("a.txt"));
  menu(id::import);
  EXPECT_EQ(n.calls, (std::vector<std::string>{"open_db", "close_db"}));
}

TEST_F(ShellTest, RecordItemsAreDisabledWhileAnImportRuns) {
  make();
  start();
  write("a.txt", "x\n");
  ui.answer_file(path("a.txt"));
  // The event pump of the import runs a second command meanwhile.
  Outcome during = Outcome::consumed;
  std::set<int> disabled;
  ui.post([&] {
    during = menu(id::open_database);
    disabled = frame->disabled;
  });
  menu(id::import);
  EXPECT_EQ(during, Outcome::not_handled);
  EXPECT_TRUE(disabled.count(id::open_database));
  EXPECT_TRUE(frame->disabled.empty());
}

TEST_F(ShellTest, ThesaurusAndListSeparator) {
  make();
  start();
  ui.answer_file(path("my.thr"));
  menu(id::thesaurus);
  EXPECT_EQ(ui.file_dialogs().back().title, dir.string() + "/f_syn.thr");
  EXPECT_EQ(ctx().state.main.first<state::pnthr_name>()->value, path("my.thr"));
  ui.answer_input(",");
  menu(id::list_separator);
  EXPECT_EQ(ui.boxes().back().initial, ";");
  EXPECT_EQ(ctx().state.dbcfg.first<state::listsep>()->sep, ",");
  EXPECT_NE(read("kq.dba.cfg").find("listsep(\",\")"), std::string::npos);
  ui.answer_input("");
  menu(id::list_separator);
  EXPECT_EQ(errors().size(), 1u);
  EXPECT_EQ(ctx().state.dbcfg.first<state::listsep>()->sep, ",");
}

// Lines added by hand to the ".cfg" of the database in use stay when the
// list separator is written.
TEST_F(ShellTest, ListSeparatorKeepsTheLinesAddedByHand) {
  make();
  start();
  ui.answer_file(path("books.dba"));
  menu(id::open_database);
  write("books.cfg", "repfield(\"authors\")\r\nrepfield(\"title\")\r\n");
  ui.answer_input(",");
  menu(id::list_separator);
  EXPECT_EQ(read("books.cfg"), "repfield(\"authors\")\r\nrepfield(\"title\")\r\nlistsep(\",\")\r\n");
  EXPECT_EQ(ctx().state.dbcfg.count<state::repfield>(), 2u);
}

TEST_F(ShellTest, HelpContentsShowsTheFileOrSaysItIsMissing) {
  fsys::remove(path("vormak.hlp"));
  make();
  start();
  menu(id::contents);
  ASSERT_EQ(errors().size(), 1u);
  EXPECT_EQ(errors()[0], "Help file not found: " + path("vormak.hlp"));
  write("vormak.hlp", "<html></html>");
  shell->accelerator("Ctrl+F1", {});
  EXPECT_EQ(frame->help_shown, (std::vector<std::string>{path("vormak.hlp")}));
  EXPECT_EQ(shell->accelerator("F1", {}), Outcome::not_handled);
}

// ---- Editor windows --------------------------------------------------------------

TEST_F(ShellTest, ReportShownInAnEditorWindow) {
  make();
  start();
  menu(id::table_format);
  EXPECT_EQ(n.calls.back(), "rep_gen 4");
  const winhandle w = frame->last_editor();
  ASSERT_NE(frame->editor(w), nullptr);
  EXPECT_EQ(frame->editor(w)->text(), "report 4");
  EXPECT_EQ(frame->editors().at(w.id).params.title, "Description");
}

TEST_F(ShellTest, RecordWindowsOfTheRecordDatabase) {
  make();
  start();
  Context& c = ctx();
  ASSERT_NE(c.records.host, nullptr);
  c.state.currec.add(state::value{"title", "T"});
  records::create_txt(c, frame->task_window());
  auto txt = c.state.main.first<state::txt_flag>();
  ASSERT_TRUE(txt);
  EXPECT_EQ(frame->editors().at(txt->win.id).params.title, "Description");
  EXPECT_EQ(frame->editor(txt->win)->text(), "#title: T\n");
  EXPECT_TRUE(c.state.currec.all<state::value>().empty());  // taken into the window
  // Closed by the user: its fields go back into the record.
  frame->editor(txt->win)->replace_all("#title: U\n");
  frame->destroy_editor(txt->win);
  EXPECT_FALSE(c.state.main.has<state::txt_flag>());
  ASSERT_EQ(c.state.currec.all<state::value>().size(), 1u);
  EXPECT_EQ(c.state.currec.all<state::value>()[0].text, "U");
  // Closed by the record database: the fields go with the window.
  records::create_txt(c, frame->task_window());
  records::destroy_txt(c);
  EXPECT_TRUE(c.state.currec.all<state::value>().empty());
  EXPECT_TRUE(frame->editors().empty() || !frame->editors().count(txt->win.id));
  records::create_obj(c, frame->task_window(), "text");
  auto obj = c.state.main.first<state::obj_flag>();
  ASSERT_TRUE(obj);
  EXPECT_EQ(frame->editors().at(obj->win.id).params.title, "Text");
  records::destroy_obj(c);
  EXPECT_FALSE(frame->editors().count(obj->win.id));
}

TEST_F(ShellTest, EditorFileCommands) {
  make();
  start();
  menu(id::editor);
  const winhandle w = frame->last_editor();
  auto* ed = static_cast<HeadlessEditor*>(frame->editor(w));
  ASSERT_NE(ed, nullptr);
  EXPECT_EQ(frame->editors().at(w.id).params.title, "Editor");
  EXPECT_FALSE(ctx().state.main.has<state::txt_flag>());
  auto fname = [&]() -> std::string {
    auto f = ctx().state.main.first<state::edit_fname>();
    return f ? f->name : "";
  };
  auto eh = [&](int id) { return shell->win_editor_eh(w, EditorEvent{EditorEvent::menu, id}); };

  write("in.txt", std::string("caf\xe9\r\nline\n", 11));
  ui.answer_file(path("in.txt"));
  eh(id::ed_open);
  EXPECT_EQ(ed->text(), std::string("caf\xe9\r\nline\n", 11));  // bytes as stored
  EXPECT_EQ(fname(), path("in.txt"));
  EXPECT_EQ(ui.file_dialogs().back().text, "*.txt");
  ed->replace_all("changed");
  eh(id::ed_save);  // no dialog: the file of the window
  EXPECT_EQ(read("in.txt"), "changed");
  EXPECT_FALSE(ed->modified);

  // An unreadable file: the error box; name and text unchanged.
  ui.answer_file(path("missing.txt"));
  eh(id::ed_open);
  EXPECT_EQ(errors().size(), 1u);
  EXPECT_EQ(fname(), path("in.txt"));
  EXPECT_EQ(ed->text(), "changed");

  // Save As asks for the file and the conversion.
  ui.answer_file(path("out.txt"));
  eh(id::ed_save_as);
  EXPECT_EQ(read("out.txt"), "changed");
  EXPECT_EQ(fname(), path("out.txt"));
  EXPECT_EQ(ui.boxes().back().title, "Text conversion");

  // A file that cannot be written: the error box; the name stays.
  ui.answer_file(path("gone/out.txt"));
  eh(id::ed_save_as);
  EXPECT_EQ(errors().size(), 2u);
  EXPECT_EQ(fname(), path("out.txt"));

  ui.answer_file(path("new.txt"));
  eh(id::ed_new);
  EXPECT_EQ(ed->text(), "");
  EXPECT_EQ(fname(), path("new.txt"));
  EXPECT_FALSE(fsys::exists(path("new.txt")));

  // Commands the editor lacks go to the task window.
  EXPECT_EQ(eh(id::about), Outcome::passed_on);
  EXPECT_EQ(frame->about_boxes, 1);
  EXPECT_EQ(eh(id::ed_help), Outcome::passed_on);
  EXPECT_EQ(eh(9070), Outcome::not_handled);
  eh(id::ed_undo);
  eh(id::ed_replace);
  EXPECT_EQ(ed->ops, (std::vector<EditorControl::Op>{EditorControl::Op::undo,
                                                     EditorControl::Op::replace}));
  // Exit closes it and remembers its rectangle under "editor".
  ctx().state.screencfg.remove_all<state::rect>();
  const rct before = frame->editors().at(w.id).outer;
  ctx().state.screencfg.add(state::rect{"editor", w, {}});
  eh(id::ed_exit);
  EXPECT_TRUE(frame->editors().empty());
  EXPECT_FALSE(ctx().state.main.has<state::edit_fname>());
  auto r = ctx().state.screencfg.first<state::rect>();
  ASSERT_TRUE(r);
  EXPECT_EQ(r->key, "editor");
  EXPECT_EQ(r->area, convert(FrameMetrics{}, before));
}

TEST_F(ShellTest, CommandBarWindowsAndTheirFacts) {
  make();
  start();
  menu(id::notebook);
  auto comm = ctx().state.main.first<state::comm_flag>();
  auto txt = ctx().state.main.first<state::txt_flag>();
  ASSERT_TRUE(comm && txt);
  EXPECT_EQ(shell->det_mask(comm->win), "*.scp");
  EXPECT_EQ(shell->det_mask(txt->win), "*.txt");
  EXPECT_EQ(ctx().reactions.editors.count(txt->win), 1u);
  EXPECT_TRUE(ctx().state.screencfg.first<state::commrect>(
      [](const state::commrect& r) { return r.key == "command"; }));
  // An answer written to the answer text window lands in its editor.
  ctx().reactions.editors[txt->win]->append("answer");
  EXPECT_EQ(frame->editor(txt->win)->text(), "answer");
  frame->destroy_editor(txt->win);
  EXPECT_FALSE(ctx().state.main.has<state::txt_flag>());
  EXPECT_EQ(ctx().reactions.editors.count(txt->win), 0u);
}

TEST_F(ShellTest, FieldDictionaryKeyCopiesTheFieldValue) {
  make();
  start();
  menu(id::editor);
  const winhandle w = frame->last_editor();
  auto* ed = static_cast<HeadlessEditor*>(frame->editor(w));
  ed->replace_all("#author: Smith\n");
  ed->caret_pos = 3;
  auto key = [&](const char* k) {
    return shell->win_editor_eh(w, EditorEvent{EditorEvent::keystroke, 0, k});
  };
  // The stand-in Dictionary dialog fails: not handled, curr_field set.
  EXPECT_EQ(key("Ctrl+F8"), Outcome::not_handled);
  EXPECT_EQ(ctx().state.main.first<state::curr_field>()->value, "author");
  EXPECT_EQ(key("Shift+Ins"), Outcome::consumed);
  EXPECT_EQ(key("Ctrl+A"), Outcome::not_handled);
}

}  // namespace
}  // namespace kq::shell::test

namespace kq::shell::test {
namespace {

// The program's record windows under the record display: the graphics
// window replaces the object-text editor, the record-text editor's text is
// what the record database reads.
TEST_F(ShellTest, RecordWindowsOpenTheGraphicsWindowInPlaceOfTheObjectEditor) {
  make();
  start();
  menu(id::notebook);
  // The object-text editor (the headless command bar opens none).
  ASSERT_TRUE(shell->win_objeditor_Create(frame->task_window()));
  auto obj = ctx().state.main.first<state::obj_flag>();
  auto txt = ctx().state.main.first<state::txt_flag>();
  ASSERT_TRUE(obj && txt);
  ASSERT_NE(frame->editor(obj->win), nullptr);
  frame->editor(txt->win)->replace_all("#author: Smith\n");
  EXPECT_EQ(records::txt_window_text(ctx()), "#author: Smith\n");

  // The graphics window at a remembered place (the headless frame's bars
  // are not windows of the Ui).
  ctx().state.screencfg.add(state::remember_win_flag{});
  ctx().state.screencfg.add(state::rect{"graphics", winhandle{}, rct{10, 10, 310, 210}});
  records::draw_obj(ctx(), "v", 2.0, 0);
  records::draw_obj(ctx(), "v", 4.0, 0);
  EXPECT_EQ(frame->editor(obj->win), nullptr) << "the object-text editor is closed";
  auto graph = ctx().state.main.first<state::obj_flag>();
  ASSERT_TRUE(graph);
  EXPECT_EQ(ui.title(graph->win), "Graphics");
  ASSERT_NE(ui.recording(graph->win), nullptr);
  EXPECT_FALSE(ui.recording(graph->win)->log().empty()) << "the plot is drawn";
  EXPECT_EQ(ctx().state.main.all<state::obj_flag>().size(), 1u);

  records::destroy_obj(ctx());
  EXPECT_FALSE(ctx().state.main.has<state::obj_flag>());
  EXPECT_EQ(ui.recording(graph->win), nullptr) << "the graphics window is closed";
  records::destroy_txt(ctx());
  EXPECT_EQ(frame->editor(txt->win), nullptr);
  EXPECT_EQ(records::txt_window_text(ctx()), std::nullopt);
}

}  // namespace
}  // namespace kq::shell::test
