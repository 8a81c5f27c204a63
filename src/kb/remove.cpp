// Removing index entries: the word keys with their refs keys and dn terms,
// and chain records, keeping the place of running word runs.
#include "kb/internal.h"
#include "kb/kb_facts.h"
#include "platform/ui/ui.h"

namespace kq::kb {

using detail::db;
using detail::Trees;

namespace detail {

void delete_keeping_cursor(Context& ctx, btree_sel bt, std::string_view key, Ref ref) {
  auto& e = db(ctx);
  auto cur = e.key_current(bt);
  if (!cur) {
    // No run stands on a key of this tree: nothing to keep.
    detail::tree_delete(ctx, bt, key, ref);
    return;
  }
  if (!(cur->key == key && cur->ref == ref)) {
    detail::tree_delete(ctx, bt, key, ref);
    e.key_search(bt, cur->key, cur->ref);
    return;
  }
  // The cursor stands on the entry itself: put it on the entry before, so
  // that the next step reaches the one after.
  if (e.key_prev(bt)) {
    termdb::Entry prev = *e.key_current(bt);
    detail::tree_delete(ctx, bt, key, ref);
    e.key_search(bt, prev.key, prev.ref);
    return;
  }
  // It is the tree's first entry: put the cursor on the one after and tell
  // the run standing on it to take that one.
  e.key_next(bt);
  if (!e.key_next(bt)) {
    detail::tree_delete(ctx, bt, key, ref);  // the only entry: the tree is empty now
    return;
  }
  termdb::Entry next = *e.key_current(bt);
  detail::tree_delete(ctx, bt, key, ref);
  e.key_search(bt, next.key, next.ref);
  for (auto& r : ctx.kb.indstack.records) {
    if (r.db != db_selector::kb || r.bt != bt || r.key.empty()) continue;
    if (r.state == kCurrent && r.key == key && r.ref == ref) r.del_first = 1;
    break;
  }
}

}  // namespace detail

namespace {

// The word keys of one kind of one entry, with their refs keys and dn terms.
// Each word takes the first refs key of its word and the entry.
void remove_words(Context& ctx, const Trees& t, btree_sel bt, const std::vector<std::string>& words,
                  Ref ref, bool keep_cursor) {
  auto& e = db(ctx);
  for (const std::string& w : words) {
    std::string field = word_field(w);
    std::string rkey = ref_key(field, ref);
    auto d = e.key_search(t.refs, rkey);
    if (!d) continue;  // stored without word keys, or already removed
    std::string key = word_key(field, facts::from_binary<dn>(e.ref_term(db_selector::kb, *d)).n);
    if (keep_cursor) {
      detail::delete_keeping_cursor(ctx, bt, key, ref);
    } else {
      detail::tree_delete(ctx, bt, key, ref);
    }
    detail::tree_delete(ctx, t.refs, rkey, *d);
    e.term_delete(db_selector::kb, *d);
  }
}

bool remove_chain_record(Context& ctx, const Trees& t, Ref ref) {
  std::string text = ref_text(ref);
  auto name = db(ctx).key_search(t.chains, text);
  return name && db(ctx).key_delete(t.chains, text, *name);
}

bool remove_entry(Context& ctx, const Trees& t, int flag, const sent& s, Ref ref) {
  if (flag == 1) {
    IndexWords w = index_words(s);
    remove_words(ctx, t, t.preds, w.preds, ref, true);
    remove_words(ctx, t, t.subjs, w.subjs, ref, true);
    remove_words(ctx, t, t.objs, w.objs, ref, false);
  }
  return remove_chain_record(ctx, t, ref);
}

}  // namespace

void delete_ind(Context& ctx, int flag, std::string_view chain, const kbentry& entry, Ref ref) {
  if (auto s = entry_sentence(entry)) delete_ind1(ctx, flag, chain, *s, ref);
}

bool delete_ind1(Context& ctx, int flag, std::string_view /*chain*/, const sent& sentence,
                 Ref ref) {
  auto t = detail::trees(ctx);
  if (!t) return false;
  return remove_entry(ctx, *t, flag, sentence, ref);
}

bool adj_ind_del(Context& ctx, int flag, std::string_view chain) {
  auto t = detail::trees(ctx);
  if (!t) return false;
  if (ctx.ui) ctx.ui->process_events();
  db(ctx).chain_terms(db_selector::kb, chain, [&](Ref ref, const std::string& data) {
    if (auto s = entry_sentence(facts::from_binary<kbentry>(data)))
      remove_entry(ctx, *t, flag, *s, ref);
    return false;
  });
  if (flag != 1) return true;
  // The chain's registration goes with it.
  std::string key;
  auto name = detail::find_chain_name(ctx, *t, chain, &key);
  if (!name) return false;
  db(ctx).term_delete(db_selector::kb, *name);
  db(ctx).key_delete(t->chainn, key, *name);
  return true;
}

}  // namespace kq::kb
