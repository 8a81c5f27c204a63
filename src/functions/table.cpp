// FUNC: the table of built-in functions and its matcher.
#include "functions/functions.h"
#include "functions/entries.h"

#include <array>

#include "context/context.h"
#include "dialogue/dialogue_state.h"
#include "inference/engine.h"
#include "platform/text/run_error.h"
#include "reactions/peer_rights.h"

namespace kq::functions {

using inference::cell;
using inference::Store;
using inference::talt;

namespace {

// One element of an argument form.
enum class el : std::uint8_t { x, i, r, s, col, lit };
// `lit` holds the expected text of a literal element and stays empty for the other kinds. The
// constants below and L() are the vocabulary in which the table's forms are written.
struct Elem {
  el e = el::x;
  std::string_view lit;
};
constexpr Elem X{el::x, {}};
constexpr Elem I{el::i, {}};
constexpr Elem R{el::r, {}};
constexpr Elem S{el::s, {}};
constexpr Elem C{el::col, {}};
constexpr Elem L(std::string_view t) { return Elem{el::lit, t}; }

// Built at compile time, with room for six elements; the set_scale form of draw fills all six, so
// a longer form needs a larger array. `n` is the number of elements match() walks. With `n` 0 and
// both flags off, as for stop, the list has to end at once.
struct Form {
  bool any = false;   // the arguments are not examined
  bool rest = false;  // further elements are not examined
  std::array<Elem, 6> elems{};
  std::uint8_t n = 0;
};
// The body finds nothing in `v` and has to read `list` itself if it needs the arguments.
constexpr Form any() { return Form{true, false, {}, 0}; }
template <class... E>
constexpr Form form(E... e) {
  return Form{false, false, {e...}, static_cast<std::uint8_t>(sizeof...(E))};
}
// For argument lists whose tail varies. The listed elements must match; what follows is left to
// the body, which gets the whole list, matched elements included, in `list`.
template <class... E>
constexpr Form form_rest(E... e) {
  return Form{false, true, {e...}, static_cast<std::uint8_t>(sizeof...(E))};
}

// Unifies the list with the form; the value cells of the matched elements
// (the term itself for X and literals) go to `out`.
bool match(Store& s, cell list, const Form& f, Args& out) {
  out.n = 0;
  if (f.any) {
    out.list = list;
    return true;
  }
  cell l = list;
  // List and form are walked in step. A closed list shorter than the form fails at becomes_cons:
  // show("picture", File) stops at the third element of entry 20 and is left for entry 21.
  for (std::uint8_t k = 0; k < f.n; ++k) {
    if (!s.becomes_cons(l)) return false;
    cell h = s.head(l);
    const Elem& e = f.elems[k];
    switch (e.e) {
      case el::x:
        out.v[out.n++] = h;
        break;
      case el::lit:
        if (!s.becomes(h, talt::s) || !s.equal_text(s.arg(h, 0), e.lit)) return false;
        // A literal takes a slot too, so positions in `v` equal positions in the form. In
        // browse("data", S) the direction is v[1], which is where fn_browse reads it; dropping
        // literals here would shift the indexes in the bodies.
        out.v[out.n++] = h;
        break;
      default: {
        talt a = e.e == el::i ? talt::i : e.e == el::r ? talt::r : e.e == el::s ? talt::s : talt::col;
        if (!s.becomes(h, a)) return false;
        // A typed element hands over its inner value cell, so a body can call refstr_str or
        // refint_int on it directly. A body behind X, such as fn_bin, gets the term and must test
        // its type and take argument 0 itself.
        out.v[out.n++] = s.arg(h, 0);
      }
    }
    l = s.tail(l);
  }
  out.list = list;
  // Without `rest` the list must end here, so timer_on with two arguments is no match.
  return f.rest || s.becomes_nil(l);
}

struct Entry {
  std::string_view name;
  Form form;
  Body body;
};

// Order matters: func() tries the entries of one name from top to bottom. fn_mark answers for a
// marked record, and only when it fails does fn_mark2 press the key. open_db with an argument that
// is no string misses entry 12 and reaches entry 13, which reports the failure. str_real takes a
// real at entry 81 and an integer at entry 82.
const Entry kTable[] = {
    {"exp", form(X), fn_exp},          // 1
    {"ln", form(X), fn_ln},            // 2
    {"log", form(X), fn_log},          // 3
    {"pw", form(X, X), fn_pw},         // 4
    {"sin", form(X), fn_sin},          // 5
    {"asin", form(X), fn_asin},        // 6
    {"cos", form(X), fn_cos},          // 7
    {"tan", form(X), fn_tan},          // 8
    {"atan", form(X), fn_atan},        // 9
    {"round", form(X), fn_round},      // 10
    {"trunc", form(X), fn_trunc},      // 11
    {"open_db", form(S), fn_open_db},    // 12
    {"open_db", any(), fn_open_db_bad},      // 13
    {"close_db", any(), fn_close_db},     // 14
    {"ask", form(S, S, S), fn_ask},  // 15
    {"property", form(S, S), fn_property},                      // 16
    {"bin", form(X), fn_bin},                              // 17
    {"browse", form(L("data"), S), fn_browse},                // 18
    {"show", form(L("data")), fn_show_data},                     // 19
    {"show", form(L("picture"), S, I), fn_show_picture},            // 20
    {"show", form(L("picture"), S), fn_show_picture0},               // 21
    {"mark", any(), fn_mark},                                // 22
    {"mark", any(), fn_mark2},                               // 23
    {"unmark", any(), fn_unmark},                            // 24
    {"unmark", any(), fn_unmark2},                           // 25
    {"change_type", form(S), fn_change_type},                      // 26
    {"draw", form(S, R, I), fn_draw_plot},                       // 27
    {"draw", form(L("clear")), fn_draw_clear},                    // 28
    {"draw", form(L("clear_obj")), fn_draw_clear_obj},                // 29
    {"draw", form(L("set_scale"), I, X, X, X, X), fn_draw_set_scale}, // 30
    {"draw", form(L("set_dot"), S, X), fn_draw_set_dot},            // 31
    {"draw", form(L("set_string"), S, S), fn_draw_set_string},         // 32
    {"draw", form_rest(L("set_text"), S), fn_draw_set_text},         // 33
    {"draw", form(L("redraw_on")), fn_draw_redraw_on},                // 34
    {"draw", form(L("redraw_off")), fn_draw_redraw_off},               // 35
    {"draw", form_rest(L("set_font"), I), fn_draw_set_font},         // 36
    {"draw", form_rest(L("dot")), fn_draw_objects},  // 37
    {"draw", form_rest(L("line")), fn_draw_objects},  // 38
    {"draw", form_rest(L("polyline")), fn_draw_objects},  // 39
    {"draw", form_rest(L("end_polyline")), fn_draw_objects},  // 40
    {"draw", form_rest(L("rectangle")), fn_draw_objects},  // 41
    {"draw", form_rest(L("ellipse")), fn_draw_objects},  // 42
    {"draw", form_rest(L("polygon")), fn_draw_objects},  // 43
    {"draw", form_rest(L("string")), fn_draw_objects},  // 44
    {"draw", form_rest(L("text")), fn_draw_objects},  // 45
    {"draw", form_rest(L("move")), fn_draw_objects},  // 46
    {"draw", form_rest(L("rotate")), fn_draw_objects},  // 47
    {"draw", form_rest(L("change")), fn_draw_objects},  // 48
    {"draw", form_rest(L("delete")), fn_draw_objects},  // 49
    {"draw", form_rest(L("chk_restrict")), fn_draw_objects},  // 50
    {"draw", form_rest(L("chk_restrict1")), fn_draw_objects},  // 51
    {"draw", form_rest(L("chk_link")), fn_draw_objects},  // 52
    {"open_file", any(), fn_open_file_guard},  // 53
    {"open_file", form(S), fn_open_file},      // 54
    {"open_file", any(), fn_open_file_bad},    // 55
    {"close_file", any(), fn_close_file},      // 56
    {"write_file", any(), fn_write_file},      // 57
    {"write_answer", any(), fn_write_answer},  // 58
    {"write_to", form(S), fn_write_to},        // 59
    {"stop", form(), fn_stop},                 // 60
    {"tell", form(S), fn_tell},                // 61
    {"time", form(I, I, I, I), fn_time},       // 62
    {"date", form(I, I, I), fn_date},          // 63
    {"repeat_on", form(S), fn_repeat_on},      // 64
    {"repeat_off", form(S), fn_repeat_off},    // 65
    {"beep", any(), fn_beep},                  // 66
    {"note", form(X, X), fn_note},             // 67
    {"goto", form(S), fn_goto},                // 68
    {"open_inet", form(S, S, I), fn_open_inet},      // 69
    {"close_inet", form(), fn_close_inet},           // 70
    {"inet_protocol", form(S), fn_inet_protocol},    // 71
    {"write_inet", form(S), fn_write_inet},          // 72
    {"conv_rates", form(S), fn_conv_rates},          // 73
    {"timer_on", form(I), fn_timer_on},              // 74
    {"timer_off", any(), fn_timer_off},              // 75
    {"timer_off", any(), fn_timer_off2},             // 76
    {"wait", any(), fn_wait},                        // 77
    {"wait_t", form(X), fn_wait_t},                  // 78
    {"to_str", form(X), fn_to_str},                  // 79
    {"str_int", form(S, I), fn_str_int},             // 80
    {"str_real", form(S, R), fn_str_real},           // 81
    {"str_real", form(S, I), fn_str_int},            // 82
    {"str_color", form(S, C), fn_str_color},         // 83
    {"start_os", any(), fn_start_os},                // 84
    {"stop_os", any(), fn_stop_os},                  // 85
    {"trace", form(S), fn_trace},                    // 86
};
constexpr std::size_t kEntries = sizeof(kTable) / sizeof(kTable[0]);
// Adding or removing an entry means changing this count and the running numbers beside the table,
// which comments elsewhere use to name entries.
static_assert(kEntries == 86);

// Has a later entry the same name?
bool has_namesake(std::size_t k) {
  // The search starts behind `k`, so an entry does not find itself and the last entry of the table
  // has no namesake.
  for (std::size_t j = k + 1; j < kEntries; ++j)
    if (kTable[j].name == kTable[k].name) return true;
  return false;
}

}  // namespace

std::size_t table_size() { return kEntries; }

// Runs the first entry of that name whose form matches and whose body gives a value. Nullopt means
// failure, be it an unknown name, arguments that fit no form, a refusal or a failing body. Nothing
// is caught here, so a RunError thrown by a body passes to the caller.
std::optional<inference::term> func(Context& ctx, std::string_view name, inference::terml args) {
  // Refused whatever the arguments; those refused for some arguments only
  // refuse in their bodies.
  if (ctx.dialogue.from_peer && reactions::peer_refused_function(name)) {
    // Called for its effects, the counted refusal and the message; its result is known to be true,
    // as `from_peer` was just tested.
    peer_refused(ctx);
    return std::nullopt;
  }
  Store& s = ctx.inference.store();
  for (std::size_t k = 0; k < kEntries; ++k) {
    const Entry& e = kTable[k];
    if (e.name != name) continue;
    // Decides whether a failure is final or hands over to the next entry of the same name.
    const bool last = !has_namesake(k);
    // Opened before match(), because matching can already bind variables in the arguments. Each
    // entry gets its own attempt, and only one whose body gives a value is kept.
    inference::Attempt a(s);
    Args m;
    m.ctx = &ctx;
    if (!match(s, args, e.form, m)) {
      if (last) return std::nullopt;
      continue;
    }
    Result r = e.body(ctx, m);
    if (r.value) {
      a.keep();
      return r.value;
    }
    // A committed failure ends the search even though namesakes remain: a peer's show("picture",
    // File, Mode) is refused in entry 20 and entry 21 is not tried. A plain failure goes on to the
    // next entry.
    if (last || r.committed) return std::nullopt;
  }
  // Reached only for a name that is not in the table, since the last entry of a known name returns
  // inside the loop.
  return std::nullopt;
}

}  // namespace kq::functions
