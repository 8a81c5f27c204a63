#pragma once
// Engine: the term database engine over SQLite.
//
// A term database holds chains of terms and B+tree indexes. A term is an
// opaque byte string (its binary form comes from platform/facts); typed
// helpers over it live with the codecs. Every stored term has a `Ref`, a
// 32-bit number that stays valid until the term is deleted and is never
// given out again by the same database.
//
// Databases are open under a `db_selector`, one database per selector.
// A database lives in a file (SQLite file in WAL mode) or in memory
// (in_memory and in_ems: a SQLite memory database kept by the engine under
// its name until db_delete, also while no selector has it open).
//
// Writes are grouped in one transaction per database, committed by flush,
// commit, close and copy. A process killed in the middle of a write leaves
// a file that opens and holds every change up to its last commit. A commit
// writes the log without syncing it (a killed process loses nothing that
// was committed; a power cut may lose the latest commits); checkpoint and
// close sync the log into the file. Reads between writes share one read
// transaction, ended before the next write and at every commit, flush,
// checkpoint, copy and close.
//
// Chains: a named sequence of terms, doubly linked, so insert-after, first,
// last, next, previous and delete are exact. A chain exists while it holds a
// term; a missing chain is empty.
// Every step along a chain checks the link it follows against the term it
// reaches, and an end it comes to against the first or last the chain names;
// a link or an end that does not agree is damage (below): the operation
// raises kErrNotTermDb and writes nothing.
//
// B+trees: named trees of (key, ref) entries. A key is a byte string cut to
// the tree's key length (cut_key) when it is inserted and when it is sought,
// compared byte by byte (a proper prefix sorts first). Equal keys of a tree
// with duplicates are ordered by ascending ref. Each open handle has one
// cursor, which is
//   - on an entry, or
//   - not placed: after bt_open, bt_create, and after every key_insert or
//     key_delete on the tree (for every handle open on that tree), and after
//     a key_prev that finds no entry, or
//   - behind the last entry: after a key_next that finds no entry, or a
//     search that finds nothing greater or equal.
// Moves: key_next from not placed goes to the first entry; key_prev from not
// placed or from behind goes to the last entry; key_next from behind fails
// and stays behind. A search that misses leaves the cursor on the first
// entry greater than the one sought (or behind the last).
//
// Errors. Operations whose "no" is ordinary (an empty chain, a key not
// found, a step past the end) return false / std::nullopt. Misuse and
// storage faults raise kq::RunError with one of the numbers below; the
// engine stays usable afterwards. On a storage fault during a write the
// database's open transaction is rolled back (the work since its last
// commit is lost, the file stays sound).
//
// Not thread-safe: one thread uses an engine.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fn_ref.h"
#include "platform/ref.h"
#include "platform/termdb/selectors.h"
#include "platform/text/run_error.h"
#include "platform/text/run_error.h"

