#pragma once
// kqtool subcommands. Each lives in its own .cpp file of this folder and
// registers itself at start-up:
//
//   static int run_forms(const kq::tool::Args& args, std::ostream& out) { ... }
//   KQTOOL_COMMAND(forms, "forms WORD", run_forms);
//
// The function gets the arguments after the subcommand's name and the output
// stream (standard output), and returns the exit code: 0 success, 1 failure
// (it has said why on `out` or std::cerr), kUsage when the arguments are
// wrong, on which the driver prints the usage line to standard error.
// Output is term text in the fact syntax wherever the tool prints terms.

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace kq::tool {

using Args = std::vector<std::string>;
using CommandFn = int (*)(const Args& args, std::ostream& out);

inline constexpr int kUsage = 2;

struct Command {
  std::string_view name;
  std::string_view usage;  // the whole usage line, starting with the name
  CommandFn run;
};

// The registered subcommands, sorted by name.
const std::vector<Command>& commands();

struct Registrar {
  explicit Registrar(const Command& c);
};

}  // namespace kq::tool

#define KQTOOL_COMMAND(id, usage, fn) \
  static const ::kq::tool::Registrar kqtool_registrar_##id({#id, usage, fn})
