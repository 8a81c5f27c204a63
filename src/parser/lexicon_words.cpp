#include "parser/lexicon_words.h"

#include "lexicon/analysis.h"

namespace kq::parser {

bool TableWords::analyses(std::string_view word, AnalysisFn each) const {
  return lexicon::tw_each(*table_, word,
                          [&](const lexicon::tw& e) { return each(e.base, e.cls, e.form_no); });
}

bool DictionaryForms::forms(std::string_view base, const lexicon::part& cls, int form_no,
                            FnRef<bool(const std::string&)> each) const {
  return lexicon::check_forms(*ctx_, base, cls, [&](const std::string& form, int n) {
    return n == form_no && each(form);
  });
}

}  // namespace kq::parser