namespace kq::termdb {

using kq::btree_sel;
using kq::db_place;
using kq::db_selector;

// Run-time error numbers raised by the engine.
inline constexpr int kErrNotOpen = 1320;        // no database open under the selector
inline constexpr int kErrSelectorInUse = 1321;  // open/create/copy-source clash on a selector
inline constexpr int kErrNoDatabase = 1322;     // no file / memory database of that name
inline constexpr int kErrDbExists = 1323;       // copy to memory: a memory database of that name exists
inline constexpr int kErrDbInUse = 1324;        // delete/create of a database that is open
inline constexpr int kErrNotTermDb = 1325;      // the file is not a term database (or damaged)
inline constexpr int kErrStorage = 1326;        // SQLite failed (I/O, disk full, ...); detail has its text
inline constexpr int kErrHeldElsewhere = 1327;  // the file is open in another process
inline constexpr int kErrFolderReadOnly = 1328; // the folder of the file cannot be written
inline constexpr int kErrDamaged = 1329;        // a write to a database in which damage was found
inline constexpr int kErrNoTree = 1330;         // no B+tree of that name
inline constexpr int kErrTreeExists = 1331;     // bt_create of a name in use
inline constexpr int kErrBadHandle = 1332;      // btree_sel not open
inline constexpr int kErrDuplicateKey = 1333;   // key already in a tree without duplicates
inline constexpr int kErrInvalidRef = 1334;     // reference not in use (deleted or never given)
inline constexpr int kErrRefsExhausted = 1335;  // the 32-bit reference space is used up
inline constexpr int kErrBadTreeParams = 1336;  // key length or order 0
inline constexpr int kErrReadOnly = 1337;       // a write to a file opened for reading only
inline constexpr int kErrForeignLog = 1338;     // the log beside the file is not its own (detail: the log)
inline constexpr int kErrDamagedLog = 1339;     // the log beside the file does not read (detail: the log)

// A check's line for the error `e` that stopped its walk of a file:
// "file: " and what was found (the error's detail, which names the file),
// never the bare number.
std::string check_line(const RunError& e);

// One entry of a B+tree.
struct Entry {
  std::string key;
  Ref ref;
  friend bool operator==(const Entry&, const Entry&) = default;
};

// Where a tree's cursor stood on an entry, to go back to it without a
// search (Engine::key_place / key_to). It holds while the tree holds the
// entries it held then.
struct KeyPlace {
  std::uint64_t stamp = 0;  // 0: no place
  std::uint32_t block = 0, index = 0;
};

// The statistics of one tree, in the order they are listed.
struct BtStats {
  std::uint32_t no_of_keys = 0;   // "NoOfKeys": entries in the tree
  std::uint32_t no_of_pages = 0;  // "NoOfPages": pages of a B+tree of this order holding them
  std::uint32_t depth = 0;        // "Depth": levels of that B+tree (1 for a lone root page)
  std::uint32_t key_len = 0;      // "KeyLen"
  std::uint32_t order = 0;        // "Order"
  std::uint32_t page_size = 0;    // "PageSize": bytes of one page of that B+tree
};

// The key as a tree of key length `key_len` stores and seeks it.
std::string_view cut_key(std::string_view key, std::uint32_t key_len) noexcept;

class Engine {
 public:
  Engine();
  ~Engine();  // commits and closes every database
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // ---- Databases -------------------------------------------------------

  // Creates an empty database `name` at `place` and opens it under `sel`.
  // An existing file or memory database of that name is replaced.
  // Raises kErrSelectorInUse when `sel` is open, kErrDbInUse when that
  // database is open under another selector, kErrStorage on I/O failure.
  void db_create(db_selector sel, const std::string& name, db_place place);

  // Opens the existing database `name` at `place` under `sel`. The same
  // database may be open under several selectors (they share it). A file
  // of 0 bytes, or one that holds nothing (its creation was cut short), is
  // opened as a new empty database. A file of an earlier layout is
  // converted first, in one transaction (cut short, it leaves the file as
  // it was). Opening checks the file with SQLite's integrity check unless this
  // engine closed it sound (in this run or an earlier one: NAME.kqsound holds
  // what the file was then), it has not changed since and no log is
  // replayed; what it finds is damage (below). A log beside the file
  // (NAME-wal, left by a run that did not end) is replayed only when it
  // was written over this very file (log_check.h); else the opening raises
  // kErrForeignLog, or kErrDamagedLog for a log with frames whose header
  // does not read, and writes nothing to either file. A file shorter than SQLite's header that begins as
  // one is cut short: damage, and kErrNotTermDb.
  // A file that cannot be written (no write right on it or on its folder)
  // is opened for reading only: it reads as usual, every write raises
  // kErrReadOnly, and the read-only report is called once per file.
  // Raises kErrSelectorInUse, kErrNoDatabase (no such file / memory
  // database), kErrNotTermDb (a file that is not a term database),
  // kErrHeldElsewhere (another process has it open). db_create raises
  // kErrFolderReadOnly.
  void db_open(db_selector sel, const std::string& name, db_place place);

