// Question answering: query_kb, proc_unif and know_about.
#include <stdexcept>

#include "context/context.h"
#include "inference/engine.h"
#include "inference/prove.h"
#include "kb/answer_facts.h"
#include "kb/kb.h"
#include "lexicon/store.h"
#include "parser/question_vars.h"
#include "platform/ui/ui.h"
#include "questions/answer.h"
#include "questions/answer_internal.h"
#include "terms/accessors.h"
#include "terms/convert.h"

namespace kq::questions {

using namespace parser;
using terms::sterm;

namespace detail {

kb::AnswerChannel& channel(Context& ctx) {
  if (!ctx.answers.channel) throw std::logic_error("question answering: no answer channel installed");
  return *ctx.answers.channel;
}

kb::SentenceWriter& writer(Context& ctx) {
  if (!ctx.answers.writer) throw std::logic_error("question answering: no sentence writer installed");
  return *ctx.answers.writer;
}

}  // namespace detail

bool proc_unif(Context& ctx, const sent& s, el env, FnRef<bool(const sent& answer)> each) {
  std::optional<sterm> goal;
  bool rule_body = false;
  if (const auto* b = s.get_if<sent_b>()) {
    goal = terms::body_list(b->clauses);
    rule_body = true;
  } else if (const auto* ss = s.get_if<sent_s>()) {
    sent statement = sent_s{ss->adv, ss->subj, ss->pred, senttype{senttype_s{"n"}}};
    goal = terms::sent_list(statement);
  }
  if (!goal) return false;
  inference::cutmark barrier = inference::current_mark(ctx);
  return inference::unify_body1(ctx, *goal, env, barrier, [&](const sterm& filled) {
    std::optional<sent> answer = rule_body ? terms::csent_list(filled) : terms::sent_list(filled);
    return answer && each(*answer);
  });
}

namespace {

// The yes/no question: a first proof between a level-2 mark and the cut
// back to it. A proof that stops at its first solution leaves the levels
// its goals raised; they go with the cut, so that the index stack is as it
// was before the question, also after an error.
bool prove_yes_no(Context& ctx, const sent& question, std::int32_t level) {
  el env = ctx.inference.new_env();
  bool proved = false;
  try {
    proved = proc_unif(ctx, question, env, [](const sent&) { return true; });
  } catch (...) {
    kb::cut_ind_stack(ctx, 2);
    kb::restore_ind_stack_level(ctx, level);
    throw;
  }
  kb::cut_ind_stack(ctx, 2);
  kb::restore_ind_stack_level(ctx, level);
  return proved;
}

}  // namespace

bool query_kb(Context& ctx, const sent& question, const sent* also) {
  inference::Attempt scratch(ctx.inference.store());  // every cell of the question goes after it
  const std::int32_t level = kb::get_ind_stack_level(ctx);
  kb::mark_ind_stack(ctx, 2);
  const senttype* type = terms::get_senttype(question);
  const auto* q = type ? type->get_if<senttype_q>() : nullptr;
  if (q && q->code == "g") {
    if (prove_yes_no(ctx, question, level)) return true;
    if (!also) return false;
    kb::mark_ind_stack(ctx, 2);
    return prove_yes_no(ctx, *also, level);
  }
  kb::cut_ind_stack(ctx, 2);

  kb::AnswerChannel& ch = detail::channel(ctx);
  if (ch.get_tell_flag(ctx)) ch.tell_sent3(ctx, "\n");
  // The answer window is emptied once, before the first answer of this
  // question (unless answers are added); every line then stays in it.
  ch.clear_txt(ctx);

  if (q) {
    if (auto kind = amtype_str(q->code)) {
      detail::StreamScope stream(ctx);
      return form_ans_am(ctx, question, *kind, also);
    }
    if (q_amount(q->code)) {
      auto var = take_det_var1(q->code, question);
      if (!var) return false;
      el env = ctx.inference.new_env();
      detail::StreamScope stream(ctx);
      return calc_amount(ctx, "q", "amount", *var, question, env);
    }
  }
  detail::StreamScope stream(ctx);
  return form_ans(ctx, question, also);
}

bool rule_statem(const sterm& body) {
  const auto* a = body.get_if<terms::sterm_a>();
  return a && a->text == "true";
}

bool check_nounp(Context& ctx, const sent& s, const nounp1& np) {
  auto& eng = ctx.inference;
  inference::Attempt scratch(eng.store());  // nothing of the test stays
  el env = eng.new_env();
  auto stored = terms::nounp1_list(np);
  if (!stored) return false;
  auto t = eng.unify_term1(*stored, env);
  if (!t) return false;
  return terms::get_nounp(s, [&](const nounp1& other) {
    auto so = terms::nounp1_list(other);
    return so && eng.unify_term1(*t, *so, env);  // a failed attempt leaves no binding
  });
}

void know_about(Context& ctx, const nounp1& np) {
  kb::clause(ctx, [&](const sterm& head, const sterm& body, Ref) {
    auto s = terms::sent_list(head);
    if (!s) return false;
    const senttype* type = terms::get_senttype(*s);
    if (!type || !type->is<senttype_s>()) return false;
    if (!check_nounp(ctx, *s, np) || !rule_statem(body)) return false;
    if (auto text = detail::writer(ctx).write_sent(ctx, *s)) ctx.ui->write(*text + "\n");
    return false;
  });
}

}  // namespace kq::questions
