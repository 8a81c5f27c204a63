#include "records/store.h"

#include "context/context.h"
#include "platform/facts/binary_codec.h"
#include "platform/termdb/engine.h"
#include "records/current.h"
#include "records/dics.h"
#include "records/doubles.h"
#include "records/file.h"
#include "records/marks.h"
#include "records/records_state.h"
#include "state/state.h"
#include "state/strings.h"

namespace kq::records {

namespace {

termdb::Engine& store_engine(Context& ctx) { return *ctx.db; }

RecordCache& sync(Context& ctx) {
  RecordCache& c = ctx.records.cache;
  const std::uint64_t e = store_engine(ctx).term_epoch(db_selector::bib);
  if (!c.valid || c.epoch != e) {
    c.clear();
    c.valid = true;
    c.epoch = e;
    c.order = std::make_shared<std::vector<CachedRecord>>();
  }
  return c;
}

// The record a term of "general" holds; a term that does not decode as
// one is damage of the database, said as the engine says its own finding.
dbrecord read_record(Context& ctx, std::string_view term) {
  try {
    return decode_record(term);
  } catch (const RunError&) {
    store_engine(ctx).note_damage(db_selector::bib);
    throw;
  }
}

std::shared_ptr<const dbrecord> remember(Context& ctx, RecordCache& c, Ref ref, std::string_view term,
                                         bool lookahead = false) {
  auto it = c.by_ref.find(ref.id);
  if (it != c.by_ref.end()) return it->second;
  auto rec = std::make_shared<const dbrecord>(lookahead ? decode_record(term) : read_record(ctx, term));
  c.by_ref.emplace(ref.id, rec);
  return rec;
}

void push_order(RecordCache& c, Ref ref, std::shared_ptr<const dbrecord> rec) {
  c.index.emplace(ref.id, c.order->size());
  c.order->push_back({ref, std::move(rec)});
}

// Extends the cached prefix of "general" by up to `limit` records, marking
// it complete when the chain ends first. A `lookahead` stops short of a term
// that is no record, so its fault waits for the step that reaches it.
void extend(Context& ctx, RecordCache& c, std::size_t limit, bool lookahead = false) {
  termdb::Engine& db = store_engine(ctx);
  std::size_t added = 0;
  bool faulty = false;
  auto take = [&](Ref ref, const std::string& term) {
    std::shared_ptr<const dbrecord> rec;
    try {
      rec = remember(ctx, c, ref, term, lookahead);
    } catch (const RunError&) {
      if (!lookahead) throw;
      faulty = true;
      return true;
    }
    push_order(c, ref, std::move(rec));
    return ++added >= limit;
  };
  if (c.order->empty())
    db.chain_terms(db_selector::bib, kGeneral, take);
  else
    db.chain_terms_after(db_selector::bib, c.order->back().ref, take);
  if (faulty)
    c.complete = false;  // the prefix ends before that term
  else if (added < limit)
    c.complete = true;
}

// The place of `ref` in the cached prefix, which grows from the chain's
// start when it is empty; nullopt for a record beyond it.
std::optional<std::size_t> place_of(Context& ctx, RecordCache& c, Ref ref) {
  if (c.order->empty()) extend(ctx, c, 256, true);
  auto it = c.index.find(ref.id);
  if (it == c.index.end()) return std::nullopt;
  return it->second;
}

// Every value fact as (name, value, kind), the facts themselves left as
// they were.
template <class Each>
void collect_props(Context& ctx, Each each) {
  const std::string sep = state::get_listsep(ctx.state);
  for (const state::value& f : ctx.state.currec.all<state::value>()) {
    std::string kind = get_prop_type(ctx.state, state::up_low_r(f.field));
    propval pv = state::str_val(kind, f.text, sep);
    each(f.field, std::move(pv), std::move(kind));
  }
}

// Commits with the marks of the dictionaries recorded whole kept up to
// date (dics.h). A mark is no record: the decoded records stand.
void commit(Context& ctx) {
  termdb::Engine& db = store_engine(ctx);
  RecordCache& c = ctx.records.cache;
  const bool current = c.valid && c.epoch == db.term_epoch(db_selector::bib);
  keep_whole_marks(ctx);
  if (current) c.epoch = db.term_epoch(db_selector::bib);
  db.db_flush(db_selector::bib);
}

// The terms of "general" in order, for a walk that changes no term: after
// the first, one scan in ref order reads them (records are appended with
// ascending refs), not a look-up a term.
bool general_terms(Context& ctx, FnRef<bool(Ref, const std::string&)> each) {
  termdb::Engine& db = store_engine(ctx);
  const auto first = db.chain_first(db_selector::bib, kGeneral);
  if (!first) return false;
  if (each(*first, db.ref_term(db_selector::bib, *first))) return true;
  return db.chain_terms_after(db_selector::bib, *first, each);
}

}  // namespace

bool compare_tml(const std::vector<prnam>& a, const std::vector<prnam>& b) { return a == b; }

std::vector<prnam> find_tml(Context& ctx, Ref ref) {
  RecordCache& c = sync(ctx);
  auto it = c.fields.find(ref.id);
  if (it != c.fields.end()) return it->second;
  auto list = facts::from_binary<std::vector<prnam>>(store_engine(ctx).ref_term(db_selector::bib, ref));
  c.fields.emplace(ref.id, list);
  return list;
}

Ref find_tml(Context& ctx, const std::vector<prnam>& fields) {
  std::optional<Ref> found;
  store_engine(ctx).chain_terms(db_selector::bib, kTemplates, [&](Ref ref, const std::string& term) {
    if (compare_tml(facts::from_binary<std::vector<prnam>>(term), fields)) found = ref;
    return found.has_value();
  });
  if (found) return *found;
  return store_engine(ctx).chain_insertz(db_selector::bib, kTemplates, facts::to_binary(fields));
}

dbrecord get_rec(Context& ctx) {
  const std::string type = get_type(ctx.state);
  const Binary object = get_obj(ctx.state);
  if (get_db_format(ctx.state, 2)) {
    std::vector<prnam> names;
    std::vector<propval> values;
    names.reserve(ctx.state.currec.count<state::value>());
    values.reserve(names.capacity());
    collect_props(ctx, [&](std::string name, propval pv, std::string kind) {
      names.push_back(prnam{std::move(name), std::move(kind)});
      values.push_back(std::move(pv));
    });
    Ref t = find_tml(ctx, names);
    return rec_r2{type, recbody_obrf{t, std::move(values)}, object};
  }
  std::vector<prop> props;
  props.reserve(ctx.state.currec.count<state::value>());
  collect_props(ctx, [&](std::string name, propval pv, std::string kind) {
    props.push_back(prop_pr{std::move(name), std::move(pv), std::move(kind)});
  });
  return rec_r{type, objl{std::move(props)}, object};
}

std::optional<Ref> add_rec(Context& ctx) {
  read_whole_marks(ctx);  // while they still name the database
  if (!chk_double(ctx)) return std::nullopt;
  dbrecord rec = get_rec(ctx);
  termdb::Engine& db = store_engine(ctx);
  const Ref ref = db.chain_insertz(db_selector::bib, kGeneral, facts::to_binary(rec));
  add_dics(ctx, rec, ref);
  RecordCache& c = ctx.records.cache;
  if (c.valid && c.complete && c.epoch == db.term_epoch(db_selector::bib)) {
    auto shared = std::make_shared<const dbrecord>(std::move(rec));
    c.by_ref.emplace(ref.id, shared);
    push_order(c, ref, std::move(shared));
  }
  if (!ctx.records.defer_commit) commit(ctx);
  return ref;
}

void commit_records(Context& ctx) { commit(ctx); }

void update_rec(Context& ctx, Ref ref) {
  if (!record_live(ctx, ref)) throw RunError(termdb::kErrInvalidRef, ref_text(ref));
  read_whole_marks(ctx);
  dbrecord rec = get_rec(ctx);
  store_engine(ctx).term_replace(db_selector::bib, ref, facts::to_binary(rec));
  add_dics(ctx, rec, ref);
  commit(ctx);
}

void delete_rec(Context& ctx, Ref ref) {
  if (!record_live(ctx, ref)) throw RunError(termdb::kErrInvalidRef, ref_text(ref));
  termdb::Engine& db = store_engine(ctx);
  read_whole_marks(ctx);
  unmark_rec(ctx, ref);
  if (db.chain_first(db_selector::bib, kRefnums)) drop_from_runs(ctx, ref);
  db.term_delete(db_selector::bib, ref);
  commit(ctx);
}

bool add_db(Context& ctx, ui::winhandle parent) {
  open_db(ctx);
  ctx.state.main.remove_all<state::edwin_flag>();
  ctx.state.main.add(state::edwin_flag{"rec"});
  if (ctx.records.windows && ctx.records.windows->dlg_add_Create(parent)) return true;
  close_db(ctx);
  return false;
}

const dbrecord* cached_record(Context& ctx, Ref ref) {
  const RecordCache& c = sync(ctx);
  auto it = c.by_ref.find(ref.id);
  return it == c.by_ref.end() ? nullptr : it->second.get();
}

bool record_live(Context& ctx, Ref ref) {
  // A record decoded in this epoch is still in "general".
  if (sync(ctx).by_ref.count(ref.id)) return true;
  try {
    return store_engine(ctx).ref_chain(db_selector::bib, ref) == kGeneral;
  } catch (const RunError& e) {
    if (e.code() == termdb::kErrInvalidRef) return false;
    throw;
  }
}

std::shared_ptr<const dbrecord> record_at(Context& ctx, Ref ref) {
  RecordCache& c = sync(ctx);
  auto it = c.by_ref.find(ref.id);
  if (it != c.by_ref.end()) return it->second;
  if (store_engine(ctx).ref_chain(db_selector::bib, ref) != kGeneral)
    throw RunError(termdb::kErrInvalidRef, ref_text(ref));
  if (ctx.records.streaming)
    return std::make_shared<const dbrecord>(read_record(ctx, store_engine(ctx).ref_term(db_selector::bib, ref)));
  return remember(ctx, c, ref, store_engine(ctx).ref_term(db_selector::bib, ref));
}

StreamingWalk::StreamingWalk(Context& ctx) : ctx_(ctx), was_(ctx.records.streaming), cache_kib_(0) {
  ctx.records.streaming = true;
  if (!ctx.db->is_open(db_selector::bib)) return;
  cache_kib_ = ctx.db->cache_kib(db_selector::bib);
  if (cache_kib_ > kStreamCacheKib) ctx.db->set_cache_kib(db_selector::bib, kStreamCacheKib);
}

StreamingWalk::~StreamingWalk() {
  ctx_.records.streaming = was_;
  if (cache_kib_ > kStreamCacheKib && ctx_.db->is_open(db_selector::bib)) {
    try {
      ctx_.db->set_cache_kib(db_selector::bib, cache_kib_);
    } catch (const RunError&) {
    }
  }
}

std::vector<Ref> record_refs(Context& ctx) {
  std::vector<Ref> refs;
  general_terms(ctx, [&](Ref ref, const std::string&) {
    refs.push_back(ref);
    return false;
  });
  return refs;
}

void stream_records(Context& ctx, const std::vector<Ref>& refs, FnRef<void(Ref, const dbrecord*)> each) {
  RecordCache& c = sync(ctx);
  auto visit = [&](Ref ref, const std::string* term) {
    auto it = c.by_ref.find(ref.id);
    if (it != c.by_ref.end()) return each(ref, it->second.get());
    const dbrecord rec = read_record(ctx, term ? *term : store_engine(ctx).ref_term(db_selector::bib, ref));
    each(ref, &rec);
  };
  std::size_t i = 0;
  // A pass along the chain costs one read a record; worth it for a long list.
  if (refs.size() >= 256)
    general_terms(ctx, [&](Ref ref, const std::string& term) {
      if (ref.id != refs[i].id) return false;
      visit(ref, &term);
      return ++i == refs.size();
    });
  for (; i < refs.size(); ++i) {
    if (!record_live(ctx, refs[i])) each(refs[i], nullptr);
    else visit(refs[i], nullptr);
  }
}

std::optional<Ref> next_record(Context& ctx, Ref ref) {
  RecordCache& c = sync(ctx);
  auto at = place_of(ctx, c, ref);
  if (!at) return store_engine(ctx).chain_next(db_selector::bib, ref);
  // At the prefix's end: the next stretch, twice the prefix (records may
  // have been appended to a complete one).
  if (*at + 1 >= c.order->size()) extend(ctx, c, c.order->size(), true);
  if (*at + 1 < c.order->size()) return (*c.order)[*at + 1].ref;
  if (c.complete) return std::nullopt;
  return store_engine(ctx).chain_next(db_selector::bib, ref);  // a term that is no record
}

const CachedRecord* next_cached(Context& ctx, Ref ref) {
  RecordCache& c = sync(ctx);
  auto at = place_of(ctx, c, ref);
  if (!at) return nullptr;
  if (*at + 1 >= c.order->size()) extend(ctx, c, c.order->size(), true);
  return *at + 1 < c.order->size() ? &(*c.order)[*at + 1] : nullptr;
}

const CachedRecord* prev_cached(Context& ctx, Ref ref) {
  RecordCache& c = sync(ctx);
  auto at = place_of(ctx, c, ref);
  return at && *at > 0 ? &(*c.order)[*at - 1] : nullptr;
}

std::optional<Ref> prev_record(Context& ctx, Ref ref) {
  RecordCache& c = sync(ctx);
  auto at = place_of(ctx, c, ref);
  if (!at) return store_engine(ctx).chain_prev(db_selector::bib, ref);
  if (*at == 0) return std::nullopt;
  return (*c.order)[*at - 1].ref;
}

bool for_each_record(Context& ctx, FnRef<bool(Ref, const dbrecord&)> each) {
  RecordCache& c = sync(ctx);
  // The rest of the chain, and records appended since it was complete.
  extend(ctx, c, static_cast<std::size_t>(-1));
  // The walk keeps the list alive; records added meanwhile are not visited.
  const auto list = c.order;
  const std::size_t n = list->size();
  for (std::size_t i = 0; i < n; ++i) {
    const CachedRecord& r = (*list)[i];
    const Ref ref = r.ref;
    const dbrecord* rec = r.rec.get();
    if (each(ref, *rec)) return true;
  }
  return false;
}

}  // namespace kq::records
