#pragma once
// "Connect as": the modal dialog that opens a peer session from the File
// menu. Client or Server (a group of two radio buttons; every opening
// starts as Client), the IP address (disabled under Server, its text kept)
// and the port (initially "50100"). OK hands the address and the port text
// to proc_conn_dlog (peer.h), which writes the outcome to the message
// window; Cancel and Esc do nothing; Help leaves the dialog open.
//
// Object names, for tests: the dialog "kq_connect", its radio buttons
// "kq_connect_client" and "kq_connect_server", the fields "kq_connect_ip"
// and "kq_connect_port", the buttons "kq_connect_ok", "kq_connect_cancel",
// "kq_connect_help".
// REQUIRES: a QApplication; ctx outlives the dialog.

class QDialog;
class QWidget;

namespace kq {
struct Context;
}

namespace kq::dialogue {

// The dialog over `parent`, not shown yet; accepting it opens the session.
// The caller owns it.
QDialog* dlg_connect_make(Context& ctx, QWidget* parent);
// Shows the dialog modally and returns when it is closed.
void dlg_connect_Create(Context& ctx, QWidget* parent);

}  // namespace kq::dialogue
