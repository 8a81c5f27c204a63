// The inference modes: a goal proved from the stored clauses by resolution,
// by plan steps while a problem is solved, or by showing action rules while
// a chain runs.
#include "inference/clauses.h"
#include "inference/engine.h"
#include "inference/internal.h"
#include "inference/name_filter.h"
#include "inference/prove_internal.h"
#include "inference/start_modifier.h"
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
// Read as the engine form of the head converted back, without building the
// parts that hold no variable: those come back as they are stored.
class HeadInstance {
 public:
  HeadInstance(Engine& e, el env) : e_(e), s_(e.store()), env_(env) {}

  std::optional<sterml> run(const sterml& head_args) {
    int frames = 0;
    for (const sterm& x : head_args)
      if (!plain(x, 1, frames)) return slow(head_args);
    // The conversion there would raise too deep from here.
    if (conversion_depth(e_) + frames > kMaxDepth) return slow(head_args);
    if (e_.hooks().break_flag()) throw RunError(kErrBreak);
    // The variables' cells, as the engine form takes them (in its order).
    {
      Attempt at(s_);
      for (const sterm& x : head_args)
        if (!bind_vars(x)) return std::nullopt;
      at.keep();
    }
    Attempt at(s_);
    next_ = 0;
    pos_ = 0;
    sterml out;
    out.reserve(head_args.size());
    for (const sterm& x : head_args) {
      auto y = instance(x);
      if (!y) return std::nullopt;
      out.push_back(std::move(*y));
    }
    at.keep();
    return out;
  }

 private:
  std::optional<sterml> slow(const sterml& head_args) {
    auto eng = e_.unify_terml1(head_args, env_);
    if (!eng) return std::nullopt;
    return e_.unify_terml1(*eng, env_);
  }

  // A head the plain conversion takes with no other effect than naming
  // its variables: no labelled phrase or determiner phrase, no l, sck or pt
  // word, no ml over anything but n or ll, no program variable. frames: the
  // deepest nesting of the conversion's steps. Notes for each term, in
  // preorder, whether it holds a variable and how many terms it spans.
  bool plain(const sterm& st, int depth, int& frames) {
    if (depth > 400) return false;
    frames = std::max(frames, depth);
    const std::size_t at = shape_.size();
    shape_.push_back({false, 0});
    bool var = false;
    auto sub = [&](const sterm& x) {
      const std::size_t c = shape_.size();
      if (!plain(x, depth + 1, frames)) return false;
      var = var || shape_[c].first;
      return true;
    };
    auto all = [&](const sterml& l) {
      for (const sterm& x : l)
        if (!sub(x)) return false;
      return true;
    };
    bool ok = true;
    switch (st.index()) {
      case 0: {  // v
        const auto& v = st.as<terms::sterm_v>();
        ok = v.name == "_" || !e_.hooks().proc_var(v.name);
        var = true;
        break;
      }
      case 1: {  // c
        const auto& c = st.as<terms::sterm_c>();
        ok = !(!c.tag.empty() && c.tag[0] == 'f') && c.tag != "d" && all(c.elems);
        break;
      }
      case 2:   // l
      case 20:  // sck
        ok = false;
        break;
      case 5: {  // ml
        const sterm& chain = *st.as<terms::sterm_ml>().chain;
        ok = (chain.is<terms::sterm_n>() || chain.is<terms::sterm_ll>()) && sub(chain);
        break;
      }
      case 6: {  // ll
        const auto& l = st.as<terms::sterm_ll>();
        ok = sub(*l.item) && sub(*l.rest);
        break;
      }
      case 12:  // w
        ok = !st.as<terms::sterm_w>().cls.is<lexicon::part_pt>();
        break;
      case 13:
        ok = sub(*st.as<terms::sterm_e>().exp);
        break;
      case 14:
        ok = sub(*st.as<terms::sterm_le>().exp);
        break;
      case 16:
        ok = all(st.as<terms::sterm_fun>().args);
        break;
      case 17:
        ok = all(st.as<terms::sterm_pred>().args);
        break;
      case 18:
        ok = all(st.as<terms::sterm_comm>().args);
        break;
      case 19:
        ok = sub(*st.as<terms::sterm_no>().term);
        break;
      default:
        break;
    }
    shape_[at] = {var, static_cast<std::uint32_t>(shape_.size() - at)};
    return ok;
  }

