// kqtool: the developer's tool. `kqtool` or `kqtool help` lists the
// subcommands; `kqtool NAME ARGS...` runs one.
#include <algorithm>
#include <iostream>

#include "kqtool.h"

namespace kq::tool {

namespace {

// Built on first use, because registrars in other source files run during static initialisation,
// in no fixed order between files, and may need the list before this file's own statics exist.
std::vector<Command>& registry() {
  static std::vector<Command> r;
  return r;
}

int run_help(const Args&, std::ostream& out) {
  out << "usage: kqtool COMMAND [ARGS...]\ncommands:\n";
  for (const Command& c : commands()) out << "  " << c.usage << "\n";
  return 0;
}

KQTOOL_COMMAND(help, "help", run_help);

}  // namespace

const std::vector<Command>& commands() { return registry(); }

Registrar::Registrar(const Command& c) {
  auto& r = registry();
  // Inserting at the upper bound keeps the list sorted by name whatever order the registrars run
  // in.
  r.insert(std::upper_bound(r.begin(), r.end(), c,
                            [](const Command& a, const Command& b) { return a.name < b.name; }),
           c);
}

}  // namespace kq::tool

int main(int argc, char** argv) {
  using namespace kq::tool;
  const std::string name = argc > 1 ? argv[1] : "help";
  // Without arguments argc is 1, so both ends are argv + 1 and the list is empty; for "gen BASE
  // CLASS" argc is 4 and it starts at argv + 2.
  const Args args(argv + std::min(argc, 2), argv + argc);
  const auto& cmds = commands();
  auto it = std::find_if(cmds.begin(), cmds.end(), [&](const Command& c) { return c.name == name; });
  if (it == cmds.end()) {
    std::cerr << "kqtool: unknown command \"" << name << "\"; see kqtool help\n";
    return kUsage;
  }
  int rc = 1;
  try {
    rc = it->run(args, std::cout);
  } catch (const std::exception& e) {
    // Flushed first so that partial results come out before the error text.
    std::cout.flush();
    std::cerr << "kqtool " << name << ": " << e.what() << "\n";
    return 1;
  }
  std::cout.flush();
  if (rc == kUsage) std::cerr << "usage: kqtool " << it->usage << "\n";
  return rc;
}
