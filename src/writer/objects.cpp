// Direct and indirect objects and prepositional phrases.

#include "writer/detail.h"
#include "writer/writer.h"

namespace kq::writer {

using namespace parser;

// The variants are tried in turn, and `modal` matters only where a noun phrase is written. A nil
// object counts as success and gives the text back unchanged, so callers can go on; nullopt is
// left for a variant that none of the tests accepts. With nil1, " sees" becomes " sees|".
Text write_dirobj(const Services& s, std::string text, const dirobj& d, bool modal) {
  if (d.is<nil>()) return text;
  if (auto* dd = d.get_if<dirobj_d>()) return write_nounp(s, std::move(text), *dd->np, modal);
  // The end mark where the object would begin is appended after the verb;
  // the verb's last letter stays.
  if (d.is<nil1>()) return std::move(text) + "|";
  const bool q = s.flags.write_q_flag();
  if (auto* fd = d.get_if<dirobj_fd>()) {
    if (q) return write_nounp(s, std::move(text), *fd->np, modal);
    return detail::add_word(std::move(text), fd->name);
  }
  // In question mode a bare name is left out while the call still succeeds; a dirobj_fd, which
  // carries its noun phrase, is written out in full instead.
  if (auto* f = d.get_if<named>()) return q ? text : detail::add_word(std::move(text), f->name);
  return std::nullopt;
}

Text write_indirobj(const Services& s, std::string text, const indirobj& i) {
  if (i.is<nil>()) return text;
  if (auto* ii = i.get_if<indirobj_i>()) return write_prepp(s, std::move(text), *ii->list);
  const bool q = s.flags.write_q_flag();
  if (auto* fi = i.get_if<indirobj_fi>()) {
    if (q) return write_prepp(s, std::move(text), *fi->list);
    return detail::add_word(std::move(text), fi->name);
  }
  if (auto* f = i.get_if<named>()) return q ? text : detail::add_word(std::move(text), f->name);
  return std::nullopt;
}

Text write_prepp(const Services& s, std::string text, const prepp& list) {
  return write_prepp_1(s, std::move(text), *list.chain);
}

// Walks the chain in a loop, with `c` pointing into the caller's tree, so nothing is copied. An
// empty chain returns the text unchanged; one item that fails discards everything written so far.
Text write_prepp_1(const Services& s, std::string text, const llprepp& chain) {
  const llprepp* c = &chain;
  while (auto* cell = c->get_if<ll<prepp1, llprepp>>()) {
    auto t = write_prepp1(s, std::move(text), *cell->item);
    if (!t) return std::nullopt;
    text = write_prepp_comma(std::move(*t), cell->sep, *cell->rest);
    c = &*cell->rest;
  }
  return text;
}

std::string write_prepp_comma(std::string text, std::string_view sep, const llprepp& rest) {
  return detail::list_sep(std::move(text), sep, rest);
}

// Only a nounp_n can follow the preposition; any other noun phrase gives nullopt before anything
// is appended.
Text detail::write_prep_phrase(const Services& s, std::string text, const prep_phrase& p) {
  auto* n = p.np->get_if<nounp_n>();
  if (!n) return std::nullopt;
  return write_nounpllist(s, add_word(std::move(text), p.prep), *n->list, false);
}

Text write_prepp1(const Services& s, std::string text, const prepp1& p) {
  if (auto* pp = p.get_if<prepp1_p>()) return detail::write_prep_phrase(s, std::move(text), *pp);
  if (auto* no = p.get_if<prepp1_no>()) {
    auto* pp = no->pp->get_if<prepp1_p>();
    auto* n = pp ? pp->np->get_if<nounp_n>() : nullptr;
    if (!n) return std::nullopt;
    // The literal brings both blanks, so the preposition is joined directly rather than through
    // add_word: "" with "in" gives " not in" ahead of the nouns.
    return write_nounpllist(s, std::move(text) + " not " + pp->prep, *n->list, false);
  }
  const bool q = s.flags.write_q_flag();
  if (auto* fp = p.get_if<prepp1_fp>()) {
    if (q) return write_prepp1(s, std::move(text), *fp->pp);
    return detail::add_word(std::move(text), fp->name);
  }
  if (auto* f = p.get_if<named>()) return q ? text : detail::add_word(std::move(text), f->name);
  return std::nullopt;
}

}  // namespace kq::writer
