/*
 * Opens the Connect, import settings and report settings dialogs over the window that the parent
 * handle stands for. Each method returns true once its dialog call is back, whatever the user
 * chose, so the menu command does not count as failed.
 */
#include "shell/qt/neighbours_qt.h"

#include <QPlainTextEdit>

#include "context/context.h"
#include "dialogue/qt/connect_dialog.h"
#include "record_ui/settings_dialogs.h"
#include "records/doubles.h"
#include "shell/shell.h"
#include "state/record_services.h"

namespace kq::shell::qt {

bool QtNeighbours::dlg_connect_Create(Context& ctx, winhandle parent) {
  dialogue::dlg_connect_Create(ctx, ui_.window(parent));
  return true;
}

bool QtNeighbours::dlg_settimp_Create(Context& ctx, winhandle parent) {
  // A true result ends the command here; only after a false one are the settings checked for a gap
  // to report.
  if (!record_ui::dlg_settimp_Create(ctx.state, ui_.window(parent), state::add_exe_path(ctx.state, kHelpFile)))
    return true;
  // Check doubles on, with nothing to compare: the message says what it needs.
  if (auto gap = records::chk_double_gap(ctx.state)) ctx.ui->message(*gap + "\n");
  return true;
}

bool QtNeighbours::dlg_settrep_Create(Context& ctx, winhandle parent) {
  record_ui::dlg_settrep_Create(ctx.state, ui_.window(parent), state::add_exe_path(ctx.state, kHelpFile));
  return true;
}

}  // namespace kq::shell::qt
