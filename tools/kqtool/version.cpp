// kqtool version: the tool's version and the SQLite library it runs on.
#include <sqlite3.h>

#include <ostream>

#include "kqtool.h"

namespace {

int run_version(const kq::tool::Args& args, std::ostream& out) {
  if (!args.empty()) return kq::tool::kUsage;
  out << "kqtool " << KQ_VERSION << "\n" << "sqlite " << sqlite3_libversion() << "\n";
  return 0;
}

KQTOOL_COMMAND(version, "version", run_version);

}  // namespace
