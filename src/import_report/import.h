#pragma once
// The text and HTML import: one file's bytes into records of the open
// record database under the import rules of `dbcfg_facts`.
//
// Input: bytes. A UTF-8 file (a BOM, or only well-formed multi-byte
// sequences) is read as Windows-1251 line by line, a character without a
// Windows-1251 form becoming "?": each stored record that holds one is
// counted, and named in the log while Output LOG is on ("FILE: record N
// (line L), FIELD: "ORIGINAL"", one line per value or text line, the
// original in UTF-8). LF, CR LF and a lone CR each end a line.
// A file that cannot be read at all (missing, a folder, no right) stores
// nothing and sets `not_read`.
// A file ends, with an ImportResult naming the physical line and keeping the
// records stored before it, on: NUL or other control bytes
// ("binary data"), UTF-16/32 ("UTF-16 text; save the file as 8-bit text"), a
// line over 1 MiB ("line too long"), an HTML tag or HEAD open at the end
// ("unterminated tag from line N", the record gathered so far stored as at
// the end of the file), a date piece out of range, the answer Break.
// Every record is stored with the type "text" through add_rec. Records are
// committed in batches, every kBatchRecords records or kBatchMs of work and
// at the end of the file; while Output LOG is on, each commit writes "FILE:
// N records stored, M doubles left out, line L read." (the doubles only when
// there are some, the words of the closing message) to the open log, so
// that after a kill the log says how far the import came (the records of
// the last batch may be lost with it; with the duplicate check on,
// importing the file again adds only those), and its last line for the
// file gives the file's counts.
//
// Line analysis beyond the plain rules: under "Value on the same line" a
// blank line (blanks and tabs only) ends the current field, keeping its
// value, and each further plain line is joined to the field's value with
// one blank (the text keeps its empty lines); a multiline field whose value
// is empty takes its next line without a separator; an empty "source"
// value written on the field-name line gives way to the "bib source" split
// of the next line; one empty line at the end of a record's text (the line
// that separates records, as the ASCII export writes it) is not kept.
// A line that no rule takes is never lost without a word: under "Value on
// the same line" it goes to the record's text; otherwise it is left out,
// counted in `dropped` and named in the open log ("FILE(L): left out, no
// field: "TEXT"", a UTF-8 file's line in UTF-8). Blank lines so left out
// separate and are not counted.
//
// REQUIRES: `bib` open (records/file.h), ctx.ui set unless Non stop.

#include <string>
#include <string_view>
#include <vector>
#include <cstdint>

#include "platform/facts/describe.h"
#include "platform/facts/fact_table.h"

namespace kq {
struct Context;
}
namespace kq::state {
struct State;
struct dbcfg_facts;
struct fieldsyn_facts;
}  // namespace kq::state

namespace kq::import_report {

// The HTML entity table "import.cfg".
struct html_symb {
  std::string entity, replacement;
  KQ_TERM(html_symb, "html_symb", entity, replacement);
};
struct importcfg_facts : facts::FactTable<html_symb> {};

struct ImportResult {
  int stored = 0;
  int skipped = 0;       // left out by the duplicate check
  int replaced = 0;      // characters written as "?" in the records stored
  int lost_records = 0;  // records stored with such characters
  int dropped = 0;       // lines that no field takes, left out by the rules
  int line = 0;          // the physical line of the error
  bool not_read = false; // the file could not be read (missing, a folder)
  std::string error;     // empty when the file ended normally
};

inline constexpr std::size_t kMaxLine = 1u << 20;
inline constexpr int kBatchRecords = 1000;
inline constexpr std::int64_t kBatchMs = 200;

// Imports the file at `path`. Never throws for bad input or rules.
ImportResult imp_data(Context& ctx, const std::string& path, const importcfg_facts& entities);

// The thesaurus: NameInFile -> FieldName, and FieldName -> NameInFile; the
// first entry counts, a name without one maps to itself.
std::string get_field_syn(const state::fieldsyn_facts& t, std::string_view name);
std::string get_field_name(const state::fieldsyn_facts& t, std::string_view field);
// Loads the chosen thesaurus (`pnthr_name`) or "f_syn.thr" in the program
// folder when it exists.
void read_field_syn(state::State& s);
// Loads "import.cfg" at `path` when it exists.
void read_imp_cfg(importcfg_facts& t, const std::string& path);
// "*.htm" when the input format is "html", else "*.txt".
std::string make_imp_mask(const state::dbcfg_facts& cfg);

// Value conversions: conv_date for a field with conversion(Field, "date").
// Raise kq::RunError for a piece outside the padded text or a bad format.
std::string conv_value(const state::dbcfg_facts& cfg, std::string_view field, std::string value);
std::string conv_date(const state::dbcfg_facts& cfg, std::string text);
// Fills the three texts into `format`: "%" or "%s" with an optional "-",
// width and ".precision"; "%%" is a percent sign. Any other conversion, or
// a count of placeholders other than three, raises kq::RunError.
std::string format3(std::string_view format, const std::string (&args)[3]);

// One character that Windows-1251 cannot hold: its place in the converted
// text and its UTF-8 bytes.
struct LostChar {
  std::size_t at;
  std::string utf8;
};
// UTF-8 to Windows-1251; `replaced` counts the "?" written (characters, not
// bytes), `lost` (when given) gets each of them.
std::string utf8_to_cp1251(std::string_view in, int& replaced, std::vector<LostChar>* lost = nullptr);
// Windows-1251 to UTF-8 (the unassigned byte 0x98 becoming U+FFFD).
std::string cp1251_to_utf8(std::string_view in);
// The bytes of an input as the import reads them: UTF-8 (a BOM, or only
// well-formed multi-byte sequences) converted to Windows-1251, other bytes
// as they are. False, with `error`, for UTF-16 or UTF-32.
bool input_text(std::string& bytes, int& replaced, std::string& error);

}  // namespace kq::import_report
