#include "records/file.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>

#include "context/context.h"
#include "state/state.h"
#include "platform/fs/fs.h"
#include "platform/termdb/engine.h"
#include "platform/text/run_error.h"
#include "records/dics.h"
#include "records/records_state.h"
#include "state/record_services.h"
#include "state/registry.h"
#include "state/settings.h"
#include "state/store_notes.h"

namespace kq::records {

namespace {

termdb::Engine& file_engine(Context& ctx) { return *ctx.db; }

void register_all(Context& ctx, db_selector db) {
  for (const std::string& name : file_engine(ctx).bt_list(db))
    state::put_bt_sel(ctx.state.main, db, name, file_engine(ctx).bt_open(db, name));
}

void close_trees(Context& ctx, db_selector db) {
  state::get_bt_sels(ctx.state.main, db, [&](const std::string& tree, btree_sel sel) {
    state::remove_bt_sel(ctx.state.main, db, tree);
    if (file_engine(ctx).is_open(db)) file_engine(ctx).bt_close(sel);
    return false;
  });
}

// "temp.dba" with a part of its own before the extension: "temp-PID-N.dba".
std::string scratch_name(const state::State& s, std::uint64_t n) {
  return add_tmp_path(s, "temp-" + std::to_string(::getpid()) + "-" + std::to_string(n) + ".dba");
}

// Claims a scratch name no one else holds: the file is created exclusively
// (O_EXCL), so a name in use elsewhere is passed over.
std::string claim_scratch(Context& ctx) {
  static std::atomic<std::uint64_t> counter{0};
  for (;;) {
    std::string name = scratch_name(ctx.state, counter++);
    if (ctx.records.place != db_place::in_file) {
      if (!db_exists(ctx, name)) return name;
      continue;
    }
    int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd >= 0) {
      ::close(fd);
      return name;
    }
    if (errno != EEXIST) throw RunError(fs::kErrFileBase + errno, name);
  }
}

void create_scratch(Context& ctx) {
  std::string name = claim_scratch(ctx);
  file_engine(ctx).db_create(db_selector::tempdba, name, ctx.records.place);
  ctx.records.scratch = std::move(name);
}

}  // namespace

std::string get_tmp_dir(const state::State& s) {
  if (auto t = s.main.first<state::tmp_dir>()) return t->value;
  return state::get_exe_dir(s);
}

std::string add_tmp_path(const state::State& s, std::string_view name) {
  return get_tmp_dir(s) + std::string(name);
}

std::string db_file(const state::State& s) {
  if (auto n = s.main.first<state::db_name>()) return n->value;
  return state::add_exe_path(s, kDefaultDb);
}

bool db_exists(Context& ctx, const std::string& name) {
  if (ctx.records.place == db_place::in_file) return fs::file_exists(name);
  // A memory database exists when it opens; the probe uses the free `tmp`.
  try {
    file_engine(ctx).db_open(db_selector::tmp, name, ctx.records.place);
  } catch (const RunError& e) {
    if (e.code() == termdb::kErrNoDatabase) return false;
    throw;
  }
  file_engine(ctx).db_close(db_selector::tmp);
  return true;
}

std::optional<btree_sel> get_tree(const Context& ctx, std::string_view name, db_selector db) {
  return state::get_bt_sel(ctx.state.main, db, name);
}

btree_sel create_tree(Context& ctx, std::string_view name, std::uint32_t key_len) {
  ctx.records.key_memos.clear();  // a handle may come back for another tree
  btree_sel sel = file_engine(ctx).bt_create(db_selector::bib, name, key_len, kTreeOrder, true);
  state::put_bt_sel(ctx.state.main, db_selector::bib, name, sel);
  return sel;
}

btree_sel open_or_create_tree(Context& ctx, std::string_view name, std::uint32_t key_len) {
  if (auto t = get_tree(ctx, name)) return *t;
  for (const std::string& n : file_engine(ctx).bt_list(db_selector::bib)) {
    if (n != name) continue;
    ctx.records.key_memos.clear();
    btree_sel sel = file_engine(ctx).bt_open(db_selector::bib, name);
    state::put_bt_sel(ctx.state.main, db_selector::bib, name, sel);
    return sel;
  }
  return create_tree(ctx, name, key_len);
}

