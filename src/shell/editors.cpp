// The editor windows: their creators, placement and event handler.
#include <cerrno>

#include "platform/facts/fact_table.h"
#include "platform/fs/fs.h"
#include "platform/text/run_error.h"
#include "records/screen.h"
#include "shell/ids.h"
#include "shell/shell.h"
#include "state/loops.h"
#include "state/record_services.h"
#include "state/windows.h"
#include "reactions/reactions_state.h"
#include "state/state.h"

namespace kq::shell {

namespace {

// Leaves exactly one fact of kind K, whatever was there before. Used for facts that name a single
// current thing, such as the record-text window, where first() must find the newest one.
template <class K>
void replace(state::main_facts& m, K fact) {
  m.remove_all<K>();
  m.add(std::move(fact));
}

// Drops the K facts that belong to window w and leaves those of other windows. remove_first takes
// out one fact per call, hence the loop until it finds none.
template <class K>
void remove_window(state::main_facts& m, winhandle w) {
  while (m.remove_first<K>([&](const K& f) { return f.win == w; })) {
  }
}

}  // namespace

bool StandInNeighbours::beeps(Context& ctx) {
  ctx.ui->beep();
  return false;
}

// A chosen pnthr_name wins over f_syn.thr at the program's path. When the file does not exist,
// nothing is read and fieldsyn stays as it is.
void StandInNeighbours::read_field_syn(Context& ctx) {
  auto chosen = ctx.state.main.first<state::pnthr_name>();
  const std::string file =
      chosen ? chosen->value : state::add_exe_path(ctx.state, "f_syn.thr");
  if (fs::file_exists(file)) facts::consult_fact_file(ctx.state.fieldsyn, file);
}

// Collects the measurements that the calc_ functions place a new window by. A client area the
// frame cannot give becomes a default rct, while the toolbar, help and message areas stay
// optional.
Geometry Shell::geometry(winhandle parent) const {
  const auto& cfg = core_.ctx().state.screencfg;
  Geometry g;
  g.client = frame_.client_rect(parent).value_or(rct{});
  g.maximised = frame_.maximised(parent);
  // screencfg serves here only to find the window registered under the key. Its rectangle is asked
  // from the frame, so a bar that was moved or resized since is measured where it is now.
  auto outer_of = [&](const char* key) -> std::optional<rct> {
    auto r = cfg.first<state::rect>([&](const state::rect& f) { return f.key == key; });
    if (!r) return std::nullopt;
    return frame_.outer_rect(r->win);
  };
  g.toolbar = outer_of("toolbar");
  g.help = outer_of("help");
  g.messages = frame_.outer_rect(frame_.message_window());
  g.metrics = frame_.metrics();
  return g;
}

void Shell::put_rect(winhandle parent, std::string_view key, winhandle win, const rct& area) {
  // The shell:: qualifier is needed: inside this member the plain name would find Shell::put_rect
  // itself, not the free function that works on screencfg.
  shell::put_rect(ctx().state.screencfg, frame_.maximised(parent), key, win, area);
}

// Reads the font through the database, so ctx().db must be set. Where the remembered font is
// missing or cannot be read, Times with the numbers 0 and 10 is used.
state::edit_font Shell::editor_font() {
  auto font = state::read_edit_font(state::recall_edit_font(*ctx().db, ctx().state));
  return font.value_or(state::edit_font{"Times", 0, 10});
}

// Writes the handle to out even on failure, so callers go by the result. A window with an editor
// control is also entered in reactions.editors; the destroy event takes it out again, and
// record_window does so at once.
bool Shell::create_window(const EditorParams& params, winhandle& out) {
  out = frame_.create_editor(params);
  if (EditorControl* ed = frame_.editor(out)) ctx().reactions.editors[out] = ed;
  return out.id != 0;
}

// The record-text editor ("Description") or a separate one ("Editor"): in
// record mode it shows the current record's description and is the txt_flag
// window.
bool Shell::open_text_editor(winhandle parent, const std::string& text, const char* title,
                             bool separate) {
  Context& c = ctx();
  // In record mode the text argument is ignored and the description comes from the current record.
  // Outside it the text is shown as given and the plain placement is used.
  const bool record = c.state.main.has<state::edwin_flag>() &&
                      c.state.main.first<state::edwin_flag>()->value == "rec";
  const Geometry g = geometry(parent);
  const auto area = record ? calc_edit_rect(c.state.screencfg, g) : calc_plain_rect(g);
  if (!area) return false;
  const std::string shown = record ? n_.get_descr(c) : text;
  winhandle w;
  if (!create_window({parent, title, *area, shown, editor_font(), separate}, w)) return false;
  put_rect(parent, "editor", w, *area);
  // The flag is what makes the destroy event write the text back into the record. A window opened
  // outside record mode gets none, so closing it leaves the record alone.
  if (record) replace(c.state.main, state::txt_flag{w});
  return true;
}

bool Shell::win_editor_Create(winhandle parent, const std::string& text) {
  return open_text_editor(parent, text, "Description", false);
}

// Opens an editor for a record dialog with the text the caller passes. It sets neither txt_flag
// nor obj_flag, so the caller keeps the handle to find the window again. A null handle means there
// was no room for it or it was not created.
winhandle Shell::record_window(winhandle parent, const std::string& text, bool object) {
  Context& c = ctx();
  const Geometry g = geometry(parent);
  const auto area = object ? calc_obj_rect(c.state.screencfg, g) : calc_edit_rect(c.state.screencfg, g);
  if (!area) return winhandle{};
  winhandle w;
  if (!create_window({parent, object ? "Text" : "Description", *area, text, editor_font(), false,
                      object},
                     w))
    return winhandle{};
  // These hold the record a dialog edits: the dialogue's answers and the
  // peer's text never go into them.
  c.reactions.editors.erase(w);
  put_rect(parent, object ? "object" : "editor", w, *area);
  return w;
}

bool Shell::win_sepeditor_Create(winhandle parent, const std::string& text) {
  return open_text_editor(parent, text, "Editor", true);
}

bool Shell::win_objeditor_Create(winhandle parent) {
  Context& c = ctx();
  const auto area = calc_obj_rect(c.state.screencfg, geometry(parent));
  if (!area) return false;
  winhandle w;
  if (!create_window({parent, "Text", *area, n_.get_txt(c), editor_font(), false, true}, w))
    return false;
  // Marks this as the object window. On destroy its text is handed to obj_closed only while
  // record_dialogs_ is above zero; otherwise just the flag is removed.
  replace(c.state.main, state::obj_flag{w});
  put_rect(parent, "object", w, *area);
  return true;
}

bool Shell::win_command_Create(winhandle parent) {
  Context& c = ctx();
  const auto area = calc_comm_rect(c.state.screencfg, geometry(parent));
  if (!area) return false;
  // The start script is read before the window is created, so an error while reading leaves no
  // half-registered window behind.
  const std::string text = take_init_txt("command").value_or("");
  winhandle w;
  if (!create_window({parent, "Command", *area, text, editor_font(), false}, w)) return false;
  replace(c.state.main, state::comm_flag{w});
  auto& cfg = c.state.screencfg;
  // Removes earlier entries under the key "command", so that one entry remains and it names the
  // new window.
  while (cfg.remove_first<state::commrect>([](const state::commrect& r) { return r.key == "command"; })) {
  }
  cfg.add(state::commrect{"command", w, *area});
  // Matches by kind and not by window, so an earlier command window loses its mark as well.
  // det_mask then offers *.txt for that one and *.scp for the new one.
  while (c.state.main.remove_first<state::edwin_type>(
      [](const state::edwin_type& t) { return t.kind == "command"; })) {
  }
  c.state.main.add(state::edwin_type{w, "command"});
  put_rect(parent, "command", w, *area);
  return true;
}

// Gives nullopt for a key other than "command", and an empty string when no start script is set.
// Otherwise it returns the text of the script file.
std::optional<std::string> Shell::take_init_txt(std::string_view key) {
  if (key != "command") return std::nullopt;
  Context& c = ctx();
  auto script = c.state.screencfg.first<state::simpl_start>();
  if (!script) return std::string();
  // Keeps what follows the last slash: "a/b/run.scp" gives "run.scp", and a name without a slash
  // is taken whole. The file is then looked for in the work folder, not in the script's own
  // folder.
  const auto at = script->script.find_last_of('/');
  const std::string name = at == std::string::npos ? script->script : script->script.substr(at + 1);
  auto work = c.state.main.first<state::work_dir>();
  // Changes the current folder of the whole process, and it stays changed after the return.
  // Without a work_dir fact the name is resolved against whatever folder is current.
  if (work) fs::set_current_folder(work->value);
  return fs::read_file(name);
}

std::string Shell::det_mask(winhandle w) const {
  const bool command = core_.ctx().state.main.first<state::edwin_type>(
      [&](const state::edwin_type& t) { return t.win == w && t.kind == "command"; }).has_value();
  return command ? "*.scp" : "*.txt";
}

// ---- The editor windows' handler ------------------------------------------------

void Shell::editor_file_new(winhandle w, EditorControl& ed) {
  // Picks a name and empties the editor without touching the disk; the file is written by a later
  // Save. A cancelled dialog gives an empty name and changes nothing.
  Context& c = ctx();
  const std::string file = c.ui->file_open(
      "New text", det_mask(w), {{"*.txt", "*.txt"}, {"*.doc", "*.doc"}, {"*.*", "*.*"}}, "");
  if (file.empty()) return;
  // The old name goes first, so that a window has at most one edit_fname and Save cannot find an
  // outdated one.
  remove_window<state::edit_fname>(c.state.main, w);
  c.state.main.add(state::edit_fname{w, file});
  ed.replace_all("");
}

void Shell::editor_file_open(winhandle w, EditorControl& ed, bool convert) {
  Context& c = ctx();
  std::vector<ui::FileFilter> types = {{"*.txt", "*.txt"}, {"*.doc", "*.doc"}, {"*.log", "*.log"}};
  // Conversion is offered for the text types alone; a plain open also lists configuration,
  // thesaurus-type and script files and the catch-all mask.
  if (!convert)
    for (const char* p : {"*.cfg", "*.thr", "*.scp", "*.*"}) types.push_back({p, p});
  const std::string file = c.ui->file_open("New text", det_mask(w), types, "");
  if (file.empty()) return;
  std::string text = fs::read_file(file);
  // The file name changes only once the file has been read.
  remove_window<state::edit_fname>(c.state.main, w);
  c.state.main.add(state::edit_fname{w, file});
  if (convert) {
    const std::string choice = state::str_conv_dlg(*c.ui);
    state::set_wait_cursor(*c.ui, c.state.main, w);
    text = state::str_conv(choice, text);
    state::reset_cursor(*c.ui, w);
  }
  ed.replace_all(text);
}

void Shell::editor_save_as(winhandle w, EditorControl& ed) {
  Context& c = ctx();
  const std::string file = c.ui->file_save("Save As", "*.txt", {{"*.txt", "*.txt"}}, "");
  if (file.empty()) return;
  const std::string choice = state::str_conv_dlg(*c.ui);
  state::set_wait_cursor(*c.ui, c.state.main, w);
  try {
    // The conversion applies to what is written, while the editor keeps its own text. On an
    // exception the wait cursor is reset before it travels on to win_editor_eh, which reports a
    // RunError.
    facts::replace_file(file, state::str_conv(choice, ed.text()));
  } catch (...) {
    state::reset_cursor(*c.ui, w);
    throw;
  }
  state::reset_cursor(*c.ui, w);
  // The file name changes only once the file has been written.
  remove_window<state::edit_fname>(c.state.main, w);
  c.state.main.add(state::edit_fname{w, file});
  // Reached only after a successful write, so a failed one leaves the text marked as modified.
  ed.clear_modified();
}

// Events other than menu are answered inside the first switch; a menu event leaves it and is
// matched by id in the second. The control may be null when the frame has no editor for w, so each
// use tests it. A RunError from any branch is reported here and the event counts as consumed;
// other exceptions pass through.
Outcome Shell::win_editor_eh(winhandle w, const EditorEvent& e) {
  Context& c = ctx();
  EditorControl* ed = frame_.editor(w);
  using Op = EditorControl::Op;
  // Consumes the event even without a control, so the key or command is not offered elsewhere.
  auto run = [&](Op op) {
    if (ed) ed->run(op);
    return Outcome::consumed;
  };
  // Finds the field name at the caret and, as a side effect, stores it in curr_field. That happens
  // before the dialog or link opens, and the fact stays even if the opening fails.
  auto field = [&]() -> std::optional<std::string> {
    if (!ed) return std::nullopt;
    auto name = read_field_name1(ed->text(), ed->caret());
    if (!name) return std::nullopt;
    replace(c.state.main, state::curr_field{*name});
    return name;
  };
  try {
    switch (e.kind) {
      case EditorEvent::create:
        // A new window starts without a file name, so its first Save goes through Save As.
        remove_window<state::edit_fname>(c.state.main, w);
        return Outcome::consumed;
      case EditorEvent::user:
        return Outcome::consumed;
      case EditorEvent::size:
        return Outcome::consumed;
      case EditorEvent::destroy: {
        // The record-text window closed by the user: its fields go back
        // into the record (the record database takes the flag out first
        // when it closes the window itself); so does a record dialog's
        // object text.
        if (auto t = c.state.main.first<state::txt_flag>(); t && t->win == w && ed)
          records::txt_closed(c, ed->text());
        if (auto o = c.state.main.first<state::obj_flag>(); o && o->win == w && ed && record_dialogs_ > 0)
          records::obj_closed(c, ed->text());
        // The flags go after the two checks above, which need them to recognise the window. The
        // helper compares handles, so closing one editor keeps the flags of another.
        remove_window<state::txt_flag>(c.state.main, w);
        remove_window<state::obj_flag>(c.state.main, w);
        remove_window<state::comm_flag>(c.state.main, w);
        remove_window<state::edit_fname>(c.state.main, w);
        remove_window<state::edwin_type>(c.state.main, w);
        c.reactions.editors.erase(w);
        // Looks up the kind and key the window was placed under and stores its last outer
        // rectangle there, converted with the frame's metrics. A window without an entry has still
        // been cleaned up by now, but the event is returned as not handled.
        auto key = state::get_rect1(c.state.screencfg, w);
        if (!key) return Outcome::not_handled;
        const rct outer = frame_.outer_rect(w).value_or(rct{});
        state::put_rect1(c.state.screencfg, key->kind, key->key, w, convert(frame_.metrics(), outer));
        return Outcome::consumed;
      }
      case EditorEvent::keystroke:
        if (e.key == "Ctrl+F8") {
          auto name = field();
          if (!name || !n_.dlg_dbmenu_Create(c, w)) return Outcome::not_handled;
          // The value is looked up after the menu dialog has returned, so a change made there is
          // seen. The first value of that field goes to the clipboard; the text in the editor is
          // not altered.
          auto v = c.state.currec.first<state::value>(
              [&](const state::value& f) { return f.field == *name; });
          if (!v) return Outcome::not_handled;
          ed->set_clipboard(v->text);
          return Outcome::consumed;
        }
        if (e.key == "Ctrl+F7") {
          auto name = field();
          if (!name || !n_.show_link(c, *name)) return Outcome::not_handled;
          return Outcome::consumed;
        }
        if (e.key == "Ctrl+Ins") return run(Op::copy);
        if (e.key == "Shift+Del") return run(Op::cut);
        if (e.key == "Shift+Ins") return run(Op::paste);
        return Outcome::not_handled;
      case EditorEvent::other:
        return Outcome::not_handled;
      case EditorEvent::menu:
        break;
    }
    const int m = e.id;
    // This range is turned away before the command switch, since its default branch would hand
    // these ids to the task window.
    if (m >= id::ctl_first && m <= id::ctl_last) return Outcome::not_handled;
    switch (m) {
      case id::ed_options:
        return Outcome::consumed;
      case id::ed_font:
        // The font is remembered in the database only when the dialog returns one. editor_font
        // reads it back for windows created later.
        if (ed)
          if (auto font = ed->font_dialog())
            state::remember_edit_font(*c.db, c.state, state::make_edit_font(*font));
        return Outcome::consumed;
      case id::ed_search_again:
        return run(Op::search_again);
      case id::ed_replace:
        return run(Op::replace);
      case id::ed_goto_pos:
        return run(Op::goto_pos);
      case id::ed_goto_line:
        return run(Op::goto_line);
      case id::ed_search:
        return run(Op::search);
      case id::ed_new:
        if (ed) editor_file_new(w, *ed);
        return Outcome::consumed;
      case id::ed_open:
        if (ed) editor_file_open(w, *ed, false);
        return Outcome::consumed;
      case id::ed_open_as:
        if (ed) editor_file_open(w, *ed, true);
        return Outcome::consumed;
      case id::ed_save: {
        // The name is searched by window, as several editors can each have their own file. Without
        // one, Save becomes Save As, with its conversion dialog; with one, the text is written as
        // it stands.
        auto file = c.state.main.first<state::edit_fname>(
            [&](const state::edit_fname& f) { return f.win == w; });
        if (!ed) return Outcome::consumed;
        if (!file) {
          editor_save_as(w, *ed);
          return Outcome::consumed;
        }
        facts::replace_file(file->name, ed->text());
        ed->clear_modified();
        return Outcome::consumed;
      }
      case id::ed_save_as:
        if (ed) editor_save_as(w, *ed);
        return Outcome::consumed;
      case id::ed_close:
        return Outcome::consumed;
      case id::ed_exit:
        frame_.destroy_editor(w);
        return Outcome::consumed;
      case id::ed_paste:
        return run(Op::paste);
      case id::ed_delete:
        return run(Op::del);
      case id::ed_cut:
        return run(Op::cut);
      case id::ed_copy:
        return run(Op::copy);
      case id::ed_redo:
        return run(Op::redo);
      case id::ed_undo:
        return run(Op::undo);
      default:
        // An id that is not an editor command goes to the task window's handler, so the main menu
        // works while an editor has the focus.
        task_win_eh(TaskEvent{TaskEvent::menu, m});
        return Outcome::passed_on;
    }
  } catch (const RunError& err) {
    report(err);
    return Outcome::consumed;
  }
}

}  // namespace kq::shell
