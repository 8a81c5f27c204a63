#pragma once
// The record dialogs of the desktop program over the record database's
// dialog logic (records/record_dialogs.h, browse_dialog.h, picker.h):
// modeless "Add", "Template" and "Browse" beside the record windows, and the
// modal "Dictionary". The widgets only show what the models hold and pass
// the user's events in. Controls carry their ids as object names ("10048"
// the Type edit, "10049" the check box, "1" OK, ...).
//
// The Dictionary button takes no focus, so a field chosen in the
// record-text window (`curr_field`) survives the click on it. A run-time
// error raised while an event is handled goes to the reporter (the shell's
// error box) and the dialog stays as that step left it.
//
// QtRecordDialogs is installed as Records::windows; the record windows
// themselves come from Records::host (the shell's).
// REQUIRES: ctx and ui outlive the dialogs.

#include <functional>

#include "platform/qt/qt_ui.h"
#include "platform/text/run_error.h"
#include "records/records_state.h"

class QWidget;

namespace kq {
struct Context;
}

namespace kq::record_ui {

class QtRecordDialogs final : public records::RecordWindows {
 public:
  QtRecordDialogs(Context& ctx, ui::QtUi& ui) : ctx_(ctx), ui_(ui) {}
  bool dlg_add_Create(ui::winhandle parent) override;
  bool dlg_template_Create(ui::winhandle parent) override;
  bool dlg_browse_Create(ui::winhandle parent) override;
  bool dlg_dbmenu_Create(ui::winhandle parent) override;
  void set_reporter(std::function<void(const RunError&)> report) { report_ = std::move(report); }

 private:
  Context& ctx_;
  ui::QtUi& ui_;
  std::function<void(const RunError&)> report_;
};

}  // namespace kq::record_ui
