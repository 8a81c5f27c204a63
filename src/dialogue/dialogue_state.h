#pragma once
// The dialogue's member of kq::Context (`dialogue`):
//   facts      `engine_facts`, the dialogue and execution state
//   vm         `vm_facts`
//   messages   the error messages of "quadel.err" by number (load_errmsgs)
//   from_peer  the running loop's text came from the peer (inet_dialogue):
//              what it runs has the rights of chat only
//   commit_at_end  commit only when a text ends instead of after each
//              sentence (for comparison benchmarks only: a killed run then
//              loses its text's work)
//   reactor, peer, new_words, programs: what the loop calls upward, installed by the
//              start-up (or a test); not owned
//
// REQUIRES: installed objects outlive their installation.

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <string_view>

#include "dialogue/engine_facts.h"
#include "syntax/part.h"
#include "platform/facts/fact_table.h"
#include "syntax/tree.h"
#include "platform/ui/ui.h"

namespace kq {
struct Context;
}
namespace kq::parser {
class Semantics;
}

namespace kq::dialogue {

class Dialogs;  // dialogs.h

// The word and part the Check forms dialog shows (`chkfrmdlg_data`, the
// one fact of its table; replaced each time the dialog is prepared).
struct chkfrmdlg_data {
  std::string word;
  lexicon::part cls;
  KQ_TERM(chkfrmdlg_data, "chkfrmdlg_data", word, cls);
};
struct chkfrmdlg_facts : facts::FactTable<chkfrmdlg_data> {};

// The sentence programs, as the loop and the answer channels call them:
//   tell_sent3  the start of a new answer in the answer file while a chain
//               is told (a line break when the file holds text already);
//               false when the answer stream is not the answer file or
//               after a reported error
//   text_ends   the end of a text the loop ran; `searching` are the calls
//               that were searching for their definition when it began
// None installed: nothing is written, nothing happens at a text's end.
class ProgramHooks {
 public:
  virtual ~ProgramHooks() = default;
  virtual bool tell_sent3(Context& ctx, std::string_view text) = 0;
  virtual void text_ends(Context& ctx, const std::deque<call_flag>& searching) = 0;
};

// The reactions, as the loop and the answer channels call them.
class Reactor {
 public:
  virtual ~Reactor() = default;
  // `reaction1`: false when the sentence gets no reaction.
  virtual bool reaction1(Context& ctx, int blanks, const std::string& text,
                         const parser::sent& s) = 0;
  // The semantic relations the parser reads.
  virtual const parser::Semantics& semantics(Context& ctx) = 0;
  // `clear_txt` and `add_txt` of the answer text window; false when there is
  // no such window.
  virtual bool clear_txt(Context& ctx) = 0;
  virtual bool add_txt(Context& ctx, std::string_view text) = 0;
  // The semantic relations and their file: replaced by the facts of `path`
  // (false, unchanged, when it is missing or no semantics file), written to
  // `path`, all removed. The defaults do nothing and fail.
  virtual bool load_semantics(Context& ctx, const std::string& path) {
    (void)ctx, (void)path;
    return false;
  }
  virtual bool save_semantics(Context& ctx, const std::string& path) {
    (void)ctx, (void)path;
    return false;
  }
  virtual void clear_semantics(Context& ctx) { (void)ctx; }
};

// The peer session (`inetmsg_write`): false when no connection is open.
class Peer {
 public:
  virtual ~Peer() = default;
  virtual bool inetmsg_write(Context& ctx, std::string_view text) = 0;
};

// The new-word entry (`add_w`): true once the word is in the dictionary;
// false, after adding edit_flag, when the user gives it up.
class NewWords {
 public:
  virtual ~NewWords() = default;
  virtual bool add_w(Context& ctx, const std::string& word) = 0;
};

struct Dialogue {
  engine_facts facts;
  vm_facts vm;
  std::map<int, std::string> messages;
  // True while the innermost running loop runs a text received from the
  // peer; a typed-text loop inside it runs as the local user's.
  bool from_peer = false;
  // Calls refused for the peer so far (each wrote kPeerCommandRefused).
  std::uint64_t peer_refusals = 0;
  bool commit_at_end = false;
  // Sentences being analysed now (a chain's loop runs inside one).
  int sentences = 0;
  // The typed or received text being read and the chain being run or
  // told: each has a serial of its own while it lasts (Reading), 0 when
  // there is none. A position that a cycle or a subroutine records in the
  // text (`cycle_pos`, `end_cycle_pos`, `sub_pos`, `ret_sub_pos`) or in the
  // chain (`cycle_cpos`, ...) holds only while that text or that run is
  // read: `recorded_in` keeps, by the fact's name and the cycle's or the
  // subroutine's name, the serial it was recorded under.
  std::uint64_t text = 0;
  std::uint64_t chain_run = 0;
  std::uint64_t serials = 0;
  std::map<std::string, std::uint64_t> recorded_in;
  Reactor* reactor = nullptr;
  Peer* peer = nullptr;
  NewWords* new_words = nullptr;
  ProgramHooks* programs = nullptr;
  // The dialogs of the dialogue; nullptr: the defaults over ctx.ui.
  Dialogs* dialogs = nullptr;
  chkfrmdlg_facts chkfrm;
  // The answer stream opened by open_ansstream, and the output it replaced.
  bool ansstream_open = false;
  ui::Ui::Sink* saved_output = nullptr;
  // While the reactions handle a question read with an infinitive after a
  // modal, a place phrase beside a time adverb or a modifier word after the
  // verb that is also a noun (`of`): its reading with the noun there, the
  // time word or that noun as the object, which the question is asked again
  // with when it finds no answer. Set for the one sentence.
  struct NounReading {
    parser::sent of;
    parser::sent noun;
  };
  const NounReading* noun_reading = nullptr;
};

// A text or a chain run read for the lifetime of the object: `which` (the
// member `text` or `chain_run`) gets a new serial, and the one before it
// comes back at the end.
class Reading {
 public:
  Reading(Dialogue& d, std::uint64_t Dialogue::*which)
      : d_(d), which_(which), outer_(d.*which) {
    d.*which = ++d.serials;
  }
  ~Reading() { d_.*which_ = outer_; }
  Reading(const Reading&) = delete;
  Reading& operator=(const Reading&) = delete;

 private:
  Dialogue& d_;
  std::uint64_t Dialogue::*which_;
  std::uint64_t outer_;
};

}  // namespace kq::dialogue
