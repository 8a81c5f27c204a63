// The settings forms of #draw: the plot value, "clear", "clear_obj",
// "set_scale", "set_dot", "set_string", "set_text", "redraw_on",
// "redraw_off", "set_font". A form whose conversion or service fails gives
// way to the next one; what its service did stays done.
#include "context/context.h"
#include "dialogue/dialogue_state.h"
#include "functions/drawing.h"
#include "functions/entries.h"
#include "functions/record_display.h"
#include "inference/engine.h"
#include "lexicon/word_text.h"
#include "platform/text/run_error.h"
#include "state/state.h"

namespace kq::functions {

using inference::cell;
using inference::Store;

namespace {

// Carries out the settings forms of #draw by reading the matched arguments from the engine store
// and passing them to the record display or to the installed Drawing. Except in the plot and clear
// forms, the form's own word sits at index 0 and its parameters follow. The scale, dot, string,
// text, font and redraw forms first ask peer_refused and fail committed on a refusal, before an
// argument is read or a setting changed. After that, a false answer from a service becomes an
// uncommitted failure through form.
Store& draw_store(Context& ctx) { return ctx.inference.store(); }
Result form(Context& ctx, bool ok) { return ok ? done(ctx) : Result::fail(); }

Drawing& drawing(Context& ctx) {
  static Drawing stand_in;
  return ctx.drawing ? *ctx.drawing : stand_in;
}

// Leaves exactly one prevtype fact, with an empty text, whatever was there before.
void empty_prevtype(Context& ctx) {
  auto& cur = ctx.state.currec;
  cur.remove_all<state::prevtype>();
  cur.add(state::prevtype{""});
}

// The list after its first n elements.
cell drop(Store& s, cell list, int n) {
  // Nothing checks the length here, so the list must already be known to hold n elements. With n =
  // 2, ["set_scale", Mode, X0, Y0, X1, Y1] leaves the four coordinates.
  for (int k = 0; k < n; ++k) list = s.tail(list);
  return list;
}

}  // namespace

Result fn_draw_plot(Context& ctx, const Args& a) {
  Store& s = draw_store(ctx);
  const std::string name = s.refstr_str(a.v[0]);
  const double value = s.refre_re(a.v[1]);
  const std::int32_t limit = s.refint_int(a.v[2]);
  // Done after the arguments are read, so an unbound one raises its error with prevtype untouched,
  // and before drawing, so the reset holds even if the drawing fails.
  empty_prevtype(ctx);
  return form(ctx, record_display(ctx).draw_obj(ctx, name, value, limit));
}

Result fn_draw_clear(Context& ctx, const Args&) {
  empty_prevtype(ctx);
  return form(ctx, record_display(ctx).draw_obj_clear(ctx));
}

Result fn_draw_clear_obj(Context& ctx, const Args&) {
  return form(ctx, drawing(ctx).dr_clear_obj(ctx));
}

Result fn_draw_set_scale(Context& ctx, const Args& a) {
  if (peer_refused(ctx)) return Result::fail_committed();
  Store& s = draw_store(ctx);
  const std::int32_t mode = s.refint_int(a.v[1]);
  auto xs = lexicon::to_relist(s, drop(s, a.list, 2));
  // The scale needs exactly four numbers; the indexing below relies on it. Any other count gives
  // way to the next form.
  if (!xs || xs->size() != 4) return Result::fail();
  const auto& x = *xs;
  return form(ctx, drawing(ctx).dr_set_scale(ctx, mode, x[0], x[1], x[2], x[3]));
}

Result fn_draw_set_dot(Context& ctx, const Args& a) {
  if (peer_refused(ctx)) return Result::fail_committed();
  Store& s = draw_store(ctx);
  const std::string colour = s.refstr_str(a.v[1]);
  // The size goes through a conversion that may fail, unlike the colour, which is read directly as
  // a text.
  auto size = lexicon::to_re(s, a.v[2]);
  if (!size) return Result::fail();
  return form(ctx, drawing(ctx).dr_set_dot(ctx, *size, colour));
}

Result fn_draw_set_string(Context& ctx, const Args& a) {
  if (peer_refused(ctx)) return Result::fail_committed();
  Store& s = draw_store(ctx);
  const std::string back = s.refstr_str(a.v[1]);
  const std::string fore = s.refstr_str(a.v[2]);
  return form(ctx, drawing(ctx).dr_set_string(ctx, back, fore));
}

Result fn_draw_set_text(Context& ctx, const Args& a) {
  if (peer_refused(ctx)) return Result::fail_committed();
  const std::string align = draw_store(ctx).refstr_str(a.v[1]);
  return form(ctx, drawing(ctx).dr_set_text(ctx, align));
}

Result fn_draw_redraw_on(Context& ctx, const Args&) {
  if (peer_refused(ctx)) return Result::fail_committed();
  auto& f = ctx.dialogue.facts;
  // The old flag goes first so that repeated calls do not pile up duplicates.
  f.remove_all<dialogue::redraw_flag>();
  f.add(dialogue::redraw_flag{});
  return done(ctx);
}

Result fn_draw_redraw_off(Context& ctx, const Args&) {
  if (peer_refused(ctx)) return Result::fail_committed();
  ctx.dialogue.facts.remove_all<dialogue::redraw_flag>();
  return done(ctx);
}

Result fn_draw_set_font(Context& ctx, const Args& a) {
  if (peer_refused(ctx)) return Result::fail_committed();
  Store& s = draw_store(ctx);
  const std::int32_t size = s.refint_int(a.v[1]);
  Drawing& d = drawing(ctx);
  // The lambda adapts the drawing's optional<int> to the optional<int32_t> used here, passing on
  // nullopt for a word that is no style. The resulting numbers are copied into a vector of int
  // below, the type dr_set_font takes.
  auto styles = lexicon::to_fontstyles(s, drop(s, a.list, 2), [&](inference::term t) {
    auto st = d.to_fontstyle(ctx, t);
    return st ? std::optional<std::int32_t>(*st) : std::nullopt;
  });
  if (!styles) return Result::fail();
  return form(ctx, d.dr_set_font(ctx, size, std::vector<int>(styles->begin(), styles->end())));
}

}  // namespace kq::functions
