#pragma once
// Helpers shared by the store's files; not part of the interface.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "context/context.h"
#include "kb/kb.h"
#include "platform/facts/binary_codec.h"
#include "platform/termdb/engine.h"

namespace kq::kb::detail {

inline termdb::Engine& db(Context& ctx) { return *ctx.db; }

// The six handles, when all are registered.
struct Trees {
  btree_sel preds = 0, subjs = 0, objs = 0, refs = 0, chains = 0, chainn = 0;
};
std::optional<Trees> trees(const Context& ctx);
// preds and subjs, when both are registered.
std::optional<std::pair<btree_sel, btree_sel>> word_trees(const Context& ctx);

bool indexing_on(const Context& ctx);

// Reads the term at `ref` as a knowledge-base entry (decoded once, then
// shared from the entry cache). Raises the engine's error for a ref not in
// use.
std::shared_ptr<const kbentry> read_entry(Context& ctx, Ref ref);
// The number of the dn term at `ref`, through the same cache.
std::int32_t read_dn(Context& ctx, Ref ref);
// The entry at `ref`, nullopt when the ref is not in use or not an entry.
std::optional<kbentry> try_read_entry(Context& ctx, Ref ref);

// The word keys and their bookkeeping of one kind for one entry.
enum class Kind { pred, subj, obj };

// The chainn look-up: the reference of the name term of `chain`. `key`
// receives the chainn key it is registered under, or when it is absent the
// key under which it would be.
std::optional<Ref> find_chain_name(Context& ctx, const Trees& t, std::string_view chain,
                                   std::string* key = nullptr);

// The writes of one update, taken back in reverse order when the update
// does not complete (an engine error); see kb.h.
class Update {
 public:
  explicit Update(Context& ctx) : ctx_(ctx) { steps_.reserve(16); }
  Update(const Update&) = delete;
  Update& operator=(const Update&) = delete;
  ~Update();
  Ref append(std::string_view chain, std::string_view term);
  // The term placed right after `after` in its chain.
  Ref insert_after(Ref after, std::string_view term);
  void insert(btree_sel bt, std::string_view key, Ref ref);
  void done() { done_ = true; }

 private:
  struct Step {
    btree_sel bt;  // 0: a term appended
    std::uint32_t at, len;  // of the key in keys_
    Ref ref;
  };
  Context& ctx_;
  std::vector<Step> steps_;
  std::string keys_;
  bool done_ = false;
};

// Writes to the store's trees: the engine's write, then the word index
// (kb_facts.h) told of it, or dropped when it cannot follow.
void tree_insert(Context& ctx, btree_sel bt, std::string_view key, Ref ref);
bool tree_delete(Context& ctx, btree_sel bt, std::string_view key, Ref ref);

// The highest duplicate number of the word `field` in `bt` (preds, subjs
// or objs) as get_dupl_num finds it, read from the word index when it
// follows the tree; nullopt when the tree must be read (get_dupl_num).
// Leaves the tree's cursor where it was.
std::optional<std::int32_t> indexed_dupl_num(Context& ctx, btree_sel bt, std::string_view field);

// The word index started at once when the four trees it reads hold no key
// (a new or empty file), so that the store's writes keep it from the first
// one on; otherwise the first search that needs it reads it.
void start_word_index(Context& ctx);
// The entry just stored at `ref` with its word keys: the word index takes
// its head from it instead of reading it back.
void note_entry(Context& ctx, Ref ref, const kbentry& entry);

// One entry of a word run: its duplicate number and reference.
struct Planned {
  std::int32_t n;
  Ref ref;
};

// The entries of the word run of `field` in `bt` (preds or subjs) that pass
// every filter, in run order, read from the word index (built first when it
// is missing or behind the trees). An entry passes a filter, a list of
// words, when it has a refs key under one of them or under "@". nullopt
// when the index cannot tell (keys of another shape); the trees then hold
// the answer.
// With `names`, clauses the narrowing allows to leave out may be left out.
std::optional<std::vector<Planned>> indexed_plan(Context& ctx, const Trees& t, btree_sel bt,
                                                 std::string_view field,
                                                 const std::vector<const std::vector<std::string>*>& filters,
                                                 const NameNarrowing* names = nullptr);

// restore_prev_key, trying first `hint`, a place of the cursor taken on the
// record's entry (it leads back without a search while the tree stands).
void restore_prev_key(Context& ctx, btree_sel bt, const termdb::KeyPlace* hint);
// The tree's topmost search record removed, its slot kept for the next one.
void drop_run_record(Context& ctx, btree_sel bt);

// Deletes the entry (key, ref) of a tree that a word run may be walking, so
// that the run goes on with the entry that followed it (kb.h, index stack).
void delete_keeping_cursor(Context& ctx, btree_sel bt, std::string_view key, Ref ref);

}  // namespace kq::kb::detail
