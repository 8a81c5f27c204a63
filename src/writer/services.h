#pragma once
// What the phrase writers need from their neighbours, behind small interfaces
// so that each owner wires its own side:
//   Flags       the two switch facts of the dialogue state (`write_q_flag`,
//               `modal_do_flag`), kept in the dialogue's `engine_facts`;
//   WordForms   the dictionary's generation of word forms (base + class +
//               form number -> form text); DictionaryForms (dictionary_forms.h)
//               is the one over the open dictionary;
//   WordValues  program variables and the evaluation of expression slots.
// `Services` bundles one of each; every writer takes it first.
//
// REQUIRES: the objects a Services refers to outlive every writer call made
// with it. The writers keep nothing between calls.

#include <optional>
#include <string>
#include <string_view>

#include "syntax/part.h"
#include "syntax/sterm.h"

namespace kq::writer {

class Flags {
 public:
  // Question mode: true while at least one `write_q_flag` fact is stored.
  virtual bool write_q_flag() const = 0;
  // True while at least one `modal_do_flag` fact is stored.
  virtual bool modal_do_flag() const = 0;
  // Removes one `modal_do_flag` fact; false when none is stored.
  virtual bool remove_modal_do_flag() = 0;

 protected:
  ~Flags() = default;
};

// The flags as plain counters, for a state struct to hold or a test to use.
class FlagCounts final : public Flags {
 public:
  int write_q = 0;
  int modal_do = 0;

  bool write_q_flag() const override { return write_q > 0; }
  bool modal_do_flag() const override { return modal_do > 0; }
  bool remove_modal_do_flag() override {
    if (modal_do <= 0) return false;
    --modal_do;
    return true;
  }
};

class WordForms {
 public:
  // The first form, in the dictionary's order, of the base word `base` filed
  // under exactly the class `cls` (every code of its list, in order) whose
  // form number is `form_no`; nullopt when there is none.
  virtual std::optional<std::string> form(std::string_view base, const lexicon::part& cls,
                                          int form_no) = 0;
  // Form `form_no` of `base` built for the class `cls` by the dictionary's
  // rules, the forms that the codes of `cls` mark irregular read from its
  // irregular records; nullopt when the form does not exist.
  virtual std::optional<std::string> generated_form(std::string_view base,
                                                    const lexicon::part& cls, int form_no) = 0;

 protected:
  ~WordForms() = default;
};

class WordValues {
 public:
  // The value of the program variable `name`: the first `proc_var` fact of
  // that name, the block taken in turn from every open block kind and then
  // the empty text; nullopt when there is none.
  virtual std::optional<terms::sterm> proc_var(std::string_view name) = 0;
  // The value of a stored expression, converted with no bindings and
  // evaluated by the inference engine; nullopt when the conversion or the
  // evaluation fails. Throws RunError{1040} when the value stays unbound.
  virtual std::optional<double> eval(const terms::sterm& exp) = 0;

 protected:
  ~WordValues() = default;
};

struct Services {
  Flags& flags;
  WordForms& forms;
  WordValues& values;
};

}  // namespace kq::writer
