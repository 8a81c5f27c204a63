#pragma once
// A SQLite VFS over the default one that gathers the writes to a WAL file
// into one write per commit: the frames of a transaction are held in the
// process until its commit frame is complete (or the file is read, synced,
// truncated, closed, or written elsewhere), then written at once, inside
// SQLite's commit, so a failed write fails the commit. A commit still
// reaches the operating system before it returns; only the number of
// system calls changes. Files other than WAL files pass through as they are.

struct sqlite3;

namespace kq::termdb {

// The name to open file connections with; registered on first use.
const char* log_vfs_name();

// Writes what the WAL file of `h` still holds (nothing after a commit;
// a guard). SQLITE_OK, or the error of the write.
int log_vfs_flush(sqlite3* h);

}  // namespace kq::termdb
