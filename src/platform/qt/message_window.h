#pragma once
// The message window: a read-only, scrolling text area that QtUi writes to.

#include <QPlainTextEdit>

namespace kq::ui {

class MessageWindow : public QPlainTextEdit {
  Q_OBJECT

 public:
  explicit MessageWindow(QWidget* parent = nullptr);
};

}  // namespace kq::ui
