// kqtool parse TEXT: cuts TEXT into sentences (each up to the next ".", "?"
// or "!" token outside quotation marks), scans and parses each as the dialogue
// does, and prints for each two lines: the sentence term in term text, then
// its stored term (or "no stored form: " and the phrase that has none). A
// sentence that does not parse prints the parser's message instead; one that
// does not scan, the scanner's messages. The exit code is 1 when any
// sentence failed.
//
// The dictionary is opened as the program opens it at start: "alphab.dic",
// "fdic.prt" and "fdic.dic" of the current folder. There is no new-word
// entry and there are no semantic relations.

#include <ostream>

#include "kqtool.h"
#include "platform/facts/text_codec.h"
#include "session.h"
#include "terms/convert.h"

namespace {

int run_parse(const kq::tool::Args& args, std::ostream& out) {
  if (args.size() != 1) return kq::tool::kUsage;
  kq::tool::DicSession dic;
  const int rc = dic.each_sentence(args[0], out, [&](const kq::parser::sent& s) {
    out << kq::facts::to_text(s) << "\n";
    kq::terms::NoStoredForm why;
    if (auto stored = kq::terms::csent_list(s, &why))
      out << kq::facts::to_text(*stored) << "\n";
    else
      out << "no stored form: " << why.what << "\n";
    return true;
  });
  dic.close();
  return rc;
}

KQTOOL_COMMAND(parse, "parse TEXT", run_parse);

}  // namespace
