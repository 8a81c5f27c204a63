// kqtool facts TABLE FILE: consults FILE into the named fact table and writes
// the table back in the fact syntax (one fact per line, CR LF), or prints the
// run-time error number and the line where reading stopped.
#include <ostream>
#include <string>

#include "kqtool.h"
#include "platform/facts/fact_table.h"
#include "platform/facts/text_codec.h"
#include "state/state.h"

namespace {

// The line number at the end of the reader's "path:line" detail; 0 when the
// error has none (the file could not be read).
long error_line(const kq::RunError& e) {
  const std::string& d = e.detail();
  auto colon = d.find_last_of(':');
  if (colon == std::string::npos || colon + 1 == d.size()) return 0;
  for (std::size_t i = colon + 1; i < d.size(); ++i)
    if (d[i] < '0' || d[i] > '9') return 0;
  return std::stol(d.substr(colon + 1));
}

template <class Table>
int dump(const std::string& path, std::ostream& out) {
  Table table;
  try {
    kq::facts::consult_fact_file(table, path);
  } catch (const kq::RunError& e) {
    out << "error " << e.code();
    if (long line = error_line(e)) out << " at line " << line;
    out << "\n";
    return 1;
  }
  out << kq::facts::fact_text(table);
  return 0;
}

int run_facts(const kq::tool::Args& args, std::ostream& out) {
  if (args.size() != 2) return kq::tool::kUsage;
  const std::string& table = args[0];
  const std::string& path = args[1];
  using namespace kq::state;
  if (table == "dbcfg_facts") return dump<dbcfg_facts>(path, out);
  if (table == "tml_facts") return dump<tml_facts>(path, out);
  if (table == "screencfg_facts") return dump<screencfg_facts>(path, out);
  if (table == "convdic_facts") return dump<convdic_facts>(path, out);
  if (table == "currec_facts") return dump<currec_facts>(path, out);
  if (table == "main_facts") return dump<main_facts>(path, out);
  return kq::tool::kUsage;
}

KQTOOL_COMMAND(facts,
               "facts TABLE FILE   (TABLE: dbcfg_facts, tml_facts, screencfg_facts, "
               "convdic_facts, currec_facts, main_facts)",
               run_facts);

}  // namespace
