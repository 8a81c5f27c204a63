#pragma once
// The bodies of FUNC's entries (internal to kq_functions).

#include <cstdint>
#include <optional>
#include <string_view>

#include "functions/functions.h"

namespace kq::functions {

// The matched arguments: the value cell of each typed element (the element
// itself for an untyped one or a literal), and the whole list.
struct Args {
  Context* ctx = nullptr;
  inference::cell v[6]{};
  std::uint8_t n = 0;
  inference::cell list{};
};

// A body's outcome: a value, or a failure that gives way to a later
// namesake unless committed.
struct Result {
  std::optional<inference::term> value;
  bool committed = false;
  static Result ok(inference::term t) { return Result{t, true}; }
  static Result fail() { return Result{std::nullopt, false}; }
  static Result fail_committed() { return Result{std::nullopt, true}; }
};
using Body = Result (*)(Context&, const Args&);

std::size_t table_size();

// While the text came from the peer: a line break and the refusal in the
// current output, and true (the call then fails).
bool peer_refused(Context& ctx);

// The empty text s("").
inference::term empty_text(Context& ctx);
// Success with the empty text.
inline Result done(Context& ctx) { return Result::ok(empty_text(ctx)); }
// A line break and `text` in the current output; the call fails, committed.
Result fail_with(Context& ctx, std::string_view text);

#define KQ_BODY(n) Result n(Context& ctx, const Args& a)
KQ_BODY(fn_exp);
KQ_BODY(fn_ln);
KQ_BODY(fn_log);
KQ_BODY(fn_pw);
KQ_BODY(fn_sin);
KQ_BODY(fn_asin);
KQ_BODY(fn_cos);
KQ_BODY(fn_tan);
KQ_BODY(fn_atan);
KQ_BODY(fn_round);
KQ_BODY(fn_trunc);
KQ_BODY(fn_open_db);
KQ_BODY(fn_open_db_bad);
KQ_BODY(fn_close_db);
KQ_BODY(fn_ask);
KQ_BODY(fn_property);
KQ_BODY(fn_bin);
KQ_BODY(fn_browse);
KQ_BODY(fn_show_data);
KQ_BODY(fn_show_picture);
KQ_BODY(fn_show_picture0);
KQ_BODY(fn_mark);
KQ_BODY(fn_mark2);
KQ_BODY(fn_unmark);
KQ_BODY(fn_unmark2);
KQ_BODY(fn_change_type);
KQ_BODY(fn_draw_plot);
KQ_BODY(fn_draw_clear);
KQ_BODY(fn_draw_clear_obj);
KQ_BODY(fn_draw_set_scale);
KQ_BODY(fn_draw_set_dot);
KQ_BODY(fn_draw_set_string);
KQ_BODY(fn_draw_set_text);
KQ_BODY(fn_draw_redraw_on);
KQ_BODY(fn_draw_redraw_off);
KQ_BODY(fn_draw_set_font);
KQ_BODY(fn_draw_objects);
KQ_BODY(fn_open_file_guard);
KQ_BODY(fn_open_file);
KQ_BODY(fn_open_file_bad);
KQ_BODY(fn_close_file);
KQ_BODY(fn_write_file);
KQ_BODY(fn_write_answer);
KQ_BODY(fn_write_to);
KQ_BODY(fn_stop);
KQ_BODY(fn_tell);
KQ_BODY(fn_time);
KQ_BODY(fn_date);
KQ_BODY(fn_repeat_on);
KQ_BODY(fn_repeat_off);
KQ_BODY(fn_beep);
KQ_BODY(fn_note);
KQ_BODY(fn_goto);
KQ_BODY(fn_open_inet);
KQ_BODY(fn_close_inet);
KQ_BODY(fn_inet_protocol);
KQ_BODY(fn_write_inet);
KQ_BODY(fn_conv_rates);
KQ_BODY(fn_timer_on);
KQ_BODY(fn_timer_off);
KQ_BODY(fn_timer_off2);
KQ_BODY(fn_wait);
KQ_BODY(fn_wait_t);
KQ_BODY(fn_to_str);
KQ_BODY(fn_str_int);
KQ_BODY(fn_str_real);
KQ_BODY(fn_str_color);
KQ_BODY(fn_start_os);
KQ_BODY(fn_stop_os);
KQ_BODY(fn_trace);
#undef KQ_BODY

}  // namespace kq::functions
