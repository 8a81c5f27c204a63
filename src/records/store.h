#pragma once
// The record store: records built from the current record (current.h) and
// added to, replaced in and deleted from the chain "general"; the chain
// "templates" of the compact form; reading records through the decoded
// cache.
//
// Every write is committed before the function returns: add_rec commits the
// record with its dictionary keys as one transaction, so a crash loses at
// most the record being stored.
//
// Errors: the engine's kq::RunError (a reference not in use, storage), the
// codec's for a stored term that is not a record; Abandon from the
// duplicate check (doubles.h), with nothing of that record stored.
// REQUIRES: `bib` open (file.h) for everything but get_rec in the full form.

#include <memory>
#include <optional>
#include <vector>

#include "platform/fn_ref.h"
#include "platform/ref.h"
#include "platform/ui/ui.h"
#include "records/record_terms.h"
#include "records/records_state.h"

namespace kq {
struct Context;
}

namespace kq::records {

// The record of the current record's facts: r2 with a "templates" entry
// when get_db_format(2), else r with one object. The value facts stay as
// they are, in their order; kinds by get_prop_type of the lower-cased name.
dbrecord get_rec(Context& ctx);
// The reference of the "templates" entry equal to `fields`, appending one
// when there is none; and the field list stored at `ref`.
Ref find_tml(Context& ctx, const std::vector<prnam>& fields);
std::vector<prnam> find_tml(Context& ctx, Ref ref);
// Same length and equal names and kinds, place by place.
bool compare_tml(const std::vector<prnam>& a, const std::vector<prnam>& b);

// Stores the current record at the end of "general" unless the duplicate
// check skips it; adds its dictionary keys; commits, unless
// `Records::defer_commit` leaves that to commit_records. The new record's
// reference, nullopt when it was skipped. Abandon on the answer Break.
std::optional<Ref> add_rec(Context& ctx);
// Commits what was stored since the last commit.
void commit_records(Context& ctx);
// Replaces the record at `ref` by get_rec, adds its keys, commits.
void update_rec(Context& ctx, Ref ref);
// Deletes the record at `ref` with its mark (marks.h) and its entries in
// the record lists of "refnums" (dics.h); commits.
void delete_rec(Context& ctx, Ref ref);
// The Add record command: opens the database, sets `edwin_flag` "rec" and
// opens the Add dialog (RecordWindows). False, with the database closed
// again, when no dialog can be opened.
bool add_db(Context& ctx, ui::winhandle parent);

// The record at `ref`, decoded once while the database's term epoch stands.
std::shared_ptr<const dbrecord> record_at(Context& ctx, Ref ref);
// True when `ref` is a record of "general" now.
bool record_live(Context& ctx, Ref ref);
// The record at `ref` when it is in the decoded cache (and so live), else
// null; valid until the next change of the database.
const dbrecord* cached_record(Context& ctx, Ref ref);
// The record after / before the live record `ref` in "general", through
// the cache; nullopt at the chain's end / start.
std::optional<Ref> next_record(Context& ctx, Ref ref);
std::optional<Ref> prev_record(Context& ctx, Ref ref);
// The same as next_record / prev_record with the record in hand, for a
// `ref` in the decoded cache whose neighbour is there too; null otherwise
// (and at the chain's ends). Valid until the next change of the database.
const CachedRecord* next_cached(Context& ctx, Ref ref);
const CachedRecord* prev_cached(Context& ctx, Ref ref);
// Calls each(ref, record) for the records of "general" in chain order until
// it returns true; returns whether it did. `each` may add records (they are
// not visited) and must not replace or delete them.
bool for_each_record(Context& ctx, FnRef<bool(Ref, const dbrecord&)> each);

// While one lives, a walk over many records holds one record at a time:
// records read (record_at, stream_records) are decoded
// but not kept in the decoded cache, and the page cache of `bib` is
// bounded to kStreamCacheKib. Reports and Mark all walk under one.
inline constexpr std::int64_t kStreamCacheKib = 4096;
class StreamingWalk {
 public:
  explicit StreamingWalk(Context& ctx);
  ~StreamingWalk();
  StreamingWalk(const StreamingWalk&) = delete;
  StreamingWalk& operator=(const StreamingWalk&) = delete;

 private:
  Context& ctx_;
  bool was_;
  std::int64_t cache_kib_;
};
// Calls each(ref, record) for every ref of `refs` in that order, the record
// null for a ref that is no record of "general". A long list is read in one
// pass along "general" for as long as its order follows the chain (as the
// marks of Mark all do), the rest one by one. `each` must not change the
// database.
void stream_records(Context& ctx, const std::vector<Ref>& refs, FnRef<void(Ref, const dbrecord*)> each);
// The references of "general" in chain order.
std::vector<Ref> record_refs(Context& ctx);

}  // namespace kq::records
