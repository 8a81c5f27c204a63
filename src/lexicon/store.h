#pragma once
// The dictionary store: the pair "fdic.prt" (selector cdba, chain "parts" of
// `part` terms) and "fdic.dic" (selector tdba, chain "anoms" of `anom`
// records and the B+trees "ndic" base -> part ref in "fdic.prt", "andic1"
// base -> anom ref, "andic2" form -> anom ref, all with duplicate keys), the
// letter classes "alphab.dic", start-up and shut-down, and the settings
// accessors get_dic_dir / get_kb_name / get_work_dir.
//
// Errors: a missing or unreadable file at start-up is the kq::RunError of the
// fact consult or of the term database engine; the steps before it stay done.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "context/context.h"
#include "lexicon/lexicon.h"
#include "platform/fn_ref.h"
#include "platform/ref.h"
#include "state/store_notes.h"

namespace kq::lexicon {

inline constexpr const char* kPartsFile = "fdic.prt";
inline constexpr const char* kFormsFile = "fdic.dic";
inline constexpr const char* kAlphabetFile = "alphab.dic";
inline constexpr const char* kPartsChain = "parts";
inline constexpr const char* kAnomsChain = "anoms";
inline constexpr const char* kNdic = "ndic";
inline constexpr const char* kAndic1 = "andic1";
inline constexpr const char* kAndic2 = "andic2";

// What the two files hold (state::open_store refuses a file of another
// kind): the parts file the chain "parts" only, the forms file the three
// trees and the chain "anoms".
const state::StoreKind& parts_kind();
const state::StoreKind& forms_kind();

// Start-up: consults "alphab.dic" from the current folder (a file that does
// not read keeps the letters read before the fault, the error's text in
// alphabet_fault), settles the pair (settle_pair; what it set aside is
// said on the message window), copies the pair
// of the program folder into memory databases "fdic.prt" and "fdic.dic",
// opens them as cdba / tdba, opens and registers the three trees and adds
// dic_dir(program folder, in_file). A file of the pair of another kind is
// refused (the message window names it; kErrNotTermDb).
// REQUIRES: ctx.db set; no dictionary open.
void begin_dic(Context& ctx);

// Shut-down: closes the three trees, cdba and tdba, deletes the memory
// databases "fdic.prt" and "fdic.dic" and removes the letter classes.
// Writes nothing back. Returns false (closing nothing) when a tree is not
// registered.
bool end_dic(Context& ctx);

// Opens Folder + "fdic.prt" / Folder + "fdic.dic" at the place dic_dir
// records (default: "" in memory) and opens and registers the trees.
void open_dic(Context& ctx);

// Opens the pair `parts_file` / `forms_file` at `place` (names as given) and
// opens and registers the trees: a pair saved under another name than
// "fdic.prt" / "fdic.dic" is opened under the name it was written to.
// Records nothing in dic_dir.
void open_dic_pair(Context& ctx, const std::string& parts_file, const std::string& forms_file,
                   db_place place);

// Closes the trees and both databases, then delete_dic(recorded place).
// The memory copies of start-up are deleted too, so that another pair can be
// copied into memory under the same names. Returns false (closing nothing)
// when a tree is not registered.
bool close_dic(Context& ctx);

// Deletes the memory databases "fdic.prt" and "fdic.dic" when `place` is in
// memory or in EMS; nothing for in_file.
void delete_dic(Context& ctx, db_place place);
bool in_ram(db_place place);

// Loads the letter classes of the fact file `path` (added to what is there);
// a file that does not read raises the fact reader's error after the letters
// of the lines before the fault are in use.
void load_alphabet(Context& ctx, const std::string& path);
bool consonant_letter(const Context& ctx, char c);
bool vowel_letter(const Context& ctx, char c);

// Settings accessors: the first fact, or the default.
dic_dir get_dic_dir(const Context& ctx);  // default: "" and in_memory
kb_name get_kb_name(const Context& ctx);  // default: kb, "inf.kbo", in_file
std::string get_work_dir(const Context& ctx);  // default: ""
// Replace the fact (the knowledge-base store calls set_kb_name on open).
void set_dic_dir(Context& ctx, dic_dir d);
void set_kb_name(Context& ctx, kb_name k);

// The duplicate-key walk: calls each(ref) for every entry of `tree` whose
// stored key equals `key` as the tree cuts it, in index order (ascending
// ref), until each returns true; returns whether it did. The entries are
// read before the first call, so walks nest without disturbing each other
// and `each` may move the tree's cursor.
bool allkeys_dupl(termdb::Engine& db, btree_sel tree, std::string_view key,
                  FnRef<bool(Ref)> each);

// Must be called after the dictionary databases were changed other than
// through this folder (drops what the look-up has read).
void dic_changed(Context& ctx);

// ---- reading the open dictionary (through the memo) -----------------------
// All return nothing (empty / nullopt / false) while no dictionary is open.

// The trees of the open dictionary, from the registry.
std::optional<DicTrees> dic_trees(Context& ctx);
// Entries of a key in "ndic", "andic1" or "andic2" (cut as the tree cuts).
const std::vector<Ref>& ndic_refs(Context& ctx, std::string_view key);
const std::vector<Ref>& andic1_refs(Context& ctx, std::string_view key);
const std::vector<Ref>& andic2_refs(Context& ctx, std::string_view key);
// The `part` term at a ref of "parts" / the record at a ref of "anoms".
const part& part_at(Context& ctx, Ref ref);
const anom& anom_at(Context& ctx, Ref ref);

}  // namespace kq::lexicon
