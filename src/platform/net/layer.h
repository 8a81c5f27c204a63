#pragma once
// The message layer: TCP connections over non-blocking POSIX sockets,
// driven by the event pump of a ui::Ui (watch_fd). Every event reaches its
// session's handler from inside the pump, never from inside the call that
// caused it.
//
// - connect(host, port, handler, options): a client connection. A dotted
//   IPv4 address is used as it is; a host name is resolved on a worker
//   thread (getaddrinfo; it touches nothing but its own result, which comes
//   back through a watched socket). Then e_connect(session), or
//   e_error(msglay_errevconnect) when the name does not resolve, or
//   e_error(msglay_erreventconnect(errno)) when the connection fails; after
//   an error the session is gone. Raises 8932 when no socket can be made and
//   8933 when the connection cannot even be started (errno kept).
// - listen(port, handler): a listener on every local address (SO_REUSEADDR,
//   backlog kBacklog, so that a crowd of connections is taken and closed in
//   one pass instead of waiting in the system's retries). Raises 8932 (no socket) or 8934 (bind, listen; errno kept).
//   Each accepted connection is reported to the listener's handler as
//   e_connect(new) before any byte of it is read, so set_handler can give it
//   its own handler and options first; until then it has the listener's
//   handler and unpacked framing. A failed accept gives
//   e_error(msglay_errevaccept). A connection accepted while the limits are
//   reached (below) is closed at once and the listener's handler gets
//   e_error(msglay_errevlimit) instead of e_connect; before that, the
//   connections whose peer has closed are read to their close (their
//   texts, then e_close), so a slot a peer gave up is free for the next,
//   and a session quiet for a minute yields its slot (below).
// - Limits: at most Limits::connections connections open (accepted and
//   dialled), and Limits::held bytes held in all (frames being put together
//   and output queued). A connection whose queued output is over
//   Limits::queued is not read until the peer has taken it down again, nor is
//   any while the bytes held reach Limits::held: a peer that sends faster
//   than it reads the answers is slowed by TCP, not buffered.
// - An accepted connection holds its slot without completing a text for at
//   most Limits::incomplete_ms: from its accept to its first whole text
//   (received, or written to it with write_str), and after that from the
//   first byte of each received frame to the frame's end
//   (packed and null-terminated framings; every unpacked chunk is whole).
//   Past it the connection is closed and its handler gets
//   e_error(msglay_errevtimeout); the session is gone. A session between
//   texts keeps its slot however long it pauses while there is room, and
//   so does one that the layer is not reading (its answers wait, its text
//   runs) or that waits while the program is busy: that time does not
//   count. The clock is the Ui's (monotonic_ms, a timer every kSweepMs);
//   dialled connections are not bounded.
// - A connection accepted while every slot is taken takes the slot of the
//   accepted session quiet longest, where that one has been quiet for
//   Limits::quiet_ms: nothing received from it and no text written to it,
//   none of its text waiting or being read. Its handler gets
//   e_close(msglay_self); the session is gone.
// - msglay_sndbuf / msglay_rcvbuf raise the socket's buffers to at least that
//   size and never shrink them: a receive buffer shrunk under an open
//   connection stalls TCP (a MiB took a minute over loopback).
// - Reading and writing go on while the socket is ready: a read event reads
//   up to kReadPerPass bytes before other sessions get their turn.
// - write_str(session, text): framed by the session's msglay_sndstr; what the
//   socket cannot take now is queued and sent in order. A session that is
//   closed (or unknown) sends nothing and succeeds. A socket error other than
//   would-block raises 8936 (errno kept). With
//   msglay_vpiprocessevents(automatic) the pump runs once after the write.
// - Received bytes are cut by msglay_rcv (framing.h). When the peer closes,
//   the unread bytes come first, then e_close(msglay_incoming). A read error
//   gives e_error(msglay_errevread), a failed queued write
//   e_error(msglay_errevwrite); the session is gone after either. A frame
//   over kMaxFrame gives e_error(msglay_errevreadlong): the connection is
//   closed at once, nothing more is read, then e_close(msglay_self).
// - close_all(): every connection and listener closed, then its handler
//   gets e_close(msglay_self). close_session(): the layer's own resources
//   released; the next connect or listen starts it again.
// - last_error(): errno of the last failure recorded, 0 when none.
//
// Session numbers are never reused within one layer.
// REQUIRES: the Ui outlives the layer; all calls on the Ui's thread.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/net/events.h"
#include "platform/net/framing.h"
#include "platform/ui/ui.h"

