// The candidate search: the full scan of the chains, and the indexed search
// by the words of a goal with its word runs on the index stack.
//
// A word run filtered by the goal's subject or object nouns is planned when
// that pays: the entries indexed under the nouns (refs keys) are far fewer
// than the run, so the run's entries among them are found through their own
// refs keys and dn terms and visited in the run's order (ascending duplicate
// number), instead of stepping through the whole run and filtering each. The
// candidates, their order, the run's record and the cursor at each candidate
// are those of the plain walk; when the run's tree or refs changes under the
// run (a callback stores or deletes), the run goes on as the plain walk from
// the candidate it gave last.
//
// Unification matches a stored word with a goal word through the semantic
// lexicon (is_a), so the runs and the filters take, beside each word of the
// goal, the words that is_a leads to it; the candidates stay a superset of
// what the full scan would match.
#include <algorithm>
#include <charconv>
#include <cstring>
#include <unordered_map>

#include "kb/internal.h"
#include "kb/kb_facts.h"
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
    kbentry e;
    try {
      e = facts::from_binary<kbentry>(data);
    } catch (const RunError&) {
      db(ctx).note_damage(db_selector::kb);  // a stored entry that does not decode
      throw;
    }
    auto* c = e.get_if<terms::kbentry_c>();
    return c && each(c->head, c->body, ref);
  });
}

// word_key(field, n) in a buffer of its own, for searching.
class WordKey {
 public:
  WordKey(std::string_view field, std::int32_t n) {
    field = field.substr(0, 32);  // the trees keep 25 bytes of a key
    std::memcpy(b_, field.data(), field.size());
    char num[16];
    std::size_t len = static_cast<std::size_t>(std::to_chars(num, num + sizeof num, n).ptr - num);
    std::size_t pad = len < 10 ? 10 - len : 0;
    std::memset(b_ + field.size(), ' ', pad);
    std::memcpy(b_ + field.size() + pad, num, len);
    n_ = field.size() + pad + len;
  }
  operator std::string_view() const { return {b_, n_}; }

 private:
  char b_[48];
  std::size_t n_;
};

// word_field(word) in a buffer of its own.
class WordField {
 public:
  explicit WordField(std::string_view word) {
    word = word.substr(0, 15);
    std::memset(b_, ' ', 15 - word.size());
    std::memcpy(b_ + 15 - word.size(), word.data(), word.size());
  }
  operator std::string_view() const { return {b_, 15}; }

 private:
  char b_[15];
};

// ref_key(field, r) in a buffer of its own, for searching.
class RefKey {
 public:
  RefKey(std::string_view field, Ref r) {
    field = field.substr(0, 32);  // the trees keep 25 bytes of a key
    std::memcpy(b_, field.data(), field.size());
    char text[10];
    std::size_t len = 0;
    std::uint32_t v = r.id;
    do {
      text[9 - len++] = "0123456789ABCDEF"[v & 15];
      v >>= 4;
    } while (v);
    text[9 - len++] = '~';
    std::memset(b_ + field.size(), ' ', 10 - len);
    std::memcpy(b_ + field.size() + 10 - len, text + 10 - len, len);
    n_ = field.size() + 10;
  }
  operator std::string_view() const { return {b_, n_}; }

 private:
  char b_[48];
  std::size_t n_;
};

bool same_word(std::string_view key, std::string_view field) {
  return key.size() >= 15 && key.substr(0, 15) == field;
}

}  // namespace

// The places the searches for the ends of word runs led to, by tree, word
// field and end; a place leads back only while the tree stands, so a stale
// one is only searched again.
struct RunPlaces {
  struct Key {
    std::uint64_t head, tail;  // bytes 0-7 and 7-14 of the field
    btree_sel bt;
    bool last;  // the run's last entry, else the search for its first
    bool operator==(const Key&) const = default;
  };
  struct Hash {
    std::size_t operator()(const Key& k) const noexcept {
      std::uint64_t h = (k.head * 0x9E3779B97F4A7C15ull) ^ (k.tail + k.bt * 2 + k.last);
      return static_cast<std::size_t>(h ^ (h >> 29));
    }
  };
  static constexpr std::size_t kMax = 1 << 12;
  std::unordered_map<Key, termdb::KeyPlace, Hash> places;

  static std::optional<Key> key_of(btree_sel bt, std::string_view field, bool last) {
    if (field.size() != 15) return std::nullopt;
    Key k{0, 0, bt, last};
    std::memcpy(&k.head, field.data(), 8);
    std::memcpy(&k.tail, field.data() + 7, 8);
    return k;
  }
};

