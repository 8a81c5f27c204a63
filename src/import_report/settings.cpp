/*
 * Carries the import and report settings between the stored facts and the values of their dialogs.
 * The get functions fill a struct from the first stored copies; the update functions reload the
 * settings, lay the dialog's values over them and save, in that order, since a later reload could
 * undo the changes. The unset flags take the difference between a missing fact and an empty one
 * through the dialog and back.
 */
#include "import_report/settings.h"

#include "state/settings.h"
#include "state/state.h"

#include <tuple>

namespace kq::import_report {

namespace {
template <class Fact>
std::string first_or(const state::dbcfg_facts& cfg, const char* def) {
  auto f = cfg.first<Fact>();
  return f ? f->value : def;
}
// Removing the old copies first makes the new text the one that first_or finds. An empty text is
// still stored as a fact, so `has` then reports the setting as present.
template <class Fact>
void put_text(state::dbcfg_facts& cfg, const std::string& v) {
  cfg.remove_all<Fact>();
  cfg.add(Fact{v});
}
}  // namespace

std::string get_imp_fldnst_val(const state::dbcfg_facts& cfg) { return first_or<state::imp_fldnst_val>(cfg, "#"); }
std::string get_imp_fldnstn_val(const state::dbcfg_facts& cfg) { return first_or<state::imp_fldnstn_val>(cfg, ""); }
void put_imp_fldnst_val(state::dbcfg_facts& cfg, const std::string& m) { put_text<state::imp_fldnst_val>(cfg, m); }
void put_imp_fldnstn_val(state::dbcfg_facts& cfg, const std::string& m) { put_text<state::imp_fldnstn_val>(cfg, m); }
std::string get_rep_fldnamsep_val(const state::dbcfg_facts& cfg) {
  return first_or<state::rep_fldnamsep_val>(cfg, ": ");
}
std::string get_rep_recsep_val(const state::dbcfg_facts& cfg) { return first_or<state::rep_recsep_val>(cfg, ""); }
std::pair<std::string, std::string> get_rep_rechead_val(const state::dbcfg_facts& cfg) {
  auto f = cfg.first<state::rep_rechead_val>();
  return f ? std::pair{f->a1, f->a2} : std::pair<std::string, std::string>{"*** Record ", " ***"};
}
void put_rep_fldnamsep_val(state::dbcfg_facts& cfg, const std::string& s) { put_text<state::rep_fldnamsep_val>(cfg, s); }
void put_rep_recsep_val(state::dbcfg_facts& cfg, const std::string& s) { put_text<state::rep_recsep_val>(cfg, s); }
void put_rep_rechead_val(state::dbcfg_facts& cfg, const std::string& p, const std::string& x) {
  cfg.remove_all<state::rep_rechead_val>();
  cfg.add(state::rep_rechead_val{p, x});
}

SettImp get_settimp(const state::dbcfg_facts& cfg) {
  SettImp v;
  v.chk_double = get_switch<state::imp_chk_double_flag>(cfg);
  v.out_log = get_switch<state::imp_out_log_flag>(cfg);
  v.nonstop = get_switch<state::imp_nonstop_flag>(cfg);
  v.fldnst_unset = !cfg.has<state::imp_fldnst_val>();
  // get_imp_fldnst_val would answer "#" for a missing mark; the box would then show it, and saving
  // would store a mark that was not set.
  v.fldnst = v.fldnst_unset ? "" : get_imp_fldnst_val(cfg);
  v.fldnstn = get_imp_fldnstn_val(cfg);
  v.sepflds = get_switch<state::imp_sepflds_flag>(cfg);
  v.vsl = get_switch<state::imp_vsl_flag>(cfg);
  v.emplin = get_switch<state::imp_emplin_flag>(cfg);
  v.sepfilrec = get_switch<state::imp_sepfilrec_flag>(cfg);
  v.addtxtsep = get_switch<state::imp_addtxtsep_flag>(cfg);
  return v;
}

void settimp_update(state::State& s, const SettImp& v) {
  state::refresh_cfg(s);  // the lines the dialog does not set stay as the file has them
  auto& cfg = s.dbcfg;
  // The bool converts to 0 or 1, the two values put_switch accepts, so its result needs no check.
  put_switch<state::imp_chk_double_flag>(cfg, v.chk_double);
  put_switch<state::imp_out_log_flag>(cfg, v.out_log);
  put_switch<state::imp_nonstop_flag>(cfg, v.nonstop);
  // Only a mark that was unset and left empty is passed over. Typing "#" into the unset box stores
  // "#"; clearing a mark that was set stores an empty one.
  if (!v.fldnst_unset || !v.fldnst.empty()) put_imp_fldnst_val(cfg, v.fldnst);
  put_imp_fldnstn_val(cfg, v.fldnstn);
  put_switch<state::imp_sepflds_flag>(cfg, v.sepflds);
  put_switch<state::imp_vsl_flag>(cfg, v.vsl);
  put_switch<state::imp_emplin_flag>(cfg, v.emplin);
  put_switch<state::imp_sepfilrec_flag>(cfg, v.sepfilrec);
  put_switch<state::imp_addtxtsep_flag>(cfg, v.addtxtsep);
  state::save_cfg(s);
}

SettRep get_settrep(const state::dbcfg_facts& cfg) {
  SettRep v;
  v.fldnamsep = get_rep_fldnamsep_val(cfg);
  v.recsep = get_rep_recsep_val(cfg);
  v.head_unset = !cfg.has<state::rep_rechead_val>();
  if (v.head_unset)
    v.head_prefix = v.head_suffix = "";
  else
    std::tie(v.head_prefix, v.head_suffix) = get_rep_rechead_val(cfg);
  v.show_in_editor = get_switch<state::rep_showined_flag>(cfg);
  return v;
}

void settrep_update(state::State& s, const SettRep& v) {
  state::refresh_cfg(s);  // the lines the dialog does not set stay as the file has them
  auto& cfg = s.dbcfg;
  // Both separators are stored even when they equal the defaults, so after a save they are present
  // as facts.
  put_rep_fldnamsep_val(cfg, v.fldnamsep);
  put_rep_recsep_val(cfg, v.recsep);
  // One filled box is enough to store a head: the prefix "No. " with an empty suffix makes kind12
  // write "No. 2" before the second record. With both left empty and none stored before, the
  // reports go on without a head.
  if (!v.head_unset || !v.head_prefix.empty() || !v.head_suffix.empty())
    put_rep_rechead_val(cfg, v.head_prefix, v.head_suffix);
  put_switch<state::rep_showined_flag>(cfg, v.show_in_editor);
  state::save_cfg(s);
}

}  // namespace kq::import_report
