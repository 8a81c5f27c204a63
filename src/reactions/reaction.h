#pragma once
// The reaction to one parsed sentence, and the services around it.
//
// reaction1 (the dialogue's entry) first refuses a sentence from the peer
// that holds a refused call or command (peer_rights.h); it switches the
// command-processor mode with "Turn on OS." / "Turn off OS." and, while it
// is on, hands the sentence to the command processor; otherwise it calls
// reaction. reaction tries its
// cases in their fixed order and the first that applies wins:
//    1-5  open program blocks capture or skip the sentence
//    6    statements: stored (ins_statem), or recorded as semantics
//    7-19 program commands ("call:", ":=", "variables:", "behavior:",
//         "solve problem:", "end problem:", "start block:", "block:",
//         "end block:", "write:", "use chapter:", "run:"), each traced
//   20-26 knowledge commands: "remember:", "forget sentence:", "forget:",
//         "erase:", "forecast:" and "contents:"
//   27-30 built-in calls, pred sentences, compound sentences and
//         imperatives go to execute, whose reply is written
//    31   rules, stored in the work chain of "misc"
//   32-36 questions: " Yes." / " No.", "what do you know about X", answers,
//         " I don't know."
//    37   " No reaction for this sentence.", stop_flag and edit_flag
// A case whose step fails passes the sentence on and keeps what it wrote,
// added or stored.
//
// Replies go to the current output (ctx.ui), each after a line break.
// Run-time errors (kq::RunError) raised inside a case are not caught: they
// reach the loop that runs the sentence.
// REQUIRES: ctx.ui is set; the knowledge base is open (kb.h) and the kb's
// answer neighbours are installed (kb/answer.h) for statements, rules and
// questions.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "syntax/sterm.h"
#include "syntax/tree.h"

namespace kq {
struct Context;
}

