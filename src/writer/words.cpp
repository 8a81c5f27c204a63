// Word slots: their texts, their forms from the dictionary, and the word
// writer with its future, passive and negation marks.

#include <string>

#include "lexicon/word_tests.h"
#include "lexicon/word_text.h"
#include "writer/detail.h"
#include "writer/writer.h"

namespace kq::writer {

using namespace parser;

namespace {

// Writes single words and word lists, adding the marks a stored verb carries only in its form
// number: 10 stands for the future, and this high bit for the passive. The plain text comes from
// the lexicon, which reaches flags, variables and expressions through the hooks class below.
// write_word tries the marks first and then the plain text, while write_word1 knows the plain text
// alone.
constexpr std::int32_t kPassiveFormMark = 0x8000;

bool is_verb(const words1_w& w) { return w.cls.is<lexicon::part_v>(); }

// The writer's neighbours as the word texts' hooks.
class TextHooks final : public lexicon::WordTextHooks {
 public:
  explicit TextHooks(const Services& s) : s_(s) {}
  bool write_q_flag() const override { return s_.flags.write_q_flag(); }
  // False means either that the variable has no value or that the callback refused it.
  bool proc_vars(std::string_view name, FnRef<bool(const terms::sterm&)> each) override {
    auto v = s_.values.proc_var(name);
    return v && each(*v);
  }
  std::optional<double> eval(const terms::sterm& exp) override { return s_.values.eval(exp); }

 private:
  const Services& s_;
};

}  // namespace

// The hooks object keeps only a reference to the services and lives just for this call.
Text wform_str(const Services& s, const words1& w) {
  TextHooks hooks(s);
  return lexicon::wform_str(hooks, w);
}

bool chk_pred_form1(const words1& w) {
  auto* d = w.get_if<words1_w>();
  return d && is_verb(*d) && (d->form_no & kPassiveFormMark) != 0;
}

lexicon::part be_class() { return lexicon::part_v{{258, 259, 260, 261, 262, 263, 264, 265}}; }

Text be_form(const Services& s, int form_no) { return s.forms.form("be", be_class(), form_no); }

// Numbers outside 1 to 5 are refused before the dictionary is asked.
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
      const std::int32_t be_no = d->form_no & ~kPassiveFormMark;
      // Form number 0x8002 leaves 2, so "was" goes before the participle. When the dictionary has
      // no such form, control falls through and the participle is written alone.
      if (auto be = be_form(s, be_no)) {
        return detail::add_word(detail::add_word(std::move(text), *be), d->form);
      }
    }
  }
  // The plain word, as write_word1 writes it.
  if (auto t = wform_str(s, w)) return detail::add_word(std::move(text), *t);
  // Empty slots have no word text, so they get here and count as success, not failure.
  if (w.is<nil>() || w.is<nil1>()) return text;
  // The recursion lets the negated word keep its own marks, which follow the " not". A negated
  // empty slot gives just " not".
  if (auto* no = w.get_if<words1_no>()) return write_word(s, std::move(text) + " not", *no->word);
  return std::nullopt;
}

// A passive or future verb comes out here as its bare form, and a negated word gives nullopt.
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
    // One item without a written form fails the whole list, and the words before it are dropped
    // with the local text.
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
