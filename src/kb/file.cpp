// The knowledge-base file: opening, creating and closing, the key walks and
// the two listings; helpers shared by the other files of the store.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "kb/internal.h"
#include "kb/kb_facts.h"
#include "lexicon/lexicon.h"
#include "lexicon/store.h"
#include "platform/facts/text_codec.h"
#include "platform/ui/ui.h"
#include "state/state.h"
#include "state/store_notes.h"

namespace kq::kb {

using detail::db;

// ---- helpers ----------------------------------------------------------------

namespace detail {

namespace {
template <std::size_t N>
bool named(const std::string& name, const char (&word)[N]) {
  return name.size() == N - 1 && std::memcmp(name.data(), word, N - 1) == 0;
}
static_assert(kTreeNames[0] == "preds" && kTreeNames[1] == "subjs" && kTreeNames[2] == "objs" &&
              kTreeNames[3] == "refs" && kTreeNames[4] == "chains" && kTreeNames[5] == "chainn");
// The place of a tree's name in kTreeNames; -1 for another name.
int tree_slot(const std::string& name) {
  switch (name.size()) {
    case 4: return named(name, "objs") ? 2 : named(name, "refs") ? 3 : -1;
    case 5: return named(name, "preds") ? 0 : named(name, "subjs") ? 1 : -1;
    case 6: return named(name, "chains") ? 4 : named(name, "chainn") ? 5 : -1;
    default: return -1;
  }
}

// The handles registered, found again only when ind_name has changed; the
// first fact of each name counts.
const TreeHandles& handles(const Context& ctx) {
  TreeHandles& h = ctx.kb.handles;
  const std::uint64_t v = ctx.kb.facts.version<ind_name>();
  if (h.version == v) return h;
  h = TreeHandles{};
  for (const ind_name& f : ctx.kb.facts.all<ind_name>()) {
    const int i = tree_slot(f.name);
    if (i < 0 || h.found & (1u << i)) continue;
    h.tree[i] = f.tree;
    h.found |= 1u << i;
  }
  h.version = v;
  return h;
}
}  // namespace

std::optional<Trees> trees(const Context& ctx) {
  const TreeHandles& h = handles(ctx);
  if (h.found != 0x3F) return std::nullopt;
  return Trees{h.tree[0], h.tree[1], h.tree[2], h.tree[3], h.tree[4], h.tree[5]};
}

std::optional<std::pair<btree_sel, btree_sel>> word_trees(const Context& ctx) {
  const TreeHandles& h = handles(ctx);
  if ((h.found & 3) != 3) return std::nullopt;
  return std::make_pair(h.tree[0], h.tree[1]);
}

bool indexing_on(const Context& ctx) { return ctx.state.screencfg.has<state::indexing_flag>(); }

namespace {
// The cache, emptied when what it holds may have changed.
EntryCache& cache(Context& ctx) {
  EntryCache& c = ctx.kb.cache;
  std::uint64_t epoch = db(ctx).term_epoch(db_selector::kb);
  if (c.epoch != epoch) {
    // Only the terms replaced or deleted since go, when the engine can tell.
    if (auto changed = db(ctx).terms_changed_since(db_selector::kb, c.epoch)) {
      for (Ref r : *changed) {
        c.entries.erase(r.id);
        c.dns.erase(r.id);
      }
    } else {
      c.entries.clear();
      c.dns.clear();
    }
    c.epoch = epoch;
  }
  return c;
}
}  // namespace

std::int32_t read_dn(Context& ctx, Ref ref) {
  EntryCache& c = cache(ctx);
  auto it = c.dns.find(ref.id);
  if (it != c.dns.end()) return it->second;
  std::int32_t n = facts::from_binary<dn>(db(ctx).ref_term(db_selector::kb, ref)).n;
  if (c.dns.size() >= EntryCache::kEntryCacheSize) c.dns.clear();
  c.dns.emplace(ref.id, n);
  return n;
}

std::shared_ptr<const kbentry> read_entry(Context& ctx, Ref ref) {
  EntryCache& c = cache(ctx);
  auto it = c.entries.find(ref.id);
  if (it != c.entries.end()) return it->second;
  const std::string term = db(ctx).ref_term(db_selector::kb, ref);
  std::shared_ptr<const kbentry> e;
  try {
    e = std::make_shared<const kbentry>(facts::from_binary<kbentry>(term));
  } catch (const RunError&) {
    // A stored entry that does not decode is damage of the file.
    db(ctx).note_damage(db_selector::kb);
    throw;
  }
  if (c.entries.size() >= EntryCache::kEntryCacheSize) c.entries.clear();
  c.entries.emplace(ref.id, e);
  return e;
}

std::optional<kbentry> try_read_entry(Context& ctx, Ref ref) {
  try {
    return *read_entry(ctx, ref);
  } catch (const RunError&) {
    return std::nullopt;
  }
}

std::optional<Ref> find_chain_name(Context& ctx, const Trees& t, std::string_view chain,
                                   std::string* key) {
  auto& e = db(ctx);
  ChainNameCache& c = ctx.kb.chain_name;
  const std::uint64_t epoch = e.term_epoch(db_selector::kb);
  const std::uint64_t version = e.bt_version(t.chainn);
  if (c.engine == &e && c.tree == t.chainn && c.epoch == epoch && c.version == version &&
      c.chain == chain) {
    if (key) *key = c.key;
    return c.ref;
  }
  for (std::uint32_t probe = 0;; ++probe) {
    std::string k = chain_key(chain, probe);
    auto r = e.key_search(t.chainn, k);
    if (key) *key = k;
    if (!r) return std::nullopt;
    // The key may belong to another name that met this one on it.
    if (facts::from_binary<std::string>(e.ref_term(db_selector::kb, *r)) == chain) {
      c = ChainNameCache{&e, t.chainn, epoch, version, std::string(chain), std::move(k), *r};
      return r;
    }
  }
}

Update::~Update() {
  if (done_) return;
  for (auto it = steps_.rbegin(); it != steps_.rend(); ++it) {
    try {
      if (it->bt == 0) {
        db(ctx_).term_delete(db_selector::kb, it->ref);
      } else {
        tree_delete(ctx_, it->bt, std::string_view(keys_).substr(it->at, it->len), it->ref);
      }
    } catch (const RunError&) {
      // A storage fault has rolled the whole transaction back already.
    }
  }
}

Ref Update::append(std::string_view chain, std::string_view term) {
  Ref r = db(ctx_).chain_insertz(db_selector::kb, chain, term);
  steps_.push_back({0, 0, 0, r});
  return r;
}

Ref Update::insert_after(Ref after, std::string_view term) {
  Ref r = db(ctx_).chain_insert_after(db_selector::kb, after, term);
  steps_.push_back({0, 0, 0, r});
  return r;
}

void Update::insert(btree_sel bt, std::string_view key, Ref ref) {
  tree_insert(ctx_, bt, key, ref);
  steps_.push_back({bt, static_cast<std::uint32_t>(keys_.size()),
                    static_cast<std::uint32_t>(key.size()), ref});
  keys_.append(key);
}

}  // namespace detail

std::optional<btree_sel> tree_handle(const Context& ctx, std::string_view name) {
  for (const ind_name& n : ctx.kb.facts.all<ind_name>())
    if (n.name == name) return n.tree;
  return std::nullopt;
}

// ---- opening and closing --------------------------------------------------------

namespace {

btree_sel create_tree(Context& ctx, db_selector sel, int i) {
  return db(ctx).bt_create(sel, kTreeNames[i], kTreeKeyLen[i], kTreeOrder, kTreeDuplicates[i]);
}

// The trees are kept in memory: searches read no table, and a commit
// writes the changes of all of them in one row (`chains` takes an entry
// with every insertion).
void keep_trees(Context& ctx, const btree_sel (&h)[6]) {
  for (btree_sel t : h) db(ctx).bt_keep_in_memory(t);
}

void register_trees(Context& ctx, const btree_sel (&handles)[6]) {
  ctx.kb.facts.remove_all<ind_name>();
  for (int i = 0; i < 6; ++i) ctx.kb.facts.add(ind_name{handles[i], std::string(kTreeNames[i])});
}

}  // namespace

void open_kb(Context& ctx, db_selector sel, const std::string& file, db_place place) {
  open_kb1(ctx, sel, file, place);
  lexicon::set_kb_name(ctx, lexicon::kb_name{sel, file, place});
}

namespace {
// A new knowledge-base file is made whole beside its place and linked to
// its name only if there is none (link fails on an existing name): two
// copies of the program starting together in a fresh folder never replace
// or half-read each other's file; the one that opens it first holds it.
void publish_new_file(Context& ctx, db_selector sel, const std::string& file) {
  const std::string tmp = file + ".new" + std::to_string(::getpid());
  auto remove_tmp = [&] {
    for (const char* end : {"", "-wal", "-shm"}) ::unlink((tmp + end).c_str());
  };
  db(ctx).db_create(sel, tmp, db_place::in_file);
  try {
    btree_sel h[6];
    for (int i = 0; i < 6; ++i) h[i] = create_tree(ctx, sel, i);
    keep_trees(ctx, h);
    db(ctx).db_flush(sel);
    for (btree_sel t : h) db(ctx).bt_close(t);
    db(ctx).db_close(sel);
  } catch (...) {
    db(ctx).db_close(sel);
    remove_tmp();
    throw;
  }
  int rc = ::link(tmp.c_str(), file.c_str());
  int err = rc == 0 ? 0 : errno;
  if (rc != 0 && (err == EPERM || err == EOPNOTSUPP)) {
    // A file system without links: renamed, as a file would be made.
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) {
      rc = ::rename(tmp.c_str(), file.c_str());
      err = rc == 0 ? 0 : errno;
    }
  }
  remove_tmp();
  if (rc != 0 && err != EEXIST)
    throw RunError(termdb::kErrStorage, std::string(std::strerror(err)) + ": " + file);
}
}  // namespace

