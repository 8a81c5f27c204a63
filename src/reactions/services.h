#pragma once
// What the reactions ask of their neighbours, through interfaces that the
// layers above install in ctx.reactions (reactions_state.h):
//   Programs    the sentence programs: open blocks that capture sentences,
//               calls, variables, behaviours, problems, blocks, chapters,
//               chain runs and the command processor
//   Neighbours  the dialogue's answer stream and peer line, the Trace
//               dialog, the built-in answer writer and the sentence and
//               phrase writers
//   Editor      the editor control of the answer text window
// Each has a stand-in here for contexts that install none (start-up always
// installs the programs and the neighbours; tests of the lower layers use
// the stand-ins): StandInPrograms refuses every program operation (the
// sentence passes on),
// hands every sentence the command processor gets to `reaction` and runs
// no pass of the virtual machine;
// StandInNeighbours works over ctx alone (see below). TextEditor is an
// editor control in memory.
//
// Failure is the ordinary result (false / nullopt); run-time errors
// (kq::RunError) pass through to the loop that runs the sentence.
// REQUIRES: installed objects outlive their installation.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "syntax/token.h"
#include "syntax/tree.h"
#include "syntax/sterm.h"

namespace kq {
struct Context;
}

namespace kq::reactions {

class Programs {
 public:
  virtual ~Programs() = default;

  // The command processor's reaction to a sentence of the dialogue.
  virtual bool interpret(Context& ctx, int blanks, const std::string& text,
                         const parser::sent& s) = 0;
  // Capture checks of the open blocks: true when the sentence was taken.
  virtual bool chk_chapt(Context& ctx, const parser::sent& s) = 0;
  virtual bool chk_compile(Context& ctx, const parser::sent& s) = 0;
  virtual bool chk_end_cycle(Context& ctx, const std::string& cycle, const parser::sent& s) = 0;
  virtual bool chk_sub(Context& ctx, const std::string& sub, const parser::sent& s) = 0;
  virtual bool chk_end_if(Context& ctx, const std::string& level, const parser::sent& s) = 0;
  // The program commands.
  virtual bool exe_call(Context& ctx, std::int32_t call_length, const std::string& name) = 0;
  // False when the variable is not defined or the value cannot be assigned.
  virtual bool sel_assign(Context& ctx, const std::string& name, const terms::sterm& exp) = 0;
  virtual bool put_proc_vars(Context& ctx, const std::string& scope, const std::string& type,
                             const lexicon::onetokl& tokens) = 0;
  virtual bool exe_behav(Context& ctx, const lexicon::onetokl& tokens) = 0;
  virtual std::string get_bkgr_id(Context& ctx) = 0;
  virtual bool exe_solve(Context& ctx, const parser::sent& s, const std::string& id) = 0;
  virtual bool exe_end_probl(Context& ctx, const parser::sent& s) = 0;
  virtual bool exe_block(Context& ctx, const parser::sent& s) = 0;
  virtual bool exe_block1(Context& ctx, const lexicon::onetokl& tokens) = 0;
  virtual bool exe_end_block(Context& ctx, const parser::sent& s) = 0;
  virtual bool exe_end_block1(Context& ctx, const lexicon::onetokl& tokens) = 0;
  virtual bool run_chapt(Context& ctx, const parser::sent& s) = 0;
  virtual bool run_chain(Context& ctx, const std::string& chain) = 0;
  // The virtual machine: passes over the goals of the chain "goals" until
  // stop_vm_flag is present at the end of a pass (vm_flag meanwhile).
  virtual void run_vm(Context& ctx) = 0;
  // The type a sentence of an open problem is stored under; nullopt when it
  // is not stored.
  virtual std::optional<parser::senttype> chk_get_probl(Context& ctx,
                                                        const parser::senttype& type) = 0;
};

// Refuses every program command; `interpret` hands the sentence to
// `reaction` unless it is an imperative (which it refuses); chk_get_probl
// consumes `probl_flag` as the problem rules say.
class StandInPrograms : public Programs {
 public:
  bool interpret(Context& ctx, int blanks, const std::string& text, const parser::sent& s) override;
  bool chk_chapt(Context&, const parser::sent&) override { return false; }
  bool chk_compile(Context&, const parser::sent&) override { return false; }
  bool chk_end_cycle(Context&, const std::string&, const parser::sent&) override { return false; }
  bool chk_sub(Context&, const std::string&, const parser::sent&) override { return false; }
  bool chk_end_if(Context&, const std::string&, const parser::sent&) override { return false; }
  bool exe_call(Context&, std::int32_t, const std::string&) override { return false; }
  bool sel_assign(Context&, const std::string&, const terms::sterm&) override { return false; }
  bool put_proc_vars(Context&, const std::string&, const std::string&,
                     const lexicon::onetokl&) override {
    return false;
  }
  bool exe_behav(Context&, const lexicon::onetokl&) override { return false; }
  std::string get_bkgr_id(Context&) override { return "1"; }
  bool exe_solve(Context&, const parser::sent&, const std::string&) override { return false; }
  bool exe_end_probl(Context&, const parser::sent&) override { return false; }
  bool exe_block(Context&, const parser::sent&) override { return false; }
  bool exe_block1(Context&, const lexicon::onetokl&) override { return false; }
  bool exe_end_block(Context&, const parser::sent&) override { return false; }
  bool exe_end_block1(Context&, const lexicon::onetokl&) override { return false; }
  bool run_chapt(Context&, const parser::sent&) override { return false; }
  bool run_chain(Context&, const std::string&) override { return false; }
  // Runs no pass: every stop_vm_flag goes, vm_flag is added and removed.
  void run_vm(Context& ctx) override;
  std::optional<parser::senttype> chk_get_probl(Context& ctx, const parser::senttype& type) override;
};

class Neighbours {
 public:
  virtual ~Neighbours() = default;

