#include "platform/net/layer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/text/run_error.h"

namespace kq::net {

// A host name being resolved: the worker fills the address, then writes one
// byte to `notify`.
struct MessageLayer::Lookup {
  std::mutex m;
  bool ok = false;
  sockaddr_in addr{};
};

struct MessageLayer::Conn {
  bool listener = false;
  int fd = -1;
  bool connecting = false;  // waiting for the connection to complete
  int resolve_fd = -1;      // waiting for the host name (read end)
  std::shared_ptr<Lookup> lookup;
  sockaddr_in addr{};
  Handler handler;
  Framing send = Framing::unpacked;
  Decoder decoder;
  bool automatic = false;
  bool reading = false;  // watched for data (accepted ones after e_connect)
  // Inside its own read: a handler that pumps events must not read the next
  // chunk before the rest of this one is decoded.
  bool in_read = false;
  bool paused = false;   // throttled: taken off the pump for reading
  // Received bytes not yet decoded: reading stopped inside a chunk when
  // the answers to its first texts filled the queue.
  std::string unread;
  std::string out;       // queued bytes not yet sent
  std::size_t out_at = 0;
  // Taken by a listener: its slot is bounded. `waiting_since` is when its
  // wait for a whole text began (its accept, a frame's first byte), -1
  // while it waits for none.
  bool accepted = false;
  bool had_text = false;
  std::int64_t waiting_since = -1;
  // When it was last heard (bytes received) or written a text to, or
  // accepted: the one quiet longest yields its slot to a newcomer.
  std::int64_t heard_at = 0;

  std::size_t queued() const { return out.size() - out_at; }
  std::size_t held() const { return heap(out) + decoder.held() + heap(unread); }
  // The bytes a string holds beyond its own object.
  static std::size_t heap(const std::string& s) {
    return s.capacity() > std::string().capacity() ? s.capacity() : 0;
  }
};

namespace {

int new_socket() {
  return ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
}

// Raises a socket buffer to `want` bytes; one the system made larger stays.
void raise_buffer(int fd, int opt, int want) {
  if (want <= 0) return;
  int now = 0;
  socklen_t len = sizeof now;
  if (::getsockopt(fd, SOL_SOCKET, opt, &now, &len) == 0 && now >= want) return;
  ::setsockopt(fd, SOL_SOCKET, opt, &want, sizeof want);
}

void set_buffers(int fd, int snd, int rcv) {
  raise_buffer(fd, SO_SNDBUF, snd);
  raise_buffer(fd, SO_RCVBUF, rcv);
}

bool pending(int e) { return e == EAGAIN || e == EWOULDBLOCK || e == EINTR; }

// Errors of a connection attempt that the peer or the network gave: they
// come as events, not as a failure to start.
bool connect_failure(int e) {
  return e == ECONNREFUSED || e == ETIMEDOUT || e == EHOSTUNREACH || e == ENETUNREACH ||
         e == ECONNRESET;
}

}  // namespace

MessageLayer::MessageLayer(ui::Ui& ui) : ui_(ui) {}

MessageLayer::~MessageLayer() {
  stop_sweep();
  while (!conns_.empty()) drop(conns_.begin()->first);
  close_session();
}

void MessageLayer::start() {
  if (wake_[0] >= 0) return;
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, wake_) != 0) {
    last_error_ = static_cast<std::uint32_t>(errno);
    wake_[0] = wake_[1] = -1;
    throw RunError(kErrStart);
  }
  ui_.watch_fd(wake_[0], ui::Ui::kFdRead, [this](int, unsigned) { run_deferred(); });
}

void MessageLayer::close_session() {
  stop_sweep();
  if (wake_[0] < 0) return;
  ui_.unwatch_fd(wake_[0]);
  ::close(wake_[0]);
  ::close(wake_[1]);
  wake_[0] = wake_[1] = -1;
  deferred_.clear();
}

void MessageLayer::defer(Session s, Handler h, msglay_event ev) {
  deferred_.push_back({s, std::move(h), std::move(ev)});
  const char b = 1;
  (void)::send(wake_[1], &b, 1, MSG_NOSIGNAL);
}

void MessageLayer::run_deferred() {
  char buf[64];
  while (::recv(wake_[0], buf, sizeof buf, 0) > 0) {
  }
  std::vector<Deferred> now;
  now.swap(deferred_);
  for (Deferred& d : now)
    if (d.handler) d.handler(d.session, d.event);
  std::vector<Session> waiting;
  for (const auto& [s, c] : conns_)
    if (!c->unread.empty() && !c->paused && !c->in_read && c->reading) waiting.push_back(s);
  for (Session s : waiting)
    if (conns_.count(s) && !conns_.at(s)->in_read) on_read(s);
}

