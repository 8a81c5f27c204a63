#pragma once
// The chain ends that the last row of a term database's tree_log names (a
// part of tree id 0: LEB128 pairs of chain id and last term, after the
// part's id and length), rewritten on the closed file as a flipped bit
// would leave them.

#include <sqlite3.h>

#include <cstdint>
#include <string>

namespace kq::test {

namespace chain_ends_detail {

inline bool get(const std::string& b, std::size_t& i, std::uint64_t& v) {
  v = 0;
  for (int shift = 0; i < b.size() && shift < 64; shift += 7) {
    const auto c = static_cast<unsigned char>(b[i++]);
    v |= static_cast<std::uint64_t>(c & 0x7f) << shift;
    if (!(c & 0x80)) return true;
  }
  return false;
}

inline void put(std::string& b, std::uint64_t v) {
  do {
    unsigned char c = v & 0x7f;
    v >>= 7;
    if (v) c |= 0x80;
    b += static_cast<char>(c);
  } while (v);
}

}  // namespace chain_ends_detail

// Sets the end of chain `chain` that the last row of tree_log names to
// `last`. False when the row names no end of that chain (its row holds it).
inline bool set_logged_end(const std::string& file, const std::string& chain, std::uint64_t last) {
  using namespace chain_ends_detail;
  sqlite3* h = nullptr;
  if (sqlite3_open(file.c_str(), &h) != SQLITE_OK) return sqlite3_close(h), false;
  sqlite3_stmt* s = nullptr;
  std::int64_t seq = 0, id = 0;
  std::string row;
  sqlite3_prepare_v2(h,
                     "SELECT seq, ops, (SELECT id FROM chains WHERE name = CAST(?1 AS BLOB))"
                     " FROM tree_log ORDER BY seq DESC LIMIT 1",
                     -1, &s, nullptr);
  sqlite3_bind_text(s, 1, chain.data(), static_cast<int>(chain.size()), SQLITE_TRANSIENT);
  if (sqlite3_step(s) == SQLITE_ROW) {
    seq = sqlite3_column_int64(s, 0);
    row.assign(static_cast<const char*>(sqlite3_column_blob(s, 1)),
               static_cast<std::size_t>(sqlite3_column_bytes(s, 1)));
    id = sqlite3_column_int64(s, 2);
  }
  sqlite3_finalize(s);
  std::string out;
  bool found = false;
  for (std::size_t i = 0; i < row.size();) {
    std::uint64_t tree = 0, n = 0;
    if (!get(row, i, tree) || !get(row, i, n) || n > row.size() - i) break;
    std::string part = row.substr(i, n);
    i += n;
    if (tree == 0) {
      std::string ends;
      for (std::size_t j = 0; j < part.size();) {
        std::uint64_t c = 0, l = 0;
        if (!get(part, j, c) || !get(part, j, l)) break;
        if (static_cast<std::int64_t>(c) == id) l = last, found = true;
        put(ends, c);
        put(ends, l);
      }
      part = ends;
    }
    put(out, tree);
    put(out, part.size());
    out += part;
  }
  if (found) {
    sqlite3_prepare_v2(h, "UPDATE tree_log SET ops = ?1 WHERE seq = ?2", -1, &s, nullptr);
    sqlite3_bind_blob(s, 1, out.data(), static_cast<int>(out.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(s, 2, seq);
    found = sqlite3_step(s) == SQLITE_DONE;
    sqlite3_finalize(s);
  }
  sqlite3_close(h);
  return found;
}

}  // namespace kq::test
