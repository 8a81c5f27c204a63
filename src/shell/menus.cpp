/*
 * Holds the menus, toolbar and shortcuts as tables, and the small functions that the task menu's
 * rows point to. A command goes from its row to one of these functions, which calls the Shell or
 * its neighbours and reports success as a bool. A false result hands the command to the row's next
 * case, so the order of cases within a row matters. The tables are built on the first call and the
 * same object is returned afterwards, so references to them stay valid.
 */
#include "shell/menus.h"

#include "shell/ids.h"
#include "shell/shell.h"
#include "state/settings.h"
#include "state/windows.h"
#include "state/state.h"

namespace kq::shell {

namespace {

using R = MenuRow;
constexpr auto P = MenuRow::popup;
constexpr auto I = MenuRow::item;
constexpr auto S = MenuRow::separator;

winhandle task(Shell& s) { return s.frame().task_window(); }
Context& cx(Shell& s) { return s.ctx(); }

// Removing before adding leaves exactly one w_mode record, whatever mode ran last. The callers set
// it before templ_match.
void replace_w_mode(Shell& s, const char* mode) {
  cx(s).state.main.remove_all<state::w_mode>();
  cx(s).state.main.add(state::w_mode{mode});
}
// Puts up the wait cursor for the task window; unwait takes it down. A case that returns false
// after wait leaves the cursor to the case that follows it, as mark1 does with beep_and_reset.
void wait(Shell& s) { state::set_wait_cursor(*cx(s).ui, cx(s).state.main, task(s)); }
void unwait(Shell& s) { state::reset_cursor(*cx(s).ui, task(s)); }

// A MenuCase is a plain function pointer and can carry no argument, so the number is a template
// parameter: misc<6> and misc<1> are two separate functions with the same body. The templates
// below work the same way.
template <int N>
bool misc(Shell& s) { return s.neighbours().misc(cx(s), N); }
template <int N>
bool process(Shell& s) { return s.neighbours().process(cx(s), N); }
template <int N>
bool rep_gen(Shell& s) {
  // The lambda holds s by reference, so it must not outlive this call. CoreNeighbours::rep_gen
  // calls it before returning, and only when there is report text to show.
  return s.neighbours().rep_gen(cx(s), task(s), N, [&](winhandle parent, const std::string& text) {
    return s.win_editor_Create(parent, text);
  });
}
// In the toggle rows this case stands first and toggle_on second, so toggle_on is reached only
// when toggle_off returns false. Swapping the two would change which direction is tried first.
template <int Id>
bool toggle_off(Shell& s) { return s.toggle_off(Id); }
template <int Id>
bool toggle_on(Shell& s) { return s.toggle_on(Id); }
template <int Id>
bool send(Shell& s) { return s.send_strings(Id); }

// run_simplstart gives no result, so the case reports success itself; a false here would count as
// a failed command. The other cases that end in a bare true do the same.
bool dialogue(Shell& s) { s.run_simplstart(task(s)); return true; }
bool new_db(Shell& s) { return s.new_or_open_database(true); }
bool open_db(Shell& s) { return s.new_or_open_database(false); }
bool save_as(Shell& s) { return s.save_database_as(); }
bool connect(Shell& s) { return s.neighbours().dlg_connect_Create(cx(s), task(s)); }
bool disconnect(Shell& s) { return s.neighbours().inetmsg_close(cx(s)); }
bool exit(Shell& s) { s.frame().destroy(); return true; }
bool add_record(Shell& s) { return s.neighbours().add_db(cx(s), task(s)); }
bool search_edit(Shell& s) { return s.search_edit(); }
bool notebook(Shell& s) { s.run_notebook(task(s)); return true; }
bool erase_kb(Shell& s) { return s.erase_kb(); }
bool thesaurus(Shell& s) { return s.choose_thesaurus(); }
bool import1(Shell& s) { return s.import_files(); }
// Runs only after import1 has returned false, and ends the command with true.
bool import2(Shell& s) { s.import_cleanup(); return true; }
bool export1(Shell& s) {
  replace_w_mode(s, "export");
  // A false result leaves the rest to beep_and_reset, the second case of the Export row.
  if (!s.neighbours().templ_match(cx(s), task(s))) return false;
  unwait(s);
  return true;
}
// The fallback of Export and of marking selected records: it beeps and takes down the wait cursor
// that a failed first case may have left. Returning true ends the command there.
bool beep_and_reset(Shell& s) { cx(s).ui->beep(); unwait(s); return true; }
bool editor(Shell& s) { return s.separate_editor(); }
bool mark1(Shell& s) {
  wait(s);
  replace_w_mode(s, "mark");
  if (!s.neighbours().templ_match(cx(s), task(s))) return false;
  unwait(s);
  return true;
}
bool mark_all(Shell& s) {
  wait(s);
  if (!s.neighbours().set_selection(cx(s))) return false;
  unwait(s);
  return true;
}
bool unmark_all(Shell& s) { return s.neighbours().clear_selection(cx(s)); }
bool gen_dics(Shell& s) {
  // Tested before the wait cursor goes up, so a database that does not open leaves nothing to
  // undo.
  if (!s.neighbours().open_db(cx(s))) return false;
  wait(s);
  // The result is kept instead of returned at once, so that the cursor is reset and the database
  // closed on false as well as on true.
  const bool ok = s.neighbours().gen_dics(cx(s));
  unwait(s);
  s.neighbours().close_db(cx(s));
  return ok;
}
bool simpl_off(Shell& s) { return s.simplified_start_off(); }
bool simpl_on(Shell& s) { return s.simplified_start_on(); }
// The settings dialogs show the ".cfg" as it stands, also after an edit by hand.
bool settimp(Shell& s) {
  state::refresh_cfg(cx(s).state);
  return s.neighbours().dlg_settimp_Create(cx(s), task(s));
}
bool settrep(Shell& s) {
  state::refresh_cfg(cx(s).state);
  return s.neighbours().dlg_settrep_Create(cx(s), task(s));
}
bool listsep(Shell& s) { return s.list_separator(); }
bool contents(Shell& s) { return s.help_contents(); }
bool about(Shell& s) { s.frame().about(); return true; }

}  // namespace

// Nesting follows from depth alone: "&Command" is a popup at depth 1, its entries are the rows at
// depth 2 after it, and "&Report" at depth 0 ends them. Moving a row can therefore put it in
// another popup. Popups and separators have id 0, and "&Local" has an id but no cases, so this
// table gives no function for it.
const std::vector<MenuRow>& task_menu() {
  static const std::vector<MenuRow> rows = {
      R{0, P, 0, "&File", "", {}},
      R{1, I, id::dialogue, "&Dialogue", "", {dialogue}},
      R{1, I, id::new_database, "&New database", "F7", {new_db}},
      R{1, I, id::open_database, "&Open database", "F8", {open_db}},
      R{1, I, id::save_database_as, "Save database &as...", "", {save_as}},
      R{1, I, id::change_work_dir, "Change &work directory", "", {misc<6>}},
      R{1, I, id::connect, "Connect", "", {connect}},
      R{1, I, id::disconnect, "Disconnect", "", {disconnect}},
      R{1, S, 0, "", "", {}},
      R{1, I, id::exit, "E&xit", "", {exit}},
      R{0, P, 0, "&Browse", "", {}},
      R{1, I, id::add_record, "&Add record", "", {add_record}},
      R{1, I, id::search_edit, "&Search/Edit record", "", {search_edit}},
      R{1, P, 0, "&Command", "", {}},
      R{2, I, id::notebook, "&Notebook", "", {notebook}},
      R{2, S, 0, "", "", {}},
      R{2, I, id::erase_kb, "&Erase knowledge base", "", {erase_kb}},
      R{2, I, id::load_kb, "&Load knowledge base", "", {process<3>}},
      R{2, I, id::save_kb, "&Save knowledge base", "", {process<4>}},
      R{2, S, 0, "", "", {}},
      R{2, I, id::load_sem, "&Load semantics", "", {process<6>}},
      R{2, I, id::save_sem, "&Save semantics", "", {process<7>}},
      R{2, P, 0, "&Miscellaneous ", "", {}},
      R{3, I, id::word_forms, "&Show word forms", "", {misc<1>}},
      R{3, I, id::directories, "&Show directories", "", {misc<2>}},
      R{3, S, 0, "", "", {}},
      R{3, I, id::load_dic, "&Load dictionary", "", {misc<4>}},
      R{3, I, id::save_dic, "&Save dictionary", "", {misc<5>}},
      R{0, P, 0, "&Report", "", {}},
      R{1, I, id::thesaurus, "Choose thesaurus of property names", "", {thesaurus}},
      R{1, P, 0, "Generate report", "", {}},
      R{2, I, id::export_ascii, "&Export ASCII", "", {rep_gen<1>}},
      R{2, I, id::with_text, "&With text", "", {rep_gen<2>}},
      R{2, I, id::without_text, "With&out text", "", {rep_gen<3>}},
      R{2, I, id::table_format, "&Table format", "", {rep_gen<4>}},
      R{2, I, id::bibliography, "&Bibliographic references", "", {rep_gen<5>}},
      R{1, I, id::import, "Import", "", {import1, import2}},
      R{1, I, id::export_records, "Export", "", {export1, beep_and_reset}},
      R{0, P, 0, "&Miscellaneous", "", {}},
      R{1, I, id::editor, "Editor", "", {editor}},
      R{1, I, id::mark_selected, "Mark selected records", "", {mark1, beep_and_reset}},
      R{1, I, id::mark_all, "Mark all records", "", {mark_all}},
      R{1, I, id::unmark_all, "Unmark all records", "", {unmark_all}},
      R{1, I, id::gen_dics, "Generate database dictionaries", "", {gen_dics}},
      R{0, P, 0, "&Settings", "", {}},
      R{1, I, id::simplified_start, "&Simplified start", "", {simpl_off, simpl_on}},
      R{1, I, id::indexing, "Inde&xing", "", {toggle_off<id::indexing>, toggle_on<id::indexing>}},
      R{1, I, id::import_settings, "&Import", "", {settimp}},
      R{1, I, id::report_settings, "Re&port", "", {settrep}},
      R{1, I, id::remember_windows, "&Remember windows", "", {toggle_off<id::remember_windows>, toggle_on<id::remember_windows>}},
      R{1, I, id::list_separator, "&List separator", "", {listsep}},
      R{1, I, id::file_io, "&Enable file I/O", "", {toggle_off<id::file_io>, toggle_on<id::file_io>}},
      R{1, I, id::interrupts, "I&nterrupts", "", {toggle_off<id::interrupts>, toggle_on<id::interrupts>}},
      R{1, P, 0, "Send strings over Internet", "", {}},
      R{2, I, id::unpacked, "Unpacked", "", {send<id::unpacked>}},
      R{2, I, id::packed, "Packed", "", {send<id::packed>}},
      R{2, I, id::nullterminated, "Null-terminated", "", {send<id::nullterminated>}},
      R{0, P, 0, "&Help", "", {}},
      R{1, I, id::contents, "&Contents", "Ctrl-F1", {contents}},
      R{1, I, id::local, "&Local", "F1", {}},
      R{1, S, 0, "", "", {}},
      R{1, I, id::about, "&About", "", {about}},
  };
  return rows;
}

// The rows carry ids and initial states but no cases. Several ids are shared with the task menu:
// 10074 is New here and "&New database" there, so an id means something only together with the
// window it came from. Close and Exit start disabled through the last field. Help is an item at
// depth 0, standing directly on the menu bar without a popup.
const std::vector<MenuRow>& editor_menu() {
  using namespace id;
  static const std::vector<MenuRow> rows = {
      R{0, P, 0, "&File", "", {}},
      R{1, I, ed_new, "&New", "", {}},
      R{1, I, ed_open, "&Open", "F3", {}},
      R{1, I, ed_open_as, "O&pen As", "Alt F3", {}},
      R{1, I, ed_close, "&Close", "", {}, false},
      R{1, I, ed_save, "&Save", "F2", {}},
      R{1, I, ed_save_as, "Save &As", "Alt F2", {}},
      R{1, S, 0, "", "", {}},
      R{1, I, ed_exit, "E&xit", "", {}, false},
      R{0, P, 0, "&Edit", "", {}},
      R{1, I, ed_undo, "&Undo", "", {}},
      R{1, I, ed_redo, "&Redo", "", {}},
      R{1, S, 0, "", "", {}},
      R{1, I, ed_cut, "&Cut", "Shift Del", {}},
      R{1, I, ed_copy, "&Copy", "Ctrl Ins", {}},
      R{1, I, ed_paste, "&Paste", "Shift Ins", {}},
      R{1, I, ed_delete, "&Delete", "Alt Del", {}},
      R{1, S, 0, "", "", {}},
      R{1, I, ed_search, "&Search", "Ctrl F3", {}},
      R{1, I, ed_search_again, "Search &again", "Shift F3", {}},
      R{1, I, ed_replace, "R&eplace", "F4", {}},
      R{1, S, 0, "", "", {}},
      R{1, I, ed_goto_line, "Go to &line", "", {}},
      R{1, I, ed_goto_pos, "Go to &position", "", {}},
      R{0, P, 0, "&Options", "", {}},
      R{1, I, ed_font, "&Font", "", {}},
      R{1, I, ed_options, "&Options", "", {}},
      R{0, I, ed_help, "&Help", "", {}},
  };
  return rows;
}

// The numbers must match ids.h: 10074 to 10086 are editor commands there, while 10146 is the task
// window's contents. The two zero rows in a row are two separators.
const std::vector<ToolButton>& toolbar() {
  static const std::vector<ToolButton> buttons = {
      {10074, "New;New file"},   {10075, "Open;Open file"},
      {10078, "Save;File save"}, {0, ""},
      {10082, "Undo;Undo"},      {10083, "Redo;Redo"},
      {0, ""},                   {10084, "Cut;Cut to clipboard"},
      {10085, "Copy;Copy to clipboard"}, {10086, "Paste;Paste from clipboard"},
      {0, ""},                   {0, ""},
      {10146, "Help;Help"},
  };
  return buttons;
}

// "Cut;Cut to clipboard" gives "Cut". Without a ";" find returns npos and substr takes the whole
// text.
std::string_view tooltip(const ToolButton& b) { return b.text.substr(0, b.text.find(';')); }

std::string_view help_text(const ToolButton& b) {
  const auto at = b.text.find(';');
  // The npos test is needed: npos + 1 wraps to 0, and a text without ";" would come back whole as
  // its own help line.
  return at == std::string_view::npos ? std::string_view() : b.text.substr(at + 1);
}

// Two keys may issue one id, as F3 and F8 both give 10075. Names are joined with "+", unlike the
// key column of the menus, which writes "Alt F3" or "Ctrl-F1" for display.
const std::vector<Accelerator>& accelerators() {
  static const std::vector<Accelerator> keys = {
      {"F3", 10075},        {"Alt+F3", 10076},    {"F2", 10078},       {"Alt+F2", 10079},
      {"Shift+Del", 10084}, {"Ctrl+Ins", 10085},  {"Shift+Ins", 10086}, {"Alt+Del", 10087},
      {"Ctrl+F3", 10088},   {"Shift+F3", 10089},  {"F4", 10090},       {"F7", 10074},
      {"F8", 10075},        {"Ctrl+F1", 10146},   {"F1", 10147},
  };
  return keys;
}

int accelerator_id(std::string_view key) {
  // The comparison is exact, including case: "Alt+F3" gives 10076, but "Alt F3" gives 0. If a key
  // stood in the table twice, the first entry would win.
  for (const Accelerator& a : accelerators())
    if (a.key == key) return a.id;
  return 0;
}

}  // namespace kq::shell