void open_kb1(Context& ctx, db_selector sel, const std::string& file, db_place place) {
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) {
    if (place != db_place::in_file) {
      db(ctx).db_create(sel, file, place);
      create_trees(ctx, sel);
      return;
    }
    publish_new_file(ctx, sel, file);
  }
  static const state::StoreKind kind{"knowledge base",
                                     {std::begin(kTreeNames), std::end(kTreeNames)}, true, {}};
  state::open_store(db(ctx), ctx.ui, sel, file, place, kind);
  if (ctx.ui && db(ctx).made_new(sel))
    ctx.ui->write("\n" + state::made_new_note("knowledge base", file));
  btree_sel h[6];
  // A file whose first start was cut short lacks trees: they are made now.
  for (int i = 0; i < 6; ++i) {
    try {
      h[i] = db(ctx).bt_open(sel, kTreeNames[i]);
    } catch (const RunError& e) {
      if (e.code() != termdb::kErrNoTree) throw;
      h[i] = create_tree(ctx, sel, i);
    }
  }
  db(ctx).key_first(h[0]);
  db(ctx).key_first(h[1]);
  keep_trees(ctx, h);
  // Trees made now, or trees of an older file moved into memory form, are
  // stored before anything else is written.
  db(ctx).db_flush(sel);
  register_trees(ctx, h);
  detail::start_word_index(ctx);
}

