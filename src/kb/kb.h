#pragma once
// The knowledge-base store: the file "inf.kbo" with its chains and six
// B-trees, clause indexing, work chains, the indexed candidate search, the
// index stack, removing index entries, deleting clauses, chains and rules,
// and the undo points of problem solving.
//
// Every function takes the Context: its termdb engine (`db`), its Ui (the
// current output, the question box, the event pump and the break flag, which
// may be nullptr where a function needs none of them), the store's state
// (`kb`, kb_facts.h), the Indexing switch (`indexing_flag` of the screen
// settings) and the lexicon's `kb_name`.
// REQUIRES: ctx.db is set; the knowledge base is open under `kb` (open_kb)
// for everything but open_kb / open_kb1.
//
// Failure is the ordinary result (false / nullopt). Errors of the term
// database engine (kq::RunError, termdb/engine.h) are not caught, except
// that an insertion or removal interrupted by one takes back the part of it
// already written before the error goes on (so the indexes never disagree
// with the chains), and the updates need no user-break switch: each is one
// step of the engine's transaction, committed by the caller's flush.
//
// Several solutions (clause, ind_clause, key_search_dupl, all_keys): the
// callback is called once per solution in order and returns true to stop;
// the function returns whether it stopped. A callback may store, delete and
// search again (nested searches keep their place through the index stack).
//
// Key layout (all 25-byte keys; see keys.cpp for a worked example):
//   word key            "%15.15s%10.10d"   word right-aligned in 15, cut to
//                                          15; duplicate number right-
//                                          aligned in 10, blank padded
//   word-reference key  "%15.15s%10.10s"   word field, then the entry's
//                                          reference text ("~" + hex)
//   chains key          the entry's reference text
//   chainn key          the chain name when it fits 30 bytes, else its
//                       first 21 bytes, "#" and 8 hex digits of a hash of
//                       the whole name (chain_key); the name term decides

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kb/head_names.h"
#include "kb/kb_facts.h"
#include "syntax/tree.h"
#include "platform/fn_ref.h"
#include "platform/ref.h"
#include "platform/termdb/selectors.h"
#include "terms/kbentry.h"
#include "syntax/sterm.h"

namespace kq {
struct Context;
}

