#pragma once
// The record database file (".dba") and its indexes.
//
// Layout of a record database (selector `bib`; `bib1`, a linked database,
// has the same):
//   chain "general"     the records (dbrecord), in the order added
//   chain "templates"   field-name lists of compact records (store.h)
//   chain "refnums"     refnum runs behind dictionary keys, db_format 3 (dics.h)
//   chain "ordnums"     order numbers of marked records, int32 (marks.h)
//   chain "wholedics"   marks of the field dictionaries recorded whole,
//                       dic_whole (dics.h)
//   tree "type"      200  record types (a dictionary)
//   tree "selection"  10  "~HEX" of a marked record -> its ordnums term
//   tree "sorting"    10  order number "%10" -> the record
//   tree "objects"    72  kept for the key-order stepping
//   one dictionary tree per field with has_dic, named by the lower-cased
//   field name, key length 200.
// Every tree has order 4 and takes duplicate keys. While `bib` is open every
// tree of it is registered by name (state/registry.h, put_bt_sel).
//
// The scratch database (selector `tempdba`) is made by every open_db under a
// name of its own, created exclusively in the temporary folder, and deleted
// by close_db: a second copy of the program in the same folder never meets
// it. Its name is Records::scratch while it exists.
//
// Errors: a file that is not a term database, an open selector, a storage
// fault: the engine's kq::RunError (termdb/engine.h), raised before anything
// is written. A failed creation of the scratch file raises the file layer's
// RunError (7000 + errno) with `bib` closed again.
// REQUIRES: ctx.db is set.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/termdb/selectors.h"

namespace kq {
struct Context;
}
namespace kq::state {
struct State;
}

namespace kq::records {

inline constexpr std::string_view kGeneral = "general";
inline constexpr std::string_view kTemplates = "templates";
inline constexpr std::string_view kRefnums = "refnums";
inline constexpr std::string_view kOrdnums = "ordnums";
inline constexpr std::string_view kWholeDics = "wholedics";
inline constexpr std::string_view kTypeTree = "type";
inline constexpr std::string_view kSelection = "selection";
inline constexpr std::string_view kSorting = "sorting";
inline constexpr std::string_view kObjects = "objects";
inline constexpr std::string_view kCodes = "codes";
inline constexpr std::uint32_t kDicKeyLen = 200;
inline constexpr std::uint32_t kMarkKeyLen = 10;
inline constexpr std::uint32_t kObjectsKeyLen = 72;
inline constexpr std::uint32_t kTreeOrder = 4;
inline constexpr std::string_view kDefaultDb = "kq.dba";
inline constexpr std::string_view kScratchBase = "temp.dba";

// The temporary folder: `tmp_dir`, else the program folder (get_exe_dir).
std::string get_tmp_dir(const state::State& s);
// get_tmp_dir followed directly by `name`.
std::string add_tmp_path(const state::State& s, std::string_view name);
// The current database file: `db_name`, else add_exe_path("kq.dba").
std::string db_file(const state::State& s);

// Opens the database named by db_file under `bib`, creating it with the
// trees "type", "selection", "sorting" and "objects" when it does not exist,
// registers every tree of it, and creates the scratch database. First the
// settings are read again when their ".cfg" changed on disk
// (state::refresh_cfg; a line that does not read is its error).
void open_db(Context& ctx);
// Deletes the database file when it exists, then open_db.
void new_db(Context& ctx);
// Closes and unregisters every tree of `bib`, closes `bib` and the scratch
// database and deletes the scratch file; a delete pending (`del_flag`) ends.
// With nothing open it does nothing more.
void close_db(Context& ctx);
// Opens `file` as `bib1` and registers all its trees (tree "") or only
// `tree`. False when the file does not exist (nothing opened) or holds no
// tree `tree` (`bib1` stays open: close it with close_db1).
bool open_db1(Context& ctx, const std::string& file, std::string_view tree);
// Closes and unregisters every tree of `bib1`, then `bib1`; harmless when
// nothing is open there.
void close_db1(Context& ctx);

// True when a database of that name exists at the records' place.
bool db_exists(Context& ctx, const std::string& name);
// The registered tree `name` of `db` (default `bib`).
std::optional<btree_sel> get_tree(const Context& ctx, std::string_view name,
                                  db_selector db = db_selector::bib);
// Creates tree `name` in `bib` (key length, order 4, duplicates) and
// registers it.
btree_sel create_tree(Context& ctx, std::string_view name, std::uint32_t key_len);
// The registered tree, else the tree of that name opened and registered,
// else a new one with `key_len`.
btree_sel open_or_create_tree(Context& ctx, std::string_view name, std::uint32_t key_len);

}  // namespace kq::records