  // The answer stream: the answer file "answer.txt" of the work folder as
  // the current output (emptied unless answers are collected), or nothing
  // while the peer is the answer channel; closed again.
  virtual void open_ansstream(Context& ctx) = 0;
  virtual void close_ansstream(Context& ctx) = 0;
  // The whole answer file while the channel is the answer file, else "".
  virtual std::string stream_str(Context& ctx) = 0;
  // Sends a control line to the peer while the peer is the answer channel
  // (writing "\nWrite: " and the line to the current output); false when
  // no connection is open. Otherwise nothing, true.
  virtual bool chk_write_inet(Context& ctx, std::string_view line) = 0;
  // Opens the Trace dialog unless it is open; false when it cannot.
  virtual bool dlg_continue_create(Context& ctx) = 0;
  // `cond_write`: writes an answer text, normally "\n" and the text on the
  // current output.
  virtual void cond_write(Context& ctx, std::string_view text) = 0;
  // The English text of a sentence after the start text "" (it begins with
  // a blank); nullopt when it has no written form.
  virtual std::optional<std::string> write_sent(Context& ctx, const parser::sent& s) = 0;
  // One noun phrase as the phrase writer writes it after "" (with its
  // leading blank); nullopt when it cannot be written.
  virtual std::optional<std::string> write_nounp1(Context& ctx, const parser::nounp1& np) = 0;

