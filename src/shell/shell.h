#pragma once
// The application shell's core: the task window's event handler
// `task_win_eh` (start-up, shut-down, size, the menu commands), the screen
// settings file, the editor windows' creators and their handler
// `win_editor_eh`. It reaches windows through a Frame, the command bar
// through a CommandBar and the services of other subsystems through
// Neighbours; the core of the program is a startup::Core made Deferred,
// whose steps the create event runs.
//
// Outcomes: consumed (the handler answers 0), not_handled (it fails and the
// GUI layer's default handling follows), passed_on (an editor sent a menu
// command to its parent, which has handled or not handled it).
//
// Run-time errors (kq::RunError) raised while an event is handled end that
// event's handling at the failing step and are shown in an error box (the
// message of the error number, and what failed); the event counts as
// consumed. Each shut-down step runs under its own trap.
// REQUIRES: core, frame, bar and neighbours outlive the Shell.

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "context/context.h"
#include "shell/frame.h"
#include "shell/menus.h"
#include "shell/neighbours.h"
#include "shell/placement.h"
#include "shell/record_host.h"
#include "startup/startup.h"

namespace kq::shell {

enum class Outcome { consumed, not_handled, passed_on };

struct TaskEvent {
  enum Kind { create, destroy, size, menu, other };
  Kind kind = other;
  int id = 0;  // menu
};

struct EditorEvent {
  enum Kind { create, destroy, menu, keystroke, size, user, other };
  Kind kind = other;
  int id = 0;       // menu
  std::string key{};  // key: "Ctrl+F8", "Shift+Ins", ...
};

inline constexpr const char* kScreenCfg = "screen.cfg";
inline constexpr const char* kHelpFile = "vormak.hlp";
inline constexpr const char* kImportLog = "kq.log";
inline constexpr const char* kTitle = "WinKQ";
inline constexpr const char* kSimplStartHint = " Use File\\Dialogue to start.";

// ---- Screen settings ("screen.cfg").
// Loads the file into the table when it exists; a file that does not parse
// raises the fact reader's RunError (the records before the bad line stay).
void read_screen_cfg(state::screencfg_facts& cfg, const std::string& path);
// Drops the records of the run ("screen", "task", "toolbar", "help") and
// writes the table to `path`, replacing the file.
void save_screen_cfg(state::screencfg_facts& cfg, const std::string& path);
// The check marks of the Settings menu from the switches (check_remwin,
// check_simplstart, check_indexing, check_fileio, check_interr,
// check_sendstr), in that order; an item whose switch is off is left.
void check_marks(const state::screencfg_facts& cfg, Frame& frame);

// ---- The field name under the caret of a record description.
std::optional<std::int64_t> search_field_start(std::string_view text, std::int64_t pos);
std::optional<std::int64_t> search_field_end(std::string_view text, std::int64_t length,
                                             std::int64_t start);
std::optional<std::string> read_field_name1(std::string_view text, std::int64_t pos);

class Shell {
 public:
  Shell(startup::Core& core, Frame& frame, CommandBar& bar, Neighbours& neighbours);
  ~Shell();
  Shell(const Shell&) = delete;
  Shell& operator=(const Shell&) = delete;

  Context& ctx() { return core_.ctx(); }
  startup::Core& core() { return core_; }
  Frame& frame() { return frame_; }
  Neighbours& neighbours() { return n_; }

  Outcome task_win_eh(const TaskEvent& e);
  Outcome win_editor_eh(winhandle w, const EditorEvent& e);
  // A key of the accelerator table pressed in the task window: sent to the
  // active editor `active` first (0 for none), which passes on what it
  // lacks. Not handled for a key not in the table.
  Outcome accelerator(std::string_view key, winhandle active);

  // ---- Start and stop (the create and destroy events).
  void create();
  void destroy();
  void chk_simplstart();
  // ---- The command bar.
  winhandle run_notebook(winhandle parent);
  void run_simplstart(winhandle parent);
  // ---- Editor windows. The creators fail (false, no window) when the
  // placement fails.
  bool win_editor_Create(winhandle parent, const std::string& text);
  bool win_sepeditor_Create(winhandle parent, const std::string& text);
  bool win_objeditor_Create(winhandle parent);
  bool win_command_Create(winhandle parent);
  // A record window showing `text` (the record-text editor, or with
  // `object` the object-text editor) of a record dialog, its rectangle
  // remembered; no flag recorded, and never the answer window. Ref{0} when
  // the placement fails.
  winhandle record_window(winhandle parent, const std::string& text, bool object);
  void put_rect(winhandle parent, std::string_view key, winhandle win, const rct& area);
  Geometry geometry(winhandle parent) const;
  // The script text of a simplified start ("" without one); "command" only.
  std::optional<std::string> take_init_txt(std::string_view key);
  std::string det_mask(winhandle w) const;

  // ---- Menu commands done here; each is one case (true: it succeeded).
  bool new_or_open_database(bool create_new);
  bool save_database_as();
  bool erase_kb();
  bool search_edit();
  bool choose_thesaurus();
  bool import_files();
  void import_cleanup();
  bool import_running() const { return importing_; }
  // An Add, Template or Browse dialog opened (true) or closed: while one
  // holds the record database open, the commands that would open it again
  // are off, and so are File > Dialogue and Notebook (the command bar).
  void record_dialog(bool open);
  bool separate_editor();
  bool toggle_off(int id);
  bool toggle_on(int id);
  bool simplified_start_off();
  bool simplified_start_on();
  bool send_strings(int id);
  bool list_separator();
  bool help_contents();
  // The dispatcher of menu events.
  Outcome dispatch(int id);
  // Shows a run-time error as the GUI layer's error report.
  void report(const RunError& e);

 private:
  // Runs f, reporting a RunError; false when one was raised.
  template <class F>
  bool trap(F&& f);
  void editor_file_new(winhandle w, EditorControl& ed);
  void editor_file_open(winhandle w, EditorControl& ed, bool convert);
  void editor_save_as(winhandle w, EditorControl& ed);
  void editor_destroyed(winhandle w);
  bool create_window(const EditorParams& params, winhandle& out);
  bool open_text_editor(winhandle parent, const std::string& text, const char* title,
                        bool separate);
  state::edit_font editor_font();

  startup::Core& core_;
  Frame& frame_;
  CommandBar& bar_;
  Neighbours& n_;
  bool importing_ = false;
  int record_dialogs_ = 0;  // record dialogs open
  // The record commands off while an import runs or a record dialog is
  // open; the command bar's while a record dialog is open.
  void enable_record_items();
  bool cfg_read_ = false;  // "screen.cfg" read (or absent) at start-up
  fs::TextFile logfil_;
  std::set<int> disabled_;
  RecordHost record_host_{*this};
};

}  // namespace kq::shell
