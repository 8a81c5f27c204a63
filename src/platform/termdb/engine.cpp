// The term database engine over SQLite.
//
// Storage layout (one SQLite database per term database):
//
//   meta(k TEXT PRIMARY KEY, v)            "next_ref": the next reference to give
//   chains(id, name BLOB UNIQUE, first, last)
//   terms(ref INTEGER PRIMARY KEY, chain, prev, next, data BLOB)
//   trees(id, name BLOB UNIQUE, key_len, ord, dups, mem)
//   keys(tree, key BLOB, dup, ref, PRIMARY KEY(tree, key, dup)) WITHOUT ROWID
//   runs(tree, run, ops BLOB, PRIMARY KEY(tree, run)) WITHOUT ROWID
//   tree_log(seq INTEGER PRIMARY KEY, ops BLOB)
//
// Layout 2 (PRAGMA user_version): terms.data holds the packed form of the
// term (pack.h); a tree with mem = 1 (kept in memory, bt_keep_in_memory)
// keeps its entries in runs instead of keys, each run a batch of changes in
// (key, dup) order: the runs of a tree hold its entries as they were last
// written anew (runs of about 1 or 4.5 KB; any size reads back), and each
// commit adds one row to tree_log with the changes of every kept tree it
// changed, one part per tree (its id and length as LEB128, then its
// changes). A tree is read as its runs in run order, then its parts in
// tree_log order. The last row of tree_log also holds, as a part of tree id
// 0, the ends (chain id, last term as LEB128) of the chains whose `last`
// column it has not been worth writing: a commit that appended to a chain
// writes its end there and not in the chains row. When tree_log grows to
// the size of the runs, every kept tree is written anew, the chain ends go
// into their rows and tree_log is emptied, in the same transaction; so is it
// when a kept tree is deleted, so that no part of it can reach a tree that
// takes its id later.
// Files of earlier layouts are converted at open, in one transaction:
// layout 1 (the same without tree_log: each commit added a run per tree) by
// adding tree_log; layout 0 (terms as they are, no mem column, no runs) by
// packing the terms too.
//
// A chain is a doubly linked list of terms rows; prev/next 0 means none
// (references start at 1). A chain row exists while the chain holds a
// term. Names of chains and trees are BLOBs so that they compare byte by
// byte. Every tree not kept in memory lives in the one keys table under its
// id; BLOB order is memcmp with the shorter first, which is the byte order
// the trees need.
// `dup` is the ref in a tree with duplicates (so equal keys follow in ref
// order) and 0 in a tree without, where the primary key itself refuses a
// second entry of a key.
// References are never reused, so a stale reference always reads as "not
// in use" rather than as another term. The next one to give is the greater
// of meta.next_ref and the highest ref in terms + 1; meta.next_ref is
// written only by a commit that deleted terms (so a ref deleted from the
// top of the range is not given again), which spares it a page in every
// other commit.
// The database is marked with application_id 'KQTD'. A file database also
// holds meta "log_mark", which ties its log to it (log_check.h).

#include "platform/termdb/engine.h"

#include <sqlite3.h>

#include "platform/termdb/log_check.h"
#include "platform/termdb/log_vfs.h"
#include "platform/termdb/pack.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <atomic>
#include <bit>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>

namespace kq::termdb {

namespace fs = std::filesystem;

std::string_view cut_key(std::string_view key, std::uint32_t key_len) noexcept {
  return key.size() > key_len ? key.substr(0, key_len) : key;
}

namespace {

constexpr int kAppId = 0x4B515444;  // 'KQTD'

[[noreturn]] void fail(int code, std::string detail = {}) { throw RunError(code, std::move(detail)); }

// The databases in which damage was found. A file's finding is kept beside
// it in NAME.damaged with the file's identity (device, inode, size, time of
// last change), so a later run refuses to write it too without checking
// the whole file at open; a file put back from a copy has another identity
// and drops the mark. A memory database's finding lasts while the engine
// does. Each finding is reported once per engine.
struct DamageBook {
  std::unordered_set<std::string> names;
  std::function<void(const std::string&)> report;

  static std::string identity(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return {};
    return std::to_string(st.st_dev) + " " + std::to_string(st.st_ino) + " " +
           std::to_string(st.st_size) + " " + std::to_string(st.st_mtim.tv_sec) + "." +
           std::to_string(st.st_mtim.tv_nsec) + "\n";
  }
  static std::string marker(const std::string& path) { return path + ".damaged"; }

  // Whether the file `path` was marked damaged, as it stands now.
  static bool marked(const std::string& path) {
    std::FILE* f = std::fopen(marker(path).c_str(), "rb");
    if (!f) return false;
    char buf[256];
    const std::size_t n = std::fread(buf, 1, sizeof buf, f);
    std::fclose(f);
    if (std::string(buf, n) == identity(path)) return true;
    std::remove(marker(path).c_str());  // the file has been replaced since
    return false;
  }

  // Marks the file `path` as it stands now.
  static void mark(const std::string& path) {
    const std::string id = identity(path);
    if (std::FILE* f = std::fopen(marker(path).c_str(), "wb")) {
      std::fwrite(id.data(), 1, id.size(), f);
      std::fclose(f);
    }
  }

  void found(const std::string& name, bool memory) {
    if (!memory && !marked(name)) mark(name);
    if (!memory) std::remove(sound_record(name).c_str());
    if (names.insert(name).second && report) report(name);
  }

  // The identity of each file this engine closed with no damage found:
  // checked when it was opened (or made by the engine) and written only
  // by it since, so an opening that finds it so needs no check. Kept
  // beside the file too, in NAME.kqsound, for later runs: a file changed
  // since by anyone (its time of last change moves), or left by a run
  // that did not end (it was written after the record), is checked again.
  std::unordered_map<std::string, std::string> sound;
  static std::string sound_record(const std::string& path) { return path + ".kqsound"; }
  // `keep`: kept beside the file too (a file opened, not one made, which
  // may be renamed yet).
  void closed_sound(const std::string& path, bool keep) {
    std::string& id = sound[path];
    const std::string now = identity(path);
    if (now.empty() || (id == now && (!keep || recorded(path) == now))) return;
    id = now;
    if (!keep) return;
    if (std::FILE* f = std::fopen(sound_record(path).c_str(), "wb")) {
      std::fwrite(id.data(), 1, id.size(), f);
      std::fclose(f);
    }
  }
  static std::string recorded(const std::string& path) {
    std::FILE* f = std::fopen(sound_record(path).c_str(), "rb");
    if (!f) return {};
    char buf[256];
    const std::size_t n = std::fread(buf, 1, sizeof buf, f);
    std::fclose(f);
    return std::string(buf, n);
  }
  bool known_sound(const std::string& path) {
    const std::string now = identity(path);
    if (now.empty()) return false;
    auto it = sound.find(path);
    if (it != sound.end() && it->second == now) return true;
    if (recorded(path) != now) return false;
    sound[path] = now;
    return true;
  }

  // Files opened for reading only because they cannot be written.
  std::unordered_set<std::string> read_only;
  std::function<void(const std::string&)> read_only_report;
  void opened_read_only(const std::string& path) {
    if (read_only.insert(path).second && read_only_report) read_only_report(path);
  }
};

// The first bytes of every SQLite database file.
constexpr char kSqliteMagic[] = "SQLite format 3";  // and its terminating zero

// The first `n` bytes of the file `path` (fewer when it is shorter).
std::string file_head(const std::string& path, std::size_t n) {
  std::string head(n, '\0');
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return {};
  head.resize(std::fread(head.data(), 1, n, f));
  std::fclose(f);
  return head;
}

std::uint32_t be_bytes(const std::string& b, std::size_t at, int n) {
  std::uint32_t v = 0;
  for (int i = 0; i < n; ++i) v = v << 8 | static_cast<unsigned char>(b[at + i]);
  return v;
}

// The first `n` bytes of the main file of the connection `h` and its size,
// read through SQLite's own descriptor (opening and closing another one
// would drop the locks this process holds on the file).
bool head_of(sqlite3* h, std::size_t n, std::string& head, sqlite3_int64& size) {
  sqlite3_file* f = nullptr;
  if (sqlite3_file_control(h, "main", SQLITE_FCNTL_FILE_POINTER, &f) != SQLITE_OK || !f ||
      !f->pMethods || f->pMethods->xFileSize(f, &size) != SQLITE_OK)
    return false;
  head.assign(static_cast<std::size_t>(std::min<sqlite3_int64>(size, static_cast<sqlite3_int64>(n))), '\0');
  return head.empty() ||
         f->pMethods->xRead(f, head.data(), static_cast<int>(head.size()), 0) == SQLITE_OK;
}

// Whether the connection's file begins as an SQLite database (not only
// damaged inside).
bool sqlite_file(sqlite3* h) {
  std::string head;
  sqlite3_int64 size = 0;
  return head_of(h, sizeof kSqliteMagic, head, size) && head.size() == sizeof kSqliteMagic &&
         std::memcmp(head.data(), kSqliteMagic, sizeof kSqliteMagic) == 0;
}

// Whether the SQLite file `path`, open on `h`, has lost its end: SQLite
// writes whole pages, so a size that is not a multiple of the page size,
// or one short of the pages the header counts (with no log beside it to
// hold them), is a file cut short. SQLite itself reads the missing bytes
// as zeros and says nothing.
bool cut_short(sqlite3* h, const std::string& path) {
  std::string head;
  sqlite3_int64 file_size = 0;
  if (!head_of(h, 100, head, file_size) || file_size == 0) return false;
  if (head.size() < sizeof kSqliteMagic ||
      std::memcmp(head.data(), kSqliteMagic, sizeof kSqliteMagic) != 0)
    return false;  // no database at all: SQLite's own finding
  if (head.size() < 100) return true;
  const std::uint32_t field = be_bytes(head, 16, 2);
  const std::uint64_t page = field == 1 ? 65536 : field;
  if (page < 512 || (page & (page - 1)) != 0) return false;  // SQLite's own finding
  const auto size = static_cast<std::uint64_t>(file_size);
  if (size % page != 0) return true;
  // The header's page count holds while its change counter matches.
  struct stat wal {};
  const bool log = ::stat((path + "-wal").c_str(), &wal) == 0 && wal.st_size > 0;
  const std::uint64_t pages = be_bytes(head, 28, 4);
  return !log && be_bytes(head, 24, 4) == be_bytes(head, 92, 4) && pages * page > size;
}

// SQLite's finding of damage in a result code: a corrupt page, a file that
// is no database, or a read that found a file shorter than it should be
// (SQLite reads the lost end of the database file itself as zeros without
// a word: cut_short finds that at open).
bool damage_code(int rc, sqlite3* h) {
  if ((rc & 0xff) == SQLITE_NOTADB || (rc & 0xff) == SQLITE_CORRUPT) return true;
  return (rc & 0xff) == SQLITE_IOERR && h && sqlite3_extended_errcode(h) == SQLITE_IOERR_SHORT_READ;
}

// Text pointer SQLite accepts for a possibly empty view (a null pointer
// would bind NULL instead of an empty blob).
const char* data_of(std::string_view v) { return v.data() ? v.data() : ""; }

std::string column_bytes(sqlite3_stmt* s, int col) {
  const void* p = sqlite3_column_blob(s, col);
  int n = sqlite3_column_bytes(s, col);
  return p ? std::string(static_cast<const char*>(p), static_cast<std::size_t>(n)) : std::string();
}

std::string_view column_view(sqlite3_stmt* s, int col) {
  const void* p = sqlite3_column_blob(s, col);
  int n = sqlite3_column_bytes(s, col);
  return p ? std::string_view(static_cast<const char*>(p), static_cast<std::size_t>(n))
           : std::string_view();
}


constexpr int kLayout = 2;
// Frames of the log (about 40 MB) past which a commit checkpoints it.
constexpr int kAutoCheckpoint = 10000;

// The queries every database keeps prepared.
enum Q : int {
  kChainByName,       // id, first, last, the first's chain and prev <- name
  kChainById,         // first, last <- id
  kChainInsert,       // name, first, last -> id
  kChainSetFirst,     // first <- id
  kChainSetLast,      // last <- id
  kChainSetBoth,      // first, last <- id
  kChainDelete,       // <- id
  kChainList,
  kTermInsert,        // ref, chain, prev, next, data
  kTermLinks,         // chain, prev, next <- ref
  kTermAhead,         // chain, prev, next; ref, chain, prev, next, data of the term
  kTermBehind,        //   after (Ahead) or before (Behind) it <- ref
  kTermSetNext,       // next <- ref
  kTermSetPrev,       // prev <- ref
  kTermData,          // data <- ref
  kTermDataNext,      // data, next, prev <- ref
  kTermReplace,       // data <- ref
  kTermDelete,        // <- ref
  kTermChainName,     // name <- ref
  kTreeByName,        // id, key_len, ord, dups, mem <- name
  kTreeInsert,        // name, key_len, ord, dups
  kTreeDelete,        // <- id
  kTreeKeysDelete,    // <- tree
  kTreeList,
  kKeyInsertUnique,   // tree, key, ref; a constraint error when the key is there
  kKeyInsert,         // tree, key, ref
  kKeyDelete,         // tree, key, dup, ref
  kKeyCount,          // <- tree
  kSetNextRef,        // v
  kTreeSetKept,       // <- id
  kRunInsert,         // tree, run, ops
  kRunsDelete,        // <- tree
  kRunsOfTree,        // run, ops <- tree
  kLogInsert,         // ops
  kLogRows,           // ops, in order
  kLogClear,
  kLogAny,            // a row when tree_log holds one
  kLogSizes,          // bytes of tree_log, bytes of runs
  kKeptTrees,         // id, dups of every tree with mem = 1
  kPutMark,           // v: the log mark (log_check.h)
  kBegin,             // the transactions' own statements, kept prepared
  kBeginImmediate,
  kCommit,
  kQCount
};

constexpr std::array<const char*, kQCount> kSql = {
    "SELECT c.id, c.first, c.last, f.chain, f.prev FROM chains c"
    " LEFT JOIN terms f ON f.ref = c.first WHERE c.name = ?1",
    "SELECT first, last FROM chains WHERE id = ?1",
    "INSERT INTO chains(name, first, last) VALUES(?1, ?2, ?3)",
    "UPDATE chains SET first = ?2 WHERE id = ?1",
    "UPDATE chains SET last = ?2 WHERE id = ?1",
    "UPDATE chains SET first = ?2, last = ?3 WHERE id = ?1",
    "DELETE FROM chains WHERE id = ?1",
    "SELECT name FROM chains ORDER BY name",
    "INSERT INTO terms(ref, chain, prev, next, data) VALUES(?1, ?2, ?3, ?4, ?5)",
    "SELECT chain, prev, next FROM terms WHERE ref = ?1",
    "SELECT a.chain, a.prev, a.next, o.ref, o.chain, o.prev, o.next, o.data"
    " FROM terms a LEFT JOIN terms o ON o.ref = a.next WHERE a.ref = ?1",
    "SELECT a.chain, a.prev, a.next, o.ref, o.chain, o.prev, o.next, o.data"
    " FROM terms a LEFT JOIN terms o ON o.ref = a.prev WHERE a.ref = ?1",
    "UPDATE terms SET next = ?2 WHERE ref = ?1",
    "UPDATE terms SET prev = ?2 WHERE ref = ?1",
    "SELECT data FROM terms WHERE ref = ?1",
    "SELECT data, next, prev FROM terms WHERE ref = ?1",
    "UPDATE terms SET data = ?2 WHERE ref = ?1",
    "DELETE FROM terms WHERE ref = ?1",
    "SELECT c.name FROM terms t JOIN chains c ON c.id = t.chain WHERE t.ref = ?1",
    "SELECT id, key_len, ord, dups, mem FROM trees WHERE name = ?1",
    "INSERT INTO trees(name, key_len, ord, dups) VALUES(?1, ?2, ?3, ?4)",
    "DELETE FROM trees WHERE id = ?1",
    "DELETE FROM keys WHERE tree = ?1",
    "SELECT name FROM trees ORDER BY id",
    "INSERT INTO keys(tree, key, dup, ref) VALUES(?1, ?2, 0, ?3)",
    "INSERT OR IGNORE INTO keys(tree, key, dup, ref) VALUES(?1, ?2, ?3, ?3)",
    "DELETE FROM keys WHERE tree = ?1 AND key = ?2 AND dup = ?3 AND ref = ?4",
    "SELECT count(*) FROM keys WHERE tree = ?1",
    "INSERT OR REPLACE INTO meta(k, v) VALUES('next_ref', ?1)",
    "UPDATE trees SET mem = 1 WHERE id = ?1",
    "INSERT INTO runs(tree, run, ops) VALUES(?1, ?2, ?3)",
    "DELETE FROM runs WHERE tree = ?1",
    "SELECT run, ops FROM runs WHERE tree = ?1 ORDER BY run",
    "INSERT INTO tree_log(ops) VALUES(?1)",
    "SELECT ops FROM tree_log ORDER BY seq",
    "DELETE FROM tree_log",
    "SELECT 1 FROM tree_log LIMIT 1",
    "SELECT (SELECT coalesce(sum(length(ops)), 0) FROM tree_log),"
    " (SELECT coalesce(sum(length(ops)), 0) FROM runs)",
    "SELECT id, dups FROM trees WHERE mem = 1 ORDER BY id",
    "INSERT OR REPLACE INTO meta(k, v) VALUES('log_mark', ?1)",
    "BEGIN",
    "BEGIN IMMEDIATE",
    "COMMIT",
};

constexpr const char* kSchema =
    "CREATE TABLE meta(k TEXT PRIMARY KEY, v) WITHOUT ROWID;"
    "CREATE TABLE chains(id INTEGER PRIMARY KEY, name BLOB NOT NULL UNIQUE,"
    " first INTEGER NOT NULL, last INTEGER NOT NULL);"
    "CREATE TABLE terms(ref INTEGER PRIMARY KEY, chain INTEGER NOT NULL,"
    " prev INTEGER NOT NULL, next INTEGER NOT NULL, data BLOB NOT NULL);"
    "CREATE TABLE trees(id INTEGER PRIMARY KEY, name BLOB NOT NULL UNIQUE,"
    " key_len INTEGER NOT NULL, ord INTEGER NOT NULL, dups INTEGER NOT NULL,"
    " mem INTEGER NOT NULL DEFAULT 0);"
    "CREATE TABLE keys(tree INTEGER NOT NULL, key BLOB NOT NULL, dup INTEGER NOT NULL,"
    " ref INTEGER NOT NULL, PRIMARY KEY(tree, key, dup)) WITHOUT ROWID;"
    "CREATE TABLE runs(tree INTEGER NOT NULL, run INTEGER NOT NULL, ops BLOB NOT NULL,"
    " PRIMARY KEY(tree, run)) WITHOUT ROWID;"
    "CREATE TABLE tree_log(seq INTEGER PRIMARY KEY, ops BLOB NOT NULL);"
    "INSERT INTO meta(k, v) VALUES('next_ref', 1);"
    "PRAGMA user_version = 2;"  // kLayout
    "PRAGMA application_id = 1263621188;";  // kAppId
static_assert(kAppId == 1263621188);

// The entries of a tree kept in memory (bt_keep_in_memory), in the order of
// the table: (key, dup). The key is held in the row itself.
inline constexpr std::uint32_t kMemoryKeyLen = 32;
// The dup column is 0 or a ref, so 32 bits hold it.
struct Row {
  Row(std::string_view k, std::int64_t d, std::uint32_t r)
      : dup(static_cast<std::uint32_t>(d)), ref(r) {
    len = static_cast<std::uint8_t>(std::min<std::size_t>(k.size(), kMemoryKeyLen));
    std::memcpy(key, data_of(k), len);
  }
  // From a buffer of kMemoryKeyLen bytes holding the key at its head: a
  // copy of fixed size, which needs no call.
  struct Whole {};
  Row(Whole, const char* k, std::size_t n, std::uint32_t d, std::uint32_t r)
      : len(static_cast<std::uint8_t>(n)), dup(d), ref(r) {
    std::memcpy(key, k, kMemoryKeyLen);
  }
  std::string_view view() const { return {key, len}; }
  char key[kMemoryKeyLen];
  std::uint8_t len = 0;
  std::uint32_t dup = 0;
  std::uint32_t ref = 0;  // not part of the order
};
// Byte order of two keys, eight bytes at a time.
int compare_keys(const Row& a, const Row& b) {
  const std::size_t n = std::min(a.len, b.len);
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t x, y;
    std::memcpy(&x, a.key + i, 8);
    std::memcpy(&y, b.key + i, 8);
    if (x != y) return __builtin_bswap64(x) < __builtin_bswap64(y) ? -1 : 1;
  }
  for (; i < n; ++i)
    if (a.key[i] != b.key[i])
      return static_cast<unsigned char>(a.key[i]) < static_cast<unsigned char>(b.key[i]) ? -1 : 1;
  return a.len < b.len ? -1 : a.len > b.len ? 1 : 0;
}

struct RowLess {
  bool operator()(const Row& a, const Row& b) const {
    int c = compare_keys(a, b);
    return c < 0 || (c == 0 && a.dup < b.dup);
  }
};
bool same(const Row& a, const Row& b) { return a.dup == b.dup && a.view() == b.view(); }

// Rows in order, held in sorted blocks of at most kBlock rows, with the
// last row of each block in a sorted array of their own: a change moves at
// most one block's rows.
class Rows {
 public:
  // A row's place; it names the same row while stamp() stays the same.
  struct Place {
    std::uint32_t block = 0, index = 0;
  };
  // A row found, with its place (row nullptr when none).
  struct Hit {
    const Row* row = nullptr;
    Place at;
  };

