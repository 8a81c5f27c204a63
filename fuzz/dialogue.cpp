// The whole dialogue: any bytes as the typed text, run through the dialogue
// loop from its start by the core as the program starts it (the default
// dictionary, "conv.dic", "quadel.err", "sem.kbo" of the run folder's data),
// with a fresh knowledge base in memory and the headless UI (every box
// closed or cancelled). A run ends without a signal, a sanitizer report or
// a hang; the loop's run-time errors are its own (an error box). The
// Interrupts setting is on, so that every sentence lets events in; what
// runs until the user breaks it (a repeating forecast, a wait, a program
// that jumps for ever) is broken after kBreakAfter event pumps, as a user
// presses Break. A run that still pumps kHangAfterBreak pumps later has
// ignored the Break: a hang, reported as a crash (abort) so that libFuzzer
// keeps the input. One that stops pumping altogether is left to -timeout.
//
// The data folder is copied into a fresh folder under the temporary folder,
// which becomes the current folder: what a text writes stays there. Give
// the corpus folder and -artifact_prefix as absolute paths. The folder is
// removed at exit, but for the logs of -jobs ("fuzz-N.log").

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "dialogue/command_bar.h"
#include "dialogue/dialogs.h"
#include "dialogue/dialogue_state.h"
#include "kb/kb.h"
#include "platform/text/run_error.h"
#include "platform/ui/headless_ui.h"
#include "startup/startup.h"
#include "state/screencfg_facts.h"
#include "state/state.h"

namespace {

namespace fsys = std::filesystem;

constexpr long kBreakAfter = 2000;
// Well above what the longest input (-max_len) can pump after a Break,
// when every further sentence is stored or ends at its first proof.
constexpr long kHangAfterBreak = 200000;

fsys::path& run_folder() {
  static fsys::path run;
  return run;
}

void leave_run_folder() {
  std::error_code ec;
  const fsys::path& run = run_folder();
  for (const auto& e : fsys::directory_iterator(run, ec)) {
    const std::string name = e.path().filename().string();
    if (name.rfind("fuzz-", 0) == 0 && e.path().extension() == ".log") continue;
    fsys::remove_all(e.path(), ec);
  }
  fsys::remove(run, ec);  // only when empty
}

void enter_run_folder() {
  fsys::path& run = run_folder();
  run = fsys::temp_directory_path() / ("kq_fuzz_dialogue_" + std::to_string(::getpid()));
  fsys::create_directories(run);
  for (const auto& e : fsys::directory_iterator(KQ_FUZZ_DATA_DIR)) {
    if (e.path().filename() == kq::kb::kKbFile) continue;
    fsys::copy_file(e.path(), run / e.path().filename(), fsys::copy_options::overwrite_existing);
  }
  fsys::current_path(run);
  std::atexit(leave_run_folder);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  enter_run_folder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  kq::ui::HeadlessUi ui;
  kq::dialogue::UiDialogs dialogs;
  kq::startup::Core core(ui, kq::startup::Core::Deferred{});
  kq::Context& ctx = core.ctx();
  core.set_folders();
  core.read_screen_cfg();
  ctx.state.screencfg.remove_all<kq::state::interr_flag>();
  ctx.state.screencfg.add(kq::state::interr_flag{});
  core.begin_dic();
  core.load_conv_dic();
  core.load_errmsgs();
  kq::kb::open_kb(ctx, kq::db_selector::kb, std::string(kq::kb::kKbFile),
                  kq::db_place::in_memory);
  core.load_sem();
  core.install_neighbours();
  ctx.dialogue.dialogs = &dialogs;
  long pumps = 0;
  bool running = true;
  std::function<void()> tick = [&] {
    if (!running) return;
    if (++pumps > kBreakAfter) ui.request_break();
    if (pumps > kBreakAfter + kHangAfterBreak) {
      std::fprintf(stderr, "fuzz_dialogue: the run goes on %ld event pumps after Break\n",
                   kHangAfterBreak);
      std::abort();
    }
    ui.post(tick);
  };
  ui.post(tick);
  core.go(text, 0);
  running = false;
  ui.process_events();  // the tick still posted goes
  return 0;
}
