// The parts of a sentence that are not English phrases: the arguments of
// calls and commands, command tokens, the constant true.

#include <string>

#include "platform/text/format.h"
#include "writer/sentence_writer.h"

namespace kq::writer {

using namespace lexicon;

Text write_logexp(std::string text, const terms::sterm& exp) {
  auto* a = exp.get_if<terms::sterm_a>();
  if (a && a->text == "true") return text + " true";
  return std::nullopt;
}

std::string write_fun_args(const Services& s, std::string_view sep, const terms::sterml& args,
                           std::string acc) {
  for (const auto& arg : args) {
    acc += sep;
    acc += write_fun_args1(s, arg);
    sep = ", ";
  }
  return acc;
}

std::string write_fun_args1(const Services& s, const terms::sterm& arg) {
  if (auto w = terms::word_list(arg)) {
    if (auto t = wform_str(s, *w)) return *t;
  }
  return "_X_";
}

Text write_tokl(const Services& s, std::string_view sep, const onetokl& tokens, std::string acc) {
  for (const auto& tok : tokens) {
    auto t = tok_str(s, tok);
    if (!t) return std::nullopt;
    acc += sep;
    acc += *t;
    sep = ", ";
  }
  return acc;
}

namespace {

template <class Mark>
struct MarkText {
  const char* text;
};

// The text of a mark token: its kind has no arguments.
template <class... Marks>
const char* mark_text(const onetok& tok, MarkText<Marks>... marks) {
  const char* out = nullptr;
  ((out == nullptr && tok.is<Marks>() ? (out = marks.text) : nullptr), ...);
  return out;
}

}  // namespace

Text tok_str(const Services& s, const onetok& tok) {
  if (auto* t = tok.get_if<onetok_t>()) return t->word;
  if (const char* m = mark_text(
          tok, MarkText<onetok_comma>{","}, MarkText<onetok_semicolon>{";"},
          MarkText<onetok_colon>{":"}, MarkText<onetok_fullstop>{"."},
          MarkText<onetok_questionmark>{"?"}, MarkText<onetok_exclmmark>{"!"},
          MarkText<onetok_lpar>{"("}, MarkText<onetok_rpar>{")"}, MarkText<onetok_plus>{"+"},
          MarkText<onetok_minus>{"-"}, MarkText<onetok_mult>{"*"}, MarkText<onetok_div>{"/"},
          MarkText<onetok_greater>{">"}, MarkText<onetok_ge>{">="}, MarkText<onetok_less>{"<"},
          MarkText<onetok_le>{"<="}, MarkText<onetok_equal>{"="}, MarkText<onetok_no>{"not"},
          MarkText<onetok_nt>{"nt"}, MarkText<onetok_eol>{"|"})) {
    return std::string(m);
  }
  if (auto* i = tok.get_if<onetok_i>()) return std::to_string(i->value);
  if (auto* r = tok.get_if<onetok_r>()) return text::format("%lg", r->value);
  if (auto* t = tok.get_if<onetok_s>()) return t->text;
  // A proper name through the one proper-name writer of the word slots.
  if (auto* p = tok.get_if<onetok_p>()) return wform_str(s, parser::words1{parser::words1_p{p->words}});
  if (auto* v = tok.get_if<onetok_v>()) return v->name;
  if (auto* f = tok.get_if<onetok_f>()) {
    // The marker character first, then the kind, then the rest of the name.
    if (f->name.empty()) return std::nullopt;
    std::string out(1, f->name[0]);
    out += f->kind;
    out.append(f->name, 1);
    return out;
  }
  return std::nullopt;  // fun, pred
}

}  // namespace kq::writer
