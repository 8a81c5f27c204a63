#pragma once
// The QApplication of the Qt tests, and a helper that answers the next modal
// dialog from inside its own event loop.

#include <QApplication>
#include <memory>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace kq::ui::testing {

// Made on first use; gone before exit (qt_test_app.cpp), since Qt cannot be
// torn down by static destructors.
QApplication& app();

// Runs `act` on the next modal widget once it is shown.
inline void on_next_modal(std::function<void(QWidget*)> act) {
  auto* poll = new QTimer;
  poll->setInterval(5);
  QObject::connect(poll, &QTimer::timeout, [poll, act = std::move(act)] {
    QWidget* w = QApplication::activeModalWidget();
    if (w == nullptr || !w->isVisible()) return;
    poll->stop();
    poll->deleteLater();
    act(w);
  });
  poll->start();
}

}  // namespace kq::ui::testing
