#pragma once
// The text and HTML import: one file's bytes into records of the open
// record database under the import rules of `dbcfg_facts`.
//
// Input: bytes. A UTF-8 file (a BOM, or only well-formed multi-byte
// sequences) is read as Windows-1251, a character without a Windows-1251
// form becoming "?" (counted). Lines end at LF; a CR before it is dropped.
// A file ends, with an ImportResult naming the physical line and keeping the
// records stored before it, on: a missing file, NUL or other control bytes
// ("binary data"), UTF-16/32 ("UTF-16 text; save the file as 8-bit text"), a
// line over 1 MiB ("line too long"), an HTML tag or HEAD open at the end
// ("unterminated tag from line N", the record gathered so far stored as at
// the end of the file), a date piece out of range, the answer Break.
// Every record is stored with the type "text" through add_rec, which
// commits it.
//
// REQUIRES: `bib` open (records/file.h), ctx.ui set unless Non stop.

#include <string>
#include <string_view>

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
  int replaced = 0;      // UTF-8 characters written as "?"
  int line = 0;          // the physical line of the error
  std::string error;     // empty when the file ended normally
};

inline constexpr std::size_t kMaxLine = 1u << 20;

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

// UTF-8 to Windows-1251; `replaced` counts the "?" written.
std::string utf8_to_cp1251(std::string_view in, int& replaced);

}  // namespace kq::import_report