namespace kq::kb {

using parser::sent;
using terms::kbentry;
using terms::sterm;

// dn(N): one duplicate number, the terms of chain "duplicate_numbers".
struct dn {
  std::int32_t n = 0;
  KQ_TERM(dn, "dn", n);
};

// ---- names and keys ---------------------------------------------------------

inline constexpr std::string_view kKbFile = "inf.kbo";
inline constexpr std::string_view kDuplicateNumbers = "duplicate_numbers";
inline constexpr std::string_view kChains = "chains";
// The six trees in the order they are created and registered.
inline constexpr std::string_view kTreeNames[6] = {"preds", "subjs", "objs",
                                                  "refs",  "chains", "chainn"};
inline constexpr std::uint32_t kTreeKeyLen[6] = {25, 25, 25, 25, 10, 30};
inline constexpr bool kTreeDuplicates[6] = {false, false, false, true, false, false};
inline constexpr std::uint32_t kTreeOrder = 4;
inline constexpr std::int32_t kMaxDuplicate = 2147483647;
inline constexpr std::string_view kLimitMessage =
    "Indexing error. Max number of duplicate keys (2147483647) is reached.";
// The reference of every mark (text "~10000").
inline constexpr Ref kPlaceholderRef{0x10000};

// "~" and upper-case hex digits without leading zeros; the reverse gives
// nullopt for a text of another shape.
std::string ref_text(Ref r);
std::optional<Ref> text_ref(std::string_view text);
// "%15.15s": the word right-aligned in 15 bytes, cut to its first 15.
std::string word_field(std::string_view word);
// "%15.15s%10.10d" of a word field (already 15 bytes) and a number.
std::string word_key(std::string_view field, std::int32_t n);
// "%15.15s%10.10s" of a word field and a reference.
std::string ref_key(std::string_view field, Ref r);
// The `chainn` key of a chain name, try `probe` (0 first, then 1, 2, ...
// where two long names meet on one key).
std::string chain_key(std::string_view chain, std::uint32_t probe = 0);

// ---- the file (open, close, key walks, listings) --------------------------------

// The tree handle registered under `name` in ind_name.
std::optional<btree_sel> tree_handle(const Context& ctx, std::string_view name);

// open_kb1, then the only kb_name fact becomes (sel, file, place).
void open_kb(Context& ctx, db_selector sel, const std::string& file, db_place place);
// Opens `file` when it exists on disk (whatever the place), else creates it
// with the six trees; registers the six handles in ind_name. Trees missing
// from an existing file (a first start cut short) are created; the file and
// new trees are committed before it returns. Right after it the cursors of
// preds and subjs stand on their first keys.
void open_kb1(Context& ctx, db_selector sel, const std::string& file, db_place place);
// The six trees of a new knowledge base created in the open database `sel`
// (kTreeNames order, key lengths, order 4, duplicates) and registered in
// ind_name.
void create_trees(Context& ctx, db_selector sel);
// The knowledge base named in kb_name closed, deleted and created again
// empty with its six trees, under the same selector, name and place. Errors
// of the engine pass on (the step that failed is the last one done).
void erase_kb(Context& ctx);
// Flushes, copies a memory knowledge base back to its file (save_kb), and
// closes the six trees and the database. False, after the flush and the
// save, when one of the six is not registered (nothing is closed then).
bool close_kb(Context& ctx);
// save_kb: a knowledge base held in memory is copied to the file named in
// kb_name; otherwise nothing.
void save_kb(Context& ctx);

// The first key of a tree (cursor placed there; an empty tree gives none).
bool first_key(Context& ctx, btree_sel bt);
// Every key with its reference in key order. When the callback has moved
// the cursor, the walk goes on after the entry it last gave (or, when that
// entry has been deleted, with the one that followed it). After the last
// key the cursor rests on it.
bool all_keys(Context& ctx, btree_sel bt, FnRef<bool(const std::string& key, Ref ref)> each);
// Inserts (key, ref) unless an exact search finds the key.
void insert_key(Context& ctx, btree_sel bt, std::string_view key, Ref ref);
// The reference in curr_ref.
std::optional<Ref> get_curr_ref(const Context& ctx);
// Listings to the current output. list_keys: "\n" and the statistics
// ("NoOfKeys12NoOfPages1...") then "\n*key*" per key; list_terms: per term
// of the chain "\n", the term in term text and its reference text.
void list_keys(Context& ctx, btree_sel bt);
void list_terms(Context& ctx, std::string_view chain);

// ---- index words --------------------------------------------------------------

// The words under which an entry with this sentence is indexed, each kind
// in phrase order, repeats kept; "@" for a variable or named phrase.
struct IndexWords {
  std::vector<std::string> preds, subjs, objs;
};
IndexWords index_words(const sent& s);
std::vector<std::string> get_pred_for_ind(const sent& s);
std::vector<std::string> get_subjnoun_for_ind(const sent& s);
std::vector<std::string> get_dirobjnoun_for_ind(const sent& s);
// The sentence an entry is indexed by: an s entry's own, a clause's head
// read back as a sentence; nullopt when the head has none.
std::optional<sent> entry_sentence(const kbentry& e);

// ---- clause indexing ----------------------------------------------------------

// Appends `entry` to `chain` and indexes it (flag 1: word keys while
// indexing is on; any other flag: the chain record only). An entry without
// a sentence is stored without index and chain record. Gives its reference.
Ref insert_kb(Context& ctx, int flag, std::string_view chain, const kbentry& entry);
// The same with the entry placed right after entry `after` of `chain`.
// REQUIRES: `after` is an entry of `chain`.
Ref insert_kb_after(Context& ctx, int flag, std::string_view chain, Ref after, const kbentry& entry);
// The same for s(Sentence).
Ref insert_kb1(Context& ctx, int flag, std::string_view chain, const sent& sentence);
// The highest duplicate number of a word field in a tree (0 for none);
// nullopt at the limit, after writing the limit message and setting the
// break flag.
std::optional<std::int32_t> get_dupl_num(Context& ctx, btree_sel bt, std::string_view field);
// The duplicate number of the word key that entry `ref` has for the word.
std::optional<std::int32_t> det_dupl_num(Context& ctx, std::string_view field, Ref ref);
// Indexes the clauses of a chain again: mode > 0 with indexing on writes
// the word keys of the clauses that have none; then (mode not 2, or
// indexing off) every clause without a chain record gets one.
void adj_ind_ins(Context& ctx, int mode, std::string_view chain);

// ---- work chains ---------------------------------------------------------------

std::string get_kb_sect(const Context& ctx);
std::string get_work_chain(Context& ctx, std::string_view section);
bool swap_work_chains(Context& ctx);
// True for a chain the full scan visits.
bool exclude_chain(Context& ctx, std::string_view chain);

// ---- index stack ---------------------------------------------------------------

inline constexpr std::int32_t kFirstLevel = 101;
// Level 3 stands for the current level (when a level fact exists).
bool mark_ind_stack(Context& ctx, std::int32_t level);
bool cut_ind_stack(Context& ctx, std::int32_t level);
bool cut_ind_stack2(Context& ctx, std::int32_t level);
void inc_ind_stack_level(Context& ctx);
void dec_ind_stack_level(Context& ctx);
std::int32_t get_ind_stack_level(const Context& ctx);
void restore_ind_stack_level(Context& ctx, std::int32_t level);
void push_ind_stack(Context& ctx, btree_sel bt);
std::optional<std::pair<std::string, Ref>> pop_ind_stack(Context& ctx, btree_sel bt);
void restore_prev_key(Context& ctx, btree_sel bt);

// ---- candidate search -----------------------------------------------------------

using ClauseFn = FnRef<bool(const sterm& head, const sterm& body, Ref ref)>;
// Every clause of every chain but "chains", "duplicate_numbers" and the
// future work chain, chains in name order, entries in chain order.
bool clause(Context& ctx, ClauseFn each);
// Every clause of one chain.
bool clause(Context& ctx, std::string_view chain, ClauseFn each);
// The candidates for a goal sentence: from the word indexes while indexing
// is on (predicate runs, then subject runs, filtered by subject and object
// nouns), else the full scan. Repeats are kept.
bool ind_clause(Context& ctx, const sent& goal, ClauseFn each);
// The same for the index words of a goal (index_words of its sentence).
bool ind_clause_words(Context& ctx, const IndexWords& goal, ClauseFn each);
// The same, leaving out clauses the narrowing allows to leave out
// (head_names.h; none when it is nullptr). The candidates given keep their
// order, and the index stack and cursors stand at each as without it.
bool ind_clause_words(Context& ctx, const IndexWords& goal, const NameNarrowing* names,
                      ClauseFn each);
// The entries with a word key for `word` in tree bt, by ascending duplicate
// number, as a word run on the index stack.
bool key_search_dupl(Context& ctx, btree_sel bt, std::string_view word, FnRef<bool(Ref)> each);

// ---- removing index entries -----------------------------------------------------

// Removes the index entries of one stored entry (its word keys when flag is
// 1, and its chain record). Always succeeds.
void delete_ind(Context& ctx, int flag, std::string_view chain, const kbentry& entry, Ref ref);
// The same for a sentence; false when the entry had no chain record (its
// word keys are removed all the same).
bool delete_ind1(Context& ctx, int flag, std::string_view chain, const sent& sentence, Ref ref);
// Removes the index entries of every entry of a chain and, with flag 1, the
// chain's registration; false with flag 1 when the chain is not registered.
bool adj_ind_del(Context& ctx, int flag, std::string_view chain);

// ---- deleting -------------------------------------------------------------------

// The name of the chain that holds entry `ref` (through its chain record).
std::optional<std::string> ref_chain(Context& ctx, Ref ref);
// del_kb on the store's side: deletes every candidate of the goal sentence
// that `matches` accepts, within a level of its own on the index stack;
// gives their number. `matches` unifies the goal with a candidate's head
// and body and undoes its bindings before it returns.
using MatchFn = FnRef<bool(const sterm& head, const sterm& body)>;
std::int32_t del_kb_sent(Context& ctx, const sent& goal, MatchFn matches);
// The same, deleting only the first candidate accepted; true when one went.
bool del_kb1_sent(Context& ctx, const sent& goal, MatchFn matches);
// Deletes a chain with its index entries (the store's own chains excepted).
void del_chain(Context& ctx, int flag, std::string_view chain);
void del_bt(Context& ctx, std::string_view name);
void close_bt(Context& ctx, std::string_view name);
// The command to forget rules: the chain of the first "from" indirect
// object with a text, else "general". Asks "Erase all rules from chain
// \"<name>\"?" (title "Warning", OK / Cancel); gives "<n> rules deleted.".
std::string del_rules(Context& ctx, const sent& sentence);
std::string del_rules1(Context& ctx, std::string_view chain);
std::int32_t get_del_cntr(const Context& ctx);
void inc_del_cntr(Context& ctx);

// ---- undo points of problem solving ----------------------------------------------

// Pushes a point: flag 1 with the last statement of the open problem's
// solution chain, or flag 0 when it has none (or no problem is open).
void put_bcktrck_ch_ptr(Context& ctx);
// Pops the newest point while find_solu_flag is set.
void del_bcktrck_ch_ptr(Context& ctx);
// Pops the newest point and deletes the statements appended to `chain`
// since it was pushed, newest first, each with its chain record. False when
// no point is stored or its statement is no longer in the chain.
bool bcktrck_chain(Context& ctx, std::string_view chain);

// ---- consistency ------------------------------------------------------------------

// The faults found: the file's own integrity faults (damaged pages, broken
// tables), index entries that point at no live entry of the right chain,
// entries without the index entries they should have, bookkeeping terms
// that nothing points at. Empty for a sound knowledge base.
std::vector<std::string> check_kb(Context& ctx);

}  // namespace kq::kb
