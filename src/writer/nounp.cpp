// Subject phrases, noun phrases with their lists, and determiners.

#include "writer/detail.h"
#include "writer/writer.h"

namespace kq::writer {

using namespace parser;

// A nil subject adds nothing. With write_q_flag set, fs is written out from its noun phrase and a
// bare name adds nothing; without it, both put down their name. write_nounp, write_nounp1 and
// write_determ make the same choice.
Text write_subjp(const Services& s, std::string text, const subjp& p) {
  if (p.is<nil>()) return text;
  if (auto* sp = p.get_if<subjp_s>()) return write_nounp(s, std::move(text), *sp->np, false);
  const bool q = s.flags.write_q_flag();
  if (auto* fs = p.get_if<subjp_fs>()) {
    if (q) return write_nounp(s, std::move(text), *fs->np, false);
    return detail::add_word(std::move(text), fs->name);
  }
  if (auto* f = p.get_if<named>()) return q ? text : detail::add_word(std::move(text), f->name);
  return std::nullopt;
}

Text write_nounp(const Services& s, std::string text, const nounp& p, bool modal) {
  if (auto* n = p.get_if<nounp_n>()) return write_nounpllist(s, std::move(text), *n->list, modal);
  const bool q = s.flags.write_q_flag();
  if (auto* fn = p.get_if<nounp_fn>()) {
    if (q) return write_nounpllist(s, std::move(text), *fn->list, modal);
    return detail::add_word(std::move(text), fn->name);
  }
  if (auto* f = p.get_if<named>()) return q ? text : detail::add_word(std::move(text), f->name);
  return std::nullopt;
}

Text write_nounpllist(const Services& s, std::string text, const nounps& list, bool modal) {
  return write_nounpllist1(s, std::move(text), *list.chain, modal);
}

// Items bring their own leading blank, and each cell's separator follows its item. With " cats",
// "and", " dogs" and the end n the result is " cats and dogs", the last separator being left out;
// the end n1 keeps it, so that it can become "|".
Text write_nounpllist1(const Services& s, std::string text, const llnounps& chain, bool modal) {
  const llnounps* c = &chain;
  while (auto* cell = c->get_if<ll<nounp1, llnounps>>()) {
    auto t = write_nounp1(s, std::move(text), *cell->item, modal);
    if (!t) return std::nullopt;
    text = write_nounp_comma(std::move(*t), cell->sep, *cell->rest);
    c = &*cell->rest;
  }
  // Fails when an n1 chain has no cells and the text is empty, as there is no character to turn
  // into the mark.
  if (c->is<nil1>() && !detail::close_list(text)) return std::nullopt;
  return text;
}

std::string write_nounp_comma(std::string text, std::string_view sep, const llnounps& rest) {
  return detail::list_sep(std::move(text), sep, rest);
}

namespace {

// n(Determiner, Noun, Attribute) after the text so far: the word form is
// taken first, so a noun without one fails before the determiner is written.
// A dictionary word with an empty form (the noun of the count answer, " 3.")
// adds nothing: a lone blank would stand before the end mark. A named noun
// in question mode keeps its blank.
Text write_simple_np(const Services& s, std::string text, const nounp1_n& n) {
  auto form = wform_str(s, *n.noun);
  if (!form) return std::nullopt;
  auto t = write_determ(s, std::move(text), *n.det);
  if (!t) return std::nullopt;
  const bool no_text = form->empty() && n.noun->is<words1_w>();
  return write_relcl(s, no_text ? std::move(*t) : detail::add_word(std::move(*t), *form), *n.attr);
}

}  // namespace

// Hands the text so far to one writer per alternative. The modal flag matters only to the verb
// phrase forms and is passed on unchanged.
Text write_nounp1(const Services& s, std::string text, const nounp1& p, bool modal) {
  if (auto* n = p.get_if<nounp1_n>()) {
    // A variable noun alone: its value, the attribute left out.
    if (n->det->is<nil>() && n->noun->is<words1_v>()) {
      // The attribute is dropped only when there is no determiner; a variable with one goes
      // through write_simple_np and keeps its attribute.
      return detail::add_word(std::move(text), *wform_str(s, *n->noun));
    }
    return write_simple_np(s, std::move(text), *n);
  }
  if (auto* no = p.get_if<nounp1_no>()) {
    if (auto* n = no->np->get_if<nounp1_n>()) {
      // The negation lands before the determiner because write_simple_np appends to the text it is
      // given. With the negation text "even", no determiner or attribute and the noun "cats",
      // empty text becomes " not even cats".
      return write_simple_np(s, std::move(text) + " not " + no->text, *n);
    }
    if (auto* vp = no->np->get_if<nounp1_vp>()) {
      // Here the negation text travels as the negator argument, and no " not " is added on this
      // path.
      return detail::write_vp_negated(s, std::move(text), no->text, *vp, modal, false);
    }
    // A negation around any other phrase, such as a clause, fails.
    return std::nullopt;
  }
  if (auto* cn = p.get_if<nounp1_cn>()) return write_subcla1(s, std::move(text), *cn->clause);
  if (auto* vp = p.get_if<nounp1_vp>()) {
    return detail::write_vp(s, std::move(text), *vp, modal);
  }
  const bool q = s.flags.write_q_flag();
  if (auto* fn = p.get_if<nounp1_fn>()) {
    if (q) return write_nounp1(s, std::move(text), *fn->np, modal);
    return detail::add_word(std::move(text), fn->name);
  }
  if (auto* f = p.get_if<named>()) return q ? text : detail::add_word(std::move(text), f->name);
  return std::nullopt;
}

Text write_determ(const Services& s, std::string text, const determ& d) {
  if (d.is<nil>()) return text;
  if (auto* dd = d.get_if<determ_d>()) return write_determllist(s, std::move(text), *dd->list->chain);
  const bool q = s.flags.write_q_flag();
  if (auto* fd = d.get_if<determ_fd>()) {
    if (q) return write_determllist(s, std::move(text), *fd->list->chain);
    return detail::add_word(std::move(text), fd->name);
  }
  if (auto* f = d.get_if<named>()) return q ? text : detail::add_word(std::move(text), f->name);
  return std::nullopt;
}

// The loop stops at the first link that is not a cell, and unlike the noun list it writes no end
// mark.
Text write_determllist(const Services& s, std::string text, const lldeterms& chain) {
  const lldeterms* c = &chain;
  while (auto* cell = c->get_if<ll<determ1, lldeterms>>()) {
    auto t = write_determ1(s, std::move(text), *cell->item);
    if (!t) return std::nullopt;
    text = write_determs_comma(std::move(*t), cell->sep, *cell->rest);
    c = &*cell->rest;
  }
  return text;
}

std::string write_determs_comma(std::string text, std::string_view sep, const lldeterms& rest) {
  return detail::list_sep(std::move(text), sep, rest);
}

// Writes the negations, then the adverbs, then the determiner word. A name, whether it is the
// whole determiner or the word inside d1, is written whatever write_q_flag says, unlike the names
// in write_determ.
Text write_determ1(const Services& s, std::string text, const determ1& d) {
  // Negations nest: each adds " not"; the loop keeps deep ones flat.
  const determ1* cur = &d;
  // Two negations around the name "some" give " not not some".
  while (auto* no = cur->get_if<determ1_no>()) {
    text += " not";
    cur = &*no->det;
  }
  if (auto* f = cur->get_if<named>()) return detail::add_word(std::move(text), f->name);
  auto* d1 = cur->get_if<determ1_d1>();
  if (!d1) return std::nullopt;
  auto t = write_wordllist(s, std::move(text), *d1->advs);
  if (!t) return std::nullopt;
  if (auto* f = d1->word->get_if<named>()) return detail::add_word(std::move(*t), f->name);
  auto form = wform_str(s, *d1->word);
  // A word without a form fails the whole determiner, and with it the noun phrase; the negations
  // and adverbs already added are dropped with the text.
  if (!form) return std::nullopt;
  return detail::add_word(std::move(*t), *form);
}

}  // namespace kq::writer
