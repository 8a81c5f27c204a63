// kqtool dialogue FILE|- [--answers FILE] [--menu process:N|misc:N]...
//   [--caret N] [--press K:go|exit|break|help]... [--facts] [--go N FILE]
//   [--next N FILE]... [--description] [--commit-at-end]:
//   starts the core in the current
// folder as the program starts it (its dictionary, "conv.dic", "quadel.err",
// "inf.kbo", created when missing, and "sem.kbo"), runs the text of FILE
// (standard input for "-") through the dialogue loop from its start with the
// headless UI over a task window of 1024x720 at (0,0) (its "task", "screen"
// and "toolbar" rectangles remembered as the shell remembers them), then
// the menu commands of --menu in order, and prints:
//   what the message window received, ended by a line feed (written as the
//   run goes, each sentence's text once its work is stored);
//   one line per box shown, in order: "--- Error: TEXT", "--- Note (TITLE):
//   TEXT", "--- Choose: ITEM|ITEM|...", "--- Ask: TEXT", "--- Input: PROMPT",
//   "--- Open file: TITLE", "--- Save file: TITLE";
//   with --caret or --press: "--- caret: N" (the command editor's caret
//   after the run) and "--- bar: open" or "--- bar: closed";
//   with --facts: "--- facts" and every fact of engine_facts, then of
//   vm_facts, one a line in term text, in table order;
//   with --description (and the bar): "--- description" and the text the
//   Description window holds after the run, ended by a line feed;
//   when the run wrote "answer.txt": "--- answer.txt" and its content.
// --go N FILE (without the bar): at the N-th event pump of the run, FILE's
// text runs through the typed-text dialogue loop nested, with its own text
// and position (as GO does while a long command pumps); the outer loop then
// goes on from its own position.
// At the end, when words were added to the dictionary and not saved, the
// question "Save the new words to the dictionary?" (an "ask" box: 1 Yes
// writes them over the dictionary files of the folder, 2 No or no answer
// drops them).
// The answers file scripts the boxes, one answer a line, taken in order per
// kind of box: "choose N" (N from 1; "choose -" closes the list), "ask N"
// (a button from 1), "input TEXT" ("input -" cancels), "file PATH" ("file -"
// cancels), "files P1|P2|..." (the names of a many-file dialog), "trace
// 1|2" (Continue or Break of the next waiting trace step).
// Without answers a list is closed, a question box closed, an input and a
// file dialog cancelled, and a trace step continued.
// With --caret or --press the text runs through the command bar, opened
// first (a headless bar with its three editors; the command editor holds
// the text with the caret before byte N, 1 by default); --press K:BUTTON
// presses that button of the bar at the K-th event pump of the run (after
// the text and the menus, events are pumped until every press is done).
// --next N FILE (with the bar, repeatable): after the run so far, FILE's
// text takes the place of the command editor's text, the caret before byte
// N, and GO is pressed again, in the same session (the bar opened again
// when it was closed). Each step's part of the output (its messages, its
// boxes, the Description window with --description, "--- answer.txt" when
// the step wrote the answer file) ends with a
// line "--- next" before the next step's; the last step's part ends as a
// run without --next does.
// --commit-at-end commits when the text ends instead of after each sentence
// (for benchmarks that compare the two).
// The exit code is 1 when the text or the answers cannot be read, the
// core cannot start, or damage was found in a store during the run.

#include <filesystem>
#include <functional>
#include <map>
#include <fstream>
#include <iostream>
#include <iterator>
#include <ostream>
#include <sstream>
#include <string>

#include "dialogue/channels.h"
#include "dialogue/command_bar.h"
#include "dialogue/dialogs.h"
#include "dialogue/dialogue.h"
#include "dialogue/dialogue_state.h"
#include "dialogue/file_commands.h"
#include "headless_run.h"
#include "kqtool.h"
#include "platform/facts/text_codec.h"
#include "platform/fs/fs.h"
#include "platform/text/run_error.h"
#include "platform/ui/headless_ui.h"
#include "reactions/reactions_state.h"
#include "reactions/services.h"
#include "startup/startup.h"
#include "state/state.h"
#include "state/windows.h"

