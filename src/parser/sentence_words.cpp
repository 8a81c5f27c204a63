// Word tests and end tests of the sentence rules, and the Grammar.

#include <initializer_list>

#include "parser/expression.h"
#include "parser/sentence.h"
#include "platform/text/case_map.h"

namespace kq::parser {

namespace {

bool in(std::string_view w, std::initializer_list<std::string_view> list) {
  for (std::string_view x : list)
    if (x == w) return true;
  return false;
}

// The first analysis of `word` with base `base` that `fits`.
template <class Fits>
std::optional<words1_w> analysis(const Parse& p, std::string_view word, std::string_view base,
                                 Fits fits) {
  std::optional<words1_w> got;
  p.words().analyses(word, [&](const std::string& b, const lexicon::part& cls, int form_no) {
    if (b != base || !fits(cls)) return false;
    got = words1_w{std::string(word), b, cls, form_no};
    return true;
  });
  return got;
}

bool is_int_pronoun(const lexicon::part& cls) {
  const auto* pro = cls.get_if<lexicon::part_pro>();
  return pro && pro->group == "int";
}
bool is_verb_class(const lexicon::part& cls) { return cls.is<lexicon::part_v>(); }
bool any_class(const lexicon::part&) { return true; }

bool is_end_mark(const onetok& t) {
  return t.is<lexicon::onetok_fullstop>() || t.is<lexicon::onetok_questionmark>() ||
         t.is<lexicon::onetok_exclmmark>();
}

}  // namespace

Grammar::Grammar(const WordSource& words, const Semantics& sem, const WordForms& forms,
                 Limits limits)
    : Parse(words, sem, limits), forms_(&forms) {
  install_sentence_rules(*this);
}

void install_sentence_rules(Parse& p) {
  p.rules.s_stat3 = &synt::s_stat3;
  p.rules.s_exp1 = [](Parse& q, Toks t, Out<sterm> k) { return s_exp1(q, t, k); };
  p.rules.s_logexp1 = [](Parse& q, Toks t, Out<sterm> k) { return s_logexp1(q, t, k); };
}

std::optional<words1_w> is_who_what(const Parse& p, std::string_view word) {
  if (auto w = analysis(p, word, "who", is_int_pronoun)) return w;
  return analysis(p, word, "what", is_int_pronoun);
}

std::optional<words1_w> is_what_whom(const Parse& p, std::string_view word) {
  if (auto w = analysis(p, word, "what", is_int_pronoun)) return w;
  return analysis(p, word, "whom", is_int_pronoun);
}

std::optional<words1_w> is_many_much(const Parse& p, std::string_view word) {
  if (auto w = analysis(p, word, "many", any_class)) return w;
  return analysis(p, word, "much", any_class);
}

std::optional<words1_w> is_have_be(const Parse& p, std::string_view word) {
  if (auto w = analysis(p, word, "have", is_verb_class)) return w;
  return analysis(p, word, "be", is_verb_class);
}

bool is_modal_q(std::string_view base) { return in(base, {"can", "may", "must", "ought"}); }

bool is_command(std::string_view word) {
  return in(word, {"write", "variables", "call", "block", "run", "behavior", "remember", "forget",
                   "erase", "forecast", "contents"});
}

bool is_command1(std::string_view text) {
  return in(text, {"start block", "use chapter", "solve problem", "end problem", "end block",
                   "remember sentence", "forget sentence"});
}

bool simple_comm_arg(std::string_view command, const onetok& tok) {
  const auto* s = tok.get_if<lexicon::onetok_s>();
  if (!s) return false;
  if (command == "block") return in(s->text, {"subroutine", "statements", "rules", "compile to"});
  if (command == "end block") return in(s->text, {"subroutine", "statements", "rules", "compile"});
  return false;
}

bool simple_comm_arg1(std::string_view command) {
  return in(command, {"call", "variables", "run", "behavior", "forecast", "contents"});
}

bool tom1(Toks t) { return t.empty() || (t.size() == 1 && is_end_mark(t.front())); }

bool tom2(Toks t) {
  return t.empty() || (t.size() == 1 && t.front().is<lexicon::onetok_fullstop>()) ||
         t.front().is<lexicon::onetok_rpar>();
}

std::string upper_first(std::string_view word) {
  std::string out(word);
  if (!out.empty()) out[0] = text::to_upper(out[0]);
  return out;
}

}  // namespace kq::parser
