#pragma once
// The message window: a read-only, scrolling text area that QtUi writes to.
// Its lines stand at its bottom edge, the newest last: while they do not
// fill the window, the room above them stays empty, so that the newest
// answers show in the part of the window that the windows placed over it
// leave uncovered (its lower left corner). A resize keeps the newest line
// in view when it was in view; lines scrolled back to stay where they are.

#include <QPlainTextEdit>

namespace kq::ui {

class MessageWindow : public QPlainTextEdit {
  Q_OBJECT

 public:
  explicit MessageWindow(QWidget* parent = nullptr);

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  // The room above the lines: the window's height less theirs.
  void keep_to_bottom();
};

}  // namespace kq::ui
