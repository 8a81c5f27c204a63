#include "lexicon/lexicon.h"
#include "lexicon/store.h"

#include "lexicon/pair.h"
#include "platform/text/run_error.h"

#include <exception>

#include "platform/facts/binary_codec.h"
#include "platform/termdb/engine.h"
#include "state/record_services.h"
#include "state/main_facts.h"
#include "state/registry.h"
#include "state/state.h"

namespace kq::lexicon {

void DicMemo::clear() {
  ndic.clear();
  andic1.clear();
  andic2.clear();
  parts.clear();
  anoms.clear();
  scanned.clear();
}

namespace {

termdb::Engine& engine(Context& ctx) { return *ctx.db; }

std::string get_program_folder(const Context& ctx) { return state::get_exe_dir(ctx.state); }

// Registers the open trees under their names, in the order ndic, andic1,
// andic2, and keeps their key lengths beside the registration.
void register_trees(Context& ctx, const DicTrees& t) {
  state::put_bt_sel(ctx.state.main, kNdic, t.ndic);
  state::put_bt_sel(ctx.state.main, kAndic1, t.andic1);
  state::put_bt_sel(ctx.state.main, kAndic2, t.andic2);
  ctx.lexicon.trees = t;
  ctx.lexicon.memo.clear();
}

// Closing the trees also takes their registration back, so that no closed
// handle stays behind to be used.
void unregister_trees(Context& ctx) {
  for (const char* name : {kNdic, kAndic1, kAndic2})
    state::remove_bt_sel(ctx.state.main, db_selector::tdba, name);
  ctx.lexicon.trees.reset();
  ctx.lexicon.memo.clear();
}

DicTrees open_trees(Context& ctx) {
  termdb::Engine& db = engine(ctx);
  DicTrees t;
  t.ndic = db.bt_open(db_selector::tdba, kNdic);
  t.andic1 = db.bt_open(db_selector::tdba, kAndic1);
  t.andic2 = db.bt_open(db_selector::tdba, kAndic2);
  t.ndic_key_len = db.bt_statistics(t.ndic).key_len;
  t.andic1_key_len = db.bt_statistics(t.andic1).key_len;
  t.andic2_key_len = db.bt_statistics(t.andic2).key_len;
  return t;
}

void close_trees(Context& ctx, const DicTrees& t) {
  termdb::Engine& db = engine(ctx);
  db.bt_close(t.ndic);
  db.bt_close(t.andic1);
  db.bt_close(t.andic2);
}

// Opens `file` read-only and shared (other copies of the program read it
// too; the program only reads it), copies it into the memory database
// `mem_name` and opens that copy under `sel`.
void copy_into_memory(Context& ctx, db_selector sel, const std::string& file,
                      const std::string& mem_name, const state::StoreKind& kind) {
  termdb::Engine& db = engine(ctx);
  state::open_store_read_only(db, ctx.ui, sel, file, kind);
  try {
    db.db_copy(sel, mem_name, db_place::in_memory);
  } catch (...) {
    db.db_close(sel);
    throw;
  }
  db.db_close(sel);
  db.db_open(sel, mem_name, db_place::in_memory);
}

const std::vector<Ref> kNoRefs;

// The refs of every entry of `tree` whose stored key equals `key` cut to
// the tree's key length, in index order. A search that finds the key lands
// on its first entry (equal keys are in ascending ref order).
std::vector<Ref> key_refs(termdb::Engine& db, btree_sel tree, std::uint32_t key_len,
                          std::string_view key) {
  const std::string_view cut = termdb::cut_key(key, key_len);
  std::vector<Ref> refs;
  auto first = db.key_search(tree, key);
  if (!first) return refs;
  refs.push_back(*first);
  while (db.key_next(tree)) {
    auto e = db.key_current(tree);
    if (!e || e->key != cut) break;
    refs.push_back(e->ref);
  }
  return refs;
}

// Keys found absent (most candidate bases of a word form) are kept too, as
// empty entries, while the memo of the tree holds fewer than this many keys;
// found keys are always kept (they are bounded by the dictionary).
constexpr std::size_t kMaxMemoKeys = 1 << 16;

const std::vector<Ref>& memo_refs(Context& ctx, std::unordered_map<std::string, std::vector<Ref>>& m,
                                  btree_sel tree, std::uint32_t key_len, std::string_view key) {
  std::string k(key);
  auto it = m.find(k);
  if (it != m.end()) return it->second;
  std::vector<Ref> refs = key_refs(engine(ctx), tree, key_len, key);
  if (refs.empty() && m.size() >= kMaxMemoKeys) return kNoRefs;
  return m.emplace(std::move(k), std::move(refs)).first->second;
}

}  // namespace

bool in_ram(db_place place) { return place != db_place::in_file; }

void load_alphabet(Context& ctx, const std::string& path) {
  Lexicon& lx = ctx.lexicon;
  alphab_facts loaded;
  std::exception_ptr fault;
  try {
    facts::consult_fact_file(loaded, path);
  } catch (...) {
    // The facts of the lines before the error stay, and are in use.
    fault = std::current_exception();
  }
  loaded.for_each([&](const auto& f) { lx.alphab.add(f); });
  lx.alphabet.clear();
  lx.memo.clear();  // forms depend on the letters
  lx.alphab.for_each([&](const auto& f) {
    if constexpr (std::is_same_v<std::decay_t<decltype(f)>, consonant>)
      lx.alphabet.add_consonant(f.letter);
    else
      lx.alphabet.add_vowel(f.letter);
  });
  if (fault) std::rethrow_exception(fault);
}

bool consonant_letter(const Context& ctx, char c) { return ctx.lexicon.alphabet.consonant(c); }
bool vowel_letter(const Context& ctx, char c) { return ctx.lexicon.alphabet.vowel(c); }

dic_dir get_dic_dir(const Context& ctx) {
  if (ctx.lexicon.dic_dirs.empty()) return dic_dir{"", db_place::in_memory};
  return ctx.lexicon.dic_dirs.front();
}

kb_name get_kb_name(const Context& ctx) {
  if (ctx.lexicon.kb_names.empty()) return kb_name{db_selector::kb, "inf.kbo", db_place::in_file};
  return ctx.lexicon.kb_names.front();
}

std::string get_work_dir(const Context& ctx) {
  auto w = ctx.state.main.first<state::work_dir>();
  return w ? w->value : std::string();
}

void set_dic_dir(Context& ctx, dic_dir d) { ctx.lexicon.dic_dirs = {std::move(d)}; }
void set_kb_name(Context& ctx, kb_name k) { ctx.lexicon.kb_names = {std::move(k)}; }

const state::StoreKind& parts_kind() {
  static const state::StoreKind kind{"dictionary parts file", {}, false, {kPartsChain}};
  return kind;
}

const state::StoreKind& forms_kind() {
  static const state::StoreKind kind{
      "dictionary forms file", {kNdic, kAndic1, kAndic2}, false, {kAnomsChain}};
  return kind;
}

void begin_dic(Context& ctx) {
  const std::string folder = get_program_folder(ctx);
  // A letter-class file that does not read keeps what was read before the
  // fault; the start says so (alphabet_fault) and goes on.
  ctx.lexicon.alphabet_fault.reset();
  try {
    load_alphabet(ctx, kAlphabetFile);
  } catch (const RunError& e) {
    ctx.lexicon.alphabet_fault = e;
  }
  const std::string set_aside = settle_pair(folder + kPartsFile, folder + kFormsFile);
  if (!set_aside.empty() && ctx.ui) ctx.ui->write("\n" + set_aside);
  copy_into_memory(ctx, db_selector::cdba, folder + kPartsFile, kPartsFile, parts_kind());
  ctx.lexicon.startup_copies = true;
  copy_into_memory(ctx, db_selector::tdba, folder + kFormsFile, kFormsFile, forms_kind());
  register_trees(ctx, open_trees(ctx));
  ctx.lexicon.dic_dirs.push_back(dic_dir{folder, db_place::in_file});
  ctx.lexicon.source_parts = folder + kPartsFile;
  ctx.lexicon.source_forms = folder + kFormsFile;
  ctx.lexicon.words_added = false;
}

bool end_dic(Context& ctx) {
  auto t = dic_trees(ctx);
  if (!t) return false;
  termdb::Engine& db = engine(ctx);
  close_trees(ctx, *t);
  db.db_close(db_selector::cdba);
  db.db_close(db_selector::tdba);
  db.db_delete(kPartsFile, db_place::in_memory);
  db.db_delete(kFormsFile, db_place::in_memory);
  ctx.lexicon.alphab.clear();
  ctx.lexicon.alphabet.clear();
  unregister_trees(ctx);
  ctx.lexicon.startup_copies = false;
  return true;
}

void open_dic(Context& ctx) {
  dic_dir d = get_dic_dir(ctx);
  open_dic_pair(ctx, d.folder + kPartsFile, d.folder + kFormsFile, d.place);
}

void open_dic_pair(Context& ctx, const std::string& parts_file, const std::string& forms_file,
                   db_place place) {
  termdb::Engine& db = engine(ctx);
  db.db_open(db_selector::cdba, parts_file, place);
  db.db_open(db_selector::tdba, forms_file, place);
  register_trees(ctx, open_trees(ctx));
}

bool close_dic(Context& ctx) {
  auto t = dic_trees(ctx);
  if (!t) return false;
  termdb::Engine& db = engine(ctx);
  dic_dir d = get_dic_dir(ctx);
  close_trees(ctx, *t);
  db.db_close(db_selector::cdba);
  db.db_close(db_selector::tdba);
  unregister_trees(ctx);
  delete_dic(ctx, d.place);
  // The start-up copies are recorded as the program folder's files; free
  // them as well, or no other pair could be copied into memory.
  if (ctx.lexicon.startup_copies) delete_dic(ctx, db_place::in_memory);
  ctx.lexicon.startup_copies = false;
  return true;
}

void delete_dic(Context& ctx, db_place place) {
  if (!in_ram(place)) return;
  engine(ctx).db_delete(kPartsFile, place);
  engine(ctx).db_delete(kFormsFile, place);
}

bool allkeys_dupl(termdb::Engine& db, btree_sel tree, std::string_view key,
                  FnRef<bool(Ref)> each) {
  for (Ref r : key_refs(db, tree, db.bt_statistics(tree).key_len, key))
    if (each(r)) return true;
  return false;
}

void dic_changed(Context& ctx) { ctx.lexicon.memo.clear(); }

std::optional<DicTrees> dic_trees(Context& ctx) {
  auto nd = state::get_bt_sel(ctx.state.main, kNdic);
  auto a1 = state::get_bt_sel(ctx.state.main, kAndic1);
  auto a2 = state::get_bt_sel(ctx.state.main, kAndic2);
  auto& cached = ctx.lexicon.trees;
  if (!nd || !a1 || !a2) {
    if (cached) cached.reset(), ctx.lexicon.memo.clear();
    return std::nullopt;
  }
  if (!cached || cached->ndic != *nd || cached->andic1 != *a1 || cached->andic2 != *a2) {
    // Registered by someone else: read the key lengths, forget the memo.
    termdb::Engine& db = engine(ctx);
    cached = DicTrees{*nd, *a1, *a2, db.bt_statistics(*nd).key_len,
                      db.bt_statistics(*a1).key_len, db.bt_statistics(*a2).key_len};
    ctx.lexicon.memo.clear();
  }
  return cached;
}

const std::vector<Ref>& ndic_refs(Context& ctx, std::string_view key) {
  auto t = dic_trees(ctx);
  if (!t) return kNoRefs;
  return memo_refs(ctx, ctx.lexicon.memo.ndic, t->ndic, t->ndic_key_len, key);
}

const std::vector<Ref>& andic1_refs(Context& ctx, std::string_view key) {
  auto t = dic_trees(ctx);
  if (!t) return kNoRefs;
  return memo_refs(ctx, ctx.lexicon.memo.andic1, t->andic1, t->andic1_key_len, key);
}

const std::vector<Ref>& andic2_refs(Context& ctx, std::string_view key) {
  auto t = dic_trees(ctx);
  if (!t) return kNoRefs;
  return memo_refs(ctx, ctx.lexicon.memo.andic2, t->andic2, t->andic2_key_len, key);
}

const part& part_at(Context& ctx, Ref ref) {
  auto& m = ctx.lexicon.memo.parts;
  auto it = m.find(ref.id);
  if (it != m.end()) return it->second;
  part p = facts::from_binary<part>(engine(ctx).ref_term(db_selector::cdba, ref));
  return m.emplace(ref.id, std::move(p)).first->second;
}

const anom& anom_at(Context& ctx, Ref ref) {
  auto& m = ctx.lexicon.memo.anoms;
  auto it = m.find(ref.id);
  if (it != m.end()) return it->second;
  anom a = facts::from_binary<anom>(engine(ctx).ref_term(db_selector::tdba, ref));
  return m.emplace(ref.id, std::move(a)).first->second;
}

}  // namespace kq::lexicon
