/*
 * Reads the file named by KQ_EXPLORE line by line: a leading '+' passes the rest to tell, other
 * lines are parsed and printed, and a parsed line ending in '?' is also asked.
 */
#include "answer_fixture.h"
#include <cstdlib>
#include <iostream>
#include <fstream>
namespace kq::kb::testing {
namespace {
TEST_F(AnswerTest, Explore) {
  const char* file = std::getenv("KQ_EXPLORE");
  if (!file) GTEST_SKIP();
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    if (line[0] == '+') { tell({line.substr(1)}); continue; }
    auto s = parse(line);
    std::cout << line << "\n  " << (s ? show(*s) : "rejected") << "\n";
    if (s && (line.back() == '?')) {
      auto r = ask(line);
      std::cout << "  => ok=" << r.ok << " file=[" << r.file << "]\n";
    }
  }
}
}  // namespace
}  // namespace kq::kb::testing
