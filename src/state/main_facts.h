/*
 * The KQ_TERM line of each kind gives its term name and lists its fields, and main_facts gathers
 * the kinds into one table that code searches and changes by type. A kind without fields carries
 * its information by being present or absent. Readers such as get_exe_dir and chk_mode take the
 * first fact, so code that sets a single value has to remove the old fact before adding the new
 * one, as init_counter does.
 */
#pragma once
// The window and browsing state `main_facts`: the one global table in which
// the program keeps its open windows, its browsing position in the record
// database, its folders and file names, its work mode, scratch texts of the
// import and the reports, and the registry of open B-trees. Not saved.
//
// The kinds, in declaration order. The meaning of each belongs to the
// subsystem that uses it; the accessors of this folder are in registry.h,
// loops.h, strings.h and windows.h.

#include <cstdint>
#include <string>

#include "platform/facts/describe.h"
#include "platform/facts/fact_table.h"
#include "platform/ref.h"
#include "platform/termdb/selectors.h"
#include "state/gui_types.h"

namespace kq::state {

struct cb_flag {
  std::int32_t value{};
  KQ_TERM(cb_flag, "cb_flag", value);
};

struct del_flag {
  KQ_TERM(del_flag, "del_flag");
};

struct end_flag {
  KQ_TERM(end_flag, "end_flag");
};

struct field_flag {
  std::string value;
  KQ_TERM(field_flag, "field_flag", value);
};

struct firstfield_flag {
  KQ_TERM(firstfield_flag, "firstfield_flag");
};

struct header_flag {
  KQ_TERM(header_flag, "header_flag");
};

struct recend_flag {
  KQ_TERM(recend_flag, "recend_flag");
};

struct first_flag {
  KQ_TERM(first_flag, "first_flag");
};

struct firstrec_flag {
  KQ_TERM(firstrec_flag, "firstrec_flag");
};

struct template_flag {
  KQ_TERM(template_flag, "template_flag");
};

// Keeps repeat1 going: after a failed pass the loop looks for a fact whose value equals its own n.
// Nested loops with different numbers therefore do not disturb each other, and removing
// repflag_b(2) ends only loops started with 2.
struct repflag_b {
  std::int32_t value{};
  KQ_TERM(repflag_b, "repflag_b", value);
};

struct repflag {
  std::int32_t a{};
  std::int32_t b{};
  KQ_TERM(repflag, "repflag", a, b);
};

// The window is part of the fact, so the flag can be set for one window and not for another.
struct txt_flag {
  window win;
  KQ_TERM(txt_flag, "txt_flag", win);
};

struct obj_flag {
  window win;
  KQ_TERM(obj_flag, "obj_flag", win);
};

struct comm_flag {
  window win;
  KQ_TERM(comm_flag, "comm_flag", win);
};

struct commdlg_flag {
  window win;
  KQ_TERM(commdlg_flag, "commdlg_flag", win);
};

struct http_win {
  window win;
  KQ_TERM(http_win, "http_win", win);
};

struct obj_n {
  std::int32_t value{};
  KQ_TERM(obj_n, "obj_n", value);
};

struct edwin_type {
  window win;
  std::string kind;
  KQ_TERM(edwin_type, "edwin_type", win, kind);
};

struct edwin_flag {
  std::string value;
  KQ_TERM(edwin_flag, "edwin_flag", value);
};

struct chk_bgcolor_flag {
  KQ_TERM(chk_bgcolor_flag, "chk_bgcolor_flag");
};

struct html_bgcolor {
  std::string value;
  KQ_TERM(html_bgcolor, "html_bgcolor", value);
};

struct keybrowse {
  KQ_TERM(keybrowse, "keybrowse");
};

struct cp {
  std::string value;
  KQ_TERM(cp, "cp", value);
};

// The pair of db and tree is the key. Go through put_bt_sel to register, since it removes facts
// with the same pair first; a plain add could leave an older handle in front, and get_bt_sel would
// return that one.
struct bt_sel {
  kq::db_selector db;
  std::string tree;
  kq::btree_sel sel;
  KQ_TERM(bt_sel, "bt_sel", db, tree, sel);
};

// A missing counter differs from one at zero: get_counter gives 0.0 for both, but upd_counter
// returns false only for the missing one.
struct counter {
  double value{};
  KQ_TERM(counter, "counter", value);
};

struct current_ref {
  kq::Ref ref;
  KQ_TERM(current_ref, "current_ref", ref);
};

struct current_obj_ref {
  kq::Ref ref;
  KQ_TERM(current_obj_ref, "current_obj_ref", ref);
};

struct prev_ref {
  kq::Ref ref;
  KQ_TERM(prev_ref, "prev_ref", ref);
};

struct next_ref {
  kq::Ref ref;
  KQ_TERM(next_ref, "next_ref", ref);
};

struct prev_search_ref {
  kq::Ref ref;
  KQ_TERM(prev_search_ref, "prev_search_ref", ref);
};

struct search_dir {
  std::string value;
  KQ_TERM(search_dir, "search_dir", value);
};

struct has_dict {
  std::string value;
  KQ_TERM(has_dict, "has_dict", value);
};

struct encoded {
  std::string value;
  KQ_TERM(encoded, "encoded", value);
};

// chk_mode compares the text exactly, except that asking for "edit_search" accepts either "edit"
// or "search" here.
struct w_mode {
  std::string value;
  KQ_TERM(w_mode, "w_mode", value);
};

struct work_dir {
  std::string value;
  KQ_TERM(work_dir, "work_dir", value);
};

// Has to end in "/", because add_exe_path joins without a separator: "/opt/app/" with "kq.dba"
// gives "/opt/app/kq.dba", but "/opt/app" would give "/opt/appkq.dba".
struct exe_dir {
  std::string value;
  KQ_TERM(exe_dir, "exe_dir", value);
};

struct tmp_dir {
  std::string value;
  KQ_TERM(tmp_dir, "tmp_dir", value);
};

// The settings and template file names are derived from this value, so changing it moves them too:
// "data/base.dba" leads to "data/base.cfg" and "data/base.tml".
struct db_name {
  std::string value;
  KQ_TERM(db_name, "db_name", value);
};

struct pnthr_name {
  std::string value;
  KQ_TERM(pnthr_name, "pnthr_name", value);
};

struct edit_fname {
  window win;
  std::string name;
  KQ_TERM(edit_fname, "edit_fname", win, name);
};

struct pastefname {
  std::string value;
  KQ_TERM(pastefname, "pastefname", value);
};

struct old_listate {
  std::string text;
  std::int32_t state{};
  KQ_TERM(old_listate, "old_listate", text, state);
};

struct pos1 {
  double x{};
  double y{};
  KQ_TERM(pos1, "pos1", x, y);
};

// This kind and the next two have the same shape but are separate types, so removing all facts of
// one leaves the others alone.
struct tmp_str {
  std::string value;
  KQ_TERM(tmp_str, "tmp_str", value);
};

struct tmp_str1 {
  std::string value;
  KQ_TERM(tmp_str1, "tmp_str1", value);
};

struct tmp_str2 {
  std::string value;
  KQ_TERM(tmp_str2, "tmp_str2", value);
};

struct tmp_conv_str {
  std::string value;
  KQ_TERM(tmp_conv_str, "tmp_conv_str", value);
};

struct cnv_str0 {
  std::string value;
  KQ_TERM(cnv_str0, "cnv_str0", value);
};

struct cnv_str {
  std::string value;
  KQ_TERM(cnv_str, "cnv_str", value);
};

struct pointer {
  std::int32_t value{};
  KQ_TERM(pointer, "pointer", value);
};

struct field_sep {
  std::string value;
  KQ_TERM(field_sep, "field_sep", value);
};

struct headfield {
  std::string a;
  std::string b;
  KQ_TERM(headfield, "headfield", a, b);
};

struct curr_field {
  std::string value;
  KQ_TERM(curr_field, "curr_field", value);
};

struct form {
  std::string a;
  std::string b;
  KQ_TERM(form, "form", a, b);
};

// One fact for each file name; their order in the table is the order given to set_files.
struct f_names {
  std::string value;
  KQ_TERM(f_names, "f_names", value);
};

struct footer1 {
  std::string value;
  KQ_TERM(footer1, "footer1", value);
};

struct prev_cursor {
  window win;
  std::int32_t cursor{};
  KQ_TERM(prev_cursor, "prev_cursor", win, cursor);
};

struct cut_flag {
  KQ_TERM(cut_flag, "cut_flag");
};

struct cnv_html_flag {
  std::string value;
  KQ_TERM(cnv_html_flag, "cnv_html_flag", value);
};

struct parse_mf_pos0 {
  std::uint32_t value{};
  KQ_TERM(parse_mf_pos0, "parse_mf_pos0", value);
};

struct parse_mf_pos00 {
  std::uint32_t value{};
  KQ_TERM(parse_mf_pos00, "parse_mf_pos00", value);
};

struct mf_a {
  std::int32_t n{};
  std::string a;
  std::string b;
  KQ_TERM(mf_a, "mf_a", n, a, b);
};

struct leave_flag {
  std::string value;
  KQ_TERM(leave_flag, "leave_flag", value);
};

// A new kind has to be added to this list as well as declared above, or the table cannot hold it.
struct main_facts : kq::facts::FactTable<
    cb_flag, del_flag, end_flag, field_flag,
    firstfield_flag, header_flag, recend_flag, first_flag,
    firstrec_flag, template_flag, repflag_b, repflag,
    txt_flag, obj_flag, comm_flag, commdlg_flag,
    http_win, obj_n, edwin_type, edwin_flag,
    chk_bgcolor_flag, html_bgcolor, keybrowse, cp,
    bt_sel, counter, current_ref, current_obj_ref,
    prev_ref, next_ref, prev_search_ref, search_dir,
    has_dict, encoded, w_mode, work_dir,
    exe_dir, tmp_dir, db_name, pnthr_name,
    edit_fname, pastefname, old_listate, pos1,
    tmp_str, tmp_str1, tmp_str2, tmp_conv_str,
    cnv_str0, cnv_str, pointer, field_sep,
    headfield, curr_field, form, f_names,
    footer1, prev_cursor, cut_flag, cnv_html_flag,
    parse_mf_pos0, parse_mf_pos00, mf_a, leave_flag> {
  KQ_FACT_TABLE_MEMBERS(main_facts);
};

}  // namespace kq::state

KQ_FACT_TABLE_EXTERN(kq::state::main_facts)
