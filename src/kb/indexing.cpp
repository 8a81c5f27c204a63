// Clause indexing: storing an entry with its word keys, duplicate numbers
// and chain record, and indexing a chain again.
#include <charconv>
#include <optional>

#include "kb/internal.h"
#include "platform/ui/ui.h"
#include "terms/convert.h"

namespace kq::kb {

using detail::db;
using detail::Trees;
using detail::Update;

namespace {

// N as the last 10 characters of a word key give it (blanks ignored, 0 when
// they are no number).
std::int32_t key_number(std::string_view key) {
  std::string_view tail = key.size() >= 10 ? key.substr(key.size() - 10) : key;
  std::string digits;
  for (char c : tail)
    if (c != ' ') digits += c;
  std::int32_t n = 0;
  auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  if (ec != std::errc() || p != digits.data() + digits.size()) return 0;
  return n;
}

// The word keys of one kind: in `bt` the word key, a dn term, and in refs
// the word-reference key. With keep_cursor the tree's cursor is put back
// where a running walk left it.
void insert_words(Context& ctx, Update& up, const Trees& t, btree_sel bt,
                  const std::vector<std::string>& words, Ref ref, bool keep_cursor) {
  if (words.empty()) return;
  auto& e = db(ctx);
  std::optional<termdb::Entry> saved;
  if (keep_cursor) saved = e.key_current(bt);
  for (const std::string& w : words) {
    std::string field = word_field(w);
    auto n = detail::indexed_dupl_num(ctx, bt, field);
    if (!n) n = get_dupl_num(ctx, bt, field);
    if (!n) continue;
    up.insert(bt, word_key(field, *n + 1), ref);
    Ref d = up.append(kDuplicateNumbers, facts::to_binary(dn{*n + 1}));
    up.insert(t.refs, ref_key(field, ref), d);
  }
  if (!keep_cursor) return;
  if (saved) {
    e.key_search(bt, saved->key, saved->ref);
  } else {
    e.key_first(bt);
  }
}

// The chain record: the entry's reference text in `chains`, with the name
// term of its chain (registered once in chain "chains" and `chainn`).
void insert_chain_record(Context& ctx, Update& up, const Trees& t, Ref ref,
                         std::string_view chain) {
  std::string free_key;
  auto name = detail::find_chain_name(ctx, t, chain, &free_key);
  if (!name) {
    name = up.append(kChains, facts::to_binary(std::string(chain)));
    up.insert(t.chainn, free_key, *name);
  }
  up.insert(t.chains, ref_text(ref), *name);
}

void insert_ind1(Context& ctx, Update& up, int flag, std::string_view chain, const sent& s,
                 Ref ref) {
  auto t = detail::trees(ctx);
  if (!t) return;
  if (flag == 1 && detail::indexing_on(ctx)) {
    IndexWords w = index_words(s);
    insert_words(ctx, up, *t, t->preds, w.preds, ref, true);
    insert_words(ctx, up, *t, t->subjs, w.subjs, ref, true);
    insert_words(ctx, up, *t, t->objs, w.objs, ref, false);
  }
  insert_chain_record(ctx, up, *t, ref, chain);
}

// Stores `entry` (appended, or right after `after`) and indexes it.
Ref store_entry(Context& ctx, int flag, std::string_view chain, std::optional<Ref> after,
                const kbentry& entry) {
  Update up(ctx);
  std::string data;
  data.reserve(256);  // a simple fact's size: no growing on the way
  facts::write_binary_term(data, entry);
  Ref ref = after ? up.insert_after(*after, data) : up.append(chain, data);
  if (const auto* e = entry.get_if<terms::kbentry_s>()) {
    insert_ind1(ctx, up, flag, chain, e->sentence, ref);  // the sentence in hand, not a copy
  } else if (auto s = entry_sentence(entry)) {
    insert_ind1(ctx, up, flag, chain, *s, ref);
  }
  detail::note_entry(ctx, ref, entry);
  up.done();
  return ref;
}

}  // namespace

Ref insert_kb(Context& ctx, int flag, std::string_view chain, const kbentry& entry) {
  return store_entry(ctx, flag, chain, std::nullopt, entry);
}

Ref insert_kb_after(Context& ctx, int flag, std::string_view chain, Ref after, const kbentry& entry) {
  return store_entry(ctx, flag, chain, after, entry);
}

Ref insert_kb1(Context& ctx, int flag, std::string_view chain, const sent& sentence) {
  return insert_kb(ctx, flag, chain, kbentry{terms::kbentry_s{sentence}});
}

std::optional<std::int32_t> get_dupl_num(Context& ctx, btree_sel bt, std::string_view field) {
  auto& e = db(ctx);
  if (e.key_search(bt, word_key(field, kMaxDuplicate))) {
    if (ctx.ui) {
      ctx.ui->request_break();
      ctx.ui->write("\n");
      ctx.ui->write(kLimitMessage);
    }
    return std::nullopt;
  }
  // The failed search stands after the word's keys: the one before is its
  // highest.
  if (!e.key_prev(bt)) return 0;
  auto cur = e.key_current(bt);
  if (!cur || std::string_view(cur->key).substr(0, 15) != field) return 0;
  return key_number(cur->key);
}

std::optional<std::int32_t> det_dupl_num(Context& ctx, std::string_view field, Ref ref) {
  auto t = detail::trees(ctx);
  if (!t) return std::nullopt;
  auto d = db(ctx).key_search(t->refs, ref_key(field, ref));
  if (!d) return std::nullopt;
  return facts::from_binary<dn>(db(ctx).ref_term(db_selector::kb, *d)).n;
}

void adj_ind_ins(Context& ctx, int mode, std::string_view chain) {
  auto t = detail::trees(ctx);
  if (!t) return;
  bool on = detail::indexing_on(ctx);
  if (mode > 0 && on) {
    clause(ctx, chain, [&](const sterm& head, const sterm&, Ref ref) {
      auto s = terms::sent_list(head);
      if (!s) return false;
      IndexWords w = index_words(*s);
      // An entry that has its word keys already keeps them: a second set
      // would outlive the entry.
      for (const auto* kind : {&w.preds, &w.subjs, &w.objs}) {
        if (kind->empty()) continue;
        if (db(ctx).key_search(t->refs, ref_key(word_field(kind->front()), ref))) return false;
        break;
      }
      Update up(ctx);
      insert_words(ctx, up, *t, t->preds, w.preds, ref, true);
      insert_words(ctx, up, *t, t->subjs, w.subjs, ref, true);
      insert_words(ctx, up, *t, t->objs, w.objs, ref, false);
      up.done();
      return false;
    });
    if (mode == 2) return;
  }
  // Chain records, for the clauses that have none yet (a second one would
  // be a duplicate key).
  clause(ctx, chain, [&](const sterm& head, const sterm&, Ref ref) {
    if (!terms::sent_list(head) || db(ctx).key_search(t->chains, ref_text(ref))) return false;
    Update up(ctx);
    insert_chain_record(ctx, up, *t, ref, chain);
    up.done();
    return false;
  });
}

}  // namespace kq::kb
