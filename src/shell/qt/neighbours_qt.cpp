#include "shell/qt/neighbours_qt.h"

#include <QPlainTextEdit>

#include "dialogue/qt/connect_dialog.h"

namespace kq::shell::qt {

bool QtNeighbours::dlg_connect_Create(Context& ctx, winhandle parent) {
  dialogue::dlg_connect_Create(ctx, ui_.window(parent));
  return true;
}

}  // namespace kq::shell::qt
