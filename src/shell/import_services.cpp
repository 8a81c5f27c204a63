// The import and report services of CoreNeighbours.
#include "shell/neighbours.h"

#include "context/context.h"
#include "import_report/report.h"
#include "state/record_services.h"
#include "state/state.h"

namespace kq::shell {

void CoreNeighbours::read_imp_cfg(Context& ctx) {
  import_report::read_imp_cfg(entities_, state::add_exe_path(ctx.state, "import.cfg"));
}

void CoreNeighbours::read_field_syn(Context& ctx) { import_report::read_field_syn(ctx.state); }

std::string CoreNeighbours::make_imp_mask(Context& ctx) {
  return import_report::make_imp_mask(ctx.state.dbcfg);
}

void CoreNeighbours::imp_data(Context& ctx, const std::string& file, fs::TextFile&, fs::TextFile& logfil) {
  // The file is read by its name as bytes; `infil` only proves it opens.
  const import_report::ImportResult r = import_report::imp_data(ctx, file, entities_);
  if (!r.error.empty() && logfil.is_open())
    logfil.write(file + "(" + std::to_string(r.line) + "): " + r.error + "\n");
}

bool CoreNeighbours::rep_gen(Context& ctx, winhandle, int mode) {
  const std::string file = ctx.ui->file_open("Report", "*.txt", {{"*.txt", "*.txt"}, {"*.doc", "*.doc"}}, "");
  if (file.empty()) return beeps(ctx);
  import_report::write_report(ctx, mode, file);
  return true;
}

}  // namespace kq::shell
