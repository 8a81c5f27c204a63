#pragma once
// WordForms over the open dictionary of a Context.
//
// REQUIRES: the Context outlives the object. Each call changes the
// dictionary's working facts (`an`, `formflag`) as its look-up does.

#include "context/context.h"
#include "writer/services.h"

namespace kq::writer {

class DictionaryForms final : public WordForms {
 public:
  explicit DictionaryForms(Context& ctx) : ctx_(ctx) {}

  // The first pair of the generating `ddic` whose number matches.
  std::optional<std::string> form(std::string_view base, const lexicon::part& cls,
                                  int form_no) override;
  // `check_forms` with the form number given.
  std::optional<std::string> generated_form(std::string_view base, const lexicon::part& cls,
                                            int form_no) override;

 private:
  Context& ctx_;
};

}  // namespace kq::writer
