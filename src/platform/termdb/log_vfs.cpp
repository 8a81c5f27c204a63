// The VFS that writes a commit's WAL frames at once (see log_vfs.h).
#include "platform/termdb/log_vfs.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

namespace kq::termdb {

namespace {

// Handled in x_file_control and not passed on to the base VFS.
constexpr int kFlushOp = 0x4B510001;  // our file control: write what is held
// The unix VFS writes at most 128 KiB - 1 in one call (a write of a
// multiple of 128 KiB fails as "disk full"): held writes go in pieces.
constexpr std::size_t kMaxWrite = std::size_t{1} << 16;
// Caps what one large transaction keeps in memory. The test runs after an append, so the buffer
// can pass 256 KiB by part of one write.
constexpr std::size_t kMaxHeld = std::size_t{1} << 18;
// A WAL frame is this header and then one page. The WAL's own header is 32 bytes, so its length
// keeps it from being taken for a frame header.
constexpr int kFrameHeader = 24;

sqlite3_vfs* g_base = nullptr;

// SQLite allocates szOsFile bytes: this header, then the base VFS's file.
struct File {
  // Must stay the first member: SQLite hands back a pointer to it, and of() casts that pointer to
  // File.
  sqlite3_file head;
  sqlite3_file* real;
  bool wal;
  bool commit_frame;  // the header of a commit frame was the last write
  std::string held;   // writes not yet made, from held_at on
  // Means something only while held is not empty; x_write sets it again when a new run starts.
  sqlite3_int64 held_at;
};

File* of(sqlite3_file* f) { return reinterpret_cast<File*>(f); }
const sqlite3_io_methods* real_methods(File* f) { return f->real->pMethods; }

// Writes the held run in order, so 150,000 bytes go as 65,536, 65,536 and 18,928. The buffer is
// emptied even when a write fails: the error goes to the call that caused the flush, and the bytes
// are not tried again.
int flush(File* f) {
  int rc = SQLITE_OK;
  for (std::size_t at = 0; rc == SQLITE_OK && at < f->held.size(); at += kMaxWrite) {
    const std::size_t n = std::min(kMaxWrite, f->held.size() - at);
    rc = real_methods(f)->xWrite(f->real, f->held.data() + at, static_cast<int>(n),
                                 f->held_at + static_cast<sqlite3_int64>(at));
  }
  f->held.clear();
  f->commit_frame = false;
  return rc;
}

// The base file is closed even when the flush fails, and the flush's error is the one returned.
// SQLite frees this memory without running destructors, so the string made in x_open is destroyed
// by hand.
int x_close(sqlite3_file* p) {
  File* f = of(p);
  int rc = flush(f);
  int rc2 = real_methods(f)->xClose(f->real);
  f->held.~basic_string();
  return rc != SQLITE_OK ? rc : rc2;
}

int x_read(sqlite3_file* p, void* buf, int n, sqlite3_int64 off) {
  File* f = of(p);
  // Held bytes are not in the real file yet, so a read without this would miss them. For files
  // that are not WAL files nothing is held and the flush does nothing.
  if (int rc = flush(f)) return rc;
  return real_methods(f)->xRead(f->real, buf, n, off);
}

int x_write(sqlite3_file* p, const void* buf, int n, sqlite3_int64 off) {
  File* f = of(p);
  if (!f->wal) return real_methods(f)->xWrite(f->real, buf, n, off);
  // The buffer is one unbroken run. With held_at 32 and 4,120 bytes held, only a write at 4,152
  // extends it; any other offset sends the run out first.
  if (!f->held.empty() && off != f->held_at + static_cast<sqlite3_int64>(f->held.size())) {
    if (int rc = flush(f)) return rc;
  }
  if (f->held.empty()) f->held_at = off;
  f->held.append(static_cast<const char*>(buf), static_cast<std::size_t>(n));
  // A frame header whose database size (bytes 4..7) is not zero starts
  // the commit frame; the page that follows it ends the commit.
  if (f->commit_frame) return flush(f);
  const auto* b = static_cast<const unsigned char*>(buf);
  // The length is tested first, so bytes 4 to 7 are read only from a buffer of 24 bytes. The flag
  // lasts for one write: the page that comes next triggers the flush above.
  f->commit_frame = n == kFrameHeader && (b[4] | b[5] | b[6] | b[7]) != 0;
  // Frames written early do no harm to readers: WAL frames count only once a commit frame follows
  // them.
  if (f->held.size() >= kMaxHeld) return flush(f);
  return SQLITE_OK;
}

int x_truncate(sqlite3_file* p, sqlite3_int64 size) {
  File* f = of(p);
  // Were the held writes made after the truncation, they would lengthen the file again.
  if (int rc = flush(f)) return rc;
  return real_methods(f)->xTruncate(f->real, size);
}

int x_sync(sqlite3_file* p, int flags) {
  File* f = of(p);
  if (int rc = flush(f)) return rc;
  return real_methods(f)->xSync(f->real, flags);
}

int x_file_size(sqlite3_file* p, sqlite3_int64* size) {
  File* f = of(p);
  // The size has to include the held bytes, which SQLite takes as written.
  if (int rc = flush(f)) return rc;
  return real_methods(f)->xFileSize(f->real, size);
}

int x_lock(sqlite3_file* p, int lock) { return real_methods(of(p))->xLock(of(p)->real, lock); }
int x_unlock(sqlite3_file* p, int lock) { return real_methods(of(p))->xUnlock(of(p)->real, lock); }
int x_check_reserved(sqlite3_file* p, int* out) {
  return real_methods(of(p))->xCheckReservedLock(of(p)->real, out);
}

int x_file_control(sqlite3_file* p, int op, void* arg) {
  File* f = of(p);
  if (op == kFlushOp) return flush(f);
  return real_methods(f)->xFileControl(f->real, op, arg);
}

int x_sector_size(sqlite3_file* p) { return real_methods(of(p))->xSectorSize(of(p)->real); }
int x_device(sqlite3_file* p) { return real_methods(of(p))->xDeviceCharacteristics(of(p)->real); }

int x_shm_map(sqlite3_file* p, int page, int size, int extend, void volatile** out) {
  File* f = of(p);
  // kMethods claims version 3 whatever the base file offers, so each shared-memory and mapping
  // call checks that the base has the method.
  if (real_methods(f)->iVersion < 2) return SQLITE_IOERR;
  return real_methods(f)->xShmMap(f->real, page, size, extend, out);
}
int x_shm_lock(sqlite3_file* p, int offset, int n, int flags) {
  File* f = of(p);
  if (real_methods(f)->iVersion < 2) return SQLITE_IOERR;
  return real_methods(f)->xShmLock(f->real, offset, n, flags);
}
void x_shm_barrier(sqlite3_file* p) {
  File* f = of(p);
  if (real_methods(f)->iVersion >= 2) real_methods(f)->xShmBarrier(f->real);
}
int x_shm_unmap(sqlite3_file* p, int del) {
  File* f = of(p);
  // Without shared memory nothing was mapped, so there is nothing to undo and this is a success.
  if (real_methods(f)->iVersion < 2) return SQLITE_OK;
  return real_methods(f)->xShmUnmap(f->real, del);
}
int x_fetch(sqlite3_file* p, sqlite3_int64 off, int n, void** out) {
  File* f = of(p);
  *out = nullptr;
  // A null pointer with SQLITE_OK makes SQLite fall back to xRead. A mapping of a WAL file would
  // bypass the held bytes.
  if (f->wal || real_methods(f)->iVersion < 3) return SQLITE_OK;
  return real_methods(f)->xFetch(f->real, off, n, out);
}
int x_unfetch(sqlite3_file* p, sqlite3_int64 off, void* at) {
  File* f = of(p);
  if (f->wal || real_methods(f)->iVersion < 3) return SQLITE_OK;
  return real_methods(f)->xUnfetch(f->real, off, at);
}

// The entries are positional and must follow the order of sqlite3_io_methods.
const sqlite3_io_methods kMethods = {
    3,           x_close,       x_read,      x_write,     x_truncate,     x_sync,
    x_file_size, x_lock,        x_unlock,    x_check_reserved, x_file_control, x_sector_size,
    x_device,    x_shm_map,     x_shm_lock,  x_shm_barrier, x_shm_unmap,  x_fetch,
    x_unfetch,
};

int x_open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* p, int flags, int* out_flags) {
  File* f = of(p);
  f->real = reinterpret_cast<sqlite3_file*>(f + 1);
  // Cleared first, so that after xOpen a null here shows that the base left nothing to close.
  f->real->pMethods = nullptr;
  int rc = g_base->xOpen(g_base, name, f->real, flags, out_flags);
  // SQLite calls xClose whenever pMethods is set, even after a failed open. The wrapper follows
  // the base file in this, and builds its string only when x_close will run.
  if (!f->real->pMethods) {
    p->pMethods = nullptr;
    return rc;
  }
  f->wal = (flags & SQLITE_OPEN_WAL) != 0;
  f->commit_frame = false;
  new (&f->held) std::string();
  f->held_at = 0;
  p->pMethods = &kMethods;
  return rc;
}

sqlite3_vfs* make_vfs() {
  g_base = sqlite3_vfs_find(nullptr);
  static sqlite3_vfs vfs = *g_base;  // every other call goes to the base as it is
  vfs.pNext = nullptr;
  vfs.zName = "kq-log";
  // Room for both structs, the base's size rounded up to a multiple of 8: 121 becomes 128.
  vfs.szOsFile = static_cast<int>(sizeof(File) + ((g_base->szOsFile + 7) & ~7));
  vfs.xOpen = x_open;
  // The 0 keeps the default VFS as it is; only connections that name this one use it.
  if (sqlite3_vfs_register(&vfs, 0) != SQLITE_OK) return nullptr;
  return &vfs;
}

}  // namespace

const char* log_vfs_name() {
  // Registered once, on the first call; a failure is kept as well, and later calls return null
  // again.
  static sqlite3_vfs* vfs = make_vfs();
  return vfs ? vfs->zName : nullptr;
}

int log_vfs_flush(sqlite3* h) {
  sqlite3_file* wal = nullptr;
  // The method table is compared before the cast to File, since a connection opened through
  // another VFS has files of another layout.
  if (sqlite3_file_control(h, "main", SQLITE_FCNTL_JOURNAL_POINTER, &wal) != SQLITE_OK || !wal ||
      wal->pMethods != &kMethods)
    return SQLITE_OK;
  return x_file_control(wal, kFlushOp, nullptr);
}

}  // namespace kq::termdb
