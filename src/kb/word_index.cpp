// The word index: the word keys of preds, subjs and objs and the refs keys
// held in memory by word and by entry, so that the entries of a word run
// that are also indexed under a goal's nouns are found from the shorter of
// the lists, without a step through the trees.
//
// It stands for the trees exactly while their handles and versions are
// those it was read at. The store's own writes go through tree_insert and
// tree_delete, which apply each change and move the versions on; any other
// change (a write through another handle, a rollback, another database)
// leaves the versions behind and the index is read again at the next
// search that needs it.
#include <algorithm>
#include <cstring>
#include <deque>
#include <iterator>
#include <unordered_map>

#include "kb/internal.h"
#include "lexicon/word_text.h"

namespace kq::kb {

using detail::db;

// Strings numbered from 0 in the order first met, each kept once in one
// buffer; found by string_view through an open-addressed table, with no
// string made for a look-up. A slot holds the string's hash and, when it
// is short (a word field is), the string itself: a look-up reads one slot.
class Interner {
 public:
  std::size_t size() const { return spans_.size(); }
  std::string_view text(std::uint32_t id) const {
    return {chars_.data() + spans_[id].at, spans_[id].len};
  }
  std::optional<std::uint32_t> find(std::string_view s) const {
    if (slots_.empty()) return std::nullopt;
    const std::uint64_t h = hash(s);
    for (std::size_t i = h & mask_;; i = (i + 1) & mask_) {
      const Slot& x = slots_[i];
      if (x.id1 == 0) return std::nullopt;
      if (x.hash == static_cast<std::uint32_t>(h) && same(x, s)) return x.id1 - 1;
    }
  }
  std::uint32_t add(std::string_view s) {
    if (auto id = find(s)) return *id;
    if (2 * (spans_.size() + 1) > slots_.size()) grow();
    const auto id = static_cast<std::uint32_t>(spans_.size());
    spans_.push_back({static_cast<std::uint32_t>(chars_.size()), static_cast<std::uint32_t>(s.size())});
    chars_.append(s);
    place(id, static_cast<std::uint32_t>(hash(s)));
    return id;
  }
  void clear() {
    chars_.clear();
    spans_.clear();
    slots_.clear();
    mask_ = 0;
  }

 private:
  static constexpr std::size_t kInline = 16;
  struct Span {
    std::uint32_t at, len;
  };
  struct Slot {
    std::uint32_t id1 = 0;  // id + 1, 0 for none
    std::uint32_t hash = 0;  // low half
    char inline_[kInline];   // the string, when it is no longer
  };
  std::string chars_;
  std::vector<Span> spans_;
  std::vector<Slot> slots_;
  std::size_t mask_ = 0;

  bool same(const Slot& x, std::string_view s) const {
    const Span& sp = spans_[x.id1 - 1];
    if (sp.len != s.size()) return false;
    if (s.size() <= kInline) return std::memcmp(x.inline_, s.data(), s.size()) == 0;
    return std::memcmp(chars_.data() + sp.at, s.data(), s.size()) == 0;
  }
  static std::uint64_t hash(std::string_view s) {
    std::uint64_t h = 0x9E3779B97F4A7C15ull ^ s.size();
    const char* p = s.data();
    std::size_t n = s.size();
    for (; n >= 8; n -= 8, p += 8) {
      std::uint64_t w;
      std::memcpy(&w, p, 8);
      h = (h ^ w) * 0xBF58476D1CE4E5B9ull;
      h ^= h >> 31;
    }
    std::uint64_t w = 0;
    std::memcpy(&w, p, n);
    h = (h ^ w) * 0x94D049BB133111EBull;
    return h ^ (h >> 29);
  }
  // The table never has more than 2^32 slots: the low half of the hash
  // places a string as the whole hash does.
  void place(std::uint32_t id, std::uint32_t h) {
    std::size_t i = h & mask_;
    while (slots_[i].id1 != 0) i = (i + 1) & mask_;
    Slot& x = slots_[i];
    x.id1 = id + 1;
    x.hash = h;
    const std::string_view s = text(id);
    if (s.size() <= kInline) std::memcpy(x.inline_, s.data(), s.size());
  }
  void grow() {
    std::vector<Slot> old = std::move(slots_);
    const std::size_t n = std::max<std::size_t>(64, 2 * old.size());
    slots_.assign(n, Slot{});
    mask_ = n - 1;
    for (const Slot& x : old)
      if (x.id1 != 0) place(x.id1 - 1, x.hash);
  }
};

namespace {

constexpr int kRefs = 3;
constexpr std::size_t kField = 15;
constexpr std::uint32_t kKeyLen = 25;
constexpr std::uint32_t kMaxWords = 1u << 30;
constexpr std::uint32_t kNoWord = ~0u;

inline std::uint32_t key_of(std::uint32_t v) { return v; }

// Membership in one of several lists ascending by entry, asked for
// ascending entries: each list is searched on from where the last question
// left it. T is an entry, or anything with the entry in `ref`.
template <class T>
class Seeker {
 public:
  explicit Seeker(std::vector<const std::vector<T>*> lists)
      : lists_(std::move(lists)), at_(lists_.size(), 0) {}
  std::size_t size() const {
    std::size_t n = 0;
    for (const auto* l : lists_) n += l->size();
    return n;
  }
  bool has(std::uint32_t v) {
    bool found = false;
    for (std::size_t i = 0; i < lists_.size(); ++i) {
      const auto& l = *lists_[i];
      std::size_t lo = at_[i], step = 1, hi = lo;
      while (hi < l.size() && key_of(l[hi]) < v) {
        lo = hi + 1;
        hi += step;
        step *= 2;
      }
      hi = std::min(hi, l.size());
      at_[i] = static_cast<std::size_t>(
          std::lower_bound(l.begin() + static_cast<std::ptrdiff_t>(lo),
                           l.begin() + static_cast<std::ptrdiff_t>(hi), v,
                           [](const T& a, std::uint32_t x) { return key_of(a) < x; }) -
          l.begin());
      if (at_[i] < l.size() && key_of(l[at_[i]]) == v) found = true;
    }
    return found;
  }
  // Every element of the lists in order, each once.
  std::vector<T> values() const {
    if (lists_.size() == 1) return *lists_.front();
    std::vector<T> out;
    for (const auto* l : lists_) out.insert(out.end(), l->begin(), l->end());
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
  }

