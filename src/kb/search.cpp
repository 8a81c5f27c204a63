// The candidate search: the full scan of the chains, and the indexed search
// by the words of a goal with its word runs on the index stack.
#include "kb/internal.h"
#include "platform/ui/ui.h"

namespace kq::kb {

using detail::db;

namespace {

const std::string kAt = "@";

void pump(Context& ctx) {
  if (ctx.ui) ctx.ui->process_events();
}

// Gives the clauses of one chain; statements are passed over.
bool chain_clauses(Context& ctx, std::string_view chain, ClauseFn each) {
  return db(ctx).chain_terms(db_selector::kb, chain, [&](Ref ref, const std::string& data) {
    auto e = facts::from_binary<kbentry>(data);
    auto* c = e.get_if<terms::kbentry_c>();
    return c && each(c->head, c->body, ref);
  });
}

// The tree's topmost search record: the record of the run on top.
ind_stack* run_record(Context& ctx, btree_sel bt) {
  for (auto& r : ctx.kb.indstack.records)
    if (r.db == db_selector::kb && r.bt == bt && !r.key.empty()) return &r;
  return nullptr;
}

// One step of a word run: the next entry of the word, or nothing at its end
// (the cursor then rests on the run's last entry).
std::optional<Ref> try_next(Context& ctx, btree_sel bt, std::string_view field) {
  auto& e = db(ctx);
  ind_stack* rec = run_record(ctx, bt);
  bool take_current = rec && rec->del_first;
  if (!take_current) e.key_next(bt);
  auto cur = e.key_current(bt);
  if (cur && std::string_view(cur->key).substr(0, 15) == field) {
    if (rec) {
      rec->key = cur->key;
      rec->ref = cur->ref;
      rec->state = kCurrent;
      rec->del_first = 0;
    }
    return cur->ref;
  }
  if (rec) rec->del_first = 0;
  e.key_prev(bt);
  return std::nullopt;
}

struct Search {
  Context& ctx;
  detail::Trees t;
  const IndexWords& w;
  ClauseFn each;

  // The subject and object filters: the candidate was indexed under one of
  // the nouns (or "@") in some role, as refs records.
  bool indexed_under(const std::vector<std::string>& nouns, Ref ref) {
    for (const std::string& n : nouns) {
      if (n == kAt) return true;
      if (db(ctx).key_search(t.refs, ref_key(word_field(n), ref))) return true;
    }
    // Indexed under "@" passes whatever the noun.
    return db(ctx).key_search(t.refs, ref_key(word_field(kAt), ref)).has_value();
  }

  bool candidate(Ref ref, bool from_preds) {
    if (from_preds && !w.subjs.empty() && !indexed_under(w.subjs, ref)) return false;
    if (!w.objs.empty() && !indexed_under(w.objs, ref)) return false;
    kbentry e = detail::read_entry(ctx, ref);
    auto* c = e.get_if<terms::kbentry_c>();
    return c && each(c->head, c->body, ref);
  }

  bool run(btree_sel bt, std::string_view word, bool from_preds) {
    return key_search_dupl(ctx, bt, word, [&](Ref r) { return candidate(r, from_preds); });
  }

  bool all_subjects() {
    return all_keys(ctx, t.subjs, [&](const std::string&, Ref r) { return candidate(r, false); });
  }

  bool subjects() {
    if (w.subjs.empty()) return all_subjects();
    for (const std::string& n : w.subjs) {
      if (n == kAt) {
        if (all_subjects()) return true;
      } else if (run(t.subjs, n, false) || run(t.subjs, kAt, false)) {
        return true;
      }
    }
    return false;
  }

  bool predicates() {
    if (w.preds.empty()) return subjects();
    for (const std::string& p : w.preds) {
      if (p == kAt) {
        if (subjects()) return true;
      } else if (run(t.preds, p, true) || run(t.preds, kAt, true)) {
        return true;
      }
    }
    return false;
  }
};

}  // namespace

bool clause(Context& ctx, ClauseFn each) {
  pump(ctx);
  for (const std::string& chain : db(ctx).chain_list(db_selector::kb)) {
    if (!exclude_chain(ctx, chain)) continue;
    if (chain_clauses(ctx, chain, each)) return true;
  }
  return false;
}

bool clause(Context& ctx, std::string_view chain, ClauseFn each) {
  pump(ctx);
  return chain_clauses(ctx, chain, each);
}

bool ind_clause(Context& ctx, const sent& goal, ClauseFn each) {
  if (!detail::indexing_on(ctx)) return clause(ctx, each);
  pump(ctx);
  auto t = detail::trees(ctx);
  if (!t) return false;
  IndexWords w = index_words(goal);
  Search s{ctx, *t, w, each};
  return s.predicates();
}

bool key_search_dupl(Context& ctx, btree_sel bt, std::string_view word, FnRef<bool(Ref)> each) {
  auto& e = db(ctx);
  push_ind_stack(ctx, bt);
  std::string field = word_field(word);
  // No key carries 0: the search stands on the word's first key, if any.
  e.key_search(bt, word_key(field, 0));
  auto cur = e.key_current(bt);
  if (!cur || std::string_view(cur->key).substr(0, 15) != field) return false;
  ctx.kb.indstack.records.push_front(
      ind_stack{db_selector::kb, bt, cur->key, cur->ref, kCurrent, get_ind_stack_level(ctx), 0});
  if (each(cur->ref)) return true;
  for (;;) {
    restore_prev_key(ctx, bt);
    auto r = try_next(ctx, bt, field);
    if (!r) break;
    if (each(*r)) return true;
  }
  pop_ind_stack(ctx, bt);
  return false;
}

}  // namespace kq::kb
