// "Connect as" offscreen: its initial state, the radio buttons and the IP
// field, and what OK, Cancel and Help do.

#include "dialogue/qt/connect_dialog.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <cstdlib>
#include <memory>

#include "context/context.h"
#include "dialogue/peer.h"
#include "platform/ui/headless_ui.h"

namespace kq::dialogue {
namespace {

// Made on first use, gone before exit: Qt cannot be torn down by static
// destructors.
std::unique_ptr<QApplication>& the_app() {
  static std::unique_ptr<QApplication> a;
  return a;
}
// QApplication keeps a reference to argc and uses argv for as long as it lives, so all three are
// static. A later call returns the same application.
QApplication& app() {
  static int argc = 1;
  static char name[] = "test_dialogue_qt";
  static char* argv[] = {name, nullptr};
  if (!the_app()) the_app() = std::make_unique<QApplication>(argc, argv);
  return *the_app();
}
class QtEnvironment : public ::testing::Environment {
 public:
  // GoogleTest runs this after the last test and before main returns, so the application is
  // destroyed while the rest of the process is still intact.
  void TearDown() override { the_app().reset(); }
};
// GoogleTest takes ownership of the environment. Only the registration matters, so the variable
// itself is never read.
[[maybe_unused]] ::testing::Environment* const kEnv =
    ::testing::AddGlobalTestEnvironment(new QtEnvironment);

// A port nobody listens on now.
int free_port() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  // The port stays 0, which makes the kernel pick an unused one at bind; getsockname then reads
  // back which it was.
  a.sin_family = AF_INET;
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(fd);
  return ntohs(a.sin_port);
}

class ConnectDialog : public ::testing::Test {
 protected:
  ConnectDialog() {
    // Comes before the dialog is made, because a widget needs an existing QApplication.
    app();
    ctx.ui = &ui;
    ctx.dialogue.peer = &peer;
    dlg.reset(dlg_connect_make(ctx, nullptr));
    dlg->show();
  }
  template <class W>
  W* child(const char* name) {
    auto* w = dlg->findChild<W*>(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  // Looking the child up as QAbstractButton lets one helper press both the radio buttons and the
  // push buttons.
  void click(const char* name) { QTest::mouseClick(child<QAbstractButton>(name), Qt::LeftButton); }

  ui::HeadlessUi ui;
  Context ctx;
  // Members are built before the constructor body runs, so the lambda sets ctx.ui early and
  // PeerSessions receives a context that already has its ui.
  PeerSessions peer{[this]() -> Context& {
    ctx.ui = &ui;
    return ctx;
  }()};
  // Declared last and so destroyed first, while the context and sessions it was made with still
  // exist.
  std::unique_ptr<QDialog> dlg;
};

TEST_F(ConnectDialog, StartsAsClientWithThePortAndKeepsTheAddressAcrossSwitches) {
  EXPECT_EQ(dlg->windowTitle(), "Connect as");
  EXPECT_TRUE(child<QRadioButton>("kq_connect_client")->isChecked());
  auto* ip = child<QLineEdit>("kq_connect_ip");
  EXPECT_TRUE(ip->isEnabled());
  EXPECT_EQ(ip->text(), "");
  EXPECT_EQ(child<QLineEdit>("kq_connect_port")->text(), "50100");

  // KQ_SCREENSHOT=FILE keeps a picture of the dialog as it opens.
  if (const char* shot = std::getenv("KQ_SCREENSHOT")) dlg->grab().save(shot);

  ip->setText("10.1.2.3");
  click("kq_connect_server");
  // Server only disables the field; the typed address stays in it and is back in use after the
  // switch to Client.
  EXPECT_FALSE(ip->isEnabled());
  click("kq_connect_client");
  EXPECT_TRUE(ip->isEnabled());
  EXPECT_EQ(ip->text(), "10.1.2.3");

  click("kq_connect_help");
  EXPECT_TRUE(dlg->isVisible());
  click("kq_connect_cancel");
  EXPECT_EQ(dlg->result(), QDialog::Rejected);
  EXPECT_EQ(ui.message_text(), "");
}

TEST_F(ConnectDialog, OkOpensTheSessionOrReportsABadPort) {
  child<QLineEdit>("kq_connect_port")->setText("50100x");
  click("kq_connect_ok");
  // OK closes the dialog even when the port is refused; the reason goes to the message window.
  EXPECT_FALSE(dlg->isVisible());
  EXPECT_EQ(ui.message_text(), "\nInvalid port: 50100x.");

  const int port = free_port();
  ui.message_clear();
  std::unique_ptr<QDialog> again(dlg_connect_make(ctx, nullptr));
  again->show();
  again->findChild<QRadioButton*>("kq_connect_server")->click();
  again->findChild<QLineEdit*>("kq_connect_port")->setText(QString::number(port));
  QTest::keyClick(again.get(), Qt::Key_Return);  // Enter is OK
  EXPECT_EQ(ui.message_text(), "\nListening...");
  EXPECT_EQ(peer.listening_port(), port);

  // A new dialog starts as Client again.
  ui.message_clear();
  std::unique_ptr<QDialog> third(dlg_connect_make(ctx, nullptr));
  third->show();
  third->findChild<QLineEdit*>("kq_connect_ip")->setText("127.0.0.1");
  third->findChild<QLineEdit*>("kq_connect_port")->setText(QString::number(port));
  third->findChild<QPushButton*>("kq_connect_ok")->click();
  EXPECT_EQ(ui.message_text(), "\nConnecting...");
  // The message shows only that connecting has begun, yet the session already counts as one sock.
  EXPECT_EQ(peer.socks().count<sock>(), 1u);
  inetmsg_close(ctx);
}

}  // namespace
}  // namespace kq::dialogue
