#pragma once
// The screen settings `screencfg_facts`: the remembered window rectangles and
// the switches of the Settings menu, saved in "screen.cfg" in this declaration
// order. The application shell owns them; this folder keeps the rectangles
// current (windows.h) and tests `interr_flag` (loops.h).

#include <string>

#include "platform/facts/describe.h"
#include "platform/facts/fact_table.h"
#include "state/gui_types.h"

namespace kq::state {

// Rectangle of a window of the command family, by key.
struct commrect {
  std::string key;
  window win;
  rct area;
  KQ_TERM(commrect, "commrect", key, win, area);
};
// Rectangle of an ordinary window or dialog, by key.
struct rect {
  std::string key;
  window win;
  rct area;
  KQ_TERM(rect, "rect", key, win, area);
};
struct remember_win_flag {
  KQ_TERM(remember_win_flag, "remember_win_flag");
};
struct srv1_flag {
  KQ_TERM(srv1_flag, "srv1_flag");
};
struct simpl_start {
  std::string script;
  KQ_TERM(simpl_start, "simpl_start", script);
};
struct indexing_flag {
  KQ_TERM(indexing_flag, "indexing_flag");
};
struct send_unpacked_flag {
  KQ_TERM(send_unpacked_flag, "send_unpacked_flag");
};
struct send_packed_flag {
  KQ_TERM(send_packed_flag, "send_packed_flag");
};
struct send_nullterminated_flag {
  KQ_TERM(send_nullterminated_flag, "send_nullterminated_flag");
};
// The Interrupts switch of the Settings menu.
struct interr_flag {
  KQ_TERM(interr_flag, "interr_flag");
};

struct screencfg_facts
    : kq::facts::FactTable<commrect, rect, remember_win_flag, srv1_flag, simpl_start,
                           indexing_flag, send_unpacked_flag, send_packed_flag,
                           send_nullterminated_flag, interr_flag> {
  KQ_FACT_TABLE_MEMBERS(screencfg_facts);
};

}  // namespace kq::state

KQ_FACT_TABLE_EXTERN(kq::state::screencfg_facts)
