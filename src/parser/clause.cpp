// One clause: assignment, one-word command, or the main sentence rule.

#include "parser/csynt.h"
#include "parser/expression.h"
#include "parser/phrase.h"
#include "parser/sentence.h"

namespace kq::parser::synt {

namespace {

// v(Name) ":" "=": the variable's name.
const std::string* assignment_at(Toks t) {
  // The size test comes first, so t[1] and t[2] exist when they are looked at.
  if (t.size() < 3 || !t[1].is<lexicon::onetok_colon>() || !t[2].is<lexicon::onetok_equal>())
    return nullptr;
  const auto* v = t[0].get_if<lexicon::onetok_v>();
  return v ? &v->name : nullptr;
}

}  // namespace

std::optional<std::pair<std::string, Toks>> s_command(Toks t) {
  const std::string* w = word_at(t);
  if (!w || t.size() < 2 || !t[1].is<lexicon::onetok_colon>() || !is_command(*w))
    return std::nullopt;
  return std::pair{*w, t.subspan(2)};
}

bool sel_comm_arg(Grammar& g, const std::string& word, Toks t, Out<sent> k) {
  Enter e(g);
  if (tom(t)) return k(t, sent{sent_comm{word, sent{nil{}}}});
  // Either the word alone or the word with its next token can choose a plain argument list, which
  // is read without the sentence rules.
  if ((!t.empty() && simple_comm_arg(word, t.front())) || simple_comm_arg1(word)) {
    CommArg a = s_comm_arg(t);
    return k(a.rest, sent{sent_comm1{word, a.args}});
  }
  return s_sentence(g, t, [&](Toks rest, const sent& s) {
    return k(rest, sent{sent_comm{word, s}});
  });
}

bool s_sentence1(Grammar& g, Toks t, Out<sent> k) {
  Enter e(g);
  if (const std::string* name = assignment_at(t)) {
    // Once the expression reads, k's answer is final; only where it fails do the tokens go on to
    // the command and sentence rules.
    if (auto exp = s_exp1(g, t.subspan(3)))
      return k(exp->rest, sent{sent_comm2{":=", {terms::st::s(*name), exp->exp}}});
  }
  if (auto cmd = s_command(t)) return sel_comm_arg(g, cmd->first, cmd->second, k);
  // Dropping a leading "if" lets a later condition repeat it, as in "A if B1; if B2".
  return s_sentence(g, csynt::ignore_if(t), k);
}

}  // namespace kq::parser::synt