  Rows() : stamp_(new_stamp()) {}

  std::size_t size() const { return size_; }
  // Changes with every insertion and erasure; no two sets of rows, nor two
  // states of one, share a stamp (a copy shares its rows' stamp and rows).
  std::uint64_t stamp() const { return stamp_; }

  const Row* first() const { return size_ ? &blocks_.front().front() : nullptr; }
  const Row* last() const { return size_ ? &blocks_.back().back() : nullptr; }
  Hit first_hit() const { return size_ ? Hit{first(), {}} : Hit{}; }
  Hit last_hit() const {
    if (!size_) return {};
    const auto b = static_cast<std::uint32_t>(blocks_.size() - 1);
    return {last(), {b, static_cast<std::uint32_t>(blocks_[b].size() - 1)}};
  }
  // The row at a place of the current stamp; nullptr past the end.
  const Row* at(Place p) const {
    if (p.block >= blocks_.size() || p.index >= blocks_[p.block].size()) return nullptr;
    return &blocks_[p.block][p.index];
  }
  // The rows after / before the one at `p` (of the current stamp).
  Hit after(Place p) const {
    if (p.block >= blocks_.size()) return {};
    if (p.index + 1 < blocks_[p.block].size())
      return {&blocks_[p.block][p.index + 1], {p.block, p.index + 1}};
    if (p.block + 1 >= blocks_.size()) return {};
    return {&blocks_[p.block + 1].front(), {p.block + 1, 0}};
  }
  Hit before(Place p) const {
    if (p.block >= blocks_.size()) return {};
    if (p.index > 0) return {&blocks_[p.block][p.index - 1], {p.block, p.index - 1}};
    if (p.block == 0) return {};
    return {&blocks_[p.block - 1].back(),
            {p.block - 1, static_cast<std::uint32_t>(blocks_[p.block - 1].size() - 1)}};
  }

  // The first row >= x, the first row > x, the last row < x; nullptr when none.
  Hit ge_hit(const Row& x) {
    const std::size_t b = block_ge(x);
    if (b == blocks_.size()) return {};
    auto& v = blocks_[b];
    auto it = lower_in(v, x);
    return {&*it, {static_cast<std::uint32_t>(b), static_cast<std::uint32_t>(it - v.begin())}};
  }
  Hit gt_hit(const Row& x) {
    const std::size_t b = block_gt(x);
    if (b == blocks_.size()) return {};
    auto& v = blocks_[b];
    auto it = upper_in(v, x);
    return {&*it, {static_cast<std::uint32_t>(b), static_cast<std::uint32_t>(it - v.begin())}};
  }
  Hit lt_hit(const Row& x) {
    const std::size_t b = block_ge(x);
    if (b == blocks_.size()) return last_hit();
    auto& v = blocks_[b];
    auto it = lower_in(v, x);
    const auto bb = static_cast<std::uint32_t>(b);
    if (it != v.begin())
      return {&*std::prev(it), {bb, static_cast<std::uint32_t>(it - v.begin() - 1)}};
    if (b == 0) return {};
    return {&blocks_[b - 1].back(), {bb - 1, static_cast<std::uint32_t>(blocks_[b - 1].size() - 1)}};
  }
  const Row* ge(const Row& x) { return ge_hit(x).row; }
  const Row* find(const Row& x) {
    const Row* r = ge(x);
    return r && same(*r, x) ? r : nullptr;
  }

  // Inserts x unless a row of its (key, dup) is there: gives that row, or
  // nullptr when x went in.
  Row* insert(const Row& x) {
    if (blocks_.empty()) {
      blocks_.emplace_back(1, x);
      tops_.push_back(x);
      ++size_;
      stamp_ = new_stamp();
      return nullptr;
    }
    std::size_t b = block_ge(x);
    if (b == blocks_.size()) b = finger_ = b - 1;
    auto& v = blocks_[b];
    auto it = lower_in(v, x);
    if (it != v.end() && same(*it, x)) return &*it;
    ++size_;
    stamp_ = new_stamp();
    const bool at_end = it == v.end();
    if (v.size() == v.capacity()) {
      // A block grows by doubling up to half its most and then once to its
      // most, not to twice that: a tree's memory is mostly its blocks.
      const auto at = it - v.begin();
      v.reserve(v.size() < kBlock / 2 ? 2 * v.size() : kBlock + 1);
      it = v.begin() + at;
    }
    v.insert(it, x);
    if (at_end) tops_[b] = x;
    if (v.size() > kBlock) {
      // The lower half becomes a block of its own.
      std::vector<Row> lower(v.begin(), v.begin() + kBlock / 2);
      v.erase(v.begin(), v.begin() + kBlock / 2);
      const Row top = lower.back();
      blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(b), std::move(lower));
      tops_.insert(tops_.begin() + static_cast<std::ptrdiff_t>(b), top);
      finger_ = kNone;
    }
    return nullptr;
  }

  bool erase(const Row& x) {
    const std::size_t b = block_ge(x);
    if (b == blocks_.size()) return false;
    auto& v = blocks_[b];
    auto it = lower_in(v, x);
    if (!same(*it, x)) return false;
    const bool at_end = std::next(it) == v.end();
    v.erase(it);
    --size_;
    stamp_ = new_stamp();
    if (v.empty()) {
      blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(b));
      tops_.erase(tops_.begin() + static_cast<std::ptrdiff_t>(b));
      finger_ = kNone;
    } else if (at_end) {
      tops_[b] = v.back();
    }
    return true;
  }

  template <class F>
  void each(F f) const {
    for (const auto& v : blocks_)
      for (const Row& r : v) f(r);
  }
  // Calls f on the rows in order until it returns true; whether it did.
  template <class F>
  bool any(F f) const {
    for (const auto& v : blocks_)
      for (const Row& r : v)
        if (f(r)) return true;
    return false;
  }

  // Appends x, which sorts after every row, to rows being loaded (no place
  // of them is taken yet, so the stamp stays): blocks are filled to kFill,
  // leaving room for insertions without a split. The last block's top is
  // set by seal(), which comes before any other use of the rows.
  [[gnu::always_inline]] void push_back(const Row& x) {
    if (blocks_.empty() || blocks_.back().size() >= kFill) {
      seal();
      blocks_.emplace_back().reserve(kFill);
      tops_.push_back(x);
    }
    blocks_.back().push_back(x);
    ++size_;
  }
  void seal() {
    if (!blocks_.empty()) tops_.back() = blocks_.back().back();
  }

 private:
  static constexpr std::size_t kBlock = 128;
  static constexpr std::size_t kFill = kBlock - kBlock / 8;
  static constexpr std::size_t kNone = ~std::size_t{0};

  static std::uint64_t new_stamp() {
    static std::atomic<std::uint64_t> last{0};
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
  }

  // lower_bound / upper_bound of x in a block, trying first the place the
  // last search of the rows found (a search, its step back and the
  // insertion of the next key of a word all land there).
  std::vector<Row>::iterator lower_in(std::vector<Row>& v, const Row& x) {
    const std::size_t h = hint_;
    if (h <= v.size() && (h == 0 || RowLess{}(v[h - 1], x)) &&
        (h == v.size() || !RowLess{}(v[h], x)))
      return v.begin() + static_cast<std::ptrdiff_t>(h);
    auto it = std::lower_bound(v.begin(), v.end(), x, RowLess{});
    hint_ = static_cast<std::size_t>(it - v.begin());
    return it;
  }
  std::vector<Row>::iterator upper_in(std::vector<Row>& v, const Row& x) {
    const std::size_t h = hint_;
    if (h <= v.size() && (h == 0 || !RowLess{}(x, v[h - 1])) &&
        (h == v.size() || RowLess{}(x, v[h])))
      return v.begin() + static_cast<std::ptrdiff_t>(h);
    auto it = std::upper_bound(v.begin(), v.end(), x, RowLess{});
    hint_ = static_cast<std::size_t>(it - v.begin());
    return it;
  }

  // The first block whose last row is >= x (> x), or the count of blocks:
  // the block the last search found when x falls in it, else a search of
  // the last rows.
  std::size_t block_ge(const Row& x) {
    const std::size_t f = finger_;
    if (f < tops_.size() && !RowLess{}(tops_[f], x) && (f == 0 || RowLess{}(tops_[f - 1], x)))
      return f;
    auto it = std::lower_bound(tops_.begin(), tops_.end(), x, RowLess{});
    return finger_ = static_cast<std::size_t>(it - tops_.begin());
  }
  std::size_t block_gt(const Row& x) {
    const std::size_t f = finger_;
    if (f < tops_.size() && RowLess{}(x, tops_[f]) && (f == 0 || !RowLess{}(x, tops_[f - 1])))
      return f;
    auto it = std::upper_bound(tops_.begin(), tops_.end(), x, RowLess{});
    return finger_ = static_cast<std::size_t>(it - tops_.begin());
  }

  std::vector<std::vector<Row>> blocks_;
  std::vector<Row> tops_;  // the last row of each block
  std::size_t finger_ = kNone;
  std::size_t hint_ = 0;
  std::size_t size_ = 0;
  std::uint64_t stamp_;
};

// A tree kept in memory (trees.mem = 1): its entries, loaded from its runs
// and its parts of tree_log on first use (and again after a rollback, which
// empties them), and the changes since the last commit, which go into the
// next part: the ref an entry (key, dup) has now, or nullopt for an entry
// deleted.
struct MemTree {
  bool dups = false;
  std::optional<Rows> rows;
  std::vector<std::pair<Row, std::optional<std::uint32_t>>> pending;
  std::uint64_t base_bytes = 0;  // bytes of its runs
  std::uint64_t log_bytes = 0;   // bytes of its parts of tree_log
};

void put_varint(std::string& out, std::uint64_t v) {
  while (v >= 0x80) {
    out += static_cast<char>((v & 0x7F) | 0x80);
    v >>= 7;
  }
  out += static_cast<char>(v);
}

bool get_varint(std::string_view s, std::size_t& i, std::uint64_t& v) {
  v = 0;
  for (int shift = 0; shift <= 63; shift += 7) {
    if (i >= s.size()) return false;
    auto b = static_cast<unsigned char>(s[i++]);
    v |= static_cast<std::uint64_t>(b & 0x7F) << shift;
    if (!(b & 0x80)) return true;
  }
  return false;
}

// Reads a LEB128 number of at most 64 bits at p; the byte after it, or
// nullptr when it runs past `end` or is too long.
[[gnu::always_inline]] inline const unsigned char* read_varint(const unsigned char* p,
                                                              const unsigned char* end,
                                                              std::uint64_t& v) {
  if (end - p >= 5) {
    // Numbers below 2^35, unrolled: a ref takes three or four bytes.
    std::uint64_t b = p[0];
    v = b & 0x7F;
    if (b < 0x80) return p + 1;
    b = p[1];
    v |= (b & 0x7F) << 7;
    if (b < 0x80) return p + 2;
    b = p[2];
    v |= (b & 0x7F) << 14;
    if (b < 0x80) return p + 3;
    b = p[3];
    v |= (b & 0x7F) << 21;
    if (b < 0x80) return p + 4;
    b = p[4];
    v |= (b & 0x7F) << 28;
    if (b < 0x80) return p + 5;
  }
  v = 0;
  for (int shift = 0; shift <= 63 && p != end; shift += 7) {
    const unsigned b = *p++;
    v |= static_cast<std::uint64_t>(b & 0x7F) << shift;
    if (!(b & 0x80)) return p;
  }
  return nullptr;
}

// One change of a run: a byte holding how many bytes the key shares with
// the key before it (bit 7 set for a deletion), a byte with the count of
// the bytes that follow, those bytes, then the ref (insertion) or the dup
// (deletion) as LEB128.
void put_op(std::string& out, std::string_view& last, const Row& row,
            std::optional<std::uint32_t> ref) {
  std::string_view key = row.view();
  std::size_t n = std::min(key.size(), last.size());
  // The shared head, eight bytes at a time (the first byte that differs is
  // the lowest of the difference on a little-endian machine).
  std::size_t shared = 0;
  for (; shared + 8 <= n; shared += 8) {
    std::uint64_t x, y;
    std::memcpy(&x, key.data() + shared, 8);
    std::memcpy(&y, last.data() + shared, 8);
    if (x != y) {
      if constexpr (std::endian::native == std::endian::little) {
        shared += static_cast<std::size_t>(__builtin_ctzll(x ^ y)) / 8;
        n = shared;
      }
      break;
    }
  }
  while (shared < n && key[shared] == last[shared]) ++shared;
  // At most 2 bytes of head, 32 of key and 5 of LEB128.
  char buf[2 + kMemoryKeyLen + 5];
  char* p = buf;
  *p++ = static_cast<char>(shared | (ref ? 0 : 0x80));
  *p++ = static_cast<char>(key.size() - shared);
  std::memcpy(p, key.data() + shared, key.size() - shared);
  p += key.size() - shared;
  std::uint32_t v = ref ? *ref : row.dup;
  while (v >= 0x80) {
    *p++ = static_cast<char>((v & 0x7F) | 0x80);
    v >>= 7;
  }
  *p++ = static_cast<char>(v);
  out.append(buf, static_cast<std::size_t>(p - buf));
  last = key;
}

