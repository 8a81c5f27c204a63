/*
 * Words the notices about damaged, remade, unwritable or foreign store files, and lets a file
 * database stay open only when its tables fit a given kind. Both open functions pass their engine
 * call to open_checked, which sorts the errors, puts the open database to of_kind and closes it on
 * a mismatch. Refusals end in refuse_kind, which throws WrongKind, so a normal return means a
 * database of the right kind is open.
 */
#include "state/store_notes.h"

#include <algorithm>

#include "platform/text/run_error.h"

namespace kq::state {

std::string damaged_note(const std::string& file) {
  return "The file " + file +
         " is damaged: nothing more is written to it, and what can be read is still read. "
         "Restore a copy of it.";
}

std::string made_new_note(std::string_view kind, const std::string& file) {
  const auto slash = file.find_last_of('/');
  const std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
  return "The " + std::string(kind) + " " + name + " was empty: a new one was made.";
}

std::string read_only_note(const std::string& file) {
  return "The file " + file +
         " cannot be written: it is opened for reading only, and nothing typed now is kept.";
}

void report_damage_to(termdb::Engine& db, ui::Ui& ui) {
  db.set_damage_report([&ui](const std::string& file) { ui.write("\n" + damaged_note(file)); });
  db.set_read_only_report([&ui](const std::string& file) { ui.write("\n" + read_only_note(file)); });
}

std::string wrong_kind_note(std::string_view kind, const std::string& file) {
  return "The file " + file + " is not a " + std::string(kind) +
         ": it is not opened, and nothing is written to it.";
}

namespace {

bool listed(const std::vector<std::string_view>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

bool of_kind(termdb::Engine& db, db_selector sel, const StoreKind& kind) {
  const std::vector<std::string> trees = db.bt_list(sel);
  bool own_tree = false;
  for (const std::string& t : trees) {
    const bool own = listed(kind.trees, t);
    if (!own && !kind.other_trees) return false;
    own_tree = own_tree || own;
  }
  // A knowledge base holds many chains: they are listed only where needed.
  const bool new_store = trees.empty() && !kind.trees.empty();
  // Matters when other_trees let foreign trees through the loop: a kind with tree A still refuses
  // a store that holds only B.
  if (!trees.empty() && !own_tree && !kind.trees.empty()) return false;
  if (kind.chains.empty() && !new_store) return true;
  const std::vector<std::string> chains = db.chain_list(sel);
  // With no tree of its kind present, even a listed chain shows that the store is not new, so it
  // is refused.
  if (new_store) return chains.empty();
  return std::all_of(chains.begin(), chains.end(),
                     [&](const std::string& c) { return listed(kind.chains, c); });
}

WrongKind::WrongKind(std::string_view kind, const std::string& file)
    : RunError(termdb::kErrNotTermDb, file + " is not a " + std::string(kind)),
      note_(wrong_kind_note(kind, file)) {}

void refuse_kind(ui::Ui* ui, const StoreKind& kind, const std::string& file) {
  if (ui) ui->write("\n" + wrong_kind_note(kind.name, file));
  throw WrongKind(kind.name, file);
}

namespace {

template <class Open>
void open_checked(termdb::Engine& db, ui::Ui* ui, db_selector sel, const std::string& file,
                  const StoreKind& kind, Open&& open) {
  try {
    open();
  } catch (const RunError& e) {
    // Only the engine's "not a term database" error can become WrongKind, and only when none of
    // the three checks points to a damaged or cut store. Every other error passes on unchanged, so
    // damage is not reported as a foreign file.
    if (e.code() == termdb::kErrNotTermDb && !termdb::Engine::term_file(file) &&
        !termdb::Engine::cut_below_header(file) && !db.damage_found(file))
      refuse_kind(ui, kind, file);
    throw;
  }
  if (of_kind(db, sel, kind)) return;
  // The open succeeded, so sel is released before the throw; otherwise the refused file would stay
  // open under it.
  db.db_close(sel);
  refuse_kind(ui, kind, file);
}

}  // namespace

void open_store(termdb::Engine& db, ui::Ui* ui, db_selector sel, const std::string& file,
                db_place place, const StoreKind& kind) {
  open_checked(db, ui, sel, file, kind, [&] { db.db_open(sel, file, place); });
}

void open_store_read_only(termdb::Engine& db, ui::Ui* ui, db_selector sel,
                          const std::string& file, const StoreKind& kind) {
  open_checked(db, ui, sel, file, kind, [&] { db.db_open_read_only(sel, file); });
}

}  // namespace kq::state
