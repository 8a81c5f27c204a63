#pragma once
// The dialogue loop: a text processed sentence by sentence from a position.
//
// Each turn cuts the next sentence at `pos` (up to ".", "?" or "!" outside
// quotation marks, measured over the scanner's front tokens), passes over a
// comment ("%" first), handles a `#talk_to("name")` partner switch, forwards
// the sentence to the peer while the partner is remote, or analyses it:
// scanned (lexicon::tokl), parsed (parser::parse) and handed to the
// reactions (Reactor::reaction1). The loop ends when a step has added
// `edit_flag`, when no sentence is left ("Set cursor in front of the
// sentence."), or when a sentence cannot be forwarded. A sentence whose
// analysis fails always ends the loop: it is never analysed twice in a row.
// What a sentence changed in the store is committed before the next one is
// read (a failed commit is that sentence's run-time error); at the end of
// the text the files are checkpointed. Ui::output_stored is called after
// each sentence's commit.
//
// Run-time errors (kq::RunError) of a sentence are caught here (proc_err):
// the beep, `edit_flag`, the message of the number from the error-message
// file (" Break." for 0) in an error box (for text from the peer in the
// message window and to the peer: show_error), and the answer file closed.
// The position of the failing sentence stays in `pos` and `err_pos`.
//
// The layers above install what the loop calls upward in ctx.dialogue
// (dialogue_state.h): the Reactor (required), the Peer and the NewWords
// (optional: none means no connection and no new-word entry), and the
// ProgramHooks (optional), told at the end of each text.
// REQUIRES: ctx.ui is set, the dictionary is open, ctx.dialogue.reactor is
// installed.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "dialogue/dialogue_state.h"
#include "dialogue/engine_facts.h"
#include "platform/text/run_error.h"
#include "syntax/tree.h"

namespace kq {
struct Context;
}

namespace kq::dialogue {

inline constexpr std::string_view kSetCursor = "Set cursor in front of the sentence.";
inline constexpr std::string_view kBreak = " Break.";
inline constexpr std::string_view kObjectTitle = "QUADEL OBJECT";
// A sentence beyond these bounds is not analysed: the loop writes
// kSentenceTooLong after a line break and stops there, as for a sentence
// it does not understand.
inline constexpr std::size_t kMaxSentenceBytes = 65536;
inline constexpr std::size_t kMaxSentenceTokens = 10000;
inline constexpr std::string_view kSentenceTooLong =
    "The sentence is too long: a sentence may hold 65536 characters and 10000 words and signs.";
// A received `#talk_to` sentence: passed over with this line.
inline constexpr std::string_view kPeerTalkToRefused = "The partner is not changed from the remote side.";
// The one reply of every refusal of text received from the peer (what is
// refused: reactions/peer_rights.h).
inline constexpr std::string_view kPeerCommandRefused =
    "This command is not allowed from the remote side.";
// A sentence to forward while no session takes it: the loop ends.
inline constexpr std::string_view kNoConnection = "No connection to the peer.";

// Each loop's text is a text of its own (Dialogue::text): a cycle's or a
// subroutine's position recorded in an earlier text is not taken in it.
//
// `dialogue`: the typed text (tmp_str1 of ctx.state.main) from `pos`, with
// the stream kind "ansfile" and the index-stack level reset to 101.
void dialogue(Context& ctx);
// `inet_dialogue`: a text received from the peer, from its start, with the
// stream kind "inet"; at the end `pos` is what it was before (a typed-text
// loop it ran inside goes on from its own position). The text runs with the
// rights of the peer: ctx.dialogue.from_peer holds while it runs, and a
// `#talk_to` sentence in it changes no partner (kPeerTalkToRefused is
// written and the loop goes on). An unknown word in it opens no new-word
// entry: ">> Unknown word: " and the word, cut as a received text is shown
// (shown_received), go to the message window and to the peer (peer_report),
// and the loop ends at that sentence. What the text opens for the
// sentences after it ends with the text: its blocks of every kind (cycles,
// conditions, subroutines, statements, rules, compile blocks, chapters)
// with their positions, variables and skips, a subroutine search, a
// problem, and the switches of a loop it ran inside are put back as they
// were when it began (a chapter tree it opened is closed), so the local
// user's sentences run as if the peer had sent nothing.
//
// Both loops put back their facts, their stream kind and from_peer on every
// way out; an exception other than kq::RunError goes on to the caller
// after the answer file is closed and the output that was current at the
// start is restored.
void inet_dialogue(Context& ctx, const std::string& text);

inline constexpr std::string_view kErrorFile = "quadel.err";

// Reads the error messages of `path` into ctx.dialogue.messages: one per
// line, the number, one blank and the text; lines that begin with "%" and
// empty lines are passed over. False, nothing read, when the file cannot be
// opened; a line that does not begin with a number is passed over.
bool load_errmsgs(Context& ctx, const std::string& path);

// The action of the loop's error trap.
void proc_err(Context& ctx, int code);
// Where the message of a run-time error goes: an error box for the local
// user's work; while text from the peer runs (ctx.dialogue.from_peer) no
// box may wait for the local user, and peer_error takes it. proc_err and
// the traps of the chains and the virtual machine show their errors so.
void show_error(Context& ctx, int code);
// A line break and the message in the message window, and the message
// answered to the peer as `#msg("...")` (nothing sent without a
// connection; a failed send is dropped): peer_report.
void peer_error(Context& ctx, int code);
void peer_report(Context& ctx, const std::string& text);
// The message of an error number: " Break." for 0, else the text of the
// error-message file, else "Error " and the number.
std::string get_errmsg(const Context& ctx, int code);
// The words of a run-time error as the window's error box gives them:
// get_errmsg, then its detail, when it has one, in parentheses
// ("The database is damaged ... restore a copy of it. (lib.dba)"). The
// window, the import's reasons and kqtool all say an error so.
std::string error_text(const Context& ctx, const RunError& e);

// A tone of 1000 Hz for 50 hundredths while beep_flag is on.
void bee_beep(Context& ctx);
// While object_flag is on: the sentence in term text in a note box titled
// "QUADEL OBJECT".
void show_object(Context& ctx, const parser::sent& s);

// `get_sent`: the length of the sentence at the start of `rest` (blanks in
// front included, the end mark included); 0 when only blanks are left. An
// open quotation mark reports "   Quotation marks not closed." (after a line
// break, adding edit_flag, and setting *open_quote when given) and then
// counts as an ordinary byte. The loop does not analyse such a sentence:
// the scan would fail on the same quotation mark.
std::size_t sentence_length(Context& ctx, std::string_view rest, bool* open_quote = nullptr);

// The partner name of a `#talk_to("name")` sentence; nullopt when the
// sentence is none.
std::optional<std::string> talk_to_name(std::string_view sentence);

}  // namespace kq::dialogue