void create_trees(Context& ctx, db_selector sel) {
  btree_sel h[6];
  for (int i = 0; i < 6; ++i) h[i] = create_tree(ctx, sel, i);
  // The file and its trees are stored before anything else is written.
  db(ctx).db_flush(sel);
  keep_trees(ctx, h);
  register_trees(ctx, h);
  detail::start_word_index(ctx);
}

void erase_kb(Context& ctx) {
  const lexicon::kb_name k = lexicon::get_kb_name(ctx);
  if (auto t = detail::trees(ctx))
    for (btree_sel bt : {t->preds, t->subjs, t->objs, t->refs, t->chains, t->chainn})
      db(ctx).bt_close(bt);
  ctx.kb.facts.remove_all<ind_name>();
  db(ctx).db_close(k.selector);
  db(ctx).db_delete(k.file_name, k.place);
  db(ctx).db_create(k.selector, k.file_name, k.place);
  // Nothing read from the old file may be taken for the new one.
  ctx.kb.cache.entries.clear();
  ctx.kb.cache.dns.clear();
  ctx.kb.facts.remove_all<curr_ref>();
  ctx.kb.facts.remove_all<bcktrck_ch_ptr>();
  ctx.kb.facts.remove_all<bcktrck_ch_ptr1>();
  create_trees(ctx, k.selector);
}

