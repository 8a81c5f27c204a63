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

#include "lexicon/part.h"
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
  using Variant::Variant;
};

// Builders: one per alternative, each giving a whole sterm.
namespace st {
inline sterm v(std::string name) { return sterm_v{std::move(name)}; }
inline sterm c(std::string tag, sterml elems) { return sterm_c{std::move(tag), std::move(elems)}; }
inline sterm l(sterm a, sterm b) { return sterm_l{std::move(a), std::move(b)}; }
inline sterm n() { return sterm_n{}; }
inline sterm n1() { return sterm_n1{}; }
inline sterm ml(std::int32_t or_flag, sterm chain) { return sterm_ml{or_flag, std::move(chain)}; }
inline sterm ll(std::string sep, sterm item, sterm rest) {
  return sterm_ll{std::move(sep), std::move(item), std::move(rest)};
}
inline sterm a(std::string text) { return sterm_a{std::move(text)}; }
inline sterm i(std::int32_t value) { return sterm_i{value}; }
inline sterm r(double value) { return sterm_r{value}; }
inline sterm s(std::string text) { return sterm_s{std::move(text)}; }
inline sterm ch(char value) { return sterm_ch{value}; }
inline sterm w(std::string form, std::string base, lexicon::part cls, std::int32_t form_no) {
  return sterm_w{std::move(form), std::move(base), std::move(cls), form_no};
}
inline sterm e(sterm exp) { return sterm_e{std::move(exp)}; }
inline sterm le(sterm exp) { return sterm_le{std::move(exp)}; }
inline sterm p(stringlist words) { return sterm_p{std::move(words)}; }
inline sterm fun(std::string name, sterml args) { return sterm_fun{std::move(name), std::move(args)}; }
inline sterm pred(std::string name, sterml args) {
  return sterm_pred{std::move(name), std::move(args)};
}
inline sterm comm(std::string word, sterml args) {
  return sterm_comm{std::move(word), std::move(args)};
}
inline sterm no(std::string text, sterm term) { return sterm_no{std::move(text), std::move(term)}; }
inline sterm sck(std::uint32_t handle) { return sterm_sck{handle}; }
inline sterm col(std::int32_t colour) { return sterm_col{colour}; }
}  // namespace st

}  // namespace kq::terms
