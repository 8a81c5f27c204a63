// Amount questions and the calculate command: numbers read from the bindings
// of every proof, folded into amount / num_a, answered in one line.
#include "context/context.h"
#include "inference/engine.h"
#include "kb/answer_facts.h"
#include "parser/question_vars.h"
#include "platform/text/numbers.h"
#include "platform/text/run_error.h"
#include "questions/answer.h"
#include "questions/answer_internal.h"
#include "terms/accessors.h"
#include "terms/convert.h"

namespace kq::questions {

using namespace parser;
using inference::cell;
using inference::talt;

namespace {

constexpr int kUnbound = 1040;

// The label of the asked noun phrase in an amount question: each proof binds
// it to the stored noun phrase it matched. No typed variable has this name.
constexpr std::string_view kAsked = "&asked";

void replace_amount(kb::answer_facts& f, double value) {
  f.remove_first<kb::amount>([](const kb::amount&) { return true; });
  f.add(kb::amount{value});
}

// The count sentence of kind "num": the count as the determiner of an
// empty noun, no predicate.
sent count_sentence(double count) {
  determ1 number = determ1_d1{words{}, words1{words1_r{count}}};
  determs dets{0, lldeterms{ll<determ1, lldeterms>{"", number, lldeterms{nil{}}}}};
  nounp1 np = nounp1_n{determ{determ_d{dets}}, words1{words1_w{"", "", lexicon::part_n{{}}, 1}},
                       relcl{nil{}}};
  nounps list{0, llnounps{ll<nounp1, llnounps>{"", np, llnounps{nil{}}}}};
  return sent_s{adv_m1{nil{}}, subjp{subjp_s{nounp{nounp_n{list}}}}, predp{nil{}},
                senttype{senttype_s{"n"}}};
}

bool send_sentence(Context& ctx, const sent& s) {
  auto text = detail::writer(ctx).write_sent(ctx, s);
  return text && detail::channel(ctx).write_stream(ctx, *text + "\n");
}

// The statement with the noun whose determiner is var in its singular form
// ("1 dog", never "1 dogs"), and a present verb agreed with it when it is
// the subject ("1 bird sings").
sent one_of(Context& ctx, const sent& statement, std::string_view var) {
  sent out = statement;
  bool in_subject = false;
  auto singular = [&](const nounp1& np) {
    const auto* n = np.get_if<nounp1_n>();
    if (!n || take_det_var2(*n->det) != var) return false;
    const auto* w = n->noun->get_if<words1_w>();
    if (w && w->cls.is<lexicon::part_n>() && w->form_no == 2) {
      // The accessors hand out sub-terms of their argument, here our own copy.
      const_cast<nounp1_n*>(n)->noun = words1{words1_w{w->base, w->base, w->cls, 1}};
    }
    return true;
  };
  in_subject = terms::get_subjnounp_(*out.as<sent_s>().subj, singular);
  if (!in_subject) terms::get_nounp(out, singular);
  if (!in_subject) return out;
  const auto* p = out.as<sent_s>().pred->get_if<predp_p>();
  const auto* vps = p ? p->vp->get_if<verbp_vp>() : nullptr;
  const auto* link = vps ? vps->list->chain->get_if<ll<verbp1, llverbps>>() : nullptr;
  const auto* vp = link ? link->item->get_if<verb_phrase>() : nullptr;
  const auto* verb = vp ? vp->verb->get_if<words1_w>() : nullptr;
  return verb && verb->form_no == 1 ? agree_pred(ctx, out) : out;
}

// The question's first sentence as a statement with var carrying x.
bool statement_reply(Context& ctx, std::string_view mode, std::string_view var,
                     const sent& question, el reply_env) {
  auto first = terms::first_sent(question);
  if (!first) return false;
  const auto* ss = first->get_if<sent_s>();
  if (!ss) return false;
  auto x = ctx.answers.facts.first<kb::amount>();
  if (!x) return false;
  if (!add_amount_var(ctx, mode, var, x->value, reply_env)) return false;
  sent statement = sent_s{ss->adv, ss->subj, ss->pred, senttype{senttype_s{"n"}}};
  if (x->value == 1.0) statement = one_of(ctx, statement, var);
  auto& eng = ctx.inference;
  auto stored = terms::sent_list(statement);
  if (!stored) return false;
  auto t = eng.unify_term1(*stored, reply_env);
  if (!t) return false;
  auto filled = eng.unify_term1(*t, reply_env);
  if (!filled) return false;
  auto reply = terms::sent_list(*filled);
  return reply && send_sentence(ctx, *reply);
}

// The question with the noun phrase whose determiner is var labelled kAsked;
// nullopt when no noun phrase has that determiner.
std::optional<sent> label_asked(const sent& question, std::string_view var) {
  sent copy = question;
  bool found = terms::get_nounp(copy, [&](const nounp1& np) {
    const auto* n = np.get_if<nounp1_n>();
    if (!n || take_det_var2(*n->det) != var) return false;
    nounp1 inner = np;
    // get_nounp hands out sub-terms of its argument, here our own copy.
    const_cast<nounp1&>(np) = nounp1{nounp1_fn{std::string(kAsked), std::move(inner)}};
    return true;
  });
  if (!found) return std::nullopt;
  return copy;
}

// No determiners, or none that is a number ("big").
bool no_number(const determ& det) {
  if (det.is<determ_n>()) return true;
  const auto* d = det.get_if<determ_d>();
  if (!d) return false;
  auto numbers = sep_num(*d->list);
  return numbers && numbers->chain->is<nil>();
}

// A stored noun phrase without a number counts 1 when its noun is singular
// ("an apple", "apple" and "a big apple"); plural adds nothing.
void check_singular(Context& ctx, std::string_view kind, el env) {
  auto& eng = ctx.inference;
  auto& s = eng.store();
  detail::each_e_entry(s, env, [&](cell name, cell value) {
    if (!s.text_is(name, kAsked)) return false;
    auto stored = eng.unify_term1(value, env);
    const auto* np = stored ? stored->get_if<terms::sterm_c>() : nullptr;
    if (!np || np->tag != "np1" || np->elems.size() != 3) return true;
    auto det = terms::determ_list(np->elems[0]);
    const auto* noun = np->elems[1].get_if<terms::sterm_w>();
    bool singular = noun && noun->cls.is<lexicon::part_n>() && noun->form_no == 1;
    if (det && singular && no_number(*det)) add_amount(ctx, kind, 1.0);
    return true;
  });
}

}  // namespace

bool q_amount(std::string_view code) { return code == "sa" || code == "doa" || code == "ioa"; }

bool calc_amount(Context& ctx, std::string_view mode, std::string_view kind, std::string_view var,
                 const sent& question, el reply_env) {
  auto& f = ctx.answers.facts;
  f.remove_all<kb::amount>();
  f.remove_all<kb::num_a>();
  el env = ctx.inference.new_env();
  // A question also reads the noun of each matched phrase.
  std::optional<sent> labelled = mode == "q" ? label_asked(question, var) : std::nullopt;
  proc_unif(ctx, labelled ? *labelled : question, env, [&](const sent&) {
    check_num(ctx, kind, var, env, labelled.has_value());
    if (labelled) check_singular(ctx, kind, env);
    return false;
  });
  if (kind == "mean") put_mean(ctx);
  if (kind == "num") {
    if (auto count = f.first<kb::amount>(); count && send_sentence(ctx, count_sentence(count->value)))
      return true;
  }
  if (statement_reply(ctx, mode, var, question, reply_env)) return true;
  return detail::channel(ctx).write_stream(ctx, "\n");
}

void check_num(Context& ctx, std::string_view kind, std::string_view var, el env,
               bool nouns_decide) {
  // Kind "num" counts the proof, once, whatever its bindings hold.
  if (kind == "num") {
    add_amount(ctx, kind, 0.0);
    return;
  }
  auto& eng = ctx.inference;
  auto& s = eng.store();
  detail::each_e_entry(s, env, [&](cell name, cell value) {
    if (!s.text_is(name, var)) return false;
    if (auto stored = eng.unify_term1(value, env))
      check_num2(ctx, kind, *stored, env, nouns_decide);
    return false;
  });
}

bool check_num2(Context& ctx, std::string_view kind, const terms::sterm& value, el env,
                bool nouns_decide) {
  if (auto word = terms::word_list(value)) {
    if (auto n = is_num(*word)) {
      add_amount(ctx, kind, *n);
      return true;
    }
  }
  auto det = terms::determ_list(value);
  if (!det) return false;
  const auto* d = det->get_if<determ_d>();
  if (!d) return false;
  auto numbers = sep_num(*d->list);
  if (!numbers) return false;
  // Determiners without a number ("big dogs") in a question: the noun
  // decides, as for a phrase without determiners (check_singular).
  if (nouns_decide && numbers->chain->is<nil>()) return false;
  auto v = check_num1(ctx, env, *numbers);
  if (!v) return false;
  add_amount(ctx, kind, *v);
  return true;
}

std::optional<determs> sep_num(const determs& list) {
  if (list.or_flag == 1) return std::nullopt;
  std::vector<std::pair<std::string, determ1>> kept;
  for (auto& [sep, item] : detail::list_items<determ1>(list)) {
    const auto* d1 = item.get_if<determ1_d1>();
    if (!d1 || d1->advs->or_flag != 0 || !d1->advs->chain->is<nil>()) continue;
    if (!is_num(*d1->word)) continue;
    kept.emplace_back(sep, item);
  }
  return detail::make_list<determ1, lldeterms>(kept);
}

std::optional<double> check_num1(Context& ctx, el env, const determs& numbers) {
  if (numbers.chain->is<nil>()) return 1.0;
  return calc_num(ctx, numbers, env, 0.0);
}

std::optional<double> calc_num(Context& ctx, const determs& numbers, el env, double acc) {
  auto& eng = ctx.inference;
  for (auto& [sep, item] : detail::list_items<determ1>(numbers)) {
    const auto* d1 = item.get_if<determ1_d1>();
    if (!d1) return std::nullopt;
    const words1& w = *d1->word;
    if (const auto* i = w.get_if<words1_i>()) {
      acc += static_cast<double>(i->value);
    } else if (const auto* r = w.get_if<words1_r>()) {
      acc += r->value;
    } else if (const auto* word = w.get_if<words1_w>(); word && number_word(word->form)) {
      acc += *number_word(word->form);
    } else if (const auto* e = w.get_if<words1_e>()) {
      auto t = eng.unify_term1(e->exp, env);
      if (!t) return std::nullopt;
      auto v = eng.eval(*t);
      if (!v) return std::nullopt;
      if (eng.store().is_free(*v)) throw RunError(kUnbound);
      acc += eng.store().real_value(*v);
    } else {
      return std::nullopt;
    }
    acc = text::finite_real(acc);
  }
  return acc;
}

// Sums beyond the range of a real are the range error (text::finite_real).
void add_amount(Context& ctx, std::string_view kind, double value) {
  auto& f = ctx.answers.facts;
  auto a = f.first<kb::amount>();
  if (a && kind == "amount") return replace_amount(f, text::finite_real(a->value + value));
  if (a && kind == "min") return replace_amount(f, a->value < value ? a->value : value);
  if (a && kind == "max") return replace_amount(f, a->value > value ? a->value : value);
  if (kind == "num") return a ? replace_amount(f, a->value + 1.0) : f.add(kb::amount{1.0});
  if (kind == "mean") {
    auto n = f.first<kb::num_a>();
    if (a && n) {
      replace_amount(f, text::finite_real(a->value + value));
      f.remove_first<kb::num_a>([](const kb::num_a&) { return true; });
      f.add(kb::num_a{n->value + 1.0});
      return;
    }
    if (!a) {
      f.add(kb::num_a{1.0});
      f.add(kb::amount{value});
      return;
    }
  }
  f.add(kb::amount{value});
}

bool put_mean(Context& ctx) {
  auto& f = ctx.answers.facts;
  auto sum = f.first<kb::amount>();
  auto n = f.first<kb::num_a>();
  if (!sum || !n) return false;
  f.remove_first<kb::amount>([](const kb::amount&) { return true; });
  f.add(kb::amount{sum->value / n->value});
  return true;
}

bool add_amount_var(Context& ctx, std::string_view mode, std::string_view var, double x, el env) {
  auto& eng = ctx.inference;
  auto& s = eng.store();
  cell value;
  if (mode == "q") {
    value = s.c("d1", {s.mk(talt::ml, {s.mk_int(0), s.n()}), s.r(x)});
  } else if (mode == "o") {
    value = s.r(x);
  } else {
    return false;
  }
  return eng.emember(inference::ekind::e, var, value, env);
}

}  // namespace kq::questions
