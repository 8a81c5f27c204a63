#pragma once
// The answer channels: the message window (the current output), the answer
// file "answer.txt" of the work folder with the answer text window, and the
// peer. Which one is in force follows the stream kinds of the running loops
// (`stream_type`, "ansfile" or "inet"); every test asks whether any
// recorded kind equals the one asked for.
//
//   open_ansstream   unless "inet" is recorded: "answer.txt" opened
//                    (appended to while add_flag holds, else emptied) and
//                    made the current output
//   close_ansstream  the output before open_ansstream again, the file
//                    closed; when open_ansstream opened nothing and
//                    "ansfile" is recorded, an answer file opened directly
//                    is closed and the message window is the output again
//   write_stream     to the peer while "inet" is recorded and a session
//                    takes it; else to the current output, then added to
//                    the answer text window (a question empties it once,
//                    before its first answer); false when there is no
//                    answer text window
//   stream_str       the whole answer file while "ansfile" is recorded
//                    (created empty when missing), else ""
//   chk_write_inet   the text to the peer while "inet" is recorded (false
//                    when no session takes it); else nothing, true
//
// File errors raise kq::RunError (7000 + errno), caught by the loop that
// runs the sentence, which also closes the answer file (close_ansfil).
// REQUIRES: ctx.ui set; the Reactor installed for the answer text window.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kb/answer.h"
#include "syntax/sterm.h"

namespace kq {
struct Context;
}

namespace kq::dialogue {

inline constexpr std::string_view kAnswerFile = "answer.txt";

void open_ansstream(Context& ctx);
void close_ansstream(Context& ctx);
bool write_stream(Context& ctx, std::string_view text);
std::string stream_str(Context& ctx);
bool chk_write_inet(Context& ctx, std::string_view text);
// Closes the answer file when it is open; the current output goes back to
// the message window when it was the file.
void close_ansfil(Context& ctx);

// `write_file`: each value to the current output, nothing in between: s(T)
// its text, r(R) the real's default text, i(N) decimal, anything else
// nothing.
void write_file(Context& ctx, const terms::sterml& values);
// `conv_rates`: the number the text starts with (its first front token:
// digits, fraction, exponent; no other base), as a real at any size
// (infinite beyond the range of a real, 0.0 below it); 0.0 when that token
// is no number or there is none. Never raises.
double conv_rates(std::string_view text);

// The dialogue as the answer channel of question answering (kb/answer.h):
// the switches of engine_facts and the operations above. Its write_stream
// fails only when the text reached no output.
class DialogueChannel final : public kb::AnswerChannel {
 public:
  bool add_flag(const Context& ctx) const override;
  bool short_answers(const Context& ctx) const override;
  bool get_tell_flag(const Context& ctx) const override;
  void tell_sent3(Context& ctx, std::string_view text) override;
  void open_ansstream(Context& ctx) override;
  void close_ansstream(Context& ctx) override;
  bool write_stream(Context& ctx, std::string_view text) override;
  void clear_txt(Context& ctx) override;
};

// ---- choices -------------------------------------------------------------------

inline constexpr std::string_view kChoose = "Choose";
inline constexpr std::string_view kNoHelp = "  Help file is not available.";

// `yes_no`: 1 Yes, 2 No, with the item `preselect` (1 or 2; anything else
// preselects Yes) preselected;
// with help != 0 a "Help" item shows kNoHelp and asks again. Closing the
// list answers Yes.
int yes_no(Context& ctx, int help, int preselect);
// `yes_no_comb`: the list "Choose" with the combination, its rest and
// "Next combination?" as its text. True for No and for a closed list
// (stop); false for Yes and for Save, which writes the combination, its
// rest and the separator into the answer file (appending to "answer.txt"
// when the command has no answer file open) and then restores the output.
bool yes_no_comb(Context& ctx, const std::vector<std::string>& combination, double rest);
// Each text after a line break.
void write_comb(Context& ctx, const std::vector<std::string>& combination);
// The first work_dir followed by name; nullopt without a work folder.
std::optional<std::string> make_wf_name(const Context& ctx, std::string_view name);

}  // namespace kq::dialogue