Session MessageLayer::add(std::unique_ptr<Conn> c) {
  const Session s = next_++;
  conns_[s] = std::move(c);
  return s;
}

void MessageLayer::apply(Conn& c, const msglay_optlist& options) {
  int snd = 0, rcv = 0;
  for (const msglay_option& o : options) {
    if (auto* x = o.get_if<msglay_sndbuf>()) snd = x->bytes;
    if (auto* x = o.get_if<msglay_rcvbuf>()) rcv = x->bytes;
    if (auto* x = o.get_if<msglay_vpiprocessevents>())
      c.automatic = x->mode == ProcessEvents::automatic;
    if (auto* x = o.get_if<msglay_sndstr>()) c.send = framing_of(x->framing);
    if (auto* x = o.get_if<msglay_rcv>()) c.decoder = Decoder(framing_of(x->kind));
  }
  if (c.fd >= 0) set_buffers(c.fd, snd, rcv);
}

std::size_t MessageLayer::connections() const {
  std::size_t n = 0;
  for (const auto& [s, c] : conns_)
    if (!c->listener) ++n;
  return n;
}

std::size_t MessageLayer::held_bytes() const {
  std::size_t n = 0;
  for (const auto& [s, c] : conns_) n += c->held();
  return n;
}

bool MessageLayer::throttled(const Conn& c) const {
  return c.queued() > limits_.queued || held_bytes() >= limits_.held;
}

void MessageLayer::resume_paused() {
  for (const auto& [s, c] : conns_)
    if (c->paused) watch(s);
}

void MessageLayer::watch(Session s) {
  auto it = conns_.find(s);
  if (it == conns_.end()) return;
  Conn& c = *it->second;
  unsigned ev = 0;
  const bool was_paused = c.paused;
  c.paused = false;
  if (c.reading && !c.in_read && !c.listener) {
    if (throttled(c)) {
      c.paused = true;
    } else {
      ev |= ui::Ui::kFdRead;
      // Bytes already received wake no socket: the pump reads them.
      if (was_paused && !c.unread.empty() && wake_[1] >= 0) {
        const char b = 1;
        (void)::send(wake_[1], &b, 1, MSG_NOSIGNAL);
      }
    }
  }
  if (c.listener) ev |= ui::Ui::kFdRead;
  if (c.connecting || c.out_at < c.out.size()) ev |= ui::Ui::kFdWrite;
  if (ev == 0) {
    ui_.unwatch_fd(c.fd);
    return;
  }
  ui_.watch_fd(c.fd, ev, [this, s](int, unsigned ready) { on_ready(s, ready); });
}

Session MessageLayer::connect(const std::string& host, int port, Handler handler,
                              const msglay_optlist& options) {
  start();
  auto c = std::make_unique<Conn>();
  c->fd = new_socket();
  if (c->fd < 0) {
    last_error_ = static_cast<std::uint32_t>(errno);
    throw RunError(kErrSocket);
  }
  c->handler = std::move(handler);
  apply(*c, options);
  c->addr.sin_family = AF_INET;
  c->addr.sin_port = htons(static_cast<std::uint16_t>(port));
  if (port < 0 || port > 65535) {
    ::close(c->fd);
    last_error_ = EINVAL;
    throw RunError(kErrConnect);
  }

  if (::inet_pton(AF_INET, host.c_str(), &c->addr.sin_addr) != 1) {
    // A host name: resolved off the pump.
    int sp[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, sp) != 0) {
      last_error_ = static_cast<std::uint32_t>(errno);
      ::close(c->fd);
      throw RunError(kErrConnect);
    }
    c->resolve_fd = sp[0];
    c->lookup = std::make_shared<Lookup>();
    try {
      std::thread([lookup = c->lookup, host, notify = sp[1]] {
        addrinfo hints{};
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* res = nullptr;
        const int rc = ::getaddrinfo(host.c_str(), nullptr, &hints, &res);
        {
          std::lock_guard<std::mutex> lock(lookup->m);
          if (rc == 0 && res && res->ai_addrlen >= sizeof(sockaddr_in)) {
            std::memcpy(&lookup->addr, res->ai_addr, sizeof(sockaddr_in));
            lookup->ok = true;
          }
        }
        if (res) ::freeaddrinfo(res);
        const char b = 1;
        (void)::send(notify, &b, 1, MSG_NOSIGNAL);
        ::close(notify);
      }).detach();
    } catch (const std::system_error&) {
      ::close(sp[0]);
      ::close(sp[1]);
      ::close(c->fd);
      last_error_ = EAGAIN;
      throw RunError(kErrConnect);
    }
    const int rfd = c->resolve_fd;
    const Session s = add(std::move(c));
    ui_.watch_fd(rfd, ui::Ui::kFdRead, [this, s](int, unsigned) { on_resolved(s); });
    return s;
  }

  const int rc = ::connect(c->fd, reinterpret_cast<const sockaddr*>(&c->addr), sizeof c->addr);
  const int err = rc == 0 ? 0 : errno;
  if (rc != 0 && err != EINPROGRESS && !connect_failure(err)) {
    ::close(c->fd);
    last_error_ = static_cast<std::uint32_t>(err);
    throw RunError(kErrConnect);
  }
  if (connect_failure(err)) {
    // Refused at once: told from the pump, as a later refusal would be.
    Handler h = c->handler;
    ::close(c->fd);
    const Session s = next_++;
    last_error_ = static_cast<std::uint32_t>(err);
    defer(s, std::move(h), msglay_event{e_error{msglay_erreventconnect{err}}});
    return s;
  }
  c->connecting = true;
  const Session s = add(std::move(c));
  watch(s);
  return s;
}

