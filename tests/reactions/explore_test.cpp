/*
 * Feeds each non-empty line of the file named by KQ_EXPLORE to the dialogue, or just to the parser
 * after a leading "=", and prints the outcome.
 */
#include <cstdlib>
#include <fstream>
#include <iostream>

#include "fixture.h"

namespace kq::reactions::testing {
namespace {
TEST_F(ReactionTest, Explore) {
  const char* file = std::getenv("KQ_EXPLORE");
  if (!file) GTEST_SKIP();
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    if (line[0] == '=') {
      auto s = parse(line.substr(1));
      std::cout << line << "\n  " << (s ? facts::to_text(*s) : "rejected") << "\n";
      continue;
    }
    // Otherwise a line that writes no answer would show the previous one's.
    std::filesystem::remove(work / "answer.txt");
    std::string out = say(line);
    std::cout << line << " => [" << out << "] file=[" << answer_file() << "]\n";
  }
}
}  // namespace
}  // namespace kq::reactions::testing
