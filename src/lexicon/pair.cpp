#include "lexicon/pair.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "lexicon/store.h"
#include "platform/termdb/engine.h"
#include "platform/text/run_error.h"

namespace kq::lexicon {

namespace {

namespace fsys = std::filesystem;

constexpr const char* kNew = ".kqnew";
constexpr const char* kPair = ".kqpair";

bool exists(const std::string& path) {
  std::error_code ec;
  return fsys::exists(path, ec);
}

// What SQLite keeps beside a file (its log), and with `file` the file too.
void remove_set(const std::string& path, bool file = true) {
  for (const char* end : {"-wal", "-shm", "-journal"}) std::remove((path + end).c_str());
  if (file) std::remove(path.c_str());
}

// The leftovers of a copy into `target` (the engine's own temporary file).
void remove_copy_leftovers(const std::string& target) {
  remove_set(target + ".kqcopy");
}

bool sync_path(const std::string& path, bool folder) {
  const int fd = ::open(path.c_str(), folder ? O_RDONLY | O_DIRECTORY : O_RDONLY);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

std::string folder_of(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
}

void sync_or_fail(const std::string& path, bool folder) {
  if (!sync_path(path, folder)) throw RunError(termdb::kErrStorage, "cannot sync " + path);
}

bool same_file(const std::string& a, const std::string& b) {
  std::error_code ec;
  return fsys::equivalent(a, b, ec);
}

}  // namespace

void settle_pair(const std::string& parts_file, const std::string& forms_file) {
  const std::string marker = forms_file + kPair;
  if (exists(marker)) {
    // The new pair was whole: finish the renames that were not done.
    bool done = true;
    for (const std::string& f : {parts_file, forms_file}) {
      if (!exists(f + kNew)) continue;
      remove_set(f, false);  // the old file's log would not fit the new file
      done = std::rename((f + kNew).c_str(), f.c_str()) == 0 && done;
    }
    sync_path(folder_of(forms_file), true);
    if (done) std::remove(marker.c_str());
  } else {
    for (const std::string& f : {parts_file, forms_file}) remove_set(f + kNew);
  }
  for (const std::string& f : {parts_file, forms_file}) {
    remove_copy_leftovers(f);
    remove_copy_leftovers(f + kNew);
  }
}

void save_pair(Context& ctx, const std::string& parts_file, const std::string& forms_file,
               const std::function<void()>& between) {
  termdb::Engine& db = *ctx.db;
  // The pair open in the files themselves (not the memory copies of the
  // start) is written by its commit.
  const dic_dir d = get_dic_dir(ctx);
  if (!ctx.lexicon.startup_copies && d.place == db_place::in_file && same_file(parts_file, d.folder + kPartsFile) &&
      same_file(forms_file, d.folder + kFormsFile)) {
    db.db_flush(db_selector::cdba);
    db.db_flush(db_selector::tdba);
    return;
  }
  settle_pair(parts_file, forms_file);
  const std::string parts_new = parts_file + kNew, forms_new = forms_file + kNew;
  const std::string marker = forms_file + kPair;
  try {
    db.db_copy(db_selector::cdba, parts_new, db_place::in_file);
    db.db_copy(db_selector::tdba, forms_new, db_place::in_file);
    sync_or_fail(parts_new, false);
    sync_or_fail(forms_new, false);
    const int fd = ::open(marker.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || ::fsync(fd) != 0) {
      if (fd >= 0) ::close(fd);
      throw RunError(termdb::kErrStorage, "cannot write " + marker);
    }
    ::close(fd);
    sync_or_fail(folder_of(forms_file), true);
  } catch (...) {
    std::remove(marker.c_str());
    settle_pair(parts_file, forms_file);
    throw;
  }
  // From here the new pair is whole on the disk; a failure is finished by
  // the next settle_pair.
  remove_set(parts_file, false);
  if (std::rename(parts_new.c_str(), parts_file.c_str()) != 0)
    throw RunError(termdb::kErrStorage, "cannot rename " + parts_new);
  if (between) between();
  remove_set(forms_file, false);
  if (std::rename(forms_new.c_str(), forms_file.c_str()) != 0)
    throw RunError(termdb::kErrStorage, "cannot rename " + forms_new);
  sync_path(folder_of(forms_file), true);
  std::remove(marker.c_str());
}

}  // namespace kq::lexicon