namespace kq::reactions {

// ---- replies and dispatch --------------------------------------------------

inline constexpr std::string_view kOK = "OK.";
inline constexpr std::string_view kAccepted = "Accepted.";
inline constexpr std::string_view kGotIt = "Got it.";
inline constexpr std::string_view kSemanticsAccepted = "Semantics accepted.";
inline constexpr std::string_view kRuleAccepted = "Rule accepted.";
inline constexpr std::string_view kYes = " Yes.";
inline constexpr std::string_view kNo = " No.";
inline constexpr std::string_view kDontKnow = " I don't know.";
inline constexpr std::string_view kNoReaction = " No reaction for this sentence.";
inline constexpr std::string_view kCantExecute = "Now I can't execute this action.";
inline constexpr std::string_view kTraceError = "Trace error.";
inline constexpr std::string_view kNotConnected = "Not connected.";

// False only when the command processor refuses the sentence.
bool reaction1(Context& ctx, int blanks, const std::string& text, const parser::sent& s);
// Always applies one case (the last takes any sentence).
void reaction(Context& ctx, int blanks, const std::string& text, const parser::sent& s);
// "\n" and the reply; nothing at all for "".
void write_reply(Context& ctx, std::string_view reply);

// ---- statements and conscience ---------------------------------------------

// Stores a statement (or, while a problem is open, any simple sentence) or
// records a semantic definition, and writes the reply; false, nothing
// written, for what it does not take.
bool ins_statem(Context& ctx, const parser::sent& s);
// Passes of forward inference over "consc_rules", each conclusion appended
// to "conscience", until a pass draws nothing that was not there already.
void insert_consc(Context& ctx);
void put_got_consc_flag(Context& ctx);

// ---- commands ----------------------------------------------------------------

inline constexpr std::string_view kDeleted = "Deleted %.";
inline constexpr std::string_view kStop = "Stop.";
inline constexpr std::string_view kPause = "Pause.";
inline constexpr std::string_view kContinue = "Continue.";
inline constexpr std::string_view kShortAlready = "I already turned on short answers.";
inline constexpr std::string_view kFullAlready = "I already turned on full answers.";
inline constexpr std::string_view kVmRunning = "Virtual machine 1.0 is already running.";
inline constexpr std::string_view kVmStarting = "Starting virtual machine 1.0.";
inline constexpr std::string_view kVmStopped = "Virtual machine 1.0 is stopped.";
inline constexpr std::string_view kEraseAsk = "Erase %s?";
inline constexpr std::string_view kErased = "Knowledge base was erased.";
inline constexpr std::string_view kNotErased = "Knowledge base was not erased.";

// Carries out a command sentence and gives its reply ("" writes nothing):
// the first of its 29 cases that applies (execute.cpp), the last being
// kCantExecute. Run-time errors pass on.
std::string execute(Context& ctx, const parser::sent& s);
// Proves an action in stored form through the stored rules (index stack
// marked and cut back at level 2 on every outcome); "" on the first proof,
// nullopt when there is none.
std::optional<std::string> execute1(Context& ctx, const terms::sterm& action);

// ---- forecasts ---------------------------------------------------------------

inline constexpr std::string_view kForecastBreak = "Break.";
inline constexpr std::string_view kForecastError = "Error code = %";
inline constexpr std::string_view kNoForecastInProblem = "No forecast while a problem is open.";

// One step: the conclusions of the stored rules drawn (commands carried
// out, future-tense statements announced and, with forecast memory,
// remembered in the future chain), the present chain dropped and the work
// chains swapped. A run-time error while drawing is written ("Break." /
// "Error code = N") and the step goes on; a user break also ends a
// repeating forecast. While a problem is open nothing changes and
// kNoForecastInProblem is written. The reply is "".
std::string forecast(Context& ctx);
// The repeating forecast: "on" runs steps with `period` seconds between
// them until modell_flag is gone; "off" removes it. nullopt for another
// mode (or a period the wait time refuses).
std::optional<std::string> forecast(Context& ctx, std::string_view mode, double period);
// Handles one predicted sentence.
void forecast2(Context& ctx, const parser::sent& s);
void forec_err(Context& ctx, int code);
void remem_forec(Context& ctx, const terms::sterm& t);
// The conscience chain run's hook before each sentence: no effect.
inline void forecast_results(Context&, const parser::sent&) {}

// ---- combinations ------------------------------------------------------------

inline constexpr std::string_view kRest = "        Rest: ";
inline constexpr std::string_view kCombSeparator = "\n******************";
inline constexpr std::string_view kNextCombination = "     Next combination?";

// The price of the sentence's first "for N dollars" phrase.
std::optional<double> get_price(const parser::sent& s);
// Lists the combinations of the command (asking after each); "OK.".
std::string find_comb(Context& ctx, const parser::sent& s);

// ---- the answer text window, stopping, tracing ------------------------------

// Each works on the window of the first txt_flag fact and fails when there
// is none (or it has no registered editor).
bool replace_txt(Context& ctx, std::string_view text);
bool clear_txt1(Context& ctx);
bool add_txt(Context& ctx, std::string_view text);
// Nothing while add_flag is set; else clear_txt1.
bool clear_txt(Context& ctx);
// clear_txt1 / add_txt while stream_type is "ansfile"; else nothing, true.
bool clear_txt2(Context& ctx);
bool add_txt1(Context& ctx, std::string_view text);

// stop_flag while a chain runs or is told, else edit_flag.
void put_stop(Context& ctx);

// While trace_flag is set: "\nTry: " and the sentence's text on the message
// window, then the wait for the Trace dialog; gives that text ("" when
// tracing is off or the text cannot be written).
std::string trace_comm(Context& ctx, const parser::sent& s);
// While trace_flag is set: "\n", prefix and text on the message window and
// the Trace dialog opened without waiting; false when it cannot be opened.
bool trace_comm1(Context& ctx, std::string_view prefix, std::string_view text);

}  // namespace kq::reactions
