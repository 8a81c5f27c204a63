/*
 * Wraps stdio and POSIX calls so that a refusal surfaces as a RunError made from errno and the
 * path. The whole-file functions and TextFile share the helpers that open a stream, write to it
 * and translate line ends. Streams are opened in binary modes and the CR LF translation is done in
 * memory, which lets read_file and copy_file keep bytes unchanged.
 */
#include "platform/fs/fs.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "platform/text/run_error.h"

namespace kq::fs {

namespace {

// The default argument reads errno at the call, so nothing that may change errno can stand between
// the failed call and fail(path). ENOENT, which is 2, gives 7002.
[[noreturn]] void fail(const std::string& path, int err = errno) {
  throw RunError(kErrFileBase + err, path);
}

// Closes the stream when fail throws past its owner. That fclose result is ignored, so writers end
// with close_or_fail.
struct File {
  std::FILE* f;
  explicit File(std::FILE* file) : f(file) {}
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  ~File() {
    if (f != nullptr) std::fclose(f);
  }
};

std::FILE* open_or_fail(const std::string& path, const char* mode) {
  std::FILE* f = std::fopen(path.c_str(), mode);
  if (f == nullptr) fail(path);
  return f;
}

void close_or_fail(File& file, const std::string& path) {
  std::FILE* f = file.f;
  // Cleared before fclose, or a throw below would make the File destructor close the stream a
  // second time.
  file.f = nullptr;
  // Buffered bytes may leave only here, so a full disk can first show as a failed close.
  if (std::fclose(f) != 0) fail(path);
}

std::string to_text_mode(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 16);
  // Whole stretches between line feeds at a time.
  for (std::size_t at = 0; at < bytes.size();) {
    // For "a\nb" the first pass appends "a" and CR LF and moves to 2; the second finds no line
    // feed, appends "b" and stops. A CR already in the text is kept.
    std::size_t nl = bytes.find('\n', at);
    if (nl == std::string_view::npos) nl = bytes.size();
    out.append(bytes.data() + at, nl - at);
    if (nl == bytes.size()) break;
    out += "\r\n";
    at = nl + 1;
  }
  return out;
}

std::string drop_cr(std::string s) {
  std::erase(s, '\r');
  return s;
}

void write_all(std::FILE* f, std::string_view bytes, const std::string& path) {
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) fail(path);
}

}  // namespace

std::string current_folder() {
  std::vector<char> buf(4096);
  while (getcwd(buf.data(), buf.size()) == nullptr) {
    if (errno != ERANGE) fail(".");
    buf.resize(buf.size() * 2);
  }
  std::string s(buf.data());
  // The root folder comes back as "/" and gets no second slash.
  if (s.empty() || s.back() != '/') s.push_back('/');
  return s;
}

void set_current_folder(const std::string& folder) {
  if (chdir(folder.c_str()) != 0) fail(folder);
}

bool file_exists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

std::optional<std::uint64_t> file_size(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return std::nullopt;
  return static_cast<std::uint64_t>(st.st_size);
}

void delete_file(const std::string& path) {
  if (std::remove(path.c_str()) != 0) fail(path);
}

void rename_file(const std::string& from, const std::string& to) {
  if (std::rename(from.c_str(), to.c_str()) != 0) fail(from);
}

void copy_file(const std::string& from, const std::string& to) {
  // The source is read whole before the target is opened, so a missing source leaves the target
  // untouched.
  const std::string bytes = read_file(from);
  File out(open_or_fail(to, "wb"));
  write_all(out.f, bytes, to);
  close_or_fail(out, to);
}

std::string read_file(const std::string& path) {
  File in(open_or_fail(path, "rb"));
  std::string bytes;
  char buf[65536];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, in.f)) > 0) bytes.append(buf, n);
  // fread gives 0 both at the end and on an error; only ferror tells them apart.
  if (std::ferror(in.f)) fail(path);
  return bytes;
}

std::string read_text(const std::string& path) { return drop_cr(read_file(path)); }

void write_text(const std::string& path, std::string_view text, bool append) {
  File out(open_or_fail(path, append ? "ab" : "wb"));
  write_all(out.f, to_text_mode(text), path);
  close_or_fail(out, path);
}

TextFile::~TextFile() {
  if (f_ != nullptr) std::fclose(f_);
}

void TextFile::open(const std::string& path, Mode mode) {
  close();
  const char* m = mode == Mode::read ? "rb" : mode == Mode::write ? "wb" : "ab";
  f_ = open_or_fail(path, m);
  // Set only once the open succeeded; after a failed open the object is closed and keeps the
  // earlier path.
  path_ = path;
}

void TextFile::close() {
  if (f_ == nullptr) return;
  std::FILE* f = f_;
  f_ = nullptr;
  if (std::fclose(f) != 0) fail(path_);
}

void TextFile::flush() {
  // No system call has failed here, so the error number is passed instead of taken from errno.
  if (f_ == nullptr) fail(path_, EBADF);
  if (std::fflush(f_) != 0) fail(path_);
}

void TextFile::write(std::string_view bytes) {
  if (f_ == nullptr) fail(path_, EBADF);
  write_all(f_, to_text_mode(bytes), path_);
}

std::optional<std::string> TextFile::read_line() {
  if (f_ == nullptr) fail(path_, EBADF);
  std::string line;
  int c;
  bool any = false;
  while ((c = std::fgetc(f_)) != EOF) {
    // Tells an empty line from the end: "a\n\n" gives "a", then "", then nullopt.
    any = true;
    if (c == '\n') return drop_cr(std::move(line));
    line.push_back(static_cast<char>(c));
  }
  if (std::ferror(f_)) fail(path_);
  if (!any) return std::nullopt;
  return drop_cr(std::move(line));
}

}  // namespace kq::fs
