/*
 * Loads the error texts, puts the tool's name before an error's words, and turns the findings of a
 * check into printed lines and an exit code.
 */
#include "store_tool.h"

#include <ostream>

#include "context/context.h"
#include "dialogue/dialogue.h"
#include "platform/fs/fs.h"

namespace kq::tool {

void load_error_messages(Context& ctx) {
  try {
    dialogue::load_errmsgs(ctx, fs::current_folder() + std::string(dialogue::kErrorFile));
  } catch (const RunError&) {
    // Not read to its end: the messages read before stay.
  }
}

std::string error_line(const Context& ctx, std::string_view tool, const RunError& e) {
  return std::string(tool) + ": " + dialogue::error_text(ctx, e);
}

int print_check(std::ostream& out, const std::vector<std::string>& faults, bool damaged) {
  for (const std::string& f : faults) out << f << "\n";
  // Damage without faults prints nothing here, but it withholds the "ok" and gives 1.
  if (!faults.empty() || damaged) return 1;
  out << "ok\n";
  return 0;
}

}  // namespace kq::tool
