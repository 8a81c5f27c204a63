/*
 * Cuts a text into sentences and takes each through scan and parse over one open dictionary.
 * scan() fills ctx.words and parse() reads it, so a parse must follow the scan of the same
 * sentence, before the next scan clears the table. A failed scan is told through the message
 * window, a failed parse through a string.
 */
#include "session.h"

#include <iostream>
#include <ostream>

#include "lexicon/scanner.h"
#include "lexicon/store.h"
#include "lexicon/word_table.h"
#include "parser/csynt.h"
#include "platform/text/run_error.h"

namespace kq::tool {

std::vector<std::string_view> cut_sentences(std::string_view text) {
  std::vector<std::string_view> out;
  const char* start = text.data();
  bool quoted = false, backslash = false;
  std::string_view rest = text;
  while (auto ft = kq::lexicon::fronttoken(rest)) {
    const std::string_view tok = ft->token;
    rest = ft->rest;
    // The flag still tells of the token before; the next line renews it. In "a\". b". the quote
    // after the backslash leaves the quotation open, so only the last stop cuts; a blank between
    // backslash and quote would let it close.
    const bool escaped = backslash && ft->skipped == 0;
    backslash = tok == "\\";
    if (tok == "\"" && !(quoted && escaped)) quoted = !quoted;
    if (!quoted && (tok == "." || tok == "?" || tok == "!")) {
      const char* end = tok.data() + tok.size();
      out.emplace_back(start, static_cast<std::size_t>(end - start));
      start = end;
    }
  }
  // Text after the last end mark counts as a sentence unless it is blank: "A. B" gives "A." and "
  // B".
  const std::string_view tail(start, static_cast<std::size_t>(text.data() + text.size() - start));
  if (tail.find_first_not_of(" \t\r\n") != std::string_view::npos) out.push_back(tail);
  return out;
}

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
  // Cleared first, so that when end_dic throws, the destructor does not try to close again.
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

int DicSession::each_sentence(std::string_view text, std::ostream& out,
                              const std::function<bool(const parser::sent&)>& fn) {
  int rc = 0;
  for (std::string_view sentence : cut_sentences(text)) {
    try {
      const auto tokens = scan(sentence);
      if (!tokens) {
        // messages() also empties the window, so a later failure does not print this text again.
        out << messages() << "\n";
        rc = 1;
        continue;
      }
      std::string failed;
      const auto s = parse(*tokens, failed);
      if (!s) {
        out << failed << "\n";
        rc = 1;
        continue;
      }
      if (!fn(*s)) rc = 1;
    } catch (const RunError& e) {
      std::cerr << e.what() << "\n";
      rc = 1;
    }
  }
  return rc;
}

}  // namespace kq::tool
