#pragma once
// Token `onetok` and token list `onetokl`: what the scanner gives the parser.
//
// 29 kinds, in this order (relied on wherever tokens are stored or compared):
//   t(Word)  comma  semicolon  colon  fullstop  questionmark  exclmmark  lpar
//   rpar  plus  minus  mult  div  greater  ge  less  le  equal  no ("not")
//   nt  eol ("|")  i(int32)  r(real)  s(Text)  p(stringlist)  v(Name)
//   f(Name, Kind)  fun(Name, sterml)  pred(Name, sterml)
// The C++ alternative of kind K is `onetok_K`. A proper name p holds its
// words upper-cased, the last word first; a variable's name is "@" followed
// by the upper-cased name; f's Kind is the lower-case prefix of a named
// phrase. The arguments of fun and pred are stored terms.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/facts/describe.h"
#include "syntax/sterm.h"

namespace kq::lexicon {

using terms::stringlist;

struct onetok_t {
  std::string word;
  KQ_TERM(onetok_t, "t", word);
};
struct onetok_comma {
  KQ_TERM(onetok_comma, "comma");
};
struct onetok_semicolon {
  KQ_TERM(onetok_semicolon, "semicolon");
};
struct onetok_colon {
  KQ_TERM(onetok_colon, "colon");
};
struct onetok_fullstop {
  KQ_TERM(onetok_fullstop, "fullstop");
};
struct onetok_questionmark {
  KQ_TERM(onetok_questionmark, "questionmark");
};
struct onetok_exclmmark {
  KQ_TERM(onetok_exclmmark, "exclmmark");
};
struct onetok_lpar {
  KQ_TERM(onetok_lpar, "lpar");
};
struct onetok_rpar {
  KQ_TERM(onetok_rpar, "rpar");
};
struct onetok_plus {
  KQ_TERM(onetok_plus, "plus");
};
struct onetok_minus {
  KQ_TERM(onetok_minus, "minus");
};
struct onetok_mult {
  KQ_TERM(onetok_mult, "mult");
};
struct onetok_div {
  KQ_TERM(onetok_div, "div");
};
struct onetok_greater {
  KQ_TERM(onetok_greater, "greater");
};
struct onetok_ge {
  KQ_TERM(onetok_ge, "ge");
};
struct onetok_less {
  KQ_TERM(onetok_less, "less");
};
struct onetok_le {
  KQ_TERM(onetok_le, "le");
};
struct onetok_equal {
  KQ_TERM(onetok_equal, "equal");
};
struct onetok_no {
  KQ_TERM(onetok_no, "no");
};
struct onetok_nt {
  KQ_TERM(onetok_nt, "nt");
};
struct onetok_eol {
  KQ_TERM(onetok_eol, "eol");
};
struct onetok_i {
  std::int32_t value = 0;
  KQ_TERM(onetok_i, "i", value);
};
struct onetok_r {
  double value = 0;
  KQ_TERM(onetok_r, "r", value);
};
struct onetok_s {
  std::string text;
  KQ_TERM(onetok_s, "s", text);
};
struct onetok_p {
  stringlist words;
  KQ_TERM(onetok_p, "p", words);
};
struct onetok_v {
  std::string name;
  KQ_TERM(onetok_v, "v", name);
};
struct onetok_f {
  std::string name;
  std::string kind;
  KQ_TERM(onetok_f, "f", name, kind);
};
struct onetok_fun {
  std::string name;
  terms::sterml args;
  KQ_TERM(onetok_fun, "fun", name, args);
};
struct onetok_pred {
  std::string name;
  terms::sterml args;
  KQ_TERM(onetok_pred, "pred", name, args);
};

struct onetok
    : facts::Variant<onetok_t, onetok_comma, onetok_semicolon, onetok_colon, onetok_fullstop,
                     onetok_questionmark, onetok_exclmmark, onetok_lpar, onetok_rpar, onetok_plus,
                     onetok_minus, onetok_mult, onetok_div, onetok_greater, onetok_ge, onetok_less,
                     onetok_le, onetok_equal, onetok_no, onetok_nt, onetok_eol, onetok_i,
                     onetok_r, onetok_s, onetok_p, onetok_v, onetok_f, onetok_fun, onetok_pred> {
  KQ_DOMAIN(onetok);
};

using onetokl = std::vector<onetok>;

}  // namespace kq::lexicon

KQ_DOMAIN_EXTERN(kq::lexicon, onetok)
