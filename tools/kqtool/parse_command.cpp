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

#include <iostream>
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
#include "platform/facts/text_codec.h"
#include "platform/termdb/engine.h"
#include "platform/text/run_error.h"
#include "platform/ui/headless_ui.h"
#include "terms/convert.h"

namespace kq::tool {

// The sentences of `text`, each with its end mark: the text is read by
// front tokens (so "2.5" is one number), and a ".", "?" or "!" token outside
// quotation marks ends a sentence. A quote right after a backslash does not
// close a quotation.
std::vector<std::string_view> cut_sentences(std::string_view text) {
  std::vector<std::string_view> out;
  const char* start = text.data();
  bool quoted = false, backslash = false;
  std::string_view rest = text;
  while (auto ft = kq::lexicon::fronttoken(rest)) {
    const std::string_view tok = ft->token;
    rest = ft->rest;
    const bool escaped = backslash && ft->skipped == 0;
    backslash = tok == "\\";
    if (tok == "\"" && !(quoted && escaped)) quoted = !quoted;
    if (!quoted && (tok == "." || tok == "?" || tok == "!")) {
      const char* end = tok.data() + tok.size();
      out.emplace_back(start, static_cast<std::size_t>(end - start));
      start = end;
    }
  }
  const std::string_view tail(start, static_cast<std::size_t>(text.data() + text.size() - start));
  if (tail.find_first_not_of(" \t\r\n") != std::string_view::npos) out.push_back(tail);
  return out;
}

}  // namespace kq::tool

namespace {

std::string messages(kq::ui::HeadlessUi& ui) {
  std::string m = ui.message_text();
  ui.message_clear();
  if (!m.empty() && m[0] == '\n') m.erase(0, 1);
  return m;
}

int run_parse(const kq::tool::Args& args, std::ostream& out) {
  if (args.size() != 1) return kq::tool::kUsage;
  kq::termdb::Engine db;
  kq::ui::HeadlessUi ui;
  kq::Context ctx;
  ctx.db = &db;
  ctx.ui = &ui;
  kq::lexicon::begin_dic(ctx);
  kq::parser::RelationFacts relations;
  kq::parser::DictionaryForms forms(ctx);

  int rc = 0;
  for (std::string_view text : kq::tool::cut_sentences(args[0])) {
    kq::lexicon::ScanFacts hooks;
    hooks.pos = 0;
    ctx.words.clear_tw();
    const kq::lexicon::Skipped sk = kq::lexicon::skipspaces(text);
    try {
      const auto tokens = kq::lexicon::tokl(ctx, hooks, sk.count, sk.rest);
      if (!tokens) {
        out << messages(ui) << "\n";
        rc = 1;
        continue;
      }
      kq::parser::TableWords words(ctx.words);
      kq::parser::Grammar g(words, relations, forms);
      kq::parser::RecordingReport report;
      const auto s = kq::parser::parse(g, *tokens, report);
      if (!s) {
        std::string m = report.output;
        if (!m.empty() && m[0] == '\n') m.erase(0, 1);
        out << m << "\n";
        rc = 1;
        continue;
      }
      out << kq::facts::to_text(*s) << "\n";
      kq::terms::NoStoredForm why;
      if (auto stored = kq::terms::csent_list(*s, &why))
        out << kq::facts::to_text(*stored) << "\n";
      else
        out << "no stored form: " << why.what << "\n";
    } catch (const kq::RunError& e) {
      std::cerr << e.what() << "\n";
      rc = 1;
    }
  }
  kq::lexicon::end_dic(ctx);
  return rc;
}

KQTOOL_COMMAND(parse, "parse TEXT", run_parse);

}  // namespace
