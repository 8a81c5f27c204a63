#include "import_report/command.h"

#include "context/context.h"
#include "records/records.h"
#include "state/record_services.h"
#include "state/state.h"

namespace kq::import_report {

void log_error(Context& ctx, const std::string& file, const ImportResult& r) {
  if (r.error.empty() || !ctx.records.log) return;
  ctx.records.log->write(file + "(" + std::to_string(r.line) + "): " + r.error + "\n");
}

void import_files(Context& ctx, const std::vector<std::string>& files, const importcfg_facts& entities,
                  FnRef<void(const std::string& file, const ImportResult&)> each) {
  auto& s = ctx.state;
  records::open_db(ctx);
  struct Restore {
    Context& ctx;
    ~Restore() {
      ctx.state.main.remove_all<state::w_mode>();
      ctx.state.fieldsyn.clear();
      records::close_log(ctx);
      records::close_db(ctx);
    }
  } restore{ctx};
  records::open_log(ctx, state::add_exe_path(s, records::kLogFile));
  s.fieldsyn.clear();
  read_field_syn(s);
  s.main.remove_all<state::w_mode>();
  s.main.add(state::w_mode{"import"});
  for (const std::string& f : files) {
    const ImportResult r = imp_data(ctx, f, entities);
    log_error(ctx, f, r);
    each(f, r);
  }
}

}  // namespace kq::import_report
