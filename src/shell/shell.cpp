/*
 * Runs the life of the task window and its commands over a Frame, which owns the real windows.
 * task_win_eh() is the entry: the create event reads the settings, builds the windows and opens
 * the stores, the destroy event saves and closes, and a menu event goes through dispatch() to the
 * cases of its menu row. A case returns true when the command is finished and false to let the
 * next case run. Settings, the database in use and the current mode are facts in the context,
 * which the neighbours are handed. A RunError thrown on the way ends in trap(), which shows it.
 */
#include "shell/shell.h"

#include "records/records_state.h"

#include <cerrno>
#include <filesystem>
#include <iterator>

#include "dialogue/dialogue.h"
#include "dialogue/file_commands.h"
#include "import_report/command.h"
#include "kb/kb.h"
#include "lexicon/store.h"
#include "platform/facts/fact_table.h"
#include "platform/fs/fs.h"
#include "platform/text/run_error.h"
#include "reactions/relations.h"
#include "records/templates.h"
#include "shell/ids.h"
#include "state/loops.h"
#include "state/record_services.h"
#include "state/settings.h"
#include "state/strings.h"
#include "state/windows.h"
#include "kb/kb_facts.h"
#include "lexicon/lexicon.h"
#include "reactions/reactions_state.h"
#include "state/state.h"
#include "state/store_notes.h"

