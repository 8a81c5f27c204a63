#pragma once
// Remembered window rectangles (`rect` and `commrect` of the screen
// settings) and the wait cursor.
//
// A kind is the symbol "normal" (`rect`) or "command" (`commrect`); any other
// kind matches neither. Cursor codes are the GUI layer's; 1 is the arrow.

#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/ui.h"
#include "state/main_facts.h"
#include "state/screencfg_facts.h"

namespace kq::state {

struct RectFact {
  window win;
  rct area;
};
// The first fact of that kind with that key; nullopt when there is none or
// the kind is neither symbol.
std::optional<RectFact> get_rect(const screencfg_facts& cfg, std::string_view key,
                                 std::string_view kind);

struct RectKey {
  std::string key;
  std::string kind;  // "normal" or "command"
};
// Takes out the first `rect` fact of window `win` and gives its key with
// kind "normal"; when there is none, the same with the `commrect` facts and
// kind "command"; nullopt when neither holds the window.
std::optional<RectKey> get_rect1(screencfg_facts& cfg, window win);

// Adds rect(key, win, area) for kind "normal", commrect(...) for "command"
// at the end; false (nothing added) for any other kind.
bool put_rect1(screencfg_facts& cfg, std::string_view kind, std::string_view key, window win,
               const rct& area);

// Shows the wait cursor over `win` and remembers the cursor it had
// (`prev_cursor`). Nested calls for one window keep the cursor of the
// outermost call, so the last reset_cursor puts it back.
void set_wait_cursor(ui::Ui& ui, main_facts& m, window win);
// Ends one set_wait_cursor of `win`; the outermost end puts back the
// remembered cursor. For a window without a wait cursor, sets the arrow.
void reset_cursor(ui::Ui& ui, window win);
// The cursor remembered for `win`, or 1 (the arrow).
int get_prev_cursor(const main_facts& m, window win);

}  // namespace kq::state
