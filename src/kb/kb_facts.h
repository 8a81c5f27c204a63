#pragma once
// The knowledge-base store's state, one member of kq::Context (`kb`).
//
//   indstack_facts  the index stack: one record per live word run and per
//                   mark, newest first, and the current level
//   kb_facts        the facts of the store and those it reads:
//     ind_name(Tree, Name)        handles of the six trees (open_kb1)
//     curr_ref(Ref)               the clause the inference took last
//     kb_section(Name)            the current section (statements blocks)
//     work_chain(Section, Chain)  tense work chains; a rules block's target
//     probl_id0(Name, Id)         the open problem, for the work chain
//     probl_id(Name, Id)          the open problem, for its solution chain
//     find_solu_flag              a problem's solution search is running
//     chapt_w(Name, Handle)       a chapter capture's tree
//     bcktrck_ch_ptr1(Flag)       undo points of a solution chain
//     bcktrck_ch_ptr(Ref)           (newest first)
//     del_cntr(Count)             clauses deleted by the last deletion run
//   The sentence programs and the inference write kb_section, work_chain
//   (rules blocks), probl_id0, probl_id, find_solu_flag, chapt_w and
//   curr_ref; the store reads them.
//
// The name of the open knowledge base is the lexicon's `kb_name` fact
// (lexicon::set_kb_name); the Indexing switch is `indexing_flag` of the
// screen settings.

#include <algorithm>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "parser/relations.h"
#include "platform/facts/describe.h"
#include "platform/facts/fact_table.h"
#include "platform/ref.h"
#include "platform/termdb/selectors.h"
#include "terms/kbentry.h"

namespace kq::kb {

// ---- index stack --------------------------------------------------------------

// State of an index-stack record.
inline constexpr std::int32_t kMark = -1;    // a mark (Key "", the placeholder ref)
inline constexpr std::int32_t kCurrent = 0;  // the tree's cursor stands on Key/Ref
inline constexpr std::int32_t kPushed = 1;   // a later run has moved the cursor

// ind_stack(Db, Bt, Key, Ref, State, Level, DelFirst): a word run's place
// or a mark. DelFirst is 1 when the run's cursor already stands on the entry
// that followed its deleted entry (the run takes it instead of stepping on);
// each run has its own, so runs never take each other's.
struct ind_stack {
  db_selector db = db_selector::kb;
  btree_sel bt = 0;
  std::string key;
  Ref ref;
  std::int32_t state = kMark;
  std::int32_t level = 0;
  std::int32_t del_first = 0;
  KQ_TERM(ind_stack, "ind_stack", db, bt, key, ref, state, level, del_first);
};

// The records, newest first (front), with the operations of a double-ended
// queue. Held in a vector with the newest at its end; the slots of records
// gone keep their key's storage for the next ones, so a run's record costs
// no allocation.
class IndRecords {
  using Slots = std::vector<ind_stack>;

 public:
  using value_type = ind_stack;
  using iterator = std::reverse_iterator<Slots::iterator>;
  using const_iterator = std::reverse_iterator<Slots::const_iterator>;

  IndRecords() = default;
  IndRecords(const IndRecords& o) : slots_(o.begin_live(), o.end_live()), n_(o.n_) {}
  IndRecords& operator=(const IndRecords& o) {
    if (this != &o) {
      for (std::size_t i = 0; i < o.n_; ++i) put(i, o.slots_[i]);
      n_ = o.n_;
    }
    return *this;
  }
  IndRecords(IndRecords&& o) noexcept : slots_(std::move(o.slots_)), n_(std::exchange(o.n_, 0)) {}
  IndRecords& operator=(IndRecords&& o) noexcept {
    if (this != &o) {
      slots_ = std::move(o.slots_);
      n_ = std::exchange(o.n_, 0);
      o.slots_.clear();
    }
    return *this;
  }

  // Newest first.
  iterator begin() { return iterator(slots_.begin() + live()); }
  iterator end() { return slots_.rend(); }
  const_iterator begin() const { return const_iterator(end_live()); }
  const_iterator end() const { return slots_.rend(); }
  std::size_t size() const { return n_; }
  bool empty() const { return n_ == 0; }
  ind_stack& front() { return slots_[n_ - 1]; }
  const ind_stack& front() const { return slots_[n_ - 1]; }
  ind_stack& back() { return slots_.front(); }
  const ind_stack& back() const { return slots_.front(); }

  // A record on top, its fields copied into the next slot.
  ind_stack& push_front(const ind_stack& r) {
    put(n_, r);
    return slots_[n_++];
  }
  ind_stack& push_front(db_selector db, btree_sel bt, std::string_view key, Ref ref,
                        std::int32_t state, std::int32_t level, std::int32_t del_first) {
    if (n_ == slots_.size()) slots_.emplace_back();
    ind_stack& s = slots_[n_++];
    s.db = db;
    s.bt = bt;
    s.key.assign(key);
    s.ref = ref;
    s.state = state;
    s.level = level;
    s.del_first = del_first;
    return s;
  }
  // A record at the bottom.
  void push_back(const ind_stack& r) {
    slots_.insert(slots_.begin(), r);
    ++n_;
  }
  void pop_front() { --n_; }
  void clear() { n_ = 0; }
  // Removes a record; gives the one below it.
  iterator erase(iterator it) {
    const std::size_t i = index(it);
    std::rotate(slots_.begin() + static_cast<std::ptrdiff_t>(i),
                slots_.begin() + static_cast<std::ptrdiff_t>(i + 1), slots_.begin() + live());
    --n_;
    return iterator(slots_.begin() + static_cast<std::ptrdiff_t>(i));
  }
  // Moves a record to the top, the others keeping their order.
  void raise(iterator it) {
    const std::size_t i = index(it);
    std::rotate(slots_.begin() + static_cast<std::ptrdiff_t>(i),
                slots_.begin() + static_cast<std::ptrdiff_t>(i + 1), slots_.begin() + live());
  }

