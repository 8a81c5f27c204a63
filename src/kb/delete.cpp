// Deleting clauses by pattern, whole chains, chapter trees and the rules of
// a chain, with the deletion counter.
#include "kb/internal.h"
#include "kb/kb_facts.h"
#include "platform/ui/ui.h"
#include "terms/accessors.h"
#include "terms/convert.h"
#include "writer/writer.h"

namespace kq::kb {

using detail::db;

namespace {

// The store's own chains are never deleted as knowledge.
bool own_chain(std::string_view chain) { return chain == kChains || chain == kDuplicateNumbers; }

void reset_del_cntr(Context& ctx) {
  ctx.kb.facts.remove_all<del_cntr>();
  ctx.kb.facts.add(del_cntr{0});
}

// Deletes one stored entry and its index entries.
void delete_entry(Context& ctx, std::string_view chain, const sent& s, Ref ref) {
  db(ctx).term_delete(db_selector::kb, ref);
  delete_ind1(ctx, 1, chain, s, ref);
}

// The search-and-delete of del_kb and del_kb1 in a level of its own.
std::int32_t delete_matching(Context& ctx, const sent& goal, MatchFn matches, bool first_only) {
  inc_ind_stack_level(ctx);
  mark_ind_stack(ctx, 3);
  std::int32_t n = 0;
  ind_clause(ctx, goal, [&](const sterm& head, const sterm& body, Ref ref) {
    if (!matches(head, body)) return false;
    auto s = terms::sent_list(head);
    if (!s) return false;
    auto chain = ref_chain(ctx, ref);
    if (!chain) return false;
    delete_entry(ctx, *chain, *s, ref);
    // Once the entry is gone it counts, and del_kb1 is done.
    ++n;
    return first_only;
  });
  cut_ind_stack(ctx, 3);
  dec_ind_stack_level(ctx);
  return n;
}

}  // namespace

std::optional<std::string> ref_chain(Context& ctx, Ref ref) {
  auto t = detail::trees(ctx);
  if (!t) return std::nullopt;
  auto name = db(ctx).key_search(t->chains, ref_text(ref));
  if (!name) return std::nullopt;
  return facts::from_binary<std::string>(db(ctx).ref_term(db_selector::kb, *name));
}

std::int32_t del_kb_sent(Context& ctx, const sent& goal, MatchFn matches) {
  reset_del_cntr(ctx);
  std::int32_t n = delete_matching(ctx, goal, matches, false);
  ctx.kb.facts.remove_all<del_cntr>();
  ctx.kb.facts.add(del_cntr{n});
  return n;
}

bool del_kb1_sent(Context& ctx, const sent& goal, MatchFn matches) {
  reset_del_cntr(ctx);
  return delete_matching(ctx, goal, matches, true) > 0;
}

void del_chain(Context& ctx, int flag, std::string_view chain) {
  if (own_chain(chain)) return;
  if (!db(ctx).chain_first(db_selector::kb, chain)) return;
  // A chain without a registration has had its index entries removed all
  // the same, so it goes too.
  adj_ind_del(ctx, flag, chain);
  db(ctx).chain_delete(db_selector::kb, chain);
}

void del_bt(Context& ctx, std::string_view name) {
  auto& f = ctx.kb.facts;
  if (auto c = f.first<chapt_w>([&](const chapt_w& x) { return x.name == name; })) {
    f.remove_first(*c);
    db(ctx).bt_close(c->handle);
    db(ctx).bt_delete(db_selector::kb, name);
    return;
  }
  for (const std::string& bt : db(ctx).bt_list(db_selector::kb)) {
    if (bt == name) {
      db(ctx).bt_delete(db_selector::kb, name);
      return;
    }
  }
}

void close_bt(Context& ctx, std::string_view name) {
  auto& f = ctx.kb.facts;
  if (auto c = f.first<chapt_w>([&](const chapt_w& x) { return x.name == name; })) {
    f.remove_first(*c);
    db(ctx).bt_close(c->handle);
  }
}

std::string del_rules(Context& ctx, const sent& sentence) {
  std::optional<std::string> chain;
  auto from = [&](const parser::nounp1& np, const std::string& prep) {
    if (prep != "from") return false;
    auto* n = np.get_if<parser::nounp1_n>();
    if (!n) return false;
    // word_str: a text for every slot but the empty ones.
    if (n->noun->is<parser::nil>() || n->noun->is<parser::nil1>()) return false;
    chain = writer::word_str1(*n->noun);
    return chain.has_value();
  };
  // The first "from" phrase, an indirect object or (as "from" has the
  // meaning "direction") a modifier: the objects come before the modifiers.
  if (!terms::get_indirobjnp_p(sentence, from)) terms::get_advmnp_p(sentence, from);
  return del_rules1(ctx, chain ? *chain : "general");
}

std::string del_rules1(Context& ctx, std::string_view chain) {
  std::string question = "Erase all rules from chain \"" + std::string(chain) + "\"?";
  reset_del_cntr(ctx);
  if (ctx.ui->ask("Warning", question, {"OK", "Cancel"}) == 0 && !own_chain(chain)) {
    db(ctx).chain_terms(db_selector::kb, chain, [&](Ref ref, const std::string& data) {
      auto e = facts::from_binary<kbentry>(data);
      auto* c = e.get_if<terms::kbentry_c>();
      if (!c || c->body == terms::st::a("true")) return false;
      auto s = terms::sent_list(c->head);
      if (!s) return false;
      delete_entry(ctx, chain, *s, ref);
      inc_del_cntr(ctx);
      return false;
    });
  }
  return std::to_string(get_del_cntr(ctx)) + " rules deleted.";
}

std::int32_t get_del_cntr(const Context& ctx) {
  auto f = ctx.kb.facts.first<del_cntr>();
  return f ? f->count : 0;
}

void inc_del_cntr(Context& ctx) {
  auto& f = ctx.kb.facts;
  auto c = f.first<del_cntr>();
  if (c) f.remove_first(*c);
  f.add_front(del_cntr{c ? c->count + 1 : 1});
}

}  // namespace kq::kb
