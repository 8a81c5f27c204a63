#pragma once
// The help viewer: one top-level window (a QTextBrowser, object name
// "help_window", title "WinKQ Help") that shows the program's help file at
// its start. It opens whole on the screen, centred on the window it is
// opened for (the task window), and a second request shows the same window
// again, placed anew and raised. Esc closes it. Opened while a modal dialog runs, it
// belongs to that dialog, so that it takes input, and closes with it.

#include <QMargins>
#include <QRect>
#include <QString>

class QTextBrowser;
class QWidget;

namespace kq::ui {

inline constexpr const char* kHelpWindowName = "help_window";

// The client rectangle of the help window: its preferred size, shrunk to
// fit `available` with its frame `frame`, the frame centred on `anchor` and
// then moved wholly inside `available`.
QRect help_window_rect(const QRect& anchor, const QRect& available, const QMargins& frame);

// Shows `file` (an HTML file, whatever its extension) in the help window
// for `anchor`; gives the window. REQUIRES: a QApplication.
QTextBrowser* show_help_window(const QString& file, QWidget* anchor);

}  // namespace kq::ui