// Calls each(row, deleted) for the changes of a run in order (a deletion's
// row has the dup and ref 0); false when the bytes are no run.
template <class F>
bool each_op(std::string_view ops, bool dups, F each) {
  char key[kMemoryKeyLen] = {};
  std::size_t len = 0, i = 0;
  while (i < ops.size()) {
    if (ops.size() - i < 2) return false;
    auto head = static_cast<unsigned char>(ops[i]);
    std::size_t shared = head & 0x7F, rest = static_cast<unsigned char>(ops[i + 1]);
    i += 2;
    if (shared > len || shared + rest > kMemoryKeyLen || rest > ops.size() - i) return false;
    std::memcpy(key + shared, ops.data() + i, rest);
    i += rest;
    len = shared + rest;
    std::uint64_t v = 0;
    if (!get_varint(ops, i, v) || v > 0xFFFFFFFFu) return false;
    if (head & 0x80) {
      each(Row{Row::Whole{}, key, len, static_cast<std::uint32_t>(v), 0}, true);
      continue;
    }
    const auto ref = static_cast<std::uint32_t>(v);
    each(Row{Row::Whole{}, key, len, dups ? ref : 0, ref}, false);
  }
  return true;
}

// One change applied to `rows`: an insertion of a row that is there gives
// it the new ref.
void apply_op(Rows& rows, const Row& r, bool deleted) {
  if (deleted) {
    rows.erase(r);
  } else if (Row* there = rows.insert(r)) {
    there->ref = r.ref;
  }
}

// Loads a tree kept in memory: its runs, then its parts of tree_log, with
// what replaying them one change after the other gives. The parts' changes
// are read first, sorted (the last change of an entry holds) and merged
// into the runs' rows as these are decoded: the runs of a tree written anew
// hold its rows in order and are appended as they come.
class RowsLoader {
 public:
  explicit RowsLoader(bool dups) : dups_(dups) {}

  // The tree's parts of tree_log, in order, before its runs.
  bool part(std::string_view ops) {
    return each_op(ops, dups_, [&](const Row& r, bool deleted) {
      changes_.push_back({r, deleted});
    });
  }
  // The changes of the parts sorted, the last of each entry kept.
  void parts_done() {
    if (changes_.empty()) return;
    std::stable_sort(changes_.begin(), changes_.end(),
                     [](const Change& a, const Change& b) { return RowLess{}(a.row, b.row); });
    std::size_t n = 0;
    for (std::size_t i = 0; i < changes_.size(); ++i) {
      if (i + 1 < changes_.size() && same(changes_[i].row, changes_[i + 1].row)) continue;
      changes_[n++] = changes_[i];
    }
    changes_.erase(changes_.begin() + static_cast<std::ptrdiff_t>(n), changes_.end());
  }

  // A run's changes: one that sorts after the rows loaded so far is
  // appended, after the parts' changes that come before it (a run of a tree
  // written anew holds nothing else), the others applied unless a part
  // changed their entry. While each change is appended, the next one's
  // order is read from the first byte of its own that it does not share
  // with the key before it. The changes of the parts merged so far all
  // stand before the last row or on it; those still to come, after it.
  bool run(std::string_view ops) {
    // Room for a copy of kMemoryKeyLen bytes at any place of the key.
    char key[2 * kMemoryKeyLen] = {};
    const auto* p = reinterpret_cast<const unsigned char*>(ops.data());
    const auto* const end = p + ops.size();
    std::size_t len = 0;
    bool appended = false;  // the change before is the last row
    lcp_ = kUnknown;
    while (p != end) {
      if (end - p < 2) return false;
      const unsigned head = p[0];
      const std::size_t shared = head & 0x7F, rest = p[1];
      p += 2;
      if (shared > len || shared + rest > kMemoryKeyLen || rest > static_cast<std::size_t>(end - p))
        return false;
      // Against the key before: -1 before it, 0 the same, 1 after, 2 not known.
      int order = 2;
      if (shared == len) {
        order = rest ? 1 : 0;
      } else if (!rest) {
        order = -1;
      } else if (p[0] != static_cast<unsigned char>(key[shared])) {
        order = p[0] > static_cast<unsigned char>(key[shared]) ? 1 : -1;
      }
      if (end - p >= static_cast<std::ptrdiff_t>(kMemoryKeyLen))
        std::memcpy(key + shared, p, kMemoryKeyLen);
      else
        std::memcpy(key + shared, p, rest);
      p += rest;
      len = shared + rest;
      std::uint64_t v = 0;
      p = read_varint(p, end, v);
      if (!p || v > 0xFFFFFFFFu) return false;
      const auto n = static_cast<std::uint32_t>(v);
      if (head & 0x80) {
        const Row r{Row::Whole{}, key, len, n, 0};
        rows_.seal();
        if (!changed(r)) apply_op(rows_, r, true);
        appended = false;
        continue;
      }
      const Row r{Row::Whole{}, key, len, dups_ ? n : 0, n};
      bool after;
      if (appended && order != 2)
        after = order > 0 || (order == 0 && r.dup > rows_.last()->dup);
      else
        after = rows_.size() == 0 || RowLess{}(*rows_.last(), r);
      if (!after) {
        rows_.seal();
        if (!changed(r)) apply_op(rows_, r, false);
        appended = false;
        continue;
      }
      const bool follows = appended && order != 2;  // r shares `shared` bytes with the last row
      appended = true;
      if (next_ < changes_.size() && !before_next(r, follows && shared > lcp_)) {
        lcp_ = kUnknown;
        take_changes_before(r);
        if (next_ < changes_.size() && same(changes_[next_].row, r)) {
          const Change& c = changes_[next_++];
          if (c.deleted) {
            appended = false;
          } else {
            rows_.push_back(c.row);
          }
          continue;
        }
      }
      rows_.push_back(r);
    }
    return true;
  }

  Rows finish() {
    for (; next_ < changes_.size(); ++next_)
      if (!changes_[next_].deleted) rows_.push_back(changes_[next_].row);
    rows_.seal();
    return std::move(rows_);
  }

 private:
  struct Change {
    Row row;
    bool deleted;
  };

  // Whether r sorts before the first change not merged yet. The last row
  // sorts before it, and the two share lcp_ bytes: a row that shares more
  // with the last row (`known`) shares the same with the change and sorts
  // before it too.
  bool before_next(const Row& r, bool known) {
    if (known) return true;
    const Row& c = changes_[next_].row;
    const std::size_t n = std::min(r.len, c.len);
    std::size_t i = 0;
    while (i < n && r.key[i] == c.key[i]) ++i;
    lcp_ = i;
    if (i < n) return static_cast<unsigned char>(r.key[i]) < static_cast<unsigned char>(c.key[i]);
    return r.len < c.len || (r.len == c.len && r.dup < c.dup);
  }

  // The parts' changes before r appended (they sort after the last row).
  void take_changes_before(const Row& r) {
    for (; next_ < changes_.size() && RowLess{}(changes_[next_].row, r); ++next_)
      if (!changes_[next_].deleted) rows_.push_back(changes_[next_].row);
  }
  // Whether a part changed the entry of r, which stands before the last
  // row or on it (any such change is merged already).
  bool changed(const Row& r) const {
    auto it = std::lower_bound(changes_.begin(), changes_.begin() + static_cast<std::ptrdiff_t>(next_), r,
                               [](const Change& c, const Row& x) { return RowLess{}(c.row, x); });
    return it != changes_.begin() + static_cast<std::ptrdiff_t>(next_) && same(it->row, r);
  }

  bool dups_;
  Rows rows_;
  std::vector<Change> changes_;
  std::size_t next_ = 0;  // the first change of the parts not merged yet
  static constexpr std::size_t kUnknown = ~std::size_t{0};
  std::size_t lcp_ = kUnknown;  // bytes the last row shares with that change
};

// One SQLite connection: a file or a memory database.
struct Db {
  sqlite3* h = nullptr;
  bool memory = false;
  std::string name;  // memory: its name; file: its canonical path
  bool in_txn = false;
  bool in_read = false;  // a read transaction open (begin_read)
  std::uint64_t next_ref = 1;  // 2^32 means used up
  bool next_ref_dirty = false;  // terms deleted in the open transaction
  std::uint64_t gen = 0;  // bumped by every write; kept cursor statements check it
  // Bumped by every change of a term's prev or next that a walk may meet
  // (an insertion after a term, a deletion, a rollback): while it stays,
  // the links a walk read stand as they were.
  std::uint64_t links_gen = 0;
  // The engine's change clock (shared by its databases) and the times of
  // this database's last changes: of a term replaced or deleted, of a
  // tree's keys, of a rollback (term_epoch, bt_version).
  std::uint64_t* clock = nullptr;
  // Where damage found is noted (nullptr: a read-only database, never
  // written); `damaged`: found in this database, which takes no more writes.
  DamageBook* book = nullptr;
  bool damaged = false;
  bool read_only = false;  // a file that cannot be written, opened for reading only
  bool checked = false;    // a file found sound when opened (or made anew) and written since
  bool opened = false;     // opened by db_open (not made): its soundness is kept beside it
  bool made_new = false;  // a file that held nothing, given the empty schema at open
  // The mark that ties the log to the file (log_check.h): its token (empty
  // for a memory database and one opened for reading) and counter; with
  // `log_fresh`, the next write writes it first (the log starts again).
  std::string log_token;
  std::uint64_t log_count = 0;
  bool log_fresh = false;
  int log_frames = 0;  // frames in the log after the last commit
  std::uint64_t epoch = 0;
  std::uint64_t rolled_back = 0;
  std::unordered_map<std::int64_t, std::uint64_t> tree_changed;
  // Trees kept in memory, by id; those made so in the open transaction.
  std::unordered_map<std::int64_t, MemTree> mirrors;
  std::vector<std::int64_t> kept_in_txn;
  std::array<sqlite3_stmt*, kQCount> q{};

  // The chains appended to lately (id and last term), so a run of appends
  // skips their look-up; the `last` column of their rows is written before
  // any other change of chain links, and a commit puts it in its row of
  // tree_log instead (read back at open). The last term appended is held
  // back until the next append gives its `next` (or it is read, or the
  // commit comes), so an append costs one write. Dropped, after writing, by
  // every other change of chain links.
  struct Tail {
    std::int64_t id = 0, last = 0;
    bool dirty = false;  // `last` not yet in the row
    bool held = false;   // the term `last` not yet in its table
    // `last` is known to end the chain (appended here, or its links read);
    // an end read from a row or from tree_log is checked before it is used.
    bool sure = false;
    std::int64_t held_prev = 0;
    std::string held_term;
  };
  std::unordered_map<std::string, Tail> tails;
  std::size_t held = 0;  // tails holding a term back
  std::uint64_t appends = 0;  // bumped by every append (which moves a chain's end)
  // The term a step reached, read with the step's back-link check: the
  // read of it that follows (ref_term) takes it from here while no write
  // came between.
  struct Reached {
    std::int64_t ref = 0;
    std::uint64_t gen = 0;
    std::string packed;
  } reached;

  Tail* tail_of(std::int64_t chain) {
    for (auto& [name, t] : tails)
      if (t.id == chain) return &t;
    return nullptr;
  }
  // The last term of the chain `chain` whose row says `row_last`: a tail
  // appended to is ahead of its row.
  std::int64_t end_of(std::int64_t chain, std::int64_t row_last) {
    const Tail* t = tail_of(chain);
    return t ? t->last : row_last;
  }
  // The first and last of chains by id, as their rows had them, for the
  // steps; dropped by every change of links and every append (which may
  // write a row's last and drop its tail).
  struct Ends {
    std::int64_t first = 0, last = 0;  // 0: no such chain
  };
  std::unordered_map<std::int64_t, Ends> ends;
  std::uint64_t ends_links = 0, ends_appends = 0;

  void put_term(std::int64_t ref, std::int64_t chain, std::int64_t prev, std::int64_t next,
                std::string_view term) {
    const std::string packed = pack::pack(term);
    sqlite3_stmt* s = stmt(kTermInsert);
    sqlite3_bind_int64(s, 1, ref);
    sqlite3_bind_int64(s, 2, chain);
    sqlite3_bind_int64(s, 3, prev);
    sqlite3_bind_int64(s, 4, next);
    sqlite3_bind_blob(s, 5, data_of(packed), static_cast<int>(packed.size()), SQLITE_STATIC);
    step_done(s);
  }

  void write_held(Tail& t, std::int64_t next) {
    if (!t.held) return;
    t.held = false;
    --held;
    put_term(t.last, t.id, t.held_prev, next, t.held_term);
  }

  // Writes the term at `ref` if a tail holds it back; true when it did.
  bool settle(std::int64_t ref) {
    if (!held) return false;
    for (auto& [name, t] : tails) {
      if (t.held && t.last == ref) {
        write_held(t, 0);
        return true;
      }
    }
    return false;
  }
  // The same for `ref` and the term held back after it.
  void settle_around(std::int64_t ref) {
    if (!held) return;
    for (auto& [name, t] : tails)
      if (t.held && (t.last == ref || t.held_prev == ref)) write_held(t, 0);
  }

  void write_tails() {
    for (auto& [name, t] : tails) {
      write_held(t, 0);
      if (!t.dirty) continue;
      sqlite3_stmt* s = stmt(kChainSetLast);
      sqlite3_bind_int64(s, 1, t.id);
      sqlite3_bind_int64(s, 2, t.last);
      step_done(s);
      t.dirty = false;
    }
  }
  void drop_tails() {
    write_tails();
    tails.clear();
  }

  // The ends of chains whose rows are behind: the last row of tree_log
  // holds them, as a part of tree id 0 (no tree has it) of (chain id, last)
  // pairs; a part with none says that no row is behind. `tails_logged`:
  // the last row holds some.
  bool tails_logged = false;

  void put_tails(std::string& row) {
    std::string part;
    for (auto& [name, t] : tails) {
      if (!t.dirty) continue;
      put_varint(part, static_cast<std::uint64_t>(t.id));
      put_varint(part, static_cast<std::uint64_t>(t.last));
    }
    if (part.empty() && !tails_logged) return;
    tails_logged = !part.empty();
    put_varint(row, 0);
    put_varint(row, part.size());
    row += part;
  }

  // Takes up the chain ends the last row of tree_log holds (at open, and
  // after a rollback). Raises kErrNotTermDb for a damaged row.
  void load_tails() {
    tails_logged = false;
    std::vector<std::pair<std::int64_t, std::int64_t>> ends;
    sqlite3_stmt* s = nullptr;
    int rc = sqlite3_prepare_v2(h, "SELECT ops FROM tree_log ORDER BY seq DESC LIMIT 1", -1, &s,
                                nullptr);
    bool sound = true;
    if (rc == SQLITE_OK && (rc = sqlite3_step(s)) == SQLITE_ROW) {
      const std::string_view row = column_view(s, 0);
      std::size_t i = 0;
      while (sound && i < row.size()) {
        std::uint64_t id = 0, n = 0;
        sound = get_varint(row, i, id) && get_varint(row, i, n) && n <= row.size() - i;
        if (sound && id == 0) {
          const std::string_view part = row.substr(i, n);
          std::size_t j = 0;
          while (sound && j < part.size()) {
            std::uint64_t chain = 0, last = 0;
            sound = get_varint(part, j, chain) && get_varint(part, j, last);
            if (sound)
              ends.emplace_back(static_cast<std::int64_t>(chain), static_cast<std::int64_t>(last));
          }
        }
        i += n;
      }
      rc = SQLITE_DONE;
    }
    sqlite3_finalize(s);
    if (!sound) damage_fault("damaged chain ends");
    if (rc != SQLITE_DONE) damage_fault(sqlite3_errmsg(h));
    for (const auto& [chain, last] : ends) {
      rc = sqlite3_prepare_v2(h, "SELECT name FROM chains WHERE id = ?1", -1, &s, nullptr);
      std::string name;
      bool found = false;
      if (rc == SQLITE_OK) {
        sqlite3_bind_int64(s, 1, chain);
        if ((rc = sqlite3_step(s)) == SQLITE_ROW) {
          name = column_bytes(s, 0);
          found = true;
        }
      }
      sqlite3_finalize(s);
      if (!found) damage_fault("damaged chain ends");
      Tail& t = tails[name];
      t.id = chain;
      t.last = last;
      t.dirty = true;
    }
    tails_logged = !ends.empty();
  }

  ~Db() {
    // Closing moves the log into the file: it gets a token of its own.
    if (!damaged) {
      try {
        new_token();
      } catch (...) {
      }
    }
    for (auto* s : q) sqlite3_finalize(s);
    sqlite3_close_v2(h);
    // Closing moved what the log held (committed before the damage was
    // found) into the file: the mark follows the file as it is now.
    if (damaged && book && !memory) DamageBook::mark(name);
    else if (book && !memory && checked) book->closed_sound(name, opened);
  }

