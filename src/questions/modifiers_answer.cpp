// Answers of the wh-questions: every answer one line, and for where, when
// and how only the answers whose modifiers hold one of the asked kind.
#include "context/context.h"
#include "inference/engine.h"
#include "kb/answer_facts.h"
#include "questions/answer.h"
#include "parser/pred_form.h"
#include "questions/answer_internal.h"
#include "terms/accessors.h"
#include "terms/convert.h"

namespace kq::questions {

using namespace parser;

namespace {

// The answer's start adverbial is of the asked kind ("yesterday, JOHN came"
// answers when).
bool start_of_kind(const sent& answer, std::string_view kind) {
  const auto* s = answer.get_if<sent_s>();
  const adv_m1* start = s ? &*s->adv : nullptr;
  if (const auto* no = start ? start->get_if<adv_m1_no>() : nullptr) start = &*no->mod;
  const auto* a = start ? start->get_if<adv_m1_a>() : nullptr;
  return a && unify_amtype(kind, a->kind);
}

// An object question ("what does John read?") asks for a stored object: a
// fact whose verb has none ("John reads in the evening.") does not answer
// it. The predicate question keeps its own code and all its answers.
bool asks_object(const sent& question) {
  const senttype* type = terms::get_senttype(question);
  const auto* q = type ? type->get_if<senttype_q>() : nullptr;
  return q && q->code == "do";
}

bool without_object(const sent& answer) {
  const auto* s = answer.get_if<sent_s>();
  const verb_phrase* vp = s ? one_verb_phrase(*s->pred) : nullptr;
  return vp && (vp->dobj->is<dirobj_n>() || vp->dobj->is<dirobj_n1>());
}

// With `also`, the answers of that reading where the question has none.
bool answer_lines(Context& ctx, const sent& question, const std::string* kind, const sent* also) {
  auto& f = ctx.answers.facts;
  f.remove_all<kb::answer_flag_fact>();
  std::string mode = full_short(ctx);
  const bool object_asked = asks_object(question);
  kb::AnswerChannel& ch = detail::channel(ctx);
  el env = ctx.inference.new_env();
  proc_unif(ctx, question, env, [&](const sent& answer) {
    if (kind && !check_am_type(ctx, *kind, env) && !start_of_kind(answer, *kind)) return false;
    auto reply = form_reply(ctx, answer, env, mode);
    if (!reply || (object_asked && without_object(answer))) return false;
    if (ch.write_stream(ctx, *reply + "\n") && !answer_flag(ctx)) f.add(kb::answer_flag_fact{});
    return false;
  });
  if (answer_flag(ctx)) return true;
  if (also) return answer_lines(ctx, *also, kind, nullptr);
  return ch.write_stream(ctx, "\n");
}

}  // namespace

bool answer_flag(const Context& ctx) { return ctx.answers.facts.has<kb::answer_flag_fact>(); }

bool form_ans(Context& ctx, const sent& question, const sent* also) {
  return answer_lines(ctx, question, nullptr, also);
}

bool form_ans_am(Context& ctx, const sent& question, std::string_view kind, const sent* also) {
  std::string k(kind);
  return answer_lines(ctx, question, &k, also);
}

std::optional<std::string> amtype_str(std::string_view code) {
  if (code == "amm") return "m";
  if (code == "amt") return "t";
  if (code == "amp") return "p";
  if (code == "amd") return "d";
  return std::nullopt;
}

bool is_place_dir(std::string_view k) { return k == "p" || k == "d"; }

bool unify_amtype(std::string_view k1, std::string_view k2) {
  return k1 == k2 || (is_place_dir(k1) && is_place_dir(k2));
}

std::optional<adv_ms> sep_am_type(std::string_view kind, const adv_ms& list) {
  if (list.or_flag == 1) return std::nullopt;
  std::vector<std::pair<std::string, adv_m1>> kept;
  for (auto& [sep, item] : detail::list_items<adv_m1>(list)) {
    const adv_m1* plain = &item;
    if (const auto* no = item.get_if<adv_m1_no>()) plain = &*no->mod;
    const auto* a = plain->get_if<adv_m1_a>();
    if (a && unify_amtype(kind, a->kind)) kept.emplace_back(sep, item);
  }
  return detail::make_list<adv_m1, lladv_ms>(kept);
}

bool check_am_type(Context& ctx, std::string_view kind, el env) {
  auto& eng = ctx.inference;
  auto& s = eng.store();
  return detail::each_e_entry(s, env, [&](inference::cell name, inference::cell value) {
    if (!s.text_is(name, "Advm")) return false;
    auto stored = eng.unify_term1(value, eng.new_env());
    if (!stored) return false;
    auto mods = terms::adv_m_list(*stored);
    if (!mods) return false;
    const auto* a = mods->get_if<adv_m_a>();
    if (!a) return false;
    auto kept = sep_am_type(kind, *a->list);
    return kept && !kept->chain->is<nil>();
  });
}

}  // namespace kq::questions
