/*
 * Keeps one tree of cut and folded keys per dictionary field, plus one for record types, so that
 * stored values can be looked up without walking the records. add_dics hands a record's type and
 * listed values to add_str_todic, which makes the key and, under db_format 3, also puts the record
 * into the key's run in kRefnums. ctx.records.whole_dics names the dictionaries known to hold
 * every value: read_whole_marks fills it, insert_key and drop_whole keep it in step, and
 * keep_whole_marks writes it back. known_whole needs that list to be set. gen_dics throws the
 * trees away and builds them again from the records.
 */
#include "records/dics.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "context/context.h"
#include "platform/facts/binary_codec.h"
#include "platform/termdb/engine.h"
#include "platform/ui/ui.h"
#include "records/file.h"
#include "records/marks.h"
#include "records/store.h"
#include "state/registry.h"
#include "state/state.h"
#include "state/strings.h"

namespace kq::records {

namespace {

termdb::Engine& engine(Context& ctx) { return *ctx.db; }

bool has_dic(const state::State& s, std::string_view field) {
  return s.dbcfg.first<state::has_dic>([&](const state::has_dic& d) { return d.value == field; })
      .has_value();
}

// The run head at `data`, when `data` leads to one.
std::optional<refnum_rf2> head_at(Context& ctx, Ref data) {
  if (data == kPlaceholder) return std::nullopt;
  // A failed look-up or decoding counts as "no run head", so add_str_todic goes on to the key's
  // next entry and run_records reports nothing.
  try {
    // The chain is checked before decoding, because a term of another chain is not a refnum.
    if (engine(ctx).ref_chain(db_selector::bib, data) != kRefnums) return std::nullopt;
    auto r = facts::from_binary<refnum>(engine(ctx).ref_term(db_selector::bib, data));
    if (const auto* h = r.get_if<refnum_rf2>()) return *h;
  } catch (const RunError&) {
  }
  return std::nullopt;
}

// Calls each(text) for every value that add_dics puts into the dictionary
// of `field` (a lower-cased name): a string, or each element of a list.
template <class Each>
void field_texts(const rec_r& r, std::string_view field, Each each) {
  // Only the first object list counts, as in add_dics. The two must pick the same values, or
  // complete_dic would call a dictionary whole that lacks some.
  if (r.objects.empty()) return;
  for (const prop& p : r.objects.front()) {
    const auto* pr = p.get_if<prop_pr>();
    if (!pr || state::up_low_r(pr->name) != field) continue;
    if (const auto* s = pr->value.get_if<propval_s>(); s && pr->kind == "string") {
      each(s->text);
    } else if (const auto* sl = pr->value.get_if<propval_sl>(); sl && pr->kind == "list") {
      for (const std::string& e : sl->texts) each(e);
    }
  }
}

// The folding of the dictionary `tree`, as dic_key folds its keys.
std::string fold_of(const state::State& s, std::string_view tree) {
  auto c = s.dbcfg.first<state::dic_case>([&](const state::dic_case& d) { return d.a1 == tree; });
  // Any setting other than these two yields the empty string, exactly as no setting does, so
  // changing between them does not make a dictionary lose its whole state.
  if (c && (c->a2 == "lower" || c->a2 == "upper")) return c->a2;
  return "";
}

// The first and last key of the dictionary `field`; none when it is empty
// or missing. A handle of its own leaves the tree's cursor where it stands.
std::vector<std::string> tree_ends(Context& ctx, std::string_view field) {
  termdb::Engine& db = engine(ctx);
  // Checked first, so that a missing tree gives an empty result instead of being opened.
  if (!get_tree(ctx, field)) return {};
  struct Handle {
    termdb::Engine& db;
    btree_sel bt;
    ~Handle() { db.bt_close(bt); }
  } h{db, db.bt_open(db_selector::bib, field)};
  if (!db.key_first(h.bt)) return {};
  // With a single key both ends are that key. An empty vector therefore means "no keys", which
  // insert_key relies on.
  std::vector<std::string> ends{db.key_at(h.bt)->key};
  db.key_last(h.bt);
  ends.push_back(db.key_at(h.bt)->key);
  return ends;
}

// The mark of `w` as the database stands now.
dic_whole mark_of(Context& ctx, const WholeDic& w) {
  // A database without records gives Ref{} here. read_whole_marks uses the same fallback, so the
  // two compare equal.
  return {w.field, w.fold, engine(ctx).chain_last(db_selector::bib, kGeneral).value_or(Ref{}), w.ends};
}

// Inserts (key, ref) into the dictionary `tree`, whose ends, where it is
// known whole, widen to take the key in.
void insert_key(Context& ctx, btree_sel bt, std::string_view tree, const std::string& key, Ref ref) {
  engine(ctx).key_insert(bt, key, ref);
  if (!ctx.records.whole_dics) return;
  // The ends were read back from the tree, which holds cut keys, so the new key is cut before it
  // is compared with them. Ends {"b", "m"} become {"a", "m"} when "a" is inserted.
  const std::string cut(termdb::cut_key(key, kDicKeyLen));
  for (WholeDic& w : *ctx.records.whole_dics) {
    if (w.field != tree) continue;
    if (w.ends.empty()) {
      w.ends = {cut, cut};
    } else {
      if (cut < w.ends.front()) w.ends.front() = cut;
      if (cut > w.ends.back()) w.ends.back() = cut;
    }
  }
}

// Takes the dictionaries for which `gone` holds out of those known whole;
// their marks go at the next commit.
template <class Pred>
void drop_whole(Context& ctx, Pred gone) {
  auto& whole = ctx.records.whole_dics;
  if (!whole) return;
  std::erase_if(*whole, [&](const WholeDic& w) {
    if (!gone(w)) return false;
    // Only an entry with a stored mark has something to delete. The deletion waits for
    // keep_whole_marks.
    if (w.at) ctx.records.stale_marks.push_back(*w.at);
    return true;
  });
}

// Whether the dictionary `field` is known whole under the folding now set.
bool known_whole(Context& ctx, std::string_view field) {
  // An entry made under another folding is dropped before the search, so the answer holds for the
  // present setting. whole_dics must be set, since it is dereferenced below.
  drop_whole(ctx, [&](const WholeDic& w) { return w.field == field && w.fold != fold_of(ctx.state, field); });
  const auto& whole = *ctx.records.whole_dics;
  return std::any_of(whole.begin(), whole.end(), [&](const WholeDic& w) { return w.field == field; });
}

// A dictionary made for the only record of the database holds every value
// of its field from the start: it is known whole, as one made whole by a
// walk, and recorded so at the close.
void whole_from_the_start(Context& ctx, std::string_view tree, Ref ref) {
  auto& whole = ctx.records.whole_dics;
  if (!whole || !has_dic(ctx.state, tree) || known_whole(ctx, tree)) return;
  termdb::Engine& db = engine(ctx);
  // The record must already stand in "general": being both its first and last entry proves that it
  // is the only one.
  if (db.chain_first(db_selector::bib, kGeneral) != ref || db.chain_last(db_selector::bib, kGeneral) != ref) return;
  // The ends start empty because the tree has just been made; insert_key fills them with the keys
  // that follow.
  whole->push_back({std::string(tree), fold_of(ctx.state, tree), {}, std::nullopt, std::nullopt});
}

// The mark trees, "objects" and "codes" outlive a regeneration.
bool not_del_bt(std::string_view name) {
  return name != kSelection && name != kSorting && name != kObjects && name != kCodes;
}

}  // namespace

std::string dic_key(const state::State& s, std::string_view tree, std::string_view text) {
  // Two texts that agree in their first kDicKeyLen bytes get the same key and so share a
  // dictionary entry.
  std::string key = state::cut_lin(static_cast<int>(kDicKeyLen), text);
  const std::string fold = fold_of(s, tree);
  if (fold == "lower") return state::up_low_r(key);
  if (fold == "upper") return state::low_up_r(key);
  return key;
}

void add_str_todic(Context& ctx, std::string_view tree, std::string_view text, int mode, Ref ref) {
  termdb::Engine& db = engine(ctx);
  // Asked before the next line, which would create the tree and hide that it was missing.
  const bool made = !get_tree(ctx, tree);
  const btree_sel bt = open_or_create_tree(ctx, tree, kDicKeyLen);
  // Has to come before the first insert_key, which widens the ends only of dictionaries already
  // listed.
  if (made) whole_from_the_start(ctx, tree, ref);
  const std::string key = dic_key(ctx.state, tree, text);
  if (mode == 1 && get_db_format(ctx.state, 3)) {
    // The key's run head, when one of its entries leads to one.
    std::optional<std::pair<Ref, refnum_rf2>> head;
    if (auto r = db.key_search(bt, key)) {
      // One key can have several entries, some with the placeholder, so the equal keys are stepped
      // through until one leads to a run head.
      for (;;) {
        auto e = db.key_current(bt);
        if (!e || std::string_view(e->key) != termdb::cut_key(key, kDicKeyLen)) break;
        if (auto h = head_at(ctx, e->ref)) {
          head.emplace(e->ref, *h);
          break;
        }
        if (!db.key_next(bt)) break;
      }
    }
    if (head) {
      // The new entry goes right after the run's last one, since run_records follows the chain
      // from head to last and other runs may come behind. With head (A, e1) and e1 holding B,
      // adding C makes e2 after e1 and turns the head into (A, e2). The key already leads to the
      // head, so the tree is left alone.
      Ref added = db.chain_insert_after(db_selector::bib, head->second.last,
                                        facts::to_binary(refnum{refnum_rf1{ref}}));
      db.term_replace(db_selector::bib, head->first,
                      facts::to_binary(refnum{refnum_rf2{head->second.first, added}}));
      return;
    }
    // A run of one record names its own head as last, but that reference exists only after the
    // insertion. The head is therefore written with `ref` in its place and replaced two steps
    // later.
    Ref h = db.chain_insertz(db_selector::bib, kRefnums, facts::to_binary(refnum{refnum_rf2{ref, ref}}));
    insert_key(ctx, bt, tree, key, h);
    db.term_replace(db_selector::bib, h, facts::to_binary(refnum{refnum_rf2{ref, h}}));
    return;
  }
  if (key_present(ctx, bt, key)) return;
  insert_key(ctx, bt, tree, key, kPlaceholder);
}

bool key_present(Context& ctx, btree_sel bt, const std::string& key) {
  termdb::Engine& db = engine(ctx);
  auto& memos = ctx.records.key_memos;
  KeyMemo* m = nullptr;
  for (KeyMemo& x : memos)
    if (x.bt == bt) m = &x;
  const std::uint64_t version = db.bt_version(bt);
  // An answer holds only for the same key and an unchanged tree version, so an absent key is asked
  // for again once the tree has changed.
  if (m && m->version == version && m->key == key) return m->present;
  if (!m) m = &memos.emplace_back();
  // The engine is asked before any field is written; if it throws, an existing memo keeps its old,
  // consistent answer.
  m->present = db.key_present(bt, key);
  m->bt = bt;
  m->version = version;
  m->key = key;
  return m->present;
}

bool add_dics(Context& ctx, const dbrecord& rec, Ref ref) {
  // A dictionary whose has_dic line is away misses this record.
  drop_whole(ctx, [&](const WholeDic& w) { return !has_dic(ctx.state, w.field); });
  const auto* r = rec.get_if<rec_r>();
  if (!r) return false;
  add_str_todic(ctx, kTypeTree, r->type, 1, ref);
  if (r->objects.empty()) return false;
  for (const prop& p : r->objects.front()) {
    const auto* pr = p.get_if<prop_pr>();
    if (!pr) continue;
    // Settings and trees go by lower-case names, so a property "Author" is sought and stored as
    // "author".
    const std::string field = state::up_low_r(pr->name);
    if (!has_dic(ctx.state, field)) continue;
    if (const auto* s = pr->value.get_if<propval_s>(); s && pr->kind == "string") {
      add_str_todic(ctx, field, s->text, 1, ref);
    } else if (const auto* sl = pr->value.get_if<propval_sl>(); sl && pr->kind == "list") {
      for (const std::string& e : sl->texts) add_str_todic(ctx, field, e, 1, ref);
    }
  }
  return true;
}

void complete_dic(Context& ctx, std::string_view field) {
  // Comes first because known_whole needs the list, and because the marks may show that no walk is
  // needed.
  read_whole_marks(ctx);
  if (!has_dic(ctx.state, field) || known_whole(ctx, field)) return;
  const auto bt = get_tree(ctx, field);
  // The walk reads only; what it finds missing is added after it.
  std::vector<std::pair<Ref, std::string>> missing;
  ++ctx.records.dic_walks;
  {
    StreamingWalk walk(ctx);
    stream_records(ctx, record_refs(ctx), [&](Ref ref, const dbrecord* rec) {
      const auto* r = rec ? rec->get_if<rec_r>() : nullptr;
      if (!r) return;
      field_texts(*r, field, [&](const std::string& text) {
        // Without a tree every value counts as missing, and add_str_todic creates the tree after
        // the walk.
        if (!bt || !key_present(ctx, *bt, dic_key(ctx.state, field, text))) missing.emplace_back(ref, text);
      });
    });
  }
  for (const auto& [ref, text] : missing) add_str_todic(ctx, field, text, 1, ref);
  // Asked again because add_str_todic may have listed the dictionary itself, when it made the tree
  // for an only record. A second entry for the field must not arise.
  if (known_whole(ctx, field)) return;
  ctx.records.whole_dics->push_back(
      {std::string(field), fold_of(ctx.state, field), tree_ends(ctx, field), std::nullopt, std::nullopt});
}

void read_whole_marks(Context& ctx) {
  auto& r = ctx.records;
  if (r.whole_dics) return;
  termdb::Engine& db = engine(ctx);
  std::vector<WholeDic> whole;
  std::vector<Ref> stale;
  db.chain_terms(db_selector::bib, kWholeDics, [&](Ref at, const std::string& term) {
    dic_whole m;
    try {
      m = facts::from_binary<dic_whole>(term);
    } catch (const RunError&) {
      // The list is assigned only after the whole chain has been read, so after this error it
      // stays unset and the next call reads again.
      db.note_damage(db_selector::bib);
      throw;
    }
    const bool twice = std::any_of(whole.begin(), whole.end(), [&](const WholeDic& w) { return w.field == m.field; });
    // The folding, last record and both ends must all match. A second mark for a field already
    // taken goes to the stale ones.
    if (!twice && m.fold == fold_of(ctx.state, m.field) &&
        m.last == db.chain_last(db_selector::bib, kGeneral).value_or(Ref{}) && m.ends == tree_ends(ctx, m.field))
      whole.push_back({m.field, m.fold, m.ends, at, m});
    else
      stale.push_back(at);
    return false;
  });
  r.whole_dics = std::move(whole);
  r.stale_marks = std::move(stale);
}

void keep_whole_marks(Context& ctx, bool add_new) {
  auto& r = ctx.records;
  if (!r.whole_dics) return;
  termdb::Engine& db = engine(ctx);
  // A folding changed since the dictionary was made whole leaves it so no more.
  drop_whole(ctx, [&](const WholeDic& w) { return w.fold != fold_of(ctx.state, w.field); });
  for (Ref at : r.stale_marks) db.term_delete(db_selector::bib, at);
  r.stale_marks.clear();
  for (WholeDic& w : *r.whole_dics) {
    if (!w.at && !add_new) continue;
    dic_whole now = mark_of(ctx, w);
    // A mark equal to the one last written is left alone, so a commit that changed nothing writes
    // nothing here.
    if (w.written == now) continue;
    const std::string term = facts::to_binary(now);
    // Replacing in place keeps the mark's reference; only a first mark adds a term to the chain.
    if (w.at) db.term_replace(db_selector::bib, *w.at, term);
    else w.at = db.chain_insertz(db_selector::bib, kWholeDics, term);
    w.written = std::move(now);
  }
}

bool shift_keys1(Context& ctx, db_selector, btree_sel bt, double from, double to) {
  const bool forward = to >= from;
  const double diff = forward ? to - from : from - to;
  // From 1 to 3.5 the difference is 2.5, so count takes 0, 1 and 2 and the cursor moves three
  // keys. Equal positions move nothing and give true.
  for (double count = 0.0; count < diff; count += 1.0) {
    auto r = forward ? engine(ctx).key_next(bt) : engine(ctx).key_prev(bt);
    if (!r) return false;
  }
  return true;
}

void gen_dics(Context& ctx) {
  termdb::Engine& db = engine(ctx);
  auto& r = ctx.records;
  // The memos go by tree handle, and those handles are closed below.
  r.key_memos.clear();
  try {
    state::get_bt_sels(ctx.state.main, db_selector::bib, [&](const std::string& tree, btree_sel sel) {
      if (!not_del_bt(tree)) return false;
      // A registered tree is closed before it is deleted, and then leaves the registry so that no
      // closed handle can be found there.
      db.bt_close(sel);
      db.bt_delete(db_selector::bib, tree);
      state::remove_bt_sel(ctx.state.main, db_selector::bib, tree);
      return false;
    });
    // Trees that were not registered go as well.
    for (const std::string& tree : db.bt_list(db_selector::bib))
      if (not_del_bt(tree)) db.bt_delete(db_selector::bib, tree);
    db.chain_delete(db_selector::bib, kRefnums);
    db.chain_delete(db_selector::bib, kWholeDics);
    // Set but empty, since known_whole dereferences the list and the walk below may already add to
    // it.
    r.whole_dics.emplace();
    r.stale_marks.clear();
    create_tree(ctx, kTypeTree, kDicKeyLen);
    for_each_record(ctx, [&](Ref ref, const dbrecord& rec) {
      add_dics(ctx, rec, ref);
      return false;
    });
    // Each dictionary of a has_dic line now holds the values of every record.
    for (const state::has_dic& d : ctx.state.dbcfg.all<state::has_dic>())
      if (state::up_low_r(d.value) == d.value && !known_whole(ctx, d.value))
        r.whole_dics->push_back({d.value, fold_of(ctx.state, d.value), tree_ends(ctx, d.value), std::nullopt,
                                 std::nullopt});
    // The marks are written before the flush, so they go out together with the trees they
    // describe.
    keep_whole_marks(ctx, true);
    db.db_flush(db_selector::bib);
  } catch (const RunError&) {
    // The marks are read again as the file holds them.
    r.whole_dics.reset();
    r.stale_marks.clear();
    if (ctx.ui) ctx.ui->beep();
  }
}

bool run_records(Context& ctx, Ref head, FnRef<bool(Ref rec)> each) {
  auto h = head_at(ctx, head);
  if (!h) return false;
  // The head itself carries the first record; the entries after it carry the others. True means
  // that `each` asked to stop, false that the run ended or could not be followed.
  if (record_live(ctx, h->first) && each(h->first)) return true;
  Ref cur = head;
  // A run of one record has its head as last, so the loop does not run.
  while (cur != h->last) {
    auto next = engine(ctx).chain_next(db_selector::bib, cur);
    if (!next) return false;
    cur = *next;
    auto e = facts::from_binary<refnum>(engine(ctx).ref_term(db_selector::bib, cur));
    const auto* r1 = e.get_if<refnum_rf1>();
    // Another head before the last entry means the run is broken, and the walk ends there.
    if (!r1) return false;
    if (record_live(ctx, r1->rec) && each(r1->rec)) return true;
  }
  return false;
}

void drop_from_runs(Context& ctx, Ref rec) {
  termdb::Engine& db = engine(ctx);
  struct Run {
    Ref head;
    refnum_rf2 h;
    std::vector<std::pair<Ref, Ref>> rest;  // (entry, record)
  };
  std::vector<Run> runs;
  // The runs are collected first and changed afterwards, so the chain is not altered while it is
  // being read. Each rf1 belongs to the nearest head before it.
  db.chain_terms(db_selector::bib, kRefnums, [&](Ref at, const std::string& term) {
    auto e = facts::from_binary<refnum>(term);
    if (const auto* h = e.get_if<refnum_rf2>()) runs.push_back({at, *h, {}});
    else if (!runs.empty()) runs.back().rest.emplace_back(at, e.as<refnum_rf1>().rec);
    return false;
  });
  std::vector<Ref> emptied;
  for (Run& run : runs) {
    bool touched = run.h.first == rec;
    std::vector<std::pair<Ref, Ref>> kept;
    for (const auto& [entry, r] : run.rest) {
      if (r == rec) {
        db.term_delete(db_selector::bib, entry);
        touched = true;
      } else {
        kept.emplace_back(entry, r);
      }
    }
    if (!touched) continue;
    if (run.h.first == rec) {
      if (kept.empty()) {
        db.term_delete(db_selector::bib, run.head);
        emptied.push_back(run.head);
        continue;
      }
      // The next record moves up into the head and its own entry goes, so the head keeps its
      // reference and the tree keys stay valid. Dropping A from head (A, e2), e1 = B, e2 = C
      // leaves head (B, e2) and e2 = C.
      run.h.first = kept.front().second;
      db.term_delete(db_selector::bib, kept.front().first);
      kept.erase(kept.begin());
    }
    // Computed after the removals: dropping the last record makes the entry before it the last, or
    // the head when none is left.
    run.h.last = kept.empty() ? run.head : kept.back().first;
    db.term_replace(db_selector::bib, run.head, facts::to_binary(refnum{run.h}));
  }
  if (emptied.empty()) return;
  // The keys of emptied runs keep their value with the placeholder.
  struct Fix {
    btree_sel bt;
    std::string key;
    Ref head;
  };
  std::vector<Fix> fixes;
  state::get_bt_sels(ctx.state.main, db_selector::bib, [&](const std::string& tree, btree_sel bt) {
    if (!not_del_bt(tree)) return false;
    // The matching keys are gathered first, because deleting and inserting would change the tree
    // under the walk.
    bt_keys(ctx, db_selector::bib, bt, [&](const std::string& key, Ref r) {
      for (Ref h : emptied)
        if (r == h) fixes.push_back({bt, key, h});
      return false;
    });
    return false;
  });
  for (const Fix& f : fixes) {
    db.key_delete(f.bt, f.key, f.head);
    // The search keeps a key from getting a second placeholder. The set of keys stays the same, so
    // the ends in whole_dics need no change and insert_key is not used.
    if (!db.key_search(f.bt, f.key, kPlaceholder)) db.key_insert(f.bt, f.key, kPlaceholder);  // ends stay
  }
}

}  // namespace kq::records
