#pragma once
// Helpers shared by the reactions' files; not part of the interface.

#include <optional>
#include <string>
#include <string_view>

#include "context/context.h"
#include "dialogue/dialogue_state.h"
#include "inference/engine.h"
#include "kb/kb_facts.h"
#include "reactions/reactions_state.h"
#include "syntax/tree.h"
#include "platform/ui/ui.h"
#include "reactions/reaction.h"

namespace kq::reactions::detail {

// Runs the steps of a command-word case between trace_comm and trace_comm1.
// A trace line that cannot be shown does not undo the command: it says so
// and the case still applies.
template <class Steps>
bool traced(Context& ctx, const parser::sent& s, Steps steps) {
  std::string text = trace_comm(ctx, s);
  if (!steps()) return false;
  if (!trace_comm1(ctx, "Success: ", text)) {
    ui::Ui::Sink* saved = ctx.ui->output();
    ctx.ui->set_output(nullptr);
    ctx.ui->write("\n");
    ctx.ui->write(kTraceError);
    ctx.ui->set_output(saved);
  }
  return true;
}

// Cases 20 to 26 of reaction: the command words "remember", "forget
// sentence", "forget", "erase", "forecast" and "contents".
bool knowledge_command(Context& ctx, const parser::sent& s);

// A command that text from the peer may not give, as execute takes it: a
// "turn on/off" switch, "forget rules", "erase knowledge".
bool peer_refused_command(const parser::sent& s);
// "turn on OS" / "turn off OS" (prep "on" or "off"), in any sentence form.
bool os_switch(const parser::sent& s, std::string_view prep);

// The text of the first quoted token, when the list begins with one.
const std::string* first_quoted(const lexicon::onetokl& toks);

}  // namespace kq::reactions::detail
