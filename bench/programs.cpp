// A cycle of N passes whose body is one assignment, typed and run as a
// chain, in a work folder holding the default data (the current folder).
//   bench_programs typed|chain N
// prints the passes per second and the peak resident memory in KiB; see
// bench/programs.sh, which runs both at two sizes.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "context/context.h"
#include "dialogue/dialogue_state.h"
#include "kb/kb.h"
#include "lexicon/scanner.h"
#include "lexicon/word_table.h"
#include "parser/csynt.h"
#include "parser/lexicon_words.h"
#include "platform/ui/headless_ui.h"
#include "programs/programs.h"
#include "startup/startup.h"

namespace {

using namespace kq;

std::vector<std::string> program(long n) {
  return {"variables: \"real\" \"@X\".",
          "start block: \"cycle\"; \"@I\"; \"1\"; \"1\"; @I < " + std::to_string(n + 1) + ".",
          "@X := @X + @I.", "end block: \"cycle\"; \"@I\"."};
}

std::optional<parser::sent> parse(Context& ctx, const std::string& line) {
  lexicon::ScanFacts scan;
  ctx.words.clear_tw();
  auto toks = lexicon::tokl(ctx, scan, 0, line);
  if (!toks) return std::nullopt;
  parser::TableWords words(ctx.words);
  parser::DictionaryForms forms(ctx);
  parser::Grammar g(words, ctx.dialogue.reactor->semantics(ctx), forms);
  parser::RecordingReport report;
  return parser::parse(g, *toks, report);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: bench_programs typed|chain N\n");
    return 2;
  }
  std::string mode = argv[1];
  long n = std::atol(argv[2]);
  ui::HeadlessUi ui;
  startup::Core core(ui);
  Context& ctx = core.ctx();
  auto lines = program(n);
  auto t0 = std::chrono::steady_clock::now();
  if (mode == "typed") {
    std::string text;
    for (const auto& l : lines) text += l + "\n";
    core.go(text);
  } else {
    for (const auto& l : lines) {
      auto s = parse(ctx, l);
      if (!s) {
        std::fprintf(stderr, "not parsed: %s\n", l.c_str());
        return 1;
      }
      kb::insert_kb(ctx, 0, "bench", terms::kbentry{terms::kbentry_s{*s}});
    }
    t0 = std::chrono::steady_clock::now();
    programs::run_chain(ctx, "bench");
  }
  double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  auto x = programs::get_proc_var(ctx.dialogue.facts, "@X");
  struct rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  std::printf("%s %ld passes: %.0f passes/s, %.3f s, peak %ld KiB, @X = %s\n", mode.c_str(), n,
              n / secs, secs, ru.ru_maxrss, x ? facts::to_text(*x).c_str() : "none");
  return 0;
}
