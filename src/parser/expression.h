#pragma once
// Arithmetic and logical expressions, built directly as stored terms:
//   A + B -> c("+", [A, B])   (also "-", "*", "/"), grouped from the left
//   - A   -> c("-", [A])      ( A ) -> A
//   A = B -> c("=", [A, B])   (also ">", ">=", "<", "<="; comparisons do not chain)
//   P or Q -> c("o", [P, Q])  P and Q -> c("a", [P, Q])  not P -> c("n", [P])
// Operands: v(Name) of a variable token, v(first word) of a proper name,
// i(N), r(X), fun(Name, Args) unchanged, and s(Text) of a quoted text only
// as a whole expression. A statement inside a logical expression is read by
// synt::s_stat2 and stands as its stored form (sent_list).
//
// Each rule reads from the front of the tokens and gives the rest after what
// it read; none tests what follows. After an operator, "not" or "(" there is
// no way back: a missing operand or ")" fails the whole rule. Every rule has
// at most one reading. Nesting counts for the guard of the Parse (Enter).

#include <optional>

#include "parser/backtrack.h"
#include "syntax/sterm.h"

namespace kq::parser {

struct ExpReading {
  Toks rest;
  terms::sterm exp;
};

// s_exp1: an arithmetic expression. The first form is the rule as the
// grammar's hook (SentenceRules::s_exp1).
bool s_exp1(Parse& p, Toks t, Out<sterm> k);
std::optional<ExpReading> s_exp1(Parse& p, Toks t);

// s_logexp1: a logical expression ("or" of "and" of primaries).
bool s_logexp1(Parse& p, Toks t, Out<sterm> k);
std::optional<ExpReading> s_logexp1(Parse& p, Toks t);

// expect: the tokens begin with `tok` (equal as whole tokens); the rest.
std::optional<Toks> expect(const onetok& tok, Toks t);

}  // namespace kq::parser
