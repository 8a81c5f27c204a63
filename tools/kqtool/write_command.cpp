// kqtool write TEXT: cuts TEXT into sentences (each up to the next ".", "?"
// or "!" token outside quotation marks), scans and parses each as the dialogue
// does, and writes it back as English through the sentence writer, one line
// each. The sentence is written from its stored form read back, as the
// knowledge base keeps it; one that has no stored form (a rule, a command
// with word tokens) is written as parsed. A sentence that does not scan or
// parse prints the scanner's or the parser's message; one that has no
// written form prints "no written form". The exit code is 1 when any
// sentence failed.
//
// The dictionary is opened as the program opens it at start: "alphab.dic",
// "fdic.prt" and "fdic.dic" of the current folder. There is no new-word
// entry, there are no semantic relations and no program variables, and an
// expression word is written "_Expression".

#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "kqtool.h"
#include "session.h"
#include "terms/convert.h"
#include "writer/dictionary_forms.h"
#include "writer/sentence_writer.h"

namespace {

class NoValues final : public kq::writer::WordValues {
 public:
  std::optional<kq::terms::sterm> proc_var(std::string_view) override { return std::nullopt; }
  std::optional<double> eval(const kq::terms::sterm&) override { return std::nullopt; }
};

// The sentence as the knowledge base keeps it, read back; as parsed when it
// has no stored form.
kq::parser::sent as_stored(const kq::parser::sent& s) {
  if (auto stored = kq::terms::csent_list(s)) {
    if (auto back = kq::terms::csent_list(*stored)) return *back;
  }
  return s;
}

int run_write(const kq::tool::Args& args, std::ostream& out) {
  if (args.size() != 1) return kq::tool::kUsage;
  kq::tool::DicSession dic;
  kq::writer::DictionaryForms writer_forms(dic.ctx);
  NoValues values;

  const int rc = dic.each_sentence(args[0], out, [&](const kq::parser::sent& s) {
    kq::writer::SentenceFlagCounts flags;
    kq::writer::SentenceServices services(flags, writer_forms, values);
    if (auto line = kq::writer::write_sent(services, "", as_stored(s))) {
      out << *line << "\n";
      return true;
    }
    out << "no written form\n";
    return false;
  });
  dic.close();
  return rc;
}

KQTOOL_COMMAND(write, "write TEXT", run_write);

}  // namespace
