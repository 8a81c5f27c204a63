#include "platform/qt/message_window.h"

#include <QFontDatabase>

namespace kq::ui {

MessageWindow::MessageWindow(QWidget* parent) : QPlainTextEdit(parent) {
  setObjectName("message_window");
  setReadOnly(true);
  setUndoRedoEnabled(false);
  setLineWrapMode(QPlainTextEdit::WidgetWidth);
  setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
}

}  // namespace kq::ui
