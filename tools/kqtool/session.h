#pragma once
// What kqtool's dictionary and sentence commands share: the dictionary of
// the current folder ("alphab.dic", "fdic.prt", "fdic.dic") opened as the
// program opens it at start, in a Context of its own over the headless UI;
// sentences cut, scanned and parsed as the dialogue does, with no new-word
// entry (an unknown word ends the scan) and no semantic relations.
//
// Errors: the constructor raises the kq::RunError of opening the
// dictionary (nothing stays open then); scan(), parse() and close() pass on
// run-time errors. The destructor closes the dictionary if close() was not
// called, saying nothing of an error then.

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "context/context.h"
#include "syntax/token.h"
#include "parser/lexicon_words.h"
#include "parser/relations.h"
#include "syntax/tree.h"
#include "platform/termdb/engine.h"
#include "platform/ui/headless_ui.h"

namespace kq::tool {

// The sentences of `text`, each with its end mark: the text is read by
// front tokens (so "2.5" is one number), and a ".", "?" or "!" token outside
// quotation marks ends a sentence. A quote right after a backslash does not
// close a quotation.
std::vector<std::string_view> cut_sentences(std::string_view text);

// `m` without one leading line break.
std::string without_line_break(std::string m);

class DicSession {
 public:
  DicSession();
  ~DicSession();
  DicSession(const DicSession&) = delete;
  DicSession& operator=(const DicSession&) = delete;

  // One sentence scanned as the sentence runner scans it: leading blanks
  // removed and counted, the word table of the sentence before cleared.
  // nullopt: the scan failed; messages() tells why.
  std::optional<lexicon::onetokl> scan(std::string_view text);
  // The tokens parsed over the word table of the last scan. nullopt:
  // `why` gets the parser's message without its leading line break.
  std::optional<parser::sent> parse(const lexicon::onetokl& tokens, std::string& why);
  // What the message window received since the last call, without its
  // leading line break; the window is cleared.
  std::string messages();
  // Each sentence of `text` (cut_sentences) scanned and parsed and handed
  // to `fn`, which returns false when it fails the sentence. A sentence that
  // does not scan or parse prints the scanner's or the parser's message on
  // `out`, a run-time error prints its text on standard error; the next
  // sentence follows. Returns 1 when any sentence failed, else 0.
  int each_sentence(std::string_view text, std::ostream& out,
                    const std::function<bool(const parser::sent&)>& fn);
  // Closes the dictionary.
  void close();

  termdb::Engine db;
  ui::HeadlessUi ui;
  Context ctx;

 private:
  parser::RelationFacts relations_;
  parser::DictionaryForms forms_{ctx};
  bool open_ = false;
};

}  // namespace kq::tool