namespace {
// A record database holds its four trees and one per indexed field.
const state::StoreKind kRecordKind{
    "record database", {kTypeTree, kSelection, kSorting, kObjects}, true, {}};
}  // namespace

void open_db(Context& ctx) {
  // The settings in force are the ".cfg" file's, also after an edit by hand.
  state::refresh_cfg(ctx.state);
  ctx.records.whole_dics.reset();
  ctx.records.stale_marks.clear();
  const std::string name = db_file(ctx.state);
  termdb::Engine& db = file_engine(ctx);
  bool fresh = !db_exists(ctx, name);
  if (!fresh) {
    state::open_store(db, ctx.ui, db_selector::bib, name, ctx.records.place, kRecordKind);
    // A file that held nothing is made a new database, trees and all.
    fresh = db.made_new(db_selector::bib) && db.bt_list(db_selector::bib).empty();
    if (fresh && ctx.ui) ctx.ui->write("\n" + state::made_new_note("record database", name));
    if (!fresh) register_all(ctx, db_selector::bib);
  } else {
    db.db_create(db_selector::bib, name, ctx.records.place);
  }
  if (fresh) {
    create_tree(ctx, kTypeTree, kDicKeyLen);
    create_tree(ctx, kSelection, kMarkKeyLen);
    create_tree(ctx, kSorting, kMarkKeyLen);
    create_tree(ctx, kObjects, kObjectsKeyLen);
    db.db_flush(db_selector::bib);
  }
  try {
    create_scratch(ctx);
  } catch (...) {
    close_trees(ctx, db_selector::bib);
    db.db_close(db_selector::bib);
    throw;
  }
}

void new_db(Context& ctx) {
  const std::string name = db_file(ctx.state);
  if (db_exists(ctx, name)) file_engine(ctx).db_delete(name, ctx.records.place);
  open_db(ctx);
}

void close_db(Context& ctx) {
  termdb::Engine& db = file_engine(ctx);
  // The dictionaries made whole in this opening are recorded so, with the
  // keys they were given (also after a double left out, which commits
  // nothing); a file that takes no writes keeps its marks as they were.
  try {
    if (db.is_open(db_selector::bib)) keep_whole_marks(ctx, true);
  } catch (const RunError&) {
  }
  close_trees(ctx, db_selector::bib);
  db.db_close(db_selector::bib);
  db.db_close(db_selector::tempdba);
  ctx.records.cache.clear();
  ctx.records.key_memos.clear();
  ctx.records.whole_dics.reset();
  ctx.records.stale_marks.clear();
  // A delete pending ends with the opening it was made in: the next
  // command's reads (a report, an export) see the records as stored.
  ctx.state.main.remove_all<state::del_flag>();
  if (ctx.records.scratch.empty()) return;
  // Only the scratch database of this opening goes; a missing one is no error.
  db.db_delete(ctx.records.scratch, ctx.records.place);
  if (ctx.records.place == db_place::in_file && fs::file_exists(ctx.records.scratch))
    fs::delete_file(ctx.records.scratch);
  ctx.records.scratch.clear();
}

bool open_db1(Context& ctx, const std::string& file, std::string_view tree) {
  if (!db_exists(ctx, file)) return false;
  termdb::Engine& db = file_engine(ctx);
  state::open_store(db, ctx.ui, db_selector::bib1, file, ctx.records.place, kRecordKind);
  if (ctx.ui && db.made_new(db_selector::bib1))
    ctx.ui->write("\n" + state::made_new_note("record database", file));
  if (tree.empty()) {
    register_all(ctx, db_selector::bib1);
    return true;
  }
  for (const std::string& name : db.bt_list(db_selector::bib1)) {
    if (name != tree) continue;
    state::put_bt_sel(ctx.state.main, db_selector::bib1, name, db.bt_open(db_selector::bib1, name));
    return true;
  }
  return false;
}

void close_db1(Context& ctx) {
  close_trees(ctx, db_selector::bib1);
  file_engine(ctx).db_close(db_selector::bib1);
}

}  // namespace kq::records
