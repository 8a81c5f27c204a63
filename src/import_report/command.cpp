/*
 * Runs a list of files through the importer and turns the outcome of each into log lines, running
 * totals and one closing message. import_files() drives it: it opens the database and log, loads
 * the synonyms and sets the work mode, then takes each file through imp_data(), log_error(), the
 * totals and the caller's callback, in that order. The log must be open before log_error() can
 * write, and a local guard undoes the setup.
 */
#include "import_report/command.h"

#include "context/context.h"
#include "platform/ui/ui.h"
#include "records/records.h"
#include "state/record_services.h"
#include "state/state.h"

namespace kq::import_report {

namespace {
// Only 1 takes the singular, so 0 gives "0 records".
std::string count(int n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}
}  // namespace

void ImportTotals::add(const ImportResult& r) {
  // Files that could not be read count here too, so summary() can say "1 file of 3".
  ++files;
  if (r.not_read) ++not_read;
  stored += r.stored;
  skipped += r.skipped;
  replaced += r.replaced;
  lost_records += r.lost_records;
  dropped += r.dropped;
}

std::string ImportTotals::summary() const {
  std::string s = "Import: " + count(stored, "record", "records") + " stored";
  if (skipped) s += ", " + count(skipped, "double", "doubles") + " left out";
  s += ".";
  if (dropped)
    s += " " + count(dropped, "line that belongs", "lines that belong") + " to no field " +
         (dropped == 1 ? "was" : "were") + " left out; kq.log names " + (dropped == 1 ? "it." : "them.");
  if (replaced)
    s += " " + count(replaced, "character", "characters") + " in " + count(lost_records, "record", "records") +
         " could not be kept in Windows-1251 (stored as \"?\"); with Output LOG on, kq.log names them.";
  s += "\n";
  if (not_read) s += count(not_read, "file", "files") + " of " + std::to_string(files) + " could not be read.\n";
  return s;
}

std::string not_read_message(const std::string& file, const ImportResult& r) {
  return "Cannot read " + file + ": " + r.error + "; the file is skipped.";
}

void log_error(Context& ctx, const std::string& file, const ImportResult& r) {
  if (r.error.empty()) return;
  if (r.not_read && ctx.ui) ctx.ui->message(not_read_message(file, r) + "\n");
  // The message window has been served by now, so a closed log does not hide an unreadable file
  // from the user.
  if (!ctx.records.log) return;
  ctx.records.log->write(file + "(" + std::to_string(r.line) + "): " + r.error + "\n");
}

ImportTotals import_files(Context& ctx, const std::vector<std::string>& files, const importcfg_facts& entities,
                          FnRef<void(const std::string& file, const ImportResult&)> each) {
  auto& s = ctx.state;
  records::open_db(ctx);
  // Declared right after the database is opened, so an exception from any later step still closes
  // it.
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
  // Synonyms from earlier use are dropped before the file is read.
  s.fieldsyn.clear();
  read_field_syn(s);
  s.main.remove_all<state::w_mode>();
  s.main.add(state::w_mode{"import"});
  ImportTotals totals;
  for (const std::string& f : files) {
    const ImportResult r = imp_data(ctx, f, entities);
    log_error(ctx, f, r);
    totals.add(r);
    each(f, r);
  }
  if (ctx.ui) ctx.ui->message(totals.summary());
  return totals;
}

}  // namespace kq::import_report
