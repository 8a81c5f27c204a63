/*
 * Holds the lines of text at the bottom edge by giving the viewport a top margin as high as the
 * room the lines leave free. A change of the document and a resize both work that margin out again
 * through keep_to_bottom.
 */
#include "platform/qt/message_window.h"

#include <QFontDatabase>
#include <QScrollBar>
#include <QTextBlock>
#include <algorithm>
#include <cmath>

namespace kq::ui {

MessageWindow::MessageWindow(QWidget* parent) : QPlainTextEdit(parent) {
  setObjectName("message_window");
  setReadOnly(true);
  setUndoRedoEnabled(false);
  setLineWrapMode(QPlainTextEdit::WidgetWidth);
  setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  // The room above the lines has the colour of the page.
  setAutoFillBackground(true);
  QPalette p = palette();
  p.setColor(QPalette::Window, p.color(QPalette::Base));
  setPalette(p);
  connect(document(), &QTextDocument::contentsChanged, this, [this] { keep_to_bottom(); });
}

void MessageWindow::resizeEvent(QResizeEvent* e) {
  // The newest line stays in view when it was; lines scrolled back to stay.
  QScrollBar* bar = verticalScrollBar();
  // Read before the base class handles the resize, since the new layout changes the scroll range.
  const bool at_end = bar->value() == bar->maximum();
  QPlainTextEdit::resizeEvent(e);
  keep_to_bottom();
  if (at_end) bar->setValue(bar->maximum());
}

void MessageWindow::keep_to_bottom() {
  const int room = contentsRect().height();
  qreal lines = 2 * document()->documentMargin();
  for (QTextBlock b = document()->begin(); b.isValid() && lines < room; b = b.next())
    lines += blockBoundingRect(b).height();
  const int top = std::max(0, room - static_cast<int>(std::ceil(lines)));
  if (viewportMargins().top() == top) return;
  setViewportMargins(0, top, 0, 0);
  verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

}  // namespace kq::ui