  // Opens the file database `name` under `sel` read-only and shared, for
  // reading and copying (db_copy) only: other copies of the program may
  // read it at the same time, and the file is never written, an empty one
  // included (kErrNotTermDb). A file of an earlier layout is converted in
  // a copy made of it, not in the file. A write through `sel` raises
  // kErrStorage. A file cut short (cut_below_header included) raises
  // kErrNotTermDb as damage does; nothing is marked beside the file.
  // Raises kErrSelectorInUse, kErrNoDatabase, kErrNotTermDb,
  // kErrHeldElsewhere (another process holds it exclusively).
  void db_open_read_only(db_selector sel, const std::string& name);

  // Commits and closes the database under `sel` and every tree handle
  // opened through it. A memory database stays in the engine under its
  // name. Does nothing when `sel` is free.
  void db_close(db_selector sel);

  // Deletes the database `name` at `place` (a file with its WAL files, or
  // the engine's memory database). Returns false when there is none.
  // Raises kErrDbInUse when it is open under a selector.
  bool db_delete(const std::string& name, db_place place);

  // Commits the work of the database under `sel`. Raises kErrNotOpen.
  void db_flush(db_selector sel);

  // Commits the work of every open database (the end of a dialogue step).
  void commit();

  // Commits every open database and writes the log of each file into the
  // file, synced to the disk. Raises kErrStorage when that fails (what was
  // committed stays in the log).
  void checkpoint();

  // SQLite's integrity check of the database under `sel` (the whole
  // check: it reads every page and index) and, where that finds none, a
  // scan of the terms that begin or end a chain against the ends their
  // chains name: one line per fault found, none when it is sound (a fault
  // found is damage, below). Raises kErrNotOpen.
  std::vector<std::string> integrity_faults(db_selector sel);

  // Damage. When SQLite finds a database damaged (at open or on any read:
  // SQLITE_CORRUPT, SQLITE_NOTADB), or a stored term or tree does not
  // decode, or an integrity check finds faults, the database takes no more
  // writes: every write through any selector raises kErrDamaged (detail:
  // the file), and so does a db_copy from it (what its log held, committed
  // before, still goes into the file at close). What reads may still be read. The finding is reported once
  // per engine to `report` (with the file's path or the memory database's
  // name) and, for a file opened for writing, kept beside it in
  // NAME.damaged, so later openings, in this run or a later one, refuse
  // writes as well; a file that is replaced since (put back from a copy,
  // made anew by db_create or a db_copy onto it) is sound again. The
  // read that met the damage raises kErrNotTermDb.
  void set_damage_report(std::function<void(const std::string& name)> report);
  // Whether damage was found in the database under `sel`. Raises kErrNotOpen.
  bool damaged(db_selector sel);
  // Damage the caller found in what it read from the database under `sel`
  // (a term that does not decode as what its chain holds): taken as the
  // engine's own finding. Raises kErrNotOpen.
  void note_damage(db_selector sel);
  // Whether damage was found in the file database `name` by this engine,
  // also when an opening of it failed on the damage.
  bool damage_found(const std::string& name);
  // The report of a file db_open opened for reading only, once per file
  // (its path). REQUIRES: what `report` uses outlives its use.
  void set_read_only_report(std::function<void(const std::string& name)> report);
  // Whether the database under `sel` was opened for reading only because
  // its file cannot be written. Raises kErrNotOpen.
  bool read_only(db_selector sel);
  // Whether db_open found a file that held nothing and made it a new empty
  // database. Raises kErrNotOpen.
  bool made_new(db_selector sel);

  // Copies the whole database under `sel` (after committing it) to the
  // database `new_name` at `place`; the copy is not opened. A file of that
  // name is overwritten; copying a database onto itself only commits.
  // Raises kErrNotOpen, kErrDbExists when `place` is memory and a memory
  // database `new_name` exists, kErrDbInUse when the target file is open
  // under a selector, kErrStorage.
  void db_copy(db_selector sel, const std::string& new_name, db_place place);

  bool is_open(db_selector sel) const noexcept;

