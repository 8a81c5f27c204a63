// The stored term compiled once: special members, equality, codecs, builders.
#include "syntax/sterm.h"

#include "platform/facts/binary_codec.h"
#include "platform/facts/text_codec.h"

// Takes the same two arguments as KQ_DOMAIN_EXTERN at the end of the header; both stand at global
// scope and are handed the namespace, so change them together.
KQ_DOMAIN_DEFINE(kq::terms, sterm)

namespace kq::terms::st {

// Takes its argument by value and moves it into the alternative, which converts to sterm on
// return, so a temporary string is not copied.
sterm v(std::string name) { return sterm_v{std::move(name)}; }
// Children written as a braced list are copied once into elems, because the elements of an
// initializer_list are const; after that the vector is only moved.
sterm c(std::string tag, sterml elems) { return sterm_c{std::move(tag), std::move(elems)}; }
sterm l(sterm a, sterm b) { return sterm_l{std::move(a), std::move(b)}; }
sterm n() { return sterm_n{}; }
sterm n1() { return sterm_n1{}; }
sterm ml(std::int32_t or_flag, sterm chain) { return sterm_ml{or_flag, std::move(chain)}; }
sterm ll(std::string sep, sterm item, sterm rest) {
  return sterm_ll{std::move(sep), std::move(item), std::move(rest)};
}
sterm a(std::string text) { return sterm_a{std::move(text)}; }
sterm i(std::int32_t value) { return sterm_i{value}; }
sterm r(double value) { return sterm_r{value}; }
sterm s(std::string text) { return sterm_s{std::move(text)}; }
sterm ch(char value) { return sterm_ch{value}; }
// The braces follow the field order of sterm_w. form and base are both strings, so swapping them
// would still compile.
sterm w(std::string form, std::string base, lexicon::part cls, std::int32_t form_no) {
  return sterm_w{std::move(form), std::move(base), std::move(cls), form_no};
}
sterm e(sterm exp) { return sterm_e{std::move(exp)}; }
sterm le(sterm exp) { return sterm_le{std::move(exp)}; }
sterm p(stringlist words) { return sterm_p{std::move(words)}; }
sterm fun(std::string name, sterml args) { return sterm_fun{std::move(name), std::move(args)}; }
sterm pred(std::string name, sterml args) {
  return sterm_pred{std::move(name), std::move(args)};
}
sterm comm(std::string word, sterml args) {
  return sterm_comm{std::move(word), std::move(args)};
}
sterm no(std::string text, sterm term) { return sterm_no{std::move(text), std::move(term)}; }
sterm sck(std::uint32_t handle) { return sterm_sck{handle}; }
sterm col(std::int32_t colour) { return sterm_col{colour}; }

}  // namespace kq::terms::st
