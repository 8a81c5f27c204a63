// kqtool dic list DICFILE [WORD]: what a dictionary pair holds, DICFILE the
// forms file and its "prt" twin (the last three bytes replaced) the parts
// file, one line each, in term text:
//   "ndic KEY PART"     every entry of "ndic" in key order, the part read
//                       from the parts file at the entry's reference
//   "anom TERM"         every record of "anoms" in chain order
//   "andic1 KEY TERM"   every entry of "andic1" in key order
//   "andic2 KEY TERM"   every entry of "andic2" in key order
// With WORD only the entries of that base word (ndic's key, the records'
// base).
#include <iostream>
#include <ostream>
#include <string>

#include "kqtool.h"
#include "syntax/part.h"
#include "lexicon/store.h"
#include "platform/facts/binary_codec.h"
#include "platform/facts/text_codec.h"
#include "platform/fs/fs.h"
#include "platform/termdb/engine.h"

namespace {

using kq::db_place;
using kq::db_selector;

void walk(kq::termdb::Engine& e, const char* tree, std::ostream& out,
          kq::FnRef<bool(const kq::termdb::Entry&, std::string& line)> line_of) {
  auto bt = e.bt_open(db_selector::tdba, tree);
  for (auto r = e.key_first(bt); r; r = e.key_next(bt)) {
    auto entry = e.key_current(bt);
    std::string line;
    if (entry && line_of(*entry, line)) out << tree << " " << entry->key << " " << line << "\n";
  }
  e.bt_close(bt);
}

int run_dic(const kq::tool::Args& args, std::ostream& out) {
  if (args.size() < 2 || args.size() > 3 || args[0] != "list") return kq::tool::kUsage;
  const std::string& forms = args[1];
  const std::string parts = forms.substr(0, forms.size() >= 3 ? forms.size() - 3 : 0) + "prt";
  const bool one = args.size() == 3;
  const std::string word = one ? args[2] : "";
  for (const std::string* f : {&forms, &parts}) {
    if (!kq::fs::file_exists(*f)) {
      std::cerr << "dic: no such file: " << *f << "\n";
      return 1;
    }
  }
  kq::termdb::Engine e;
  try {
    e.db_open(db_selector::cdba, parts, db_place::in_file);
    e.db_open(db_selector::tdba, forms, db_place::in_file);
    walk(e, kq::lexicon::kNdic, out, [&](const kq::termdb::Entry& x, std::string& line) {
      if (one && x.key != word) return false;
      line = kq::facts::to_text(
          kq::facts::from_binary<kq::lexicon::part>(e.ref_term(db_selector::cdba, x.ref)));
      return true;
    });
    e.chain_terms(db_selector::tdba, kq::lexicon::kAnomsChain, [&](kq::Ref, const std::string& t) {
      auto a = kq::facts::from_binary<kq::lexicon::anom>(t);
      if (!one || a.base == word) out << "anom " << kq::facts::to_text(a) << "\n";
      return false;
    });
    for (const char* tree : {kq::lexicon::kAndic1, kq::lexicon::kAndic2}) {
      walk(e, tree, out, [&](const kq::termdb::Entry& x, std::string& line) {
        auto a = kq::facts::from_binary<kq::lexicon::anom>(e.ref_term(db_selector::tdba, x.ref));
        if (one && a.base != word) return false;
        line = kq::facts::to_text(a);
        return true;
      });
    }
    e.db_close(db_selector::tdba);
    e.db_close(db_selector::cdba);
  } catch (const kq::RunError& x) {
    std::cerr << "dic: " << x.what() << "\n";
    return 1;
  }
  return 0;
}

KQTOOL_COMMAND(dic, "dic list DICFILE [WORD]", run_dic);

}  // namespace
