// Time of one question on a stored knowledge base, inside one process.
//
//   bench_family DIR QUESTION REPETITIONS
//
// Starts the core in DIR as the program starts (its data files and the
// "inf.kbo" that holds the statements and rules), asks QUESTION once to
// bring in what the first question after start reads, then REPETITIONS
// times more, each timed alone (steady clock around the dialogue's run of
// the text). Prints the median seconds of a question on standard error and
// the answers of the last run (the "answer.txt" the question wrote) on
// standard output.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/ui/headless_ui.h"
#include "startup/startup.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: bench_family DIR QUESTION REPETITIONS\n";
    return 2;
  }
  if (chdir(argv[1]) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  const std::string question = argv[2];
  const int reps = std::max(1, std::atoi(argv[3]));
  kq::ui::HeadlessUi ui;
  kq::startup::Core core(ui);
  core.go(question);
  std::vector<double> times;
  for (int i = 0; i < reps; ++i) {
    auto t0 = std::chrono::steady_clock::now();
    core.go(question);
    auto t1 = std::chrono::steady_clock::now();
    times.push_back(std::chrono::duration<double>(t1 - t0).count());
  }
  std::sort(times.begin(), times.end());
  std::fprintf(stderr, "%.9f\n", times[times.size() / 2]);
  std::ifstream in("answer.txt", std::ios::binary);
  std::cout << std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  const std::string seen = ui.message_text();
  if (seen.find("--- Error") != std::string::npos || seen.find("Stack overflow") != std::string::npos)
    std::cerr << "message window: " << seen.substr(seen.size() - std::min<std::size_t>(300, seen.size()))
              << "\n";
  for (const auto& b : ui.boxes()) std::cerr << "--- " << b.text << "\n";
  return 0;
}
