#pragma once
// The duplicate check before a record is stored, and the import log.
//
// Settings: imp_chk_double_flag ("Check doubles"), imp_out_log_flag
// ("Output LOG"), imp_nonstop_flag ("Non stop"), the first ident(Field).
// The record's value of that field (the first value whose lower-cased field
// name is the lower-cased ident, "" when none) is looked up in the field's
// dictionary tree, named by the lower-cased field name, with the key made as
// the dictionary makes it (dic_key): a duplicate is found whatever case the
// ident setting, the record's field name or a case-folded dictionary uses.
// The dictionary is first made whole from the stored records
// (complete_dic, dics.h), so a record stored before the has_dic line is
// found as well; the database records that it is whole, so that walk is
// made once, not at every opening.
// Log lines, per duplicate: "This %s already exists: %s" (field as the
// setting spells it, the value cut to 200), then "Skip.", "Add." or
// "Break.".
// The answer Break raises Abandon (records_state.h) after its log line.
// REQUIRES: `bib` open; ctx.ui set when Non stop is off.

#include <optional>
#include <string>
#include <string_view>

namespace kq {
struct Context;
}
namespace kq::state {
struct State;
}

namespace kq::records {

inline constexpr std::string_view kLogFile = "kq.log";

// True when the current record may be stored.
bool chk_double(Context& ctx);
// With "Check doubles" on, what the settings file lacks for the check to
// find a duplicate (an ident setting, a has_dic setting for its field in
// lower case), as a message naming the file; nullopt when nothing is
// lacking or the check is off.
std::optional<std::string> chk_double_gap(const state::State& s);
bool chk_double_val(Context& ctx, std::string_view field, std::string_view value);
// 0 under Non stop; else the question box "Doubles" with "Skip", "Add" and
// "Break" (closing it is Break, 2).
int ask_double(Context& ctx, std::string_view message);
// 0: logs "Skip.", true; 1: logs "Add.", false; otherwise logs "Break."
// and raises Abandon.
bool chk_double_ans(Context& ctx, int answer);
// Writes `line` and a line break to the open log when Output LOG is on.
void out_log(Context& ctx, std::string_view line);

// Opens the log at `path` for writing, emptied; closes it.
void open_log(Context& ctx, const std::string& path);
void close_log(Context& ctx);

}  // namespace kq::records
