// The virtual machine and problem solving, in a work folder holding the
// default data (the current folder):
//   bench_programs_modes vm N
//     N passes of the virtual machine over ten goals, one a rule goal with
//     three proofs; the goal "turn off virtual machine." joins the goals for
//     the last pass. Prints passes per second and the peak resident memory.
//   bench_programs_modes solve N
//     N times "end problem" over a problem whose plan is 20 actions found
//     among 200 action rules (the plan run included). Prints the median
//     time of one solve.
// See bench/programs_modes.sh, which runs both.

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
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
#include "terms/convert.h"
#include "terms/kbentry.h"

namespace {

using namespace kq;

parser::sent parse(Context& ctx, const std::string& line) {
  lexicon::ScanFacts scan;
  ctx.words.clear_tw();
  auto toks = lexicon::tokl(ctx, scan, 0, line);
  std::optional<parser::sent> s;
  if (toks) {
    parser::TableWords words(ctx.words);
    parser::DictionaryForms forms(ctx);
    parser::Grammar g(words, ctx.dialogue.reactor->semantics(ctx), forms);
    parser::RecordingReport report;
    s = parser::parse(g, *toks, report);
  }
  if (!s) {
    std::fprintf(stderr, "not parsed: %s\n", line.c_str());
    std::exit(1);
  }
  return *s;
}

terms::sterm stored(Context& ctx, const std::string& line) {
  auto t = terms::sent_list(parse(ctx, line));
  if (!t) {
    std::fprintf(stderr, "no stored form: %s\n", line.c_str());
    std::exit(1);
  }
  return *t;
}

long peak_kib() {
  struct rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  return ru.ru_maxrss;
}

int bench_vm(ui::HeadlessUi& ui, Context& ctx, startup::Core& core, long n) {
  core.go("the door is red.\nthe box is red.\nthe car is red.\n");
  const std::vector<std::string> goals = {
      "open the door.",          "close the box.",       "turn on short answer.",
      "turn on full answer.",    "pause @X if @X is red.", "continue.",
      "open the door.",          "close the box.",       "turn on short answer.",
      "turn on full answer."};
  for (const auto& g : goals) kb::insert_kb1(ctx, 0, programs::kGoalsChain, parse(ctx, g));
  // A tick at every pump counts the passes by the goal "continue.", which
  // takes away the rule goal's pauses once a pass; it empties the message
  // window then, and in the pass before the last it adds the goal that
  // stops the machine.
  parser::sent stop = parse(ctx, "turn off virtual machine.");
  long passes = 0;
  bool paused = false;
  std::function<void()> tick = [&] {
    bool now = ctx.dialogue.facts.has<dialogue::pause_flag>();
    if (paused && !now) {
      ++passes;
      ui.message_clear();
      if (passes == n - 1) kb::insert_kb1(ctx, 0, programs::kGoalsChain, stop);
    }
    paused = now;
    ui.post(tick);
  };
  ui.post(tick);
  if (n == 1) kb::insert_kb1(ctx, 0, programs::kGoalsChain, stop);
  auto t0 = std::chrono::steady_clock::now();
  programs::run_vm(ctx);
  double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  std::printf("vm %ld passes: %.0f passes/s, %.1f us/pass, peak %ld KiB (%ld passes counted)\n",
              n, n / secs, secs / n * 1e6, peak_kib(), passes);
  return passes == n ? 0 : 1;
}

int bench_solve(Context& ctx, long n) {
  // 200 action rules; the plan takes every tenth, in a body of 20 goals.
  for (int k = 1; k <= 200; ++k) {
    std::string line = "i push \"b" + std::to_string(k) + "\" if i do it.";
    auto rule = parse(ctx, line);
    const auto& c = *rule.get_if<parser::sent_c>();
    parser::sent head = parser::cla_sent(*c.first);
    auto body = terms::body_list(c.rest);
    kb::insert_kb(ctx, 1, "general", terms::kbentry{terms::kbentry_c{*terms::sent_list(head), *body}});
  }
  parser::clal steps;
  for (int k = 10; k <= 200; k += 10) {
    auto s = parse(ctx, "i push \"b" + std::to_string(k) + "\".");
    steps.push_back(parser::cla{*s.get_if<parser::sent_s>()});
  }
  terms::sterm goal = stored(ctx, "the door is open.");
  kb::insert_kb(ctx, 1, "general", terms::kbentry{terms::kbentry_c{goal, *terms::body_list(steps)}});
  const parser::sent name = programs::problem_name_sentence("door");
  std::vector<double> times;
  for (long i = 0; i < n; ++i) {
    programs::exe_solve(ctx, name, programs::get_bkgr_id(ctx));
    auto type = programs::chk_get_probl(ctx, parser::senttype{parser::senttype_s{"n"}});
    (void)type;
    kb::insert_kb(ctx, 1, kb::get_work_chain(ctx, "main"),
                  terms::kbentry{terms::kbentry_c{goal, terms::sterm{terms::sterm_a{"true"}}}});
    ctx.ui->message_clear();
    auto t0 = std::chrono::steady_clock::now();
    programs::exe_end_probl(ctx, name);
    times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    ctx.dialogue.facts.remove_all<dialogue::edit_flag>();
  }
  // The plan ran: its 20 actions each wrote a reply.
  const std::string last = ctx.ui->message_text();
  long replies = static_cast<long>(std::count(last.begin(), last.end(), '\n'));
  std::sort(times.begin(), times.end());
  std::printf("solve %ld times: median %.2f ms, min %.2f ms, %ld replies in the last, peak %ld KiB\n",
              n, times[times.size() / 2] * 1e3, times.front() * 1e3, replies, peak_kib());
  return replies == 20 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: bench_programs_modes vm|solve N\n");
    return 2;
  }
  std::string mode = argv[1];
  long n = std::atol(argv[2]);
  if (n < 1) return 2;
  ui::HeadlessUi ui;
  startup::Core core(ui);
  Context& ctx = core.ctx();
  if (mode == "vm") return bench_vm(ui, ctx, core, n);
  if (mode == "solve") return bench_solve(ctx, n);
  return 2;
}
