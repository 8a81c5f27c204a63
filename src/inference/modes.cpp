// The inference modes: a goal proved from the stored clauses by resolution,
// by plan steps while a problem is solved, or by showing action rules while
// a chain runs.
#include "inference/engine.h"
#include "inference/name_filter.h"
#include "inference/prove_internal.h"
#include "kb/kb.h"
#include "kb/kb_facts.h"
#include "platform/ui/ui.h"
#include "terms/convert.h"

namespace kq::inference {

namespace {

bool base_is(const parser::words1& w, std::string_view base) {
  auto* d = w.get_if<parser::words1_w>();
  return d && d->base == base;
}

// The single plain noun phrase n(n, Word, n) of a direct object d(n(...)).
const parser::words1* single_plain_noun(const parser::dirobj& d) {
  auto* dd = d.get_if<parser::dirobj_d>();
  if (!dd) return nullptr;
  auto* np = dd->np->get_if<parser::nounp_n>();
  if (!np) return nullptr;
  auto* item = np->list->chain->get_if<parser::ll<parser::nounp1, parser::llnounps>>();
  if (!item || !item->rest->is<parser::nil>()) return nullptr;
  auto* n = item->item->get_if<parser::nounp1_n>();
  if (!n || !n->det->is<parser::nil>() || !n->attr->is<parser::nil>()) return nullptr;
  return &*n->noun;
}

// The head instance: HeadArgs in env, filled with the values found so far.
std::optional<sterml> head_instance(Engine& e, const sterml& head_args, el env) {
  auto eng = e.unify_terml1(head_args, env);
  if (!eng) return std::nullopt;
  return e.unify_terml1(*eng, env);
}

// The sentence of c(Name, head instance).
std::optional<parser::sent> instance_sentence(Engine& e, const terms::sterm_c& head, el env) {
  auto inst = head_instance(e, head.elems, env);
  if (!inst) return std::nullopt;
  return terms::sent_list(sterm{terms::sterm_c{head.tag, std::move(*inst)}});
}

struct Modes {
  Context& ctx;
  Engine& e;
  Services& sv;
  const terms::sterm_c& head;
  const sterm& body;
  el env;
  cutmark m;
  bool want;
  OutFn each;

  // Plan step: the head instance's predicate as an imperative sentence at
  // the end of the solution chain, then one solution.
  std::optional<bool> plan_step() {
    auto s = instance_sentence(e, head, env);
    auto* ss = s ? s->get_if<parser::sent_s>() : nullptr;
    if (!ss) return std::nullopt;
    // The solution chain of the problem being solved, from which the undo
    // of abandoned steps takes them back; the running chain is not it.
    auto problem = ctx.kb.facts.first<kb::probl_id>();
    if (!problem) return std::nullopt;
    const std::string* chain = &problem->name;
    parser::sent step = parser::sent_s{parser::adv_m1{parser::nil{}}, parser::subjp{parser::nil{}},
                                       *ss->pred, parser::senttype{parser::senttype_o{}}};
    kb::insert_kb1(ctx, 0, *chain, step);
    return each(head.elems);
  }

  // Showing an action: "\n" and the head instance's text; no solution.
  bool show_action() {
    if (auto s = instance_sentence(e, head, env)) {
      if (auto text = sv.write_sent(ctx, *s); text && ctx.ui) ctx.ui->write("\n" + *text);
    }
    return false;
  }

  bool resolve() {
    return detail::solve_body(ctx, body, env, m, false, false, [&](const sterm&, el) {
      if (!want) return each(sterml{});
      auto out = head_instance(e, head.elems, env);
      return out && each(*out);
    });
  }