namespace {

// Puts the cursor where `seek` puts it, going back without a search to where
// it led before while the tree stands.
void seek_memo(Context& ctx, btree_sel bt, std::string_view field, bool last,
               FnRef<void()> seek) {
  auto& e = db(ctx);
  auto key = RunPlaces::key_of(bt, field, last);
  auto& memo = ctx.kb.run_places;
  if (key && memo) {
    auto it = memo->places.find(*key);
    if (it != memo->places.end() && e.key_to(bt, it->second)) return;
  }
  seek();
  if (!key) return;
  auto at = e.key_place(bt);
  if (!at) return;
  if (!memo) memo = std::make_shared<RunPlaces>();
  if (memo->places.size() >= RunPlaces::kMax) memo->places.clear();
  memo->places.insert_or_assign(*key, *at);
}

// The cursor on the first entry >= the word's key with duplicate number 0,
// as that search puts it.
void seek_run(Context& ctx, btree_sel bt, std::string_view field) {
  seek_memo(ctx, bt, field, false, [&] { db(ctx).key_search(bt, WordKey(field, 0)); });
}

// Puts the cursor on the last entry of the word's run and gives its
// duplicate number (0, the cursor elsewhere, when the word has none).
std::int32_t to_run_end(Context& ctx, btree_sel bt, std::string_view field) {
  auto& e = db(ctx);
  seek_memo(ctx, bt, field, true, [&] {
    if (!e.key_search(bt, WordKey(field, kMaxDuplicate))) e.key_prev(bt);
  });
  const termdb::Entry* cur = e.key_at(bt);
  if (!cur || !same_word(cur->key, field)) return 0;
  std::string_view tail = std::string_view(cur->key).substr(15);
  std::int32_t n = 0;
  for (char c : tail)
    if (c >= '0' && c <= '9') n = n * 10 + (c - '0');
  return n;
}

// The entries with a refs key for the word field (indexed under the word in
// some role), appended to `out`; false when there are more than `cap`.
bool entries_under(Context& ctx, btree_sel refs, std::string_view field, std::size_t cap,
                   std::vector<std::uint32_t>& out) {
  auto& e = db(ctx);
  // The bare field sorts before every 25-byte key that starts with it.
  e.key_search(refs, field);
  for (auto cur = e.key_current(refs); cur && same_word(cur->key, field);
       cur = e.key_next(refs) ? e.key_current(refs) : std::nullopt) {
    std::string_view text = std::string_view(cur->key).substr(15);
    text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
    if (auto r = text_ref(text)) out.push_back(r->id);
    if (out.size() > cap) return false;
  }
  return true;
}

using detail::Planned;

// The tree's topmost search record: the record of the run on top.
ind_stack* run_record(Context& ctx, btree_sel bt) {
  for (auto& r : ctx.kb.indstack.records)
    if (r.db == db_selector::kb && r.bt == bt && !r.key.empty()) return &r;
  return nullptr;
}

// One step of a word run: the next entry of the word, or nothing at its end
// (the cursor then rests on the run's last entry). `at` receives the place
// of the entry given.
std::optional<Ref> try_next(Context& ctx, btree_sel bt, std::string_view field,
                            std::optional<termdb::KeyPlace>& at) {
  auto& e = db(ctx);
  ind_stack* rec = run_record(ctx, bt);
  bool take_current = rec && rec->del_first;
  if (!take_current) e.key_next(bt);
  const termdb::Entry* cur = e.key_at(bt);
  if (cur && std::string_view(cur->key).substr(0, 15) == field) {
    if (rec) {
      rec->key.assign(cur->key);
      rec->ref = cur->ref;
      rec->state = kCurrent;
      rec->del_first = 0;
    }
    at = e.key_place(bt);
    return cur->ref;
  }
  if (rec) rec->del_first = 0;
  e.key_prev(bt);
  return std::nullopt;
}

// The first entry of a word run, with its place.
struct RunStart {
  termdb::Entry entry;
  std::optional<termdb::KeyPlace> at;
};

// The start of a word run: the tree's previous run pushed, the cursor on the
// word's first entry and the run's record on the stack; nullopt (no record)
// when the word has no entry.
std::optional<RunStart> start_run(Context& ctx, btree_sel bt, std::string_view field) {
  auto& e = db(ctx);
  push_ind_stack(ctx, bt);
  // No key carries 0: the search stands on the word's first key, if any.
  seek_run(ctx, bt, field);
  const termdb::Entry* cur = e.key_at(bt);
  if (!cur || !same_word(cur->key, field)) return std::nullopt;
  ctx.kb.indstack.records.push_front(db_selector::kb, bt, cur->key, cur->ref, kCurrent,
                                     get_ind_stack_level(ctx), 0);
  return RunStart{*cur, e.key_place(bt)};
}

// The rest of a plain word run, from the entry its record stands on (whose
// place is `at`, when known).
bool walk_on(Context& ctx, btree_sel bt, std::string_view field, bool restored,
             std::optional<termdb::KeyPlace> at, FnRef<bool(Ref)> each) {
  for (;;) {
    if (!restored) detail::restore_prev_key(ctx, bt, at ? &*at : nullptr);
    restored = false;
    at.reset();
    auto r = try_next(ctx, bt, field, at);
    if (!r) break;
    if (each(*r)) return true;
  }
  detail::drop_run_record(ctx, bt);
  return false;
}

// The words of the semantic lexicon from which is_a reaches `word`. The
// unification matches a stored word with a goal word through is_a, so a
// clause indexed under one of them may match; none for "@". Table order,
// each once.
std::vector<std::string> kinds_of(const Context& ctx, const std::string& word) {
  std::vector<std::string> out;
  if (word == kAt) return out;
  const parser::Relations& rel = *ctx.kb.relations;
  rel.each_word_reaching(word, [&](const std::string& s) {
    out.push_back(s);
    return false;
  });
  return out;
}

// The goal's subject and object nouns, each followed by its kinds: the
// filter words.
IndexWords with_kinds(const Context& ctx, const IndexWords& g) {
  IndexWords w;
  auto add = [&](const std::vector<std::string>& from, std::vector<std::string>& to) {
    for (const std::string& x : from) {
      to.push_back(x);
      for (std::string& k : kinds_of(ctx, x)) to.push_back(std::move(k));
    }
  };
  add(g.subjs, w.subjs);
  add(g.objs, w.objs);
  return w;
}

std::vector<std::string> fields_of(const std::vector<std::string>& words) {
  std::vector<std::string> out;
  out.reserve(words.size());
  for (const std::string& x : words) out.push_back(word_field(x));
  return out;
}

struct Search {
  Context& ctx;
  detail::Trees t;
  const IndexWords& g;  // the goal's own words: the runs
  const IndexWords& w;  // with their kinds: the filters
  const NameNarrowing* names;
  ClauseFn each;
  // The word fields of the filter words, made when first needed.
  std::vector<std::string> subj_fields{}, obj_fields{};
  bool at_run_end = false;  // the last plan left the cursor at its run's end
  bool cursor_moved = false;  // the last plan moved the tree's cursor

