#pragma once
// The getters and putters of the import and report settings dialogs. A
// getter gives the first stored copy or the dialog's default; a switch's
// putter given 1 keeps one copy, given 0 removes every copy, and refuses any
// other value; a text putter keeps one copy with the text as given.
// settimp_update and settrep_update store a dialog's values and save the
// settings file (save_cfg).
#include <string>
#include <utility>

#include "state/dbcfg_facts.h"

namespace kq::state {
struct State;
}

namespace kq::import_report {

template <class Switch>
int get_switch(const state::dbcfg_facts& cfg) {
  return cfg.has<Switch>() ? 1 : 0;
}
template <class Switch>
bool put_switch(state::dbcfg_facts& cfg, int on) {
  if (on != 0 && on != 1) return false;
  cfg.remove_all<Switch>();
  if (on == 1) cfg.add(Switch{});
  return true;
}

std::string get_imp_fldnst_val(const state::dbcfg_facts& cfg);   // "#"
std::string get_imp_fldnstn_val(const state::dbcfg_facts& cfg);  // ""
void put_imp_fldnst_val(state::dbcfg_facts& cfg, const std::string& mark);
void put_imp_fldnstn_val(state::dbcfg_facts& cfg, const std::string& mark);
std::string get_rep_fldnamsep_val(const state::dbcfg_facts& cfg);  // ": "
std::string get_rep_recsep_val(const state::dbcfg_facts& cfg);     // ""
// The record head's prefix and suffix: "*** Record " and " ***".
std::pair<std::string, std::string> get_rep_rechead_val(const state::dbcfg_facts& cfg);
void put_rep_fldnamsep_val(state::dbcfg_facts& cfg, const std::string& sep);
void put_rep_recsep_val(state::dbcfg_facts& cfg, const std::string& sep);
void put_rep_rechead_val(state::dbcfg_facts& cfg, const std::string& prefix, const std::string& suffix);

// The values of "SettImp", in the order of its rows. The dialog shows the
// settings in force: with no start mark stored (no line starts a field
// name by its first character) the box is empty and `fldnst_unset` holds;
// left empty, it stays unset.
struct SettImp {
  bool chk_double = false, out_log = false, nonstop = false;
  std::string fldnst = "#", fldnstn;
  bool sepflds = false, vsl = false, emplin = false, sepfilrec = false, addtxtsep = false;
  bool fldnst_unset = false;
};
SettImp get_settimp(const state::dbcfg_facts& cfg);
void settimp_update(state::State& s, const SettImp& v);

// The values of "SettRep". With no record head stored the reports write
// none: both boxes are empty and `head_unset` holds; left empty, no head is
// stored.
struct SettRep {
  std::string fldnamsep = ": ", recsep, head_prefix = "*** Record ", head_suffix = " ***";
  bool show_in_editor = false;
  bool head_unset = false;
};
SettRep get_settrep(const state::dbcfg_facts& cfg);
void settrep_update(state::State& s, const SettRep& v);

}  // namespace kq::import_report