 private:
  std::vector<const std::vector<T>*> lists_;
  std::vector<std::size_t> at_;
};

}  // namespace

class WordIndex {
 public:
  termdb::Engine* engine = nullptr;
  btree_sel handle[4]{};       // preds, subjs, objs, refs
  std::uint64_t version[4]{};  // of each, when the index agrees with it
  bool usable = true;          // false: a key the index cannot hold was met
  // true: the index holds every word of the trees (it started on empty
  // trees); false: a word is read from the trees when it is first asked
  // for, and the trees' changes of a word not read yet are left to them.
  bool complete = false;

  int slot(btree_sel bt) const {
    for (int i = 0; i < 4; ++i)
      if (handle[i] == bt) return i;
    return -1;
  }

  // A key of preds, subjs or objs, or of refs (slot 3), added or removed;
  // false when the index can no longer tell the trees.
  bool add(int slot, std::string_view key, Ref ref);
  bool remove(int slot, std::string_view key, Ref ref);

  // The number of the highest key of the word `field` in preds, subjs or
  // objs (0 when it has none); nullopt when the tree must tell (a key of
  // another shape, or the highest number there is).
  std::optional<std::int32_t> top(int slot, std::string_view field) {
    auto w = word(field);
    if (!w) return usable ? std::optional<std::int32_t>(0) : std::nullopt;
    const Word& x = words_[*w];
    if (x.odd[slot] || x.top[slot] == kMaxDuplicate) return std::nullopt;
    return x.top[slot];
  }

  // Starts following the heads from the term epoch now (before the trees'
  // keys are added).
  void start_heads(std::uint64_t epoch) { heads_epoch_ = epoch; }
  // The entry just stored at ref, whose word keys were added last: its head
  // taken from the entry itself instead of read back from the store.
  void note_head(Ref ref, const kbentry& entry);

  // The run's entries that pass the filters and, with `names`, may meet
  // the names (read from the entries stored or changed since last time).
  std::optional<std::vector<detail::Planned>> plan(
      Context& ctx, int slot, std::string_view field,
      const std::vector<const std::vector<std::string>*>& filters, const NameNarrowing* names);

 private:
  struct Item {
    std::uint32_t ref;
    std::int32_t n;
    friend bool operator<(const Item& a, const Item& b) {
      return a.ref != b.ref ? a.ref < b.ref : a.n < b.n;
    }
    friend bool operator==(const Item&, const Item&) = default;
    friend std::uint32_t key_of(const Item& x) { return x.ref; }
  };
  // The word fields, numbered; what the index holds of each word by its
  // number.
  Interner ids_;
  mutable std::uint32_t last_ = kNoWord;
  struct Word {
    // In each of preds, subjs and objs: the word run's entries with their
    // duplicate numbers, by entry.
    std::vector<Item> run[3];
    // The entries with a refs key under the word, ascending, repeats kept.
    std::vector<std::uint32_t> under;
    // The highest duplicate number in each run, 0 for none.
    std::int32_t top[3] = {};
    // The clock of the word's last change (see pairs_).
    std::uint64_t changed = 0;
    // Runs with a key of another shape than word_key gives: left to the
    // trees.
    bool odd[3] = {};
  };
  // A deque: reading a word (word()) adds one while references to others
  // are held.
  std::deque<Word> words_;