  // The built-in functions the commands use.
  // `gen_contents`: the table of contents of a chain through the answer
  // stream, its first line after `indent` blanks.
  virtual void gen_contents(Context& ctx, const std::string& chain, int indent) = 0;
  // `sel_forec_args`: the forecast switch from a command's tokens ("off"
  // first, or a quoted mode and a number); nullopt for other tokens. Gives
  // the forecast's reply.
  virtual std::optional<std::string> sel_forec_args(Context& ctx,
                                                    const lexicon::onetokl& tokens) = 0;
  // `set_wait_t`: wait_t becomes the number of seconds times 100, rounded
  // half away from zero. False, nothing changed, for a negative or NaN
  // value; RunError 1040 for a term without a number, 1031 above
  // 4294967295 hundredths.
  virtual bool set_wait_t(Context& ctx, const terms::sterm& seconds) = 0;
  // `wait_tim`: while a wait_t fact exists, pumps events until that many
  // hundredths have passed (wait_flag added, wait_flag1 meanwhile); else
  // every wait_flag goes.
  virtual void wait_tim(Context& ctx) = 0;
};

// Over ctx alone: the answer stream is the kb's answer channel
// (ctx.answers.channel) when one is installed, else nothing; stream_str
// reads "answer.txt" of the work folder while stream_type is "ansfile";
// the peer is never connected (chk_write_inet fails for "inet"); the Trace
// dialog is the prover's step dialog; cond_write writes to the current
// output; the writers are the real ones over the open dictionary, with no
// program variables.
class StandInNeighbours : public Neighbours {
 public:
  void open_ansstream(Context& ctx) override;
  void close_ansstream(Context& ctx) override;
  std::string stream_str(Context& ctx) override;
  bool chk_write_inet(Context& ctx, std::string_view line) override;
  bool dlg_continue_create(Context& ctx) override;
  void cond_write(Context& ctx, std::string_view text) override;
  std::optional<std::string> write_sent(Context& ctx, const parser::sent& s) override;
  std::optional<std::string> write_nounp1(Context& ctx, const parser::nounp1& np) override;
  // Stand-in until the built-in functions are installed: writes nothing.
  void gen_contents(Context& ctx, const std::string& chain, int indent) override;
  std::optional<std::string> sel_forec_args(Context& ctx, const lexicon::onetokl& tokens) override;
  bool set_wait_t(Context& ctx, const terms::sterm& seconds) override;
  void wait_tim(Context& ctx) override;
};

// The editor control of the answer text window. Positions count from 1;
// the end position is the length plus 1.
class Editor {
 public:
  virtual ~Editor() = default;
  virtual void caret_to_end() = 0;
  virtual std::int64_t caret() const = 0;
  virtual void set_caret(std::int64_t pos) = 0;
  // Selects [from, to) and deletes / replaces the selection.
  virtual void select(std::int64_t from, std::int64_t to) = 0;
  virtual void delete_selection() = 0;
  // Inserts at the caret, which ends after the inserted text.
  virtual void insert(std::string_view text) = 0;
  // Appends after the last character; the caret does not move.
  virtual void append(std::string_view text) = 0;
};

class TextEditor final : public Editor {
 public:
  std::string text;
  std::int64_t caret_pos = 1;
  std::int64_t sel_from = 1, sel_to = 1;

  void caret_to_end() override { caret_pos = end(); }
  std::int64_t caret() const override { return caret_pos; }
  void set_caret(std::int64_t pos) override { caret_pos = clamp(pos); }
  void select(std::int64_t from, std::int64_t to) override {
    sel_from = clamp(from);
    sel_to = clamp(to);
    if (sel_to < sel_from) std::swap(sel_from, sel_to);
  }
  void delete_selection() override {
    text.erase(static_cast<std::size_t>(sel_from - 1), static_cast<std::size_t>(sel_to - sel_from));
    caret_pos = sel_from;
    sel_to = sel_from;
  }
  void insert(std::string_view t) override {
    text.insert(static_cast<std::size_t>(caret_pos - 1), t);
    caret_pos += static_cast<std::int64_t>(t.size());
  }
  void append(std::string_view t) override { text.append(t); }

 private:
  std::int64_t end() const { return static_cast<std::int64_t>(text.size()) + 1; }
  std::int64_t clamp(std::int64_t p) const { return p < 1 ? 1 : (p > end() ? end() : p); }
};

// The installed objects, or the stand-ins.
Programs& programs(Context& ctx);
Neighbours& neighbours(Context& ctx);

}  // namespace kq::reactions
