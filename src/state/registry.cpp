/*
 * Keeps tree handles as bt_sel facts looked up by database and name, and remembers one earlier
 * record type. It only moves facts: removing or replacing a registration does not close the tree.
 */
#include "state/registry.h"

#include <vector>

#include "state/record_services.h"
#include "state/state.h"

namespace kq::state {

namespace {
bool names(const bt_sel& f, db_selector db, std::string_view tree) {
  return f.db == db && f.tree == tree;
}
}  // namespace

void put_bt_sel(main_facts& m, db_selector db, std::string_view tree, btree_sel sel) {
  // Loops until nothing matches, so even duplicate registrations are gone before the new one is
  // added.
  while (m.remove_first<bt_sel>([&](const bt_sel& f) { return names(f, db, tree); })) {
  }
  m.add(bt_sel{db, std::string(tree), sel});
}

void put_bt_sel(main_facts& m, std::string_view tree, btree_sel sel) {
  put_bt_sel(m, db_selector::tdba, tree, sel);
}

std::optional<btree_sel> get_bt_sel(const main_facts& m, db_selector db, std::string_view tree) {
  if (auto f = m.first<bt_sel>([&](const bt_sel& f) { return names(f, db, tree); })) return f->sel;
  return std::nullopt;
}

std::optional<btree_sel> get_bt_sel(const main_facts& m, std::string_view tree) {
  return get_bt_sel(m, db_selector::tdba, tree);
}

bool get_bt_sels(const main_facts& m, db_selector db,
                 FnRef<bool(const std::string& tree, btree_sel sel)> each) {
  std::vector<bt_sel> mine;
  for (const auto& f : m.all<bt_sel>())
    if (f.db == db) mine.push_back(f);
  for (const auto& f : mine)
    if (each(f.tree, f.sel)) return true;
  return false;
}

bool remove_bt_sel(main_facts& m, db_selector db, std::string_view tree) {
  return m.remove_first<bt_sel>([&](const bt_sel& f) { return names(f, db, tree); });
}

void put_prevtype(State& s) {
  s.currec.remove_all<prevtype>();
  auto t = s.currec.first<type>();
  // Without a current type an empty prevtype is still stored, so get_prevtype then takes the
  // conversion path and not its early return.
  s.currec.add(prevtype{t ? t->inftype : std::string()});
}

std::string get_prevtype(const State& s) {
  auto p = s.currec.first<prevtype>();
  if (!p) return {};
  // Converted on reading, so a changed inftype_objtype setting also applies to a type remembered
  // earlier.
  return conv_inftype_objtype(s, p->inftype);
}

}  // namespace kq::state