  // The subject and object filters: the candidate was indexed under one of
  // the nouns (or "@") in some role, as refs records.
  bool indexed_under(const std::vector<std::string>& nouns, std::vector<std::string>& fields,
                     Ref ref) {
    if (fields.size() != nouns.size()) fields = fields_of(nouns);
    for (std::size_t i = 0; i < nouns.size(); ++i) {
      if (nouns[i] == kAt) return true;
      if (db(ctx).key_search(t.refs, RefKey(fields[i], ref))) return true;
    }
    // Indexed under "@" passes whatever the noun.
    static const std::string at_field = word_field(kAt);
    return db(ctx).key_search(t.refs, RefKey(at_field, ref)).has_value();
  }

  // The subject and object filters, but the one in `known` (which the
  // candidate is known to pass).
  bool passes(Ref ref, bool from_preds, const std::vector<std::string>* known = nullptr) {
    if (from_preds && !w.subjs.empty() && known != &w.subjs &&
        !indexed_under(w.subjs, subj_fields, ref))
      return false;
    return w.objs.empty() || known == &w.objs || indexed_under(w.objs, obj_fields, ref);
  }

  // A clause is a solution; a statement is passed over.
  bool deliver(Ref ref) {
    std::shared_ptr<const kbentry> e = detail::read_entry(ctx, ref);
    auto* c = e->get_if<terms::kbentry_c>();
    return c && each(c->head, c->body, ref);
  }

  bool candidate(Ref ref, bool from_preds) { return passes(ref, from_preds) && deliver(ref); }

