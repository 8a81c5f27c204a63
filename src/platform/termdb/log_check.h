#pragma once
// Whether the log beside a file database (SQLite's WAL, "NAME-wal") belongs
// to the file, read from the two files before SQLite opens them: SQLite
// replays any log whose header and frames are valid onto whatever file
// stands beside it.
//
// The identity is a mark of our own, the row "log_mark" of the meta table:
// kLogMagic, then 16 random bytes (the token of the file's state), then an
// 8-byte counter. The engine keeps it so:
//   - a checkpoint that moves written pages into the file first writes a
//     new token, so the file holds a token no earlier state of it held;
//   - the first write after an opening or a checkpoint writes the mark
//     again (the counter changes, so SQLite writes its page), so every log
//     holds the token of the file it was written over.
// A log belongs to the file when a page of the file holds, in its mark,
// one of the tokens the log's committed frames hold for that page. Frames
// are read as SQLite reads them: up to the first that is cut, or whose
// salts or checksum do not follow; only those up to the last commit count.
// Only the live cells of a page are read (a page keeps old cells' bytes in
// its free space).

#include <cstdint>
#include <string>
#include <string_view>

namespace kq::termdb {

enum class LogState {
  none,     // no log, or one without committed frames: nothing to replay
  own,      // committed frames written over this file
  foreign,  // committed frames that are not the file's, or that cannot be told
  damaged,  // bytes past its header, but the header does not read
};

inline constexpr std::size_t kLogMarkSize = 40;

// The value of the mark row.
std::string log_mark(std::string_view token, std::uint64_t count);

// The state of the log beside the file `path` (path + "-wal").
// REQUIRES: no other connection of this process has `path` open (reading
// the file through a descriptor of its own drops this process's locks on
// it when that descriptor closes).
LogState log_state(const std::string& path);

// Whether another process holds SQLite's lock on the file `path` (a log
// beside it may be written as it is read). REQUIRES: this process holds no
// lock on it (closing a descriptor drops them all).
bool held_by_another(const std::string& path);

}  // namespace kq::termdb