  // (tree, word, filter word) -> the entries of the word run that are under
  // the filter word, by entry; made from the two lists and kept while
  // neither word's keys change (Word::changed).
  struct Pair {
    std::uint64_t made = 0;
    std::vector<Item> items;
  };
  static constexpr std::size_t kMaxPairs = 1 << 16;
  std::unordered_map<std::uint64_t, Pair> pairs_;
  std::uint64_t clock_ = 0;
  void touch(std::uint32_t w) { words_[w].changed = ++clock_; }
  const std::vector<Item>* pair(int tree, std::uint32_t w, std::uint32_t q,
                                const std::vector<Item>& run);
  std::vector<const std::vector<Item>*> filter_lists(int tree, std::uint32_t w,
                                                      const std::vector<Item>& run,
                                                      const std::vector<std::string>& words);

  // The heads of the entries in word runs by what a proper name can meet:
  // open_ those that may meet any (a variable or labelled phrase, not a
  // clause with a c head, not readable), else by the words of their proper
  // names and by their texts (texts, nouns, pronouns, proper names). The
  // entries given word keys (those of the trees when the index is read
  // from them, then each one indexed since) wait in pending_ until a
  // narrowed search reads them; an entry the store notes as it stores it
  // (note_head) is taken from the term in hand. Terms changed since
  // heads_epoch_ are read again.
  // Each word or text is kept once (head_ids_), with the entries that hold
  // it as a proper name's word (by_word_) and as a text (by_text_); an
  // entry's own ids stand in pool_ from its Head's `at`: the number of
  // words, the number of texts, then the ids.
  struct Head {
    std::uint32_t at = 0;
    bool open = true;
  };
  using IdLists = std::vector<std::vector<std::uint32_t>>;
  std::uint64_t heads_epoch_ = 0;
  std::vector<std::uint32_t> pending_;
  std::unordered_map<std::uint32_t, Head> heads_;
  std::vector<std::uint32_t> open_;
  Interner head_ids_;
  IdLists by_word_, by_text_;
  std::vector<std::uint32_t> pool_;
  std::size_t pool_dead_ = 0;  // ids of dropped heads still in pool_
  struct Scratch {
    std::vector<std::string_view> words, texts;
    std::vector<std::string> made;
    std::vector<const terms::sterm*> leaves;
    std::vector<terms::sterm> decoded;
  } scratch_;

  std::uint32_t head_id(std::string_view text) {
    const std::uint32_t id = head_ids_.add(text);
    if (id == by_word_.size()) {
      by_word_.emplace_back();
      by_text_.emplace_back();
    }
    return id;
  }
  // The entries under `text` in `lists`; null when none.
  const std::vector<std::uint32_t>* entries_of(const IdLists& lists, std::string_view text) const {
    auto id = head_ids_.find(text);
    if (!id || lists[*id].empty()) return nullptr;
    return &lists[*id];
  }

  static void insert_sorted(std::vector<std::uint32_t>& l, std::uint32_t v) {
    auto at = l.end();
    if (!l.empty() && l.back() >= v) at = std::lower_bound(l.begin(), l.end(), v);
    if (at == l.end() || *at != v) l.insert(at, v);
  }
  static void erase_sorted(std::vector<std::uint32_t>& l, std::uint32_t v) {
    auto at = std::lower_bound(l.begin(), l.end(), v);
    if (at != l.end() && *at == v) l.erase(at);
  }
  void read_head(Context& ctx, std::uint32_t ref);
  void file_head(std::uint32_t ref, const kbentry* e);
  // The head of `ref` filed by the leaves in scratch_.leaves; `named`:
  // they stand for the head (else it may meet any name).
  void file_leaves(std::uint32_t ref, bool named);
  void drop_head(std::uint32_t ref);
  void sync_heads(Context& ctx);
  std::vector<const std::vector<std::uint32_t>*> name_lists(const NameNarrowing& names) const;

