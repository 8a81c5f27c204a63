#pragma once
// Reports of the marked records (the "sorting" tree, ascending) and the
// ASCII export. Texts are built with line feeds; a text file turns each into
// CR LF.
//
// Modes: 1 export layout; 2 fields and text; 3 fields; 4 table; 5 numbered
// bibliographic references. The table has one column per report field
// (`repfield` order) under the heading row, columns separated by the first
// `field_sep` or ",", every cell in double quotes with inner quotes doubled.
// Year, month and day have no columns of their own: they form the date
// column (the report field "date"), "1998  5 17" (the year in four places,
// month and day after a blank in two), after any value of "date" itself;
// the record's year, month and day, whether repfield lines name them or not.
// Without report fields the table has no heading row and one empty row per
// record.
// A reference line writes "" for a missing field. An export "#source:" entry
// is always closed; a value line that begins with the start mark ("#"
// without one) is written indented by one blank.
//
// REQUIRES: `bib` open.
#include <optional>
#include <string>
#include <string_view>

#include "platform/fn_ref.h"
#include "platform/ref.h"

namespace kq {
struct Context;
}
namespace kq::state {
struct State;
}

namespace kq::import_report {

// Sets the work mode "report" and writes every marked record in `mode`,
// the records read one at a time (records::StreamingWalk); the second form
// hands the text to `sink` in pieces as it is written.
std::string rep_g(Context& ctx, int mode);
void rep_g(Context& ctx, int mode, FnRef<void(std::string_view)> sink);
// The current record in the export layout under its reference `ref`, in the
// current work mode ("export": every value, converted; "report": the report
// fields with their options).
std::string export_rec(Context& ctx, Ref ref);
// The general real format of the record numbers (six significant digits).
std::string real_text(double n);

// The current record's values as captioned text (Windows-1251 captions);
// empty values and fields without a caption are left out.
std::string fields_text(const state::State& s);
// The text of the written report at `path` when "Show in editor" is set and
// the file exists.
std::optional<std::string> rep_show_text(const state::State& s, const std::string& path);

inline constexpr std::string_view kNoMarkedRecord = "No record is marked: the report is empty.";
// Why a report of the open database holds no field values: no record is
// marked (kNoMarkedRecord), or no report field is set (naming the settings
// file); nullopt when neither holds.
std::optional<std::string> report_gap(Context& ctx);

// The report fields that the table (mode 4) writes nowhere, named for the
// message window: "year", "month" and "day" without a report field "date",
// whose column they fill; nullopt when it writes every one.
std::optional<std::string> table_gap(const state::State& s);

// rep_g into `path` (emptied, CR LF): opens and closes the database; the
// database is closed and the file closed on every way out. When report_gap
// gives a reason, it goes to the message window on a line of its own, and
// so does table_gap's for the table.
void write_report(Context& ctx, int mode, const std::string& path);

}  // namespace kq::import_report
