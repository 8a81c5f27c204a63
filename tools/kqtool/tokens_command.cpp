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

#include "kqtool.h"
#include "lexicon/word_table.h"
#include "platform/facts/text_codec.h"
#include "platform/text/run_error.h"
#include "session.h"

namespace {

int run_tokens(const kq::tool::Args& args, std::ostream& out) {
  if (args.size() != 1) return kq::tool::kUsage;
  kq::tool::DicSession dic;
  int rc = 0;
  try {
    if (const auto tokens = dic.scan(args[0])) {
      out << kq::facts::to_text(*tokens) << "\n";
      for (const kq::lexicon::tw& e : dic.ctx.words.tws) out << kq::facts::to_text(e) << "\n";
    } else {
      out << dic.messages() << "\n";
      rc = 1;
    }
  } catch (const kq::RunError& e) {
    std::cerr << e.what() << "\n";
    rc = 1;
  }
  dic.close();
  return rc;
}

KQTOOL_COMMAND(tokens, "tokens TEXT", run_tokens);

}  // namespace