namespace kq::net {

using Session = std::uint32_t;
using Handler = std::function<void(Session s, const msglay_event& ev)>;

// The bound on a slot held without a whole text (see above): a minute, a
// MiB at 17 KiB/s. 0 or less: no bound.
inline constexpr std::int64_t kIncompleteMs = 60000;
// How often the layer looks for connections past that bound.
inline constexpr std::int64_t kSweepMs = 1000;
// How long a session is quiet before a newcomer may take its slot when
// every slot is taken. 0 or less: never.
inline constexpr std::int64_t kQuietMs = 60000;

struct Limits {
  std::size_t connections = 16;
  std::size_t held = std::size_t{32} << 20;
  std::size_t queued = std::size_t{1} << 20;
  std::int64_t incomplete_ms = kIncompleteMs;
  std::int64_t quiet_ms = kQuietMs;
};
inline constexpr std::size_t kReadPerPass = std::size_t{1} << 20;
inline constexpr int kBacklog = 64;

inline constexpr int kErrStart = 8930;
inline constexpr int kErrSocket = 8932;
inline constexpr int kErrConnect = 8933;
inline constexpr int kErrListen = 8934;
inline constexpr int kErrClose = 8935;
inline constexpr int kErrSend = 8936;

class MessageLayer {
 public:
  explicit MessageLayer(ui::Ui& ui);
  ~MessageLayer();  // closes everything; no handler is called
  MessageLayer(const MessageLayer&) = delete;
  MessageLayer& operator=(const MessageLayer&) = delete;

  Session connect(const std::string& host, int port, Handler handler,
                  const msglay_optlist& options);
  Session listen(int port, Handler handler);
  // False for an unknown session.
  bool set_handler(Session s, Handler handler, const msglay_optlist& options);
  void write_str(Session s, std::string_view text);
  // The bytes as they are, without framing (tools and tests).
  void write_raw(Session s, std::string_view bytes);
  void close_all();
  void close_session();
  std::uint32_t last_error() const { return last_error_; }

  bool is_open(Session s) const { return conns_.count(s) > 0; }
  std::size_t open_sessions() const { return conns_.size(); }
  void set_limits(const Limits& l) { limits_ = l; }
  const Limits& limits() const { return limits_; }
  // Open connections (listeners not counted) and the bytes they hold.
  std::size_t connections() const;
  std::size_t held_bytes() const;
  // The local port of a session (a listener on port 0 gets one); 0 when
  // unknown.
  int local_port(Session s) const;
  // The socket of a session, -1 when unknown, and the bytes queued here
  // that the socket has not taken yet (tools and tests).
  int socket_of(Session s) const;
  std::size_t queued(Session s) const;

 private:
  struct Conn;
  struct Lookup;

  void start();
  Session add(std::unique_ptr<Conn> c);
  void apply(Conn& c, const msglay_optlist& options);
  void watch(Session s);
  void on_ready(Session s, unsigned ready);
  void on_accept(Session s);
  void on_read(Session s);
  void on_connected(Session s);
  void on_resolved(Session s);
  bool flush(Session s, bool raise);
  // Not read now: its output waits, or the layer holds too much.
  bool throttled(const Conn& c) const;
  // Watches again the connections that throttling took off the pump.
  void resume_paused();
  // Reads the connections whose peer has closed (their last texts, then
  // their close), so that their slots are free before an accept.
  void reap_closed();
  // Every slot taken: closes the accepted session quiet longest, where it
  // has been quiet for Limits::quiet_ms.
  void yield_quiet_slot();
  // Closes the socket and forgets the session; the handler, taken first.
  Handler drop(Session s);
  void deliver(Session s, const Handler& h, const msglay_event& ev);
  // An event for a handler, delivered from the pump (the session may be
  // gone by then).
  void defer(Session s, Handler h, msglay_event ev);
  void run_deferred();
  void send_bytes(Session s, std::string bytes, bool automatic);
  // The wait of an accepted connection for a whole text, after a chunk.
  void note_progress(Conn& c);
  // Closes the accepted connections past Limits::incomplete_ms.
  void sweep();
  void start_sweep();
  void stop_sweep();

  ui::Ui& ui_;
  Limits limits_;
  std::map<Session, std::unique_ptr<Conn>> conns_;
  Session next_ = 1;
  std::uint32_t last_error_ = 0;
  // Events raised inside a call, delivered from the pump.
  int wake_[2] = {-1, -1};
  struct Deferred {
    Session session;
    Handler handler;
    msglay_event event;
  };
  std::vector<Deferred> deferred_;
  std::int32_t sweep_timer_ = 0;  // 0: not running
  std::int64_t last_sweep_ = 0;
};

}  // namespace kq::net