  std::optional<std::uint32_t> find(std::string_view field) const {
    // Keys come in runs of one word: the last word asked is asked again.
    if (last_ != kNoWord && field == ids_.text(last_)) return last_;
    auto w = ids_.find(field);
    if (w) last_ = *w;
    return w;
  }
  // The word of the field `field`; read from the trees first when the
  // index has not met it and is not complete. nullopt when the trees hold
  // no key of it (complete) or the index cannot hold it (usable is false).
  std::optional<std::uint32_t> word(std::string_view field);
  // A key of the word `w` added.
  bool add_to(std::uint32_t w, int slot, std::string_view key, Ref ref);
  std::optional<std::uint32_t> intern(std::string_view field) {
    if (auto w = find(field)) return w;
    if (ids_.size() >= kMaxWords) return std::nullopt;
    const std::uint32_t w = ids_.add(field);
    words_.emplace_back();
    last_ = w;
    return w;
  }
};

namespace {

// The duplicate number of a word key as word_key writes it.
std::optional<std::int32_t> key_number_of(std::string_view key) {
  if (key.size() != kKeyLen) return std::nullopt;
  std::string_view tail = key.substr(kField);
  std::size_t start = tail.find_first_not_of(' ');
  if (start == std::string_view::npos) return std::nullopt;
  std::int64_t n = 0;
  for (char c : tail.substr(start)) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
    if (n > kMaxDuplicate) return std::nullopt;
  }
  // No leading zero, as "%10d" writes it.
  if (tail.size() - start > 1 && tail[start] == '0') return std::nullopt;
  return static_cast<std::int32_t>(n);
}

// The entry a refs key names, as ref_key writes it.
std::optional<Ref> key_entry(std::string_view key) {
  if (key.size() != kKeyLen) return std::nullopt;
  std::string_view tail = key.substr(kField);
  tail.remove_prefix(std::min(tail.find_first_not_of(' '), tail.size()));
  // "~" and hex digits without a leading zero, as ref_text writes them.
  if (tail.size() > 2 && tail[1] == '0') return std::nullopt;
  return text_ref(tail);
}

}  // namespace

std::optional<std::uint32_t> WordIndex::word(std::string_view field) {
  if (auto w = find(field)) return w;
  // Every key of a word run starts with its whole field.
  if (complete || !usable || field.size() != kField) return std::nullopt;
  auto w = intern(field);
  if (!w) {
    usable = false;
    return std::nullopt;
  }
  for (int i = 0; i < 4 && usable; ++i)
    engine->bt_entries_from(handle[i], field, [&](std::string_view key, Ref ref) {
      if (key.size() < kField || key.substr(0, kField) != field) return true;
      if (!add_to(*w, i, key, ref)) usable = false;
      return !usable;
    });
  if (!usable) return std::nullopt;
  return w;
}

bool WordIndex::add(int tree, std::string_view key, Ref ref) {
  // A key shorter than a word field is in no word run.
  if (key.size() < kField) return true;
  const std::string_view field = key.substr(0, kField);
  // A word not read yet takes the key from the tree when it is read.
  auto w = complete ? intern(field) : find(field);
  if (!w) return !complete;
  return add_to(*w, tree, key, ref);
}

bool WordIndex::add_to(std::uint32_t w_, int tree, std::string_view key, Ref ref) {
  const std::optional<std::uint32_t> w = w_;
  if (tree == kRefs) {
    auto entry = key_entry(key);
    // A key of another shape is never sought exactly: no filter sees it.
    if (!entry) return true;
    auto& list = words_[*w].under;
    auto at = list.end();
    if (!list.empty() && list.back() > entry->id)
      at = std::upper_bound(list.begin(), list.end(), entry->id);
    list.insert(at, entry->id);
    touch(*w);
    return true;
  }
  auto n = key_number_of(key);
  if (!n) {
    words_[*w].odd[tree] = true;
    return true;
  }
  auto& run = words_[*w].run[tree];
  words_[*w].top[tree] = std::max(words_[*w].top[tree], *n);
  Item x{ref.id, *n};
  auto at = run.end();
  if (!run.empty() && !(run.back() < x)) at = std::lower_bound(run.begin(), run.end(), x);
  run.insert(at, x);
  touch(*w);
  if (tree != 2) pending_.push_back(ref.id);
  return true;
}

bool WordIndex::remove(int tree, std::string_view key, Ref ref) {
  if (key.size() < kField) return true;
  auto w = find(key.substr(0, kField));
  if (!w) return !complete;
  if (tree == kRefs) {
    auto entry = key_entry(key);
    if (!entry) return true;
    auto& list = words_[*w].under;
    auto it = std::lower_bound(list.begin(), list.end(), entry->id);
    if (it == list.end() || *it != entry->id) return false;
    list.erase(it);
    if (list.empty()) std::vector<std::uint32_t>().swap(list);
    touch(*w);
    return true;
  }
  auto n = key_number_of(key);
  if (!n) return true;  // its run stays odd
  auto& run = words_[*w].run[tree];
  Item x{ref.id, *n};
  auto it = std::lower_bound(run.begin(), run.end(), x);
  if (it == run.end() || it->ref != x.ref || it->n != x.n) return false;
  run.erase(it);
  if (run.empty()) std::vector<Item>().swap(run);
  if (std::int32_t& top = words_[*w].top[tree]; top == x.n) {
    top = 0;
    for (const Item& y : run) top = std::max(top, y.n);
  }
  touch(*w);
  return true;
}