namespace kq::shell {

namespace {

using state::screencfg_facts;

template <class K>
void replace_fact(state::main_facts& m, K fact) {
  m.remove_all<K>();
  m.add(std::move(fact));
}

// Folder (keeping its "/") and name of a full file name.
std::pair<std::string, std::string> split_path(const std::string& path) {
  const auto at = path.find_last_of('/');
  if (at == std::string::npos) return {"", path};
  return {path.substr(0, at + 1), path.substr(at + 1)};
}

// Whether `name` is a file (a folder is none).
bool is_file(const std::string& name) {
  std::error_code ec;
  const auto st = std::filesystem::status(name, ec);
  return !ec && std::filesystem::exists(st) && !std::filesystem::is_directory(st);
}

// A record database's name as chosen in its file dialogs, made absolute:
// ".dba" added to a name without an extension; for Open database
// (`as_typed_when_there`) only when no file of the name as typed exists.
std::string dba_name(const std::string& chosen, bool as_typed_when_there = false) {
  std::string name = chosen;
  // The dot is looked for in the name part only, so "/v1.2/base" still gets its extension and
  // becomes "/v1.2/base.dba".
  if (split_path(name).second.find('.') == std::string::npos && !(as_typed_when_there && is_file(name)))
    name += ".dba";
  std::error_code ec;
  const std::filesystem::path full = std::filesystem::absolute(name, ec);
  return ec ? name : full.lexically_normal().string();
}

template <class K>
void remove_key(screencfg_facts& cfg, std::string_view key) {
  while (cfg.remove_first<K>([&](const K& r) { return r.key == key; })) {
  }
}

// The record-database commands, disabled while an import runs; all but the
// settings (the last three) open the database, and are disabled while a
// record dialog holds it open too.
constexpr int kRecordItems[] = {
    id::new_database, id::open_database, id::save_database_as, id::add_record,
    id::search_edit,  id::export_ascii,  id::with_text,        id::without_text,
    id::table_format, id::bibliography,  id::import,           id::export_records,
    id::mark_selected, id::mark_all,     id::unmark_all,       id::gen_dics,
    id::import_settings, id::report_settings, id::list_separator};
// The table's order counts: 19 items less the last three leaves 16, so indexes 0 to 15 are the
// commands that open the database. A new opening command must go before import_settings.
constexpr std::size_t kOpeningItems = std::size(kRecordItems) - 3;
// The commands that open the command bar: its record windows would take the
// place of a record dialog's, so they are off while one is open.
constexpr int kBarItems[] = {id::dialogue, id::notebook};

}  // namespace

// ---- Screen settings ---------------------------------------------------------

void read_screen_cfg(screencfg_facts& cfg, const std::string& path) {
  if (fs::file_exists(path)) facts::consult_fact_file(cfg, path);
}

// Shell::create() measures these four rectangles again at each start, so they are not written out.
// They are removed from the caller's own facts, not from a copy; rectangles under other keys are
// saved.
void save_screen_cfg(screencfg_facts& cfg, const std::string& path) {
  for (const char* key : {"screen", "task", "toolbar", "help"}) remove_key<state::rect>(cfg, key);
  facts::save_fact_file(cfg, path);
}

// Sets marks and clears none, so it counts on the items being unmarked when it is called, as at
// start.
void check_marks(const screencfg_facts& cfg, Frame& frame) {
  auto mark = [&](bool on, int item) {
    if (on) frame.check(item, true);
  };
  mark(cfg.has<state::remember_win_flag>(), id::remember_windows);
  mark(cfg.has<state::simpl_start>(), id::simplified_start);
  mark(cfg.has<state::indexing_flag>(), id::indexing);
  mark(cfg.has<state::srv1_flag>(), id::file_io);
  mark(cfg.has<state::interr_flag>(), id::interrupts);
  mark(cfg.has<state::send_unpacked_flag>(), id::unpacked);
  mark(cfg.has<state::send_packed_flag>(), id::packed);
  mark(cfg.has<state::send_nullterminated_flag>(), id::nullterminated);
}

// ---- The field name under the caret ------------------------------------------

std::optional<std::int64_t> search_field_start(std::string_view text, std::int64_t pos) {
  const auto length = static_cast<std::int64_t>(text.size());
  // Positions count from 1, so 0 and length + 1 are both outside. The search runs backwards from
  // pos itself, so a caret on the '#' finds it.
  if (pos < 1 || pos > length) return std::nullopt;
  for (std::int64_t p = pos; p >= 1; --p)
    if (text[static_cast<std::size_t>(p - 1)] == '#') return p;
  return std::nullopt;
}

// REQUIRES: start is at least 1 and length at most text.size(), since the loop indexes the text
// without checking.
std::optional<std::int64_t> search_field_end(std::string_view text, std::int64_t length,
                                             std::int64_t start) {
  for (std::int64_t p = start; p <= length; ++p)
    if (text[static_cast<std::size_t>(p - 1)] == ':') return p;
  return std::nullopt;
}

// The caret must stand on the '#', on the ':' or between them. In "#AU: x" with pos 2, start is 1
// and end is 4, so substr(1, 2) hands "AU" to upper_lower_r(); with pos 5 the colon lies before
// the caret and there is no name.
std::optional<std::string> read_field_name1(std::string_view text, std::int64_t pos) {
  const auto start = search_field_start(text, pos);
  if (!start) return std::nullopt;
  const auto end = search_field_end(text, static_cast<std::int64_t>(text.size()), *start);
  if (!end || *end < pos) return std::nullopt;
  return state::upper_lower_r(
      text.substr(static_cast<std::size_t>(*start), static_cast<std::size_t>(*end - *start - 1)));
}

// ---- The task window -----------------------------------------------------------

Shell::Shell(startup::Core& core, Frame& frame, CommandBar& bar, Neighbours& neighbours)
    : core_(core), frame_(frame), bar_(bar), n_(neighbours) {
  // The records keep a pointer into this object, so the Shell must stay at its address while the
  // host is installed.
  ctx().records.host = &record_host_;
}

Shell::~Shell() {
  if (ctx().records.host == &record_host_) ctx().records.host = nullptr;
}

// Only a RunError ends here, shown to the user; any other exception passes through. The result
// tells whether f ran to its end.
template <class F>
bool Shell::trap(F&& f) {
  try {
    f();
    return true;
  } catch (const RunError& e) {
    report(e);
    return false;
  }
}

void Shell::report(const RunError& e) {
  ctx().ui->error(dialogue::error_text(ctx(), e));
}

Outcome Shell::task_win_eh(const TaskEvent& e) {
  switch (e.kind) {
    case TaskEvent::create:
      trap([&] { create(); });
      return Outcome::consumed;
    case TaskEvent::destroy:
      destroy();
      return Outcome::not_handled;
    case TaskEvent::size:
      frame_.relayout();
      return Outcome::consumed;
    case TaskEvent::menu: {
      // Preset so that a command whose error was reported still counts as consumed, since a throw
      // from dispatch() leaves no outcome to assign.
      Outcome out = Outcome::consumed;
      trap([&] { out = dispatch(e.id); });
      return out;
    }
    case TaskEvent::other:
      break;
  }
  return Outcome::not_handled;
}

// Tries the cases of a matching row in order until one returns true. A switch can thus have two
// cases: toggle_off() returns false when it is not set, and a following toggle_on() sets it. When
// all return false, later rows with the same id are tried. A disabled command stops here, also
// when it came from an accelerator.
Outcome Shell::dispatch(int command) {
  if (disabled_.count(command)) return Outcome::not_handled;
  for (const MenuRow& row : task_menu()) {
    if (row.kind != MenuRow::item || row.id != command) continue;
    for (MenuCase c : row.cases)
      if (c(*this)) return Outcome::consumed;
  }
  return Outcome::not_handled;
}

Outcome Shell::accelerator(std::string_view key, winhandle active) {
  const int command = accelerator_id(key);
  if (command == 0) return Outcome::not_handled;
  if (active.id != 0 && frame_.editor(active) != nullptr)
    return win_editor_eh(active, EditorEvent{EditorEvent::menu, command, {}});
  return task_win_eh(TaskEvent{TaskEvent::menu, command});
}

void Shell::create() {
  Context& c = ctx();
  auto& cfg = c.state.screencfg;
  const winhandle task = frame_.task_window();
  // The start path of the core in two halves, the windows built between
  // them: the error messages first (every later error box has its text),
  // then the settings.
  cfg.remove_all<state::rect>();
  core_.open_settings();
  core_.install_neighbours();
  // Reached only when the settings were opened without a throw; destroy() writes the settings file
  // only if this is set.
  cfg_read_ = true;
  core_.read_start_file(state::add_exe_path(c.state, "import.cfg"), [&] { n_.read_imp_cfg(c); },
                        [] {});
  check_marks(cfg, frame_);
  const winhandle toolbar = frame_.create_toolbar();
  remove_key<state::rect>(cfg, "toolbar");
  cfg.add(state::rect{"toolbar", toolbar, frame_.outer_rect(toolbar).value_or(rct{})});
  const winhandle help = frame_.create_help_line();
  remove_key<state::rect>(cfg, "help");
  cfg.add(state::rect{"help", help, frame_.outer_rect(help).value_or(rct{})});
  frame_.create_message_window();

  // Maximised just to measure: task_rect() works out the normal place from this client size, and
  // the outer rectangle is kept as "screen".
  frame_.maximise();
  const rct client = frame_.client_rect(task).value_or(rct{});
  cfg.add(state::rect{"screen", task, frame_.outer_rect(task).value_or(rct{})});
  const rct place = task_rect(client.right - client.left, client.bottom - client.top);
  frame_.restore();
  const FrameMetrics m = frame_.metrics();
  // move() takes a client rectangle, so the frame, caption and menu are taken off the outer place.
  // With place.top 0, frame_y 4, caption 20 and menu 20 the client starts at 44; with place.bottom
  // 600 it ends at 596.
  frame_.move(task, rct{place.left + m.frame_x, place.top + m.frame_y + m.caption + m.menu,
                        place.right - m.frame_x, place.bottom - m.frame_y});
  cfg.add(state::rect{"task", task, frame_.client_rect(task).value_or(rct{})});
  // The bars were measured before the task window was moved, so their rectangles are taken again;
  // a bar that has none now keeps its earlier one.
  for (const char* key : {"toolbar", "help"}) {
    auto r = cfg.first<state::rect>([&](const state::rect& f) { return f.key == key; });
    if (!r) continue;
    remove_key<state::rect>(cfg, key);
    cfg.add(state::rect{key, r->win, frame_.outer_rect(r->win).value_or(r->area)});
  }

  replace_fact(c.state.main, state::tmp_str1{""});
  // A StartError is shown and the window stays up; chk_simplstart() is then skipped, as it
  // replaces a knowledge base that must already be open.
  try {
    core_.open_stores();
    chk_simplstart();
  } catch (const startup::StartError& e) {
    // Its text names the file and what is wrong with it.
    c.ui->error(e.what());
  }
}

void Shell::chk_simplstart() {
  Context& c = ctx();
  auto script = c.state.screencfg.first<state::simpl_start>();
  if (!script) return;
  const std::string old = fs::current_folder();
  const auto [folder, name] = split_path(script->script);
  // Changing into the folder and reading it back resolves a relative script path; a script without
  // a folder uses the current one.
  fs::set_current_folder(folder.empty() ? old : folder);
  const std::string work = fs::current_folder();
  // The old folder is current again until the new base is open, so a throw on the way leaves the
  // current folder and work_dir unchanged.
  fs::set_current_folder(old);
  const std::string base = work + std::string(kb::kKbFile);

  // The open knowledge base goes without being copied back to its file.
  const lexicon::kb_name k = lexicon::get_kb_name(c);
  for (const kb::ind_name& t : c.kb.facts.all<kb::ind_name>()) c.db->bt_close(t.tree);
  c.kb.facts.remove_all<kb::ind_name>();
  if (c.db->is_open(k.selector)) c.db->db_close(k.selector);
  // A base opened in its file is only closed; a working copy held elsewhere is deleted.
  if (k.place != db_place::in_file) c.db->db_delete(k.file_name, k.place);
  core_.open_kb(base);

  fs::set_current_folder(work);
  replace_fact(c.state.main, state::work_dir{work});
  c.ui->message(kSimplStartHint);
}

// A failing step is reported and the next ones still run, so a settings file that cannot be
// written does not keep the knowledge base from being closed.
void Shell::destroy() {
  Context& c = ctx();
  // Every step under its own trap: each needs nothing of the ones before.
  trap([&] { records::remember_templates(c); });
  // A file that could not be read at start is left as it is, not replaced
  // by the part of it that was read.
  if (cfg_read_)
    trap([&] { save_screen_cfg(c.state.screencfg, state::get_exe_dir(c.state) + kScreenCfg); });
  trap([&] { core_.close_kb(); });
  // Words entered in this run are asked about before the working copy goes.
  trap([&] { dialogue::save_new_words(c); });
  trap([&] { core_.end_dic(); });
  c.reactions.relations.clear();
}

// ---- The command bar -------------------------------------------------------------

winhandle Shell::run_notebook(winhandle parent) {
  replace_fact(ctx().state.main, state::edwin_flag{"rec"});
  return bar_.open(parent);
}

// With a script set, the command bar opens as for the notebook and Go is pressed for the user.
// Pending events are handled before the press, so the new dialog gets its own first. Without a
// script the bar just opens.
void Shell::run_simplstart(winhandle parent) {
  if (!ctx().state.screencfg.has<state::simpl_start>()) {
    run_notebook(parent);
    return;
  }
  const winhandle dialog = run_notebook(parent);
  ctx().ui->process_events();
  bar_.press_go(dialog);
}

// ---- File and Browse commands ---------------------------------------------------

bool Shell::new_or_open_database(bool create_new) {
  Context& c = ctx();
  records::remember_templates(c);
  const std::string chosen = c.ui->file_open(create_new ? "New database" : "Open database",
                                             "*.dba", {{"*.dba", "*.dba"}}, "");
  if (chosen.empty()) return true;
  const std::string file = dba_name(chosen, !create_new);
  // Open database makes a database of a name not there, or of an empty file.
  const bool made = create_new || !is_file(file) || fs::file_size(file).value_or(0) == 0;
  // A file that raises an error as it opens (one of another kind, damage)
  // leaves the database in use as it was.
  const auto was_dir = c.state.main.first<state::work_dir>();
  const auto was_db = c.state.main.first<state::db_name>();
  // Restores both facts together; when no database was in use before, neither is left.
  auto put_back = [&] {
    c.state.main.remove_all<state::work_dir>();
    c.state.main.remove_all<state::db_name>();
    if (was_dir) c.state.main.add(*was_dir);
    if (was_db) c.state.main.add(*was_db);
  };
  // new_db() and open_db() are passed only the context, so the chosen file has to be in these
  // facts before the call.
  replace_fact(c.state.main, state::work_dir{split_path(file).first});
  replace_fact(c.state.main, state::db_name{file});
  try {
    if (!(create_new ? n_.new_db(c) : n_.open_db(c))) return false;
  } catch (const state::WrongKind& e) {
    put_back();
    c.ui->error(e.note());
    return false;
  } catch (const RunError&) {
    put_back();
    throw;
  }
  // The database was opened here only to make it or to see that it opens; import_files(), for one,
  // opens it again for itself.
  n_.close_db(c);
  // The database is the one in use from here: the title names it also when
  // its templates or settings do not read (their error follows).
  frame_.set_title(std::string(kTitle) + " " + file);
  state::message_line(*c.ui, "The record database " + file + (made ? " was made." : " was opened."));
  state::recall_templates(c.state);
  state::load_cfg(c.state);
  return true;
}

bool Shell::save_database_as() {
  Context& c = ctx();
  const std::string chosen = c.ui->file_save("Save as", "*.dba", {{"*.dba", "*.dba"}}, "");
  if (chosen.empty()) return true;
  const std::string target = dba_name(chosen);
  auto db = c.state.main.first<state::db_name>();
  if (!db) return true;
  const winhandle task = frame_.task_window();
  state::set_wait_cursor(*c.ui, c.state.main, task);
  // Copies the file of the database in use; db_name is not changed, so work goes on in the
  // original. The cursor is reset before the error travels on, since trap() does not do it.
  try {
    fs::copy_file(db->value, target);
  } catch (...) {
    state::reset_cursor(*c.ui, task);
    throw;
  }
  state::reset_cursor(*c.ui, task);
  return true;
}

bool Shell::erase_kb() {
  Context& c = ctx();
  const lexicon::kb_name k = lexicon::get_kb_name(c);
  std::string question = "Erase " + k.file_name + "?";
  if (c.ui->ask("Warning", question, {"&OK", "&Cancel"}) != 0) return true;
  for (const kb::ind_name& t : c.kb.facts.all<kb::ind_name>()) c.db->bt_close(t.tree);
  c.kb.facts.remove_all<kb::ind_name>();
  if (c.db->is_open(k.selector)) c.db->db_close(k.selector);
  c.db->db_delete(k.file_name, k.place);
  c.db->db_create(db_selector::kb, k.file_name, k.place);
  // Makes the six trees anew, all but index 4 kept in memory. Each handle must be noted as an
  // ind_name fact, since this method and chk_simplstart() find the trees to close through those
  // facts.
  for (int i = 0; i < 6; ++i) {
    const btree_sel h = c.db->bt_create(db_selector::kb, kb::kTreeNames[i], kb::kTreeKeyLen[i],
                                        kb::kTreeOrder, kb::kTreeDuplicates[i]);
    if (i != 4) c.db->bt_keep_in_memory(h);
    c.kb.facts.add(kb::ind_name{h, std::string(kb::kTreeNames[i])});
  }
  c.db->db_flush(db_selector::kb);
  return true;
}

bool Shell::search_edit() {
  frame_.maximise();
  replace_fact(ctx().state.main, state::w_mode{"search"});
  n_.templ_match(ctx(), frame_.task_window());
  return true;
}

bool Shell::help_contents() {
  const std::string path = state::add_exe_path(ctx().state, kHelpFile);
  if (!fs::file_exists(path)) {
    ctx().ui->error("Help file not found: " + path);
    return true;
  }
  frame_.show_help(path);
  return true;
}

// ---- Report and Miscellaneous commands --------------------------------------------

bool Shell::choose_thesaurus() {
  Context& c = ctx();
  auto chosen = c.state.main.first<state::pnthr_name>();
  const std::string current =
      chosen ? chosen->value : state::add_exe_path(c.state, "f_syn.thr");
  const std::string file = c.ui->file_open(current, "*.thr", {{"thr", "*.thr"}}, "");
  if (file.empty()) return true;
  replace_fact(c.state.main, state::pnthr_name{file});
  return true;
}

bool Shell::import_files() {
  Context& c = ctx();
  const std::string mask = n_.make_imp_mask(c);
  const std::vector<std::string> files =
      c.ui->file_open_many("", mask, {{"*.txt", "*.txt"}, {"*.*", "*.*"}}, "");
  c.state.main.remove_all<state::f_names>();
  state::set_files(c.state.main, files);
  if (!n_.open_db(c)) return false;
  // Set before the loop, which processes events between files: with the record commands off, none
  // of them can be started from the menu in the middle of the import.
  importing_ = true;
  enable_record_items();
  // The clean-up (the second case) runs also when a file cannot be opened.
  try {
    logfil_.open(state::add_exe_path(c.state, kImportLog), fs::TextFile::Mode::write);
    c.state.fieldsyn.clear();
    n_.read_field_syn(c);
    replace_fact(c.state.main, state::w_mode{"import"});
    state::set_wait_cursor(*c.ui, c.state.main, frame_.task_window());
    import_report::ImportTotals totals;
    // Goes over a copy of the list, since the event handling and the import inside the loop could
    // change the facts meanwhile.
    for (const state::f_names& f : std::deque(c.state.main.all<state::f_names>())) {
      c.ui->process_events();
      // A file that cannot be read is skipped with its message; the import
      // goes on with the next one.
      fs::TextFile infil;
      import_report::ImportResult r;
      std::error_code ec;
      if (std::filesystem::is_directory(f.value, ec)) {
        r.not_read = true;
        r.error = "a folder, not a file";
      } else {
        try {
          infil.open(f.value, fs::TextFile::Mode::read);
        } catch (const RunError& e) {
          r.not_read = true;
          r.error = dialogue::get_errmsg(c, e.code());
          if (!r.error.empty() && r.error.back() == '.') r.error.pop_back();
        }
      }
      if (r.not_read) {
        c.ui->message(import_report::not_read_message(f.value, r) + "\n");
        logfil_.write(f.value + "(0): " + r.error + "\n");
      } else {
        r = n_.imp_data(c, f.value, infil, logfil_);
        infil.close();
      }
      totals.add(r);
    }
    c.ui->message(totals.summary());
  } catch (...) {
    // A throw leaves dispatch() before it reaches the clean-up case, so the clean-up is called
    // here and the error passed on.
    import_cleanup();
    throw;
  }
  // False sends dispatch() on to the clean-up case after a completed import too.
  return false;
}

void Shell::import_cleanup() {
  Context& c = ctx();
  c.state.main.remove_all<state::w_mode>();
  c.state.fieldsyn.clear();
  // An error on closing the log is dropped, since the database must still be closed, the cursor
  // reset and the commands enabled.
  try {
    logfil_.close();
  } catch (const RunError&) {
  }
  n_.close_db(c);
  state::reset_cursor(*c.ui, frame_.task_window());
  // Not set when open_db() returned false, as the commands were not disabled then.
  if (importing_) {
    importing_ = false;
    enable_record_items();
  }
}

void Shell::record_dialog(bool open) {
  // Dialogs are counted, so with two open the commands stay off until both are closed. The count
  // is held at 0 or above, or a surplus close would cancel out the next open.
  record_dialogs_ += open ? 1 : -1;
  if (record_dialogs_ < 0) record_dialogs_ = 0;
  enable_record_items();
}

void Shell::enable_record_items() {
  // disabled_ mirrors what the frame was told and is what dispatch() asks; the frame is called
  // only when an item changes state.
  auto set = [&](int item, bool off) {
    if (off == (disabled_.count(item) > 0)) return;
    if (off) disabled_.insert(item);
    else disabled_.erase(item);
    frame_.enable(item, !off);
  };
  // An import turns off all 19 items, an open record dialog only indexes 0 to 15, so the last
  // three settings stay usable beside it.
  for (std::size_t i = 0; i < std::size(kRecordItems); ++i)
    set(kRecordItems[i], importing_ || (record_dialogs_ > 0 && i < kOpeningItems));
  for (int item : kBarItems) set(item, record_dialogs_ > 0);
}

bool Shell::separate_editor() {
  replace_fact(ctx().state.main, state::edwin_flag{"editor"});
  return win_sepeditor_Create(frame_.task_window(), "");
}

// ---- Settings commands -----------------------------------------------------------

namespace {

// Taking off a switch that is not set changes nothing and returns false, which lets dispatch() try
// the next case; setting one leaves a single fact. The fact and the menu mark change together.
template <class K>
bool flip(screencfg_facts& cfg, Frame& frame, int item, bool on) {
  if (!on) {
    if (!cfg.has<K>()) return false;
    cfg.remove_all<K>();
    frame.check(item, false);
    return true;
  }
  cfg.remove_all<K>();
  cfg.add(K{});
  frame.check(item, true);
  return true;
}

bool flip_switch(screencfg_facts& cfg, Frame& frame, int item, bool on) {
  switch (item) {
    case id::indexing:
      return flip<state::indexing_flag>(cfg, frame, item, on);
    case id::remember_windows:
      return flip<state::remember_win_flag>(cfg, frame, item, on);
    case id::file_io:
      return flip<state::srv1_flag>(cfg, frame, item, on);
    case id::interrupts:
      return flip<state::interr_flag>(cfg, frame, item, on);
    default:
      return false;
  }
}

}  // namespace

bool Shell::toggle_off(int item) { return flip_switch(ctx().state.screencfg, frame_, item, false); }
bool Shell::toggle_on(int item) { return flip_switch(ctx().state.screencfg, frame_, item, true); }

bool Shell::simplified_start_off() {
  auto& cfg = ctx().state.screencfg;
  if (!cfg.has<state::simpl_start>()) return false;
  cfg.remove_all<state::simpl_start>();
  frame_.check(id::simplified_start, false);
  return true;
}

bool Shell::simplified_start_on() {
  Context& c = ctx();
  const std::string file = c.ui->file_open(
      "Script file", "*.scp", {{"scp", "*.scp"}, {"txt", "*.txt"}, {"all", "*.*"}}, "");
  if (file.empty()) return true;
  c.state.screencfg.remove_all<state::simpl_start>();
  c.state.screencfg.add(state::simpl_start{file});
  frame_.check(id::simplified_start, true);
  return true;
}

// The three ways exclude each other: all flags go first, the chosen one comes back, and the loop
// marks that item alone. Choosing the marked item again leaves it set, unlike the toggles.
bool Shell::send_strings(int item) {
  auto& cfg = ctx().state.screencfg;
  cfg.remove_all<state::send_unpacked_flag>();
  cfg.remove_all<state::send_packed_flag>();
  cfg.remove_all<state::send_nullterminated_flag>();
  if (item == id::unpacked) cfg.add(state::send_unpacked_flag{});
  if (item == id::packed) cfg.add(state::send_packed_flag{});
  if (item == id::nullterminated) cfg.add(state::send_nullterminated_flag{});
  for (int i : {id::unpacked, id::packed, id::nullterminated}) frame_.check(i, i == item);
  return true;
}

bool Shell::list_separator() {
  Context& c = ctx();
  auto answer = c.ui->input("", "List separator:", state::get_listsep(c.state));
  // No answer is a cancel and changes nothing; an empty answer is refused with an error, and the
  // old separator stays.
  if (!answer) return true;
  if (answer->empty()) {
    c.ui->error("The list separator cannot be empty.");
    return true;
  }
  state::refresh_cfg(c.state);
  c.state.dbcfg.remove_all<state::listsep>();
  c.state.dbcfg.add(state::listsep{*answer});
  state::save_cfg(c.state);
  return true;
}

}  // namespace kq::shell
