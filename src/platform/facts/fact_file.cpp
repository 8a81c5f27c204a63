/*
 * Reads whole files into memory and replaces whole files on disk with POSIX calls, turning
 * failures into RunError. A replacement is written and synced under a temporary name before the
 * rename, so path names either the old content or the complete new one. The folder is synced last,
 * because it holds the renamed entry.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <string_view>

#include "platform/facts/fact_table.h"

namespace kq::facts {
namespace {

constexpr int kFileErrorBase = 7000;

[[noreturn]] void file_error(int err, const std::string& path) {
  throw RunError(kFileErrorBase + err, path);
}

// write may take only part of the bytes: if it takes 4 of 10, the loop goes on with the other 6.
// On false, errno still holds the cause.
bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// "a/b" gives "a", "/b" gives "/", and a bare "b" gives ".".
std::string folder_of(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

void replace_file(const std::string& path, std::string_view bytes) {
  // A temporary file in the same folder, so that the rename is atomic.
  std::string tmp;
  int fd = -1;
  for (int i = 0; fd < 0; ++i) {
    tmp = path + ".tmp" + std::to_string(::getpid()) + "_" + std::to_string(i);
    fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    // Only a name already taken leads to another try, and only while i is at most 100.
    if (fd < 0 && (errno != EEXIST || i > 100)) file_error(errno, path);
  }
  if (!write_all(fd, bytes) || ::fsync(fd) != 0) {
    // Saved first, since close and unlink may overwrite errno.
    const int err = errno;
    ::close(fd);
    ::unlink(tmp.c_str());
    file_error(err, path);
  }
  if (::close(fd) != 0 || ::rename(tmp.c_str(), path.c_str()) != 0) {
    const int err = errno;
    ::unlink(tmp.c_str());
    file_error(err, path);
  }
  // Make the rename itself durable; a failure here loses nothing written.
  const int dir = ::open(folder_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
}

std::string read_file(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) file_error(errno, path);
  std::string out;
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      ::close(fd);
      file_error(err, path);
    }
    if (n == 0) break;
    out.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return out;
}

}  // namespace kq::facts
