// The index stack: where every live word run on preds and subjs stands, the
// marks of goal runs, and the level counter.
#include "kb/internal.h"
#include "kb/kb_facts.h"

namespace kq::kb {

using detail::db;

namespace {

using Records = IndRecords;

bool of_tree(const ind_stack& r, btree_sel bt) { return r.db == db_selector::kb && r.bt == bt; }

// The tree's topmost record, and its topmost search record (non-empty key).
Records::iterator top(Records& rs, btree_sel bt) {
  for (auto it = rs.begin(); it != rs.end(); ++it)
    if (of_tree(*it, bt)) return it;
  return rs.end();
}
Records::iterator top_search(Records& rs, btree_sel bt) {
  for (auto it = rs.begin(); it != rs.end(); ++it)
    if (of_tree(*it, bt) && !it->key.empty()) return it;
  return rs.end();
}

std::int32_t resolve(const Context& ctx, std::int32_t level) {
  if (level == 3 && ctx.kb.indstack.ind_stack_level) return *ctx.kb.indstack.ind_stack_level;
  return level;
}

// Removes the tree's records from the top down to the newest mark of
// `level`, that mark too unless keep_mark; all of them when there is none.
void cut_tree(Records& rs, btree_sel bt, std::int32_t level, bool keep_mark) {
  for (auto it = top(rs, bt); it != rs.end(); it = top(rs, bt)) {
    bool ours = it->state == kMark && it->level == level;
    if (ours && keep_mark) return;
    rs.erase(it);
    if (ours) return;
  }
}

bool cut(Context& ctx, std::int32_t level, bool keep_mark) {
  level = resolve(ctx, level);
  auto t = detail::word_trees(ctx);
  if (!t) return false;
  cut_tree(ctx.kb.indstack.records, t->first, level, keep_mark);
  cut_tree(ctx.kb.indstack.records, t->second, level, keep_mark);
  return true;
}

}  // namespace

bool mark_ind_stack(Context& ctx, std::int32_t level) {
  level = resolve(ctx, level);
  auto t = detail::word_trees(ctx);
  if (!t) return false;
  auto& rs = ctx.kb.indstack.records;
  rs.push_front(db_selector::kb, t->first, {}, kPlaceholderRef, kMark, level, 0);
  rs.push_front(db_selector::kb, t->second, {}, kPlaceholderRef, kMark, level, 0);
  return true;
}

bool cut_ind_stack(Context& ctx, std::int32_t level) { return cut(ctx, level, false); }
bool cut_ind_stack2(Context& ctx, std::int32_t level) { return cut(ctx, level, true); }

void inc_ind_stack_level(Context& ctx) {
  auto& l = ctx.kb.indstack.ind_stack_level;
  l = l ? *l + 1 : kFirstLevel;
}

void dec_ind_stack_level(Context& ctx) {
  auto& l = ctx.kb.indstack.ind_stack_level;
  l = l && *l - 1 > 100 ? *l - 1 : kFirstLevel;
}

std::int32_t get_ind_stack_level(const Context& ctx) {
  return ctx.kb.indstack.ind_stack_level.value_or(kFirstLevel);
}

void restore_ind_stack_level(Context& ctx, std::int32_t level) {
  ctx.kb.indstack.ind_stack_level = level;
}

void push_ind_stack(Context& ctx, btree_sel bt) {
  // The first record below the tree's marks; the marks stay above it.
  auto& rs = ctx.kb.indstack.records;
  for (auto& r : rs) {
    if (!of_tree(r, bt) || r.state == kMark) continue;
    r.state = kPushed;
    return;
  }
}

std::optional<std::pair<std::string, Ref>> pop_ind_stack(Context& ctx, btree_sel bt) {
  auto& rs = ctx.kb.indstack.records;
  auto it = top_search(rs, bt);
  if (it == rs.end()) return std::nullopt;
  auto out = std::make_pair(std::move(it->key), it->ref);
  rs.erase(it);
  return out;
}

void restore_prev_key(Context& ctx, btree_sel bt) { detail::restore_prev_key(ctx, bt, nullptr); }

namespace detail {

void restore_prev_key(Context& ctx, btree_sel bt, const termdb::KeyPlace* hint) {
  auto& rs = ctx.kb.indstack.records;
  auto it = top_search(rs, bt);
  if (it == rs.end()) return;
  std::int32_t level = it->level;
  if (it->state == kPushed) {
    auto& e = db(ctx);
    const termdb::Entry* at = hint ? e.key_to(bt, *hint) : nullptr;
    if ((at && at->ref == it->ref && at->key == it->key) || e.key_search(bt, it->key, it->ref)) {
      it->state = kCurrent;
      rs.raise(it);
    } else {
      // Its entry was deleted meanwhile: the cursor stands on the next one.
      it->del_first = 1;
    }
  }
  restore_ind_stack_level(ctx, level);
}

void drop_run_record(Context& ctx, btree_sel bt) {
  auto& rs = ctx.kb.indstack.records;
  auto it = top_search(rs, bt);
  if (it != rs.end()) rs.erase(it);
}

}  // namespace detail

}  // namespace kq::kb
