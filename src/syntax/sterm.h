#pragma once
// The stored term `sterm`: the one generic tree in which sentences, rules,
// goals and phrases are kept in the knowledge base and reasoned about.
//
// 22 alternatives, in this order (the order is part of the stored format):
//   v(Name)  c(Tag, sterml)  l(sterm, sterm)  n  n1  ml(OrFlag, sterm)
//   ll(Sep, sterm, sterm)  a(Text)  i(int32)  r(real)  s(Text)  ch(char)
//   w(Form, Base, part, FormNo)  e(sterm)  le(sterm)  p(stringlist)
//   fun(Name, sterml)  pred(Name, sterml)  comm(Word, sterml)
//   no(Text, sterm)  sck(unsigned)  col(long)
// The C++ alternative of functor F is `sterm_F`. Terms are values: copies
// are deep, equality compares alternative and arguments (texts byte by byte).
//
// The builders in namespace `st` (st::c("np", {...}), st::a("n"), ...) give a
// ready `sterm` for each alternative, so nested terms read as they print.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "syntax/part.h"
#include "platform/facts/describe.h"

namespace kq::terms {

using facts::Box;
using stringlist = std::vector<std::string>;

struct sterm;
using sterml = std::vector<sterm>;

struct sterm_v {
  std::string name;
  KQ_TERM(sterm_v, "v", name);
};
struct sterm_c {
  std::string tag;
  sterml elems;
  KQ_TERM(sterm_c, "c", tag, elems);
};
struct sterm_l {
  Box<sterm> first;
  Box<sterm> second;
  KQ_TERM(sterm_l, "l", first, second);
};
struct sterm_n {
  KQ_TERM(sterm_n, "n");
};
struct sterm_n1 {
  KQ_TERM(sterm_n1, "n1");
};
struct sterm_ml {
  std::int32_t or_flag = 0;
  Box<sterm> chain;
  KQ_TERM(sterm_ml, "ml", or_flag, chain);
};
struct sterm_ll {
  std::string sep;
  Box<sterm> item;
  Box<sterm> rest;
  KQ_TERM(sterm_ll, "ll", sep, item, rest);
};
struct sterm_a {
  std::string text;
  KQ_TERM(sterm_a, "a", text);
};
struct sterm_i {
  std::int32_t value = 0;
  KQ_TERM(sterm_i, "i", value);
};
struct sterm_r {
  double value = 0;
  KQ_TERM(sterm_r, "r", value);
};
struct sterm_s {
  std::string text;
  KQ_TERM(sterm_s, "s", text);
};
struct sterm_ch {
  char value = 0;
  KQ_TERM(sterm_ch, "ch", value);
};
struct sterm_w {
  std::string form;
  std::string base;
  lexicon::part cls;
  std::int32_t form_no = 0;
  KQ_TERM(sterm_w, "w", form, base, cls, form_no);
};
struct sterm_e {
  Box<sterm> exp;
  KQ_TERM(sterm_e, "e", exp);
};
struct sterm_le {
  Box<sterm> exp;
  KQ_TERM(sterm_le, "le", exp);
};
struct sterm_p {
  stringlist words;
  KQ_TERM(sterm_p, "p", words);
};
struct sterm_fun {
  std::string name;
  sterml args;
  KQ_TERM(sterm_fun, "fun", name, args);
};
struct sterm_pred {
  std::string name;
  sterml args;
  KQ_TERM(sterm_pred, "pred", name, args);
};
struct sterm_comm {
  std::string word;
  sterml args;
  KQ_TERM(sterm_comm, "comm", word, args);
};
struct sterm_no {
  std::string text;
  Box<sterm> term;
  KQ_TERM(sterm_no, "no", text, term);
};
struct sterm_sck {
  std::uint32_t handle = 0;
  KQ_TERM(sterm_sck, "sck", handle);
};
struct sterm_col {
  std::int32_t colour = 0;
  KQ_TERM(sterm_col, "col", colour);
};

struct sterm
    : facts::Variant<sterm_v, sterm_c, sterm_l, sterm_n, sterm_n1, sterm_ml, sterm_ll, sterm_a,
                     sterm_i, sterm_r, sterm_s, sterm_ch, sterm_w, sterm_e, sterm_le, sterm_p,
                     sterm_fun, sterm_pred, sterm_comm, sterm_no, sterm_sck, sterm_col> {
  KQ_DOMAIN(sterm);
};

// Builders: one per alternative, each giving a whole sterm.
namespace st {
sterm v(std::string name);
sterm c(std::string tag, sterml elems);
sterm l(sterm a, sterm b);
sterm n();
sterm n1();
sterm ml(std::int32_t or_flag, sterm chain);
sterm ll(std::string sep, sterm item, sterm rest);
sterm a(std::string text);
sterm i(std::int32_t value);
sterm r(double value);
sterm s(std::string text);
sterm ch(char value);
sterm w(std::string form, std::string base, lexicon::part cls, std::int32_t form_no);
sterm e(sterm exp);
sterm le(sterm exp);
sterm p(stringlist words);
sterm fun(std::string name, sterml args);
sterm pred(std::string name, sterml args);
sterm comm(std::string word, sterml args);
sterm no(std::string text, sterm term);
sterm sck(std::uint32_t handle);
sterm col(std::int32_t colour);
}  // namespace st

}  // namespace kq::terms

KQ_DOMAIN_EXTERN(kq::terms, sterm)
