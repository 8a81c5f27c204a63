/*
 * Builds a fixed-size modal form and turns its acceptance into one call of proc_conn_dlog. Every
 * widget is made a child of the dialog, so deleting the dialog frees them all. OK runs accept(),
 * and the accepted signal then reads the fields and passes them on.
 */
#include "dialogue/qt/connect_dialog.h"

#include <QButtonGroup>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <memory>

#include "context/context.h"
#include "dialogue/peer.h"
#include "platform/qt/cp1251.h"

namespace kq::dialogue {

namespace {

// Dialog units of the layout (a base unit of 6 by 13 pixels) to pixels.
QRect du(int x, int y, int w, int h) {
  // Integer division drops the fraction: du(216, 5, 40, 12) gives x 324, y 8 (65 / 8), width 60
  // and height 19 (156 / 8).
  return QRect(x * 6 / 4, y * 13 / 8, w * 6 / 4, h * 13 / 8);
}

}  // namespace

QDialog* dlg_connect_make(Context& ctx, QWidget* parent) {
  auto* dlg = new QDialog(parent);
  dlg->setObjectName("kq_connect");
  dlg->setWindowTitle("Connect as");
  dlg->setModal(true);
  dlg->setFixedSize(du(0, 0, 267, 116).size());

  auto button = [&](const char* text, const char* name, QRect where) {
    auto* b = new QPushButton(text, dlg);
    b->setObjectName(name);
    b->setGeometry(where);
    // Push buttons in a QDialog are auto-default unless told otherwise; without this, Enter would
    // press whichever button has the focus instead of OK.
    b->setAutoDefault(false);
    return b;
  };
  QPushButton* ok = button("&OK", "kq_connect_ok", du(216, 5, 40, 12));
  ok->setDefault(true);
  QPushButton* cancel = button("&Cancel", "kq_connect_cancel", du(216, 20, 40, 12));
  button("&Help", "kq_connect_help", du(216, 35, 40, 12));  // no action of its own

  // Made before the radio buttons, which are its siblings and not its children: later siblings are
  // stacked above, so the frame does not cover them.
  auto* frame = new QGroupBox(dlg);
  frame->setGeometry(du(7, 8, 57, 42));
  auto* client = new QRadioButton("Client", dlg);
  client->setObjectName("kq_connect_client");
  client->setGeometry(du(11, 15, 48, 10));
  auto* server = new QRadioButton("Server", dlg);
  server->setObjectName("kq_connect_server");
  server->setGeometry(du(11, 34, 48, 10));
  auto* group = new QButtonGroup(dlg);
  group->addButton(client);
  group->addButton(server);
  client->setChecked(true);

  auto* ip_label = new QLabel("IP address", dlg);
  ip_label->setGeometry(du(11, 58, 48, 10));
  auto* ip = new QLineEdit(dlg);
  ip->setObjectName("kq_connect_ip");
  ip->setGeometry(du(76, 58, 95, 12));
  auto* port_label = new QLabel("Port", dlg);
  port_label->setGeometry(du(11, 87, 18, 10));
  auto* port = new QLineEdit("50100", dlg);
  port->setObjectName("kq_connect_port");
  port->setGeometry(du(76, 87, 48, 12));
  ip_label->setBuddy(ip);
  port_label->setBuddy(port);

  QObject::connect(server, &QRadioButton::toggled, ip, [ip](bool on) { ip->setEnabled(!on); });
  QObject::connect(ok, &QPushButton::clicked, dlg, &QDialog::accept);
  QObject::connect(cancel, &QPushButton::clicked, dlg, &QDialog::reject);
  // Under Server the disabled address field is still read, so its kept text is passed along with
  // the flag.
  QObject::connect(dlg, &QDialog::accepted, dlg, [&ctx, server, ip, port] {
    proc_conn_dlog(ctx, server->isChecked(), ui::to_cp1251(ip->text()),
                   ui::to_cp1251(port->text()));
  });
  return dlg;
}

void dlg_connect_Create(Context& ctx, QWidget* parent) {
  // The accepted handler runs inside exec(), so the fields still exist when it reads them; the
  // dialog is deleted on return, even when it has a parent.
  std::unique_ptr<QDialog> dlg(dlg_connect_make(ctx, parent));
  dlg->exec();
}

}  // namespace kq::dialogue
