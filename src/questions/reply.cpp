// Reply forming: full or short answers, and the verb agreed with the subject.
#include "context/context.h"
#include "inference/engine.h"
#include "kb/answer_facts.h"
#include "lexicon/analysis.h"
#include "questions/answer.h"
#include "questions/answer_internal.h"
#include "terms/accessors.h"
#include "terms/convert.h"

namespace kq::questions {

using namespace parser;

// Picks short or full answers, writes the reply, and makes a verb agree with its subject.
// full_short returns the mode that form_reply expects: "short" writes only a value found in the
// environment, through form_sentterm, and "full" writes the whole answer sentence. agree_pred
// stands apart from that path and passes the subject's nouns and the verb to agree_verb.
std::string full_short(const Context& ctx) {
  const kb::AnswerChannel* ch = ctx.answers.channel;
  return ch && ch->short_answers(ctx) ? "short" : "full";
}

std::optional<terms::stkind> form_sentterm(Context& ctx, el env) {
  auto& eng = ctx.inference;
  auto& s = eng.store();
  if (s.is_free(env)) {
    // No entry at all: the part of one unbound value (a made-up variable).
    auto stored = eng.unify_term1(s.fresh(), eng.new_env());
    if (!stored) return std::nullopt;
    return terms::term_list(*stored);
  }
  std::optional<terms::stkind> part;
  detail::each_e_entry(s, env, [&](inference::cell, inference::cell value) {
    auto stored = eng.unify_term1(value, eng.new_env());
    if (stored) part = terms::term_list(*stored);
    // A value that does not convert leaves part empty, and the false returned here lets the next
    // entry be tried.
    return part.has_value();
  });
  return part;
}

std::optional<std::string> form_reply(Context& ctx, const sent& answer, el env,
                                      std::string_view mode) {
  if (mode == "short") {
    auto part = form_sentterm(ctx, env);
    if (!part) return std::nullopt;
    return detail::writer(ctx).write_sentterm(ctx, *part);
  }
  if (mode == "full") return detail::writer(ctx).write_sent(ctx, answer);
  return std::nullopt;
}

// The noun decides the form. Form 2 returns the verb as it is, and is tested before the base "i",
// which gives form 1 with the base as text: "read" becomes {"read", "read", cls, 1}. Other form 1
// nouns, and words1_p, take form 5 from check_forms. Without a usable noun or form there is no
// result.
std::optional<words1> agree_verb(Context& ctx, const words1& noun, const words1& verb) {
  const auto* v = verb.get_if<words1_w>();
  if (const auto* n = noun.get_if<words1_w>()) {
    if (n->form_no == 2) return verb;
    if (n->base == "i") {
      if (!v) return std::nullopt;
      return words1{words1_w{v->base, v->base, v->cls, 1}};
    }
    if (n->form_no != 1) return std::nullopt;
  } else if (!noun.is<words1_p>()) {
    return std::nullopt;
  }
  if (!v) return std::nullopt;
  auto form5 = lexicon::check_forms(ctx, v->base, v->cls, 5);
  if (!form5) return std::nullopt;
  return words1{words1_w{*form5, v->base, v->cls, 5}};
}

namespace {

// The verb phrase the agreement works on: the first coordinated one of
// p(vp(List)), when it is vp(...) with a dictionary verb.
verb_phrase* first_verb_phrase(sent& s) {
  auto* ss = s.get_if<sent_s>();
  if (!ss) return nullptr;
  auto* p = ss->pred->get_if<predp_p>();
  if (!p) return nullptr;
  auto* vp = p->vp->get_if<verbp_vp>();
  if (!vp) return nullptr;
  auto* first = vp->list->chain->get_if<ll<verbp1, llverbps>>();
  if (!first) return nullptr;
  auto* phrase = first->item->get_if<verb_phrase>();
  if (!phrase || !phrase->verb->is<words1_w>()) return nullptr;
  return phrase;
}

}  // namespace

// Changes a copy, and returns s as it came when there is no usable verb phrase or when no subject
// noun yields an agreed verb.
sent agree_pred(Context& ctx, const sent& s) {
  sent out = s;
  verb_phrase* phrase = first_verb_phrase(out);
  if (!phrase) return s;
  const auto& w = phrase->verb->as<words1_w>();
  words1 verb = words1_w{w.form, w.base, w.cls, 1};
  std::optional<words1> agreed;
  terms::get_subjnounp_(*out.as<sent_s>().subj, [&](const nounp1& np) {
    const words1* noun = terms::get_noun_(np);
    if (!noun) return false;
    agreed = agree_verb(ctx, *noun, verb);
    return agreed.has_value();
  });
  if (!agreed) return s;
  *phrase->verb = std::move(*agreed);
  return out;
}

}  // namespace kq::questions