  // Whether the file `path` begins as a term database does (SQLite's
  // header with this engine's mark): false for a text, another program's
  // database, or a file too short for a header (one cut short included). A file that is a term
  // database may still be damaged further on, and one made but not yet
  // written back from its log may lack the mark.
  static bool term_file(const std::string& path);
  // Whether the file `path` is shorter than SQLite's header (1 to 99
  // bytes) and begins as one does: a database cut short, damaged, where
  // other bytes in so short a file are a file of another kind.
  static bool cut_below_header(const std::string& path);

  // The page cache of the database under `sel`, in KiB (SQLite's
  // cache_size); setting it smaller gives memory back at once. Raises
  // kErrNotOpen.
  std::int64_t cache_kib(db_selector sel);
  void set_cache_kib(db_selector sel, std::int64_t kib);

  // ---- Chains ----------------------------------------------------------
  // Every function raises kErrNotOpen for a free selector; those taking a
  // Ref raise kErrInvalidRef when the ref is not in use in that database.

  // Appends `term` at the end of `chain` (creating the chain); gives its ref.
  Ref chain_insertz(db_selector sel, std::string_view chain, std::string_view term);

  // Inserts `term` right after `after`, in the chain that holds `after`.
  Ref chain_insert_after(db_selector sel, Ref after, std::string_view term);

  // First / last term of `chain`; nullopt when the chain is empty or missing.
  std::optional<Ref> chain_first(db_selector sel, std::string_view chain);
  std::optional<Ref> chain_last(db_selector sel, std::string_view chain);

  // The term after / before `ref` in its chain; nullopt at the end.
  std::optional<Ref> chain_next(db_selector sel, Ref ref);
  std::optional<Ref> chain_prev(db_selector sel, Ref ref);

  // Calls `each(ref, term)` for the terms of `chain` in order. The next ref
  // is fetched before `each` is called, so `each` may delete the term it
  // gets (deleting the following one ends the walk early). Returns true
  // when `each` returned true (stop).
  bool chain_terms(db_selector sel, std::string_view chain,
                   FnRef<bool(Ref, const std::string&)> each);

  // The same walk over the terms that follow `after` in its chain.
  bool chain_terms_after(db_selector sel, Ref after,
                         FnRef<bool(Ref, const std::string&)> each);

  // The term at `ref`.
  std::string ref_term(db_selector sel, Ref ref);

  // The name of the chain that holds `ref`.
  std::string ref_chain(db_selector sel, Ref ref);

  // Replaces the term at `ref`, keeping its ref and place.
  void term_replace(db_selector sel, Ref ref, std::string_view term);

  // Deletes the term at `ref` from its chain; the ref is never given again.
  void term_delete(db_selector sel, Ref ref);

  // Deletes every term of `chain`; a missing chain is no error.
  void chain_delete(db_selector sel, std::string_view chain);

  // A number that changes whenever a term of the database under `sel` is
  // replaced or deleted, a write is rolled back, or a database (another or
  // the same again) comes under `sel`: while it stays the same, what was read at a ref still
  // stands there (a cache of decoded terms by ref needs nothing else).
  std::uint64_t term_epoch(db_selector sel);

  // The refs whose terms were replaced or deleted since term_epoch gave
  // `epoch`, each once, in the order of their first change; nullopt when
  // that cannot be told (a database came under `sel` since, a write was
  // rolled back, or the changes since then are too many to keep), and the
  // reader then takes everything it read as changed.
  std::optional<std::vector<Ref>> terms_changed_since(db_selector sel, std::uint64_t epoch);

  // The names of the chains that hold terms, in ascending byte order.
  std::vector<std::string> chain_list(db_selector sel);

  // ---- B+trees ---------------------------------------------------------
  // Functions taking a btree_sel raise kErrBadHandle for a handle that is
  // not open.

  // Creates an empty tree and opens it. Raises kErrNotOpen, kErrTreeExists,
  // kErrBadTreeParams (key_len or order 0).
  btree_sel bt_create(db_selector sel, std::string_view name, std::uint32_t key_len,
                      std::uint32_t order, bool duplicates);

