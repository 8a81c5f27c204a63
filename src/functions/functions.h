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

struct functions_facts
    : facts::FactTable<search_pos, repflag2, repfun_flag, timer_id, wc_first_term_flag> {
  // Every timer timer_on started and timer_off has not stopped yet.
  std::vector<std::int32_t> timers;
  // `rwfil`: the user file of open_file, write_file and close_file.
  fs::TextFile rwfil;
};

// Stops every timer timer_on started (before the UI or the Context goes).
void stop_timers(Context& ctx);

// The message of the file functions while the text came from the peer.
inline constexpr std::string_view kRemoteRefused =
    "This command is not allowed from the remote side.";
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

// Text conversions of str_int and str_real.
std::optional<std::int32_t> read_int(std::string_view text);
std::optional<double> read_real(std::string_view text);
std::string real_text(double v);  // "%lg"

// `chk_label` search of goto: the position after "%" + label + "." in
// text (counted in bytes from the start); nullopt when there is none or the
// label is empty.
std::optional<std::int32_t> find_label(std::string_view text, std::string_view label);

}  // namespace kq::functions
