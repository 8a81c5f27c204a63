/*
 * Declares the kinds of setting one record database can hold and gathers them into a single table.
 * Each kind is a small data struct whose KQ_TERM line hands over the term's name and its fields in
 * order. dbcfg_facts takes the kinds as template arguments, so a new kind needs both its struct
 * and an entry in that list. The table's functions are compiled once, in fact_files_dbcfg.cpp and
 * fact_tables.cpp.
 */
#pragma once
// The per-database settings `dbcfg_facts` of the current record database:
// import rules and switches, report fields and options, conversions,
// dictionary options and links. Saved in the database's ".cfg" file in this
// declaration order (settings.h). Their meaning belongs to the import, the
// reports and the record database; this folder reads only `listsep`, `prop_type`
// and `inftype_objtype`.

#include <cstdint>
#include <string>

#include "platform/facts/describe.h"
#include "platform/facts/fact_table.h"

namespace kq::state {

struct repfield {
  std::string value;
  // The quoted name is a literal apart from the type's name: renaming the struct alone leaves the
  // term's name as it was.
  KQ_TERM(repfield, "repfield", value);
};

struct repfld1 {
  std::string a1;
  std::string a2;
  KQ_TERM(repfld1, "repfld1", a1, a2);
};

struct repfld2 {
  std::string a1;
  std::string a2;
  std::string a3;
  KQ_TERM(repfld2, "repfld2", a1, a2, a3);
};

struct impfield {
  std::string value;
  KQ_TERM(impfield, "impfield", value);
};

// Same layout as impfield, yet a type of its own: the table's list tells kinds apart by type,
// which an alias could not do.
struct skipfield {
  std::string value;
  KQ_TERM(skipfield, "skipfield", value);
};

struct cutfield {
  std::string value;
  KQ_TERM(cutfield, "cutfield", value);
};

// The number comes first, the string second. The braces start n at 0; without them a default-made
// fact would hold an indeterminate number.
struct multifield {
  std::int32_t n{};
  std::string field;
  KQ_TERM(multifield, "multifield", n, field);
};

struct mf {
  std::int32_t a1{};
  std::string a2;
  std::string a3;
  KQ_TERM(mf, "mf", a1, a2, a3);
};

struct prop_type {
  std::string field;
  std::string kind;
  KQ_TERM(prop_type, "prop_type", field, kind);
};

struct comparison {
  std::string a1;
  std::string a2;
  std::string a3;
  KQ_TERM(comparison, "comparison", a1, a2, a3);
};

struct conversion {
  std::string a1;
  std::string a2;
  KQ_TERM(conversion, "conversion", a1, a2);
};

// Seven unsigned numbers, then one string. A negative number does not survive here: -1 stored in
// a1 becomes 4294967295.
struct conv_date_par {
  std::uint32_t a1{};
  std::uint32_t a2{};
  std::uint32_t a3{};
  std::uint32_t a4{};
  std::uint32_t a5{};
  std::uint32_t a6{};
  std::uint32_t a7{};
  std::string a8;
  KQ_TERM(conv_date_par, "conv_date_par", a1, a2, a3, a4, a5, a6, a7, a8);
};

struct has_dic {
  std::string value;
  KQ_TERM(has_dic, "has_dic", value);
};

struct dic_case {
  std::string a1;
  std::string a2;
  KQ_TERM(dic_case, "dic_case", a1, a2);
};

struct ident {
  std::string value;
  KQ_TERM(ident, "ident", value);
};

struct inftype_objtype {
  std::string inftype;
  std::string objtype;
  KQ_TERM(inftype_objtype, "inftype_objtype", inftype, objtype);
};

// A kind without fields carries nothing but its presence, so there is no stored "false": off can
// only be told by the fact's absence. The other kinds without fields work alike.
struct imp_chk_double_flag {
  KQ_TERM(imp_chk_double_flag, "imp_chk_double_flag");
};

struct imp_out_log_flag {
  KQ_TERM(imp_out_log_flag, "imp_out_log_flag");
};

struct imp_nonstop_flag {
  KQ_TERM(imp_nonstop_flag, "imp_nonstop_flag");
};

struct imp_sepflds_flag {
  KQ_TERM(imp_sepflds_flag, "imp_sepflds_flag");
};

struct imp_vsl_flag {
  KQ_TERM(imp_vsl_flag, "imp_vsl_flag");
};

struct imp_emplin_flag {
  KQ_TERM(imp_emplin_flag, "imp_emplin_flag");
};

struct imp_sepfilrec_flag {
  KQ_TERM(imp_sepfilrec_flag, "imp_sepfilrec_flag");
};

struct imp_addtxtsep_flag {
  KQ_TERM(imp_addtxtsep_flag, "imp_addtxtsep_flag");
};

struct imp_addtotxt {
  std::string value;
  KQ_TERM(imp_addtotxt, "imp_addtotxt", value);
};

struct imp_fldnst_val {
  std::string value;
  KQ_TERM(imp_fldnst_val, "imp_fldnst_val", value);
};

struct imp_fldnstn_val {
  std::string value;
  KQ_TERM(imp_fldnstn_val, "imp_fldnstn_val", value);
};

struct rep_fldnamsep_val {
  std::string value;
  KQ_TERM(rep_fldnamsep_val, "rep_fldnamsep_val", value);
};

struct rep_rechead_val {
  std::string a1;
  std::string a2;
  KQ_TERM(rep_rechead_val, "rep_rechead_val", a1, a2);
};

struct rep_recsep_val {
  std::string value;
  KQ_TERM(rep_recsep_val, "rep_recsep_val", value);
};

struct rep_showined_flag {
  KQ_TERM(rep_showined_flag, "rep_showined_flag");
};

// A fact holding 0 and no fact at all are two different states, though a default-made db_format
// also holds 0.
struct db_format {
  std::int32_t value{};
  KQ_TERM(db_format, "db_format", value);
};

struct skiplines {
  std::int32_t value{};
  KQ_TERM(skiplines, "skiplines", value);
};

struct header {
  std::string value;
  KQ_TERM(header, "header", value);
};

struct header_type {
  std::string a1;
  std::string a2;
  KQ_TERM(header_type, "header_type", a1, a2);
};

struct header_action {
  std::string a1;
  std::string a2;
  KQ_TERM(header_action, "header_action", a1, a2);
};

// Unlike header_type and header_action, the second field is a number.
struct header_cut {
  std::string a1;
  std::int32_t a2{};
  KQ_TERM(header_cut, "header_cut", a1, a2);
};

struct footer {
  std::string value;
  KQ_TERM(footer, "footer", value);
};

// A string rather than a char, so a separator may be longer than one character, such as a comma
// and a space.
struct listsep {
  std::string sep;
  KQ_TERM(listsep, "listsep", sep);
};

struct addfield {
  std::string a1;
  std::string a2;
  KQ_TERM(addfield, "addfield", a1, a2);
};

struct inp_format {
  std::string value;
  KQ_TERM(inp_format, "inp_format", value);
};

struct reject_color {
  std::string value;
  KQ_TERM(reject_color, "reject_color", value);
};

struct html_skip_empty_lines {
  KQ_TERM(html_skip_empty_lines, "html_skip_empty_lines");
};

struct html_skip_spaces {
  KQ_TERM(html_skip_spaces, "html_skip_spaces");
};

struct exp_conv {
  std::string value;
  KQ_TERM(exp_conv, "exp_conv", value);
};

// Begins like mf (number, string, string) and adds a fourth field, but the two are unrelated
// types.
struct mf_action {
  std::int32_t a1{};
  std::string a2;
  std::string a3;
  std::string a4;
  KQ_TERM(mf_action, "mf_action", a1, a2, a3, a4);
};

// Four strings in a row: swapped arguments still compile, so the field order has to be watched by
// hand.
struct link {
  std::string a1;
  std::string a2;
  std::string a3;
  std::string a4;
  KQ_TERM(link, "link", a1, a2, a3, a4);
};

// The table sees the order of this list, not that of the structs above. The two agree now; a new
// kind belongs at the same position in both.
struct dbcfg_facts : kq::facts::FactTable<
    repfield, repfld1, repfld2, impfield,
    skipfield, cutfield, multifield, mf,
    prop_type, comparison, conversion, conv_date_par,
    has_dic, dic_case, ident, inftype_objtype,
    imp_chk_double_flag, imp_out_log_flag, imp_nonstop_flag, imp_sepflds_flag,
    imp_vsl_flag, imp_emplin_flag, imp_sepfilrec_flag, imp_addtxtsep_flag,
    imp_addtotxt, imp_fldnst_val, imp_fldnstn_val, rep_fldnamsep_val,
    rep_rechead_val, rep_recsep_val, rep_showined_flag, db_format,
    skiplines, header, header_type, header_action,
    header_cut, footer, listsep, addfield,
    inp_format, reject_color, html_skip_empty_lines, html_skip_spaces,
    exp_conv, mf_action, link> {
  // The matching definitions come from KQ_FACT_TABLE_DEFINE_MEMBERS in fact_tables.cpp.
  KQ_FACT_TABLE_MEMBERS(dbcfg_facts);
};

}  // namespace kq::state

// Stands outside the namespace and so names the table in full; its counterpart is the
// KQ_FACT_TABLE_DEFINE line in fact_files_dbcfg.cpp.
KQ_FACT_TABLE_EXTERN(kq::state::dbcfg_facts)
