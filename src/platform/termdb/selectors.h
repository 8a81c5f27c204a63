#pragma once
// The names under which term databases are open, the places they live in,
// and the handle of an open B+tree. Shared by every subsystem that opens a
// database (records, dictionary, knowledge base, editor font).

#include <cstdint>

#include "platform/facts/describe.h"

namespace kq {

// The name under which a database is open. One database per selector.
enum class db_selector {
  bib,      // the record database
  bib1,     // a second record database, followed through a record link
  tempdba,  // the scratch database of the record database
  bincfg,   // the editor-font database "kqbin.cfg"
  cdba,     // the dictionary's word file "fdic.prt"
  tdba,     // the dictionary's form file "fdic.dic"
  kb,       // the knowledge base
  tmp,      // a file opened while it is copied between file and memory
};
KQ_ENUM_NAMES(db_selector, "bib", "bib1", "tempdba", "bincfg", "cdba", "tdba", "kb", "tmp");

inline constexpr int kDbSelectorCount = 8;

// Where a database lives. in_ems behaves exactly as in_memory.
enum class db_place { in_memory, in_ems, in_file };
KQ_ENUM_NAMES(db_place, "in_memory", "in_ems", "in_file");

// Handle of one open B+tree; valid until the tree (or its database) is
// closed. Handles are never reused within one engine.
using btree_sel = std::uint32_t;

}  // namespace kq
