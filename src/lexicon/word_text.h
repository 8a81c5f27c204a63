#pragma once
// Word texts: the base text and the written text of a word slot (`words1`),
// the text of a proper name and of a program variable's value, and the
// number and font-style conversions of engine-term argument lists.
//
// Proper names are kept upper-cased with the last word first; prop_str gives
// them in reading order. This is the one implementation of that text.
//
// Failure is nullopt (a slot without a text); the conversions of engine
// terms raise RunError 1040 for a value that is still unbound.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "syntax/store.h"
#include "syntax/tree.h"
#include "platform/fn_ref.h"
#include "syntax/sterm.h"

namespace kq::lexicon {

// What wform_str reads of its neighbours: the sentence writer's question
// mode, program variables and the evaluator.
class WordTextHooks {
 public:
  // A question is being written (`write_q_flag`).
  virtual bool write_q_flag() const = 0;
  // The values of proc_var(Block, name), block by block as get_block_flags
  // gives them (the open blocks, then ""), each block's in table order,
  // until `each` returns true; returns whether it did.
  virtual bool proc_vars(std::string_view name, FnRef<bool(const terms::sterm&)> each) = 0;
  // The value of the stored expression, converted to an engine term with an
  // empty environment and evaluated; nullopt when that fails. Raises
  // RunError 1040 when the value stays unbound.
  virtual std::optional<double> eval(const terms::sterm& exp) = 0;

 protected:
  ~WordTextHooks() = default;
};

// Base text: w gives Base; s, v, f their text; p prop_str; nullopt for n, n1,
// i, r, e, fun, pred, no.
std::optional<std::string> word_str(const parser::words1& slot);
// The base text of the slot equals `text`.
bool word_str(const parser::words1& slot, std::string_view text);
// "" for n and n1, else word_str.
std::optional<std::string> word_str1(const parser::words1& slot);

// Written text: w its Form; i decimal; r "%lg"; s between double quotes;
// f "" in question mode, else its name; v chk_proc_var_str; p prop_str; e
// its value in "%lg", or "_Expression" when it has none; nullopt for n, n1,
// fun, pred, no.
std::optional<std::string> wform_str(WordTextHooks& hooks, const parser::words1& slot);

// The name in reading order, each word with its first byte upper-cased
// (SMITH, JOHN gives "JOHN SMITH"); nullopt for an empty list or word.
std::optional<std::string> prop_str(const terms::stringlist& words);
// prop_str(words) equals `text`.
bool prop_str(const terms::stringlist& words, std::string_view text);

// The text of the first value of the program variable `name` that has one,
// or `name` itself.
std::string chk_proc_var_str(WordTextHooks& hooks, std::string_view name);
// r "%lg", s its text, i decimal; nullopt for every other value.
std::optional<std::string> proc_var_str(const terms::sterm& value);

// Engine terms (read only; the store outlives the call).
// i(N) as a real, r(R); nullopt for other terms; RunError 1040 for a free
// term or an unbound number.
std::optional<double> to_re(const inference::Store& s, inference::term t);
// to_re of each element, in order; nullopt when one is not a number.
// RunError 1040 when the list or an element is unbound.
std::optional<std::vector<double>> to_relist(const inference::Store& s, inference::terml list);
// to_fontstyle of each element (the drawing layer's: "bold" 1, "italic" 2,
// "underline" 4), in order; nullopt when one is none.
using FontStyleFn = FnRef<std::optional<std::int32_t>(inference::term)>;
std::optional<std::vector<std::int32_t>> to_fontstyles(const inference::Store& s,
                                                       inference::terml list,
                                                       FontStyleFn to_fontstyle);

}  // namespace kq::lexicon
