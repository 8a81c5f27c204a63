#pragma once
// Search by template, stepping through matches, and the browse keys.
//
// A search runs over the chain "general" of `bib` in chain order. The step
// state lives in main_facts (`current_ref`, `prev_search_ref`, `prev_ref`,
// `next_ref`, `del_flag`, `end_flag`, `search_dir`) and in
// Records::next_flag: while it is false and no deletion is pending, the
// next step tests the current record in place before it moves. "home" and
// "end" go to the first and the last match: the chain's first (last) record
// and, while it does not match, on toward the other end; they never stop on
// a record that does not match.
//
// Reaching an end of the chain is an ordinary outcome of a step: in the
// work modes "export", "mark" and "kq" it sets `end_flag`; elsewhere the
// current reference returns to the last match with a beep, or, with no
// match yet, `end_flag` is set with a beep.
// The key-order walk (`keybrowse`) is never switched on, so steps always
// walk "general".
// REQUIRES: `bib` open for everything that steps, marks or stores.

#include <optional>
#include <string>
#include <string_view>

#include "platform/ref.h"
#include "platform/ui/ui.h"
#include "records/record_terms.h"

namespace kq {
struct Context;
}
namespace kq::state {
struct State;
}

namespace kq::records {

// The keys that reach the record database. `fkey` and `chr` carry an
// argument (Key::n, Key::c); every key without a reaction beeps.
struct Key {
  enum Kind { cr, esc, brk, tab, btab, del, bdel, ctrlbdel, ins, end, home, fkey, up, down, left,
              right, ctrlleft, ctrlright, ctrlend, ctrlhome, pgup, pgdn, ctrlpgup, ctrlpgdn, chr,
              otherspec };
  Kind kind = otherspec;
  int n = 0;
  char c = 0;
  static Key f(int n) { return {fkey, n, 0}; }
  static Key ch(char c) { return {chr, 0, c}; }
};

// ---- search by template ------------------------------------------------------
// The Template dialog's OK (fkey 3) or Escape. Modes "search"/"edit_search",
// "mark" and "export"; every other mode or key fails with nothing changed.
// Every failure of "mark" and "export" closes the database; "export"
// also closes the output file and restores the output. A Browse search
// that matches nothing, or finds the database empty, says so in the
// message window, gives `parent` its normal rectangle back and opens the
// Template dialog again with the same template.
bool proc_templ(Context& ctx, ui::winhandle parent, Key key);
// The search of the work mode from the current reference; false for "mark"
// without a "sorting" tree, and for a Browse search that matched nothing
// (its caller then reopens the Template dialog).
bool templ_se(Context& ctx, ui::winhandle parent, const tmpl& t);
// The first record of "general" as the current reference; nullopt on an
// empty chain.
std::optional<Ref> get_first_term(Context& ctx);
std::optional<std::string> get_search_dir(const state::State& s);
// False, taking the flag, when `end_flag` is set.
bool chk_empty_search(state::State& s);

// ---- stepping ----------------------------------------------------------------
// One step in `direction` ("down", "up", "home", "end"); the current
// reference it ends on. nullopt only without a current reference.
std::optional<Ref> templ_s(Context& ctx, const tmpl& t, std::string_view direction);
// One attempt of a step from `current`; `first` for the step's first.
bool check_next_term(Context& ctx, const tmpl& t, Ref current, std::string_view direction,
                     bool first);
std::optional<Ref> get_current_ref(const state::State& s);
void chg_current_ref(state::State& s, Ref ref);

// ---- browse keys ---------------------------------------------------------------
// Never fails: update (fkey 4), delete (del, asks "Delete current record ?"),
// space toggles the mark; cr in "search", up, down and esc do nothing; the
// rest, and every case that cannot complete, beeps.
void key_react(Context& ctx, Key key);
void put_prev_ref(Context& ctx, Ref ref);
void put_next_ref(Context& ctx, Ref ref);
// "append" for "text", "authors", "keywords", else "replace".
std::string mkval_mode(std::string_view field);
// nullopt for a mode other than "append" and "replace".
std::optional<std::string> make_value(const state::State& s, std::string_view mode,
                                      std::string_view field, std::string_view picked);

}  // namespace kq::records
