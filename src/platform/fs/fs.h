#pragma once
// Files and folders as the core uses them. Paths and contents are bytes: a
// path is handed to the file system unchanged; folder texts end in "/".
//
// Text mode: writing turns every "\n" into CR LF; reading drops every CR.
// Binary reads and copies keep the bytes as they are.
//
// Errors: a refusal of the system (a missing file or folder, no right, a
// full disk) raises kq::RunError{kErrFileBase + errno}, the file layer's
// error. Tests of existence return false instead.

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/ui.h"

namespace kq::fs {

inline constexpr int kErrFileBase = 7000;

// The current folder, ending in "/".
std::string current_folder();
void set_current_folder(const std::string& folder);

// True for an existing file that is not a folder.
bool file_exists(const std::string& path);
// Size in bytes; nullopt when there is no such file.
std::optional<std::uint64_t> file_size(const std::string& path);
void delete_file(const std::string& path);
// Replaces `to` when it exists.
void rename_file(const std::string& from, const std::string& to);
void copy_file(const std::string& from, const std::string& to);

// Whole file, bytes as stored / in text mode.
std::string read_file(const std::string& path);
std::string read_text(const std::string& path);
// Writes `text` in text mode, emptying the file first or appending.
void write_text(const std::string& path, std::string_view text, bool append = false);

// One file opened in text mode. As a Ui::Sink it can be made the current
// output (Ui::set_output). Closed on destruction (errors then are lost:
// call close() to see them).
class TextFile final : public ui::Ui::Sink {
 public:
  enum class Mode { read, write, append };

  TextFile() = default;
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;
  ~TextFile() override;

  // Opens `path`; a file already open here is closed first. write empties
  // the file (creating it), append creates it when missing.
  void open(const std::string& path, Mode mode);
  bool is_open() const { return f_ != nullptr; }
  // Closes the file; closing a file that is not open does nothing.
  void close();

  // REQUIRES: open for write or append.
  void write(std::string_view bytes) override;
  // What was written reaches the file (for a reader of the path).
  // REQUIRES: open for write or append.
  void flush() override;
  // The next line without its line end and CRs; nullopt at the end. The
  // last line may lack its line feed. REQUIRES: open for read.
  std::optional<std::string> read_line();

 private:
  std::FILE* f_ = nullptr;
  std::string path_;
};

}  // namespace kq::fs
