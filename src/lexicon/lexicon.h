#pragma once
// Lexicon: the dictionary's state, one member of kq::Context.
//
// It holds the letter classes (`alphab_facts`, from "alphab.dic"), the
// working facts of the last look-up or generation (`an`, `formflag`), the
// dictionary folder (`dic_dir`), the open knowledge base's name (`kb_name`),
// the open dictionary trees and a memo of what the look-up has read from
// them.
//
// The memo: the dictionary is read through it, and every change made
// through this folder's writer (add_dic_word) or its open/close operations
// clears it. Code that writes the dictionary databases by other means must
// call dic_changed() afterwards.

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "lexicon/alphabet.h"
#include "lexicon/morphology.h"
#include "syntax/part.h"
#include "platform/facts/describe.h"
#include "platform/facts/fact_table.h"
#include "platform/ref.h"
#include "platform/termdb/selectors.h"
#include "platform/text/run_error.h"

namespace kq::lexicon {

// Letter classes: consonant("b"), vowel("a").
struct consonant {
  std::string letter;
  KQ_TERM(consonant, "consonant", letter);
};
struct vowel {
  std::string letter;
  KQ_TERM(vowel, "vowel", letter);
};
struct alphab_facts : facts::FactTable<consonant, vowel> {};

// dic_dir(Folder, Place): the folder of the current dictionary pair and
// where its databases are held.
struct dic_dir {
  std::string folder;
  db_place place = db_place::in_memory;
  KQ_TERM(dic_dir, "dic_dir", folder, place);
};

// kb_name(Selector, FileName, Place): the open knowledge base.
struct kb_name {
  db_selector selector = db_selector::kb;
  std::string file_name;
  db_place place = db_place::in_file;
  KQ_TERM(kb_name, "kb_name", selector, file_name, place);
};

// The three trees of the open dictionary and their key lengths.
struct DicTrees {
  btree_sel ndic = 0, andic1 = 0, andic2 = 0;
  std::uint32_t ndic_key_len = 0, andic1_key_len = 0, andic2_key_len = 0;
};

// A word as the scanner's dictionary look-up found it: the analyses ddic
// gave, in order, and what it left: the form flag and, when it formed words
// (an_changed), the an table.
struct ScannedWord {
  struct Analysis {
    std::string base;
    part cls;
    int form_no = 0;
  };
  std::vector<Analysis> analyses;
  bool formflag = false;
  bool an_changed = false;
  AnTable an;
};

// What the look-up has read from the open dictionary: the entries of the
// keys found (absent keys are sought again each time), the terms read, the
// words the scanner looked up (at most kMaxScanned, then they start again).
struct DicMemo {
  static constexpr std::size_t kMaxScanned = 1 << 14;
  std::unordered_map<std::string, std::vector<Ref>> ndic, andic1, andic2;
  std::unordered_map<std::uint32_t, part> parts;
  std::unordered_map<std::uint32_t, anom> anoms;
  std::unordered_map<std::string, ScannedWord> scanned;
  void clear();
};

struct Lexicon {
  alphab_facts alphab;
  Alphabet alphabet;  // alphab as a byte table; load_alphabet keeps them equal

  AnTable an;             // an(Kind, FormNo) of the word last formed
  std::uint64_t an_sets = 0;  // counts the times check_forms set `an`
  bool formflag = false;  // some analysis or form was given since the last ddic

  std::vector<dic_dir> dic_dirs;  // the dic_dir facts, in order
  std::vector<kb_name> kb_names;  // the kb_name facts, in order

  std::optional<DicTrees> trees;  // while the dictionary is open
  // The two databases are the memory copies that begin_dic made.
  bool startup_copies = false;
  // The pair the open dictionary was loaded from (start-up or Load
  // dictionary), and whether words were added to it since it was loaded or
  // last saved: the question at exit writes it back there.
  std::string source_parts, source_forms;
  bool words_added = false;
  // Why "alphab.dic" did not read at start (none when it read).
  std::optional<RunError> alphabet_fault;
  DicMemo memo;
};

}  // namespace kq::lexicon