  // From the entry (from, from_ref) under the cursor one step to the entry
  // (to, ref), when that is the next one; false else (the cursor anywhere).
  bool step_onto(btree_sel bt, std::string_view from, Ref from_ref, std::string_view to, Ref ref) {
    auto& e = db(ctx);
    const termdb::Entry* cur = e.key_at(bt);
    if (!cur || cur->ref != from_ref || cur->key != from || !e.key_next(bt)) return false;
    cur = e.key_at(bt);
    return cur && cur->ref == ref && cur->key == to;
  }

  // The cursor back on an entry it stood on at `at`.
  void back_on(btree_sel bt, const termdb::Entry& entry,
               const std::optional<termdb::KeyPlace>& at) {
    auto& e = db(ctx);
    const termdb::Entry* cur = at ? e.key_to(bt, *at) : nullptr;
    if (!cur || cur->ref != entry.ref || cur->key != entry.key)
      e.key_search(bt, entry.key, entry.ref);
  }

  bool run(btree_sel bt, std::string_view word, bool from_preds) {
    auto walk_each = [&](Ref r) { return candidate(r, from_preds); };
    const WordField field(word);
    auto first = start_run(ctx, bt, field);
    if (!first) return false;
    auto plan = plan_run(bt, field, from_preds);
    if (!plan) {
      // Back on the run's first entry, unless the cursor still stands there.
      if (cursor_moved) back_on(bt, first->entry, first->at);
      if (walk_each(first->entry.ref)) return true;
      return walk_on(ctx, bt, field, false, first->at, walk_each);
    }
    return planned(bt, field, *plan, walk_each);
  }

  // The run's entries that pass the filters, in run order, when the nouns
  // of a filter have fewer entries than the run; else nullopt. May move
  // the tree's cursor.
  std::optional<std::vector<Planned>> plan_run(btree_sel bt, std::string_view field,
                                               bool from_preds) {
    auto& e = db(ctx);
    at_run_end = false;
    cursor_moved = false;
    std::vector<const std::vector<std::string>*> filters;
    auto selective = [](const std::vector<std::string>& nouns) {
      return !nouns.empty() && std::find(nouns.begin(), nouns.end(), kAt) == nouns.end();
    };
    if (from_preds && selective(w.subjs)) filters.push_back(&w.subjs);
    if (selective(w.objs)) filters.push_back(&w.objs);
    if (filters.empty() && !names) return std::nullopt;
    cursor_moved = true;
    // The highest duplicate number bounds the run's length.
    std::size_t cap = static_cast<std::size_t>(to_run_end(ctx, bt, field));
    if (cap < 4) return std::nullopt;
    if (auto plan = detail::indexed_plan(ctx, t, bt, field, filters, names)) {
      // Read from memory: the cursor still stands at the run's end.
      at_run_end = true;
      return plan;
    }
    if (filters.empty()) return std::nullopt;
    std::optional<std::vector<std::uint32_t>> best;
    const std::vector<std::string>* best_nouns = nullptr;
    for (const auto* nouns : filters) {
      std::vector<std::uint32_t> under;
      bool ok = entries_under(ctx, t.refs, word_field(kAt), cap, under);
      for (std::size_t i = 0; ok && i < nouns->size(); ++i)
        ok = entries_under(ctx, t.refs, word_field((*nouns)[i]), cap, under);
      if (ok && (!best || under.size() < best->size())) {
        best = std::move(under);
        best_nouns = nouns;
      }
    }
    if (!best) return std::nullopt;
    std::sort(best->begin(), best->end());
    best->erase(std::unique(best->begin(), best->end()), best->end());
    std::vector<Planned> plan;
    for (std::uint32_t id : *best) {
      Ref r{id};
      // Each refs key of the word and entry leads to a dn term; the ones of
      // this tree's keys are the entry's places in the run.
      const RefKey rk(field, r);
      std::vector<Ref> dns;
      for (auto d = e.key_search(t.refs, rk); d;) {
        dns.push_back(*d);
        const termdb::Entry* cur = e.key_next(t.refs) ? e.key_at(t.refs) : nullptr;
        d = cur && cur->key == std::string_view(rk) ? std::optional<Ref>(cur->ref) : std::nullopt;
      }
      if (dns.empty() || !passes(r, from_preds, best_nouns)) continue;
      for (Ref d : dns) {
        std::int32_t n = detail::read_dn(ctx, d);
        if (e.key_search(bt, WordKey(field, n), r)) plan.push_back({n, r});
      }
    }
    std::sort(plan.begin(), plan.end(), [](const Planned& a, const Planned& b) { return a.n < b.n; });
    plan.erase(std::unique(plan.begin(), plan.end(),
                           [](const Planned& a, const Planned& b) { return a.n == b.n; }),
               plan.end());
    return plan;
  }