std::optional<std::vector<detail::Planned>> WordIndex::plan(
    Context& ctx, int tree, std::string_view field,
    const std::vector<const std::vector<std::string>*>& filters, const NameNarrowing* names) {
  auto w = word(field);
  if (!w || words_[*w].odd[tree]) return std::nullopt;
  const std::vector<Item>& run = words_[*w].run[tree];
  if (run.empty()) return std::nullopt;
  if (names) sync_heads(ctx);
  if (!filters.empty()) {
    // Keep the pair lists of this plan: no other plan runs meanwhile.
    if (pairs_.size() >= kMaxPairs) pairs_.clear();
    // The run's entries under each filter's words (by word pair), and the
    // heads that may meet the names; the shortest list drives.
    std::vector<Seeker<Item>> under;
    for (const auto* f : filters) under.emplace_back(filter_lists(tree, *w, run, *f));
    std::optional<Seeker<std::uint32_t>> named;
    if (names) named.emplace(name_lists(*names));
    std::size_t best = 0;
    for (std::size_t i = 1; i < under.size(); ++i)
      if (under[i].size() < under[best].size()) best = i;
    std::vector<detail::Planned> out;
    auto others = [&](std::uint32_t ref, std::size_t skip) {
      bool ok = true;
      // Every seeker is asked, so that each moves on with the entries.
      for (std::size_t i = 0; i < under.size(); ++i)
        if (i != skip && !under[i].has(ref)) ok = false;
      return ok;
    };
    if (named && named->size() < under[best].size()) {
      // Few heads may meet the names: each found in the run.
      auto at = run.begin();
      for (std::uint32_t ref : named->values()) {
        at = std::lower_bound(at, run.end(), ref,
                              [](const Item& a, std::uint32_t v) { return a.ref < v; });
        if (at == run.end()) break;
        if (at->ref != ref || !others(ref, under.size())) continue;
        for (auto x = at; x != run.end() && x->ref == ref; ++x) out.push_back({x->n, Ref{ref}});
      }
    } else {
      for (const Item& x : under[best].values()) {
        bool ok = others(x.ref, best);
        if (named && !named->has(x.ref)) ok = false;
        if (ok) out.push_back({x.n, Ref{x.ref}});
      }
    }
    std::sort(out.begin(), out.end(),
              [](const detail::Planned& a, const detail::Planned& b) { return a.n < b.n; });
    return out;
  }
  std::vector<Seeker<std::uint32_t>> seek;
  if (names) seek.emplace_back(name_lists(*names));
  std::size_t best = seek.size(), best_size = run.size();
  for (std::size_t i = 0; i < seek.size(); ++i)
    if (seek[i].size() < best_size) {
      best = i;
      best_size = seek[i].size();
    }
  auto others_pass = [&](std::uint32_t ref) {
    bool ok = true;
    // Every seeker is asked, so that each moves on with the values.
    for (std::size_t i = 0; i < seek.size(); ++i)
      if (i != best && !seek[i].has(ref)) ok = false;
    return ok;
  };
  std::vector<detail::Planned> out;
  if (best == seek.size()) {
    // The run is the shortest list: each of its entries tested.
    for (const Item& x : run)
      if (others_pass(x.ref)) out.push_back({x.n, Ref{x.ref}});
  } else {
    // The entries under the nouns of one filter, found in the run.
    std::size_t at = 0;
    for (std::uint32_t ref : seek[best].values()) {
      at = static_cast<std::size_t>(
          std::lower_bound(run.begin() + static_cast<std::ptrdiff_t>(at), run.end(), Item{ref, 0},
                           [](const Item& a, const Item& b) { return a.ref < b.ref; }) -
          run.begin());
      if (at == run.size()) break;
      if (run[at].ref != ref || !others_pass(ref)) continue;
      for (std::size_t k = at; k < run.size() && run[k].ref == ref; ++k)
        out.push_back({run[k].n, Ref{ref}});
    }
  }
  std::sort(out.begin(), out.end(),
            [](const detail::Planned& a, const detail::Planned& b) { return a.n < b.n; });
  return out;
}

