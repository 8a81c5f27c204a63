// Undo points of problem solving: a stack of points of the solution chain,
// and the undo of the chain back to the newest point.
//
// A point is bcktrck_ch_ptr1(0) when the solution chain was empty (or no
// problem was open), or bcktrck_ch_ptr1(1) with bcktrck_ch_ptr(Last), Last
// being the chain's last statement when the point was pushed. The undo
// deletes what came after it.
#include "kb/internal.h"
#include "kb/kb_facts.h"

namespace kq::kb {

using detail::db;

namespace {

// Deletes the statements of `chain` after `keep` (all with no `keep`), the
// last first, each with its chain record.
void undo_after(Context& ctx, std::string_view chain, std::optional<Ref> keep) {
  for (auto last = db(ctx).chain_last(db_selector::kb, chain); last && last != keep;
       last = db(ctx).chain_last(db_selector::kb, chain)) {
    db(ctx).term_delete(db_selector::kb, *last);
    delete_ind1(ctx, 0, chain, parser::sent{parser::nil{}}, *last);
  }
}

}  // namespace

void put_bcktrck_ch_ptr(Context& ctx) {
  auto& f = ctx.kb.facts;
  if (auto p = f.first<probl_id>()) {
    if (auto last = db(ctx).chain_last(db_selector::kb, p->name)) {
      f.add_front(bcktrck_ch_ptr1{1});
      f.add_front(bcktrck_ch_ptr{*last});
      return;
    }
  }
  f.add_front(bcktrck_ch_ptr1{0});
}

void del_bcktrck_ch_ptr(Context& ctx) {
  auto& f = ctx.kb.facts;
  if (!f.has<find_solu_flag>()) return;
  auto p = f.first<bcktrck_ch_ptr1>();
  if (!p) return;
  f.remove_first(*p);
  if (p->flag != 0) {
    if (auto r = f.first<bcktrck_ch_ptr>()) f.remove_first(*r);
  }
}

bool bcktrck_chain(Context& ctx, std::string_view chain) {
  auto& f = ctx.kb.facts;
  auto p = f.first<bcktrck_ch_ptr1>();
  if (!p) return false;
  f.remove_first(*p);
  if (p->flag == 0) {
    undo_after(ctx, chain, std::nullopt);
    return true;
  }
  auto r = f.first<bcktrck_ch_ptr>();
  if (!r) return false;
  f.remove_first(*r);
  // The point's statement must still be in the chain.
  try {
    if (db(ctx).ref_chain(db_selector::kb, r->ref) != chain) return false;
  } catch (const RunError&) {
    return false;
  }
  undo_after(ctx, chain, r->ref);
  return true;
}

}  // namespace kq::kb