  [[noreturn]] void storage_fault(int rc) {
    std::string msg = std::string(sqlite3_errstr(rc)) + ": " + sqlite3_errmsg(h);
    if (damage_code(rc, h)) damage_fault(msg);
    int code = (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED ? kErrHeldElsewhere
                                                                          : kErrStorage;
    rollback();
    fail(code, msg);
  }

  // Damage found: noted, so the database takes no more writes; the open
  // transaction is dropped.
  void note_damage() {
    if (damaged) return;
    damaged = true;
    if (book) book->found(name, memory);
  }
  [[noreturn]] void damage_fault(const std::string& detail) {
    note_damage();
    rollback();
    fail(kErrNotTermDb, detail + ": " + name);
  }

  void touch_terms() { epoch = ++*clock; }
  // The refs replaced or deleted, each with the epoch of its change; the log
  // holds every change after `log_from` (terms_changed_since).
  static constexpr std::size_t kMaxChanges = 1 << 14;
  std::vector<std::pair<std::uint64_t, std::uint32_t>> changes;
  std::uint64_t log_from = 0;
  void note_change(std::uint32_t ref) {
    if (changes.size() >= kMaxChanges) {
      changes.clear();
      log_from = epoch;
    }
    changes.emplace_back(epoch, ref);
  }
  void restart_log() {
    changes.clear();
    log_from = epoch;
  }
  void touch_tree(std::int64_t tree) { tree_changed[tree] = ++*clock; }

  void exec(const char* sql) {
    int rc = sqlite3_exec(h, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) storage_fault(rc);
  }

  sqlite3_stmt* stmt(Q which) {
    sqlite3_stmt*& s = q[which];
    if (!s) {
      int rc = sqlite3_prepare_v3(h, kSql[which], -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr);
      if (rc != SQLITE_OK) storage_fault(rc);
    }
    return s;
  }

  void begin_write() {
    if (damaged) fail(kErrDamaged, name);
    if (read_only) fail(kErrReadOnly, name);
    ++gen;
    if (in_txn) return;
    end_read();
    txn(kBeginImmediate);
    in_txn = true;
    if (log_fresh) {
      // The log starts here: its first pages hold the file's token.
      log_fresh = false;
      put_mark();
    }
  }

  void put_mark() {
    sqlite3_stmt* s = stmt(kPutMark);
    const std::string v = log_mark(log_token, ++log_count);
    sqlite3_bind_blob(s, 1, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    step_done(s);
  }

  // A new token for the file, written when the log holds what was written
  // since the last one (or the file has none yet), so that the checkpoint
  // after it leaves the file with a token no earlier state of it had.
  void new_token() {
    if (log_token.empty() || log_fresh || read_only || damaged) return;
    if (in_txn || in_read) commit();
    log_token.assign(16, '\0');
    sqlite3_randomness(16, log_token.data());
    txn(kBeginImmediate);
    in_txn = true;
    put_mark();
    txn(kCommit);
    in_txn = false;
    if (int rc = log_vfs_flush(h)) fail(kErrStorage, std::string(sqlite3_errstr(rc)) + ": " + name);
  }

  // At an opening for writing: takes up the file's mark, or gives a file
  // without one (made by an earlier build) its first, moved into the file
  // at once, so that a log written over it from now on can be told.
  void open_mark() {
    sqlite3_stmt* s = nullptr;
    std::string v;
    if (sqlite3_prepare_v2(h, "SELECT v FROM meta WHERE k = 'log_mark'", -1, &s, nullptr) ==
            SQLITE_OK &&
        sqlite3_step(s) == SQLITE_ROW)
      v = column_bytes(s, 0);
    sqlite3_finalize(s);
    log_token.assign(16, '\0');
    if (v.size() == kLogMarkSize) {
      log_token = v.substr(16, 16);
      log_count = 0;
      for (std::size_t i = 32; i < kLogMarkSize; ++i)
        log_count = log_count << 8 | static_cast<unsigned char>(v[i]);
      log_fresh = true;
      return;
    }
    log_fresh = false;
    checkpoint_log();
  }

  // Moves the log into the file (a new token first) and empties it.
  void checkpoint_log() {
    new_token();
    int rc = sqlite3_wal_checkpoint_v2(h, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    if (rc != SQLITE_OK) fail(kErrStorage, std::string(sqlite3_errstr(rc)) + ": " + name);
    log_frames = 0;
    if (!log_token.empty()) log_fresh = true;
  }

  // Reads between writes share one read transaction instead of starting
  // one per statement; it ends before the next write and at every commit.
  void begin_read() {
    if (in_txn || in_read) return;
    txn(kBegin);
    in_read = true;
  }
  void end_read() {
    if (!in_read) return;
    in_read = false;
    txn(kCommit);
  }

  // Runs BEGIN, BEGIN IMMEDIATE or COMMIT (a read or write every sentence
  // makes; sqlite3_exec would compile them each time).
  void txn(Q which) { step_done(stmt(which)); }

  // Runs a prepared statement that returns no row, ready for its next use.
  void step_done(sqlite3_stmt* s) {
    int rc = sqlite3_step(s);
    sqlite3_reset(s);
    if (rc != SQLITE_DONE) storage_fault(rc);
  }

  // Loads the entries of a tree kept in memory from its runs and its parts
  // of tree_log.
  Rows& rows_of(std::int64_t tree, MemTree& m) {
    if (m.rows) return *m.rows;
    RowsLoader loaded(m.dups);
    m.base_bytes = m.log_bytes = 0;
    begin_read();
    int rc = SQLITE_DONE;
    bool sound = true;
    sqlite3_stmt* s = stmt(kLogRows);
    while (sound && (rc = sqlite3_step(s)) == SQLITE_ROW) {
      const std::string_view row = column_view(s, 0);
      std::size_t i = 0;
      while (sound && i < row.size()) {
        std::uint64_t id = 0, n = 0;
        sound = get_varint(row, i, id) && get_varint(row, i, n) && n <= row.size() - i;
        if (!sound || static_cast<std::int64_t>(id) != tree) {
          i += n;
          continue;
        }
        sound = loaded.part(row.substr(i, n));
        m.log_bytes += n;
        i += n;
      }
    }
    sqlite3_reset(s);
    if (sound && rc == SQLITE_DONE) {
      loaded.parts_done();
      s = stmt(kRunsOfTree);
      sqlite3_bind_int64(s, 1, tree);
      while (sound && (rc = sqlite3_step(s)) == SQLITE_ROW) {
        std::string_view ops = column_view(s, 1);
        sound = loaded.run(ops);
        m.base_bytes += ops.size();
      }
      sqlite3_reset(s);
    }
    if (!sound) damage_fault("damaged tree");
    if (rc != SQLITE_DONE) storage_fault(rc);
    m.rows = loaded.finish();
    return *m.rows;
  }

  void insert_run(std::int64_t tree, std::int64_t run, std::string_view ops) {
    sqlite3_stmt* s = stmt(kRunInsert);
    sqlite3_bind_int64(s, 1, tree);
    sqlite3_bind_int64(s, 2, run);
    sqlite3_bind_blob(s, 3, data_of(ops), static_cast<int>(ops.size()), SQLITE_STATIC);
    step_done(s);
  }

  // The size runs are cut at. The runs table is an index B-tree, which
  // reads the whole of a row that overflows its page each time a seek
  // compares with it: runs of tens of kilobytes made every insertion of a
  // run read them. A large tree's runs stay on their page; a small tree's
  // spill into one overflow page, about full, so it keeps few runs.
  static constexpr std::size_t kRunBytesLarge = 950;
  static constexpr std::size_t kRunBytesSmall = 4500;
  static std::size_t run_bytes(std::uint64_t tree_bytes) {
    return tree_bytes >= (std::uint64_t{1} << 17) ? kRunBytesLarge : kRunBytesSmall;
  }

  // Writes the whole tree anew as runs of its entries.
  void rewrite_runs(std::int64_t tree, MemTree& m) {
    sqlite3_stmt* s = stmt(kRunsDelete);
    sqlite3_bind_int64(s, 1, tree);
    step_done(s);
    std::string ops;
    std::string_view last;
    const std::size_t cut = run_bytes(m.base_bytes + m.log_bytes);
    if (sizes_known) base_total -= std::min(base_total, m.base_bytes);
    std::int64_t run = 0;
    m.base_bytes = m.log_bytes = 0;
    auto put = [&] {
      insert_run(tree, run++, ops);
      m.base_bytes += ops.size();
      ops.clear();
      last = {};
    };
    m.rows->each([&](const Row& r) {
      put_op(ops, last, r, r.ref);
      if (ops.size() >= cut) put();
    });
    if (!ops.empty()) put();
    m.pending.clear();
    if (sizes_known) base_total += m.base_bytes;
  }

  // Appends the pending changes of a tree kept in memory to `row` as its
  // part (in (key, dup) order, the last change of each entry; they touch
  // distinct entries, so they replay in any grouping).
  static constexpr std::size_t kMaxPending = 1 << 16;
  std::string scratch_;  // put_part's buffer, kept for its capacity
  void put_part(std::string& row, std::int64_t tree, MemTree& m) {
    if (m.pending.empty()) return;
    auto less = [](const auto& a, const auto& b) { return RowLess{}(a.first, b.first); };
    auto& p = m.pending;
    if (p.size() <= 16) {
      // A commit's few changes: an insertion sort, stable, without the
      // buffer stable_sort takes.
      for (std::size_t i = 1; i < p.size(); ++i)
        for (std::size_t j = i; j > 0 && less(p[j], p[j - 1]); --j) std::swap(p[j], p[j - 1]);
    } else {
      std::stable_sort(p.begin(), p.end(), less);
    }
    std::string& ops = scratch_;
    ops.clear();
    std::string_view last;
    for (std::size_t i = 0; i < m.pending.size(); ++i) {
      if (i + 1 < m.pending.size() && same(m.pending[i].first, m.pending[i + 1].first)) continue;
      put_op(ops, last, m.pending[i].first, m.pending[i].second);
    }
    m.pending.clear();
    m.log_bytes += ops.size();
    put_varint(row, static_cast<std::uint64_t>(tree));
    put_varint(row, ops.size());
    row += ops;
  }

  // The bytes of tree_log and of runs, known from the first write of
  // tree_log on (not across a rollback or the deletion of a kept tree).
  bool sizes_known = false;
  std::uint64_t log_total = 0, base_total = 0;

  void load_sizes() {
    if (sizes_known) return;
    sqlite3_stmt* s = stmt(kLogSizes);
    int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW) {
      log_total = static_cast<std::uint64_t>(sqlite3_column_int64(s, 0));
      base_total = static_cast<std::uint64_t>(sqlite3_column_int64(s, 1));
    }
    sqlite3_reset(s);
    if (rc != SQLITE_ROW) storage_fault(rc);
    sizes_known = true;
  }

  void insert_log(std::string_view row) {
    if (row.empty()) return;
    load_sizes();
    sqlite3_stmt* s = stmt(kLogInsert);
    sqlite3_bind_blob(s, 1, data_of(row), static_cast<int>(row.size()), SQLITE_STATIC);
    step_done(s);
    log_total += row.size();
  }

  // The changes of one tree kept in memory, as a row of its own (a long
  // transaction writes them before the commit, so it holds no more).
  void write_run(std::int64_t tree, MemTree& m) {
    std::string row;
    put_part(row, tree, m);
    insert_log(row);
  }

  // The changes of every tree kept in memory, as one row; every kept tree
  // written anew when tree_log has grown to the size of the runs: a tree is
  // loaded from its runs in one pass, while the log's changes are sorted
  // first (a smaller bound makes the rewrites cost more than they save).
  void write_runs() {
    std::string row;
    for (auto& [tree, m] : mirrors) put_part(row, tree, m);
    put_tails(row);
    if (row.empty()) return;
    insert_log(row);
    if (log_total > std::max<std::uint64_t>(base_total, 1u << 16)) compact();
  }

  // Every kept tree written anew as runs, tree_log emptied.
  void compact() {
    std::vector<std::int64_t> kept;
    {
      sqlite3_stmt* s = stmt(kKeptTrees);
      int rc;
      while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        const std::int64_t id = sqlite3_column_int64(s, 0);
        mirrors.try_emplace(id).first->second.dups = sqlite3_column_int64(s, 1) != 0;
        kept.push_back(id);
      }
      sqlite3_reset(s);
      if (rc != SQLITE_DONE) storage_fault(rc);
    }
    for (std::int64_t id : kept) rows_of(id, mirrors[id]);
    for (std::int64_t id : kept) rewrite_runs(id, mirrors[id]);
    write_tails();  // the chain ends into their rows
    step_done(stmt(kLogClear));
    tails_logged = false;
    sizes_known = false;
  }

  void commit() {
    if (!in_txn) return end_read();
    for (auto& [name, t] : tails) write_held(t, 0);
    write_runs();
    if (next_ref_dirty) {
      sqlite3_stmt* s = stmt(kSetNextRef);
      sqlite3_bind_int64(s, 1, static_cast<sqlite3_int64>(next_ref));
      step_done(s);
    }
    txn(kCommit);
    in_txn = false;
    next_ref_dirty = false;
    int rc = SQLITE_OK;
    // The log's writes were made inside the commit; this only makes sure.
    if (!memory && (rc = log_vfs_flush(h)) != SQLITE_OK)
      fail(kErrStorage, std::string(sqlite3_errstr(rc)) + ": " + name);
    kept_in_txn.clear();
    // The log is checkpointed by itself only past 40 MB (each such
    // checkpoint costs two syncs), else at checkpoint() and close. The
    // commit stands whatever becomes of it: a checkpoint that fails is
    // tried again after a later commit.
    if (!memory && log_frames >= kAutoCheckpoint) {
      try {
        checkpoint_log();
      } catch (const RunError&) {
      }
    }
  }

  // Drops the open transaction; used after a storage fault. Never throws.
  void rollback() noexcept {
    ++gen;
    ++links_gen;
    if (in_read) {
      in_read = false;
      sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    if (!in_txn) return;
    in_txn = false;
    tails.clear();  // their rows go back with the transaction
    held = 0;
    tails_logged = false;
    touch_terms();
    rolled_back = epoch;
    restart_log();
    for (std::int64_t tree : kept_in_txn) mirrors.erase(tree);  // back in keys
    kept_in_txn.clear();
    sizes_known = false;
    for (auto& [tree, m] : mirrors) {
      m.rows.reset();
      m.pending.clear();
    }
    for (auto* s : q)
      if (s) sqlite3_reset(s);
    sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr);
    next_ref_dirty = false;
    if (!log_token.empty()) log_fresh = true;  // the mark went back with it
    try {
      load_next_ref();
      load_tails();
    } catch (...) {
    }
  }

  void load_next_ref() {
    sqlite3_stmt* s = nullptr;
    int rc = sqlite3_prepare_v2(
        h, "SELECT max(coalesce((SELECT v FROM meta WHERE k = 'next_ref'), 1),"
           " coalesce((SELECT max(ref) FROM terms), 0) + 1)",
        -1, &s, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(s);
    if (rc == SQLITE_ROW) next_ref = static_cast<std::uint64_t>(sqlite3_column_int64(s, 0));
    sqlite3_finalize(s);
    if (rc != SQLITE_ROW) damage_fault(sqlite3_errmsg(h));
  }

  Ref alloc_ref() {
    if (next_ref > 0xFFFFFFFFu) fail(kErrRefsExhausted);
    return Ref{static_cast<std::uint32_t>(next_ref++)};
  }
};

// One use of a cached statement: binds, steps, and resets on scope exit.
// Bound views must outlive the Use.
class Use {
 public:
  Use(Db& db, Q which) : db_(db), s_(db.stmt(which)) { db.begin_read(); }
  ~Use() {
    sqlite3_reset(s_);  // every use binds every parameter afresh
  }
  Use(const Use&) = delete;
  Use& operator=(const Use&) = delete;

  Use& bind(int i, std::int64_t v) {
    sqlite3_bind_int64(s_, i, v);
    return *this;
  }
  Use& bind(int i, std::string_view v) {
    sqlite3_bind_blob(s_, i, data_of(v), static_cast<int>(v.size()), SQLITE_STATIC);
    return *this;
  }
  // The result of a write that may break a constraint: SQLITE_DONE or
  // SQLITE_CONSTRAINT (only the statement is undone); raises on a fault.
  int step_write() {
    int rc = sqlite3_step(s_);
    if (rc == SQLITE_DONE || rc == SQLITE_CONSTRAINT) return rc;
    db_.storage_fault(rc);
  }
  // True for a row, false when done; raises on a fault.
  bool step() {
    int rc = sqlite3_step(s_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    db_.storage_fault(rc);
  }
  void run() { step(); }
  std::int64_t i64(int col) const { return sqlite3_column_int64(s_, col); }
  std::string bytes(int col) const { return column_bytes(s_, col); }
  std::string term(int col) const {
    auto t = pack::unpack(column_view(s_, col));
    if (!t) db_.damage_fault("damaged term");
    return std::move(*t);
  }
  int changes() const { return sqlite3_changes(db_.h); }
  sqlite3_stmt* stmt() const { return s_; }

 private:
  Db& db_;
  sqlite3_stmt* s_;
};

std::string memory_key(const std::string& name) { return name; }

std::string file_key(const std::string& name) {
  std::error_code ec;
  fs::path p = fs::weakly_canonical(fs::path(name), ec);
  return ec ? fs::absolute(fs::path(name)).lexically_normal().string() : p.string();
}

bool is_memory(db_place place) { return place != db_place::in_file; }

void remove_file_set(const std::string& path) {
  std::error_code ec;
  fs::remove(path + "-wal", ec);
  fs::remove(path + "-shm", ec);
  fs::remove(path, ec);
  fs::remove(path + ".kqsound", ec);
}

// Refuses a file whose log cannot be replayed onto it (log_check.h):
// nothing is opened, nothing written. A log that another process may be
// writing as it is read is left to SQLite's lock (kErrHeldElsewhere).
// Gives whether a log of its own is there to replay.
bool check_log(const std::string& path) {
  const LogState log = log_state(path);
  if (log == LogState::none) return false;
  if (log == LogState::own) return true;
  if (held_by_another(path)) fail(kErrHeldElsewhere, path);
  fail(log == LogState::damaged ? kErrDamagedLog : kErrForeignLog, path + "-wal");
}

// How long a file held by another process is waited for.
constexpr int kBusyMs = 2000;

sqlite3* open_connection(const std::string& target, int flags) {
  sqlite3* h = nullptr;
  const char* vfs = target == ":memory:" ? nullptr : log_vfs_name();
  int rc = sqlite3_open_v2(target.c_str(), &h, flags | SQLITE_OPEN_NOMUTEX, vfs);
  if (rc != SQLITE_OK) {
    std::string msg = h ? sqlite3_errmsg(h) : sqlite3_errstr(rc);
    sqlite3_close_v2(h);
    fail(kErrStorage, msg + ": " + target);
  }
  sqlite3_extended_result_codes(h, 0);
  sqlite3_busy_timeout(h, kBusyMs);
  return h;
}

std::shared_ptr<Db> make_db(sqlite3* h, bool memory, std::string name, std::uint64_t* clock) {
  auto db = std::make_shared<Db>();
  db->clock = clock;
  db->touch_terms();
  db->restart_log();
  db->h = h;
  db->memory = memory;
  db->name = std::move(name);
  return db;
}

void set_file_pragmas(Db& db) {
  db.exec("PRAGMA locking_mode = EXCLUSIVE");
  db.exec("PRAGMA journal_mode = WAL");
  // A commit appends to the log; a checkpoint syncs it into the file.
  db.exec("PRAGMA synchronous = NORMAL");
  // No checkpoint of SQLite's own: the engine's (Db::checkpoint_log) writes
  // a new token first.
  sqlite3_wal_hook(
      db.h,
      [](void* p, sqlite3*, const char*, int frames) {
        static_cast<Db*>(p)->log_frames = frames;
        return SQLITE_OK;
      },
      &db);
  // KiB: the pages a commit and a load touch, not the whole of a large file
  // (kept trees and the entry caches hold what is read again and again).
  db.exec("PRAGMA cache_size = -16384");
}

// One integer a query gives, or the SQLite error code (negated).
std::int64_t query_int(sqlite3* h, const char* sql, int* rc_out) {
  sqlite3_stmt* s = nullptr;
  int rc = sqlite3_prepare_v2(h, sql, -1, &s, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_step(s);
  std::int64_t v = rc == SQLITE_ROW ? sqlite3_column_int64(s, 0) : 0;
  sqlite3_finalize(s);
  *rc_out = rc;
  return v;
}

[[noreturn]] void open_fault(int rc, Db& db) {
  if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) fail(kErrHeldElsewhere, db.name);
  if (rc == SQLITE_READONLY) fail(kErrFolderReadOnly, db.name);
  // A file that is no SQLite database at all (a text, another program's
  // file) is not a damaged store: nothing is noted beside it.
  if (damage_code(rc, db.h) && (db.memory || sqlite_file(db.h))) db.note_damage();
  fail(kErrNotTermDb, db.name);
}

void convert_terms(Db& db);

// Converts a database of an earlier layout in one transaction: a
// conversion cut short leaves the file as it was.
void convert_layout(Db& db, std::int64_t layout) {
  db.exec("BEGIN IMMEDIATE");
  db.in_txn = true;
  db.exec("CREATE TABLE tree_log(seq INTEGER PRIMARY KEY, ops BLOB NOT NULL);");
  if (layout == 0) convert_terms(db);
  db.exec("PRAGMA user_version = 2");  // kLayout
  db.commit();
}

// Layout 0 to 1: a mem column and runs for the trees, terms packed.
void convert_terms(Db& db) {
  db.exec("ALTER TABLE trees ADD COLUMN mem INTEGER NOT NULL DEFAULT 0;"
          "CREATE TABLE runs(tree INTEGER NOT NULL, run INTEGER NOT NULL, ops BLOB NOT NULL,"
          " PRIMARY KEY(tree, run)) WITHOUT ROWID;");
  sqlite3_stmt* read = nullptr;
  sqlite3_stmt* write = nullptr;
  int rc = sqlite3_prepare_v2(db.h, "SELECT ref, data FROM terms WHERE ref > ?1 ORDER BY ref LIMIT 512",
                              -1, &read, nullptr);
  if (rc == SQLITE_OK)
    rc = sqlite3_prepare_v2(db.h, "UPDATE terms SET data = ?2 WHERE ref = ?1", -1, &write, nullptr);
  std::vector<std::pair<std::int64_t, std::string>> batch;
  std::int64_t after = 0;
  while (rc == SQLITE_OK) {
    batch.clear();
    sqlite3_bind_int64(read, 1, after);
    while ((rc = sqlite3_step(read)) == SQLITE_ROW)
      batch.emplace_back(sqlite3_column_int64(read, 0), pack::pack(column_view(read, 1)));
    sqlite3_reset(read);
    if (rc != SQLITE_DONE) break;
    rc = SQLITE_OK;
    if (batch.empty()) break;
    for (const auto& [ref, packed] : batch) {
      sqlite3_bind_int64(write, 1, ref);
      sqlite3_bind_blob(write, 2, data_of(packed), static_cast<int>(packed.size()), SQLITE_STATIC);
      rc = sqlite3_step(write);
      sqlite3_reset(write);
      if (rc != SQLITE_DONE) break;
      rc = SQLITE_OK;
    }
    after = batch.back().first;
  }
  sqlite3_finalize(read);
  sqlite3_finalize(write);
  if (rc != SQLITE_OK) db.storage_fault(rc);
}

// Loads the reference counter and the chain ends. Damage met there leaves
// the database open for what can still be read (it takes no writes).
void load_counters(Db& db) {
  try {
    db.load_next_ref();
    db.load_tails();
  } catch (const RunError& e) {
    if (e.code() != kErrNotTermDb || !db.damaged) throw;
  }
}

// Checks that `db` is a term database and loads its reference counter.
// With `fresh_if_empty`, a database that holds no table and no mark yet
// (a creation killed before its first commit) gets the empty schema.
void verify(Db& db, bool fresh_if_empty = false) {
  int rc = 0;
  std::int64_t app = query_int(db.h, "PRAGMA application_id", &rc);
  if (rc != SQLITE_ROW) open_fault(rc, db);
  if (app != kAppId && fresh_if_empty) {
    std::int64_t tables = query_int(db.h, "SELECT count(*) FROM sqlite_master", &rc);
    if (rc != SQLITE_ROW) open_fault(rc, db);
    if (app == 0 && tables == 0) {
      db.exec("BEGIN IMMEDIATE");
      db.in_txn = true;
      db.exec(kSchema);
      db.commit();
      app = kAppId;
      db.made_new = true;
    }
  }
  if (app != kAppId) fail(kErrNotTermDb, db.name);
  std::int64_t layout = query_int(db.h, "PRAGMA user_version", &rc);
  if (rc != SQLITE_ROW) open_fault(rc, db);
  if (layout > kLayout) fail(kErrNotTermDb, db.name + ": a later layout");
  if (layout < kLayout) convert_layout(db, layout);
  load_counters(db);
}

// Checks a file opened read-only: a term database of this layout or an
// earlier one (an earlier one is converted in a copy, never in the file).
void verify_read_only(Db& db) {
  int rc = 0;
  const std::int64_t app = query_int(db.h, "PRAGMA application_id", &rc);
  if (rc != SQLITE_ROW) open_fault(rc, db);
  if (app != kAppId) fail(kErrNotTermDb, db.name);
  const std::int64_t layout = query_int(db.h, "PRAGMA user_version", &rc);
  if (rc != SQLITE_ROW) open_fault(rc, db);
  if (layout > kLayout) fail(kErrNotTermDb, db.name + ": a later layout");
  if (layout < kLayout) return;
  load_counters(db);
}

// The URI of a file opened read-only and shared. Without a log beside it
// nobody writes the file (every copy of the program reads it so, and saves
// go to a new file renamed over it): it is read as it stands, without
// locks, and nothing is created beside it. With a log it is read through
// the log under SQLite's shared locks.
std::string read_only_uri(const std::string& path) {
  static const char* hex = "0123456789ABCDEF";
  std::string uri = "file:";
  for (unsigned char c : path) {
    if (std::isalnum(c) || c == '/' || c == '.' || c == '-' || c == '_' || c == '~') {
      uri += static_cast<char>(c);
    } else {
      uri += '%';
      uri += hex[c >> 4];
      uri += hex[c & 15];
    }
  }
  std::error_code ec;
  uri += fs::exists(path + "-wal", ec) ? "?mode=ro" : "?mode=ro&immutable=1";
  return uri;
}

// Whether `head`, the whole of a file shorter than SQLite's header, begins
// as an SQLite file does (16 bytes of it or fewer included).
bool sqlite_prefix(const std::string& head) {
  const std::size_t n = std::min(head.size(), sizeof kSqliteMagic);
  return n > 0 && std::memcmp(head.data(), kSqliteMagic, n) == 0;
}

// A file shorter than SQLite's header: one that begins as an SQLite file
// does is cut short, damage; any other is no term database. SQLite itself takes such a file as empty and would
// write a new database over it; only a file of 0 bytes is empty.
void check_short(Db& db) {
  // The size as the file system has it: SQLite's own takes a file of one
  // byte for an empty one.
  struct stat st {};
  if (::stat(db.name.c_str(), &st) != 0 || st.st_size == 0 || st.st_size >= 100) return;
  std::string head(static_cast<std::size_t>(st.st_size), '\0');
  sqlite3_file* f = nullptr;
  if (sqlite3_file_control(db.h, "main", SQLITE_FCNTL_FILE_POINTER, &f) != SQLITE_OK || !f ||
      !f->pMethods || f->pMethods->xRead(f, head.data(), static_cast<int>(head.size()), 0) != SQLITE_OK)
    return;
  if (!sqlite_prefix(head)) fail(kErrNotTermDb, db.name);
  db.note_damage();
  fail(kErrNotTermDb, "cut short: " + db.name);
}

// The faults SQLite's `check` ("integrity_check" or "quick_check") finds
// in the database on `h`; none when it is sound.
// It reads every page once, through a page cache of its own size: the
// store's cache is given back as it was, holding none of those pages.
std::vector<std::string> check_faults(sqlite3* h, const char* check) {
  std::vector<std::string> faults;
  int rc = 0;
  const std::int64_t cache = query_int(h, "PRAGMA cache_size", &rc);
  const bool sized = rc == SQLITE_ROW;
  if (sized) sqlite3_exec(h, "PRAGMA cache_size = -256", nullptr, nullptr, nullptr);
  sqlite3_stmt* s = nullptr;
  rc = sqlite3_prepare_v2(h, (std::string("PRAGMA ") + check).c_str(), -1, &s, nullptr);
  while (rc == SQLITE_OK && (rc = sqlite3_step(s)) == SQLITE_ROW) {
    std::string line = column_bytes(s, 0);
    if (line != "ok") faults.push_back(std::move(line));
    rc = SQLITE_OK;
  }
  sqlite3_finalize(s);
  if (sized)
    sqlite3_exec(h, ("PRAGMA cache_size = " + std::to_string(cache)).c_str(), nullptr, nullptr,
                 nullptr);
  if (rc != SQLITE_DONE && rc != SQLITE_OK) faults.push_back(sqlite3_errstr(rc));
  return faults;
}

// Whether this process may write the file `path` and its folder (for its
// log). Only a refusal of the right counts; other faults show at the write.
bool writable(const std::string& path) {
  auto refused = [](const char* p) {
    return ::access(p, W_OK) != 0 && (errno == EACCES || errno == EROFS || errno == EPERM);
  };
  fs::path dir = fs::path(path).parent_path();
  if (dir.empty()) dir = ".";
  return !refused(path.c_str()) && !refused(dir.c_str());
}

// A file database needs its folder writable (for the file and its log).
void check_folder(const std::string& path) {
  fs::path dir = fs::path(path).parent_path();
  if (dir.empty()) dir = ".";
  if (::access(dir.c_str(), W_OK) != 0 && (errno == EACCES || errno == EROFS || errno == EPERM))
    fail(kErrFolderReadOnly, dir.string());
}

}  // namespace

// ---- Cursors -------------------------------------------------------------

namespace {

enum class Place { unplaced, on, behind };

struct Cursor {
  std::shared_ptr<Db> db;
  db_selector via{};
  std::int64_t tree = 0;
  std::uint32_t key_len = 0;
  std::uint32_t order = 0;
  bool dups = false;

  Place place = Place::unplaced;
  Entry at;                // valid while place == on
  std::int64_t at_dup = 0;  // the dup column of `at`
  // The place of `at` among the rows of a tree kept in memory, valid while
  // the rows' stamp is at_stamp (0: not known): steps from it need no search.
  std::uint64_t at_stamp = 0;
  Rows::Place at_place;

  // Statements kept running between steps. `kept` is the one positioned
  // on `at` (valid only while db->gen == kept_gen).
  sqlite3_stmt* fwd = nullptr;  // (key, dup) > (?2, ?3) ascending
  sqlite3_stmt* bwd = nullptr;  // (key, dup) < (?2, ?3) descending
  sqlite3_stmt* all_bwd = nullptr;  // every entry descending
  sqlite3_stmt* has = nullptr;  // a row under (tree, ?2): key_present
  sqlite3_stmt* kept = nullptr;
  std::uint64_t kept_gen = 0;

  ~Cursor() {
    sqlite3_finalize(fwd);
    sqlite3_finalize(bwd);
    sqlite3_finalize(all_bwd);
    sqlite3_finalize(has);
  }

  void drop_kept() {
    if (kept) sqlite3_reset(kept);
    kept = nullptr;
  }

  void unplace() {
    drop_kept();
    place = Place::unplaced;
  }

  sqlite3_stmt* prepared(sqlite3_stmt*& s, const char* sql) {
    if (!s) {
      int rc = sqlite3_prepare_v3(db->h, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr);
      if (rc != SQLITE_OK) db->storage_fault(rc);
    }
    return s;
  }

  // Starts `s` afresh (bound to the tree and, when given, a bound entry).
  std::int64_t dup_of(Ref r) const { return dups ? r.id : 0; }

  void start(sqlite3_stmt* s, std::string_view key, std::int64_t dup, bool with_bound) {
    drop_kept();
    db->begin_read();
    sqlite3_reset(s);
    sqlite3_bind_int64(s, 1, tree);
    if (with_bound) {
      sqlite3_bind_blob(s, 2, data_of(key), static_cast<int>(key.size()), SQLITE_TRANSIENT);
      sqlite3_bind_int64(s, 3, dup);
    }
    kept = s;
    kept_gen = db->gen;
  }

  // Steps the kept statement: lands on its next row, or gives false with
  // the statement dropped.
  bool advance() {
    int rc = sqlite3_step(kept);
    if (rc == SQLITE_ROW) {
      const void* p = sqlite3_column_blob(kept, 0);
      int n = sqlite3_column_bytes(kept, 0);
      at.key.assign(p ? static_cast<const char*>(p) : "", static_cast<std::size_t>(n));
      at.ref = Ref{static_cast<std::uint32_t>(sqlite3_column_int64(kept, 1))};
      at_dup = sqlite3_column_int64(kept, 2);
      at_stamp = 0;
      place = Place::on;
      return true;
    }
    drop_kept();
    if (rc != SQLITE_DONE) db->storage_fault(rc);
    return false;
  }

  bool kept_valid(sqlite3_stmt* s) const { return kept == s && kept_gen == db->gen; }

  sqlite3_stmt* fwd_stmt() {
    return prepared(fwd,
                    "SELECT key, ref, dup FROM keys WHERE tree = ?1 AND (key, dup) > (?2, ?3)"
                    " ORDER BY key, dup");
  }
  sqlite3_stmt* bwd_stmt() {
    return prepared(bwd,
                    "SELECT key, ref, dup FROM keys WHERE tree = ?1 AND (key, dup) < (?2, ?3)"
                    " ORDER BY key DESC, dup DESC");
  }
  sqlite3_stmt* all_bwd_stmt() {
    return prepared(all_bwd,
                    "SELECT key, ref, dup FROM keys WHERE tree = ?1 ORDER BY key DESC, dup DESC");
  }

  // The tree kept in memory, when it is.
  MemTree* mem() {
    auto it = db->mirrors.find(tree);
    return it == db->mirrors.end() ? nullptr : &it->second;
  }

  // The tree's rows when it is kept in memory (loaded on first use).
  Rows* rows() {
    MemTree* m = mem();
    if (!m) return nullptr;
    return m->rows ? &*m->rows : &db->rows_of(tree, *m);
  }

  // The rows of the table, for a tree coming into memory.
  Rows table_rows() {
    Rows loaded;
    sqlite3_stmt* s = nullptr;
    int rc = sqlite3_prepare_v2(
        db->h, "SELECT key, dup, ref FROM keys WHERE tree = ?1 ORDER BY key, dup", -1, &s, nullptr);
    if (rc != SQLITE_OK) db->storage_fault(rc);
    sqlite3_bind_int64(s, 1, tree);
    while ((rc = sqlite3_step(s)) == SQLITE_ROW)
      loaded.insert(Row{column_view(s, 0), sqlite3_column_int64(s, 1),
                        static_cast<std::uint32_t>(sqlite3_column_int64(s, 2))});
    sqlite3_finalize(s);
    if (rc != SQLITE_DONE) db->storage_fault(rc);
    return loaded;
  }

  bool land(const Rows& rows, Rows::Hit h) {
    if (!h.row) return false;
    at.key.assign(h.row->view());
    at.ref = Ref{h.row->ref};
    at_dup = h.row->dup;
    at_stamp = rows.stamp();
    at_place = h.at;
    place = Place::on;
    return true;
  }

  // The place of `at` in the rows, when it is known and they are unchanged.
  bool at_known(const Rows& r) const { return place == Place::on && at_stamp == r.stamp(); }

  // Lands on the first entry >= (key, dup); behind the last when none.
  bool seek_ge(std::string_view key, std::int64_t dup) {
    if (Rows* r = rows()) {
      drop_kept();
      if (land(*r, r->ge_hit(Row{key, dup, 0}))) return true;
      place = Place::behind;
      return false;
    }
    start(fwd_stmt(), key, dup - 1, true);
    if (advance()) return true;
    place = Place::behind;
    return false;
  }

  // Whether an entry has `key`; the cursor stays where it is.
  bool contains(std::string_view key) {
    if (Rows* r = rows()) {
      const Row* row = r->ge(Row{key, 0, 0});
      return row && row->view() == key;
    }
    sqlite3_stmt* s = prepared(has, "SELECT 1 FROM keys WHERE tree = ?1 AND key = ?2 LIMIT 1");
    db->begin_read();
    sqlite3_reset(s);
    sqlite3_bind_int64(s, 1, tree);
    sqlite3_bind_blob(s, 2, data_of(key), static_cast<int>(key.size()), SQLITE_STATIC);
    const int rc = sqlite3_step(s);
    sqlite3_reset(s);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) db->storage_fault(rc);
    return rc == SQLITE_ROW;
  }

  bool first() {
    if (seek_ge({}, 0)) return true;
    place = Place::unplaced;  // empty tree
    return false;
  }

  bool last() {
    if (Rows* r = rows()) {
      drop_kept();
      if (land(*r, r->last_hit())) return true;
      place = Place::unplaced;
      return false;
    }
    start(all_bwd_stmt(), {}, 0, false);
    if (advance()) return true;
    place = Place::unplaced;
    return false;
  }

  bool next() {
    switch (place) {
      case Place::unplaced: return first();
      case Place::behind: return false;
      case Place::on: break;
    }
    if (Rows* r = rows()) {
      drop_kept();
      if (land(*r, at_known(*r) ? r->after(at_place) : r->gt_hit(Row{at.key, at_dup, 0})))
        return true;
      place = Place::behind;
      return false;
    }
    sqlite3_stmt* s = fwd_stmt();
    if (!kept_valid(s)) start(s, at.key, at_dup, true);
    if (advance()) return true;
    place = Place::behind;
    return false;
  }

  bool prev() {
    if (place != Place::on) return last();
    if (Rows* r = rows()) {
      drop_kept();
      if (land(*r, at_known(*r) ? r->before(at_place) : r->lt_hit(Row{at.key, at_dup, 0})))
        return true;
      place = Place::unplaced;
      return false;
    }
    sqlite3_stmt* s = bwd_stmt();
    if (!kept_valid(s) && !kept_valid(all_bwd)) start(s, at.key, at_dup, true);
    if (advance()) return true;
    place = Place::unplaced;
    return false;
  }
};

std::optional<Ref> ref_if(bool ok, const Cursor& c) {
  return ok ? std::optional<Ref>(c.at.ref) : std::nullopt;
}

}  // namespace

// ---- Engine ----------------------------------------------------------------

struct Engine::Impl {
  std::array<std::shared_ptr<Db>, kDbSelectorCount> open{};
  std::map<std::string, std::shared_ptr<Db>> memory;  // memory databases by name
  std::unordered_map<btree_sel, std::unique_ptr<Cursor>> cursors;
  btree_sel next_handle = 1;
  std::uint64_t clock = 0;  // see Db::clock
  DamageBook damage;
  // A database made anew under `key`: what was found in the old one is gone.
  void forget_damage(const std::string& key, bool memory) {
    damage.names.erase(key);
    damage.sound.erase(key);
    if (!memory) std::remove(DamageBook::marker(key).c_str());
    if (!memory) std::remove(DamageBook::sound_record(key).c_str());
  }
  // A database coming under a selector: what was read from another one, or
  // from this one before, can no longer be told apart by its changes.
  void attach(db_selector sel) {
    Db& d = *open[static_cast<std::size_t>(sel)];
    d.touch_terms();
    d.restart_log();
  }

