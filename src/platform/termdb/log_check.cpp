// Whether a log belongs to the file beside it (see log_check.h).
#include "platform/termdb/log_check.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <utility>

namespace kq::termdb {

namespace {

// The mark's first bytes. A term that held them could only add a page to
// those compared, never take the mark's page away.
constexpr unsigned char kLogMagic[16] = {0x9b, 0x4b, 0x51, 0x4c, 0x4f, 0x47, 0x00, 0xe1,
                                         0x7c, 0x03, 0xd8, 0x2f, 0x6a, 0x00, 0xb5, 0x11};
constexpr std::size_t kTokenSize = 16;
constexpr std::size_t kLogWalHeader = 32;
constexpr std::size_t kLogFrameHeader = 24;

std::uint32_t be32(const unsigned char* b) {
  return std::uint32_t{b[0]} << 24 | std::uint32_t{b[1]} << 16 | std::uint32_t{b[2]} << 8 | b[3];
}
std::uint32_t le32(const unsigned char* b) {
  return std::uint32_t{b[3]} << 24 | std::uint32_t{b[2]} << 16 | std::uint32_t{b[1]} << 8 | b[0];
}

// SQLite's WAL checksum over `n` bytes (a multiple of 8), words in the
// byte order the log's magic names.
void checksum(const unsigned char* b, std::size_t n, bool big, std::uint32_t s[2]) {
  for (std::size_t i = 0; i + 8 <= n; i += 8) {
    s[0] += (big ? be32(b + i) : le32(b + i)) + s[1];
    s[1] += (big ? be32(b + i + 4) : le32(b + i + 4)) + s[0];
  }
}

// A SQLite varint at `at` (at most 9 bytes); false past `end`.
bool varint(const unsigned char* p, std::size_t& at, std::size_t end, std::uint64_t& v) {
  v = 0;
  for (int i = 0; i < 9; ++i) {
    if (at >= end) return false;
    const unsigned char c = p[at++];
    if (i == 8) {
      v = v << 8 | c;
      return true;
    }
    v = v << 7 | (c & 0x7f);
    if (!(c & 0x80)) return true;
  }
  return true;
}

// The tokens of the marks in the live cells of a leaf page.
std::set<std::string> page_tokens(const unsigned char* page, std::size_t size, bool first) {
  std::set<std::string> tokens;
  const std::size_t hdr = first ? 100 : 0;
  if (size < hdr + 8) return tokens;
  const unsigned char type = page[hdr];
  if (type != 0x0a && type != 0x0d) return tokens;  // a leaf of an index or a table
  const std::size_t cells = std::size_t{page[hdr + 3]} << 8 | page[hdr + 4];
  for (std::size_t i = 0; i < cells && hdr + 8 + 2 * i + 1 < size; ++i) {
    std::size_t at = std::size_t{page[hdr + 8 + 2 * i]} << 8 | page[hdr + 9 + 2 * i];
    std::uint64_t n = 0, rowid = 0;
    if (!varint(page, at, size, n)) continue;
    if (type == 0x0d && !varint(page, at, size, rowid)) continue;
    const std::size_t end = at + static_cast<std::size_t>(std::min<std::uint64_t>(n, size - at));
    const unsigned char* hit = static_cast<const unsigned char*>(
        ::memmem(page + at, end - at, kLogMagic, sizeof kLogMagic));
    if (hit && static_cast<std::size_t>(hit - page) + kLogMarkSize <= end)
      tokens.emplace(reinterpret_cast<const char*>(hit) + sizeof kLogMagic, kTokenSize);
  }
  return tokens;
}

struct ReadFile {
  std::FILE* f;
  explicit ReadFile(const std::string& path) : f(std::fopen(path.c_str(), "rb")) {}
  ~ReadFile() {
    if (f) std::fclose(f);
  }
  bool read(unsigned char* b, std::size_t n) { return f && std::fread(b, 1, n, f) == n; }
};

}  // namespace

std::string log_mark(std::string_view token, std::uint64_t count) {
  std::string v(reinterpret_cast<const char*>(kLogMagic), sizeof kLogMagic);
  v.append(token.substr(0, kTokenSize));
  v.resize(sizeof kLogMagic + kTokenSize, '\0');
  for (int i = 7; i >= 0; --i) v += static_cast<char>(count >> (8 * i));
  return v;
}

LogState log_state(const std::string& path) {
  struct stat st {};
  if (::stat((path + "-wal").c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
      static_cast<std::size_t>(st.st_size) <= kLogWalHeader)
    return LogState::none;
  ReadFile log(path + "-wal");
  unsigned char h[kLogWalHeader];
  if (!log.read(h, sizeof h)) return LogState::damaged;
  const std::uint32_t magic = be32(h);
  const std::uint32_t page_size = be32(h + 8);
  const bool big = (magic & 1) != 0;
  std::uint32_t sum[2] = {0, 0};
  checksum(h, 24, big, sum);
  if ((magic & ~1u) != 0x377f0682 || be32(h + 4) != 3007000 || page_size < 512 ||
      page_size > 65536 || (page_size & (page_size - 1)) != 0 || sum[0] != be32(h + 24) ||
      sum[1] != be32(h + 28))
    return LogState::damaged;

  // Frame by frame; the tokens of each page, those up to the last commit.
  std::string frame(kLogFrameHeader + page_size, '\0');
  auto* f = reinterpret_cast<unsigned char*>(frame.data());
  std::set<std::pair<std::uint32_t, std::string>> pending, committed;
  bool any_commit = false;
  while (log.read(f, frame.size())) {
    const std::uint32_t page = be32(f);
    if (page == 0 || std::memcmp(f + 8, h + 16, 8) != 0) break;
    checksum(f, 8, big, sum);
    checksum(f + kLogFrameHeader, page_size, big, sum);
    if (sum[0] != be32(f + 16) || sum[1] != be32(f + 20)) break;
    if (::memmem(f + kLogFrameHeader, page_size, kLogMagic, sizeof kLogMagic))
      for (const std::string& t : page_tokens(f + kLogFrameHeader, page_size, page == 1))
        pending.emplace(page, t);
    if (be32(f + 4) != 0) {  // a commit frame
      any_commit = true;
      committed.merge(pending);
      pending.clear();
    }
  }
  if (!any_commit) return LogState::none;

  // The file's page of each mark the log holds.
  ReadFile db(path);
  unsigned char dh[100];
  if (!db.read(dh, sizeof dh)) return LogState::foreign;
  const std::uint32_t field = std::uint32_t{dh[16]} << 8 | dh[17];
  if ((field == 1 ? 65536u : field) != page_size) return LogState::foreign;
  std::string page(page_size, '\0');
  auto* p = reinterpret_cast<unsigned char*>(page.data());
  std::uint32_t read_page = 0;
  for (const auto& [no, token] : committed) {
    if (no != read_page) {
      read_page = 0;
      if (::fseeko(db.f, static_cast<off_t>(no - 1) * page_size, SEEK_SET) != 0 ||
          !db.read(p, page_size))
        continue;
      read_page = no;
    }
    if (page_tokens(p, page_size, no == 1).count(token)) return LogState::own;
  }
  return LogState::foreign;
}

bool held_by_another(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) return false;
  // SQLite's lock bytes: the pending byte, the reserved byte and the
  // shared range, from 1 GiB on.
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0x40000000;
  lock.l_len = 512;
  const bool held = ::fcntl(fd, F_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
  ::close(fd);
  return held;
}

}  // namespace kq::termdb
