#pragma once
// The grammar over the scanner's word table and the open dictionary:
//   TableWords       names the word table `tw` (ctx.words) a Grammar reads;
//   DictionaryForms  the dictionary's forms of a word (check_forms).
//
// REQUIRES: the table and the Context outlive the adapters; the word table
// is not changed while a parse runs.

#include "context/context.h"
#include "lexicon/word_table.h"
#include "parser/sentence.h"
#include "parser/words.h"

namespace kq::parser {

// The word table a Parse reads (a Parse takes the table itself too).
class TableWords final {
 public:
  explicit TableWords(const lexicon::words_facts& table) : table_(&table) {}
  operator const lexicon::words_facts&() const { return *table_; }

 private:
  const lexicon::words_facts* table_;
};

class DictionaryForms final : public WordForms {
 public:
  explicit DictionaryForms(Context& ctx) : ctx_(&ctx) {}
  bool forms(std::string_view base, const lexicon::part& cls, int form_no,
             FnRef<bool(const std::string&)> each) const override;

 private:
  Context* ctx_;
};

}  // namespace kq::parser
