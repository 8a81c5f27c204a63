// mksem: builds the default semantics file "sem.kbo" from a list of words
// and their meanings.
//
//   mksem LIST OUT_FILE
//
// LIST holds one fact a line (blank lines and lines starting with "#" are
// skipped): "WORD KIND" becomes means("WORD", "KIND") and "is0 WORD CLASS"
// becomes is0("WORD", "CLASS"); the facts are written in list order, as
// fact text like every saved semantics file.

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/facts/describe.h"
#include "platform/facts/fact_table.h"
#include "platform/facts/text_codec.h"

namespace {

// The semantic relations the parser's modifier tests read.
struct is0 {
  std::string word;
  std::string cls;
  KQ_TERM(is0, "is0", word, cls);
};
struct means {
  std::string text;
  std::string meaning;
  KQ_TERM(means, "means", text, meaning);
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: mksem LIST OUT_FILE\n";
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::cerr << "mksem: cannot read " << argv[1] << "\n";
    return 1;
  }
  kq::facts::FactTable<is0, means> table;
  std::string line;
  int line_no = 0;
  while (std::getline(in, line)) {
    ++line_no;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream fields(line);
    std::vector<std::string> f;
    for (std::string x; fields >> x;) f.push_back(x);
    if (f.empty() || f[0][0] == '#') continue;
    if (f.size() == 2) {
      table.add(means{f[0], f[1]});
    } else if (f.size() == 3 && f[0] == "is0") {
      table.add(is0{f[1], f[2]});
    } else {
      std::cerr << argv[1] << ":" << line_no << ": expected WORD KIND or is0 WORD CLASS\n";
      return 1;
    }
  }
  try {
    kq::facts::save_fact_file(table, argv[2]);
  } catch (const std::exception& e) {
    std::cerr << "mksem: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
