// kqtool goal TEXT [--answers FILE] [--facts]: starts the core in the
// current folder as `dialogue` does (headless UI, no dialogue running),
// scans and parses TEXT as one sentence and runs its stored form as a goal
// (fresh environment, first solution). Prints the message window's text
// ended by a line feed, the box lines as `dialogue` prints them, one
// "--- Sound: HZ HUNDREDTHS" per tone, "--- Clock: N ms" when the monotonic
// clock moved, then "yes" and one line "NAME = TERM" per variable of the
// sentence in order of first appearance (the stored form in term text, "_"
// while unbound), or "no", or "error N" for run-time error N; with
// --facts, then the facts as `dialogue --facts` prints them. The exit code
// is 1 only when TEXT does not scan or parse (the message is printed) or
// the core cannot start.

#include <iostream>
#include <ostream>
#include <string>
#include <vector>

#include "dialogue/dialogs.h"
#include "dialogue/dialogue_state.h"
#include "headless_run.h"
#include "inference/engine.h"
#include "inference/prove.h"
#include "kqtool.h"
#include "lexicon/scanner.h"
#include "lexicon/word_table.h"
#include "parser/csynt.h"
#include "parser/lexicon_words.h"
#include "parser/sentence.h"
#include "platform/facts/text_codec.h"
#include "platform/text/run_error.h"
#include "platform/ui/headless_ui.h"
#include "startup/startup.h"
#include "terms/convert.h"

namespace {

using kq::terms::sterm;

void names(const sterm& t, std::vector<std::string>& out);
void names(const kq::terms::sterml& l, std::vector<std::string>& out) {
  for (const sterm& x : l) names(x, out);
}
void names(const sterm& t, std::vector<std::string>& out) {
  namespace T = kq::terms;
  if (const auto* v = t.get_if<T::sterm_v>()) {
    for (const auto& n : out)
      if (n == v->name) return;
    out.push_back(v->name);
  } else if (const auto* c = t.get_if<T::sterm_c>()) {
    names(c->elems, out);
  } else if (const auto* l = t.get_if<T::sterm_l>()) {
    names(*l->first, out), names(*l->second, out);
  } else if (const auto* ml = t.get_if<T::sterm_ml>()) {
    names(*ml->chain, out);
  } else if (const auto* ll = t.get_if<T::sterm_ll>()) {
    names(*ll->item, out), names(*ll->rest, out);
  } else if (const auto* e = t.get_if<T::sterm_e>()) {
    names(*e->exp, out);
  } else if (const auto* le = t.get_if<T::sterm_le>()) {
    names(*le->exp, out);
  } else if (const auto* f = t.get_if<T::sterm_fun>()) {
    names(f->args, out);
  } else if (const auto* p = t.get_if<T::sterm_pred>()) {
    names(p->args, out);
  } else if (const auto* m = t.get_if<T::sterm_comm>()) {
    names(m->args, out);
  } else if (const auto* n = t.get_if<T::sterm_no>()) {
    names(*n->term, out);
  }
}

std::string without_break(std::string m) {
  if (!m.empty() && m.front() == '\n') m.erase(0, 1);
  return m;
}

int run_goal_command(const kq::tool::Args& args, std::ostream& out) {
  std::string text, answers_file;
  bool show_facts = false, have_text = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--answers" && i + 1 < args.size()) {
      answers_file = args[++i];
    } else if (args[i] == "--facts") {
      show_facts = true;
    } else if (!have_text) {
      text = args[i];
      have_text = true;
    } else {
      return kq::tool::kUsage;
    }
  }
  if (!have_text) return kq::tool::kUsage;
  kq::ui::HeadlessUi ui;
  kq::dialogue::UiDialogs dialogs;
  if (!kq::tool::load_answers(ui, dialogs, answers_file, "goal")) return 1;
  ui.add_window({0, 0, 1024, 720}, {0, 0, 1024, 720});
  std::string result;
  try {
    kq::startup::Core core(ui);
    kq::Context& ctx = core.ctx();
    ctx.dialogue.dialogs = &dialogs;
    ui.message_clear();
    kq::lexicon::ScanFacts hooks;
    hooks.pos = 0;
    ctx.words.clear_tw();
    const kq::lexicon::Skipped sk = kq::lexicon::skipspaces(text);
    auto tokens = kq::lexicon::tokl(ctx, hooks, sk.count, sk.rest);
    if (!tokens) {
      out << without_break(ui.message_text()) << "\n";
      return 1;
    }
    kq::parser::TableWords words(ctx.words);
    kq::parser::DictionaryForms forms(ctx);
    kq::parser::Grammar g(words, ctx.dialogue.reactor->semantics(ctx), forms);
    kq::parser::RecordingReport report;
    auto s = kq::parser::parse(g, *tokens, report);
    if (!s) {
      out << without_break(report.output) << "\n";
      return 1;
    }
    kq::terms::NoStoredForm why;
    auto stored = kq::terms::csent_list(*s, &why);
    if (!stored) {
      out << "no stored form: " << why.what << "\n";
      return 1;
    }
    std::vector<std::string> vars;
    names(*stored, vars);
    const std::int64_t clock0 = ui.monotonic_ms();
    try {
      kq::inference::Engine& e = ctx.inference;
      const kq::inference::el env = e.new_env();
      bool proved = kq::inference::run_goal(ctx, *stored, env, [&](const sterm&) {
        // The bindings of the first solution, read while they hold.
        result = "yes\n";
        for (const std::string& n : vars) {
          std::string value = "_";
          if (auto t = e.emember(n, env); t && e.store().is_bound(*t))
            if (auto st = e.unify_term1(*t, e.new_env())) value = kq::facts::to_text(*st);
          result += n + " = " + value + "\n";
        }
        return true;
      });
      if (!proved) result = "no\n";
    } catch (const kq::RunError& e) {
      result = "error " + std::to_string(e.code()) + "\n";
    }
    out << ui.message_text() << "\n";
    kq::tool::print_boxes(ui, out);
    for (const auto& t : ui.sounds())
      out << "--- Sound: " << t.frequency_hz << " " << t.duration_hundredths << "\n";
    if (ui.monotonic_ms() != clock0) out << "--- Clock: " << ui.monotonic_ms() - clock0 << " ms\n";
    out << result;
    if (show_facts) {
      out << "--- facts\n";
      auto line = [&](const auto& fact) { out << kq::facts::to_text(fact) << "\n"; };
      ctx.dialogue.facts.for_each(line);
      ctx.dialogue.vm.for_each(line);
    }
    ctx.dialogue.dialogs = nullptr;
  } catch (const kq::RunError& e) {
    out << ui.message_text() << "\n";
    std::cerr << "goal: the core did not start: " << e.what() << "\n";
    return 1;
  }
  return 0;
}

KQTOOL_COMMAND(goal, "goal TEXT [--answers FILE] [--facts]", run_goal_command);

}  // namespace
