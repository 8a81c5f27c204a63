#pragma once
// The dialogue and execution state: `engine_facts` and `vm_facts`, one table
// each for the whole program (ctx.dialogue.facts / ctx.dialogue.vm), never
// saved. Every subsystem at or above the dialogue reads and changes them
// here; each fact has one home.
//
// Kinds of fact:
//   switch   no arguments; on while one instance is present, and turning it
//            off removes every instance
//   one      at most one fact; a writer removes all before it adds (`put`)
//   several  one per key as a rule, added at the end
//   stack    added at the front (newest first); an activity removes its own
//
// Facts of the state that layers below the dialogue read keep their home
// there and are not repeated here:
//   kb_section, work_chain, probl_id0, probl_id, find_solu_flag, chapt_w,
//   curr_ref, ind_name, bcktrck_ch_ptr, bcktrck_ch_ptr1   ctx.kb.facts
//   answer_flag                                           ctx.answers.facts
//   wait_click_flag                                       ctx.prover
//   an, formflag, kb_name, dic_dir                        ctx.lexicon
//   break_flag                                            ctx.ui (request_break)
//   work_dir, tmp_str, tmp_str1, tmp_str2, txt_flag        ctx.state.main
// The layers below reach the switches of this table through the hooks the
// start-up installs (the scanner's ScanHooks, the answer channel, the
// prover's Services).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/facts/describe.h"
#include "platform/facts/fact_table.h"
#include "platform/fn_ref.h"
#include "platform/ref.h"
#include "syntax/sterm.h"