const std::vector<WordIndex::Item>* WordIndex::pair(int tree, std::uint32_t w, std::uint32_t q,
                                                   const std::vector<Item>& run) {
  const std::uint64_t key =
      (static_cast<std::uint64_t>(tree) << 60) | (static_cast<std::uint64_t>(w) << 30) | q;
  auto it = pairs_.find(key);
  if (it == pairs_.end() || words_[w].changed > it->second.made ||
      words_[q].changed > it->second.made) {
    Pair p;
    p.made = clock_;
    if (const std::vector<std::uint32_t>& under = words_[q].under; !under.empty()) {
      auto by_ref = [](const Item& a, std::uint32_t v) { return a.ref < v; };
      if (run.size() <= under.size()) {
        auto at = under.begin();
        for (const Item& x : run) {
          at = std::lower_bound(at, under.end(), x.ref);
          if (at == under.end()) break;
          if (*at == x.ref) p.items.push_back(x);
        }
      } else {
        auto at = run.begin();
        for (auto v = under.begin(); v != under.end(); ++v) {
          if (v != under.begin() && *v == *(v - 1)) continue;
          at = std::lower_bound(at, run.end(), *v, by_ref);
          for (; at != run.end() && at->ref == *v; ++at) p.items.push_back(*at);
          if (at == run.end()) break;
        }
      }
    }
    it = pairs_.insert_or_assign(key, std::move(p)).first;
  }
  return it->second.items.empty() ? nullptr : &it->second.items;
}

std::vector<const std::vector<WordIndex::Item>*> WordIndex::filter_lists(
    int tree, std::uint32_t w, const std::vector<Item>& run, const std::vector<std::string>& words) {
  std::vector<std::uint32_t> ids;
  auto known = [&](std::string_view x) {
    if (auto id = word(word_field(x))) ids.push_back(*id);
  };
  for (const std::string& x : words) known(x);
  known("@");
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  std::vector<const std::vector<Item>*> out;
  for (std::uint32_t q : ids)
    if (const auto* l = pair(tree, w, q, run)) out.push_back(l);
  return out;
}

void WordIndex::read_head(Context& ctx, std::uint32_t ref) {
  // Only the head's leaves are decoded, not the whole entry.
  auto& decoded = scratch_.decoded;
  decoded.clear();
  bool named = false;
  try {
    named = head_name_leaves_of_entry(db(ctx).ref_term(db_selector::kb, Ref{ref}), decoded);
  } catch (const RunError&) {
    // Not readable: left to the search, which meets the same error.
  }
  auto& leaves = scratch_.leaves;
  leaves.clear();
  if (named)
    for (const terms::sterm& l : decoded) leaves.push_back(&l);
  file_leaves(ref, named);
}

void WordIndex::note_head(Ref ref, const kbentry& entry) {
  // Only an entry that has just been given word keys, and not yet read.
  if (pending_.empty() || pending_.back() != ref.id) return;
  while (!pending_.empty() && pending_.back() == ref.id) pending_.pop_back();
  if (!heads_.count(ref.id)) file_head(ref.id, &entry);
}

void WordIndex::file_head(std::uint32_t ref, const kbentry* e) {
  auto& leaves = scratch_.leaves;
  leaves.clear();
  const auto* c = e ? e->get_if<terms::kbentry_c>() : nullptr;
  const auto* hc = c ? c->head.get_if<terms::sterm_c>() : nullptr;
  file_leaves(ref, hc && head_name_leaves(hc->elems, leaves));
}

void WordIndex::file_leaves(std::uint32_t ref, bool named) {
  Head h;
  // Read in place from the leaves; only the texts of proper names are made.
  // The lists are kept from one entry to the next.
  auto& words = scratch_.words;
  auto& texts = scratch_.texts;
  auto& made = scratch_.made;
  const auto& leaves = scratch_.leaves;
  words.clear();
  texts.clear();
  made.clear();
  if (named) {
    h.open = false;
    made.reserve(leaves.size());
    for (const terms::sterm* l : leaves) {
      if (const auto* p = l->get_if<terms::sterm_p>()) {
        words.insert(words.end(), p->words.begin(), p->words.end());
        if (auto t = lexicon::prop_str(p->words)) texts.push_back(made.emplace_back(std::move(*t)));
      } else if (const auto* x = l->get_if<terms::sterm_s>()) {
        texts.push_back(x->text);
      } else {
        texts.push_back(l->as<terms::sterm_w>().base);
      }
    }
    for (auto* v : {&words, &texts}) {
      std::sort(v->begin(), v->end());
      v->erase(std::unique(v->begin(), v->end()), v->end());
    }
  }
  if (h.open) {
    insert_sorted(open_, ref);
  } else {
    h.at = static_cast<std::uint32_t>(pool_.size());
    pool_.push_back(static_cast<std::uint32_t>(words.size()));
    pool_.push_back(static_cast<std::uint32_t>(texts.size()));
    for (std::string_view x : words) {
      std::uint32_t id = head_id(x);
      pool_.push_back(id);
      insert_sorted(by_word_[id], ref);
    }
    for (std::string_view x : texts) {
      std::uint32_t id = head_id(x);
      pool_.push_back(id);
      insert_sorted(by_text_[id], ref);
    }
  }
  heads_[ref] = h;
}

