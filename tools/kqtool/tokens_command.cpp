// kqtool tokens TEXT: scans TEXT as the dialogue scans one sentence and
// prints the token list in term text, then the word table, one analysis a
// line (tw("cats","cat",n([]),2)).
//
// The dictionary is opened as the program opens it at start: "alphab.dic",
// "fdic.prt" and "fdic.dic" of the current folder. There is no new-word
// entry: an unknown word ends the scan. When the scan fails, the scanner's
// messages are printed instead of the list and the exit code is 1; so is a
// run-time error, printed with its number.

#include <iostream>
#include <ostream>
#include <string>

#include "context/context.h"
#include "kqtool.h"
#include "lexicon/scanner.h"
#include "lexicon/store.h"
#include "platform/facts/text_codec.h"
#include "platform/termdb/engine.h"
#include "platform/text/run_error.h"
#include "platform/ui/headless_ui.h"

namespace {

int run_tokens(const kq::tool::Args& args, std::ostream& out) {
  if (args.size() != 1) return kq::tool::kUsage;
  kq::termdb::Engine db;
  kq::ui::HeadlessUi ui;
  kq::Context ctx;
  ctx.db = &db;
  ctx.ui = &ui;
  kq::lexicon::begin_dic(ctx);

  kq::lexicon::ScanFacts hooks;
  hooks.pos = 0;
  // As the sentence runner: leading blanks removed and counted.
  const kq::lexicon::Skipped sk = kq::lexicon::skipspaces(args[0]);
  int rc = 0;
  try {
    const auto tokens = kq::lexicon::tokl(ctx, hooks, sk.count, sk.rest);
    if (tokens) {
      out << kq::facts::to_text(*tokens) << "\n";
      for (const kq::lexicon::tw& e : ctx.words.tws) out << kq::facts::to_text(e) << "\n";
    } else {
      std::string messages = ui.message_text();
      if (!messages.empty() && messages[0] == '\n') messages.erase(0, 1);
      out << messages << "\n";
      rc = 1;
    }
  } catch (const kq::RunError& e) {
    std::cerr << e.what() << "\n";
    rc = 1;
  }
  kq::lexicon::end_dic(ctx);
  return rc;
}

KQTOOL_COMMAND(tokens, "tokens TEXT", run_tokens);

}  // namespace
