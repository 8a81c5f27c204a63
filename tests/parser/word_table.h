#pragma once
// A word table filled by hand: tw(Form, Base, Part, FormNo) in the order added.

#include <string>
#include <utility>

#include "lexicon/word_table.h"

namespace kq::parser::testing {

struct WordTable : lexicon::words_facts {
  void add(std::string form, std::string base, lexicon::part cls, int form_no) {
    words_facts::add(lexicon::tw{std::move(form), std::move(base), std::move(cls), form_no});
  }
};

}  // namespace kq::parser::testing
