#pragma once
// The Import command without its file dialog: opens the record database and
// the log "kq.log" in the program folder, loads the thesaurus, sets the work
// mode "import" and imports each file by itself; an error in a file is
// logged as "FILE(LINE): REASON" and ends only that file. Database, log,
// thesaurus and work mode are put back on every way out.
#include <string>
#include <vector>

#include "import_report/import.h"
#include "platform/fn_ref.h"

namespace kq::import_report {

void import_files(Context& ctx, const std::vector<std::string>& files, const importcfg_facts& entities,
                  FnRef<void(const std::string& file, const ImportResult&)> each);
// Logs the error of `r`, if any, to the open log.
void log_error(Context& ctx, const std::string& file, const ImportResult& r);

}  // namespace kq::import_report
