/*
 * Walks the database's chains and trees and compares what they say about each other. The ids of
 * the records that decode are collected first, since the tests on runs, sorting and selection look
 * records up in that set; the runs come next, for the dictionary keys to be matched against.
 * Faults are gathered as text and do not stop the check, but damage raised by a walk ends it with
 * the faults found so far.
 */
#include "records/check.h"

#include <map>
#include <set>

#include "context/context.h"
#include "state/state.h"
#include "platform/facts/binary_codec.h"
#include "platform/termdb/engine.h"
#include "records/dics.h"
#include "records/file.h"
#include "records/marks.h"
#include "records/record_terms.h"
#include "records/store.h"

namespace kq::records {

namespace {

void check_terms(Context& ctx, std::vector<std::string>& faults);

}  // namespace

std::vector<std::string> check_db(Context& ctx) {
  std::vector<std::string> faults;
  for (std::string& f : ctx.db->integrity_faults(db_selector::bib))
    faults.push_back("file: " + std::move(f));
  // A walk stops at the first damage it meets (a page, a chain's links).
  try {
    check_terms(ctx, faults);
  } catch (const RunError& e) {
    // Only the engine's damage code becomes a fault line; another error is no finding about the
    // database and goes on to the caller.
    if (e.code() != termdb::kErrNotTermDb) throw;
    faults.push_back(termdb::check_line(e));
  }
  // A term that does not decode as what its chain holds is damage too.
  for (const std::string& f : faults)
    if (f.ends_with(" does not decode")) ctx.db->note_damage(db_selector::bib);
  return faults;
}

namespace {

void check_terms(Context& ctx, std::vector<std::string>& faults) {
  termdb::Engine& db = *ctx.db;
  const auto bib = db_selector::bib;
  std::set<std::uint32_t> live;

  db.chain_terms(bib, kGeneral, [&](Ref ref, const std::string& term) {
    try {
      decode_record(term);
      live.insert(ref.id);
    } catch (const RunError&) {
      // check_db looks for this exact ending to decide whether to call note_damage, so the wording
      // here and in the like messages below must stay in step with it.
      faults.push_back("record " + ref_text(ref) + " does not decode");
    }
    return false;
  });

  // Runs of "refnums": head -> its entries.
  struct Run {
    refnum_rf2 head;
    std::vector<Ref> entries;  // the head first
    std::vector<Ref> records;
  };
  std::map<std::uint32_t, Run> runs;
  // 0 stands for no head met yet, so an entry before the first head is reported instead of being
  // joined to a run.
  std::uint32_t current = 0;
  db.chain_terms(bib, kRefnums, [&](Ref at, const std::string& term) {
    refnum e;
    try {
      e = facts::from_binary<refnum>(term);
    } catch (const RunError&) {
      faults.push_back("refnums entry " + ref_text(at) + " does not decode");
      return false;
    }
    if (const auto* h = e.get_if<refnum_rf2>()) {
      current = at.id;
      // A head is itself the first entry and names the first record. With a head at 5 naming
      // record 9 and a following entry at 6 naming 12, entries are 5 and 6, records 9 and 12, and
      // the head's last has to be 6.
      runs[at.id] = Run{*h, {at}, {h->first}};
    } else if (current == 0) {
      faults.push_back("refnums entry " + ref_text(at) + " belongs to no run");
    } else {
      runs[current].entries.push_back(at);
      runs[current].records.push_back(e.as<refnum_rf1>().rec);
    }
    return false;
  });
  for (const auto& [head, run] : runs) {
    if (run.head.last != run.entries.back())
      faults.push_back("refnums run " + ref_text(Ref{head}) + " does not end where its head says");
    for (Ref r : run.records)
      if (!live.count(r.id))
        faults.push_back("refnums run " + ref_text(Ref{head}) + " names no live record " + ref_text(r));
  }

  // Dictionary keys.
  std::set<std::uint32_t> heads_used;
  for (const std::string& tree : db.bt_list(bib)) {
    if (tree == kSelection || tree == kSorting || tree == kObjects || tree == kCodes) continue;
    const btree_sel bt = db.bt_open(bib, tree);
    bt_keys(ctx, bib, bt, [&](const std::string& key, Ref ref) {
      if (ref == kPlaceholder) return false;
      if (runs.count(ref.id)) {
        heads_used.insert(ref.id);
      } else {
        faults.push_back("key \"" + key + "\" of " + tree + " leads to no run");
      }
      return false;
    });
    db.bt_close(bt);
  }
  for (const auto& [head, run] : runs)
    if (!heads_used.count(head)) faults.push_back("refnums run " + ref_text(Ref{head}) + " belongs to no key");

  // The marks of dictionaries recorded whole.
  db.chain_terms(bib, kWholeDics, [&](Ref at, const std::string& term) {
    try {
      facts::from_binary<dic_whole>(term);
    } catch (const RunError&) {
      faults.push_back("wholedics entry " + ref_text(at) + " does not decode");
    }
    return false;
  });

  // Marks.
  std::map<std::uint32_t, std::int32_t> ordnums;
  db.chain_terms(bib, kOrdnums, [&](Ref at, const std::string& term) {
    try {
      ordnums[at.id] = facts::from_binary<std::int32_t>(term);
    } catch (const RunError&) {
      faults.push_back("ordnums entry " + ref_text(at) + " does not decode");
    }
    return false;
  });
  // Both sets hold pairs of sort key and record id: sorting as the tree has them, expected as
  // worked out from selection and ordnums. For record 7 with order number 3 the pair is
  // sort_key(3) and 7, and it has to be in both.
  std::set<std::pair<std::string, std::uint32_t>> sorting, expected;
  std::set<std::uint32_t> ord_used;
  auto sel = db.bt_list(bib);
  bool has_sel = false, has_sort = false;
  for (const auto& n : sel) {
    has_sel |= n == kSelection;
    has_sort |= n == kSorting;
  }
  if (has_sort) {
    const btree_sel bt = db.bt_open(bib, kSorting);
    bt_keys(ctx, bib, bt, [&](const std::string& key, Ref ref) {
      sorting.emplace(key, ref.id);
      if (!live.count(ref.id)) faults.push_back("sorting \"" + key + "\" names no live record " + ref_text(ref));
      return false;
    });
    db.bt_close(bt);
  }
  if (has_sel) {
    const btree_sel bt = db.bt_open(bib, kSelection);
    bt_keys(ctx, bib, bt, [&](const std::string& key, Ref ord) {
      auto rec = ref_from_text(key);
      if (!rec || !live.count(rec->id)) {
        faults.push_back("selection \"" + key + "\" names no live record");
        return false;
      }
      auto n = ordnums.find(ord.id);
      if (n == ordnums.end()) {
        faults.push_back("selection \"" + key + "\" has no order number");
        return false;
      }
      ord_used.insert(ord.id);
      expected.emplace(sort_key(n->second), rec->id);
      return false;
    });
    db.bt_close(bt);
  }
  // Comparing whole sets finds a missing pair as well as a surplus one, and a tree that is absent
  // counts as an empty set.
  if (expected != sorting) faults.push_back("selection and sorting are out of step");
  for (const auto& [at, n] : ordnums)
    if (!ord_used.count(at)) faults.push_back("ordnums entry " + ref_text(Ref{at}) + " names no live record");
}

}  // namespace

}  // namespace kq::records
