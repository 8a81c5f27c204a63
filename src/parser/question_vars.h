#pragma once
// Question variables: the names of the phrase variables a wh-question was
// parsed with, given back to the writer and the knowledge base, and the
// number a word slot holds.
//
// All functions are pure and give at most one answer (nullopt when none).

#include <optional>
#include <string>
#include <string_view>

#include "syntax/tree.h"

namespace kq::parser {

// Name with its first character in lower case; nullopt for the empty text.
std::optional<std::string> varname_str(std::string_view name);

// f(Name) or fp/fd(Name, _) of the phrase: varname_str(Name).
std::optional<std::string> take_pp_var(const predp& pred);
std::optional<std::string> take_do_var(const dirobj& obj);
std::optional<std::string> take_det_var(const determ& det);
// As take_det_var, the name unchanged.
std::optional<std::string> take_det_var2(const determ& det);

// The determiner variable of the noun phrase an amount question asks about
// (kind "sa", "doa" or "ioa"), subject and direct object swapped when the
// first verb carries the passive mark. nullopt for other kinds.
std::optional<std::string> take_det_var1(std::string_view kind, const sent& s);

// r(R) -> R, i(N) -> N, e(_) -> 0.0; nullopt for every other slot.
std::optional<double> is_num(const words1& word);
// The value of a number word ("three", "twenty"); nullopt for another word.
std::optional<double> number_word(std::string_view word);

}  // namespace kq::parser
