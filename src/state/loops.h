#pragma once
// Loop controls, the report counter, the import file list and the message
// boxes.
//
// The loops are generators turned into C++ helpers. A body returns true when
// it succeeds (the loop ends with success) and false when it fails (the
// generator offers the next pass). The `condrep_flag` protocol holds: a body
// that wants to end a cond_repeat loop adds `condrep_flag` and fails; the
// loop then ends (fails) and no `condrep_flag` is left behind.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/facts/describe.h"
#include "platform/fn_ref.h"
#include "platform/text/run_error.h"
#include "platform/ui/ui.h"
#include "state/main_facts.h"
#include "state/screencfg_facts.h"

namespace kq::state {

// The request to end a cond_repeat loop. A fact of the dialogue's
// `engine_facts`; declared here so that the loop and the tables agree.
struct condrep_flag {
  KQ_TERM(condrep_flag, "condrep_flag");
};

// Runs `body` until it succeeds; never ends otherwise. Returns true.
bool repeat(FnRef<bool()> body);

// Runs `body` until it succeeds (true) or, after a failed pass, finds
// `condrep_flag` in `table` (false). Every `condrep_flag` is removed when
// the loop ends, either way. `Table` is any fact table that holds the kind.
template <class Table>
bool cond_repeat(Table& table, FnRef<bool()> body) {
  for (;;) {
    if (body()) {
      table.template remove_all<condrep_flag>();
      return true;
    }
    if (table.template first<condrep_flag>()) {
      table.template remove_all<condrep_flag>();
      return false;
    }
  }
}

// Runs `body` until it succeeds (true); after a failed pass, goes on while a
// fact `repflag_b`(n) exists (false once it is gone).
bool repeat1(const main_facts& m, std::int32_t n, FnRef<bool()> body);

// True when the Interrupts switch (`interr_flag`) is on.
bool chk_interr_flag(const screencfg_facts& cfg);
// Between two steps of a running program: every pending event with the
// Interrupts switch on, only the Break buttons' and key's with it off, so
// that Break always reaches the program.
void let_events_run(ui::Ui& ui, const screencfg_facts& cfg);

// The do-nothing error handler; trap_error runs `step` with it: a run-time
// error inside `step` is dropped and counts as success.
inline void error(int /*code*/) {}
bool trap_error(FnRef<bool()> step);

// Adds `f_names`(name) at the end for each name, in order; existing facts stay.
void set_files(main_facts& m, const std::vector<std::string>& names);

// The report counter.
void init_counter(main_facts& m);
// Adds delta to the counter; false (nothing changed) when there is none.
bool upd_counter(main_facts& m, double delta);
// The counter's value, 0.0 when there is none.
double get_counter(const main_facts& m);

// `text` on a line of its own at the end of the message window: after a
// line break when the window's last line is not ended, and ended itself.
void message_line(ui::Ui& ui, std::string_view text);

// A note box titled "Note"; kind 1 beeps first.
void out_mess(ui::Ui& ui, std::string_view text);
void out_mess(ui::Ui& ui, int kind, std::string_view text);
// A question box with `title` as its title and its question, and "Yes"/"No";
// true for Yes, false for No or a box closed otherwise.
bool yes_no_bib(ui::Ui& ui, std::string_view title);
// The list box "Text conversion": the text of the chosen item; a box closed
// without a choice gives the preselected "No conversion".
std::string str_conv_dlg(ui::Ui& ui);
// The text itself, for every choice.
std::string str_conv(std::string_view choice, std::string_view text);

// The whole contents of a file shorter than 65536 bytes; nullopt for a
// longer one (show file_too_long_message to the user). A file that cannot
// be read raises RunError{7000 + errno}, as the fact files do.
std::optional<std::string> file_contents(const std::string& name);
std::string file_too_long_message(std::string_view name);

}  // namespace kq::state
