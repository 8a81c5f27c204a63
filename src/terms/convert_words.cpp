// Word slots, command tokens, variables, coordinated lists, logical
// expressions.
#include <utility>

#include "terms/convert.h"
#include "terms/convert_detail.h"

namespace kq::terms {

using namespace parser;
using detail::no_form;

// ---- word slots -------------------------------------------------------------

std::optional<std::string> word_var(const words1& w) {
  // A variable can sit in a word slot directly or as an expression that is itself just a variable;
  // both yield the name. words1_f is not covered, so callers that accept it must test for it
  // themselves, as word_list does.
  if (const auto* v = w.get_if<words1_v>()) return v->name;
  if (const auto* e = w.get_if<words1_e>()) {
    if (const auto* name = detail::var_of(e->exp)) return *name;
  }
  return std::nullopt;
}

std::optional<sterm> word_list(const words1& w, NoStoredForm* why) {
  if (w.is<words1_n>()) return st::a("n");
  // Three word forms share the stored form v: words1_f here, and words1_v and variable expressions
  // on the next line. The reader returns words1_f for it, so a words1_v named "@X" is stored as
  // v("@X") and comes back as words1_f "@X".
  if (const auto* f = w.get_if<words1_f>()) return st::v(f->name);
  // Must stay ahead of the words1_e case below, which would otherwise store a variable expression
  // as e instead of v.
  if (auto name = word_var(w)) return st::v(std::move(*name));
  if (const auto* x = w.get_if<words1_w>()) return st::w(x->form, x->base, x->cls, x->form_no);
  if (const auto* x = w.get_if<words1_i>()) return st::i(x->value);
  if (const auto* x = w.get_if<words1_r>()) return st::r(x->value);
  if (const auto* x = w.get_if<words1_s>()) return st::s(x->text);
  if (const auto* x = w.get_if<words1_p>()) return st::p(x->words);
  if (const auto* x = w.get_if<words1_e>()) return st::e(x->exp);
  if (const auto* x = w.get_if<words1_no>()) {
    // The inner word is converted recursively, so a word without a stored form makes its negation
    // unstorable too, and why describes the inner word.
    auto inner = word_list(*x->word, why);
    if (!inner) return std::nullopt;
    return st::no(x->text, std::move(*inner));
  }
  if (w.is<words1_n1>()) return no_form(why, "words1 n1");
  if (w.is<words1_fun>()) return no_form(why, "words1 fun");
  // Reached by elimination: an alternative added to words1 without a case above would be reported
  // as pred.
  return no_form(why, "words1 pred");
}

std::optional<words1> word_list(const sterm& t) {
  // The marker n stands for the empty word slot and is a successful result, unlike the nullopt at
  // the end, which means the term is no word at all.
  if (detail::is_marker(t, "n")) return words1{words1_n{}};
  // Variables are recognised before the other kinds and become words1_f, whichever word form they
  // were stored from.
  if (const auto* name = detail::var_of(t)) return words1{words1_f{*name}};
  if (const auto* x = t.get_if<sterm_w>()) return words1{words1_w{x->form, x->base, x->cls, x->form_no}};
  if (const auto* x = t.get_if<sterm_i>()) return words1{words1_i{x->value}};
  if (const auto* x = t.get_if<sterm_r>()) return words1{words1_r{x->value}};
  if (const auto* x = t.get_if<sterm_s>()) return words1{words1_s{x->text}};
  if (const auto* x = t.get_if<sterm_p>()) return words1{words1_p{x->words}};
  if (const auto* x = t.get_if<sterm_e>()) return words1{words1_e{*x->exp}};
  if (const auto* x = t.get_if<sterm_no>()) {
    auto inner = word_list(*x->term);
    if (!inner) return std::nullopt;
    return words1{words1_no{x->text, std::move(*inner)}};
  }
  return std::nullopt;
}

// ---- command tokens ---------------------------------------------------------

std::optional<sterm> tok_term(const lexicon::onetok& tok, NoStoredForm* why) {
  // Only these four token kinds have a stored form, and the reader below accepts exactly the same
  // four, so a token that can be stored reads back as the same kind.
  if (const auto* x = tok.get_if<lexicon::onetok_i>()) return st::i(x->value);
  if (const auto* x = tok.get_if<lexicon::onetok_r>()) return st::r(x->value);
  if (const auto* x = tok.get_if<lexicon::onetok_s>()) return st::s(x->text);
  if (const auto* x = tok.get_if<lexicon::onetok_v>()) return st::v(x->name);
  return no_form(why, "onetok other than i, r, s, v");
}

std::optional<lexicon::onetok> tok_term(const sterm& t) {
  if (const auto* x = t.get_if<sterm_i>()) return lexicon::onetok{lexicon::onetok_i{x->value}};
  if (const auto* x = t.get_if<sterm_r>()) return lexicon::onetok{lexicon::onetok_r{x->value}};
  if (const auto* x = t.get_if<sterm_s>()) return lexicon::onetok{lexicon::onetok_s{x->text}};
  if (const auto* x = t.get_if<sterm_v>()) return lexicon::onetok{lexicon::onetok_v{x->name}};
  return std::nullopt;
}

std::optional<sterml> tokl_terml(const lexicon::onetokl& toks, NoStoredForm* why) {
  // All or nothing: one token without a stored form discards the terms already collected. Order
  // and count are kept, and an empty token list gives an empty term list, not a failure.
  sterml out;
  out.reserve(toks.size());
  for (const auto& tok : toks) {
    auto t = tok_term(tok, why);
    if (!t) return std::nullopt;
    out.push_back(std::move(*t));
  }
  return out;
}

std::optional<lexicon::onetokl> tokl_terml(const sterml& ts) {
  lexicon::onetokl out;
  out.reserve(ts.size());
  for (const auto& t : ts) {
    // Fails as a whole on the first term that is not i, r, s or v, which makes sent_list reject a
    // comm1 holding such an argument.
    auto tok = tok_term(t);
    if (!tok) return std::nullopt;
    out.push_back(std::move(*tok));
  }
  return out;
}

// ---- variables --------------------------------------------------------------

std::string make_varname(const std::string& name) {
  // The prefix is added only when absent, so applying this twice is harmless: "X" gives "@X" and
  // "@X" stays as it is. An empty name becomes "@"; the empty test must come first because front()
  // on an empty string is undefined.
  if (!name.empty() && name.front() == '@') return name;
  return "@" + name;
}

nounp1 nounp_var(const std::string& name) {
  // The variable fills the word slot, with determiner and relative clause set to their n forms.
  // The name is normalised here, so callers may pass it with or without the "@".
  return nounp1_n{determ{determ_n{}}, words1{words1_v{make_varname(name)}}, relcl{relcl_n{}}};
}

// ---- coordinated lists ------------------------------------------------------

#define KQ_LIST_RELATION(NAME, LIST, ITEM, CHAIN, ITEM_CONV)                          \
  std::optional<sterm> NAME(const LIST& l, NoStoredForm* why) {                       \
    return detail::list_to<ITEM, CHAIN>(                                              \
        l, [](const ITEM& x, NoStoredForm* w) { return ITEM_CONV(x, w); }, why);      \
  }                                                                                   \
  std::optional<LIST> NAME(const sterm& t) {                                          \
    return detail::list_from<ITEM, CHAIN>(t, [](const sterm& x) -> std::optional<ITEM> { \
      return ITEM_CONV(x);                                                            \
    });                                                                               \
  }

// Each use defines a pair of overloads, one writing the list and one reading it. The arguments are
// the function name, list type, item type, chain type and item converter. The converter names an
// overload set, which cannot be deduced as a template argument, so the macro wraps it in lambdas
// that fix the direction. Both overloads of the converter must therefore be declared for the item
// type.
KQ_LIST_RELATION(nounpl_list, nounps, nounp1, llnounps, nounp1_list)
KQ_LIST_RELATION(subclal_list, subclas, subcla1, llsubclas, subcla1_list)
KQ_LIST_RELATION(preppl_list, prepp, prepp1, llprepp, prepp_list)
KQ_LIST_RELATION(verbpl_list, verbps, verbp1, llverbps, verbp1_list)
KQ_LIST_RELATION(adv_ml_list, adv_ms, adv_m1, lladv_ms, adv_m1_list)
KQ_LIST_RELATION(determl_list, determs, determ1, lldeterms, determ1_list)
KQ_LIST_RELATION(wordl_list, words, words1, llwords, word_list)

#undef KQ_LIST_RELATION

// ---- logical expression -----------------------------------------------------

std::optional<sterm> logexp_list(const logexp& e, NoStoredForm*) {
  // Every expression other than le is stored as the marker n, so this direction cannot fail and
  // why goes unused.
  if (const auto* le = e.get_if<logexp_le>()) return st::le(le->exp);
  return st::a("n");
}

std::optional<logexp> logexp_list(const sterm& t) {
  // word_list uses the same marker n for an empty word, so a bare n does not tell which it is; the
  // position in the enclosing term decides which reader is called.
  if (detail::is_marker(t, "n")) return logexp{logexp_n{}};
  if (const auto* le = t.get_if<sterm_le>()) return logexp{logexp_le{*le->exp}};
  return std::nullopt;
}

}  // namespace kq::terms
