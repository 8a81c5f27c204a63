#pragma once
// The built-in function table: `FUNC` (one table of 86 entries in their
// order, walked by one matcher), `FUNC1` ("repeat"), and the waits the
// forecast, the telling of chains and the trace step share.
//
// Matching an entry's argument form unifies the argument list with it: an
// unbound list or tail becomes as many fresh elements as the form needs (or
// the empty list where the form ends), an unbound element of a known kind
// becomes a fresh term of that kind with an unbound value. Those bindings
// stay when the entry succeeds and are undone when the walk leaves it. An
// entry whose name has a later namesake may give way to it before its
// commit point; any other entry decides the call.
//
// Failure is nullopt / false; run-time errors (kq::RunError: 1040 for an
// unbound value, 1030-1032 for arithmetic, 1101/1104/7000+ for files,
// 1113/1114 for the clock) pass through to the loop that runs the sentence.
// The functions' own facts are ctx.functions (not saved, empty at start).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/facts/describe.h"
#include "platform/facts/fact_table.h"
#include "platform/fn_ref.h"
#include "platform/fs/fs.h"
#include "syntax/sterm.h"
#include "syntax/store.h"
#include "syntax/token.h"

namespace kq {
struct Context;
}

namespace kq::functions {

struct search_pos {
  std::int32_t pos = 1;
  KQ_TERM(search_pos, "search_pos", pos);
};
struct repflag2 {
  std::int32_t key = 1;
  KQ_TERM(repflag2, "repflag2", key);
};
struct repfun_flag {
  std::string name;
  KQ_TERM(repfun_flag, "repfun_flag", name);
};
struct timer_id {
  std::int32_t id = 0;
  KQ_TERM(timer_id, "timer_id", id);
};
struct wc_first_term_flag {
  KQ_TERM(wc_first_term_flag, "wc_first_term_flag");
};

class RecordDisplay;  // functions/record_display.h

struct functions_facts
    : facts::FactTable<search_pos, repflag2, repfun_flag, timer_id, wc_first_term_flag> {
  // Every timer timer_on started and timer_off has not stopped yet.
  std::vector<std::int32_t> timers;
  // `rwfil`: the user file of open_file, write_file and close_file.
  fs::TextFile rwfil;
  // The record display (record_display.h), installed by start-up; nullptr
  // (contexts without start-up): the base class.
  RecordDisplay* record_display = nullptr;
  // While a database opened by #open_db is open: the `db_name` before it
  // (nullopt: there was none), put back by #close_db.
  bool db_opened = false;
  std::optional<std::string> db_name_before;
};

// Stops every timer timer_on started (before the UI or the Context goes).
void stop_timers(Context& ctx);

inline constexpr std::string_view kFileIoDisabled =
    "File Input/Output disabled. See menu Settings\\Enable file I/O.";
inline constexpr std::string_view kCantOpenFile = "Can't open file.";
inline constexpr std::string_view kOsStarted = "Zarvo 1.0 is started.";
inline constexpr std::string_view kOsStopped = "Zarvo 1.0 is stopped.";

// `FUNC`: the built-in function Name on the engine argument list; its
// result term, nullopt when no entry takes the call.
std::optional<inference::term> func(Context& ctx, std::string_view name, inference::terml args);
// `FUNC1`: "repeat" with [s(Name)]: each solution calls `each` (true
// stops); a further one follows while repfun_flag(Name) holds.
bool func1(Context& ctx, std::string_view name, inference::terml args, FnRef<bool()> each);

// `set_wait_t`: wait_t becomes the seconds of T times 100, rounded half
// away from zero; a negative value counts as 0. False, nothing changed,
// when T is no number; RunError 1031 above 4294967295 hundredths (wait_t
// then absent).
bool set_wait_t(Context& ctx, const terms::sterm& seconds);
// `wait_tim`: while a wait_t fact exists, waits that many hundredths on the
// UI's clock, handling events as they come (wait_flag1 meanwhile); returns
// at once without one.
void wait_tim(Context& ctx);
// `wait_click`: handles events until wait_click_flag is gone.
void wait_click(Context& ctx);

// ---- the commands of stored rules and their answer writing

// `comm`: "remember", "forget", "erase", "write" and "forecast" with the
// command's engine arguments (the first one is the sentence); false for
// another word or no argument. Replies go to the current output.
bool comm(Context& ctx, std::string_view word, inference::terml args);
// `comm` with a stored sentence term (what the drawing objects store and
// delete).
bool comm(Context& ctx, std::string_view word, const terms::sterm& sentence);
// `comm1`: "run", "behavior", "forecast", "contents" with tokens.
bool comm1(Context& ctx, std::string_view word, inference::terml args);
// `comm2`: ":=" with [s(Name), Value].
bool comm2(Context& ctx, std::string_view op, inference::terml args);

// `cond_write`: the text of a "write" to the answer file and its window,
// the answer stream or the current output, by write_to and stream_type;
// written once, after a line break.
void cond_write(Context& ctx, std::string_view text);
// `gen_contents`: the headings of chain `chain` and, `indent` + 2 deeper,
// of its chapters, through the answer stream. A chapter already being
// listed on the way down is passed over.
void gen_contents(Context& ctx, std::int32_t indent, const std::string& chain);
// `sel_forec_args`: ["off", ...] or [Mode, Number] to the periodic
// forecast; the forecast's reply, nullopt for other tokens.
std::optional<std::string> sel_forec_args(Context& ctx, const lexicon::onetokl& tokens);
// `conv_val1`: an integer or real token as a real.
std::optional<double> conv_val1(const lexicon::onetok& token);

// Text conversions of str_int and str_real. read_real gives "NAN" and
// "INF" as such, and raises RunError 1030 for digits beyond the range of a
// real.
std::optional<std::int32_t> read_int(std::string_view text);
std::optional<double> read_real(std::string_view text);
std::string real_text(double v);  // "%lg"

// `chk_label` search of goto: the position after "%" + label + "." in
// text (counted in bytes from the start); nullopt when there is none or the
// label is empty.
std::optional<std::int32_t> find_label(std::string_view text, std::string_view label);

}  // namespace kq::functions