  // A planned run: each candidate with the cursor and the run's record on
  // it, as the walk has them; the walk itself once the tree or refs change.
  bool planned(btree_sel bt, std::string_view field, const std::vector<Planned>& plan,
               FnRef<bool(Ref)> walk_each) {
    auto& e = db(ctx);
    const std::uint64_t tree_v = e.bt_version(bt), refs_v = e.bt_version(t.refs);
    // A plan narrowed by names stands while no stored term changes either.
    const std::uint64_t terms_v = names ? e.term_epoch(db_selector::kb) : 0;
    auto changed = [&] {
      return e.bt_version(bt) != tree_v || e.bt_version(t.refs) != refs_v ||
             (names && e.term_epoch(db_selector::kb) != terms_v);
    };
    bool started = false;
    std::optional<termdb::KeyPlace> at;
    const Planned* last = nullptr;
    for (const Planned& p : plan) {
      if (started) {
        detail::restore_prev_key(ctx, bt, at ? &*at : nullptr);
        if (changed()) return walk_on(ctx, bt, field, true, std::nullopt, walk_each);
      }
      started = true;
      WordKey key(field, p.n);
      // The entry after the last one given is reached by a step.
      if (!(last && last->n + 1 == p.n &&
            step_onto(bt, WordKey(field, last->n), last->ref, key, p.ref)))
        e.key_search(bt, key, p.ref);
      last = &p;
      at = e.key_place(bt);
      if (ind_stack* rec = run_record(ctx, bt)) {
        rec->key.assign(std::string_view(key));
        rec->ref = p.ref;
        rec->state = kCurrent;
        rec->del_first = 0;
      }
      if (deliver(p.ref)) return true;
    }
    if (started) {
      detail::restore_prev_key(ctx, bt, at ? &*at : nullptr);
      if (changed()) return walk_on(ctx, bt, field, true, std::nullopt, walk_each);
    }
    if (started || !at_run_end) to_run_end(ctx, bt, field);
    detail::drop_run_record(ctx, bt);
    return false;
  }

  bool all_subjects() {
    return all_keys(ctx, t.subjs, [&](const std::string&, Ref r) { return candidate(r, false); });
  }

  // The runs of the word's kinds, after the word's own run.
  bool kind_runs(btree_sel bt, const std::string& word, bool from_preds) {
    for (const std::string& k : kinds_of(ctx, word))
      if (run(bt, k, from_preds)) return true;
    return false;
  }

  bool subjects() {
    if (g.subjs.empty()) return all_subjects();
    for (const std::string& n : g.subjs) {
      if (n == kAt) {
        if (all_subjects()) return true;
      } else if (run(t.subjs, n, false) || kind_runs(t.subjs, n, false) ||
                 run(t.subjs, kAt, false)) {
        return true;
      }
    }
    return false;
  }

  bool predicates() {
    if (g.preds.empty()) return subjects();
    for (const std::string& p : g.preds) {
      if (p == kAt) {
        if (subjects()) return true;
      } else if (run(t.preds, p, true) || kind_runs(t.preds, p, true) ||
                 run(t.preds, kAt, true)) {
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
  return ind_clause_words(ctx, index_words(goal), nullptr, each);
}

bool ind_clause_words(Context& ctx, const IndexWords& g, ClauseFn each) {
  return ind_clause_words(ctx, g, nullptr, each);
}

bool ind_clause_words(Context& ctx, const IndexWords& g, const NameNarrowing* names,
                      ClauseFn each) {
  if (!detail::indexing_on(ctx)) return clause(ctx, each);
  pump(ctx);
  auto t = detail::trees(ctx);
  if (!t) return false;
  IndexWords w = with_kinds(ctx, g);
  if (names && (names->names.empty() || !names->relations)) names = nullptr;
  Search s{ctx, *t, g, w, names, each};
  return s.predicates();
}

bool key_search_dupl(Context& ctx, btree_sel bt, std::string_view word, FnRef<bool(Ref)> each) {
  const WordField field(word);
  auto first = start_run(ctx, bt, field);
  if (!first) return false;
  if (each(first->entry.ref)) return true;
  return walk_on(ctx, bt, field, false, first->at, each);
}

}  // namespace kq::kb
