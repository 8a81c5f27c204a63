#include "lexicon/pair.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <tuple>
#include <vector>

#include "lexicon/store.h"
#include "platform/termdb/engine.h"
#include "platform/text/run_error.h"
#include "platform/ui/ui.h"
#include "state/store_notes.h"

namespace kq::lexicon {

namespace {

namespace fsys = std::filesystem;

constexpr const char* kNew = ".kqnew";
constexpr const char* kPair = ".kqpair";
constexpr const char* kOld = ".kqold";

bool exists(const std::string& path) {
  std::error_code ec;
  return fsys::exists(path, ec);
}

// What SQLite keeps beside a file (its log), and with `file` the file too.
void remove_set(const std::string& path, bool file = true) {
  for (const char* end : {"-wal", "-shm", "-journal", ".kqsound"}) std::remove((path + end).c_str());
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

// Whether the database open under `sel` is a file of `kind` that holds
// its kind's tables: every tree of the kind (the forms file), else its
// chains (the parts file). A database without tables, which of_kind takes
// for a new one of any kind, is no saved dictionary file.
bool holds_kind(termdb::Engine& db, db_selector sel, const state::StoreKind& kind) {
  if (!state::of_kind(db, sel, kind)) return false;
  const std::vector<std::string> trees = db.bt_list(sel);
  for (std::string_view t : kind.trees)
    if (std::find(trees.begin(), trees.end(), t) == trees.end()) return false;
  return !kind.trees.empty() || !db.chain_list(sel).empty();
}

// Whether the files open as a dictionary pair: each a term database of its
// kind (the parts file, the forms file), whole and sound by SQLite's check,
// whose terms and trees all read back. Its own engine, read-only: nothing
// is noted beside the files.
bool opens_as_pair(const std::string& parts_file, const std::string& forms_file) {
  termdb::Engine db;
  try {
    for (const auto& [file, sel, kind] :
         {std::tuple{&parts_file, db_selector::cdba, &parts_kind()},
          std::tuple{&forms_file, db_selector::tdba, &forms_kind()}}) {
      db.db_open_read_only(sel, *file);
      if (!holds_kind(db, sel, *kind)) return false;
      if (!db.integrity_faults(sel).empty()) return false;
      for (const std::string& chain : db.chain_list(sel))
        db.chain_terms(sel, chain, [](Ref, const std::string&) { return false; });
      for (const std::string& tree : db.bt_list(sel)) {
        const btree_sel t = db.bt_open(sel, tree);
        db.bt_entries(t, [](std::string_view, Ref) { return false; });
        db.bt_close(t);
      }
    }
  } catch (const RunError&) {
    return false;
  }
  return true;
}

// Keeps the parts file as PARTS.kqold before the new one is renamed over
// it: a second name of the file, or (where the file system has none) the
// file itself, renamed. Nothing to keep on a first save.
void keep_old(const std::string& parts_file) {
  const std::string old = parts_file + kOld;
  remove_set(old);
  if (!exists(parts_file) || ::link(parts_file.c_str(), old.c_str()) == 0) return;
  if (std::rename(parts_file.c_str(), old.c_str()) != 0)
    throw RunError(termdb::kErrStorage, "cannot keep " + parts_file);
}

// Puts the old parts file kept as PARTS.kqold back in place, or drops it
// when `back` is false. True when it is back.
bool put_back_old(const std::string& parts_file, bool back) {
  const std::string old = parts_file + kOld;
  if (!exists(old)) return false;
  // A second name of the parts file itself (a save cut before its rename)
  // is only dropped.
  if (!back || same_file(old, parts_file)) {
    remove_set(old);
    return back;
  }
  remove_set(parts_file, false);
  return std::rename(old.c_str(), parts_file.c_str()) == 0;
}

// Sets aside the new files of a save whose pair does not open, the parts
// file too when it was renamed already (`parts_renamed`), and puts the old
// parts file back: the old pair stands again where it was whole. The line
// that says so.
std::string set_aside(const std::string& parts_file, const std::string& forms_file, bool parts_renamed) {
  std::string names;
  const auto aside = [&](const std::string& file, const std::string& bad) {
    if (!exists(file)) return;
    remove_set(bad);
    // The log goes with its file: beside another it would not fit.
    std::rename((file + "-wal").c_str(), (bad + "-wal").c_str());
    remove_set(file, false);
    const bool moved = std::rename(file.c_str(), bad.c_str()) == 0;
    if (!moved) remove_set(file);
    if (moved) names += (names.empty() ? "" : ", ") + bad.substr(bad.find_last_of('/') + 1);
  };
  aside(parts_renamed ? parts_file : parts_file + kNew, parts_file + kNew + ".bad");
  aside(forms_file + kNew, forms_file + kNew + ".bad");
  put_back_old(parts_file, true);
  const bool old_pair = exists(parts_file) && exists(forms_file);
  sync_path(folder_of(forms_file), true);
  std::string line = "The dictionary files of a save cut short do not open as a dictionary";
  line += names.empty() ? "" : ": they are set aside as " + names;
  if (old_pair) return line + ". The dictionary is kept as it was.";
  return line + ". The old dictionary parts file was replaced already: there is no whole pair. "
                "Restore the dictionary from a copy or from the program's data.";
}

}  // namespace

std::string settle_pair(const std::string& parts_file, const std::string& forms_file) {
  const std::string marker = forms_file + kPair;
  std::string said;
  if (exists(marker)) {
    // Without PARTS.kqnew the parts file is the new one already; the new
    // pair is whole only with FORMS.kqnew beside it (or both renamed).
    const bool parts_new = exists(parts_file + kNew), forms_new = exists(forms_file + kNew);
    const std::string parts = parts_new ? parts_file + kNew : parts_file;
    if ((parts_new || forms_new) && !(forms_new && opens_as_pair(parts, forms_file + kNew))) {
      said = set_aside(parts_file, forms_file, !parts_new);
      std::remove(marker.c_str());
    }
  }
  if (exists(marker)) {
    // The new pair was whole: finish the renames that were not done.
    bool done = true;
    for (const std::string& f : {parts_file, forms_file}) {
      if (!exists(f + kNew)) continue;
      remove_set(f, false);  // the old file's log would not fit the new file
      remove_set(f + kNew, false);
      done = std::rename((f + kNew).c_str(), f.c_str()) == 0 && done;
    }
    sync_path(folder_of(forms_file), true);
    if (done) {
      put_back_old(parts_file, false);
      std::remove(marker.c_str());
    }
  } else {
    for (const std::string& f : {parts_file, forms_file}) remove_set(f + kNew);
    put_back_old(parts_file, !exists(parts_file));
  }
  for (const std::string& f : {parts_file, forms_file}) {
    remove_copy_leftovers(f);
    remove_copy_leftovers(f + kNew);
  }
  return said;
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
  const std::string said = settle_pair(parts_file, forms_file);
  if (!said.empty() && ctx.ui) ctx.ui->write("\n" + said);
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
  // The old parts file stays as PARTS.kqold until the forms file is
  // renamed too, so that a new forms file found unfit by settle_pair
  // leaves the old pair whole.
  remove_set(parts_file, false);
  keep_old(parts_file);
  remove_set(parts_new, false);
  sync_path(folder_of(forms_file), true);
  if (std::rename(parts_new.c_str(), parts_file.c_str()) != 0)
    throw RunError(termdb::kErrStorage, "cannot rename " + parts_new);
  if (between) between();
  remove_set(forms_file, false);
  remove_set(forms_new, false);
  if (std::rename(forms_new.c_str(), forms_file.c_str()) != 0)
    throw RunError(termdb::kErrStorage, "cannot rename " + forms_new);
  sync_path(folder_of(forms_file), true);
  put_back_old(parts_file, false);
  std::remove(marker.c_str());
}

}  // namespace kq::lexicon
