// Predicates, verb-phrase lists and the simple verb phrase.

#include "writer/detail.h"
#include "writer/writer.h"

namespace kq::writer {

using namespace parser;

// Writes predicates by descending from predicate to verb phrase list to single verb phrase, moving
// the growing text down and getting it back extended. A nullopt at any step ends the descent, so
// no half-written phrase comes out. In question mode a phrase holding both a name and a value is
// followed into its value, while a bare name adds nothing. The modal-do flag is shared state:
// write_tu has to read it before write_pred, which may remove it, so the marker goes in ahead of
// the verb.
Text write_predp(const Services& s, std::string text, const predp& p) {
  if (p.is<nil>()) return text;
  if (auto* pp = p.get_if<predp_p>()) return write_verbp(s, std::move(text), *pp->vp);
  const bool q = s.flags.write_q_flag();
  if (auto* fp = p.get_if<predp_fp>()) {
    if (q) return write_verbp(s, std::move(text), *fp->vp);
    return detail::add_word(std::move(text), fp->name);
  }
  if (auto* f = p.get_if<named>()) return q ? text : detail::add_word(std::move(text), f->name);
  return std::nullopt;
}

Text write_verbp(const Services& s, std::string text, const verbp& p) {
  if (auto* vp = p.get_if<verbp_vp>()) return write_verbpllist(s, std::move(text), *vp->list);
  const bool q = s.flags.write_q_flag();
  if (auto* fvp = p.get_if<verbp_fvp>()) {
    if (q) return write_verbpllist(s, std::move(text), *fvp->list);
    return detail::add_word(std::move(text), fvp->name);
  }
  if (auto* f = p.get_if<named>()) return q ? text : detail::add_word(std::move(text), f->name);
  return std::nullopt;
}

Text write_verbpllist(const Services& s, std::string text, const verbps& list) {
  return write_verbpllist1(s, std::move(text), *list.chain);
}

Text write_verbpllist1(const Services& s, std::string text, const llverbps& chain) {
  const llverbps* c = &chain;
  // The loop stops at the first link that is not a cell, so an empty chain gives the text back
  // unchanged.
  while (auto* cell = c->get_if<ll<verbp1, llverbps>>()) {
    auto t = write_verbp1(s, std::move(text), *cell->item, false, true);
    if (!t) return std::nullopt;
    // The text was moved into write_verbp1, so it must be refilled here before the next round. The
    // rest of the chain is passed because the separator depends on whether another item follows.
    text = write_verbp_comma(std::move(*t), cell->sep, *cell->rest);
    c = &*cell->rest;
  }
  return text;
}

std::string write_verbp_comma(std::string text, std::string_view sep, const llverbps& rest) {
  return detail::list_sep(std::move(text), sep, rest);
}

namespace detail {

// The part after the verb, shared by both forms.
static Text write_vp_objects(const Services& s, std::string text, const verb_phrase& vp,
                             bool verb_modal) {
  // The verb's own modality, not the caller's, goes to the object: after "can" a verb phrase as
  // object gets no " tu".
  auto t = write_dirobj(s, std::move(text), *vp.dobj, verb_modal);
  if (!t) return std::nullopt;
  // The manner slot is visited a second time. Pass "p" ran before the verb, and this pass takes
  // the modifiers that belong after the object.
  t = write_advm(s, std::move(*t), *vp.manner, "n");
  if (!t) return std::nullopt;
  t = write_indirobj(s, std::move(*t), *vp.iobj);
  if (!t) return std::nullopt;
  return write_advm(s, std::move(*t), *vp.mods, "");
}

Text write_vp(const Services& s, std::string text, const verb_phrase& vp, bool modal) {
  auto t = write_advm(s, write_tu(s, std::move(text), *vp.verb, modal), *vp.manner, "p");
  if (!t) return std::nullopt;
  t = write_pred(s, std::move(*t), *vp.verb);
  if (!t) return std::nullopt;
  // An empty verb has the base "", which is not modal, so it still reaches the objects. A slot
  // with no base text fails the phrase.
  auto base = word_str1(*vp.verb);
  if (!base) return std::nullopt;
  return write_vp_objects(s, std::move(*t), vp, is_modal(*base));
}

Text write_vp_negated(const Services& s, std::string text, std::string_view negator,
                      const verb_phrase& vp, bool modal, bool finite) {
  // The base is needed before anything is written, because it decides on which side of the verb
  // the negation goes.
  auto base = word_str1(*vp.verb);
  if (!base) return std::nullopt;
  const bool verb_modal = is_modal(*base);
  const bool aux = verb_modal || is_have_be1(*base);
  // Negation comes before the marker: a non-finite "go" of form 0 starts " not tu" when neither
  // modal nor the flag holds. A finite "can" gets nothing here and " nt" after the verb.
  text = write_tu(s, write_donot(std::move(text), negator, aux, finite), *vp.verb, modal);
  auto t = write_advm(s, std::move(text), *vp.manner, "p");
  if (!t) return std::nullopt;
  t = write_pred(s, std::move(*t), *vp.verb);
  if (!t) return std::nullopt;
  return write_vp_objects(s, write_donot1(std::move(*t), aux, finite), vp, verb_modal);
}

}  // namespace detail

Text write_verbp1(const Services& s, std::string text, const verbp1& p, bool modal, bool finite) {
  if (auto* vp = p.get_if<verbp1_vp>()) return detail::write_vp(s, std::move(text), *vp, modal);
  if (auto* no = p.get_if<verbp1_no>()) {
    // Only a plain verb phrase can be negated. A named phrase or a second negation inside gives
    // nullopt, in question mode too.
    auto* vp = no->vp->get_if<verbp1_vp>();
    if (!vp) return std::nullopt;
    return detail::write_vp_negated(s, std::move(text), no->text, *vp, modal, finite);
  }
  const bool q = s.flags.write_q_flag();
  if (auto* fvp = p.get_if<verbp1_fvp>()) {
    if (q) return write_verbp1(s, std::move(text), *fvp->vp, modal, finite);
    return detail::add_word(std::move(text), fvp->name);
  }
  if (auto* f = p.get_if<named>()) return q ? text : detail::add_word(std::move(text), f->name);
  return std::nullopt;
}

Text write_pred(const Services& s, std::string text, const words1& verb) {
  // The order of the tests matters: the removal has a side effect and must run only for an empty
  // verb with the flag set. If it returns false, write_word leaves the text as it is.
  if (verb.is<nil>() && s.flags.modal_do_flag() && s.flags.remove_modal_do_flag()) {
    return std::move(text) + " do";
  }
  return write_word(s, std::move(text), verb);
}

std::string write_tu(const Services& s, std::string text, const words1& verb, bool modal) {
  if (s.flags.modal_do_flag() || modal) return text;
  auto* w = verb.get_if<words1_w>();
  if (w && w->cls.is<lexicon::part_v>() && w->form_no == 0) return std::move(text) + " tu";
  return text;
}

std::string write_donot(std::string text, std::string_view negator, bool aux, bool finite) {
  // With negator "does" and the verb "go" this adds " does not"; with "must" the next line adds
  // nothing and write_donot1 supplies " nt".
  if (finite && !aux) return detail::add_word(std::move(text), negator) + " not";
  if (finite) return text;
  return std::move(text) + " not";
}

std::string write_donot1(std::string text, bool aux, bool finite) {
  if (finite && aux) return std::move(text) + " nt";
  return text;
}

std::string w_q_do(std::string text, const words1& verb) {
  if (is_be1(verb)) return std::move(text) + " like";
  return text;
}

}  // namespace kq::writer