  // Opens a tree; every call gives a new handle with its own cursor.
  // Raises kErrNotOpen, kErrNoTree.
  btree_sel bt_open(db_selector sel, std::string_view name);

  // Closes a handle.
  void bt_close(btree_sel bt);

  // Deletes a tree with its entries and closes every handle open on it.
  // Returns false when there is no tree of that name. Raises kErrNotOpen.
  bool bt_delete(db_selector sel, std::string_view name);

  // The names of the trees of the database, in the order they were created.
  std::vector<std::string> bt_list(db_selector sel);

  // Inserts (cut key, ref). Raises kErrDuplicateKey when the tree takes no
  // duplicates and holds the key already. Unplaces the tree's cursors.
  void key_insert(btree_sel bt, std::string_view key, Ref ref);

  // Deletes the entry (cut key, ref) and unplaces the tree's cursors.
  // Returns false (cursors untouched) when the entry is absent.
  bool key_delete(btree_sel bt, std::string_view key, Ref ref);

  // Seeks the first entry whose key is >= the cut key and gives its ref
  // when its key equals the cut key; else nullopt, the cursor on the next
  // greater entry or behind the last.
  std::optional<Ref> key_search(btree_sel bt, std::string_view key);

  // Seeks the entry (cut key, ref): true when present; else the cursor is
  // on the entry that would follow it (or behind the last).
  bool key_search(btree_sel bt, std::string_view key, Ref ref);
  // Whether the tree holds `key` (cut to the key length), as key_search
  // answers, without moving the cursor: one look-up, for a presence test.
  bool key_present(btree_sel bt, std::string_view key);

  // Cursor moves; each gives the ref of the entry it lands on, nullopt
  // when there is none (see the cursor rules above).
  std::optional<Ref> key_first(btree_sel bt);
  std::optional<Ref> key_last(btree_sel bt);
  std::optional<Ref> key_next(btree_sel bt);
  std::optional<Ref> key_prev(btree_sel bt);

  // The entry under the cursor; nullopt unless the cursor is on an entry.
  std::optional<Entry> key_current(btree_sel bt);
  // The same without a copy: the cursor's own entry, which stands until the
  // cursor moves or the tree changes; nullptr unless on an entry.
  const Entry* key_at(btree_sel bt);

  // The place of the cursor's entry, for key_to; nullopt unless the cursor
  // is on an entry of a tree kept in memory.
  std::optional<KeyPlace> key_place(btree_sel bt);
  // Puts the cursor on the entry of `place` and gives it, as an exact
  // search for that entry would; nullptr, the cursor untouched, when the
  // tree has changed since the place was taken (or it is of another tree).
  const Entry* key_to(btree_sel bt, const KeyPlace& place);

  // Keeps the tree's entries in memory from now on, also in later openings
  // of its database (the mark is stored with the tree): cursor moves and
  // searches read no table, and its insertions and deletions reach the file
  // at the commit, in one sorted batch per tree. Costs the memory of the
  // entries while the tree is open; for trees that are searched far more
  // than their size. Trees with a key length over 32 stay as they are.
  // Marking a tree is a write of its database (committed with the rest).
  void bt_keep_in_memory(btree_sel bt);

  // A number that changes with every insertion into and deletion from the
  // tree (through any handle) and with a rollback of its database: while it
  // stays the same, the tree holds the entries it held.
  std::uint64_t bt_version(btree_sel bt);

  BtStats bt_statistics(btree_sel bt);

  // Calls `each(key, ref)` for every entry of the tree in key order, without
  // moving any cursor; stops when `each` returns true and returns whether it
  // did. `each` must not change the tree.
  bool bt_entries(btree_sel bt, FnRef<bool(std::string_view key, Ref ref)> each);
  // The same walk from the first entry whose key is >= the cut `from`.
  bool bt_entries_from(btree_sel bt, std::string_view from,
                       FnRef<bool(std::string_view key, Ref ref)> each);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace kq::termdb
