#pragma once
// Peer sessions over TCP: the program's side of the message layer.
//
// PeerSessions is the dialogue's Peer (installed by the start-up): it owns
// the message layer, the `sock` table (the connections text may be sent on,
// newest first) and the two event handlers. The functions below reach the
// PeerSessions installed in ctx.dialogue.peer; without one there is no
// connection (opening fails, writing fails, closing writes "Closed.").
//
// Received text (proc_inet_str), first case that applies:
//   1 a control line `#name("...`: inet_protocol, talk_to, msg
//   2 chat while the partner is remote_user or remote_machine: the answer
//     text window gets the text
//   3 dialogue while the local protocol is "natural" (inet_dialogue); a
//     text that arrives while such a dialogue runs waits for its end
//   4 the knowledge base's rule "ehandler" with "str" and the text
// A received `#inet_protocol` changes the protocol only when the local user
// says yes (box "Peer"); so does a `#talk_to` that makes the partner remote
// (the peer would receive what the user types). A session leaves `sock` when
// it is closed or fails, so writing to a dead peer fails.

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dialogue/dialogue_state.h"
#include "platform/facts/fact_table.h"
#include "platform/net/events.h"
#include "platform/net/framing.h"
#include "platform/net/layer.h"
#include "platform/ui/ui.h"

namespace kq::dialogue {

inline constexpr std::string_view kPeerTitle = "Peer";
inline constexpr std::string_view kProtocolNotChanged = "Protocol not changed.";
// A received text is shown in the message window cut to its first
// kShownReceived characters, with its length: "Zed likes qq... (1048575
// characters)". It runs whole.
inline constexpr std::size_t kShownReceived = 200;
std::string shown_received(std::string_view text);
// A connection that text may be sent on; the name is always "".
struct sock {
  std::string name;
  std::uint32_t session = 0;
  KQ_TERM(sock, "sock", name, session);
};
struct sock_facts : facts::FactTable<sock> {};

class PeerSessions final : public Peer {
 public:
  explicit PeerSessions(Context& ctx);
  ~PeerSessions() override;
  PeerSessions(const PeerSessions&) = delete;
  PeerSessions& operator=(const PeerSessions&) = delete;

  // `inetmsg_write`: "\nWrite: " and the text, then the text to the newest
  // connection. False, nothing written, without one. A hard socket error is
  // kq::RunError 8936 (the caller's loop catches it).
  bool inetmsg_write(Context& ctx, std::string_view text) override;
  // `inetmsg_open`: side "client" or "server" (anything else fails
  // silently). Writes "Connecting..." or "Listening...", or conn_err's
  // message, and fails then.
  bool open(std::string_view side, const std::string& host, int port);
  // `inetmsg_close`.
  void close();

  net::MessageLayer& layer() { return layer_; }
  const sock_facts& socks() const { return sock_; }
  // The port the newest listener listens on (0 when none): a listener opened
  // on port 0 gets one of the system's.
  int listening_port() const;

  void inetmsg_eh(net::Session s, const net::msglay_event& ev);
  void listen_eh(net::Session s, const net::msglay_event& ev);
  // Case 3 of the dispatch: run now, or after the received-text dialogue
  // that runs.
  void run_received(const std::string& text);

 private:
  void received(const char* who, net::Session s, const net::msglay_event& ev);
  void forget(net::Session s);

  Context& ctx_;
  net::MessageLayer layer_;
  sock_facts sock_;
  std::vector<net::Session> listeners_;
  bool running_ = false;
  std::deque<std::string> queued_;
  // Connections closed at once past the layer's limits since the last one
  // accepted.
  std::uint64_t refused_ = 0;
};

// The PeerSessions installed in ctx; nullptr when none is.
PeerSessions* peer_sessions(Context& ctx);

bool inetmsg_open(Context& ctx, std::string_view side, const std::string& host, int port);
void inetmsg_close(Context& ctx);
bool inetmsg_write(Context& ctx, std::string_view text);
// The message of an opening error of a client or server on `port`: every
// code writes why it failed. Always false.
bool conn_err(Context& ctx, int code, std::string_view side = "client", int port = 0);
// The line written when a connection is accepted past the layer's limits.
inline constexpr std::string_view kConnectionRefused =
    "Server: a new connection was closed at once: too many connections are open.";
bool proc_inet_str(Context& ctx, const std::string& text);
bool proc_inet_str2(Context& ctx, std::string_view name, std::string_view rest);
// "ehandler" with "str" and the text. Always true.
bool proc_inet_str1(Context& ctx, const std::string& text);
bool chk_chat(const Context& ctx);
// The option list of a new connection of that side; nullopt for another.
std::optional<net::msglay_optlist> def_msglay_optlist(const Context& ctx, std::string_view side);
// OK in "Connect as": the port text must be an integer 1-65535 ("\nInvalid
// port: " + text + "." otherwise, nothing opened).
bool proc_conn_dlog(Context& ctx, bool server, const std::string& address,
                    const std::string& port_text);

// The framing of new connections (Settings, "Send strings over Internet"):
// null-terminated before packed, unpacked by default.
void set_framing(Context& ctx, net::Framing f);
net::Framing framing(const Context& ctx);
// The built-in "inet_protocol": `#inet_protocol("P")` sent, then the local
// protocol set. False, nothing changed, when the send fails, or when the
// sentence came from the peer and the local user says no.
bool set_inet_protocol(Context& ctx, const std::string& protocol);

// "9.5.7 " at 09:05:07.
std::string time_stamp(const ui::TimeOfDay& t);

}  // namespace kq::dialogue
