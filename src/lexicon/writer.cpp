/*
 * Creates and fills a dictionary pair whose trees hold refs to terms kept in chains. A writer
 * reads the chain of classes into a map once, so words of an equal class share one ref. add_word
 * checks its input first, then writes the class, the word key and the irregular records;
 * add_second_form appends a further record for a class already known. Neither commits: changes
 * wait for flush, which add_dic_word calls after a successful word.
 */
#include "lexicon/writer.h"

#include <algorithm>

#include "lexicon/store.h"
#include "platform/facts/binary_codec.h"
#include "platform/termdb/engine.h"

namespace kq::lexicon {

namespace {

// The result points into `p` and lives no longer than it; null means a class without a code list.
const intlist* class_codes(const part& p) {
  if (auto* x = p.get_if<part_n>()) return &x->codes;
  if (auto* x = p.get_if<part_v>()) return &x->codes;
  if (auto* x = p.get_if<part_adj>()) return &x->codes;
  if (auto* x = p.get_if<part_adv>()) return &x->codes;
  return nullptr;
}

}  // namespace

void create_dic(termdb::Engine& db, const std::string& parts_name, const std::string& forms_name,
                db_place place, std::uint32_t key_len, std::uint32_t order) {
  db.db_create(db_selector::cdba, parts_name, place);
  db.db_create(db_selector::tdba, forms_name, place);
  // Duplicate keys are needed because one word may be stored under several classes and have
  // several records.
  for (const char* tree : {kNdic, kAndic1, kAndic2})
    db.bt_close(db.bt_create(db_selector::tdba, tree, key_len, order, true));
}

DicWriter::DicWriter(termdb::Engine& db, btree_sel ndic, btree_sel andic1, btree_sel andic2)
    : db_(db),
      ndic_(ndic),
      andic1_(andic1),
      andic2_(andic2),
      ndic_key_len_(db.bt_statistics(ndic).key_len) {
  db_.chain_terms(db_selector::cdba, kPartsChain, [&](Ref r, const std::string& term) {
    parts_.emplace(term, r);  // the first of equal terms is the one taken
    return false;
  });
}

bool DicWriter::add_word(const std::string& word, const part& cls,
                         const IrregularForms& irregular) {
  if (word.empty() || word.size() > ndic_key_len_) return false;
  std::vector<std::pair<int, std::string>> records;
  if (const intlist* codes = class_codes(cls)) {
    for (std::int32_t c : *codes) {
      // A code is kind * 256 + form: 258 is kind 1, form 2, and needs a text; 514 is kind 2 and is
      // skipped. Records are gathered before any write, so a missing text leaves the databases
      // untouched.
      if (c / 256 != 1) continue;
      auto it = irregular.find(c % 256);
      if (it == irregular.end()) return false;
      records.emplace_back(c % 256, it->second);
    }
  }
  const std::string bin = facts::to_binary(cls);
  auto it = parts_.find(bin);
  Ref pref = it != parts_.end() ? it->second : db_.chain_insertz(db_selector::cdba, kPartsChain, bin);
  if (it == parts_.end()) parts_.emplace(bin, pref);
  db_.key_insert(ndic_, word, pref);
  for (const auto& [form_no, text] : records) {
    // The record goes in first, since both trees file its ref.
    Ref a = db_.chain_insertz(db_selector::tdba, kAnomsChain,
                              facts::to_binary(anom{word, cls, form_no, text}));
    db_.key_insert(andic1_, word, a);
    db_.key_insert(andic2_, text, a);
  }
  return true;
}

bool DicWriter::add_second_form(const std::string& word, const part& cls, int form_no,
                                const std::string& text) {
  const intlist* codes = class_codes(cls);
  if (!codes || std::find(codes->begin(), codes->end(), 256 + form_no) == codes->end()) return false;
  // Tests the class alone, counting those read from the chain at construction; that the word
  // itself was stored is for the caller to ensure.
  if (!parts_.count(facts::to_binary(cls))) return false;
  Ref a = db_.chain_insertz(db_selector::tdba, kAnomsChain,
                            facts::to_binary(anom{word, cls, form_no, text}));
  db_.key_insert(andic1_, word, a);
  db_.key_insert(andic2_, text, a);
  return true;
}

void DicWriter::flush() {
  db_.db_flush(db_selector::cdba);
  db_.db_flush(db_selector::tdba);
}

bool add_dic_word(Context& ctx, const std::string& word, const part& cls,
                  const IrregularForms& irregular) {
  auto t = dic_trees(ctx);
  if (!t) return false;
  DicWriter w(*ctx.db, t->ndic, t->andic1, t->andic2);
  bool ok = w.add_word(word, cls, irregular);
  // Called whether or not the word was accepted; the flush and the flag follow only on success.
  dic_changed(ctx);
  if (ok) {
    w.flush();
    ctx.lexicon.words_added = true;
  }
  return ok;
}

}  // namespace kq::lexicon
