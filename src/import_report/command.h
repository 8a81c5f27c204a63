#pragma once
// The Import command without its file dialog: opens the record database and
// the log "kq.log" in the program folder, loads the thesaurus, sets the work
// mode "import" and imports each file by itself; an error in a file is
// logged as "FILE(LINE): REASON" and ends only that file. A file that cannot
// be read (missing, a folder, no right) is skipped with its message in the
// message window and the log, and the import goes on with the next one.
// Database, log, thesaurus and work mode are put back on every way out.
#include <string>
#include <vector>

#include "import_report/import.h"
#include "platform/fn_ref.h"

namespace kq::import_report {

// What the files of one Import command gave, for its closing message.
struct ImportTotals {
  int files = 0;
  int not_read = 0;
  int stored = 0;
  int skipped = 0;
  int replaced = 0;      // characters that Windows-1251 cannot hold
  int lost_records = 0;  // records stored with such characters
  int dropped = 0;       // lines that no field takes, left out
  void add(const ImportResult& r);
  // The closing message: records stored and left out, then, only when
  // there are any, the lines left out, the characters that could not be
  // kept and in how many records, and the files not read.
  std::string summary() const;
};

// The message of a file that could not be read: "Cannot read FILE: REASON;
// the file is skipped.".
std::string not_read_message(const std::string& file, const ImportResult& r);

// Imports `files`; each(file, result) after every file. The closing
// message goes to the message window; the totals are returned.
ImportTotals import_files(Context& ctx, const std::vector<std::string>& files, const importcfg_facts& entities,
                          FnRef<void(const std::string& file, const ImportResult&)> each);
// Logs the error of `r`, if any, to the open log; a file not read gets its
// message in the message window as well.
void log_error(Context& ctx, const std::string& file, const ImportResult& r);

}  // namespace kq::import_report
