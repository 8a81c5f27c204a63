/*
 * Lets the user pick an entry of the current field's index through a page of kPickerRows rows.
 * open must succeed before any movement. From then on the tree cursor, keyn (counted from 1) and
 * the selected row all stand for the same entry, and each movement has to change the three
 * together. read_page and check_ind fill and scroll the rows, and ok stores the final text as the
 * field's value.
 */
#include "records/picker.h"

#include <cmath>

#include "context/context.h"
#include "platform/termdb/engine.h"
#include "records/dics.h"
#include "records/records_state.h"
#include "records/search.h"
#include "state/registry.h"
#include "state/state.h"
#include "state/strings.h"

namespace kq::records {

namespace {

int round_half_away(double x) { return static_cast<int>(std::lround(x)); }

}  // namespace

// With 5 keys scroll_k is 200, so the third key puts the thumb at 400 and the last one at 800.
int DictionaryPicker::adj_scroll(double scroll_k, int keyn) {
  return round_half_away(scroll_k * (keyn - 1));
}

// The inverse of adj_scroll, as a distance from keyn. With scroll_k 200 and keyn 1, position 500
// gives 3.5, rounded to key 4, so 3 steps; position 1000 gives 6, cut to the 5 keys there are.
int DictionaryPicker::calc_dn(int pos, double scroll_k, int nkeys, int keyn) {
  int t = round_half_away(pos / scroll_k + 1.0);
  if (t < 1) t = 1;
  if (t > nkeys) t = nkeys;
  return t - keyn;
}

bool DictionaryPicker::open() {
  auto field = ctx_.state.main.first<state::curr_field>();
  if (!field) return false;
  auto bt = state::get_bt_sel(ctx_.state.main, db_selector::bib, field->value);
  if (!bt) return false;
  const std::uint32_t n = ctx_.db->bt_statistics(*bt).no_of_keys;
  // An empty tree is refused before the division below and before the picker's state changes.
  if (n == 0) return false;
  bt_ = *bt;
  PickerState& p = ctx_.records.picker;
  p.scroll_k = 1000.0 / static_cast<double>(n);
  p.nkeys = static_cast<std::int32_t>(n);
  p.keyn = 1;
  p.lastind = 0;
  ctx_.db->key_first(bt_);
  const int c = read_page();
  // read_page leaves the cursor on the last entry it read; this takes it back to the entry in row
  // 0.
  shift_keys1(ctx_, db_selector::bib, bt_, c - 1, 0);
  selected_ = 0;
  thumb_ = 0;
  // The edit box shows the row shown selected, so OK takes what is seen.
  show_selected();
  return true;
}

int DictionaryPicker::read_page() {
  termdb::Engine& db = *ctx_.db;
  db.key_prev(bt_);  // so the first step forward lands on the starting entry
  int count = 0;
  for (int i = 0; i < kPickerRows; ++i) {
    db.key_next(bt_);
    if (auto e = db.key_current(bt_)) {
      rows_[i] = e->key;
      ++count;
    } else {
      // Back from beyond the end onto the last entry, so the remaining rounds fail in the same way
      // and only clear their rows.
      db.key_prev(bt_);
      rows_[i].clear();
    }
  }
  return count;
}

// Keeps a neighbour visible on both sides of the selection. On an edge row it looks one entry
// further, puts the cursor back and scrolls the page by one, so the selection stays on an edge row
// only at that end of the tree. Callers set selected_ beforehand, as it changes here only when the
// page scrolls.
void DictionaryPicker::check_ind(int row) {
  termdb::Engine& db = *ctx_.db;
  PickerState& p = ctx_.records.picker;
  if (row == kPickerRows - 1) {
    if (db.key_next(bt_)) {
      const std::string key = db.key_current(bt_)->key;
      db.key_prev(bt_);
      for (int i = 0; i + 1 < kPickerRows; ++i) rows_[i] = std::move(rows_[i + 1]);
      rows_[kPickerRows - 1] = key;
      selected_ = p.lastind = kPickerRows - 2;
    } else {
      db.key_prev(bt_);
      p.lastind = kPickerRows - 1;
    }
    return;
  }
  if (row == 0) {
    if (db.key_prev(bt_)) {
      const std::string key = db.key_current(bt_)->key;
      db.key_next(bt_);
      for (int i = kPickerRows - 1; i > 0; --i) rows_[i] = std::move(rows_[i - 1]);
      rows_[0] = key;
      selected_ = p.lastind = 1;
    } else {
      db.key_next(bt_);
      p.lastind = 0;
    }
    return;
  }
  p.lastind = row;
}

void DictionaryPicker::show_selected() { edit_ = rows_[selected_]; }

void DictionaryPicker::set_scroll() {
  const PickerState& p = ctx_.records.picker;
  thumb_ = adj_scroll(p.scroll_k, p.keyn);
}

void DictionaryPicker::line_down() {
  PickerState& p = ctx_.records.picker;
  if (!ctx_.db->key_next(bt_)) {
    ctx_.db->key_prev(bt_);  // back onto the last entry
    return set_scroll();
  }
  ++p.keyn;
  // Stays within the page: the bottom row is selected only on the last entry, where key_next has
  // already failed.
  selected_ = selected_ + 1;
  check_ind(selected_);
  show_selected();
  set_scroll();
}

void DictionaryPicker::line_up() {
  PickerState& p = ctx_.records.picker;
  if (!ctx_.db->key_prev(bt_)) {
    ctx_.db->key_next(bt_);  // back onto the first entry
    return set_scroll();
  }
  --p.keyn;
  selected_ = selected_ - 1;
  check_ind(selected_);
  show_selected();
  set_scroll();
}

void DictionaryPicker::thumb(int pos) {
  PickerState& p = ctx_.records.picker;
  const int d = calc_dn(pos, p.scroll_k, p.nkeys, p.keyn);
  p.keyn += d;
  shift_keys1(ctx_, db_selector::bib, bt_, 0, d);
  const int c = read_page();
  shift_keys1(ctx_, db_selector::bib, bt_, c - 1, 0);
  selected_ = 0;
  // The target was read into row 0; if an entry precedes it, the page scrolls and the target moves
  // to row 1.
  check_ind(0);
  show_selected();
  thumb_ = pos;  // the thumb stays where it was released
}

void DictionaryPicker::select(int row) {
  if (row < 0 || row >= kPickerRows) return;
  PickerState& p = ctx_.records.picker;
  const int last = p.lastind;
  int d = row - last;
  // With 3 entries, keyn 1 and lastind 0, choosing row 5 gives 5 steps, cut to 2, which selects
  // the third entry.
  if (p.keyn + d > p.nkeys) d = p.nkeys - p.keyn;  // a row below the last entry
  selected_ = last + d;
  p.keyn += d;
  shift_keys1(ctx_, db_selector::bib, bt_, 0, d);
  check_ind(last + d);
  set_scroll();
  show_selected();
}

void DictionaryPicker::ok(std::string_view text) {
  auto field = ctx_.state.main.first<state::curr_field>();
  if (!field) return;
  const std::string name = field->value;
  const std::string picked = state::cutspaces(text);
  const std::string value = make_value(ctx_.state, mkval_mode(name), name, picked).value_or(picked);
  auto& cur = ctx_.state.currec;
  // Removes every earlier value of the field, so exactly one is left after the add.
  while (cur.remove_first<state::value>([&](const state::value& v) { return v.field == name; })) {
  }
  cur.add(state::value{name, value});
}

std::optional<std::string> DictionaryPicker::take_edit() {
  auto e = std::move(edit_);
  // Moving from an optional leaves it engaged, so without the reset the next call would return a
  // text again.
  edit_.reset();
  return e;
}

}  // namespace kq::records
