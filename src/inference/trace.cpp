// Tracing: the traced dispatch of the goal entry, its lines in the message
// window and the step wait.
#include "inference/engine.h"
#include "inference/prove.h"
#include "inference/prove_internal.h"
#include "platform/ui/ui.h"

namespace kq::inference {

namespace {

// Every trace line goes to the message window, never to the current output.
void screen(Context& ctx, std::string_view text) {
  if (ctx.ui) ctx.ui->message_append(text);
}

void open_dialog(Context& ctx) { detail::services(ctx).open_step_dialog(ctx); }

// `wait_click`: events run while a wait_click_flag is left. Closing the
// dialog ends the wait as Continue would, and so does a break.
void wait_click(Context& ctx) {
  Services& sv = detail::services(ctx);
  while (ctx.ui && ctx.prover.wait_click_flag > 0 && sv.step_dialog_open() &&
         !ctx.ui->break_requested())
    ctx.ui->process_events();
  ctx.prover.wait_click_flag = 0;
}

// `showtrace`: the goal as a sentence with the prefix; its text.
std::string showtrace(Context& ctx, std::string_view prefix, std::string_view name, terml args) {
  Store& s = ctx.inference.store();
  Store::Mark before = s.mark();
  auto goal = detail::goal_sentence(ctx, name, args);
  s.undo(before);
  if (!goal) {
    screen(ctx, "\nTrace error.");
    return "";
  }
  return showtrace1(ctx, prefix, *goal);
}

// `trace_nondet`: goals that can give several solutions.
bool trace_nondet(Context& ctx, std::string_view name, terml args) {
  if (name == "s" || name == "pred") return true;
  if (name != "fun") return false;
  Store& s = ctx.inference.store();
  Attempt a(s);
  auto x = detail::single_element(s, args);
  if (!x || !s.becomes(*x, talt::fun)) return false;
  std::string f = s.refstr_str(s.arg(*x, 0));
  Services& sv = detail::services(ctx);
  return sv.nondet_fun(f) || sv.userdef_fun(f);
}

}  // namespace

std::string showtrace1(Context& ctx, std::string_view prefix, const parser::sent& sentence) {
  auto text = detail::services(ctx).write_sent(ctx, sentence);
  if (!text) {
    screen(ctx, "\nTrace error.");
    return "";
  }
  std::string line = "\n";
  line.append(prefix);
  line.append(*text);
  screen(ctx, line);
  ++ctx.prover.wait_click_flag;
  open_dialog(ctx);
  wait_click(ctx);
  return *text;
}

namespace detail {

bool traced_call(Context& ctx, std::string_view name, terml args, bool want, OutFn each) {
  Store& s = ctx.inference.store();
  if (trace_nondet(ctx, name, args)) {
    std::string x = showtrace(ctx, "Sample: ", name, args);
    if (call(ctx, name, args, want, [&](const sterml& out) {
          showtrace(ctx, "Output: ", name, args);
          if (each(out)) return true;
          if (cutting(ctx)) return false;
          screen(ctx, "\nAgain: " + x);
          open_dialog(ctx);
          return false;
        }))
      return true;
    if (cutting(ctx)) return false;
    showtrace(ctx, "Empty: ", name, args);
    return false;
  }
  if (name == "l") {
    showtrace(ctx, "Sample: ", name, args);
    sterml out;
    return once(
        s,
        [&] {
          bool held = call(ctx, name, args, want, [&](const sterml& o) {
            out = o;
            return true;
          });
          screen(ctx, held ? "\nLogical expression is true." : "\nLogical expression is false.");
          open_dialog(ctx);
          return held;
        },
        [&] { return each(out); });
  }
  std::string x = showtrace(ctx, "Try: ", name, args);
  sterml out;
  return once(
      s,
      [&] {
        bool found = call(ctx, name, args, want, [&](const sterml& o) {
          out = o;
          return true;
        });
        screen(ctx, (found ? "\nSuccess: " : "\nFail: ") + x);
        open_dialog(ctx);
        return found;
      },
      [&] { return each(out); });
}

}  // namespace detail

}  // namespace kq::inference
