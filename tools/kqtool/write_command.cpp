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

#include <iostream>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "context/context.h"
#include "kqtool.h"
#include "lexicon/scanner.h"
#include "lexicon/store.h"
#include "parser/csynt.h"
#include "parser/lexicon_words.h"
#include "parser/relations.h"
#include "platform/termdb/engine.h"
#include "platform/text/run_error.h"
#include "platform/ui/headless_ui.h"
#include "terms/convert.h"
#include "writer/dictionary_forms.h"
#include "writer/sentence_writer.h"

namespace kq::tool {
// The sentences of `text` as `kqtool parse` cuts them (parse_command.cpp).
std::vector<std::string_view> cut_sentences(std::string_view text);
}  // namespace kq::tool

namespace {

std::string without_line_break(std::string m) {
  if (!m.empty() && m[0] == '\n') m.erase(0, 1);
  return m;
}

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
  kq::termdb::Engine db;
  kq::ui::HeadlessUi ui;
  kq::Context ctx;
  ctx.db = &db;
  ctx.ui = &ui;
  kq::lexicon::begin_dic(ctx);
  kq::parser::RelationFacts relations;
  kq::parser::DictionaryForms parser_forms(ctx);
  kq::writer::DictionaryForms writer_forms(ctx);
  NoValues values;

  int rc = 0;
  for (std::string_view text : kq::tool::cut_sentences(args[0])) {
    kq::lexicon::ScanFacts hooks;
    hooks.pos = 0;
    ctx.words.clear_tw();
    const kq::lexicon::Skipped sk = kq::lexicon::skipspaces(text);
    try {
      const auto tokens = kq::lexicon::tokl(ctx, hooks, sk.count, sk.rest);
      if (!tokens) {
        out << without_line_break(ui.message_text()) << "\n";
        ui.message_clear();
        rc = 1;
        continue;
      }
      kq::parser::TableWords words(ctx.words);
      kq::parser::Grammar g(words, relations, parser_forms);
      kq::parser::RecordingReport report;
      const auto s = kq::parser::parse(g, *tokens, report);
      if (!s) {
        out << without_line_break(report.output) << "\n";
        rc = 1;
        continue;
      }
      kq::writer::SentenceFlagCounts flags;
      kq::writer::SentenceServices services(flags, writer_forms, values);
      if (auto line = kq::writer::write_sent(services, "", as_stored(*s))) {
        out << *line << "\n";
      } else {
        out << "no written form\n";
        rc = 1;
      }
    } catch (const kq::RunError& e) {
      std::cerr << e.what() << "\n";
      rc = 1;
    }
  }
  kq::lexicon::end_dic(ctx);
  return rc;
}

KQTOOL_COMMAND(write, "write TEXT", run_write);

}  // namespace