  // Damage in a file just opened: found before (in this run or an earlier
  // one), cut short, or found by SQLite's integrity check, which reads
  // every page and index once: about 2 ms a MB. The check is spared a file
  // this engine closed sound, in this run or an earlier one, that nobody
  // has changed since and that has no log of its own to replay (a run that
  // did not end).
  void settle_damage(Db& d, bool cut, bool replayed) {
    if (damage.names.count(d.name) || DamageBook::marked(d.name) || cut) {
      d.note_damage();
    } else if ((!replayed && damage.known_sound(d.name)) ||
               check_faults(d.h, "integrity_check").empty()) {
      d.checked = true;
    } else {
      d.note_damage();
    }
  }

  // A file that cannot be written, opened for reading only and shared
  // (as db_open_read_only does); its damage is found as db_open finds it.
  std::shared_ptr<Db> open_read_only(const std::string& key) {
    const bool replayed = check_log(key);
    auto d = make_db(open_connection(read_only_uri(key), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI),
                     false, key, &clock);
    d->book = &damage;
    d->read_only = true;
    check_short(*d);
    int rc = 0;
    if (query_int(d->h, "PRAGMA user_version", &rc) < kLayout && rc == SQLITE_ROW &&
        query_int(d->h, "PRAGMA application_id", &rc) == kAppId)
      fail(kErrReadOnly, key + ": of an earlier layout, it cannot be converted");
    verify_read_only(*d);
    settle_damage(*d, cut_short(d->h, key), replayed);
    d->opened = true;
    damage.opened_read_only(key);
    return d;
  }

