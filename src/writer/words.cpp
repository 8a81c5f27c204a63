// Word slots: their texts, their forms from the dictionary, and the word
// writer with its future, passive and negation marks.

#include <string>

#include "platform/text/case_map.h"
#include "platform/text/format.h"
#include "writer/detail.h"
#include "writer/writer.h"

namespace kq::writer {

using namespace parser;

namespace {

constexpr std::int32_t kPassiveMark = 0x8000;

std::string format_lg(double x) { return text::format("%lg", x); }

bool is_verb(const words1_w& w) { return w.cls.is<lexicon::part_v>(); }

// Proper names are kept upper-cased, last word first: SMITH, JOHN gives
// "JOHN SMITH".
Text prop_str(const terms::stringlist& words) {
  if (words.empty()) return std::nullopt;
  std::string out;
  for (auto it = words.rbegin(); it != words.rend(); ++it) {
    if (it->empty()) return std::nullopt;
    if (!out.empty()) out += ' ';
    out += text::to_upper((*it)[0]);
    out.append(*it, 1);
  }
  return out;
}

// The text of a program variable's value: an integer in decimal, a real in
// "%lg", a text unchanged; nullopt for any other value.
Text value_text(const terms::sterm& v) {
  if (auto* i = v.get_if<terms::sterm_i>()) return std::to_string(i->value);
  if (auto* r = v.get_if<terms::sterm_r>()) return format_lg(r->value);
  if (auto* t = v.get_if<terms::sterm_s>()) return t->text;
  return std::nullopt;
}

}  // namespace

Text wform_str(const Services& s, const words1& w) {
  if (auto* d = w.get_if<words1_w>()) return d->form;
  if (auto* i = w.get_if<words1_i>()) return std::to_string(i->value);
  if (auto* r = w.get_if<words1_r>()) return format_lg(r->value);
  if (auto* t = w.get_if<words1_s>()) return "\"" + t->text + "\"";
  if (auto* f = w.get_if<named>()) return s.flags.write_q_flag() ? std::string() : f->name;
  if (auto* v = w.get_if<words1_v>()) {
    if (auto val = s.values.proc_var(v->name)) {
      if (auto t = value_text(*val)) return t;
    }
    return v->name;
  }
  if (auto* p = w.get_if<words1_p>()) return prop_str(p->words);
  if (auto* e = w.get_if<words1_e>()) {
    if (auto x = s.values.eval(e->exp)) return format_lg(*x);
    return std::string("_Expression");
  }
  return std::nullopt;
}

Text word_str1(const words1& w) {
  if (w.is<nil>() || w.is<nil1>()) return std::string();
  if (auto* d = w.get_if<words1_w>()) return d->base;
  if (auto* t = w.get_if<words1_s>()) return t->text;
  if (auto* v = w.get_if<words1_v>()) return v->name;
  if (auto* f = w.get_if<named>()) return f->name;
  if (auto* p = w.get_if<words1_p>()) return prop_str(p->words);
  return std::nullopt;
}

bool is_modal(std::string_view base) { return base == "can" || base == "may" || base == "must"; }

bool is_have_be1(std::string_view base) { return base == "have" || base == "be"; }

Text is_be1(const words1& w) {
  auto* d = w.get_if<words1_w>();
  if (d && d->base == "be" && is_verb(*d)) return d->form;
  return std::nullopt;
}

bool chk_pred_form1(const words1& w) {
  auto* d = w.get_if<words1_w>();
  return d && is_verb(*d) && (d->form_no & kPassiveMark) != 0;
}

lexicon::part be_class() { return lexicon::part_v{{258, 259, 260, 261, 262, 263, 264, 265}}; }

Text be_form(const Services& s, int form_no) { return s.forms.form("be", be_class(), form_no); }

Text do_form(const Services& s, int form_no) {
  if (form_no < 1 || form_no > 5) return std::nullopt;
  return s.forms.generated_form("do", lexicon::part_v{{258, 260}}, form_no);
}

Text write_word(const Services& s, std::string text, const words1& w) {
  if (auto* d = w.get_if<words1_w>(); d && is_verb(*d)) {
    if (d->form_no == 10) return detail::add_word(std::move(text) + " will", d->form);
    if (chk_pred_form1(w)) {
      // The code without its passive bit is the number of the form of "be"
      // that stood before the participle.
      const std::int32_t be_no = d->form_no & ~kPassiveMark;
      if (auto be = be_form(s, be_no)) {
        return detail::add_word(detail::add_word(std::move(text), *be), d->form);
      }
    }
  }
  // The plain word, as write_word1 writes it.
  if (auto t = wform_str(s, w)) return detail::add_word(std::move(text), *t);
  if (w.is<nil>() || w.is<nil1>()) return text;
  if (auto* no = w.get_if<words1_no>()) return write_word(s, std::move(text) + " not", *no->word);
  return std::nullopt;
}

Text write_word1(const Services& s, std::string text, const words1& w) {
  if (auto t = wform_str(s, w)) return detail::add_word(std::move(text), *t);
  if (w.is<nil>() || w.is<nil1>()) return text;
  return std::nullopt;
}

Text write_wordllist(const Services& s, std::string text, const words& list) {
  return write_wordllist1(s, std::move(text), *list.chain);
}

Text write_wordllist1(const Services& s, std::string text, const llwords& chain) {
  const llwords* c = &chain;
  while (auto* cell = c->get_if<ll<words1, llwords>>()) {
    auto t = write_word(s, std::move(text), *cell->item);
    if (!t) return std::nullopt;
    text = write_words_comma(std::move(*t), cell->sep, *cell->rest);
    c = &*cell->rest;
  }
  return text;
}

std::string write_words_comma(std::string text, std::string_view sep, const llwords& rest) {
  return detail::list_sep(std::move(text), sep, rest);
}

}  // namespace kq::writer
