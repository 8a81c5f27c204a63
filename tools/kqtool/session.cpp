#include "session.h"

#include "lexicon/scanner.h"
#include "lexicon/store.h"
#include "parser/csynt.h"
#include "platform/text/run_error.h"

namespace kq::tool {

std::string without_line_break(std::string m) {
  if (!m.empty() && m[0] == '\n') m.erase(0, 1);
  return m;
}

DicSession::DicSession() {
  ctx.db = &db;
  ctx.ui = &ui;
  lexicon::begin_dic(ctx);
  open_ = true;
}

DicSession::~DicSession() {
  try {
    close();
  } catch (const RunError&) {
    // Leaving on an error already: the engine's destructor drops the rest.
  }
}

void DicSession::close() {
  if (!open_) return;
  open_ = false;
  lexicon::end_dic(ctx);
}

std::optional<lexicon::onetokl> DicSession::scan(std::string_view text) {
  lexicon::ScanFacts hooks;
  hooks.pos = 0;
  ctx.words.clear_tw();
  const lexicon::Skipped sk = lexicon::skipspaces(text);
  return lexicon::tokl(ctx, hooks, sk.count, sk.rest);
}

std::optional<parser::sent> DicSession::parse(const lexicon::onetokl& tokens, std::string& why) {
  parser::TableWords words(ctx.words);
  parser::Grammar g(words, relations_, forms_);
  parser::RecordingReport report;
  auto s = parser::parse(g, tokens, report);
  if (!s) why = without_line_break(report.output);
  return s;
}

std::string DicSession::messages() {
  std::string m = without_line_break(ui.message_text());
  ui.message_clear();
  return m;
}

}  // namespace kq::tool
