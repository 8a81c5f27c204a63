// Rule-body matching (`unify_bodies`) and deleting the stored clauses that
// match a goal (`del_kb`, `del_kb1`).
#include "inference/engine.h"
#include "inference/prove_internal.h"
#include "kb/kb.h"
#include "kb/kb_facts.h"
#include "terms/convert.h"

namespace kq::inference {

namespace {

// Gives a pointer into t, or null unless t is a "," compound of exactly two elements. A ","
// compound of another length is no conjunction and takes the general compound case in both walkers
// below.
const terms::sterm_c* conjunction(const sterm& t) {
  auto* c = t.get_if<terms::sterm_c>();
  return c && c->tag == "," && c->elems.size() == 2 ? c : nullptr;
}

// Walks the stored body and shapes the engine term to it, so a free part of body is filled in on
// the way. Bindings made before a mismatch stay in place; the Attempt in unify_bodies takes them
// back.
bool match_body(Engine& e, term body, const sterm& stored, el env) {
  Store& s = e.store();
  if (auto* a = stored.get_if<terms::sterm_a>()) {
    // a("true") and any other atom alike.
    return s.becomes(body, talt::a) && s.equal_text(s.arg(body, 0), a->text);
  }
  // Tested before the general compound, because the two elements are bodies to recurse into, not
  // argument terms for unify_terml1.
  if (auto* c = conjunction(stored)) {
    if (!s.becomes(body, talt::c) || !s.equal_text(s.arg(body, 0), ",")) return false;
    cell l = s.arg(body, 1);
    // The argument list must close after two elements. A free list is extended to [L, R] here.
    if (!s.becomes_cons(l) || !s.becomes_cons(s.tail(l)) || !s.becomes_nil(s.tail(s.tail(l))))
      return false;
    return match_body(e, s.head(l), c->elems[0], env) &&
           match_body(e, s.head(s.tail(l)), c->elems[1], env);
  }
  if (auto* c = stored.get_if<terms::sterm_c>()) {
    if (!s.becomes(body, talt::c) || !s.equal_text(s.arg(body, 0), c->tag)) return false;
    return e.unify_terml1(s.arg(body, 1), c->elems, env);
  }
  if (auto* v = stored.get_if<terms::sterm_v>()) return e.emember(ekind::e, v->name, body, env);
  return false;
}

// The opposite direction: makes an engine term from the stored body. Both halves of a conjunction
// share env, so a variable in both gets one entry. Any form other than an atom, compound or
// variable gives nullopt.
std::optional<term> build_body(Engine& e, const sterm& stored, el env) {
  Store& s = e.store();
  if (auto* a = stored.get_if<terms::sterm_a>()) return s.a(a->text);
  if (auto* c = conjunction(stored)) {
    auto first = build_body(e, c->elems[0], env);
    if (!first) return std::nullopt;
    auto second = build_body(e, c->elems[1], env);
    if (!second) return std::nullopt;
    return s.mk(talt::c, {s.mk_text(","), s.mk_list({*first, *second})});
  }
  if (auto* c = stored.get_if<terms::sterm_c>()) {
    auto args = e.unify_terml1(c->elems, env);
    if (!args) return std::nullopt;
    return s.mk(talt::c, {s.mk_text(c->tag), *args});
  }
  if (auto* v = stored.get_if<terms::sterm_v>()) return e.emember(v->name, env);
  return std::nullopt;
}

// The goal's head as a sentence; the matcher of a candidate undoes its
// bindings before it returns.
std::optional<parser::sent> head_sentence(Engine& e, const goal_clause& goal, el env) {
  auto head = e.unify_term1(goal.head, env);
  if (!head) return std::nullopt;
  return terms::sent_list(*head);
}

}  // namespace

std::optional<term> unify_bodies(Engine& e, const sterm& body, el env) {
  Attempt a(e.store());
  auto t = build_body(e, body, env);
  if (t) a.keep();
  return t;
}

bool unify_bodies(Engine& e, term body, const sterm& stored, el env) {
  Attempt a(e.store());
  if (!match_body(e, body, stored, env)) return false;
  return a.keep();
}

std::int32_t del_kb(Context& ctx, const goal_clause& goal, el env) {
  Engine& e = ctx.inference;
  auto s = head_sentence(e, goal, env);
  if (!s) {
    // Without a sentence there is nothing to search for, so the counter is replaced by a single
    // zero, as after a search that found nothing.
    ctx.kb.facts.remove_all<kb::del_cntr>();
    ctx.kb.facts.add(kb::del_cntr{0});
    return 0;
  }
  return kb::del_kb_sent(ctx, *s, [&](const sterm& head, const sterm& body) {
    // This Attempt is never kept, so the inner keep in unify_bodies does not outlast the
    // candidate, and the next one meets the goal with its own bindings only.
    Attempt a(e.store());
    return e.unify_term1(goal.head, head, env) && unify_bodies(e, goal.body, body, env);
  });
}

bool del_kb1(Context& ctx, const goal_clause& goal, el env) {
  Engine& e = ctx.inference;
  auto s = head_sentence(e, goal, env);
  if (!s) {
    ctx.kb.facts.remove_all<kb::del_cntr>();
    ctx.kb.facts.add(kb::del_cntr{0});
    return false;
  }
  return kb::del_kb1_sent(ctx, *s, [&](const sterm& head, const sterm& body) {
    Attempt a(e.store());
    // Head and body are matched in one env: a variable bound by the head must have the same value
    // in the body.
    return e.unify_term1(goal.head, head, env) && unify_bodies(e, goal.body, body, env);
  });
}

}  // namespace kq::inference