namespace kq::tool {

using kq::ui::HeadlessUi;

bool read_all(const std::string& name, std::string& out) {
  if (name == "-") {
    out.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    return true;
  }
  std::ifstream in(name, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

// The scripted answers; false (saying why) for a line of another form.
bool script(HeadlessUi& ui, kq::dialogue::UiDialogs& dialogs, const std::string& text) {
  std::istringstream in(text);
  std::string line;
  int n = 0;
  while (std::getline(in, line)) {
    ++n;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    const auto space = line.find(' ');
    const std::string kind = line.substr(0, space);
    const std::string arg = space == std::string::npos ? "" : line.substr(space + 1);
    try {
      if (kind == "choose") {
        ui.answer_choose(arg == "-" ? std::nullopt : std::optional<int>(std::stoi(arg) - 1));
      } else if (kind == "ask") {
        ui.answer_ask(std::stoi(arg) - 1);
      } else if (kind == "input") {
        ui.answer_input(arg == "-" ? std::nullopt : std::optional<std::string>(arg));
      } else if (kind == "file") {
        ui.answer_file(arg == "-" ? std::string() : arg);
      } else if (kind == "files") {
        std::vector<std::string> names;
        for (std::size_t from = 0;;) {
          const auto bar = arg.find('|', from);
          names.push_back(arg.substr(from, bar == std::string::npos ? std::string::npos : bar - from));
          if (bar == std::string::npos) break;
          from = bar + 1;
        }
        ui.answer_files(std::move(names));
      } else if (kind == "trace" && (arg == "1" || arg == "2")) {
        dialogs.answer_trace(std::stoi(arg));
      } else {
        throw std::invalid_argument(kind);
      }
    } catch (const std::exception&) {
      std::cerr << "dialogue: answers line " << n << ": " << line << "\n";
      return false;
    }
  }
  return true;
}

bool load_answers(HeadlessUi& ui, kq::dialogue::UiDialogs& dialogs, const std::string& file,
                  std::string_view tool) {
  if (file.empty()) return true;
  std::string answers;
  if (!read_all(file, answers)) {
    std::cerr << tool << ": cannot read " << file << "\n";
    return false;
  }
  return script(ui, dialogs, answers);
}

void print_boxes(const HeadlessUi& ui, std::ostream& out, std::size_t from) {
  for (std::size_t i = from; i < ui.boxes().size(); ++i) {
    const HeadlessUi::Box& b = ui.boxes()[i];
    switch (b.kind) {
      case HeadlessUi::BoxKind::error:
        out << "--- Error: " << b.text << "\n";
        break;
      case HeadlessUi::BoxKind::note:
        out << "--- Note (" << b.title << "): " << b.text << "\n";
        break;
      case HeadlessUi::BoxKind::choose:
      case HeadlessUi::BoxKind::choose_many: {
        out << "--- Choose:";
        const char* sep = " ";
        for (const std::string& i : b.items) {
          out << sep << i;
          sep = "|";
        }
        out << "\n";
        // The list's text, when it has one, a line each after "    ".
        std::istringstream lines(b.text);
        for (std::string l; std::getline(lines, l);) out << "    " << l << "\n";
        break;
      }
      case HeadlessUi::BoxKind::ask:
        out << "--- Ask: " << b.text << "\n";
        break;
      case HeadlessUi::BoxKind::input:
        out << "--- Input: " << b.text << "\n";
        break;
      case HeadlessUi::BoxKind::file_open:
      case HeadlessUi::BoxKind::file_open_many:
        out << "--- Open file: " << b.title << "\n";
        break;
      case HeadlessUi::BoxKind::file_save:
        out << "--- Save file: " << b.title << "\n";
        break;
    }
  }
}

void remember_task(Context& ctx, ui::winhandle task) {
  auto& cfg = ctx.state.screencfg;
  cfg.add(state::rect{"screen", task, kTask});
  cfg.add(state::rect{"task", task, kTask});
  cfg.add(state::rect{"toolbar", task, kToolbar});
}

}  // namespace kq::tool

namespace {

namespace fsys = std::filesystem;
using kq::ui::HeadlessUi;
using kq::tool::print_boxes;
using kq::tool::read_all;
using kq::tool::script;

std::optional<fsys::file_time_type> stamp(const fsys::path& p) {
  std::error_code ec;
  auto t = fsys::last_write_time(p, ec);
  if (ec) return std::nullopt;
  return t;
}

// Sets the file's time far back (a file system's clock may not tell two
// writes a millisecond apart); its stamp then, nullopt when it is missing.
std::optional<fsys::file_time_type> backdate(const fsys::path& p) {
  std::error_code ec;
  fsys::last_write_time(p, fsys::file_time_type{}, ec);
  return stamp(p);
}

using kq::tool::kTask;
using kq::tool::remember_task;
constexpr kq::ui::rct kMessages{0, 540, 1024, 692};

// A headless command bar's windows: editors in memory, the answer window
// registered as the reactions' editor.
class ToolHost final : public kq::dialogue::BarHost {
 public:
  ToolHost(kq::Context& ctx, HeadlessUi& ui) : ctx_(ctx), ui_(ui) {}
  std::string command_text;
  std::int64_t command_caret = 1;
  std::int64_t last_caret = 1;
  std::vector<std::string> helps;

  void maximise_task() override { maximised_ = true; }
  void restore_task() override { maximised_ = false; }
  bool task_maximised() const override { return maximised_; }
  void enable_menu(std::string_view, bool) override {}
  void create_obj(kq::Context& ctx, std::string_view) override {
    ctx.state.main.add(kq::state::obj_flag{editor("")});
  }
  void win_editor_Create(kq::Context& ctx, const std::string& text) override {
    auto w = editor(text);
    ctx.state.main.add(kq::state::txt_flag{w});
    ctx.reactions.editors[w] = &editors_[w.id];
  }
  void win_command_Create(kq::Context& ctx) override {
    auto w = editor(command_text);
    editors_[w.id].set_caret(command_caret);
    ctx.state.main.add(kq::state::comm_flag{w});
  }
  void destroy_window(kq::ui::winhandle w) override {
    ctx_.reactions.editors.erase(w);
    editors_.erase(w.id);
  }
  std::optional<std::string> editor_text(kq::ui::winhandle w) override {
    auto it = editors_.find(w.id);
    if (it == editors_.end()) return std::nullopt;
    return it->second.text;
  }
  std::int64_t caret(kq::ui::winhandle w) override {
    auto it = editors_.find(w.id);
    return it == editors_.end() ? 1 : it->second.caret();
  }
  void set_caret(kq::ui::winhandle w, std::int64_t pos) override {
    auto it = editors_.find(w.id);
    if (it == editors_.end()) return;
    it->second.set_caret(pos);
    last_caret = it->second.caret();
  }
  void focus(kq::ui::winhandle) override {}
  // The command editor holds `text` with the caret before byte `caret`, as
  // typed over the old text.
  void retype(kq::Context& ctx, const std::string& text, std::int64_t caret) {
    command_text = text;
    command_caret = caret;
    last_caret = caret;
    auto comm = ctx.state.main.first<kq::state::comm_flag>();
    if (!comm) return;
    auto it = editors_.find(comm->win.id);
    if (it == editors_.end()) return;
    it->second.text = text;
    it->second.set_caret(caret);
  }
  // The Description window's text; nullopt when none is open.
  std::optional<std::string> description(kq::Context& ctx) {
    auto txt = ctx.state.main.first<kq::state::txt_flag>();
    if (!txt) return std::nullopt;
    return editor_text(txt->win);
  }
  kq::ui::rct message_rect() override { return kMessages; }
  kq::ui::rct client_on_screen(kq::ui::winhandle w) override {
    return ui_.outer_rect(w).value_or(kq::ui::rct{});
  }
  void show_help(const std::string& path, std::function<void()>) override { helps.push_back(path); }

 private:
  kq::ui::winhandle editor(const std::string& text) {
    auto w = ui_.add_window({10, 10, 410, 310}, {10, 10, 410, 310});
    editors_[w.id].text = text;
    return w;
  }
  kq::Context& ctx_;
  HeadlessUi& ui_;
  bool maximised_ = false;
  std::map<std::uint32_t, kq::reactions::TextEditor> editors_;
};

struct Press {
  long pump = 0;
  std::string button;
};

bool parse_menu(const std::string& arg, std::pair<bool, int>& out) {
  const auto colon = arg.find(':');
  if (colon == std::string::npos) return false;
  const std::string kind = arg.substr(0, colon);
  if (kind != "process" && kind != "misc") return false;
  try {
    out = {kind == "process", std::stoi(arg.substr(colon + 1))};
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

bool parse_press(const std::string& arg, Press& out) {
  const auto colon = arg.find(':');
  if (colon == std::string::npos) return false;
  out.button = arg.substr(colon + 1);
  if (out.button != "go" && out.button != "exit" && out.button != "break" && out.button != "help")
    return false;
  try {
    out.pump = std::stol(arg.substr(0, colon));
  } catch (const std::exception&) {
    return false;
  }
  return out.pump > 0;
}

void print_facts(kq::Context& ctx, std::ostream& out) {
  out << "--- facts\n";
  auto line = [&](const auto& fact) { out << kq::facts::to_text(fact) << "\n"; };
  ctx.dialogue.facts.for_each(line);
  ctx.dialogue.vm.for_each(line);
}

// A text run nested, as GO does while a command pumps: the outer loop's
// text, position and loop switches are put back afterwards.
void run_nested(kq::Context& ctx, const std::string& text) {
  namespace d = kq::dialogue;
  auto& f = ctx.dialogue.facts;
  const auto outer_text = ctx.state.main.first<kq::state::tmp_str1>();
  const auto outer_pos = f.all<d::pos>();
  const bool edit = f.has<d::edit_flag>(), stop = f.has<d::stop_flag>();
  const bool noexit = f.has<d::noexit_flag>();
  ctx.state.main.remove_all<kq::state::tmp_str1>();
  ctx.state.main.add(kq::state::tmp_str1{text});
  d::put_pos(f, 0);
  d::dialogue(ctx);
  ctx.state.main.remove_all<kq::state::tmp_str1>();
  if (outer_text) ctx.state.main.add(*outer_text);
  f.remove_all<d::pos>();
  for (const d::pos& p : outer_pos) f.add(p);
  f.remove_all<d::edit_flag>();
  f.remove_all<d::stop_flag>();
  if (edit) f.add(d::edit_flag{});
  if (stop) f.add(d::stop_flag{});
  if (noexit && !f.has<d::noexit_flag>()) f.add(d::noexit_flag{});
}

int run_dialogue(const kq::tool::Args& args, std::ostream& out) {
  std::string file, answers_file, go_file;
  struct Next {
    std::int64_t caret = 1;
    std::string file, text;
  };
  std::vector<Next> nexts;
  bool show_facts = false, commit_at_end = false, show_description = false;
  long go_at = 0;
  std::vector<std::pair<bool, int>> menus;
  std::vector<Press> presses;
  std::optional<std::int64_t> caret;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--answers" && i + 1 < args.size()) {
      answers_file = args[++i];
    } else if (args[i] == "--menu" && i + 1 < args.size()) {
      std::pair<bool, int> m;
      if (!parse_menu(args[++i], m)) return kq::tool::kUsage;
      menus.push_back(m);
    } else if (args[i] == "--press" && i + 1 < args.size()) {
      Press p;
      if (!parse_press(args[++i], p)) return kq::tool::kUsage;
      presses.push_back(p);
    } else if (args[i] == "--caret" && i + 1 < args.size()) {
      try {
        caret = std::stoll(args[++i]);
      } catch (const std::exception&) {
        return kq::tool::kUsage;
      }
    } else if (args[i] == "--next" && i + 2 < args.size()) {
      Next n;
      try {
        n.caret = std::stoll(args[++i]);
      } catch (const std::exception&) {
        return kq::tool::kUsage;
      }
      n.file = args[++i];
      nexts.push_back(std::move(n));
    } else if (args[i] == "--commit-at-end") {
      commit_at_end = true;
    } else if (args[i] == "--facts") {
      show_facts = true;
    } else if (args[i] == "--description") {
      show_description = true;
    } else if (args[i] == "--go" && i + 2 < args.size()) {
      try {
        go_at = std::stol(args[++i]);
      } catch (const std::exception&) {
        return kq::tool::kUsage;
      }
      if (go_at < 1) return kq::tool::kUsage;
      go_file = args[++i];
    } else if (file.empty()) {
      file = args[i];
    } else {
      return kq::tool::kUsage;
    }
  }
  if (file.empty()) return kq::tool::kUsage;
  if (!nexts.empty() && !caret) caret = 1;  // the steps run through the bar

  std::string text;
  if (!read_all(file, text)) {
    std::cerr << "dialogue: cannot read " << file << "\n";
    return 1;
  }
  HeadlessUi ui;
  kq::dialogue::UiDialogs dialogs;
  if (!kq::tool::load_answers(ui, dialogs, answers_file, "dialogue")) return 1;
  std::string go_text;
  if (!go_file.empty() && !read_all(go_file, go_text)) {
    std::cerr << "dialogue: cannot read " << go_file << "\n";
    return 1;
  }
  for (Next& n : nexts) {
    if (!read_all(n.file, n.text)) {
      std::cerr << "dialogue: cannot read " << n.file << "\n";
      return 1;
    }
  }
  std::ostringstream facts;
  const auto task = ui.add_window(kTask, kTask);
  const bool with_bar = caret.has_value() || !presses.empty();

  const fsys::path answer = fsys::current_path() / std::string(kq::dialogue::kAnswerFile);
  auto before = stamp(answer);
  std::size_t boxes_before = 0;
  std::optional<std::int64_t> final_caret;
  bool bar_open = false;
  std::vector<std::string> helps;
  bool damaged = false;
  std::optional<std::string> description;
  auto print_description = [&](const std::optional<std::string>& text) {
    if (!show_description || !with_bar) return;
    out << "--- description\n";
    if (text && !text->empty()) out << *text << (text->back() == '\n' ? "" : "\n");
  };
  ui.echo_to(&out);
  try {
    kq::startup::Core core(ui);
    kq::Context& ctx = core.ctx();
    ctx.dialogue.commit_at_end = commit_at_end;
    remember_task(ctx, task);
    ctx.dialogue.dialogs = &dialogs;
    if (with_bar) {
      ToolHost host(ctx, ui);
      host.command_text = text;
      host.command_caret = caret.value_or(1);
      kq::dialogue::CommandBar bar(ctx, host);
      long pump = 0;
      std::size_t done = 0;
      std::function<void()> tick = [&] {
        ++pump;
        for (const Press& p : presses) {
          if (p.pump != pump) continue;
          ++done;
          if (!bar.is_open()) continue;
          if (p.button == "go") {
            if (!bar.go()) bar.destroyed();
          } else if (p.button == "exit") {
            if (!bar.exit()) bar.destroyed();
          } else if (p.button == "break") {
            bar.break_pressed();
          } else {
            bar.help();
          }
        }
        if (done < presses.size()) ui.post(tick);
      };
      if (!presses.empty()) ui.post(tick);
      bar.open(ui.add_window({0, 600, 248, 640}, {0, 600, 248, 640}));
      host.last_caret = host.command_caret;
      if (!bar.go()) bar.destroyed();
      for (const auto& [is_process, n] : menus)
        is_process ? kq::dialogue::process(ctx, n) : kq::dialogue::misc(ctx, n);
      while (done < presses.size()) ui.process_events();
      for (const Next& n : nexts) {
        // The step's part: its messages, boxes and answer file.
        ui.output_stored();
        out << "\n";
        print_boxes(ui, out, boxes_before);
        boxes_before = ui.boxes().size();
        print_description(host.description(ctx));
        const auto now = stamp(answer);
        if (now && now != before) out << "--- answer.txt\n" << kq::fs::read_text(answer.string());
        out << "--- next\n";
        // Dated back, so that the next step's write shows, however soon.
        before = backdate(answer);
        host.retype(ctx, n.text, n.caret);
        if (!bar.is_open()) bar.open(ui.add_window({0, 600, 248, 640}, {0, 600, 248, 640}));
        host.retype(ctx, n.text, n.caret);
        if (!bar.go()) bar.destroyed();
      }
      final_caret = host.last_caret;
      bar_open = bar.is_open();
      helps = host.helps;
      description = host.description(ctx);
      ctx.dialogue.dialogs = nullptr;
      if (bar.is_open()) bar.destroyed();
      kq::dialogue::save_new_words(ctx);
    } else {
      std::function<void()> go_tick;
      if (go_at > 0) {
        // Posted work runs at the next pump; it posts itself again until
        // the N-th.
        go_tick = [&] {
          if (ui.pumps() >= go_at) {
            run_nested(ctx, go_text);
          } else {
            ui.post(go_tick);
          }
        };
        ui.post(go_tick);
      }
      core.go(text);
      for (const auto& [is_process, n] : menus)
        is_process ? kq::dialogue::process(ctx, n) : kq::dialogue::misc(ctx, n);
      ctx.dialogue.dialogs = nullptr;
      kq::dialogue::save_new_words(ctx);
    }
    if (show_facts) print_facts(ctx, facts);
    damaged = core.damage_found();
  } catch (const kq::RunError& e) {
    ui.output_stored();
    out << "\n";
    std::cerr << "dialogue: the core did not start: " << e.what() << "\n";
    return 1;
  }
  ui.output_stored();
  ui.echo_to(nullptr);
  out << "\n";
  print_boxes(ui, out, boxes_before);
  // The help file of the program folder, named from the current folder.
  const std::string here = fsys::current_path().string() + "/";
  for (const std::string& h : helps)
    out << "--- Help: " << (h.rfind(here, 0) == 0 ? h.substr(here.size()) : h) << "\n";
  if (with_bar) {
    out << "--- caret: " << *final_caret << "\n";
    out << "--- bar: " << (bar_open ? "open" : "closed") << "\n";
  }
  out << facts.str();
  print_description(description);
  const auto after = stamp(answer);
  if (after && after != before) out << "--- answer.txt\n" << kq::fs::read_text(answer.string());
  return damaged ? 1 : 0;
}

KQTOOL_COMMAND(dialogue,
               "dialogue FILE|- [--answers FILE] [--menu process:N|misc:N]... [--caret N] "
               "[--press K:go|exit|break|help]... [--facts] [--go N FILE] [--next N FILE]... "
               "[--description] [--commit-at-end]",
               run_dialogue);

}  // namespace