void MessageLayer::on_resolved(Session s) {
  auto it = conns_.find(s);
  if (it == conns_.end()) return;
  Conn& c = *it->second;
  ui_.unwatch_fd(c.resolve_fd);
  ::close(c.resolve_fd);
  c.resolve_fd = -1;
  bool ok;
  {
    std::lock_guard<std::mutex> lock(c.lookup->m);
    ok = c.lookup->ok;
    if (ok) c.addr.sin_addr = c.lookup->addr.sin_addr;
  }
  c.lookup.reset();
  if (!ok) {
    Handler h = drop(s);
    deliver(s, h, msglay_event{e_error{msglay_errevconnect{}}});
    return;
  }
  const int rc = ::connect(c.fd, reinterpret_cast<const sockaddr*>(&c.addr), sizeof c.addr);
  const int err = rc == 0 ? 0 : errno;
  if (rc != 0 && err != EINPROGRESS) {
    last_error_ = static_cast<std::uint32_t>(err);
    Handler h = drop(s);
    deliver(s, h, msglay_event{e_error{msglay_erreventconnect{err}}});
    return;
  }
  c.connecting = true;
  watch(s);
}

Session MessageLayer::listen(int port, Handler handler) {
  start();
  auto c = std::make_unique<Conn>();
  c->listener = true;
  c->fd = new_socket();
  if (c->fd < 0) {
    last_error_ = static_cast<std::uint32_t>(errno);
    throw RunError(kErrSocket);
  }
  const int one = 1;
  ::setsockopt(c->fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_ANY);
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  if (port < 0 || port > 65535 ||
      ::bind(c->fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0 ||
      ::listen(c->fd, kBacklog) != 0) {
    last_error_ = static_cast<std::uint32_t>(port < 0 || port > 65535 ? EINVAL : errno);
    ::close(c->fd);
    throw RunError(kErrListen);
  }
  c->handler = std::move(handler);
  const Session s = add(std::move(c));
  watch(s);
  return s;
}

int MessageLayer::local_port(Session s) const {
  auto it = conns_.find(s);
  if (it == conns_.end() || it->second->fd < 0) return 0;
  sockaddr_in a{};
  socklen_t len = sizeof a;
  if (::getsockname(it->second->fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) return 0;
  return ntohs(a.sin_port);
}

int MessageLayer::socket_of(Session s) const {
  auto it = conns_.find(s);
  return it == conns_.end() ? -1 : it->second->fd;
}

std::size_t MessageLayer::queued(Session s) const {
  auto it = conns_.find(s);
  return it == conns_.end() ? 0 : it->second->queued();
}

bool MessageLayer::set_handler(Session s, Handler handler, const msglay_optlist& options) {
  auto it = conns_.find(s);
  if (it == conns_.end()) return false;
  it->second->handler = std::move(handler);
  apply(*it->second, options);
  return true;
}

void MessageLayer::write_str(Session s, std::string_view text) {
  auto it = conns_.find(s);
  if (it == conns_.end()) return;
  // A text from this side: the session is in use, as after one received.
  it->second->heard_at = ui_.monotonic_ms();
  if (it->second->accepted && !it->second->had_text) {
    it->second->had_text = true;
    it->second->waiting_since = -1;
    note_progress(*it->second);
  }
  std::string bytes;
  encode_to(bytes, it->second->send, text);
  send_bytes(s, std::move(bytes), it->second->automatic);
}

void MessageLayer::write_raw(Session s, std::string_view bytes) {
  auto it = conns_.find(s);
  if (it == conns_.end()) return;
  send_bytes(s, std::string(bytes), it->second->automatic);
}

void MessageLayer::send_bytes(Session s, std::string bytes, bool automatic) {
  Conn& c = *conns_.at(s);
  if (c.out_at == c.out.size()) {
    c.out = std::move(bytes);
    c.out_at = 0;
  } else {
    // What was sent goes before the queue grows: a peer that reads slowly
    // but never catches up leaves no trail of sent bytes behind.
    if (c.out_at >= c.out.size() / 2) {
      c.out.erase(0, c.out_at);
      c.out_at = 0;
    }
    c.out.append(bytes);
  }
  if (!c.connecting && c.resolve_fd < 0 && !c.listener) flush(s, true);
  if (automatic) ui_.process_events();
}

bool MessageLayer::flush(Session s, bool raise) {
  Conn& c = *conns_.at(s);
  while (c.out_at < c.out.size()) {
    const ssize_t n = ::send(c.fd, c.out.data() + c.out_at, c.out.size() - c.out_at,
                             MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      c.out_at += static_cast<std::size_t>(n);
      continue;
    }
    const int err = errno;
    if (n < 0 && pending(err)) break;
    last_error_ = static_cast<std::uint32_t>(err);
    c.out.clear();
    c.out_at = 0;
    if (raise) {
      watch(s);
      throw RunError(kErrSend);
    }
    Handler h = drop(s);
    deliver(s, h, msglay_event{e_error{msglay_errevwrite{}}});
    return false;
  }
  const bool drained = c.out_at == c.out.size();
  if (drained) {
    if (c.out.capacity() > (std::size_t{64} << 10)) {
      std::string().swap(c.out);
    } else {
      c.out.clear();
    }
    c.out_at = 0;
  }
  watch(s);
  if (drained) resume_paused();
  return true;
}

void MessageLayer::on_ready(Session s, unsigned ready) {
  auto it = conns_.find(s);
  if (it == conns_.end()) return;
  Conn& c = *it->second;
  if (c.listener) {
    on_accept(s);
    return;
  }
  if (c.connecting) {
    on_connected(s);
    return;
  }
  if (ready & ui::Ui::kFdWrite) {
    if (!flush(s, false)) return;
  }
  if ((ready & ui::Ui::kFdRead) && conns_.count(s) && conns_.at(s)->reading &&
      !conns_.at(s)->in_read)
    on_read(s);
}

void MessageLayer::on_connected(Session s) {
  Conn& c = *conns_.at(s);
  int err = 0;
  socklen_t len = sizeof err;
  if (::getsockopt(c.fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0) err = errno;
  if (err != 0) {
    last_error_ = static_cast<std::uint32_t>(err);
    Handler h = drop(s);
    deliver(s, h, msglay_event{e_error{msglay_erreventconnect{err}}});
    return;
  }
  c.connecting = false;
  c.reading = true;
  Handler h = c.handler;
  watch(s);
  deliver(s, h, msglay_event{e_connect{s}});
  // What was written before the connection was made goes now.
  if (conns_.count(s) && conns_.at(s)->out_at < conns_.at(s)->out.size()) flush(s, false);
}

void MessageLayer::on_accept(Session s) {
  // Every connection waiting is taken, so a crowd of them cannot hold the
  // backlog; a bounded number per pass keeps the pump turning.
  for (int taken = 0; taken < 64; ++taken) {
    auto lt = conns_.find(s);
    if (lt == conns_.end() || !lt->second->listener) return;
    Conn& l = *lt->second;
    const int fd = ::accept4(l.fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      if (pending(errno)) return;
      last_error_ = static_cast<std::uint32_t>(errno);
      Handler h = l.handler;
      deliver(s, h, msglay_event{e_error{msglay_errevaccept{}}});
      return;
    }
    if (connections() >= limits_.connections || held_bytes() >= limits_.held) reap_closed();
    if (connections() >= limits_.connections && held_bytes() < limits_.held) yield_quiet_slot();
    if (connections() >= limits_.connections || held_bytes() >= limits_.held) {
      ::close(fd);
      Handler h = l.handler;
      deliver(s, h, msglay_event{e_error{msglay_errevlimit{}}});
      continue;
    }
    auto c = std::make_unique<Conn>();
    c->fd = fd;
    c->handler = l.handler;
    c->accepted = true;
    c->waiting_since = ui_.monotonic_ms();
    c->heard_at = c->waiting_since;
    Handler h = l.handler;
    const Session n = add(std::move(c));
    start_sweep();
    deliver(s, h, msglay_event{e_connect{n}});
    auto it = conns_.find(n);
    if (it == conns_.end()) continue;
    it->second->reading = true;
    watch(n);
  }
}

void MessageLayer::on_read(Session s) {
  char buf[65536];
  std::size_t this_pass = 0;
  {
    Conn& c = *conns_.at(s);
    // Off the pump while its chunks are decoded: a handler that pumps
    // events must not read the next chunk before this one is done.
    c.in_read = true;
    watch(s);
  }
  while (this_pass < kReadPerPass) {
    auto it = conns_.find(s);
    if (it == conns_.end()) return;
    Conn& c = *it->second;
    if (throttled(c)) break;
    std::string earlier;
    std::string_view chunk;
    ssize_t n = 0;
    if (!c.unread.empty()) {
      earlier.swap(c.unread);
      chunk = earlier;
      n = static_cast<ssize_t>(chunk.size());
    } else {
      n = ::recv(c.fd, buf, sizeof buf, 0);
      if (n > 0) chunk = std::string_view(buf, static_cast<std::size_t>(n));
    }
    if (n < 0) {
      if (pending(errno)) break;
      last_error_ = static_cast<std::uint32_t>(errno);
      Handler h = drop(s);
      deliver(s, h, msglay_event{e_error{msglay_errevread{}}});
      resume_paused();
      return;
    }
    if (n == 0) {
      Handler h = drop(s);
      deliver(s, h, msglay_event{e_close{msglay_incoming{}}});
      resume_paused();
      return;
    }
    this_pass += static_cast<std::size_t>(n);
    c.heard_at = ui_.monotonic_ms();
    bool too_long = false;
    bool stopped = false;
    const bool all = c.decoder.feed(chunk, [&](const msglay_event& ev) {
      auto at = conns_.find(s);
      if (at == conns_.end()) return false;
      if (auto* e = ev.get_if<e_error>(); e && e->kind.is<msglay_errevreadlong>())
        too_long = true;
      if (ev.is<e_readstr>()) {
        at->second->had_text = true;
        at->second->waiting_since = -1;
      }
      Handler h = at->second->handler;
      deliver(s, h, ev);
      at = conns_.find(s);
      if (at == conns_.end()) return false;
      // The answers so far fill the queue: the rest waits, undecoded.
      stopped = ev.is<e_readstr>() && throttled(*at->second);
      return !stopped;
    });
    if (!conns_.count(s)) return;
    note_progress(*conns_.at(s));
    if (!all && stopped) {
      Conn& k = *conns_.at(s);
      const std::size_t at = k.decoder.stopped_at();
      if (at < chunk.size()) k.unread.assign(chunk.substr(at));
      break;
    }
    if (too_long) {
      Handler h = drop(s);
      deliver(s, h, msglay_event{e_close{msglay_self{}}});
      resume_paused();
      return;
    }
  }
  auto it = conns_.find(s);
  if (it == conns_.end()) return;
  it->second->in_read = false;
  watch(s);
  resume_paused();
}

void MessageLayer::reap_closed() {
  // The pump may run the listener before the reads that would find these
  // closed: they are read now, their last bytes and then their close.
  std::vector<pollfd> p;
  std::vector<Session> sessions;
  for (const auto& [s, c] : conns_) {
    if (c->listener || c->fd < 0 || !c->reading || c->in_read || c->paused || c->connecting)
      continue;
    p.push_back(pollfd{c->fd, static_cast<short>(POLLIN | POLLRDHUP), 0});
    sessions.push_back(s);
  }
  if (p.empty() || ::poll(p.data(), p.size(), 0) <= 0) return;
  for (std::size_t i = 0; i < p.size(); ++i) {
    if ((p[i].revents & (POLLRDHUP | POLLHUP | POLLERR)) == 0) continue;
    auto it = conns_.find(sessions[i]);
    if (it == conns_.end() || it->second->in_read || it->second->paused) continue;
    on_read(sessions[i]);
  }
}

void MessageLayer::yield_quiet_slot() {
  if (limits_.quiet_ms <= 0) return;
  const std::int64_t now = ui_.monotonic_ms();
  std::vector<std::pair<std::int64_t, Session>> quiet;
  for (const auto& [s, c] : conns_) {
    // Only a session taken by a listener, and none whose text is being read.
    if (!c->accepted || c->fd < 0 || !c->reading || c->in_read || c->paused || !c->unread.empty())
      continue;
    if (now - c->heard_at >= limits_.quiet_ms) quiet.emplace_back(c->heard_at, s);
  }
  std::sort(quiet.begin(), quiet.end());
  for (const auto& [since, s] : quiet) {
    // Bytes waiting in its socket (the program was busy) are a text it sent.
    pollfd p{conns_.at(s)->fd, static_cast<short>(POLLIN | POLLRDHUP), 0};
    if (::poll(&p, 1, 0) != 0) continue;
    Handler h = drop(s);
    deliver(s, h, msglay_event{e_close{msglay_self{}}});
    return;
  }
}

Handler MessageLayer::drop(Session s) {
  auto it = conns_.find(s);
  if (it == conns_.end()) return {};
  Conn& c = *it->second;
  Handler h = std::move(c.handler);
  if (c.resolve_fd >= 0) {
    ui_.unwatch_fd(c.resolve_fd);
    ::close(c.resolve_fd);
  }
  if (c.fd >= 0) {
    ui_.unwatch_fd(c.fd);
    if (::close(c.fd) != 0) last_error_ = static_cast<std::uint32_t>(errno);
  }
  conns_.erase(it);
  resume_paused();
  return h;
}

void MessageLayer::deliver(Session s, const Handler& h, const msglay_event& ev) {
  if (h) h(s, ev);
}

void MessageLayer::note_progress(Conn& c) {
  // Before its first text the wait runs from the accept, frames or not.
  if (!c.accepted || !c.had_text) return;
  if (!c.decoder.in_frame()) {
    c.waiting_since = -1;
    return;
  }
  if (c.waiting_since < 0) {
    c.waiting_since = ui_.monotonic_ms();
    start_sweep();
  }
}

void MessageLayer::start_sweep() {
  if (sweep_timer_ != 0 || limits_.incomplete_ms <= 0) return;
  last_sweep_ = ui_.monotonic_ms();
  const std::int64_t period = std::min(kSweepMs, limits_.incomplete_ms);
  sweep_timer_ = ui_.start_timer(static_cast<std::int32_t>(period), [this](std::int32_t) { sweep(); });
}

void MessageLayer::stop_sweep() {
  if (sweep_timer_ == 0) return;
  ui_.stop_timer(sweep_timer_);
  sweep_timer_ = 0;
}

void MessageLayer::sweep() {
  if (limits_.incomplete_ms <= 0) {
    stop_sweep();
    return;
  }
  const std::int64_t now = ui_.monotonic_ms();
  const std::int64_t period = std::min(kSweepMs, limits_.incomplete_ms);
  const std::int64_t elapsed = std::max<std::int64_t>(0, now - last_sweep_);
  last_sweep_ = now;
  // A tick long after its time: the program was busy and read no socket;
  // that time is not the peers'.
  const std::int64_t stalled = elapsed > 2 * period ? elapsed - period : 0;
  std::vector<Session> late;
  bool waiting = false;
  for (auto& [s, c] : conns_) {
    if (c->waiting_since < 0) continue;
    // Not read now (its answers wait, its text runs): its time stands still.
    const bool not_read = c->paused || c->in_read || !c->unread.empty();
    c->waiting_since += not_read ? elapsed : stalled;
    if (now - c->waiting_since >= limits_.incomplete_ms) {
      late.push_back(s);
    } else {
      waiting = true;
    }
  }
  if (!waiting) stop_sweep();
  for (Session s : late) {
    if (!conns_.count(s)) continue;
    Handler h = drop(s);
    deliver(s, h, msglay_event{e_error{msglay_errevtimeout{}}});
  }
}

void MessageLayer::close_all() {
  std::vector<Session> all;
  for (const auto& [s, c] : conns_) all.push_back(s);
  for (Session s : all) {
    if (!conns_.count(s)) continue;
    Handler h = drop(s);
    deliver(s, h, msglay_event{e_close{msglay_self{}}});
  }
}

}  // namespace kq::net