 private:
  std::ptrdiff_t live() const { return static_cast<std::ptrdiff_t>(n_); }
  Slots::const_iterator begin_live() const { return slots_.begin(); }
  Slots::const_iterator end_live() const { return slots_.begin() + live(); }
  std::size_t index(iterator it) {
    return static_cast<std::size_t>(it.base() - slots_.begin()) - 1;
  }
  void put(std::size_t i, const ind_stack& r) {
    if (i == slots_.size()) {
      slots_.push_back(r);
      return;
    }
    slots_[i] = r;  // the key's storage is reused when it is large enough
  }

  Slots slots_;    // oldest first; the first n_ are the records
  std::size_t n_ = 0;
};

struct indstack_facts {
  IndRecords records;                         // newest first
  std::optional<std::int32_t> ind_stack_level;  // absent counts as 101
};

// ---- facts of the store -------------------------------------------------------

struct ind_name {
  btree_sel tree = 0;
  std::string name;
  KQ_TERM(ind_name, "ind_name", tree, name);
};
struct curr_ref {
  Ref ref;
  KQ_TERM(curr_ref, "curr_ref", ref);
};
struct kb_section {
  std::string name;
  KQ_TERM(kb_section, "kb_section", name);
};
struct work_chain {
  std::string section;
  std::string chain;
  KQ_TERM(work_chain, "work_chain", section, chain);
};
struct probl_id0 {
  std::string name;
  std::string id;
  KQ_TERM(probl_id0, "probl_id0", name, id);
};
struct probl_id {
  std::string name;
  std::string id;
  KQ_TERM(probl_id, "probl_id", name, id);
};
struct find_solu_flag {
  KQ_TERM(find_solu_flag, "find_solu_flag");
};
struct chapt_w {
  std::string name;
  btree_sel handle = 0;
  KQ_TERM(chapt_w, "chapt_w", name, handle);
};
struct bcktrck_ch_ptr1 {
  std::int32_t flag = 0;
  KQ_TERM(bcktrck_ch_ptr1, "bcktrck_ch_ptr1", flag);
};
struct bcktrck_ch_ptr {
  Ref ref;
  KQ_TERM(bcktrck_ch_ptr, "bcktrck_ch_ptr", ref);
};
struct del_cntr {
  std::int32_t count = 0;
  KQ_TERM(del_cntr, "del_cntr", count);
};

struct kb_facts
    : facts::FactTable<ind_name, curr_ref, kb_section, work_chain, probl_id0, probl_id,
                       find_solu_flag, chapt_w, bcktrck_ch_ptr1, bcktrck_ch_ptr, del_cntr> {
  KQ_FACT_TABLE_MEMBERS(kb_facts);
};

// Entries and duplicate numbers (dn terms) read from the knowledge base,
// decoded, by reference; they stand while the engine's term epoch of the
// database is `epoch`. When it moves, the terms replaced or deleted since
// leave the cache (everything goes when the engine cannot tell which, as
// after another database is opened). At most kEntryCacheSize of each are
// kept.
struct EntryCache {
  static constexpr std::size_t kEntryCacheSize = 1 << 16;
  std::uint64_t epoch = 0;
  std::unordered_map<std::uint32_t, std::shared_ptr<const terms::kbentry>> entries;
  std::unordered_map<std::uint32_t, std::int32_t> dns;
};

// The chain name found last (find_chain_name): the reference of its name
// term and its chainn key, standing while the engine, its term epoch and
// the version of the chainn tree are those it was found at.
struct ChainNameCache {
  const void* engine = nullptr;
  btree_sel tree = 0;
  std::uint64_t epoch = 0, version = 0;
  std::string chain, key;
  Ref ref;
};

// The in-memory index of the word trees by word and entry (word_index.cpp);
// started with a new or empty file, else built on the first search that
// needs it; kept up to date by the store's own writes and built again when
// the trees change otherwise.
class WordIndex;

// Where the searches for the first entries of word runs landed, to go back
// there while the tree stands (search.cpp).
struct RunPlaces;

// The handles of the six trees found in ind_name (file.cpp), standing
// while ind_name keeps the version they were found in.
struct TreeHandles {
  std::uint64_t version = 0;  // 0: none found yet
  btree_sel tree[6] = {};     // kTreeNames order
  unsigned found = 0;         // bit i: the tree of kTreeNames[i] is registered
};

// The store's member of kq::Context.
struct Kb {
  kb_facts facts;
  indstack_facts indstack;
  EntryCache cache;
  ChainNameCache chain_name;
  std::shared_ptr<WordIndex> word_index;
  std::shared_ptr<RunPlaces> run_places;
  mutable TreeHandles handles;
  // The semantic relations the indexed search follows: the reactions' table
  // (set when the Context is built), or none.
  const parser::Relations* relations = &parser::no_relations();
};

}  // namespace kq::kb
