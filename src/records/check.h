#pragma once
// The consistency check of an open record database (kqtool records check):
// every record decodes; every dictionary key holds the placeholder or leads
// to a run of "refnums"; every run entry names a live record and every run
// belongs to a key; "selection", "sorting" and "ordnums" describe the same
// marks of live records. One line per fault, in that order; none when the
// database is sound.
// REQUIRES: `bib` open.

#include <string>
#include <vector>

namespace kq {
struct Context;
}

namespace kq::records {

std::vector<std::string> check_db(Context& ctx);

}  // namespace kq::records
