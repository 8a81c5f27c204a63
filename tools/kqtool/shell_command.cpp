// kqtool shell SCRIPT [--answers FILE] [--screen WxH]: the core shell over
// a headless frame in the current folder (the maximised task window's
// client WxH, default 1000x700, at (0,0); frame metrics 0). Script lines:
//   start | end                   the task window's create / destroy event
//   menu ID | key KEY             a menu command / an accelerator key
//   maximise | restore            the task window's state
//   place editor|object|command|plain   prints "place KIND: rct(...)"
//   rects                         the rect and commrect facts
//   field POS TEXT                prints "field: NAME" or "field: none"
//   toolbar                       "ID TOOLTIP|HELP" per button
//   facts                         main_facts and field_syn
// Answers as `dialogue` takes them, and "file PATH", "file -" (cancel),
// "files P1|P2|...". Output: the script's prints, then the message window,
// the boxes as `dialogue` prints them and "--- Beep" per beep, then
// "--- title: T", "--- checked: IDS", "--- work_dir: F", "--- db_name: F",
// "--- kb: FILE", and "--- screen.cfg" with the file when the run wrote it.
// Paths in the starting folder print as "./NAME".

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>

#include "headless_run.h"
#include "kqtool.h"
#include "lexicon/store.h"
#include "platform/facts/fact_table.h"
#include "platform/text/run_error.h"
#include "platform/ui/headless_ui.h"
#include "shell/headless_frame.h"
#include "shell/menus.h"
#include "shell/shell.h"
#include "startup/startup.h"
#include "state/state.h"

