#pragma once
// The Dictionary picker's logic: a field's dictionary tree shown nine rows
// at a time, a thumb position 0..1000 standing for the whole tree, and on OK
// the chosen text written into the field of the current record. The modal
// Qt dialog and test fakes drive it; the model holds the rows.
//
// The field is `curr_field`; its tree is the one registered for `bib`
// under the field's name. The model walks the tree only with that tree's
// cursor and relies on the engine's ends: a step past the last entry fails
// and leaves the cursor behind it (a step back returns to the last entry),
// a step back from the first fails and leaves it not placed (a step forward
// returns to the first).
//
// Between two events the cursor stands on the current entry, which is the
// selected row; `keyn` is its position in the tree (from 1) and `lastind`
// its row. In the middle of the tree the selection never rests on row 0 or
// row 8. Records::picker keeps nkeys, scroll_k, keyn and lastind after the
// dialog has gone.
// REQUIRES: `bib` open; the dialog is modal, so the tree does not change
// while it is open.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "platform/termdb/selectors.h"

namespace kq {
struct Context;
}

namespace kq::records {

inline constexpr int kPickerRows = 9;

class DictionaryPicker {
 public:
  explicit DictionaryPicker(Context& ctx) : ctx_(ctx) {}
  // The first page with row 0 selected and its key in the edit box; false,
  // changing nothing, without `curr_field`, a tree for it, or with an empty
  // tree.
  bool open();
  // The scroll bar's arrows, its thumb released at `pos` (0..1000), a row
  // chosen in the list box.
  void line_down();
  void line_up();
  void thumb(int pos);
  void select(int row);
  // OK with the edit box's text: the field's value replaced (make_value).
  void ok(std::string_view text);

  const std::array<std::string, kPickerRows>& rows() const { return rows_; }
  int selected() const { return selected_; }
  int thumb_pos() const { return thumb_; }
  // The text put into the edit box since the last call, if any.
  std::optional<std::string> take_edit();

  // Pure parts, shared with the tests.
  static int adj_scroll(double scroll_k, int keyn);
  static int calc_dn(int pos, double scroll_k, int nkeys, int keyn);

 private:
  int read_page();  // the rows from the cursor on; the count of real entries
  void check_ind(int row);
  void show_selected();
  void set_scroll();
  Context& ctx_;
  btree_sel bt_{};
  std::array<std::string, kPickerRows> rows_;
  int selected_ = 0;
  int thumb_ = 0;
  std::optional<std::string> edit_;
};

}  // namespace kq::records