  Db& db(db_selector sel) {
    auto& p = open[static_cast<std::size_t>(sel)];
    if (!p) fail(kErrNotOpen, std::string(facts::enum_name(sel)));
    return *p;
  }

  Cursor& cursor(btree_sel bt) {
    auto& [hot_bt, hot_cursor] = hot[bt % kHot];
    if (hot_bt == bt && hot_cursor) return *hot_cursor;
    auto it = cursors.find(bt);
    if (it == cursors.end()) fail(kErrBadHandle, std::to_string(bt));
    hot_bt = bt;
    hot_cursor = it->second.get();
    return *it->second;
  }
  // The handles used last, found without the map; emptied whenever a
  // handle goes (handles are never given again).
  static constexpr std::size_t kHot = 4;
  std::array<std::pair<btree_sel, Cursor*>, kHot> hot{};
  void forget_hot() { hot.fill({0, nullptr}); }

  // The open database, if any, that is the database `name` at `place`.
  std::shared_ptr<Db> find_open(const std::string& key, bool memory_place) {
    for (auto& p : open)
      if (p && p->memory == memory_place && p->name == key) return p;
    return nullptr;
  }

  void unplace_tree(Db* d, std::int64_t tree) {
    d->touch_tree(tree);
    for (auto& [h, c] : cursors)
      if (c->db.get() == d && c->tree == tree) c->unplace();
  }

  // Resets every kept statement on `d` so a commit leaves no read open.
  void drop_kept(const Db* d) {
    for (auto& [h, c] : cursors)
      if (c->db.get() == d) c->drop_kept();
  }

  void commit(Db& d) {
    drop_kept(&d);
    d.commit();
  }

  void close_handles(const std::function<bool(const Cursor&)>& which) {
    forget_hot();
    for (auto it = cursors.begin(); it != cursors.end();)
      it = which(*it->second) ? cursors.erase(it) : std::next(it);
  }

  btree_sel add_cursor(db_selector sel, std::int64_t tree, std::uint32_t key_len,
                       std::uint32_t order, bool dups, bool kept = false) {
    if (kept) open[static_cast<std::size_t>(sel)]->mirrors.try_emplace(tree).first->second.dups = dups;
    auto c = std::make_unique<Cursor>();
    c->db = open[static_cast<std::size_t>(sel)];
    c->via = sel;
    c->tree = tree;
    c->key_len = key_len;
    c->order = order;
    c->dups = dups;
    btree_sel h = next_handle++;
    cursors.emplace(h, std::move(c));
    return h;
  }

  // Links of a term in use: chain id, prev, next.
  struct Links {
    std::int64_t chain, prev, next;
  };
  Links links(Db& d, Ref ref) {
    d.settle(ref.id);
    Use u(d, kTermLinks);
    u.bind(1, ref.id);
    if (ref.id == 0 || !u.step()) fail(kErrInvalidRef, "~" + std::to_string(ref.id));
    return {u.i64(0), u.i64(1), u.i64(2)};
  }

  // The links of `ref`, its side ahead (`forward`) or behind checked in
  // the same query: the term it links to there is of its chain, links
  // back to it and is not the chain's first (last); with none there, `ref`
  // is the chain's last (first), as the chain's row or the tail appended
  // to says. Anything else is damage: a chain that loops back to a term
  // passed, a link into another chain or to no term, an end moved.
  Links side(Db& d, Ref ref, bool forward) {
    d.settle_around(ref.id);
    Use u(d, forward ? kTermAhead : kTermBehind);
    u.bind(1, ref.id);
    if (ref.id == 0 || !u.step()) fail(kErrInvalidRef, "~" + std::to_string(ref.id));
    const Links l{u.i64(0), u.i64(1), u.i64(2)};
    const Db::Ends e = chain_ends(d, l.chain);
    const std::int64_t to = forward ? l.next : l.prev;
    bool sound = e.first != 0;  // else the chain has no row
    if (sound && !to) {
      sound = ref.id == (forward ? e.last : e.first);
    } else if (sound) {
      const std::int64_t back = u.i64(forward ? 5 : 6);
      sound = u.i64(3) == to && u.i64(4) == l.chain && back == ref.id &&
              to != (forward ? e.first : e.last);
    }
    if (!sound) d.damage_fault("the chain links of ~" + std::to_string(ref.id) + " do not agree");
    if (to) {
      d.reached.ref = to;
      d.reached.gen = d.gen;
      d.reached.packed.assign(column_view(u.stmt(), 7));
    }
    return l;
  }

  // The first and last term of the chain `chain` (by id), the last as a
  // tail appended to has it; {0, 0} for no chain.
  Db::Ends chain_ends(Db& d, std::int64_t chain) {
    if (d.ends_links != d.links_gen || d.ends_appends != d.appends) {
      d.ends.clear();
      d.ends_links = d.links_gen;
      d.ends_appends = d.appends;
    }
    auto it = d.ends.find(chain);
    if (it == d.ends.end()) {
      Db::Ends e;
      Use u(d, kChainById);
      u.bind(1, chain);
      if (u.step()) e = {u.i64(0), u.i64(1)};
      it = d.ends.emplace(chain, e).first;
    }
    return {it->second.first, d.end_of(chain, it->second.last)};
  }

  // The term after (`forward`) or before `ref` in its chain, 0 at its end.
  std::int64_t step(Db& d, Ref ref, bool forward) {
    const Links l = side(d, ref, forward);
    return forward ? l.next : l.prev;
  }

  // The links of `ref`, both sides checked: a change of the links of a
  // damaged chain would spread the damage.
  Links checked_links(Db& d, Ref ref) {
    side(d, ref, false);
    return side(d, ref, true);
  }

  // Damage unless `last` ends the chain `chain`: a term of it with no next.
  void check_end(Db& d, std::int64_t chain, std::int64_t last) {
    d.settle(last);
    Use u(d, kTermLinks);
    u.bind(1, last);
    if (!u.step() || u.i64(0) != chain || u.i64(2) != 0)
      d.damage_fault("the chain end ~" + std::to_string(last) + " does not agree with its links");
  }
  void make_sure(Db& d, Db::Tail& t) {
    if (t.sure) return;
    check_end(d, t.id, t.last);
    t.sure = true;
  }

  // The row of `chain`, its last as a tail appended to has it; its first
  // checked to be a term of it with no prev. nullopt for a missing chain.
  struct ChainRow {
    std::int64_t id, first, last;
  };
  std::optional<ChainRow> chain_row(Db& d, std::string_view chain) {
    Use u(d, kChainByName);
    u.bind(1, chain);
    if (!u.step()) return std::nullopt;
    const ChainRow c{u.i64(0), u.i64(1), d.end_of(u.i64(0), u.i64(2))};
    if (u.i64(3) != c.id || u.i64(4) != 0)
      d.damage_fault("the chain links of ~" + std::to_string(c.first) + " do not agree");
    return c;
  }
  // The last term of the chain `chain` (by id), as its row or a tail has it.
  std::int64_t chain_end(Db& d, std::int64_t chain) { return chain_ends(d, chain).last; }

  // The ends of the chains against their links: every term without a
  // prev (next) is the first (last) that its chain's row, or the tail
  // appended to, names, and each named end is such a term. One line for
  // each that is not; one scan of the terms.
  std::vector<std::string> end_faults(Db& d) {
    struct Chain {
      std::string name;
      std::int64_t ends[2];  // first, last
      bool seen[2] = {false, false};
    };
    std::map<std::int64_t, Chain> chains;
    std::vector<std::string> faults;
    auto each_row = [&](const char* sql, auto&& row) {
      sqlite3_stmt* s = nullptr;
      int rc = sqlite3_prepare_v2(d.h, sql, -1, &s, nullptr);
      while (rc == SQLITE_OK && (rc = sqlite3_step(s)) == SQLITE_ROW) {
        row(s);
        rc = SQLITE_OK;
      }
      sqlite3_finalize(s);
      if (rc != SQLITE_DONE && rc != SQLITE_OK) faults.push_back(sqlite3_errstr(rc));
    };
    each_row("SELECT id, name, first, last FROM chains", [&](sqlite3_stmt* s) {
      const std::int64_t id = sqlite3_column_int64(s, 0);
      chains[id] = {column_bytes(s, 1),
                    {sqlite3_column_int64(s, 2), d.end_of(id, sqlite3_column_int64(s, 3))}};
    });
    static const char* const kEnd[2] = {"first", "last"};
    each_row("SELECT ref, chain, prev, next FROM terms WHERE prev = 0 OR next = 0",
             [&](sqlite3_stmt* s) {
               const std::int64_t ref = sqlite3_column_int64(s, 0);
               auto c = chains.find(sqlite3_column_int64(s, 1));
               if (c == chains.end()) {
                 faults.push_back("~" + std::to_string(ref) + " is a term of no chain");
                 return;
               }
               for (int i = 0; i < 2; ++i) {
                 if (sqlite3_column_int64(s, 2 + i) != 0) continue;
                 if (c->second.ends[i] == ref)
                   c->second.seen[i] = true;
                 else
                   faults.push_back("chain " + c->second.name + ": ~" + std::to_string(ref) +
                                    " has no " + (i ? "next" : "prev") + ", its " + kEnd[i] +
                                    " is ~" + std::to_string(c->second.ends[i]));
               }
             });
    for (const auto& [id, c] : chains)
      for (int i = 0; i < 2; ++i)
        if (!c.seen[i])
          faults.push_back("chain " + c.name + ": its " + kEnd[i] + " ~" + std::to_string(c.ends[i]) +
                           " does not " + (i ? "end" : "start") + " it");
    return faults;
  }

  void set_link(Db& d, Q which, std::int64_t ref, std::int64_t value) {
    Use u(d, which);
    u.bind(1, ref).bind(2, value).run();
  }

  void set_chain(Db& d, Q which, std::int64_t id, std::int64_t a, std::int64_t b = 0) {
    Use u(d, which);
    u.bind(1, id).bind(2, a);
    if (which == kChainSetBoth) u.bind(3, b);
    u.run();
  }

