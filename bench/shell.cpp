// The task window offscreen (QT_QPA_PLATFORM=offscreen): start-up to the
// first handled event with the default data, Open and Save of a 10 MB text
// in an editor window, and 100,000 lines written to the message window.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QPlainTextEdit>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/facts/fact_table.h"
#include "platform/fs/fs.h"
#include "shell/ids.h"
#include "shell/qt/editor_window.h"
#include "shell/qt/task_window.h"
#include "shell/shell.h"
#include "startup/startup.h"
#include "state/state.h"
#include "bench_main.h"

namespace {

namespace fsys = std::filesystem;
using namespace kq;

// A folder with the default data, made once.
const fsys::path& data_folder() {
  static const fsys::path dir = [] {
    fsys::path d = kq::bench::scratch() / "data";
    fsys::create_directories(d);
    for (const auto& e : fsys::directory_iterator(KQ_DATA_OUT)) fsys::copy_file(e.path(), d / e.path().filename());
    return d;
  }();
  return dir;
}

struct Program {
  ui::QtUi ui;
  startup::Core core{ui, startup::Core::Deferred{}};
  shell::qt::TaskWindow task{ui};
  shell::qt::DialogueCommandBar bar{ui, task, core.ctx()};
  shell::StandInNeighbours n;
  shell::Shell sh{core, task, bar, n};
  Program() {
    task.attach(&sh);
    task.resize(1024, 720);
    task.show();
  }
  ~Program() { task.close(); }
};

void BM_StartUp(benchmark::State& state) {
  fsys::current_path(data_folder());
  for (auto _ : state) {
    auto p = std::make_unique<Program>();
    p->task.start();
    QCoreApplication::processEvents();
    state.PauseTiming();
    p.reset();
    fsys::remove(data_folder() / "screen.cfg.tmp");
    state.ResumeTiming();
  }
}
BENCHMARK(BM_StartUp)->Unit(benchmark::kMillisecond)->Iterations(5);

// An editor window holding a 10 MB text file, ready to open and save.
struct Editor10MB {
  Program p;
  ui::winhandle w;
  shell::qt::EditorWindow* ed = nullptr;
  std::string text;
  std::string file = (data_folder() / "big.txt").string();
  Editor10MB() {
    fsys::current_path(data_folder());
    p.task.start();
    p.task.action(shell::id::editor)->trigger();
    w = p.task.active_editor();
    ed = p.task.editor_window(w);
    while (text.size() < 10u * 1024 * 1024) text += "John likes Mary. Does John like Mary? The end of a line.\n";
    facts::replace_file(file, text);
    p.sh.ctx().state.main.add(state::edit_fname{w, file});
  }
};

void BM_EditorOpen10MB(benchmark::State& state) {
  Editor10MB e;
  for (auto _ : state) {
    // Open after its dialog: the whole file read and put into the control.
    e.ed->control().replace_all(fs::read_file(e.file));
    QCoreApplication::processEvents();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * e.text.size()));
}
BENCHMARK(BM_EditorOpen10MB)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_EditorSave10MB(benchmark::State& state) {
  Editor10MB e;
  e.ed->control().replace_all(e.text);
  for (auto _ : state)
    e.p.sh.win_editor_eh(e.w, shell::EditorEvent{shell::EditorEvent::menu, shell::id::ed_save, {}});
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * e.text.size()));
}
BENCHMARK(BM_EditorSave10MB)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_MessageWindow100kLines(benchmark::State& state) {
  fsys::current_path(data_folder());
  Program p;
  p.task.start();
  for (auto _ : state) {
    for (int i = 0; i < 100000; ++i) p.ui.write("\nAccepted.");
    QCoreApplication::processEvents();
  }
}
BENCHMARK(BM_MessageWindow100kLines)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  return kq::bench::run(argc, argv);
}
