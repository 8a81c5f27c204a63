#pragma once
// The shell's neighbours in the desktop program: the core's, and the
// dialogue's Connect as dialog and the import and report settings dialogs
// over the task window.

#include "platform/qt/qt_ui.h"
#include "shell/neighbours.h"

namespace kq::shell::qt {

class QtNeighbours final : public CoreNeighbours {
 public:
  explicit QtNeighbours(ui::QtUi& ui) : ui_(ui) {}
  bool dlg_connect_Create(Context& ctx, winhandle parent) override;
  bool dlg_settimp_Create(Context& ctx, winhandle parent) override;
  bool dlg_settrep_Create(Context& ctx, winhandle parent) override;

 private:
  ui::QtUi& ui_;
};

}  // namespace kq::shell::qt