  void insert_term(Db& d, Ref ref, std::int64_t chain, std::int64_t prev, std::int64_t next,
                   std::string_view term) {
    d.put_term(ref.id, chain, prev, next, term);
  }
};

Engine::Engine() : impl_(std::make_unique<Impl>()) {
  // Memory statistics cost a global mutex on every allocation; the engine
  // does not read them. Has no effect once SQLite is initialised.
  static const bool configured = [] {
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    return true;
  }();
  (void)configured;
}

Engine::~Engine() {
  impl_->forget_hot();
  impl_->cursors.clear();
  for (auto& p : impl_->open) {
    if (!p) continue;
    try {
      p->commit();
    } catch (...) {
    }
    p.reset();
  }
  impl_->memory.clear();
}

// ---- Databases ---------------------------------------------------------------

void Engine::db_create(db_selector sel, const std::string& name, db_place place) {
  auto& slot = impl_->open[static_cast<std::size_t>(sel)];
  if (slot) fail(kErrSelectorInUse, std::string(facts::enum_name(sel)));
  bool mem = is_memory(place);
  std::string key = mem ? memory_key(name) : file_key(name);
  if (impl_->find_open(key, mem)) fail(kErrDbInUse, name);

  std::shared_ptr<Db> db;
  if (mem) {
    db = make_db(open_connection(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE), true, key,
                 &impl_->clock);
  } else {
    check_folder(key);
    remove_file_set(key);
    db = make_db(open_connection(key, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE), false, key,
                 &impl_->clock);
    set_file_pragmas(*db);
  }
  impl_->forget_damage(key, mem);
  db->book = &impl_->damage;
  db->checked = true;
  db->exec("BEGIN");
  db->in_txn = true;
  db->exec(kSchema);
  db->commit();
  db->next_ref = 1;
  if (!mem) db->open_mark();
  if (mem) impl_->memory[key] = db;
  slot = std::move(db);
  impl_->attach(sel);
}

void Engine::db_open(db_selector sel, const std::string& name, db_place place) {
  auto& slot = impl_->open[static_cast<std::size_t>(sel)];
  if (slot) fail(kErrSelectorInUse, std::string(facts::enum_name(sel)));
  bool mem = is_memory(place);
  std::string key = mem ? memory_key(name) : file_key(name);
  if (mem) {
    auto it = impl_->memory.find(key);
    if (it == impl_->memory.end()) fail(kErrNoDatabase, name);
    slot = it->second;
    impl_->attach(sel);
    return;
  }
  if (auto shared = impl_->find_open(key, false)) {
    slot = shared;
    impl_->attach(sel);
    return;
  }
  std::error_code ec;
  if (!fs::is_regular_file(key, ec)) fail(kErrNoDatabase, name);
  if (!writable(key)) {
    slot = impl_->open_read_only(key);
    impl_->attach(sel);
    return;
  }
  bool cut = false;
  // Two processes opening one file together each take a shared lock and
  // then wait for the other's to go before taking it exclusively: both
  // would fail. So an open that finds the file busy lets go of it and
  // tries again after a short random pause, up to the busy timeout.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyMs);
  std::minstd_rand pause(static_cast<unsigned>(::getpid()) ^
                         static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()));
  std::shared_ptr<Db> db;
  bool replayed = false;
  for (;;) {
    try {
      replayed = check_log(key);
    } catch (const RunError& e) {
      if (e.code() != kErrHeldElsewhere) throw;
      if (std::chrono::steady_clock::now() >= deadline) fail(kErrHeldElsewhere, name);
      std::this_thread::sleep_for(std::chrono::milliseconds(5 + pause() % 40));
      continue;
    }
    db = make_db(open_connection(key, SQLITE_OPEN_READWRITE), false, key, &impl_->clock);
    db->book = &impl_->damage;
    sqlite3_busy_timeout(db->h, 0);
    // Exclusive before the first read, so the WAL index lives in the
    // connection's memory instead of a shared-memory file.
    try {
      db->exec("PRAGMA locking_mode = EXCLUSIVE");
      check_short(*db);
      verify(*db, true);
      set_file_pragmas(*db);
      // Held now: read as it stands.
      cut = cut_short(db->h, key);
      break;
    } catch (const RunError& e) {
      if (e.code() != kErrHeldElsewhere) throw;
      db.reset();
      // Held by another copy: the message names the file, not SQLite's words.
      if (std::chrono::steady_clock::now() >= deadline) fail(kErrHeldElsewhere, name);
      std::this_thread::sleep_for(std::chrono::milliseconds(5 + pause() % 40));
    }
  }
  sqlite3_busy_timeout(db->h, kBusyMs);
  impl_->settle_damage(*db, cut, replayed);
  db->opened = true;
  if (!db->damaged) db->open_mark();
  slot = std::move(db);
  impl_->attach(sel);
}

void Engine::db_open_read_only(db_selector sel, const std::string& name) {
  auto& slot = impl_->open[static_cast<std::size_t>(sel)];
  if (slot) fail(kErrSelectorInUse, std::string(facts::enum_name(sel)));
  const std::string key = file_key(name);
  if (auto shared = impl_->find_open(key, false)) {
    slot = shared;
    impl_->attach(sel);
    return;
  }
  std::error_code ec;
  if (!fs::is_regular_file(key, ec)) fail(kErrNoDatabase, name);
  check_log(key);
  auto db = make_db(open_connection(read_only_uri(key), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI),
                    false, key, &impl_->clock);
  check_short(*db);
  verify_read_only(*db);
  if (cut_short(db->h, key)) fail(kErrNotTermDb, name);
  slot = std::move(db);
  impl_->attach(sel);
}

void Engine::db_close(db_selector sel) {
  auto& slot = impl_->open[static_cast<std::size_t>(sel)];
  if (!slot) return;
  Db* d = slot.get();
  impl_->close_handles([&](const Cursor& c) { return c.db.get() == d && c.via == sel; });
  impl_->commit(*d);
  slot.reset();
}

bool Engine::db_delete(const std::string& name, db_place place) {
  bool mem = is_memory(place);
  std::string key = mem ? memory_key(name) : file_key(name);
  if (impl_->find_open(key, mem)) fail(kErrDbInUse, name);
  impl_->forget_damage(key, mem);
  if (mem) return impl_->memory.erase(key) > 0;
  std::error_code ec;
  if (!fs::exists(key, ec)) return false;
  remove_file_set(key);
  return true;
}

void Engine::db_flush(db_selector sel) { impl_->commit(impl_->db(sel)); }

std::int64_t Engine::cache_kib(db_selector sel) {
  int rc = 0;
  const std::int64_t v = query_int(impl_->db(sel).h, "PRAGMA cache_size", &rc);
  return v < 0 ? -v : v * 4;  // pages of the default 4 KiB
}

void Engine::set_cache_kib(db_selector sel, std::int64_t kib) {
  impl_->db(sel).exec(("PRAGMA cache_size = -" + std::to_string(kib)).c_str());
}

void Engine::commit() {
  for (auto& p : impl_->open)
    if (p) impl_->commit(*p);
}

void Engine::checkpoint() {
  commit();
  for (auto& p : impl_->open)
    if (p && !p->memory) p->checkpoint_log();
}

std::vector<std::string> Engine::integrity_faults(db_selector sel) {
  Db& d = impl_->db(sel);
  impl_->commit(d);
  std::vector<std::string> faults = check_faults(d.h, "integrity_check");
  // The chains' ends, which SQLite cannot know, where the pages read.
  if (faults.empty()) faults = impl_->end_faults(d);
  if (!faults.empty()) d.note_damage();
  return faults;
}

void Engine::set_damage_report(std::function<void(const std::string& name)> report) {
  impl_->damage.report = std::move(report);
}

bool Engine::damaged(db_selector sel) { return impl_->db(sel).damaged; }

void Engine::note_damage(db_selector sel) {
  Db& d = impl_->db(sel);
  if (d.damaged) return;
  // What was written since the last commit is dropped; reads go on.
  if (d.in_txn) d.rollback();
  d.note_damage();
}

bool Engine::damage_found(const std::string& name) {
  return impl_->damage.names.count(file_key(name)) > 0;
}

void Engine::set_read_only_report(std::function<void(const std::string& name)> report) {
  impl_->damage.read_only_report = std::move(report);
}

bool Engine::read_only(db_selector sel) { return impl_->db(sel).read_only; }

bool Engine::made_new(db_selector sel) { return impl_->db(sel).made_new; }

bool Engine::term_file(const std::string& path) {
  const std::string head = file_head(path, 100);
  return head.size() == 100 && std::memcmp(head.data(), kSqliteMagic, sizeof kSqliteMagic) == 0 &&
         be_bytes(head, 68, 4) == static_cast<std::uint32_t>(kAppId);
}

std::string check_line(const RunError& e) {
  return "file: " + (e.detail().empty() ? std::string("damaged") : e.detail());
}

bool Engine::cut_below_header(const std::string& path) {
  const std::string head = file_head(path, 100);
  return head.size() < 100 && sqlite_prefix(head);
}

bool Engine::is_open(db_selector sel) const noexcept {
  return impl_->open[static_cast<std::size_t>(sel)] != nullptr;
}

void Engine::db_copy(db_selector sel, const std::string& new_name, db_place place) {
  Db& src = impl_->db(sel);
  // A copy of a damaged database would carry the damage, unmarked.
  if (src.damaged) fail(kErrDamaged, src.name);
  impl_->commit(src);
  bool mem = is_memory(place);
  std::string key = mem ? memory_key(new_name) : file_key(new_name);
  if (mem && impl_->memory.count(key)) fail(kErrDbExists, new_name);
  if (auto target = impl_->find_open(key, mem)) {
    if (target.get() == &src) return;  // onto itself: the commit is the copy
    fail(kErrDbInUse, new_name);
  }

  // A file copy is written beside the target and renamed over it, so a
  // failed copy leaves the old file as it was.
  std::string tmp = mem ? ":memory:" : key + ".kqcopy";
  if (!mem) remove_file_set(tmp);
  auto dst = make_db(open_connection(tmp, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE), mem, key,
                     &impl_->clock);
  sqlite3_backup* b = sqlite3_backup_init(dst->h, "main", src.h, "main");
  if (!b) {
    std::string msg = sqlite3_errmsg(dst->h);
    dst.reset();
    if (!mem) remove_file_set(tmp);
    fail(kErrStorage, msg);
  }
  int rc = sqlite3_backup_step(b, -1);
  sqlite3_backup_finish(b);
  if (rc != SQLITE_DONE) {
    std::string msg = sqlite3_errstr(rc);
    dst.reset();
    if (!mem) remove_file_set(tmp);
    fail(kErrStorage, msg);
  }
  impl_->forget_damage(key, mem);
  if (mem) {
    verify(*dst);
    impl_->memory[key] = std::move(dst);
    return;
  }
  set_file_pragmas(*dst);
  // The copy is a file of its own: a token of its own, so no log of the
  // source is ever taken for its log.
  dst->log_token.assign(16, '\0');
  dst->new_token();
  dst->log_token.clear();
  dst.reset();  // closing checkpoints the copy into its main file
  std::error_code ec;
  fs::remove(key + "-wal", ec);
  fs::remove(key + "-shm", ec);
  fs::rename(tmp, key, ec);
  if (ec) {
    remove_file_set(tmp);
    fail(kErrStorage, ec.message() + ": " + new_name);
  }
}

// ---- Chains --------------------------------------------------------------------

Ref Engine::chain_insertz(db_selector sel, std::string_view chain, std::string_view term) {
  Db& d = impl_->db(sel);
  d.begin_write();
  Ref ref = d.alloc_ref();
  auto it = d.tails.find(std::string(chain));
  if (it == d.tails.end()) {
    if (d.tails.size() >= 16) d.drop_tails();
    Db::Tail t;
    Use u(d, kChainByName);
    u.bind(1, chain);
    if (u.step()) {
      t.id = u.i64(0);
      t.last = u.i64(2);
    }
    it = d.tails.emplace(std::string(chain), t).first;
  }
  Db::Tail& t = it->second;
  if (t.id == 0) {
    Use u(d, kChainInsert);
    u.bind(1, chain).bind(2, ref.id).bind(3, ref.id).run();
    t.id = sqlite3_last_insert_rowid(d.h);
    impl_->insert_term(d, ref, t.id, 0, 0, term);
    t.last = ref.id;
    t.sure = true;
    ++d.appends;
    return ref;
  }
  // The term before is written now, with its next; this one is held back.
  // An end taken from a row or from tree_log is one with no next, or the
  // terms after it would be cut out.
  if (t.held) {
    d.write_held(t, ref.id);
  } else {
    impl_->make_sure(d, t);
    impl_->set_link(d, kTermSetNext, t.last, ref.id);
  }
  ++d.appends;
  t.held_prev = t.last;
  t.held_term.assign(term);
  t.held = true;
  ++d.held;
  t.last = ref.id;
  t.dirty = true;
  return ref;
}

Ref Engine::chain_insert_after(db_selector sel, Ref after, std::string_view term) {
  Db& d = impl_->db(sel);
  auto l = impl_->checked_links(d, after);
  d.begin_write();
  ++d.links_gen;
  d.drop_tails();
  Ref ref = d.alloc_ref();
  impl_->insert_term(d, ref, l.chain, after.id, l.next, term);
  impl_->set_link(d, kTermSetNext, after.id, ref.id);
  if (l.next)
    impl_->set_link(d, kTermSetPrev, l.next, ref.id);
  else
    impl_->set_chain(d, kChainSetLast, l.chain, ref.id);
  return ref;
}

std::optional<Ref> Engine::chain_first(db_selector sel, std::string_view chain) {
  auto c = impl_->chain_row(impl_->db(sel), chain);
  if (!c) return std::nullopt;
  return Ref{static_cast<std::uint32_t>(c->first)};
}

std::optional<Ref> Engine::chain_last(db_selector sel, std::string_view chain) {
  Db& d = impl_->db(sel);
  auto it = d.tails.find(std::string(chain));
  if (it != d.tails.end() && it->second.id) {
    impl_->make_sure(d, it->second);
    return Ref{static_cast<std::uint32_t>(it->second.last)};
  }
  Use u(d, kChainByName);
  u.bind(1, chain);
  if (!u.step()) return std::nullopt;
  const std::int64_t id = u.i64(0), last = u.i64(2);
  impl_->check_end(d, id, last);
  return Ref{static_cast<std::uint32_t>(last)};
}

std::optional<Ref> Engine::chain_next(db_selector sel, Ref ref) {
  const std::int64_t next = impl_->step(impl_->db(sel), ref, true);
  if (!next) return std::nullopt;
  return Ref{static_cast<std::uint32_t>(next)};
}

std::optional<Ref> Engine::chain_prev(db_selector sel, Ref ref) {
  const std::int64_t prev = impl_->step(impl_->db(sel), ref, false);
  if (!prev) return std::nullopt;
  return Ref{static_cast<std::uint32_t>(prev)};
}

bool Engine::chain_terms(db_selector sel, std::string_view chain,
                         FnRef<bool(Ref, const std::string&)> each) {
  Db& d = impl_->db(sel);
  const auto c = impl_->chain_row(d, chain);
  if (!c) return false;
  // Each term links back to the one the walk came from (the first to
  // none) unless `each` changed links: so the walk meets every loop as a
  // link that does not agree, before it passes a term twice. Where no
  // link and no end changed under it, it ends at the chain's last.
  std::int64_t cur = c->first, from = 0;
  std::uint64_t links = d.links_gen;
  const std::uint64_t links_at_start = d.links_gen, appends_at_start = d.appends;
  while (cur) {
    std::string data;
    std::int64_t next = 0;
    d.settle(cur);
    {
      Use u(d, kTermDataNext);
      u.bind(1, cur);
      const bool as_read = d.links_gen == links;
      if (!u.step()) {
        if (as_read) d.damage_fault("the chain links of ~" + std::to_string(from) + " do not agree");
        return false;  // the term fetched as next was deleted
      }
      if (as_read && u.i64(2) != from)
        d.damage_fault("the chain links of ~" + std::to_string(cur) + " do not agree");
      data = u.term(0);
      next = u.i64(1);
    }
    links = d.links_gen;
    if (each(Ref{static_cast<std::uint32_t>(cur)}, data)) return true;
    if (!next && d.links_gen == links_at_start && d.appends == appends_at_start && cur != c->last)
      d.damage_fault("the chain links of ~" + std::to_string(cur) + " do not agree");
    from = cur;
    cur = next;
  }
  return false;
}

bool Engine::chain_terms_after(db_selector sel, Ref after,
                               FnRef<bool(Ref, const std::string&)> each) {
  Db& d = impl_->db(sel);
  const auto start = impl_->links(d, after);
  std::int64_t cur = start.next;
  auto broken = [&](std::int64_t at) {
    d.damage_fault("the chain links of ~" + std::to_string(at) + " do not agree");
  };
  if (!cur) {
    if (impl_->chain_end(d, start.chain) != after.id) broken(after.id);
    return false;
  }
  // As in chain_terms: each term links back to the one before it; a loop
  // then comes back to `after` first; where nothing changed under it, it
  // ends at the chain's last.
  std::int64_t from = after.id;
  std::uint64_t links = d.links_gen;
  const std::uint64_t links_at_start = d.links_gen, appends_at_start = d.appends;
  // Terms appended one after another have ascending refs, so one scan in
  // ref order reads them, stepping over the terms of other chains between;
  // it seeks again where the chain leaves that order or `each` wrote.
  sqlite3_stmt* s = nullptr;
  int rc = sqlite3_prepare_v2(d.h, "SELECT ref, next, data, prev FROM terms WHERE ref >= ?1 ORDER BY ref",
                              -1, &s, nullptr);
  if (rc != SQLITE_OK) d.storage_fault(rc);
  struct Finalize {
    sqlite3_stmt* s;
    ~Finalize() { sqlite3_finalize(s); }
  } finalize{s};
  d.begin_read();
  bool seek = true;
  int skipped = 0;
  while (cur) {
    if (d.settle(cur)) seek = true;
    if (seek) {
      sqlite3_reset(s);
      sqlite3_bind_int64(s, 1, cur);
      seek = false;
      skipped = 0;
    }
    const bool as_read = d.links_gen == links;
    if (as_read && cur == after.id) broken(from);
    rc = sqlite3_step(s);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) d.storage_fault(rc);
    const std::int64_t ref = rc == SQLITE_ROW ? sqlite3_column_int64(s, 0) : 0;
    if (rc == SQLITE_ROW && ref < cur) {
      if (++skipped > 16) seek = true;
      continue;
    }
    if (rc == SQLITE_DONE || ref > cur) {
      if (as_read) broken(from);
      return false;  // the term fetched as next was deleted
    }
    if (as_read && sqlite3_column_int64(s, 3) != from) broken(cur);
    const std::int64_t next = sqlite3_column_int64(s, 1);
    auto data = pack::unpack(column_view(s, 2));
    if (!data) d.damage_fault("damaged term");
    const std::uint64_t gen = d.gen;
    links = d.links_gen;
    if (each(Ref{static_cast<std::uint32_t>(cur)}, *data)) return true;
    if (!next && d.links_gen == links_at_start && d.appends == appends_at_start &&
        impl_->chain_end(d, start.chain) != cur)
      broken(cur);
    from = cur;
    cur = next;
    skipped = 0;
    if (d.gen != gen || cur < ref) seek = true;
  }
  return false;
}