namespace {

namespace fsys = std::filesystem;
using kq::ui::HeadlessUi;
using kq::tool::read_all;

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

void print_boxes_and_beeps(const HeadlessUi& ui, std::ostream& out) {
  kq::tool::print_boxes(ui, out);
  for (std::size_t i = 0; i < ui.sounds().size(); ++i) out << "--- Beep\n";
}

std::optional<fsys::file_time_type> cfg_stamp(const fsys::path& p) {
  std::error_code ec;
  auto t = fsys::last_write_time(p, ec);
  if (ec) return std::nullopt;
  return t;
}

int run_script(const kq::tool::Args& args, std::ostream& out) {
  std::string file, answers_file;
  int width = 1000, height = 700;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--answers" && i + 1 < args.size()) {
      answers_file = args[++i];
    } else if (args[i] == "--screen" && i + 1 < args.size()) {
      if (std::sscanf(args[++i].c_str(), "%dx%d", &width, &height) != 2) return kq::tool::kUsage;
    } else if (file.empty()) {
      file = args[i];
    } else {
      return kq::tool::kUsage;
    }
  }
  if (file.empty()) return kq::tool::kUsage;
  std::string script;
  if (!read_all(file, script)) {
    std::cerr << "shell: cannot read " << file << "\n";
    return 1;
  }
  HeadlessUi ui;
  kq::dialogue::UiDialogs dialogs;
  if (!kq::tool::load_answers(ui, dialogs, answers_file, "shell")) return 1;

  const fsys::path cfg_path = fsys::current_path() / kq::shell::kScreenCfg;
  const auto before = cfg_stamp(cfg_path);
  kq::startup::Core core(ui, kq::startup::Core::Deferred{});
  kq::shell::HeadlessFrame frame(width, height);
  kq::shell::HeadlessCommandBar bar(frame);
  kq::shell::CoreNeighbours neighbours;
  kq::shell::Shell shell(core, frame, bar, neighbours);
  frame.attach(&shell);
  bar.attach(&shell);
  kq::Context& ctx = shell.ctx();
  using kq::shell::TaskEvent;

  for (const std::string& line : lines_of(script)) {
    if (line.empty() || line[0] == '%') continue;
    std::istringstream in(line);
    std::string word;
    in >> word;
    if (word == "start") {
      shell.task_win_eh(TaskEvent{TaskEvent::create});
    } else if (word == "end") {
      frame.destroy();
    } else if (word == "menu") {
      int id = 0;
      in >> id;
      shell.task_win_eh(TaskEvent{TaskEvent::menu, id});
    } else if (word == "key") {
      std::string key;
      in >> key;
      shell.accelerator(key, kq::ui::winhandle{0});
    } else if (word == "maximise") {
      frame.maximise();
    } else if (word == "restore") {
      frame.restore();
    } else if (word == "place") {
      std::string kind;
      in >> kind;
      const auto g = shell.geometry(frame.task_window());
      const auto& cfg = ctx.state.screencfg;
      std::optional<kq::ui::rct> r;
      if (kind == "editor") r = kq::shell::calc_edit_rect(cfg, g);
      else if (kind == "object") r = kq::shell::calc_obj_rect(cfg, g);
      else if (kind == "command") r = kq::shell::calc_comm_rect(cfg, g);
      else if (kind == "plain") r = kq::shell::calc_plain_rect(g);
      else {
        std::cerr << "shell: place " << kind << "?\n";
        return 1;
      }
      out << "place " << kind << ": " << (r ? kq::facts::to_text(*r) : std::string("none")) << "\n";
    } else if (word == "rects") {
      for (const auto& r : ctx.state.screencfg.all<kq::state::commrect>()) out << kq::facts::to_text(r) << "\n";
      for (const auto& r : ctx.state.screencfg.all<kq::state::rect>()) out << kq::facts::to_text(r) << "\n";
    } else if (word == "field") {
      std::int64_t pos = 0;
      in >> pos;
      std::string text;
      std::getline(in, text);
      if (!text.empty() && text[0] == ' ') text.erase(0, 1);
      std::string unescaped;
      for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
          unescaped += '\n';
          ++i;
        } else {
          unescaped += text[i];
        }
      }
      auto name = kq::shell::read_field_name1(unescaped, pos);
      out << "field: " << (name ? *name : std::string("none")) << "\n";
    } else if (word == "toolbar") {
      for (const auto& b : kq::shell::toolbar())
        if (b.id != 0)
          out << b.id << " " << kq::shell::tooltip(b) << "|" << kq::shell::help_text(b) << "\n";
    } else if (word == "facts") {
      ctx.state.main.for_each([&](const auto& f) { out << kq::facts::to_text(f) << "\n"; });
      ctx.state.fieldsyn.for_each([&](const auto& f) { out << kq::facts::to_text(f) << "\n"; });
    } else {
      std::cerr << "shell: script line: " << line << "\n";
      return 1;
    }
  }

  out << ui.message_text() << "\n";
  print_boxes_and_beeps(ui, out);
  out << "--- title: " << frame.title << "\n";
  out << "--- checked:";
  for (int id : frame.checked) out << " " << id;
  out << "\n";
  auto wd = ctx.state.main.first<kq::state::work_dir>();
  out << "--- work_dir: " << (wd ? wd->value : "") << "\n";
  auto db = ctx.state.main.first<kq::state::db_name>();
  out << "--- db_name: " << (db ? db->value : "") << "\n";
  out << "--- kb: " << kq::lexicon::get_kb_name(ctx).file_name << "\n";
  const auto after = cfg_stamp(cfg_path);
  if (after && after != before) {
    std::string text;
    read_all(cfg_path.string(), text);
    out << "--- screen.cfg\n" << text;
  }
  return core.damage_found() ? 1 : 0;
}

// Paths under the folder the run started in are printed as "./...", so
// that the output does not depend on where it ran.
int run_shell(const kq::tool::Args& args, std::ostream& out) {
  std::string start = fsys::current_path().string();
  if (start.empty() || start.back() != '/') start += '/';
  std::ostringstream buffer;
  const int rc = run_script(args, buffer);
  std::string text = buffer.str();
  for (std::size_t at = 0; (at = text.find(start, at)) != std::string::npos; at += 2)
    text.replace(at, start.size(), "./");
  out << text;
  return rc;
}

}  // namespace

KQTOOL_COMMAND(shell, "shell SCRIPT [--answers FILE] [--screen WxH]", run_shell);
