/*
 * Adapts the dictionary's check_forms to the grammar's WordForms interface, passing on only forms
 * whose number equals the one asked.
 */
#include "parser/lexicon_words.h"

#include "lexicon/analysis.h"

namespace kq::parser {

bool DictionaryForms::forms(std::string_view base, const lexicon::part& cls, int form_no,
                            FnRef<bool(const std::string&)> each) const {
  return lexicon::check_forms(*ctx_, base, cls, [&](const std::string& form, int n) {
    return n == form_no && each(form);
  });
}

}  // namespace kq::parser
