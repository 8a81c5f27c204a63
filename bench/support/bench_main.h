#pragma once
// What every benchmark program shares: a scratch folder that goes with the
// program however it ends, and a console report that says how the
// benchmark library and the programs are built (the system's library is
// compiled optimised but without NDEBUG, and its own notice of a DEBUG
// build tests no more than that).

#include <benchmark/benchmark.h>

#include <filesystem>

namespace kq::bench {

// The program's scratch folder, <temp>/kq_bench_NAME_PID, made on first use.
// A watcher process removes it when the program is gone, also after a
// signal, an abort or a kill; run() removes it at its end.
const std::filesystem::path& scratch();

// The context lines of a console report: the machine, then how the library
// and the benchmarks are built.
void print_context(const benchmark::BenchmarkReporter::Context& context);

// A console reporter (R is ConsoleReporter or derived from it) whose context
// is print_context's.
template <class R>
class Reporter : public R {
 public:
  using R::R;
  bool ReportContext(const benchmark::BenchmarkReporter::Context& context) override {
    this->name_field_width_ = context.name_field_width;
    this->printed_header_ = false;
    this->prev_counters_.clear();
    print_context(context);
    return true;
  }
};

// Runs the benchmarks the command line names, reported by `reporter` (none:
// Reporter<ConsoleReporter> for the console format, else the library's),
// and removes the scratch folder; gives main's exit status.
int run(int argc, char** argv, benchmark::BenchmarkReporter* reporter = nullptr);

}  // namespace kq::bench
