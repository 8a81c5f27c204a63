#pragma once
// Neighbours: the services of other subsystems that the shell's commands
// call: the record database, the record dialogs, the import and reports,
// and the dialogue's file and peer commands. Every method returns whether
// it succeeded (a failing service makes its menu case fail).
//
// StandInNeighbours is the base of every set (and the tests' fakes): each
// service beeps and fails (those that load a table load nothing), so a menu
// item over it beeps. Providing a service is overriding its one method.

#include <string>

#include "import_report/import.h"
#include "platform/fn_ref.h"
#include "platform/fs/fs.h"
#include "platform/ui/ui.h"

namespace kq {
struct Context;
}

namespace kq::shell {

using ui::winhandle;

class Neighbours {
 public:
  virtual ~Neighbours() = default;
  // Record database.
  virtual bool open_db(Context& ctx) = 0;
  virtual bool new_db(Context& ctx) = 0;
  virtual void close_db(Context& ctx) = 0;
  virtual bool add_db(Context& ctx, winhandle parent) = 0;
  virtual bool templ_match(Context& ctx, winhandle parent) = 0;
  virtual bool set_selection(Context& ctx) = 0;
  virtual bool clear_selection(Context& ctx) = 0;
  virtual bool gen_dics(Context& ctx) = 0;
  // The current record as description text (takes its `value` facts out)
  // and its object text.
  virtual std::string get_descr(Context& ctx) = 0;
  virtual std::string get_txt(Context& ctx) = 0;
  // Record dialogs.
  virtual bool dlg_settimp_Create(Context& ctx, winhandle parent) = 0;
  virtual bool dlg_settrep_Create(Context& ctx, winhandle parent) = 0;
  virtual bool dlg_dbmenu_Create(Context& ctx, winhandle parent) = 0;
  virtual bool show_link(Context& ctx, const std::string& field) = 0;
  // Import and reports.
  virtual void read_imp_cfg(Context& ctx) = 0;
  virtual void read_field_syn(Context& ctx) = 0;
  virtual std::string make_imp_mask(Context& ctx) = 0;
  // Imports the file open in `infil`, logging to `logfil`; what it gave.
  virtual import_report::ImportResult imp_data(Context& ctx, const std::string& file, fs::TextFile& infil,
                                               fs::TextFile& logfil) = 0;
  // `editor` opens an editor window with a text (the written report when
  // "Show in editor" is set).
  using EditorFn = FnRef<bool(winhandle parent, const std::string& text)>;
  virtual bool rep_gen(Context& ctx, winhandle parent, int mode, EditorFn editor) = 0;
  // Dialogue: misc(1, 2, 4, 5, 6), process(3, 4, 6, 7), the peer.
  virtual bool misc(Context& ctx, int n) = 0;
  virtual bool process(Context& ctx, int n) = 0;
  virtual bool dlg_connect_Create(Context& ctx, winhandle parent) = 0;
  virtual bool inetmsg_close(Context& ctx) = 0;
};

// Owners of the real services: the record database (open_db ... get_txt),
// the record dialogs (dlg_*), the import and reports (read_*,
// make_imp_mask, imp_data, rep_gen), the dialogue's misc/process commands
// and its peer (misc, process, dlg_connect_Create, inetmsg_close).
class StandInNeighbours : public Neighbours {
 public:
  bool open_db(Context& ctx) override { return beeps(ctx); }
  bool new_db(Context& ctx) override { return beeps(ctx); }
  void close_db(Context&) override {}
  bool add_db(Context& ctx, winhandle) override { return beeps(ctx); }
  bool templ_match(Context& ctx, winhandle) override { return beeps(ctx); }
  bool set_selection(Context& ctx) override { return beeps(ctx); }
  bool clear_selection(Context& ctx) override { return beeps(ctx); }
  bool gen_dics(Context& ctx) override { return beeps(ctx); }
  std::string get_descr(Context&) override { return {}; }
  std::string get_txt(Context&) override { return {}; }
  bool dlg_settimp_Create(Context& ctx, winhandle) override { return beeps(ctx); }
  bool dlg_settrep_Create(Context& ctx, winhandle) override { return beeps(ctx); }
  bool dlg_dbmenu_Create(Context& ctx, winhandle) override { return beeps(ctx); }
  bool show_link(Context& ctx, const std::string&) override { return beeps(ctx); }
  void read_imp_cfg(Context&) override {}
  void read_field_syn(Context& ctx) override;  // the thesaurus as a fact file
  std::string make_imp_mask(Context&) override { return "*.txt"; }
  import_report::ImportResult imp_data(Context&, const std::string&, fs::TextFile&, fs::TextFile&) override {
    return {};
  }
  bool rep_gen(Context& ctx, winhandle, int, EditorFn) override { return beeps(ctx); }
  bool misc(Context& ctx, int) override { return beeps(ctx); }
  bool process(Context& ctx, int) override { return beeps(ctx); }
  bool dlg_connect_Create(Context& ctx, winhandle) override { return beeps(ctx); }
  bool inetmsg_close(Context& ctx) override { return beeps(ctx); }

 protected:
  static bool beeps(Context& ctx);
};

// The core's services: the record database and its dialogs, the import and
// reports (import_services.cpp), the dialogue's file and peer commands. The
// settings and Connect dialogs are the Qt side's (QtNeighbours); headless
// they beep.
class CoreNeighbours : public StandInNeighbours {
 public:
  bool open_db(Context& ctx) override;
  bool new_db(Context& ctx) override;
  void close_db(Context& ctx) override;
  // The Add record command and the start of a template search; false when
  // the dialog cannot be opened (no record dialogs installed).
  bool add_db(Context& ctx, winhandle parent) override;
  bool templ_match(Context& ctx, winhandle parent) override;
  // The modal picker of the record dialogs (Records::windows).
  bool dlg_dbmenu_Create(Context& ctx, winhandle parent) override;
  bool set_selection(Context& ctx) override;
  bool clear_selection(Context& ctx) override;
  bool gen_dics(Context& ctx) override;
  std::string get_descr(Context& ctx) override;
  std::string get_txt(Context& ctx) override;
  // The record a field links to, in the box "Note" (records/display.h).
  bool show_link(Context& ctx, const std::string& field) override;
  bool misc(Context& ctx, int n) override;
  bool process(Context& ctx, int n) override;
  bool inetmsg_close(Context& ctx) override;
  // "import.cfg", the thesaurus, the file mask; one file's import (an error
  // is written to the log as "FILE(LINE): REASON").
  void read_imp_cfg(Context& ctx) override;
  void read_field_syn(Context& ctx) override;
  std::string make_imp_mask(Context& ctx) override;
  import_report::ImportResult imp_data(Context& ctx, const std::string& file, fs::TextFile& infil,
                                       fs::TextFile& logfil) override;
  // The Report menu's items: the file ("Report", "*.txt", types "*.txt" and
  // "*.doc"), then the report, shown in an editor window when the setting
  // asks for it; a beep and false on Cancel.
  bool rep_gen(Context& ctx, winhandle parent, int mode, EditorFn editor) override;

 private:
  import_report::importcfg_facts entities_;
};

}  // namespace kq::shell
