// Adverbial modifiers: the modifier phrase with its list in the three passes
// of a verb phrase, the single modifier, and the start adverbial.

#include "writer/detail.h"
#include "writer/writer.h"

namespace kq::writer {

using namespace parser;

namespace {

// a(ap(Word), Kind): an adverb that stood before the verb.
const words1* pre_verb_adverb(const adv_m1& m) {
  auto* a = m.get_if<adv_m1_a>();
  auto* ap = a ? a->content->get_if<a_m_ap>() : nullptr;
  return ap ? &*ap->word : nullptr;
}

// no(Neg, a(ap(Word), Kind)).
const words1* negated_pre_verb_adverb(const adv_m1& m) {
  auto* no = m.get_if<adv_m1_no>();
  return no ? pre_verb_adverb(*no->mod) : nullptr;
}

}  // namespace

Text write_advm(const Services& s, std::string text, const adv_m& a, std::string_view kind) {
  if (a.is<nil>()) return text;
  if (auto* aa = a.get_if<adv_m_a>()) return write_advmllist(s, std::move(text), *aa->list, kind);
  const bool q = s.flags.write_q_flag();
  auto* fa = a.get_if<adv_m_fa>();
  if (fa && q) return write_advmllist(s, std::move(text), *fa->list, kind);
  auto* f = a.get_if<named>();
  if (f && q) return text;
  // A named phrase goes in one place only: the first modifier slot is
  // offered before the verb and again after the object, so leave it out
  // before the verb.
  if (kind == "p") return text;
  if (fa) return detail::add_word(std::move(text), fa->name);
  if (f) return detail::add_word(std::move(text), f->name);
  return std::nullopt;
}

Text write_advmllist(const Services& s, std::string text, const adv_ms& list,
                     std::string_view kind) {
  return write_advmllist1(s, std::move(text), *list.chain, kind);
}

Text write_advmllist1(const Services& s, std::string text, const lladv_ms& chain,
                      std::string_view kind) {
  const lladv_ms* c = &chain;
  while (auto* cell = c->get_if<ll<adv_m1, lladv_ms>>()) {
    auto t = write_advm1(s, std::move(text), *cell->item, kind);
    if (!t) return std::nullopt;
    text = write_advm_comma(s, std::move(*t), cell->sep, *cell->rest, *cell->item, kind);
    c = &*cell->rest;
  }
  return text;
}

std::string write_advm_comma(const Services& s, std::string text, std::string_view sep,
                             const lladv_ms& rest, const adv_m1& item, std::string_view kind) {
  if (auto* fa = item.get_if<adv_m1_fa>(); fa && fa->content->is<a_m_f>() && s.flags.write_q_flag()) {
    return text;
  }
  if (kind == "p") {
    // Before the verb only the adverbs that stood there are written, and a
    // separator only between two of them ("quickly and quietly sings"),
    // never next to a phrase written after the verb ("by train and by car").
    auto written = [](const adv_m1& m) { return pre_verb_adverb(m) || negated_pre_verb_adverb(m); };
    auto* next = rest.get_if<ll<adv_m1, lladv_ms>>();
    if (!written(item) || !next || !written(*next->item)) return text;
  }
  if (kind == "n" && pre_verb_adverb(item)) return text;
  return detail::list_sep(std::move(text), sep, rest);
}

Text write_start_adv(const Services& s, std::string text, const adv_m1& a) {
  if (a.is<nil>()) return text;
  auto* aa = a.get_if<adv_m1_a>();
  auto* adv = aa ? aa->content->get_if<a_m_a>() : nullptr;
  if (!adv) return std::nullopt;
  auto form = wform_str(s, *adv->word);
  if (!form) return std::nullopt;
  return detail::add_word(std::move(text), *form) + ",";
}

Text write_advm1(const Services& s, std::string text, const adv_m1& m, std::string_view kind) {
  if (kind == "p") {
    if (auto* w = pre_verb_adverb(m)) {
      if (auto form = wform_str(s, *w)) return detail::add_word(std::move(text), *form);
    } else if (auto* w = negated_pre_verb_adverb(m)) {
      if (auto form = wform_str(s, *w)) return std::move(text) + " not " + *form;
    }
    return text;
  }
  if (kind.empty()) {
    if (auto* w = pre_verb_adverb(m)) {
      if (auto form = wform_str(s, *w)) return detail::add_word(std::move(text), *form);
      return text;
    }
    // A negated pre-verb adverb in the closing slot, or a modifier written
    // alone, keeps its words as the plain one does.
    if (auto* w = negated_pre_verb_adverb(m)) {
      if (auto form = wform_str(s, *w)) return std::move(text) + " not " + *form;
      return text;
    }
  }
  // Every pass but "p" from here on.
  const bool q = s.flags.write_q_flag();
  if (auto* a = m.get_if<adv_m1_a>()) {
    const a_m& c = *a->content;
    if (auto* p = c.get_if<a_m_p>()) return detail::write_prep_phrase(s, std::move(text), *p);
    if (auto* vp = c.get_if<a_m_vp>()) return detail::write_vp(s, std::move(text), *vp, false);
    if (auto* w = c.get_if<a_m_a>()) {
      auto form = wform_str(s, *w->word);
      if (!form) return std::nullopt;
      return detail::add_word(std::move(text), *form);
    }
    if (auto* ca = c.get_if<a_m_ca>()) return write_subcla1(s, std::move(text), *ca->clause);
    if (c.is<a_m_f>()) return q ? Text(std::move(text)) : std::nullopt;
    if (c.is<a_m_ap>()) return text;
    return std::nullopt;
  }
  if (auto* fa = m.get_if<adv_m1_fa>()) {
    if (q) return write_advm1(s, std::move(text), adv_m1{adv_m1_a{*fa->content, fa->kind}}, kind);
    return detail::add_word(std::move(text), fa->name);
  }
  if (auto* f = m.get_if<named>()) return q ? text : detail::add_word(std::move(text), f->name);
  if (negated_pre_verb_adverb(m)) return text;
  if (auto* no = m.get_if<adv_m1_no>()) {
    return write_advm1(s, std::move(text) + " not", *no->mod, kind);
  }
  return std::nullopt;
}

}  // namespace kq::writer
