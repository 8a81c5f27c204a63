/*
 * Gives a shell test its own data folder as current directory and a shell running over a headless
 * frame, and undoes both afterwards. The shell is built by make, apart from SetUp, so files
 * written between the two are there when the core is made. The fake import leaves its traces in
 * the log file and in the recorded calls.
 */
#include "fixture.h"

#include "../support/data_folder.h"

#include <fstream>
#include <iterator>

#include "state/main_facts.h"
#include "state/record_services.h"
#include "state/state.h"

namespace kq::shell::test {

import_report::ImportResult FakeNeighbours::imp_data(Context& ctx, const std::string& file, fs::TextFile& infil,
                                                     fs::TextFile& logfil) {
  calls.push_back("imp_data " + fsys::path(file).filename().string());
  auto m = ctx.state.main.first<state::w_mode>();
  // One entry per import, empty when no w_mode is set.
  w_modes.push_back(m ? m->value : "");
  while (auto line = infil.read_line()) logfil.write(*line + "\n");
  import_report::ImportResult r;
  r.stored = 1;
  return r;
}

void FakeNeighbours::read_imp_cfg(Context& ctx) {
  // A second reading replaces the first instead of adding to it.
  entities.clear();
  import_report::read_imp_cfg(entities, state::add_exe_path(ctx.state, "import.cfg"));
}

void ShellTest::SetUp() {
  old = fsys::current_path();
  dir = kq::test::fresh_data_folder("kq_shell_", KQ_DATA_OUT);
  fsys::current_path(dir);
}

void ShellTest::make() {
  core = std::make_unique<startup::Core>(ui, startup::Core::Deferred{});
  frame = std::make_unique<HeadlessFrame>(1000, 700);
  bar = std::make_unique<HeadlessCommandBar>(*frame);
  shell = std::make_unique<Shell>(*core, *frame, *bar, n);
  frame->attach(shell.get());
  bar->attach(shell.get());
}

void ShellTest::TearDown() {
  // No frame exists if make never ran, and a test may have destroyed it already.
  if (frame && !frame->destroyed) frame->destroy();
  // Users go before what they refer to: shell, then bar, then frame.
  shell.reset();
  bar.reset();
  frame.reset();
  core.reset();
  // Leave the folder first; Windows refuses to remove a current directory.
  fsys::current_path(old);
  std::error_code ec;
  fsys::remove_all(dir, ec);
}

void ShellTest::write(const std::string& name, const std::string& text) {
  std::ofstream(path(name), std::ios::binary) << text;
}

std::string ShellTest::read(const std::string& name) const {
  // A file that cannot be opened reads as empty text.
  std::ifstream in(path(name), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> ShellTest::errors() const {
  std::vector<std::string> out;
  for (const auto& b : ui.boxes())
    if (b.kind == ui::HeadlessUi::BoxKind::error) out.push_back(b.text);
  return out;
}

}  // namespace kq::shell::test
