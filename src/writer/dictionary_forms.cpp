/*
 * Finds a word form in a Context's dictionary from base, part and form number, either by filtering
 * the pairs ddic yields or by asking check_forms.
 */
#include "writer/dictionary_forms.h"

#include "lexicon/analysis.h"

namespace kq::writer {

std::optional<std::string> DictionaryForms::form(std::string_view base, const lexicon::part& cls,
                                                 int form_no) {
  // Stays empty when no pair carries the wanted number, which the caller sees as nullopt.
  std::optional<std::string> found;
  lexicon::ddic(ctx_, base, cls, [&](const std::string& form, int no) {
    if (no != form_no) return false;
    found = form;
    return true;
  });
  return found;
}

std::optional<std::string> DictionaryForms::generated_form(std::string_view base,
                                                           const lexicon::part& cls, int form_no) {
  return lexicon::check_forms(ctx_, base, cls, form_no);
}

}  // namespace kq::writer