void save_kb(Context& ctx) {
  if (ctx.lexicon.kb_names.empty()) return;
  const lexicon::kb_name& k = ctx.lexicon.kb_names.front();
  if (k.place == db_place::in_file) return;
  db(ctx).db_copy(k.selector, k.file_name, db_place::in_file);
}

bool close_kb(Context& ctx) {
  db(ctx).db_flush(db_selector::kb);
  save_kb(ctx);
  auto t = detail::trees(ctx);
  if (!t) return false;
  for (btree_sel bt : {t->preds, t->subjs, t->objs, t->refs, t->chains, t->chainn})
    db(ctx).bt_close(bt);
  db(ctx).db_close(db_selector::kb);
  return true;
}

// ---- key walks --------------------------------------------------------------------

bool first_key(Context& ctx, btree_sel bt) {
  db(ctx).key_first(bt);
  return true;
}

bool all_keys(Context& ctx, btree_sel bt, FnRef<bool(const std::string& key, Ref ref)> each) {
  auto& e = db(ctx);
  if (!e.key_first(bt)) return false;
  termdb::Entry last = *e.key_current(bt);
  if (each(last.key, last.ref)) return true;
  for (;;) {
    auto cur = e.key_current(bt);
    bool found;
    if (cur && *cur == last) {
      found = e.key_next(bt).has_value();
    } else if (e.key_search(bt, last.key, last.ref)) {
      // A nested walk moved the cursor: back to where this walk stood.
      found = e.key_next(bt).has_value();
    } else {
      // Its entry is gone: the cursor stands on the one that followed it.
      found = e.key_current(bt).has_value();
    }
    if (!found) {
      e.key_prev(bt);  // rest on the last key
      return false;
    }
    last = *e.key_current(bt);
    if (each(last.key, last.ref)) return true;
  }
}

void insert_key(Context& ctx, btree_sel bt, std::string_view key, Ref ref) {
  if (!db(ctx).key_search(bt, key)) detail::tree_insert(ctx, bt, key, ref);
}

std::optional<Ref> get_curr_ref(const Context& ctx) {
  auto f = ctx.kb.facts.first<curr_ref>();
  if (!f) return std::nullopt;
  return f->ref;
}

// ---- listings -----------------------------------------------------------------------

void list_keys(Context& ctx, btree_sel bt) {
  termdb::BtStats s = db(ctx).bt_statistics(bt);
  std::string out = "\nNoOfKeys" + std::to_string(s.no_of_keys) + "NoOfPages" +
                    std::to_string(s.no_of_pages) + "Depth" + std::to_string(s.depth) + "KeyLen" +
                    std::to_string(s.key_len) + "Order" + std::to_string(s.order) + "PageSize" +
                    std::to_string(s.page_size);
  all_keys(ctx, bt, [&](const std::string& key, Ref) {
    out += "\n*" + key + "*";
    return false;
  });
  ctx.ui->write(out);
}

void list_terms(Context& ctx, std::string_view chain) {
  std::string out;
  db(ctx).chain_terms(db_selector::kb, chain, [&](Ref ref, const std::string& data) {
    out += "\n";
    // The store's own chains hold their own kinds of term.
    if (chain == kDuplicateNumbers) {
      facts::write_term(out, facts::from_binary<dn>(data));
    } else if (chain == kChains) {
      facts::write_term(out, facts::from_binary<std::string>(data));
    } else {
      facts::write_term(out, facts::from_binary<kbentry>(data));
    }
    out += ref_text(ref);
    return false;
  });
  ctx.ui->write(out);
}

}  // namespace kq::kb
