#pragma once
// A task window over the headless frame in a fresh folder holding the
// default data, with neighbours that record what the shell asks of them.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "import_report/import.h"
#include "platform/fs/fs.h"
#include "platform/ui/headless_ui.h"
#include "shell/headless_frame.h"
#include "shell/shell.h"
#include "startup/startup.h"

namespace kq::shell::test {

namespace fsys = std::filesystem;

// Neighbours that succeed or fail on request and log their calls.
class FakeNeighbours final : public StandInNeighbours {
 public:
  std::vector<std::string> calls;
  bool db_ok = true;
  bool templ_ok = true;
  std::vector<std::string> w_modes;  // w_mode seen by each imp_data

  bool open_db(Context&) override { calls.push_back("open_db"); return db_ok; }
  bool new_db(Context&) override { calls.push_back("new_db"); return db_ok; }
  void close_db(Context&) override { calls.push_back("close_db"); }
  bool templ_match(Context&, winhandle) override {
    calls.push_back("templ_match");
    return templ_ok;
  }
  import_report::ImportResult imp_data(Context& ctx, const std::string& file, fs::TextFile& infil,
                                       fs::TextFile& logfil) override;
  // Reads "import.cfg" as the program's neighbours do.
  void read_imp_cfg(Context& ctx) override;
  import_report::importcfg_facts entities;
  // Shows "report N" in an editor window.
  bool rep_gen(Context&, winhandle parent, int mode, EditorFn editor) override {
    calls.push_back("rep_gen " + std::to_string(mode));
    return editor(parent, "report " + std::to_string(mode));
  }
};

class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Builds the shell (the task window exists, nothing started).
  void make();
  void start() { shell->task_win_eh(TaskEvent{TaskEvent::create}); }
  Outcome menu(int id) { return shell->task_win_eh(TaskEvent{TaskEvent::menu, id}); }
  Context& ctx() { return shell->ctx(); }
  std::string path(const std::string& name) const { return (dir / name).string(); }
  void write(const std::string& name, const std::string& text);
  std::string read(const std::string& name) const;
  std::vector<std::string> errors() const;

  fsys::path dir;
  fsys::path old;
  ui::HeadlessUi ui;
  std::unique_ptr<startup::Core> core;
  std::unique_ptr<HeadlessFrame> frame;
  std::unique_ptr<HeadlessCommandBar> bar;
  FakeNeighbours n;
  std::unique_ptr<Shell> shell;
};

}  // namespace kq::shell::test