void WordIndex::drop_head(std::uint32_t ref) {
  auto it = heads_.find(ref);
  if (it == heads_.end()) return;
  const Head h = it->second;
  heads_.erase(it);
  if (h.open) {
    erase_sorted(open_, ref);
    return;
  }
  auto from = [&](IdLists& lists, std::uint32_t id) {
    std::vector<std::uint32_t>& l = lists[id];
    erase_sorted(l, ref);
    if (l.empty()) std::vector<std::uint32_t>().swap(l);
  };
  const std::uint32_t words = pool_[h.at], texts = pool_[h.at + 1];
  for (std::uint32_t i = 0; i < words; ++i) from(by_word_, pool_[h.at + 2 + i]);
  for (std::uint32_t i = 0; i < texts; ++i) from(by_text_, pool_[h.at + 2 + words + i]);
  // The pool is packed again once more of it is dropped heads than live ones.
  pool_dead_ += 2 + words + texts;
  if (pool_dead_ < 4096 || 2 * pool_dead_ < pool_.size()) return;
  std::vector<std::uint32_t> packed;
  packed.reserve(pool_.size() - pool_dead_);
  for (auto& [id, head] : heads_) {
    if (head.open) continue;
    const std::uint32_t n = 2 + pool_[head.at] + pool_[head.at + 1];
    const std::uint32_t at = static_cast<std::uint32_t>(packed.size());
    packed.insert(packed.end(), pool_.begin() + head.at, pool_.begin() + head.at + n);
    head.at = at;
  }
  pool_ = std::move(packed);
  pool_dead_ = 0;
}

void WordIndex::sync_heads(Context& ctx) {
  auto& e = db(ctx);
  const std::uint64_t epoch = e.term_epoch(db_selector::kb);
  if (epoch != heads_epoch_) {
    if (auto changed = e.terms_changed_since(db_selector::kb, heads_epoch_)) {
      for (Ref r : *changed)
        if (heads_.count(r.id)) {
          drop_head(r.id);
          pending_.push_back(r.id);
        }
    } else {
      // Every head read again.
      heads_.clear();
      open_.clear();
      head_ids_.clear();
      by_word_.clear();
      by_text_.clear();
      pool_.clear();
      pool_dead_ = 0;
      pending_.clear();
      for (const Word& word : words_)
        for (int tree : {0, 1})
          for (const Item& x : word.run[tree]) pending_.push_back(x.ref);
    }
    heads_epoch_ = epoch;
  }
  std::sort(pending_.begin(), pending_.end());
  pending_.erase(std::unique(pending_.begin(), pending_.end()), pending_.end());
  for (std::uint32_t r : pending_)
    if (!heads_.count(r)) read_head(ctx, r);
  pending_.clear();
}

std::vector<const std::vector<std::uint32_t>*> WordIndex::name_lists(
    const NameNarrowing& names) const {
  // Any one name will do: the one with the fewest entries.
  std::vector<const std::vector<std::uint32_t>*> best;
  std::size_t best_size = 0;
  bool have = false;
  for (const GoalName& n : names.names) {
    std::vector<const std::vector<std::uint32_t>*> lists;
    auto add = [&](const IdLists& from, const std::string& key) {
      if (const auto* l = entries_of(from, key)) lists.push_back(l);
    };
    if (!open_.empty()) lists.push_back(&open_);
    if (!n.words.empty()) add(by_word_, n.words.front());
    if (n.text) {
      add(by_text_, *n.text);
      names.relations->each_word_reaching(*n.text, [&](const std::string& k) {
        add(by_text_, k);
        return false;
      });
    }
    std::sort(lists.begin(), lists.end());
    lists.erase(std::unique(lists.begin(), lists.end()), lists.end());
    std::size_t size = 0;
    for (const auto* l : lists) size += l->size();
    if (!have || size < best_size) {
      best = std::move(lists);
      best_size = size;
      have = true;
    }
  }
  return best;
}

