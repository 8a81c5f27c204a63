// mksem: builds the default semantics file "sem.kbo" from a list of words
// and their meanings.
//
//   mksem LIST OUT_FILE
//
// LIST holds one "WORD KIND" pair a line (blank lines and lines starting
// with "#" are skipped); each pair becomes the fact means("WORD", "KIND"),
// in list order, written as fact text like every saved semantics file.

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "platform/facts/describe.h"
#include "platform/facts/fact_table.h"
#include "platform/facts/text_codec.h"

namespace {

// The semantic relation the parser's modifier tests read.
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
  kq::facts::FactTable<means> table;
  std::string line;
  int line_no = 0;
  while (std::getline(in, line)) {
    ++line_no;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream fields(line);
    std::string word, kind, extra;
    if (!(fields >> word) || word[0] == '#') continue;
    if (!(fields >> kind) || (fields >> extra)) {
      std::cerr << argv[1] << ":" << line_no << ": expected WORD KIND\n";
      return 1;
    }
    table.add(means{word, kind});
  }
  try {
    kq::facts::save_fact_file(table, argv[2]);
  } catch (const std::exception& e) {
    std::cerr << "mksem: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
