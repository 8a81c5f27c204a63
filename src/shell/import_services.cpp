// The import and report services of CoreNeighbours.
#include "shell/neighbours.h"

#include <memory>

#include "context/context.h"
#include "import_report/command.h"
#include "import_report/report.h"
#include "records/records_state.h"
#include "state/record_services.h"
#include "state/settings.h"
#include "state/state.h"

namespace kq::shell {

void CoreNeighbours::read_imp_cfg(Context& ctx) {
  entities_.clear();
  try {
    import_report::read_imp_cfg(entities_, state::add_exe_path(ctx.state, "import.cfg"));
  } catch (...) {
    entities_.clear();  // none of a file that does not read
    throw;
  }
}

void CoreNeighbours::read_field_syn(Context& ctx) { import_report::read_field_syn(ctx.state); }

std::string CoreNeighbours::make_imp_mask(Context& ctx) {
  state::refresh_cfg(ctx.state);
  return import_report::make_imp_mask(ctx.state.dbcfg);
}

namespace {
// The shell's open log as the record database's log while one file is
// imported, so that the duplicate check writes its lines there.
class LogSink final : public ui::Ui::Sink {
 public:
  explicit LogSink(fs::TextFile& f) : f_(f) {}
  void write(std::string_view bytes) override {
    if (f_.is_open()) f_.write(bytes);
  }
  void flush() override {
    if (f_.is_open()) f_.flush();
  }

 private:
  fs::TextFile& f_;
};
}  // namespace

import_report::ImportResult CoreNeighbours::imp_data(Context& ctx, const std::string& file, fs::TextFile&,
                                                     fs::TextFile& logfil) {
  // The file is read by its name as bytes; `infil` only proves it opens.
  struct Borrow {
    Context& ctx;
    std::unique_ptr<ui::Ui::Sink> saved;
    ~Borrow() { ctx.records.log = std::move(saved); }
  } borrow{ctx, std::move(ctx.records.log)};
  ctx.records.log = std::make_unique<LogSink>(logfil);
  const import_report::ImportResult r = import_report::imp_data(ctx, file, entities_);
  import_report::log_error(ctx, file, r);
  return r;
}

bool CoreNeighbours::rep_gen(Context& ctx, winhandle parent, int mode, EditorFn editor) {
  const std::string file = ctx.ui->file_open("Report", "*.txt", {{"*.txt", "*.txt"}, {"*.doc", "*.doc"}}, "");
  if (file.empty()) return beeps(ctx);
  import_report::write_report(ctx, mode, file);
  if (auto text = import_report::rep_show_text(ctx.state, file)) {
    ctx.state.main.remove_all<state::edwin_flag>();
    ctx.state.main.add(state::edwin_flag{"editor"});
    editor(parent, *text);
  }
  return true;
}

}  // namespace kq::shell
