/*
 * Turns the alternatives of a word slot into text by testing each in turn, and engine terms into
 * C++ numbers by checking for unbound parts before reading. Base and written text share prop_str
 * for names; the written text also asks the caller's hooks for question mode, variable values and
 * expression results. Reals from a slot, a variable or an evaluation all go through format_lg, so
 * they look alike in a sentence. Both list conversions run on walk_list, which decides whether an
 * unbound list is an error.
 */
#include "lexicon/word_text.h"

#include <cmath>
#include <string>

#include "platform/text/case_map.h"
#include "platform/text/format.h"
#include "platform/text/numbers.h"
#include "platform/text/run_error.h"

namespace kq::lexicon {

using namespace parser;

namespace {

constexpr int kUnboundError = 1040;

// A real in a sentence: a whole number as an integer, others in "%lg"
// (six significant digits: 0.333333, 1.23457e+06); INF and NAN as typed.
std::string format_lg(double x) {
  if (!std::isfinite(x)) return text::real_to_text(x);
  // Below 1e18 the value fits in 64 bits, so the cast is defined; larger whole numbers fall
  // through to "%lg". So 2500000.0 gives 2500000, not 2.5e+06, while 1e18 itself gives 1e+18.
  if (x == std::trunc(x) && std::fabs(x) < 1e18)
    return text::int_to_text(static_cast<std::int64_t>(x));
  return text::format("%lg", x);
}

// Walks an engine list, calling each(element) until it returns false;
// false for a list that is not a closed list. An unbound list or tail
// raises 1040 when `unbound_error`, else fails.
template <class F>
bool walk_list(const inference::Store& s, inference::terml list, bool unbound_error, F&& each) {
  // Loops along the tails, so a long list takes no extra stack. Elements before an open tail have
  // already been handed to `each` when the failure shows; the callers drop what they gathered.
  inference::cell l = list;
  for (;;) {
    switch (s.kind_of(l)) {
      case inference::kind::free:
        if (unbound_error) throw RunError(kUnboundError);
        return false;
      case inference::kind::nil: return true;
      case inference::kind::cons:
        if (!each(s.head(l))) return false;
        l = s.tail(l);
        break;
      default: return false;
    }
  }
}

}  // namespace

std::optional<std::string> word_str(const words1& slot) {
  if (auto* w = slot.get_if<words1_w>()) return w->base;
  if (auto* s = slot.get_if<words1_s>()) return s->text;
  if (auto* v = slot.get_if<words1_v>()) return v->name;
  if (auto* f = slot.get_if<named>()) return f->name;
  if (auto* p = slot.get_if<words1_p>()) return prop_str(p->words);
  return std::nullopt;
}

bool word_str(const words1& slot, std::string_view text) {
  const auto t = lexicon::word_str(slot);
  // A slot without a text matches nothing, not even an empty `text`.
  return t && *t == text;
}

std::optional<std::string> word_str1(const words1& slot) {
  if (slot.is<nil>() || slot.is<nil1>()) return std::string();
  return lexicon::word_str(slot);
}

std::optional<std::string> wform_str(WordTextHooks& hooks, const words1& slot) {
  if (auto* w = slot.get_if<words1_w>()) {
    if (w->form == "i" && w->cls.is<part_pro>()) return std::string("I");  // the pronoun
    return w->form;
  }
  if (auto* i = slot.get_if<words1_i>()) return std::to_string(i->value);
  if (auto* r = slot.get_if<words1_r>()) return format_lg(r->value);
  if (auto* s = slot.get_if<words1_s>()) return "\"" + s->text + "\"";
  // An empty text, not nullopt: in question mode the slot still counts as having a text.
  if (auto* f = slot.get_if<named>()) return hooks.write_q_flag() ? std::string() : f->name;
  if (auto* v = slot.get_if<words1_v>()) return chk_proc_var_str(hooks, v->name);
  if (auto* p = slot.get_if<words1_p>()) return prop_str(p->words);
  if (auto* e = slot.get_if<words1_e>()) {
    if (auto x = hooks.eval(e->exp)) return format_lg(*x);
    return std::string("_Expression");
  }
  return std::nullopt;
}

std::optional<std::string> prop_str(const terms::stringlist& words) {
  if (words.empty()) return std::nullopt;
  std::string out;
  for (auto w = words.rbegin(); w != words.rend(); ++w) {
    // Tested before the first byte is read; it also keeps `out` non-empty after the first word,
    // which the separator test relies on.
    if (w->empty()) return std::nullopt;
    if (!out.empty()) out += ' ';
    out += text::to_upper((*w)[0]);
    out.append(*w, 1);
  }
  return out;
}

bool prop_str(const terms::stringlist& words, std::string_view text) {
  const auto t = prop_str(words);
  return t && *t == text;
}

std::string chk_proc_var_str(WordTextHooks& hooks, std::string_view name) {
  std::string out(name);
  hooks.proc_vars(name, [&](const terms::sterm& value) {
    auto t = proc_var_str(value);
    // A value of another kind asks for the next one instead of ending the search; with none left,
    // `out` is still the name.
    if (!t) return false;
    out = std::move(*t);
    return true;
  });
  return out;
}

std::optional<std::string> proc_var_str(const terms::sterm& value) {
  if (auto* r = value.get_if<terms::sterm_r>()) return format_lg(r->value);
  if (auto* s = value.get_if<terms::sterm_s>()) return s->text;
  if (auto* i = value.get_if<terms::sterm_i>()) return std::to_string(i->value);
  return std::nullopt;
}

std::optional<double> to_re(const inference::Store& s, inference::term t) {
  using inference::talt;
  if (s.is_free(t)) throw RunError(kUnboundError);
  if (s.is(t, talt::i)) {
    const inference::cell v = s.arg(t, 0);
    // The functor can be known while its number is not: i(_) raises here, where a term of another
    // shape gives nullopt.
    if (s.is_free(v)) throw RunError(kUnboundError);
    return static_cast<double>(s.int_value(v));
  }
  if (s.is(t, talt::r)) {
    const inference::cell v = s.arg(t, 0);
    if (s.is_free(v)) throw RunError(kUnboundError);
    return s.real_value(v);
  }
  return std::nullopt;
}

std::optional<std::vector<double>> to_relist(const inference::Store& s, inference::terml list) {
  std::vector<double> out;
  const bool ok = walk_list(s, list, true, [&](inference::term e) {
    auto x = to_re(s, e);
    if (!x) return false;
    out.push_back(*x);
    return true;
  });
  if (!ok) return std::nullopt;
  return out;
}

std::optional<std::vector<std::int32_t>> to_fontstyles(const inference::Store& s,
                                                       inference::terml list,
                                                       FontStyleFn to_fontstyle) {
  std::vector<std::int32_t> out;
  // Unlike in to_relist, an unbound list or tail gives nullopt, not an error. Codes stay one per
  // element: bold and italic give {1, 2}, not 3.
  const bool ok = walk_list(s, list, false, [&](inference::term e) {
    auto x = to_fontstyle(e);
    if (!x) return false;
    out.push_back(*x);
    return true;
  });
  if (!ok) return std::nullopt;
  return out;
}

}  // namespace kq::lexicon
