/*
 * Gives a benchmark program its scratch folder, its context lines and its run from command line to
 * exit status. run() makes the folder first, so that the watching shell is in place before a
 * benchmark starts, then lets the library parse the arguments and report. The folder's path is
 * fixed by the first call of scratch() and shared by later ones.
 */
#include "bench_main.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <string>
#include <string_view>
#include <system_error>

extern char** environ;

namespace kq::bench {

namespace fsys = std::filesystem;

namespace {

// Takes the name from the running executable: bench_termdb gives "termdb". If the link cannot be
// read the name is "bench", which lacks the underscore and so stays whole.
std::string program_name() {
  std::error_code ec;
  const fsys::path self = fsys::read_symlink("/proc/self/exe", ec);
  std::string name = ec ? std::string("bench") : self.filename().string();
  if (name.rfind("bench_", 0) == 0) name.erase(0, 6);
  return name;
}

// A shell that waits for the end of a pipe whose writing end only this
// process holds, then removes the folder.
void watch(const fsys::path& dir) {
  int fds[2];
  // Close-on-exec keeps the writing end out of the shell; if the shell held it too, its cat would
  // wait for ever. The copy of fds[0] made on standard input loses the flag and so survives the
  // exec.
  if (pipe2(fds, O_CLOEXEC) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
  const std::string path = dir.string();
  char sh[] = "/bin/sh";
  char c[] = "-c";
  // The path arrives as $0, the argument after the script, so no character in it needs escaping.
  char script[] = "cat >/dev/null; rm -rf -- \"$0\"";
  char* argv[] = {sh, c, script, const_cast<char*>(path.c_str()), nullptr};
  pid_t pid = 0;
  posix_spawn(&pid, sh, &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[0]);
  // fds[1] stays open (and closes at exec in what the benchmarks start)
  // until this process is gone.
}

// Must see the arguments before benchmark::Initialize, which takes the flags it knows out of argv.
// Without the flag the format is console.
bool console_format(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (a.rfind("--benchmark_format=", 0) == 0) return a == "--benchmark_format=console";
  }
  return true;
}

}  // namespace

// Goes to stderr, so that redirected standard output holds the results alone.
void print_context(const benchmark::BenchmarkReporter::Context& context) {
  std::FILE* out = stderr;
  char when[64] = "";
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  std::strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%S%z", &tm);
  std::fprintf(out, "%s\n", when);
  if (context.executable_name) std::fprintf(out, "Running %s\n", context.executable_name);
  const benchmark::CPUInfo& cpu = context.cpu_info;
  std::fprintf(out, "Run on (%d X %g MHz CPU%s)\n", cpu.num_cpus,
               cpu.cycles_per_second / 1e6, cpu.num_cpus > 1 ? "s" : "");
  if (!cpu.caches.empty()) {
    std::fprintf(out, "CPU Caches:\n");
    for (const auto& c : cpu.caches) {
      std::fprintf(out, "  L%d %s %d KiB", c.level, c.type.c_str(), c.size / 1024);
      // num_sharing counts the CPUs that share one cache: 8 CPUs with 2 to a cache print "(x4)".
      if (c.num_sharing != 0) std::fprintf(out, " (x%d)", cpu.num_cpus / c.num_sharing);
      std::fprintf(out, "\n");
    }
  }
  if (!cpu.load_avg.empty()) {
    std::fprintf(out, "Load Average:");
    for (std::size_t i = 0; i < cpu.load_avg.size(); ++i)
      std::fprintf(out, "%s %.2f", i ? "," : "", cpu.load_avg[i]);
    std::fprintf(out, "\n");
  }
  std::fprintf(out, "Library: %s; benchmarks: %s\n", KQ_BENCH_LIBRARY, KQ_BENCH_BUILD);
  if (cpu.scaling == benchmark::CPUInfo::ENABLED)
    std::fprintf(out,
                 "***WARNING*** CPU scaling is enabled, the benchmark real time measurements "
                 "may be noisy and will incur extra overhead.\n");
#ifndef NDEBUG
  std::fprintf(out, "***WARNING*** The benchmarks were built without NDEBUG. Timings may be "
                    "affected.\n");
#endif
}

const fsys::path& scratch() {
  static const fsys::path dir = [] {
    fsys::path d = fsys::temp_directory_path() /
                   ("kq_bench_" + program_name() + "_" + std::to_string(::getpid()));
    // Process ids come round again, so a folder of the same name may be left from an earlier
    // process; it is emptied before use.
    fsys::remove_all(d);
    fsys::create_directories(d);
    watch(d);
    return d;
  }();
  return dir;
}

int run(int argc, char** argv, benchmark::BenchmarkReporter* reporter) {
  scratch();
  const bool console = console_format(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Reporter<benchmark::ConsoleReporter> own;
  // For another format the reporter stays null and the library picks its own by the flag.
  if (!reporter && console) reporter = &own;
  if (reporter) {
    benchmark::RunSpecifiedBenchmarks(reporter);
  } else {
    benchmark::RunSpecifiedBenchmarks();
  }
  benchmark::Shutdown();
  std::error_code ec;
  // A benchmark may have made a folder under scratch() the current one, so the process steps out
  // before removing it. Errors go to ec and leave the exit status alone.
  fsys::current_path(fsys::temp_directory_path(), ec);
  fsys::remove_all(scratch(), ec);
  return 0;
}

}  // namespace kq::bench
