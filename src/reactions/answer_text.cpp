// The answer text window, put_stop and command tracing.

#include "context/context.h"
#include "dialogue/dialogue_state.h"
#include "inference/prove.h"
#include "platform/ui/ui.h"
#include "reactions/reaction.h"
#include "reactions/reactions_state.h"
#include "reactions/services.h"
#include "state/state.h"

namespace kq::reactions {

namespace {

// Finds the editor that shows the answers and clears, replaces or extends its text; it also sets
// the stop flags and writes command traces. The editor is looked up anew on each call from the
// first txt_flag, and without one the direct operations return false. clear_txt2 and add_txt1
// touch the window only while the stream type is "ansfile".
Editor* answer_window(Context& ctx) {
  const auto& flags = ctx.state.main.all<state::txt_flag>();
  if (flags.empty()) return nullptr;
  auto it = ctx.reactions.editors.find(flags.front().win);
  return it == ctx.reactions.editors.end() ? nullptr : it->second;
}

bool stream_is_ansfile(const Context& ctx) {
  return dialogue::stream_type_is(ctx.dialogue.facts, "ansfile");
}

// Writes to the message window whatever the current output is.
class OnMessageWindow {
 public:
  explicit OnMessageWindow(ui::Ui& ui) : ui_(ui), saved_(ui.output()) { ui.set_output(nullptr); }
  ~OnMessageWindow() { ui_.set_output(saved_); }
  // A copy would put the saved output back a second time, at the end of its own life.
  OnMessageWindow(const OnMessageWindow&) = delete;
  OnMessageWindow& operator=(const OnMessageWindow&) = delete;

 private:
  ui::Ui& ui_;
  ui::Ui::Sink* saved_;
};

}  // namespace

bool replace_txt(Context& ctx, std::string_view text) {
  if (!clear_txt1(ctx)) return false;
  // No null test is needed here, because clear_txt1 has just succeeded and so found the window.
  Editor* w = answer_window(ctx);
  w->insert(text);
  w->caret_to_end();
  return true;
}

bool clear_txt1(Context& ctx) {
  Editor* w = answer_window(ctx);
  if (!w) return false;
  w->caret_to_end();
  w->select(1, w->caret());
  w->delete_selection();
  return true;
}

bool add_txt(Context& ctx, std::string_view text) {
  Editor* w = answer_window(ctx);
  if (!w) return false;
  w->caret_to_end();
  std::int64_t p = w->caret();
  w->append(text);
  // The caret goes back to where the old text ended, so it stands at the start of the added text
  // and not after it.
  w->set_caret(p);
  return true;
}

bool clear_txt(Context& ctx) {
  if (ctx.dialogue.facts.has<add_flag>()) return true;
  return clear_txt1(ctx);
}

bool clear_txt2(Context& ctx) { return stream_is_ansfile(ctx) ? clear_txt1(ctx) : true; }

// True also means that there was nothing to do: with another stream type the text is dropped
// without an error.
bool add_txt1(Context& ctx, std::string_view text) {
  return stream_is_ansfile(ctx) ? add_txt(ctx, text) : true;
}

void put_stop(Context& ctx) {
  auto& f = ctx.dialogue.facts;
  if (f.has<run_chain_flag>() || f.has<tell_flag>())
    f.add(stop_flag{});
  else
    f.add(edit_flag{});
}

std::string trace_comm(Context& ctx, const parser::sent& s) {
  if (!ctx.dialogue.facts.has<trace_flag>()) return "";
  OnMessageWindow screen(*ctx.ui);
  return inference::showtrace1(ctx, "Try: ", s);
}

// Without the trace flag this succeeds and writes nothing; otherwise the result is that of
// dlg_continue_create.
bool trace_comm1(Context& ctx, std::string_view prefix, std::string_view text) {
  if (!ctx.dialogue.facts.has<trace_flag>()) return true;
  OnMessageWindow screen(*ctx.ui);
  ctx.ui->write("\n");
  ctx.ui->write(prefix);
  ctx.ui->write(text);
  return neighbours(ctx).dlg_continue_create(ctx);
}

}  // namespace kq::reactions