namespace detail {

namespace {

// The index read afresh from the trees (kept empty and unusable when a key
// cannot be held, so that the trees are not read again until they change).
WordIndex* build_index(Context& ctx, const btree_sel (&h)[4], const std::uint64_t (&v)[4]) {
  auto& e = db(ctx);
  auto& p = ctx.kb.word_index;
  p.reset();
  auto x = std::make_shared<WordIndex>();
  x->engine = &e;
  std::copy(h, h + 4, x->handle);
  std::copy(v, v + 4, x->version);
  x->start_heads(e.term_epoch(db_selector::kb));
  // On empty trees the index follows every word from the start; else each
  // word is read from the trees when a search first needs it.
  x->complete = true;
  for (int i = 0; i < 4 && x->complete; ++i)
    if (e.bt_entries(h[i], [](std::string_view, Ref) { return true; })) x->complete = false;
  if (!x->usable) {
    auto empty = std::make_shared<WordIndex>();
    empty->engine = &e;
    std::copy(h, h + 4, empty->handle);
    std::copy(v, v + 4, empty->version);
    empty->usable = false;
    x = std::move(empty);
  }
  p = std::move(x);
  return p->usable ? p.get() : nullptr;
}

// The index when it agrees with the trees, else read afresh from them;
// nullptr when it cannot serve.
WordIndex* current_index(Context& ctx, const Trees& t) {
  auto& e = db(ctx);
  const btree_sel h[4] = {t.preds, t.subjs, t.objs, t.refs};
  std::uint64_t v[4];
  try {
    for (int i = 0; i < 4; ++i) v[i] = e.bt_version(h[i]);
  } catch (const RunError&) {
    return nullptr;
  }
  auto& p = ctx.kb.word_index;
  if (p && p->engine == &e && std::equal(h, h + 4, p->handle) && std::equal(v, v + 4, p->version))
    return p->usable ? p.get() : nullptr;
  return build_index(ctx, h, v);
}

// The index's slot of `bt` when the index agrees with the tree now.
int tracked(Context& ctx, btree_sel bt) {
  WordIndex* x = ctx.kb.word_index.get();
  if (!x) return -1;
  int slot = x->slot(bt);
  if (slot < 0) return -1;
  if (x->engine != &db(ctx) || !x->usable || db(ctx).bt_version(bt) != x->version[slot]) {
    ctx.kb.word_index.reset();
    return -1;
  }
  return slot;
}

// After a write of the tree in `slot`: the change applied and the version
// taken, or the index dropped.
void follow(Context& ctx, int slot, bool applied, btree_sel bt) {
  if (slot < 0) return;
  WordIndex* x = ctx.kb.word_index.get();
  if (x && applied) {
    x->version[slot] = db(ctx).bt_version(bt);
  } else {
    ctx.kb.word_index.reset();
  }
}

}  // namespace

void tree_insert(Context& ctx, btree_sel bt, std::string_view key, Ref ref) {
  int slot = tracked(ctx, bt);
  db(ctx).key_insert(bt, key, ref);
  if (slot < 0) return;
  follow(ctx, slot, ctx.kb.word_index->add(slot, termdb::cut_key(key, kKeyLen), ref), bt);
}

bool tree_delete(Context& ctx, btree_sel bt, std::string_view key, Ref ref) {
  int slot = tracked(ctx, bt);
  bool gone = db(ctx).key_delete(bt, key, ref);
  if (slot < 0) return gone;
  // Nothing deleted: nothing to follow, the version stays.
  if (!gone) return false;
  follow(ctx, slot, ctx.kb.word_index->remove(slot, termdb::cut_key(key, kKeyLen), ref), bt);
  return true;
}

std::optional<std::int32_t> indexed_dupl_num(Context& ctx, btree_sel bt, std::string_view field) {
  int slot = tracked(ctx, bt);
  if (slot < 0 || slot > 2) return std::nullopt;
  return ctx.kb.word_index->top(slot, field);
}

void start_word_index(Context& ctx) {
  auto t = trees(ctx);
  if (!t) return;
  auto& e = db(ctx);
  const btree_sel h[4] = {t->preds, t->subjs, t->objs, t->refs};
  std::uint64_t v[4];
  for (int i = 0; i < 4; ++i) {
    v[i] = e.bt_version(h[i]);
    // A tree with keys: left to the first search that needs the index.
    if (e.bt_entries(h[i], [](std::string_view, Ref) { return true; })) return;
  }
  build_index(ctx, h, v);
}

void note_entry(Context& ctx, Ref ref, const kbentry& entry) {
  WordIndex* x = ctx.kb.word_index.get();
  if (x && x->usable && x->engine == &db(ctx)) x->note_head(ref, entry);
}

std::optional<std::vector<Planned>> indexed_plan(
    Context& ctx, const Trees& t, btree_sel bt, std::string_view field,
    const std::vector<const std::vector<std::string>*>& filters, const NameNarrowing* names) {
  WordIndex* x = current_index(ctx, t);
  if (!x) return std::nullopt;
  int slot = x->slot(bt);
  if (slot != 0 && slot != 1) return std::nullopt;
  return x->plan(ctx, slot, field, filters, names);
}

}  // namespace detail

}  // namespace kq::kb
