// kqtool dialogue FILE|- [--answers FILE] [--commit-at-end]: starts the core in the current
// folder as the program starts it (its dictionary, "conv.dic", "quadel.err",
// "inf.kbo", created when missing, and "sem.kbo"), runs the text of FILE
// (standard input for "-") through the dialogue loop from its start with the
// headless UI, and prints:
//   what the message window received, ended by a line feed (written as the
//   run goes, each sentence's text once its work is stored);
//   one line per box shown, in order: "--- Error: TEXT", "--- Note (TITLE):
//   TEXT", "--- Choose: ITEM|ITEM|...", "--- Ask: TEXT", "--- Input: PROMPT";
//   when the run wrote "answer.txt": "--- answer.txt" and its content.
// The answers file scripts the boxes, one answer a line, taken in order per
// kind of box: "choose N" (N from 1; "choose -" closes the list), "ask N"
// (a button from 1), "input TEXT" ("input -" cancels). Without answers a
// list is closed, a question box closed and an input cancelled.
// --commit-at-end commits when the text ends instead of after each sentence
// (for benchmarks that compare the two).
// The exit code is 1 when the text or the answers cannot be read or the
// core cannot start.

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <ostream>
#include <sstream>
#include <string>

#include "dialogue/channels.h"
#include "dialogue/dialogue_state.h"
#include "kqtool.h"
#include "platform/fs/fs.h"
#include "platform/text/run_error.h"
#include "platform/ui/headless_ui.h"
#include "startup/startup.h"

namespace {

namespace fsys = std::filesystem;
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
bool script(HeadlessUi& ui, const std::string& text) {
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

void print_boxes(const HeadlessUi& ui, std::ostream& out) {
  for (const HeadlessUi::Box& b : ui.boxes()) {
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
        break;
      }
      case HeadlessUi::BoxKind::ask:
        out << "--- Ask: " << b.text << "\n";
        break;
      case HeadlessUi::BoxKind::input:
        out << "--- Input: " << b.text << "\n";
        break;
    }
  }
}

std::optional<fsys::file_time_type> stamp(const fsys::path& p) {
  std::error_code ec;
  auto t = fsys::last_write_time(p, ec);
  if (ec) return std::nullopt;
  return t;
}

int run_dialogue(const kq::tool::Args& args, std::ostream& out) {
  std::string file, answers_file;
  bool commit_at_end = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--answers" && i + 1 < args.size()) {
      answers_file = args[++i];
    } else if (args[i] == "--commit-at-end") {
      commit_at_end = true;
    } else if (file.empty()) {
      file = args[i];
    } else {
      return kq::tool::kUsage;
    }
  }
  if (file.empty()) return kq::tool::kUsage;

  std::string text;
  if (!read_all(file, text)) {
    std::cerr << "dialogue: cannot read " << file << "\n";
    return 1;
  }
  HeadlessUi ui;
  if (!answers_file.empty()) {
    std::string answers;
    if (!read_all(answers_file, answers)) {
      std::cerr << "dialogue: cannot read " << answers_file << "\n";
      return 1;
    }
    if (!script(ui, answers)) return 1;
  }

  const fsys::path answer = fsys::current_path() / std::string(kq::dialogue::kAnswerFile);
  const auto before = stamp(answer);
  ui.echo_to(&out);
  try {
    kq::startup::Core core(ui);
    core.ctx().dialogue.commit_at_end = commit_at_end;
    core.go(text);
  } catch (const kq::RunError& e) {
    ui.output_stored();
    out << "\n";
    std::cerr << "dialogue: the core did not start: " << e.what() << "\n";
    return 1;
  }
  ui.output_stored();
  ui.echo_to(nullptr);
  out << "\n";
  print_boxes(ui, out);
  const auto after = stamp(answer);
  if (after && after != before) out << "--- answer.txt\n" << kq::fs::read_text(answer.string());
  return 0;
}

KQTOOL_COMMAND(dialogue, "dialogue FILE|- [--answers FILE] [--commit-at-end]", run_dialogue);

}  // namespace