  // The variables in the order the engine form is built: "_" a fresh cell,
  // a name its entry in env (added when missing).
  bool bind_vars(const sterm& st) {
    auto all = [&](const sterml& l) {
      for (const sterm& x : l)
        if (!bind_vars(x)) return false;
      return true;
    };
    switch (st.index()) {
      case 0: {
        const auto& v = st.as<terms::sterm_v>();
        if (v.name == "_") {
          vars_.push_back(s_.fresh());
          return true;
        }
        auto c = e_.emember(v.name, env_);
        if (!c) return false;
        vars_.push_back(*c);
        return true;
      }
      case 1:
        return all(st.as<terms::sterm_c>().elems);
      case 5:
        return bind_vars(*st.as<terms::sterm_ml>().chain);
      case 6: {
        const auto& l = st.as<terms::sterm_ll>();
        return bind_vars(*l.item) && bind_vars(*l.rest);
      }
      case 13:
        return bind_vars(*st.as<terms::sterm_e>().exp);
      case 14:
        return bind_vars(*st.as<terms::sterm_le>().exp);
      case 16:
        return all(st.as<terms::sterm_fun>().args);
      case 17:
        return all(st.as<terms::sterm_pred>().args);
      case 18:
        return all(st.as<terms::sterm_comm>().args);
      case 19:
        return bind_vars(*st.as<terms::sterm_no>().term);
      default:
        return true;
    }
  }

  // The converted form of st, each step at the nesting the conversion of
  // the engine form has there (a variable's value is read in its place).
  std::optional<sterm> instance(const sterm& st) {
    const auto [var, span] = shape_[pos_];
    if (!var) {
      pos_ += span;
      return st;
    }
    ++pos_;
    if (st.index() == 0) {
      Converter cv{e_, s_};
      return cv.stored(vars_[next_++], env_);
    }
    DepthGuard g(conversion_depth(e_));
    switch (st.index()) {
      case 1: {
        const auto& c = st.as<terms::sterm_c>();
        auto args = list(c.elems);
        if (!args) return std::nullopt;
        return terms::st::c(c.tag, std::move(*args));
      }
      case 5: {
        const auto& m = st.as<terms::sterm_ml>();
        const auto& l = m.chain->as<terms::sterm_ll>();
        ++pos_;  // the chain, read with the ml
        auto a = instance(*l.item);
        if (!a) return std::nullopt;
        auto b = instance(*l.rest);
        if (!b) return std::nullopt;
        return terms::st::ml(m.or_flag, terms::st::ll(l.sep, std::move(*a), std::move(*b)));
      }
      case 6: {
        const auto& l = st.as<terms::sterm_ll>();
        auto a = instance(*l.item);
        if (!a) return std::nullopt;
        auto b = instance(*l.rest);
        if (!b) return std::nullopt;
        return terms::st::ll(l.sep, std::move(*a), std::move(*b));
      }
      case 13:
      case 14: {
        const sterm& x = st.index() == 13 ? *st.as<terms::sterm_e>().exp : *st.as<terms::sterm_le>().exp;
        auto y = instance(x);
        if (!y) return std::nullopt;
        return st.index() == 13 ? terms::st::e(std::move(*y)) : terms::st::le(std::move(*y));
      }
      case 16:
      case 17:
      case 18: {
        const sterml& args = st.index() == 16   ? st.as<terms::sterm_fun>().args
                             : st.index() == 17 ? st.as<terms::sterm_pred>().args
                                                : st.as<terms::sterm_comm>().args;
        auto out = list(args);
        if (!out) return std::nullopt;
        if (st.index() == 16) return terms::st::fun(st.as<terms::sterm_fun>().name, std::move(*out));
        if (st.index() == 17) return terms::st::pred(st.as<terms::sterm_pred>().name, std::move(*out));
        return terms::st::comm(st.as<terms::sterm_comm>().word, std::move(*out));
      }
      case 19: {
        const auto& n = st.as<terms::sterm_no>();
        auto y = instance(*n.term);
        if (!y) return std::nullopt;
        return terms::st::no(n.text, std::move(*y));
      }
      default:
        return std::nullopt;  // leaves hold no variable
    }
  }

