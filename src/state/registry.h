#pragma once
// The registry of open B-trees (`bt_sel` facts of `main_facts`) and the memory
// of the previous record type.
//
// Tree names are compared byte by byte, case-sensitive. A handle stays
// registered after its tree is closed until its owner re-registers or removes
// it. The forms without a database are for `tdba`, the dictionary.

#include <optional>
#include <string>
#include <string_view>

#include "platform/fn_ref.h"
#include "platform/termdb/selectors.h"
#include "state/main_facts.h"

namespace kq::state {

struct State;

// The stream names under which files and devices are opened and made the
// current input or output; at most one file is open under a name at a time.
enum class file {
  keyboard, screen, stdin_, stdout_, stderr_,
  infil, outfil, upfil, oldfil, tmpfil, logfil, temp, rfil, wfil, rwfil,
  ansfil, seeing, telling, a_mem,
};
KQ_ENUM_NAMES(file, "keyboard", "screen", "stdin", "stdout", "stderr", "infil", "outfil",
              "upfil", "oldfil", "tmpfil", "logfil", "temp", "rfil", "wfil", "rwfil", "ansfil",
              "seeing", "telling", "a_mem");

// Registers `sel` as tree `tree` of `db`, replacing an earlier registration
// of that name for that database (the new one goes at the end).
void put_bt_sel(main_facts& m, db_selector db, std::string_view tree, btree_sel sel);
void put_bt_sel(main_facts& m, std::string_view tree, btree_sel sel);

// The handle registered for `tree` in `db`; nullopt when there is none.
std::optional<btree_sel> get_bt_sel(const main_facts& m, db_selector db, std::string_view tree);
std::optional<btree_sel> get_bt_sel(const main_facts& m, std::string_view tree);

// Calls each(tree, sel) for every registration of `db`, in registration
// order, until it returns true; returns whether it did. The registrations
// are read before the first call, so `each` may remove them.
bool get_bt_sels(const main_facts& m, db_selector db,
                 FnRef<bool(const std::string& tree, btree_sel sel)> each);

// Removes the registration of `tree` in `db`; false when there was none.
bool remove_bt_sel(main_facts& m, db_selector db, std::string_view tree);

// Remembers the current record's type (the first `type` fact, else the
// empty text) as the only `prevtype` fact.
void put_prevtype(State& s);
// The object type of the previous record type (conv_inftype_objtype), or
// the empty text when no `prevtype` fact exists.
std::string get_prevtype(const State& s);

}  // namespace kq::state
