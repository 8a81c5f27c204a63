// The consistency check of a knowledge base: every index entry points at a
// live entry of the right chain, and every entry has the index entries it
// should have.
#include <map>
#include <set>

#include "kb/internal.h"

namespace kq::kb {

using detail::db;

namespace {

struct EntryInfo {
  std::string chain;
  std::optional<sent> sentence;
  bool has_record = false;
  // Word keys found, per tree: their word fields.
  std::multiset<std::string> words[3];
};

std::string trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  return std::string(s);
}

std::vector<std::string> check_entries(Context& ctx, const detail::Trees& tr) {
  std::vector<std::string> bad;
  const detail::Trees* t = &tr;
  auto& e = db(ctx);
  const db_selector kb = db_selector::kb;

  // The entries of the knowledge chains, and the store's own terms.
  std::map<std::uint32_t, EntryInfo> entries;
  std::map<std::uint32_t, std::int32_t> dns;            // dn term -> N
  std::map<std::uint32_t, std::string> names;           // name term -> chain name
  for (const std::string& chain : e.chain_list(kb)) {
    e.chain_terms(kb, chain, [&](Ref ref, const std::string& data) {
      try {
        if (chain == kDuplicateNumbers) {
          dns[ref.id] = facts::from_binary<dn>(data).n;
        } else if (chain == kChains) {
          names[ref.id] = facts::from_binary<std::string>(data);
        } else {
          EntryInfo& info = entries[ref.id];
          info.chain = chain;
          info.sentence = entry_sentence(facts::from_binary<kbentry>(data));
        }
      } catch (const RunError&) {
        // A term that does not decode as what its chain holds is damage.
        e.note_damage(kb);
        bad.push_back("chain " + chain + ": term " + ref_text(ref) + " cannot be read");
      }
      return false;
    });
  }

  // Chain records.
  all_keys(ctx, t->chains, [&](const std::string& key, Ref name) {
    auto ref = text_ref(key);
    auto it = ref ? entries.find(ref->id) : entries.end();
    if (it == entries.end()) {
      bad.push_back("chains: " + key + " is no live entry");
    } else if (!names.count(name.id)) {
      bad.push_back("chains: " + key + " points at no chain name");
    } else if (names[name.id] != it->second.chain) {
      bad.push_back("chains: " + key + " names chain " + names[name.id] + ", the entry is in " +
                    it->second.chain);
    } else {
      it->second.has_record = true;
    }
    return false;
  });
  // Chain registrations: one per name term, found again by its name.
  std::map<std::uint32_t, int> registered;
  all_keys(ctx, t->chainn, [&](const std::string& key, Ref name) {
    if (!names.count(name.id)) {
      bad.push_back("chainn: " + key + " points at no chain name");
      return false;
    }
    ++registered[name.id];
    auto found = detail::find_chain_name(ctx, *t, names[name.id]);
    if (!found || *found != name) bad.push_back("chainn: " + key + " is not the key of its name");
    return false;
  });
  for (const auto& [ref, name] : names)
    if (registered[ref] != 1) bad.push_back("chain name " + name + " is registered " +
                                            std::to_string(registered[ref]) + " times");

  // refs: word field + reference text -> the dn terms.
  std::multimap<std::string, std::uint32_t> refs;
  std::map<std::uint32_t, int> dn_users;
  all_keys(ctx, t->refs, [&](const std::string& key, Ref d) {
    refs.emplace(key, d.id);
    ++dn_users[d.id];
    if (!dns.count(d.id)) bad.push_back("refs: *" + key + "* points at no dn term");
    return false;
  });
  for (const auto& [ref, n] : dns)
    if (dn_users[ref] != 1)
      bad.push_back("dn(" + std::to_string(n) + ") " + ref_text(Ref{ref}) + " has " +
                    std::to_string(dn_users[ref]) + " refs keys");

  // Word keys: a live entry, and a refs key with the same duplicate number.
  const btree_sel word_trees[3] = {t->preds, t->subjs, t->objs};
  std::set<std::string> word_keys;  // "word key|ref"
  for (int k = 0; k < 3; ++k) {
    all_keys(ctx, word_trees[k], [&](const std::string& key, Ref ref) {
      std::string where = std::string(kTreeNames[k]) + ": *" + key + "*";
      word_keys.insert(key + "|" + ref_text(ref));
      auto it = entries.find(ref.id);
      if (key.size() != 25 || it == entries.end()) {
        bad.push_back(where + " is no word key of a live entry");
        return false;
      }
      std::string field = key.substr(0, 15);
      it->second.words[k].insert(field);
      bool numbered = false;
      auto [lo, hi] = refs.equal_range(ref_key(field, ref));
      for (auto r = lo; r != hi; ++r)
        if (dns.count(r->second) && word_key(field, dns[r->second]) == key) numbered = true;
      if (!numbered) bad.push_back(where + " has no refs key with its number");
      return false;
    });
  }
  for (const auto& [key, d] : refs) {
    if (!dns.count(d) || key.size() != 25) continue;
    auto ref = text_ref(trim(key.substr(15)));
    std::string wk = word_key(key.substr(0, 15), dns[d]);
    if (!ref || !word_keys.count(wk + "|" + ref_text(*ref)))
      bad.push_back("refs: *" + key + "* has no word key");
  }

  // Each entry: a chain record, and its word keys all or none.
  for (const auto& [id, info] : entries) {
    std::string what = "entry " + ref_text(Ref{id}) + " of chain " + info.chain;
    if (!info.sentence) continue;
    if (!info.has_record) bad.push_back(what + " has no chain record");
    bool any = !info.words[0].empty() || !info.words[1].empty() || !info.words[2].empty();
    if (!any) continue;
    IndexWords w = index_words(*info.sentence);
    const std::vector<std::string>* want[3] = {&w.preds, &w.subjs, &w.objs};
    for (int k = 0; k < 3; ++k) {
      std::multiset<std::string> fields;
      for (const std::string& s : *want[k]) fields.insert(word_field(s));
      if (fields != info.words[k])
        bad.push_back(what + " lacks or has extra word keys in " + std::string(kTreeNames[k]));
    }
  }
  return bad;
}

}  // namespace

std::vector<std::string> check_kb(Context& ctx) {
  std::vector<std::string> bad;
  auto t = detail::trees(ctx);
  if (!t) return {"the six trees are not registered"};
  auto& e = db(ctx);
  const db_selector kb = db_selector::kb;
  for (std::string& f : e.integrity_faults(kb)) bad.push_back("file: " + std::move(f));
  // The walk below stops at the first damage it meets (a page, a chain's
  // links); with the file's own faults found, at any error.
  try {
    auto rest = check_entries(ctx, *t);
    bad.insert(bad.end(), rest.begin(), rest.end());
  } catch (const RunError& err) {
    if (bad.empty() && err.code() != termdb::kErrNotTermDb) throw;
    bad.push_back(termdb::check_line(err));
  }
  return bad;
}

}  // namespace kq::kb