namespace kq::dialogue {

#define KQ_SWITCH(name) \
  struct name {         \
    KQ_TERM(name, #name); \
  }

// ---- positions in the processed text (counted in bytes) -----------------------

// one: bytes of the text before the current sentence; missing counts as 0.
struct pos {
  std::int32_t value = 0;
  KQ_TERM(pos, "pos", value);
};
// one: the 1-based position of the first non-blank byte of the sentence
// last handed to the scanner; missing counts as 0.
struct err_pos {
  std::int32_t value = 0;
  KQ_TERM(err_pos, "err_pos", value);
};
KQ_SWITCH(not_shift_pos_flag);  // the next advance of pos is left out once
struct cycle_pos {
  std::string name;
  std::int32_t value = 0;
  KQ_TERM(cycle_pos, "cycle_pos", name, value);
};
struct end_cycle_pos {
  std::string name;
  std::int32_t value = 0;
  KQ_TERM(end_cycle_pos, "end_cycle_pos", name, value);
};
struct sub_pos {
  std::string name;
  std::int32_t value = 0;
  KQ_TERM(sub_pos, "sub_pos", name, value);
};
struct ret_sub_pos {
  std::string name;
  std::int32_t value = 0;
  KQ_TERM(ret_sub_pos, "ret_sub_pos", name, value);
};

// ---- positions in a running chain ----------------------------------------------

struct cpos {  // stack
  Ref ref;
  KQ_TERM(cpos, "cpos", ref);
};
KQ_SWITCH(first_cpos);
KQ_SWITCH(not_shift_cpos_flag);
struct cycle_cpos {
  std::string name;
  Ref ref;
  KQ_TERM(cycle_cpos, "cycle_cpos", name, ref);
};
struct end_cycle_cpos {
  std::string name;
  Ref ref;
  KQ_TERM(end_cycle_cpos, "end_cycle_cpos", name, ref);
};
struct sub_cpos {
  std::string name;
  Ref ref;
  KQ_TERM(sub_cpos, "sub_cpos", name, ref);
};
struct ret_sub_cpos {
  std::string name;
  Ref ref;
  KQ_TERM(ret_sub_cpos, "ret_sub_cpos", name, ref);
};
struct cur_chain {  // stack
  std::string name;
  KQ_TERM(cur_chain, "cur_chain", name);
};

// ---- loop control and waits ----------------------------------------------------

KQ_SWITCH(edit_flag);   // the running loop stops after the current sentence
KQ_SWITCH(stop_flag);   // the running chain or telling stops
KQ_SWITCH(pause_flag);  // a running chain or telling pauses
KQ_SWITCH(noexit_flag);  // a typed-text dialogue is running
KQ_SWITCH(run_chain_flag);        // stack: a chain is running
KQ_SWITCH(run_chain_consc_flag);  // stack: a chain runs in conscience mode
KQ_SWITCH(tell_flag);             // stack: a telling is running
KQ_SWITCH(mark_head_flag);
struct wait_t {
  std::uint32_t mark = 0;
  KQ_TERM(wait_t, "wait_t", mark);
};
KQ_SWITCH(wait_flag);
KQ_SWITCH(wait_flag1);
struct dlg_continue_flag {
  Ref window;
  KQ_TERM(dlg_continue_flag, "dlg_continue_flag", window);
};

// ---- blocks of sentence programs -----------------------------------------------

struct end_cycle_flag {
  std::string name;
  KQ_TERM(end_cycle_flag, "end_cycle_flag", name);
};
KQ_SWITCH(next_cycle_flag);
struct if_flag {  // stack: a level's decimal text
  std::string level;
  KQ_TERM(if_flag, "if_flag", level);
};
struct end_if_flag {  // stack
  std::string level;
  KQ_TERM(end_if_flag, "end_if_flag", level);
};
struct call_flag {
  std::string name;
  KQ_TERM(call_flag, "call_flag", name);
};
// stack: the open blocks ("cyc N", "if L", "sub N", "stat", "rul", "comp").
struct block_flag {
  std::string kind;
  KQ_TERM(block_flag, "block_flag", kind);
};
// stack: an open named block; kind "chapt" is a chapter being captured.
struct block_flag1 {
  std::string kind;
  std::string name;
  KQ_TERM(block_flag1, "block_flag1", kind, name);
};

// ---- problems, program variables and modes ---------------------------------------

struct pr_sp {  // stack
  std::string chain;
  KQ_TERM(pr_sp, "pr_sp", chain);
};
struct bkgr_flag {  // stack
  std::string kind;
  std::string number;
  KQ_TERM(bkgr_flag, "bkgr_flag", kind, number);
};
KQ_SWITCH(probl_flag);
KQ_SWITCH(no_solu_flag);
struct proc_var {
  std::string scope;
  std::string name;  // "@" and the name in upper case
  terms::sterm value;
  KQ_TERM(proc_var, "proc_var", scope, name, value);
};
KQ_SWITCH(os_flag);
KQ_SWITCH(trace_flag);
// Numbered options; flag(1, 1) is short answers.
struct flag {
  std::int32_t option = 0;
  std::int32_t value = 0;
  KQ_TERM(flag, "flag", option, value);
};
KQ_SWITCH(conscience_flag);
KQ_SWITCH(got_consc_flag);
KQ_SWITCH(modell_flag);
KQ_SWITCH(remem_forec_flag);
KQ_SWITCH(unify_tense_flag);

// ---- switches of the dialogue loop -----------------------------------------------

KQ_SWITCH(beep_flag);    // a tone before scanning and before parsing
KQ_SWITCH(object_flag);  // each parsed sentence shown in a note

// ---- answer channel and peer -------------------------------------------------------

// stack, one per running loop: "ansfile" (typed text) or "inet" (peer text).
struct stream_type {
  std::string kind;
  KQ_TERM(stream_type, "stream_type", kind);
};
struct talk_to {  // one
  std::string partner;
  KQ_TERM(talk_to, "talk_to", partner);
};
struct inet_protocol {  // one
  std::string protocol;
  KQ_TERM(inet_protocol, "inet_protocol", protocol);
};
struct write_to {  // one
  std::string target;
  KQ_TERM(write_to, "write_to", target);
};
KQ_SWITCH(add_flag);  // answers are added to the answer file

// ---- names, and inner state of the layers above -----------------------------------

struct cur_dir {  // one
  std::string folder;
  KQ_TERM(cur_dir, "cur_dir", folder);
};
KQ_SWITCH(redraw_flag);

#undef KQ_SWITCH

struct engine_facts
    : facts::FactTable<pos, err_pos, not_shift_pos_flag, cycle_pos, end_cycle_pos, sub_pos,
                       ret_sub_pos, cpos, first_cpos, not_shift_cpos_flag, cycle_cpos,
                       end_cycle_cpos, sub_cpos, ret_sub_cpos, cur_chain, edit_flag, stop_flag,
                       pause_flag, noexit_flag, run_chain_flag, run_chain_consc_flag, tell_flag,
                       mark_head_flag, wait_t, wait_flag, wait_flag1, dlg_continue_flag,
                       end_cycle_flag, next_cycle_flag, if_flag, end_if_flag, call_flag,
                       block_flag, block_flag1, pr_sp, bkgr_flag, probl_flag, no_solu_flag,
                       proc_var, os_flag, trace_flag, flag, conscience_flag, got_consc_flag,
                       modell_flag, remem_forec_flag, unify_tense_flag, beep_flag, object_flag,
                       stream_type, talk_to, inet_protocol, write_to, add_flag, cur_dir,
                       redraw_flag> {
  KQ_FACT_TABLE_MEMBERS(engine_facts);
};

// vm_facts: the virtual machine runs / is asked to stop.
struct vm_flag {
  KQ_TERM(vm_flag, "vm_flag");
};
struct stop_vm_flag {
  KQ_TERM(stop_vm_flag, "stop_vm_flag");
};
struct vm_facts : facts::FactTable<vm_flag, stop_vm_flag> {};

// ---- accessors -----------------------------------------------------------------

// A fact of kind "one": every fact of its kind removed, then this one added.
template <class K>
void put(engine_facts& f, K fact) {
  f.remove_all<K>();
  f.add(std::move(fact));
}
// A switch turned on (one more instance) / off (every instance).
template <class K>
void set_switch(engine_facts& f) {
  f.add(K{});
}
// Removes the newest (first) fact of a stack kind; false when there is none.
template <class K>
bool pop(engine_facts& f) {
  return f.remove_first<K>([](const K&) { return true; });
}

// `get_pos`, `get_err_pos`: the first fact, or 0.
std::int32_t get_pos(const engine_facts& f);
std::int32_t get_err_pos(const engine_facts& f);
void put_pos(engine_facts& f, std::int32_t value);
void put_err_pos(engine_facts& f, std::int32_t value);
// The position of the first fact of that cycle; nullopt when there is none.
std::optional<std::int32_t> get_cycle_pos(const engine_facts& f, std::string_view name);
std::optional<std::int32_t> get_end_cycle_pos(const engine_facts& f, std::string_view name);
// The newest block_flag's text, or "".
std::string get_block_flag(const engine_facts& f);
// Every block_flag's text, newest first, then "" (the global scope): one
// call of `each` per scope until it returns true; whether one did.
bool get_block_flags(const engine_facts& f, FnRef<bool(const std::string& scope)> each);
// One not_shift_pos_flag taken away when present; else pos += length.
void shift_pos1(engine_facts& f, std::int32_t length);
// A stream_type / talk_to / inet_protocol fact equal to the text is present.
bool stream_type_is(const engine_facts& f, std::string_view kind);
bool talk_to_is(const engine_facts& f, std::string_view partner);
bool inet_protocol_is(const engine_facts& f, std::string_view protocol);
// flag(1, 1): short answers.
bool short_answers(const engine_facts& f);

// `min` and `max` on reals: a when a < b (a > b), otherwise b.
double min(double a, double b);
double max(double a, double b);

// `member`: the list holds an element equal to `element` (texts, integers,
// reals, window states; reals compare exactly). One answer, however often
// the element occurs; false for the empty list.
template <class E, class List>
bool member(const E& element, const List& list) {
  for (const auto& x : list)
    if (x == element) return true;
  return false;
}

// The facts the command bar drops when it opens: every noexit_flag,
// call_flag, end_cycle_flag, block_flag, end_if_flag, sub_pos and
// stream_type (what an earlier run left of its blocks, searches and
// streams).
void command_bar_opens(engine_facts& f);

}  // namespace kq::dialogue