  bool run() {
    bool solving = ctx.kb.facts.first<kb::find_solu_flag>().has_value();
    if (!solving) {
      if (sv.run_chain_flag() && is_action_rule(body)) return show_action();
      return resolve();
    }
    // One undo point per candidate, taken off exactly once: plainly when a
    // solution is accepted, by taking the chain back otherwise (also after
    // a cut), so plan steps of abandoned branches leave the plan.
    kb::put_bcktrck_ch_ptr(ctx);
    bool r = solve_problem();
    if (r) {
      kb::del_bcktrck_ch_ptr(ctx);
    } else if (auto p = ctx.kb.facts.first<kb::probl_id>()) {
      kb::bcktrck_chain(ctx, p->name);
    } else {
      kb::del_bcktrck_ch_ptr(ctx);
    }
    return r;
  }

  bool solve_problem() {
    bool action = is_action_rule(body);
    if (action) {
      if (auto r = plan_step()) return *r;
      if (sv.run_chain_flag()) return show_action();
    }
    return resolve();
  }
};

}  // namespace

bool is_action_rule(const sterm& body) {
  auto clauses = terms::body_list(body);
  if (!clauses || clauses->size() != 1) return false;
  auto* s = (*clauses)[0].get_if<parser::cla_s>();
  if (!s) return false;
  auto* p = s->pred->get_if<parser::predp_p>();
  if (!p) return false;
  auto* vp = p->vp->get_if<parser::verbp_vp>();
  if (!vp) return false;
  auto* item = vp->list->chain->get_if<parser::ll<parser::verbp1, parser::llverbps>>();
  if (!item || !item->rest->is<parser::nil>()) return false;
  auto* v = item->item->get_if<parser::verbp1_vp>();
  if (!v || !base_is(*v->verb, "do")) return false;
  const parser::words1* obj = single_plain_noun(*v->dobj);
  return obj && base_is(*obj, "it");
}

namespace detail {

bool chk_inf_mode1(Context& ctx, cutmark m, std::string_view name, terml args, bool want,
                   OutFn each) {
  Engine& e = ctx.inference;
  Store& s = e.store();
  open_alternative(ctx);
  std::optional<kb::IndexWords> words;
  {
    // The goal's names are needed only for the search.
    Store::Mark before = s.mark();
    words = goal_index_words(ctx, name, args);
    s.undo(before);
  }
  // No sentence form: nothing opened, nothing to clean up.
  if (!words) return false;
  kb::inc_ind_stack_level(ctx);
  kb::mark_ind_stack(ctx, 3);
  Services& sv = services(ctx);
  bool accepted = false;
  // Every candidate's head is matched from the bindings as they are now.
  Engine::MatchRun run(e);
  const NameFilter names(e, args);
  // The store may leave out what the filter would pass over, unless a cut
  // is already under way (the first candidate, whatever it is, ends it).
  std::optional<kb::NameNarrowing> narrow;
  if (names.active() && !cutting(ctx))
    if (const parser::Relations* rel = e.hooks().is_a_relations()) narrow = names.narrowing(rel);
  kb::ind_clause_words(ctx, *words, narrow ? &*narrow : nullptr,
                       [&](const sterm& head, const sterm& body, Ref ref) {
    auto* hc = head.get_if<terms::sterm_c>();
    if (!hc || hc->tag != name) return false;
    // A head that cannot match, passed over as a failed match would be.
    if (names.placed_active() && names.rejects_by_place(ctx, head, ref)) return cutting(ctx);
    Store::Mark before = s.mark();
    el cenv = e.new_env();
    if (e.unify_terml(args, hc->elems, cenv)) {
      auto solution = [&](const sterml& out) {
        ctx.kb.facts.remove_all<kb::curr_ref>();
        ctx.kb.facts.add(kb::curr_ref{ref});
        return each(out);
      };
      Modes modes{ctx, e, sv, *hc, body, cenv, m, want, solution};
      if (modes.run()) {
        accepted = true;
        return true;
      }
    }
    s.undo(before);
    // A cut discards the candidates left.
    return cutting(ctx);
  });
  if (accepted) return true;
  if (cutting(ctx)) return false;
  kb::cut_ind_stack(ctx, 3);
  kb::dec_ind_stack_level(ctx);
  return false;
}

}  // namespace detail

}  // namespace kq::inference