std::string Engine::ref_term(db_selector sel, Ref ref) {
  Db& d = impl_->db(sel);
  if (ref.id && d.reached.ref == ref.id && d.reached.gen == d.gen) {
    auto t = pack::unpack(d.reached.packed);
    if (!t) d.damage_fault("damaged term");
    return std::move(*t);
  }
  d.settle(ref.id);
  Use u(d, kTermData);
  u.bind(1, ref.id);
  if (ref.id == 0 || !u.step()) fail(kErrInvalidRef, "~" + std::to_string(ref.id));
  return u.term(0);
}

std::string Engine::ref_chain(db_selector sel, Ref ref) {
  Db& d = impl_->db(sel);
  d.settle(ref.id);
  Use u(d, kTermChainName);
  u.bind(1, ref.id);
  if (ref.id == 0 || !u.step()) fail(kErrInvalidRef, "~" + std::to_string(ref.id));
  return u.bytes(0);
}

void Engine::term_replace(db_selector sel, Ref ref, std::string_view term) {
  Db& d = impl_->db(sel);
  impl_->links(d, ref);  // raises for a reference not in use
  d.begin_write();
  d.touch_terms();
  d.note_change(ref.id);
  Use u(d, kTermReplace);
  u.bind(1, ref.id).bind(2, pack::pack(term)).run();
}

void Engine::term_delete(db_selector sel, Ref ref) {
  Db& d = impl_->db(sel);
  auto l = impl_->checked_links(d, ref);
  d.begin_write();
  ++d.links_gen;
  d.touch_terms();
  d.note_change(ref.id);
  d.next_ref_dirty = true;
  d.drop_tails();
  if (!l.prev && !l.next) {
    Use u(d, kChainDelete);
    u.bind(1, l.chain).run();
  } else if (!l.prev) {
    impl_->set_link(d, kTermSetPrev, l.next, 0);
    impl_->set_chain(d, kChainSetFirst, l.chain, l.next);
  } else if (!l.next) {
    impl_->set_link(d, kTermSetNext, l.prev, 0);
    impl_->set_chain(d, kChainSetLast, l.chain, l.prev);
  } else {
    impl_->set_link(d, kTermSetNext, l.prev, l.next);
    impl_->set_link(d, kTermSetPrev, l.next, l.prev);
  }
  Use u(d, kTermDelete);
  u.bind(1, ref.id).run();
}

void Engine::chain_delete(db_selector sel, std::string_view chain) {
  Db& d = impl_->db(sel);
  const auto c = impl_->chain_row(d, chain);
  if (!c) return;
  const std::int64_t id = c->id;
  std::int64_t cur = c->first;
  d.begin_write();
  ++d.links_gen;
  d.touch_terms();
  d.next_ref_dirty = true;
  d.drop_tails();
  while (cur) {
    // The rest of the chain still links back to the term deleted last.
    std::int64_t next = impl_->step(d, Ref{static_cast<std::uint32_t>(cur)}, true);
    d.note_change(static_cast<std::uint32_t>(cur));
    Use u(d, kTermDelete);
    u.bind(1, cur).run();
    cur = next;
  }
  d.reached.ref = 0;  // the steps reached terms deleted since
  Use u(d, kChainDelete);
  u.bind(1, id).run();
}

std::uint64_t Engine::term_epoch(db_selector sel) { return impl_->db(sel).epoch; }

std::optional<std::vector<Ref>> Engine::terms_changed_since(db_selector sel, std::uint64_t epoch) {
  Db& d = impl_->db(sel);
  if (epoch < d.log_from || epoch > d.epoch) return std::nullopt;
  std::vector<Ref> out;
  std::unordered_set<std::uint32_t> seen;
  auto it = std::upper_bound(d.changes.begin(), d.changes.end(), epoch,
                             [](std::uint64_t e, const auto& c) { return e < c.first; });
  for (; it != d.changes.end(); ++it)
    if (seen.insert(it->second).second) out.push_back(Ref{it->second});
  return out;
}

std::vector<std::string> Engine::chain_list(db_selector sel) {
  std::vector<std::string> names;
  Use u(impl_->db(sel), kChainList);
  while (u.step()) names.push_back(u.bytes(0));
  return names;
}

// ---- B+trees -------------------------------------------------------------------

btree_sel Engine::bt_create(db_selector sel, std::string_view name, std::uint32_t key_len,
                            std::uint32_t order, bool duplicates) {
  Db& d = impl_->db(sel);
  if (key_len == 0 || order == 0) fail(kErrBadTreeParams, std::string(name));
  {
    Use u(d, kTreeByName);
    u.bind(1, name);
    if (u.step()) fail(kErrTreeExists, std::string(name));
  }
  d.begin_write();
  Use u(d, kTreeInsert);
  u.bind(1, name).bind(2, key_len).bind(3, order).bind(4, duplicates ? 1 : 0).run();
  return impl_->add_cursor(sel, sqlite3_last_insert_rowid(d.h), key_len, order, duplicates);
}

btree_sel Engine::bt_open(db_selector sel, std::string_view name) {
  Db& d = impl_->db(sel);
  Use u(d, kTreeByName);
  u.bind(1, name);
  if (!u.step()) fail(kErrNoTree, std::string(name));
  return impl_->add_cursor(sel, u.i64(0), static_cast<std::uint32_t>(u.i64(1)),
                           static_cast<std::uint32_t>(u.i64(2)), u.i64(3) != 0, u.i64(4) != 0);
}

void Engine::bt_close(btree_sel bt) {
  impl_->cursor(bt);
  impl_->forget_hot();
  impl_->cursors.erase(bt);
}

bool Engine::bt_delete(db_selector sel, std::string_view name) {
  Db& d = impl_->db(sel);
  std::int64_t id = 0;
  bool kept = false;
  {
    Use u(d, kTreeByName);
    u.bind(1, name);
    if (!u.step()) return false;
    id = u.i64(0);
    kept = u.i64(4) != 0;
  }
  impl_->close_handles([&](const Cursor& c) { return c.db.get() == &d && c.tree == id; });
  d.begin_write();
  d.touch_tree(id);
  d.mirrors.erase(id);
  Use(d, kRunsDelete).bind(1, id).run();
  Use(d, kTreeKeysDelete).bind(1, id).run();
  Use(d, kTreeDelete).bind(1, id).run();
  if (kept) {
    // Its parts of tree_log go: a tree that takes its id later must not
    // read them.
    d.sizes_known = false;
    if (Use(d, kLogAny).step()) d.compact();
  }
  return true;
}

std::vector<std::string> Engine::bt_list(db_selector sel) {
  std::vector<std::string> names;
  Use u(impl_->db(sel), kTreeList);
  while (u.step()) names.push_back(u.bytes(0));
  return names;
}

void Engine::key_insert(btree_sel bt, std::string_view key, Ref ref) {
  Cursor& c = impl_->cursor(bt);
  Db& d = *c.db;
  key = cut_key(key, c.key_len);
  if (MemTree* m = c.mem()) {
    Rows& rows = d.rows_of(c.tree, *m);
    d.begin_write();
    // A tree with duplicates ignores a second (key, ref).
    const Row row{key, c.dup_of(ref), ref.id};
    const bool there = rows.insert(row) != nullptr;
    if (there && !c.dups) fail(kErrDuplicateKey, std::string(key));
    if (!there) m->pending.emplace_back(row, ref.id);
    if (m->pending.size() >= Db::kMaxPending) d.write_run(c.tree, *m);
    impl_->unplace_tree(&d, c.tree);
    return;
  }
  d.begin_write();
  Use u(d, c.dups ? kKeyInsert : kKeyInsertUnique);
  u.bind(1, c.tree).bind(2, key).bind(3, ref.id);
  if (u.step_write() == SQLITE_CONSTRAINT) fail(kErrDuplicateKey, std::string(key));
  impl_->unplace_tree(&d, c.tree);
}

bool Engine::key_delete(btree_sel bt, std::string_view key, Ref ref) {
  Cursor& c = impl_->cursor(bt);
  Db& d = *c.db;
  key = cut_key(key, c.key_len);
  if (MemTree* m = c.mem()) {
    Rows& rows = d.rows_of(c.tree, *m);
    d.begin_write();
    const Row want{key, c.dup_of(ref), ref.id};
    const Row* row = rows.find(want);
    if (!row || row->ref != ref.id) return false;
    rows.erase(want);
    m->pending.emplace_back(want, std::nullopt);
    if (m->pending.size() >= Db::kMaxPending) d.write_run(c.tree, *m);
    impl_->unplace_tree(&d, c.tree);
    return true;
  }
  d.begin_write();
  Use u(d, kKeyDelete);
  u.bind(1, c.tree).bind(2, key).bind(3, c.dup_of(ref)).bind(4, ref.id).run();
  if (u.changes() == 0) return false;
  impl_->unplace_tree(&d, c.tree);
  return true;
}

std::optional<Ref> Engine::key_search(btree_sel bt, std::string_view key) {
  Cursor& c = impl_->cursor(bt);
  key = cut_key(key, c.key_len);
  if (!c.seek_ge(key, 0)) return std::nullopt;
  return ref_if(c.at.key == key, c);
}

bool Engine::key_present(btree_sel bt, std::string_view key) {
  Cursor& c = impl_->cursor(bt);
  return c.contains(cut_key(key, c.key_len));
}

bool Engine::key_search(btree_sel bt, std::string_view key, Ref ref) {
  Cursor& c = impl_->cursor(bt);
  key = cut_key(key, c.key_len);
  // Already on it (the rows unchanged since): nothing to seek.
  if (Rows* r = c.rows(); r && c.at_known(*r) && c.at.ref == ref && c.at.key == key) return true;
  if (!c.seek_ge(key, c.dup_of(ref))) return false;
  if (c.at.key != key) return false;
  if (c.at.ref == ref) return true;
  // A tree without duplicates holds another ref under the key: the pair
  // would stand before or after it by its ref.
  if (c.at.ref < ref) c.next();
  return false;
}

std::optional<Ref> Engine::key_first(btree_sel bt) {
  Cursor& c = impl_->cursor(bt);
  return ref_if(c.first(), c);
}

std::optional<Ref> Engine::key_last(btree_sel bt) {
  Cursor& c = impl_->cursor(bt);
  return ref_if(c.last(), c);
}

std::optional<Ref> Engine::key_next(btree_sel bt) {
  Cursor& c = impl_->cursor(bt);
  return ref_if(c.next(), c);
}

std::optional<Ref> Engine::key_prev(btree_sel bt) {
  Cursor& c = impl_->cursor(bt);
  return ref_if(c.prev(), c);
}

std::optional<Entry> Engine::key_current(btree_sel bt) {
  Cursor& c = impl_->cursor(bt);
  if (c.place != Place::on) return std::nullopt;
  return c.at;
}

const Entry* Engine::key_at(btree_sel bt) {
  Cursor& c = impl_->cursor(bt);
  return c.place == Place::on ? &c.at : nullptr;
}

std::optional<KeyPlace> Engine::key_place(btree_sel bt) {
  Cursor& c = impl_->cursor(bt);
  Rows* r = c.rows();
  if (!r || !c.at_known(*r)) return std::nullopt;
  return KeyPlace{c.at_stamp, c.at_place.block, c.at_place.index};
}

const Entry* Engine::key_to(btree_sel bt, const KeyPlace& place) {
  Cursor& c = impl_->cursor(bt);
  Rows* r = c.rows();
  if (!r || place.stamp == 0 || place.stamp != r->stamp()) return nullptr;
  const Rows::Place p{place.block, place.index};
  if (c.at_known(*r) && c.at_place.block == p.block && c.at_place.index == p.index) return &c.at;
  const Row* row = r->at(p);
  if (!row) return nullptr;
  c.drop_kept();
  c.land(*r, {row, p});
  return &c.at;
}

void Engine::bt_keep_in_memory(btree_sel bt) {
  Cursor& c = impl_->cursor(bt);
  if (c.key_len > kMemoryKeyLen || c.mem()) return;
  Db& d = *c.db;
  Rows rows = c.table_rows();
  d.begin_write();
  Use(d, kTreeKeysDelete).bind(1, c.tree).run();
  Use(d, kTreeSetKept).bind(1, c.tree).run();
  MemTree& m = d.mirrors[c.tree];
  m.dups = c.dups;
  m.rows = std::move(rows);
  d.kept_in_txn.push_back(c.tree);
  d.rewrite_runs(c.tree, m);
}

std::uint64_t Engine::bt_version(btree_sel bt) {
  Cursor& c = impl_->cursor(bt);
  auto it = c.db->tree_changed.find(c.tree);
  std::uint64_t changed = it == c.db->tree_changed.end() ? 0 : it->second;
  return std::max(changed, c.db->rolled_back);
}

namespace {
// Steps a prepared (key, ref) query to its end or until `each` returns true.
bool each_key_row(Db& d, std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> own,
                  FnRef<bool(std::string_view key, Ref ref)> each) {
  sqlite3_stmt* s = own.get();
  int rc;
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
    const void* p = sqlite3_column_blob(s, 0);
    std::string_view key(p ? static_cast<const char*>(p) : "",
                         static_cast<std::size_t>(sqlite3_column_bytes(s, 0)));
    if (each(key, Ref{static_cast<std::uint32_t>(sqlite3_column_int64(s, 1))})) return true;
  }
  if (rc != SQLITE_DONE) {
    own.reset();
    d.storage_fault(rc);
  }
  return false;
}
}  // namespace

bool Engine::bt_entries(btree_sel bt, FnRef<bool(std::string_view key, Ref ref)> each) {
  Cursor& c = impl_->cursor(bt);
  if (Rows* r = c.rows()) {
    return r->any([&](const Row& row) { return each(row.view(), Ref{row.ref}); });
  }
  Db& d = *c.db;
  d.begin_read();
  sqlite3_stmt* s = nullptr;
  int rc = sqlite3_prepare_v2(d.h, "SELECT key, ref FROM keys WHERE tree = ?1 ORDER BY key, dup",
                              -1, &s, nullptr);
  if (rc != SQLITE_OK) d.storage_fault(rc);
  std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> own(s, sqlite3_finalize);
  sqlite3_bind_int64(s, 1, c.tree);
  return each_key_row(d, std::move(own), each);
}

bool Engine::bt_entries_from(btree_sel bt, std::string_view from,
                             FnRef<bool(std::string_view key, Ref ref)> each) {
  Cursor& c = impl_->cursor(bt);
  from = cut_key(from, c.key_len);
  if (Rows* r = c.rows()) {
    for (Rows::Hit h = r->ge_hit(Row{from, 0, 0}); h.row; h = r->after(h.at))
      if (each(h.row->view(), Ref{h.row->ref})) return true;
    return false;
  }
  Db& d = *c.db;
  d.begin_read();
  sqlite3_stmt* s = nullptr;
  int rc = sqlite3_prepare_v2(
      d.h, "SELECT key, ref FROM keys WHERE tree = ?1 AND key >= ?2 ORDER BY key, dup", -1, &s,
      nullptr);
  if (rc != SQLITE_OK) d.storage_fault(rc);
  std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> own(s, sqlite3_finalize);
  sqlite3_bind_int64(s, 1, c.tree);
  sqlite3_bind_blob(s, 2, data_of(from), static_cast<int>(from.size()), SQLITE_STATIC);
  return each_key_row(d, std::move(own), each);
}

BtStats Engine::bt_statistics(btree_sel bt) {
  Cursor& c = impl_->cursor(bt);
  BtStats s;
  if (Rows* r = c.rows()) {
    s.no_of_keys = static_cast<std::uint32_t>(r->size());
  } else {
    Use u(*c.db, kKeyCount);
    u.bind(1, c.tree);
    u.step();
    s.no_of_keys = static_cast<std::uint32_t>(u.i64(0));
  }
  // The figures of a B+tree of this order: leaves hold 2*order entries,
  // inner pages 2*order+1 children.
  const std::uint64_t per_leaf = 2ull * c.order;
  const std::uint64_t fan_out = per_leaf + 1;
  std::uint64_t level = std::max<std::uint64_t>(1, (s.no_of_keys + per_leaf - 1) / per_leaf);
  std::uint64_t pages = level, depth = 1;
  while (level > 1) {
    level = (level + fan_out - 1) / fan_out;
    pages += level;
    ++depth;
  }
  s.no_of_pages = static_cast<std::uint32_t>(pages);
  s.depth = static_cast<std::uint32_t>(depth);
  s.key_len = c.key_len;
  s.order = c.order;
  // A page: a count, then per entry the key with its terminator and a
  // 4-byte reference, then the child links.
  s.page_size = static_cast<std::uint32_t>(4 + per_leaf * (c.key_len + 1 + 4) + fan_out * 4);
  return s;
}

}  // namespace kq::termdb