  std::optional<sterml> list(const sterml& l) {
    sterml out;
    out.reserve(l.size());
    for (const sterm& x : l) {
      auto y = instance(x);
      if (!y) return std::nullopt;
      out.push_back(std::move(*y));
    }
    return out;
  }

  Engine& e_;
  Store& s_;
  el env_;
  std::vector<cell> vars_;
  std::size_t next_ = 0;
  std::vector<std::pair<bool, std::uint32_t>> shape_;
  std::size_t pos_ = 0;
};



// The sentence of c(Name, head instance).
std::optional<parser::sent> instance_sentence(Engine& e, const terms::sterm_c& head, el env) {
  auto inst = detail::head_instance(e, head.elems, env);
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
  ClauseRun* use;
  const detail::TailTarget* tail;

  // f reads the environment: the compiled clause's entries are made first.
  template <class F>
  bool reading(F&& f) {
    if (!use) return f();
    ClauseRun::Saved saved = use->save();
    use->materialize();
    if (f()) return true;
    use->restore(saved);
    return false;
  }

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

  // plain: not while a problem is solved (its steps follow the answers).
  bool resolve(bool plain) {
    detail::ClauseTail ct{nullptr, env, tail};
    return detail::solve_body(
        ctx, body, env, m, false, false,
        [&](const sterm&, el) {
          if (!want) return each(sterml{});
          return reading([&] {
            auto out = detail::head_instance(e, head.elems, env);
            return out && each(*out);
          });
        },
        use, plain ? &ct : nullptr);
  }

  bool run() {
    bool solving = ctx.kb.facts.first<kb::find_solu_flag>().has_value();
    if (!solving) {
      if (sv.run_chain_flag() && is_action_rule(body)) return reading([&] { return show_action(); });
      return resolve(true);
    }
    return reading([&] { return run_solving(); });
  }

  bool run_solving() {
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
    return resolve(false);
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

std::optional<sterml> head_instance(Engine& e, const sterml& head_args, el env) {
  return HeadInstance(e, env).run(head_args);
}

bool chk_inf_mode1(Context& ctx, cutmark m, std::string_view name, terml args, bool want,
                   OutFn each, const TailTarget* tail) {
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
    std::shared_ptr<const CompiledClause> cc = compiled_clause(ctx, head, body, ref);
    Store::Mark before = s.mark();
    el cenv = e.new_env();
    std::optional<ClauseRun> use;
    if (cc) use.emplace(e, *cc, cenv);
    bool matched = use ? use->match_head(args) : e.unify_terml(args, hc->elems, cenv);
    // A statement's start adverbial counts as a modifier of its verbs too,
    // tried only where the head as stored does not match, so that a fact
    // gives one solution at most.
    std::optional<terms::sterm_c> folded;
    if (!matched && name == "s" && (folded = start_among_modifiers(*hc))) {
      s.undo(before);
      use.reset();
      cenv = e.new_env();
      matched = e.unify_terml(args, folded->elems, cenv);
    }
    if (matched) {
      auto solution = [&](const sterml& out) {
        ctx.kb.facts.remove_all<kb::curr_ref>();
        ctx.kb.facts.add(kb::curr_ref{ref});
        if (tail) {
          // The steps up to the target, their effects at once (the curr_ref
          // they set is set again after the target).
          kb::restore_ind_stack_level(ctx, tail->level);
          ctx.prover.choice_points += tail->steps;
          return (*tail->k)(no_body(), tail->env);
        }
        return each(out);
      };
      Modes modes{ctx,  e,    sv,   *hc,  body, cenv, m, want, solution,
                  use ? &*use : nullptr, tail};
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
