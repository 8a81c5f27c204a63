// kqtool forms WORD: every analysis of WORD by the dictionary look-up, one
// line each: base, class, form number in term text ("be",v([...]),2).
// kqtool gen BASE CLASS: the forms of the dictionary word BASE stored as
// CLASS (term text, e.g. 'v([258,260])'), one line each: form, number.
//
// Both open the dictionary as the program does at start: "alphab.dic",
// "fdic.prt" and "fdic.dic" of the current folder.

#include <iostream>
#include <ostream>
#include <string>

#include "kqtool.h"
#include "lexicon/analysis.h"
#include "platform/facts/text_codec.h"
#include "session.h"

namespace {

using kq::facts::to_text;

int run_forms(const kq::tool::Args& args, std::ostream& out) {
  if (args.size() != 1) return kq::tool::kUsage;
  kq::tool::DicSession dic;
  kq::lexicon::ddic(dic.ctx, args[0],
                    [&](const std::string& base, const kq::lexicon::part& cls, int n) {
                      out << to_text(base) << "," << to_text(cls) << "," << n << "\n";
                      return false;
                    });
  dic.close();
  return 0;
}

int run_gen(const kq::tool::Args& args, std::ostream& out) {
  if (args.size() != 2) return kq::tool::kUsage;
  kq::lexicon::part cls;
  if (!kq::facts::from_text(args[1], cls)) return kq::tool::kUsage;
  kq::tool::DicSession dic;
  bool any = false;
  kq::lexicon::ddic(dic.ctx, args[0], cls, [&](const std::string& form, int n) {
    out << to_text(form) << "," << n << "\n";
    any = true;
    return false;
  });
  dic.close();
  if (!any) std::cerr << "kqtool gen: no forms of " << to_text(args[0]) << " as " << args[1] << "\n";
  return any ? 0 : 1;
}

KQTOOL_COMMAND(forms, "forms WORD", run_forms);
KQTOOL_COMMAND(gen, "gen BASE CLASS", run_gen);

}  // namespace
