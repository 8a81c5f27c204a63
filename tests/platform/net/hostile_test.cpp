// Hostile clients against a listener: raw sockets that crowd it with
// half-sent frames, and a peer that sends faster than it reads the answers.
// The layer must keep its connections and the bytes it holds bounded.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/facts/text_codec.h"
#include "platform/net/layer.h"
#include "platform/ui/headless_ui.h"

namespace kq::net {
namespace {

using namespace std::string_literals;

// A client socket written and read by hand, never blocking.
struct RawClient {
  int fd = -1;
  std::string out;
  std::size_t at = 0;
  std::size_t received = 0;
  bool closed = false;
  bool reads = true;
  std::string in;  // what was received, when `keep` is set
  bool keep = false;

  explicit RawClient(int port) {
    fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    (void)::connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a);
  }
  ~RawClient() {
    if (fd >= 0) ::close(fd);
  }
  RawClient(const RawClient&) = delete;
  RawClient& operator=(const RawClient&) = delete;

  // Sends what the socket takes; reads what came (when it reads at all) and
  // notes a close by the server.
  void step() {
    if (closed) return;
    while (at < out.size()) {
      const ssize_t n = ::send(fd, out.data() + at, out.size() - at, MSG_NOSIGNAL);
      if (n > 0) {
        at += static_cast<std::size_t>(n);
        continue;
      }
      if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINPROGRESS || errno == ENOTCONN)
        break;
      closed = true;
      return;
    }
    if (!reads) return;
    char buf[65536];
    for (;;) {
      const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
      if (n > 0) {
        received += static_cast<std::size_t>(n);
        if (keep) in.append(buf, static_cast<std::size_t>(n));
        continue;
      }
      if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != ENOTCONN &&
                     errno != EINPROGRESS))
        closed = true;
      return;
    }
  }
};

msglay_optlist packed_options() {
  return {msglay_vpiprocessevents{ProcessEvents::automatic}, msglay_sndstr{SendStr::packed},
          msglay_rcv{Receive::packed_str}, msglay_sndbuf{1024}, msglay_rcvbuf{1024}};
}
msglay_optlist nullterminated_options() {
  return {msglay_vpiprocessevents{ProcessEvents::automatic},
          msglay_sndstr{SendStr::nullterminated}, msglay_rcv{Receive::untilnull_str},
          msglay_sndbuf{1024}, msglay_rcvbuf{1024}};
}

struct Hostile : ::testing::Test {
  ui::HeadlessUi ui;
  MessageLayer server{ui};
  Session listener = 0;
  std::vector<std::string> events;  // of the listener and every connection
  std::size_t accepted = 0, refused = 0, max_conns = 0, max_held = 0;
  std::vector<std::unique_ptr<RawClient>> clients;
  // Called for each text received; may answer.
  std::function<void(Session, const std::string&)> on_text;

  void listen(const msglay_optlist& options) {
    listener = server.listen(0, [this, options](Session s, const msglay_event& ev) {
      if (auto* c = ev.get_if<e_connect>(); c && s == listener) {
        ++accepted;
        server.set_handler(c->session, [this](Session x, const msglay_event& e) {
          if (auto* r = e.get_if<e_readstr>(); r && on_text) {
            on_text(x, r->text);
            return;
          }
          events.push_back(facts::to_text(e));
        }, options);
        return;
      }
      if (auto* e = ev.get_if<e_error>(); e && e->kind.is<msglay_errevlimit>()) ++refused;
      events.push_back(facts::to_text(ev));
    });
  }
  // One pass of the server's pump and of every client.
  void step() {
    ui.wait_fds(2);
    for (auto& c : clients) c->step();
    max_conns = std::max(max_conns, server.connections());
    max_held = std::max(max_held, server.held_bytes());
  }
  bool step_until(const std::function<bool()>& done, int seconds = 10) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      step();
    }
    return true;
  }
  int port() { return server.local_port(listener); }
};

std::string partial_packed_frame() {
  // A header for a frame of 1 MiB and 1 MiB - 1 of its bytes: never ended.
  std::string f = "\x00\x10\x00\x00"s + "REYALGSM";
  f.append(kMaxFrame - 1, 'p');
  return f;
}

// Many clients that each start a long frame and never end it: past the
// limits a connection is closed at once, and what is held stays bounded.
TEST_F(Hostile, ACrowdOfHalfSentFramesIsBounded) {
  struct Case {
    const char* name;
    Framing framing;
    std::string each_sends;
  };
  const Case cases[] = {
      {"packed header and 1 MiB - 1", Framing::packed, partial_packed_frame()},
      {"null-terminated text without its zero", Framing::nullterminated,
       std::string(kMaxFrame - 1, 'n')},
      {"connections that send nothing", Framing::packed, ""},
  };
  constexpr std::size_t kCrowd = 40;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    listen(c.framing == Framing::packed ? packed_options() : nullterminated_options());
    for (std::size_t i = 0; i < kCrowd; ++i) {
      clients.push_back(std::make_unique<RawClient>(port()));
      clients.back()->out = c.each_sends;
      clients.back()->reads = false;
      ASSERT_TRUE(step_until([&] { return accepted + refused == i + 1; })) << "client " << i;
    }
    const Limits l = server.limits();
    EXPECT_EQ(accepted, l.connections);
    EXPECT_EQ(refused, kCrowd - l.connections);
    // Everything sent that the server takes.
    ASSERT_TRUE(step_until([&] {
      std::size_t sent = 0;
      for (auto& k : clients) sent += k->at;
      return sent >= l.connections * c.each_sends.size();
    }));
    for (int i = 0; i < 20; ++i) step();
    EXPECT_LE(max_conns, l.connections);
    EXPECT_LE(max_held, l.held);
    EXPECT_EQ(server.connections(), l.connections);

    // The crowd goes; a good client is served again.
    clients.clear();
    ASSERT_TRUE(step_until([&] { return server.connections() == 0; }));
    events.clear();
    std::string got;
    on_text = [&](Session, const std::string& t) { got = t; };
    clients.push_back(std::make_unique<RawClient>(port()));
    clients.back()->out = encode(c.framing, "hello");
    ASSERT_TRUE(step_until([&] { return got == "hello"; }));
    EXPECT_EQ(server.held_bytes(), 0u);

    server.close_all();
    clients.clear();
    on_text = nullptr;
    accepted = refused = max_conns = max_held = 0;
  }
}

// Connections that hold a slot without completing a text: idle since they
// connected, trickling a long frame a byte every half second, or stopping
// inside a frame (also after a whole text). Beside them a legitimate peer
// that said one text and then pauses longer than the bound. The crowd
// takes every slot and a newcomer is closed at once; once the bound has
// passed on the Ui's clock the crowd is closed, the legitimate peer is
// still served, and so is the newcomer.
TEST_F(Hostile, ConnectionsWithoutAWholeTextLoseTheirSlots) {
  struct Case {
    const char* name;
    Framing framing;
    std::string first;      // sent at once
    std::string each_tick;  // sent again every half second
  };
  std::string header = "\x00\x10\x00\x00"s + "REYALGSM";  // a frame of 1 MiB
  const Case cases[] = {
      {"idle since it connected", Framing::packed, "", ""},
      {"a packed frame trickled", Framing::packed, header, "t"},
      {"a packed frame cut off", Framing::packed, header + std::string(500, 'c'), ""},
      {"a packed header cut off", Framing::packed, "\x00\x00"s, ""},
      {"a whole text, then a frame cut off", Framing::packed,
       encode(Framing::packed, "hi") + header + "cut", ""},
      {"a null-terminated text trickled", Framing::nullterminated, "n", "n"},
      {"a whole text, then one without its zero", Framing::nullterminated,
       encode(Framing::nullterminated, "hi") + "no zero", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    listen(c.framing == Framing::packed ? packed_options() : nullterminated_options());
    std::vector<std::string> got;
    on_text = [&](Session, const std::string& t) { got.push_back(t); };
    const Limits l = server.limits();

    clients.push_back(std::make_unique<RawClient>(port()));
    RawClient& legitimate = *clients.back();
    legitimate.out = encode(c.framing, "hello");
    ASSERT_TRUE(step_until([&] { return got.size() == 1; }));
    for (std::size_t i = 1; i < l.connections; ++i) {
      clients.push_back(std::make_unique<RawClient>(port()));
      clients.back()->out = c.first;
      ASSERT_TRUE(step_until([&] { return accepted == i + 1; }));
    }
    ASSERT_TRUE(step_until([&] {
      for (auto& k : clients)
        if (k->at < k->out.size()) return false;
      return true;
    }));
    auto newcomer = std::make_unique<RawClient>(port());
    ASSERT_TRUE(step_until([&] {
      newcomer->step();
      return refused == 1;
    }));
    newcomer.reset();

    // The clock passes the bound and one sweep more, half a second a step.
    for (std::int64_t t = 0; t <= l.incomplete_ms + kSweepMs; t += 500) {
      for (std::size_t i = 1; i < clients.size(); ++i) clients[i]->out += c.each_tick;
      step();
      ui.advance(500);
    }
    ASSERT_TRUE(step_until([&] { return server.connections() == 1; }));
    for (std::size_t i = 1; i < clients.size(); ++i) {
      ASSERT_TRUE(step_until([&] { return clients[i]->closed; })) << "client " << i;
    }
    EXPECT_EQ(std::count(events.begin(), events.end(), "e_error(msglay_errevtimeout)"),
              static_cast<std::ptrdiff_t>(l.connections - 1));
    EXPECT_FALSE(legitimate.closed);
    const std::size_t texts = c.first.find("hi") != std::string::npos ? l.connections : 1;
    EXPECT_EQ(got.size(), texts);

    // The legitimate peer goes on after its pause; a newcomer is served.
    legitimate.out += encode(c.framing, "still here");
    ASSERT_TRUE(step_until([&] { return got.back() == "still here"; }));
    clients.push_back(std::make_unique<RawClient>(port()));
    clients.back()->out = encode(c.framing, "new");
    ASSERT_TRUE(step_until([&] { return got.back() == "new"; }));
    EXPECT_EQ(server.connections(), 2u);

    server.close_all();
    clients.clear();
    events.clear();
    on_text = nullptr;
    accepted = refused = max_conns = max_held = 0;
  }
}

// A session this side wrote a text to is in use: it keeps its slot while
// its peer stays silent. The silent one beside it goes.
TEST_F(Hostile, AConnectionWrittenToKeepsItsSlot) {
  listen(packed_options());
  for (int i = 0; i < 2; ++i) clients.push_back(std::make_unique<RawClient>(port()));
  ASSERT_TRUE(step_until([&] { return accepted == 2; }));
  // Sessions are numbered in order: the listener's, then the accepted ones.
  const Session newest = listener + 2;
  ASSERT_TRUE(server.is_open(newest));
  server.write_str(newest, "welcome");
  for (std::int64_t t = 0; t <= kIncompleteMs + kSweepMs; t += 500) {
    step();
    ui.advance(500);
  }
  ASSERT_TRUE(step_until([&] { return server.connections() == 1; }));
  EXPECT_TRUE(server.is_open(newest));
  EXPECT_FALSE(server.is_open(listener + 1));
}

// Sessions that said a text and went quiet keep their slots while there
// is room; when a newcomer finds every slot taken, the session quiet
// longest goes, if it has been quiet for a minute. Every session here
// said a text; the clock is the Ui's.
TEST_F(Hostile, QuietSessionsYieldTheirSlotsToNewcomers) {
  listen(packed_options());
  std::vector<std::string> got;
  on_text = [&](Session, const std::string& t) { got.push_back(t); };
  const Limits l = server.limits();
  auto speak = [&](RawClient& c, const std::string& text) {
    const std::size_t before = got.size();
    c.out += encode(Framing::packed, text);
    return step_until([&] { return got.size() == before + 1 && got.back() == text; });
  };
  // Fifteen sessions speak a second apart; the first again at 100 s.
  for (std::size_t i = 0; i + 1 < l.connections; ++i) {
    clients.push_back(std::make_unique<RawClient>(port()));
    ASSERT_TRUE(speak(*clients.back(), "hello " + std::to_string(i)));
    ui.advance(1000);
  }
  ui.advance(100000 - 15000);
  ASSERT_TRUE(speak(*clients[0], "still here"));
  ui.advance(40000);

  // A slot is free: the newcomer takes it, the quiet ones stay.
  clients.push_back(std::make_unique<RawClient>(port()));
  ASSERT_TRUE(speak(*clients.back(), "the sixteenth"));
  EXPECT_EQ(server.connections(), l.connections);
  // Every slot taken: the one quiet longest (since 1 s) yields, not the
  // first, which spoke at 100 s.
  for (std::size_t yielded : {1u, 2u}) {
    SCOPED_TRACE(yielded);
    clients.push_back(std::make_unique<RawClient>(port()));
    ASSERT_TRUE(speak(*clients.back(), "newcomer"));
    ASSERT_TRUE(step_until([&] { return clients[yielded]->closed; }));
    EXPECT_EQ(server.connections(), l.connections);
  }
  EXPECT_EQ(refused, 0u);
  EXPECT_EQ(std::count(events.begin(), events.end(), "e_close(msglay_self)"), 2);
  for (std::size_t i : {0u, 3u, 14u, 15u}) {
    clients[i]->step();
    EXPECT_FALSE(clients[i]->closed) << i;
  }
  // Every session has spoken within the minute: a newcomer is refused.
  ASSERT_TRUE(speak(*clients[3], "here too"));
  for (std::size_t i = 4; i < 15; ++i) ASSERT_TRUE(speak(*clients[i], "and here"));
  clients.push_back(std::make_unique<RawClient>(port()));
  ASSERT_TRUE(step_until([&] {
    clients.back()->step();
    return refused == 1;
  }));
  EXPECT_EQ(server.connections(), l.connections);
}

// True once `fd` is ready for `events` (a wait on the socket's own state,
// ten seconds at most).
bool ready(int fd, short events) {
  pollfd p{fd, events, 0};
  return ::poll(&p, 1, 10000) == 1 && (p.revents & events) != 0;
}

// Peers that connect and close faster than the pump turns: the pump runs
// the listener before the reads that would find them closed. Their slots
// are free for the next connection all the same, and what one sent before
// it went is still read. The closes are in the server's sockets and the
// newcomer in the backlog (the test waits for both) before the one pump
// that handles them all.
TEST_F(Hostile, APeerThatClosedFreesItsSlotBeforeTheNextAccept) {
  listen(nullterminated_options());
  Limits l = server.limits();
  l.connections = 3;
  server.set_limits(l);
  std::vector<std::string> got;
  on_text = [&](Session, const std::string& t) { got.push_back(t); };
  for (int i = 0; i < 3; ++i) clients.push_back(std::make_unique<RawClient>(port()));
  ASSERT_TRUE(step_until([&] { return accepted == 3; }));
  clients[0]->out = encode(Framing::nullterminated, "last words");
  clients[0]->step();
  ASSERT_EQ(clients[0]->at, clients[0]->out.size());
  std::vector<int> served;
  for (Session s = listener + 1; s <= listener + 3; ++s) served.push_back(server.socket_of(s));
  clients.clear();
  for (int fd : served) ASSERT_TRUE(ready(fd, POLLRDHUP)) << fd;
  RawClient newcomer(port());
  ASSERT_TRUE(ready(newcomer.fd, POLLOUT));
  newcomer.out = encode(Framing::nullterminated, "hello");
  newcomer.step();
  ASSERT_TRUE(ready(server.socket_of(listener), POLLIN));

  ui.wait_fds(0);
  EXPECT_EQ(refused, 0u);
  EXPECT_EQ(accepted, 4u);
  ASSERT_TRUE(step_until([&] { return !got.empty() && got.back() == "hello"; }));
  EXPECT_EQ(got, (std::vector<std::string>{"last words", "hello"}));
  EXPECT_EQ(std::count(events.begin(), events.end(), "e_close(msglay_incoming)"), 3);
  EXPECT_EQ(server.connections(), 1u);
}

// A peer that sends requests faster than it reads the answers: the server
// stops reading it while its answers wait, so the bytes held stay near the
// queue limit; when the peer reads again, every answer comes, in order.
TEST_F(Hostile, APeerThatDoesNotReadIsSlowedNotBuffered) {
  constexpr int kRequests = 1000;
  const std::string answer(64 << 10, 'a');
  int answered = 0;
  listen(packed_options());
  on_text = [&](Session s, const std::string& t) {
    ++answered;
    server.write_str(s, t + ":" + answer);
  };
  clients.push_back(std::make_unique<RawClient>(port()));
  RawClient& peer = *clients.back();
  peer.reads = false;
  for (int i = 0; i < kRequests; ++i) peer.out += encode(Framing::packed, std::to_string(i));
  ASSERT_TRUE(step_until([&] { return accepted == 1; }));
  for (int i = 0; i < 200; ++i) step();
  const Limits l = server.limits();
  // The queue over its limit by one answer, its string's room doubled.
  const std::size_t kBound = 2 * (l.queued + answer.size()) + (std::size_t{128} << 10);
  EXPECT_LT(answered, kRequests);
  EXPECT_LE(max_held, kBound);

  // Reading again: the rest is read and answered, nothing lost.
  peer.reads = true;
  peer.keep = true;
  std::size_t total = 0;
  for (int i = 0; i < kRequests; ++i)
    total += encode(Framing::packed, std::to_string(i) + ":" + answer).size();
  ASSERT_TRUE(step_until([&] { return answered == kRequests && peer.in.size() >= total; }, 30))
      << answered << " answered, " << peer.in.size() << " of " << total << " bytes received";
  Decoder d(Framing::packed);
  int next = 0;
  d.feed(peer.in, [&](const msglay_event& ev) {
    auto* r = ev.get_if<e_readstr>();
    if (r && r->text.substr(0, r->text.find(':')) == std::to_string(next)) ++next;
    return true;
  });
  EXPECT_EQ(next, kRequests);
  EXPECT_LE(max_held, kBound);
}

// With the option lists' 1024-byte buffers set after the connection is
// made, a MiB still arrives at once: reading goes on while there is data
// and the socket's buffers are not shrunk under it (a MiB took a minute).
TEST_F(Hostile, AMebibyteArrivesQuicklyInEachFraming) {
  for (Framing f : {Framing::packed, Framing::nullterminated, Framing::unpacked}) {
    SCOPED_TRACE(static_cast<int>(f));
    const msglay_optlist options = {
        msglay_vpiprocessevents{ProcessEvents::automatic},
        msglay_sndstr{f == Framing::packed ? SendStr::packed
                      : f == Framing::nullterminated ? SendStr::nullterminated
                                                     : SendStr::unpacked},
        msglay_rcv{f == Framing::packed ? Receive::packed_str
                   : f == Framing::nullterminated ? Receive::untilnull_str
                                                  : Receive::unpacked_str},
        msglay_sndbuf{1024}, msglay_rcvbuf{1024}};
    listen(options);
    std::size_t got = 0;
    on_text = [&](Session, const std::string& t) { got += t.size(); };
    MessageLayer client(ui);
    const Session c = client.connect("127.0.0.1", port(), nullptr, options);
    ASSERT_TRUE(step_until([&] { return accepted == 1; }));
    const std::string text(kMaxFrame - 1, 't');
    const auto start = std::chrono::steady_clock::now();
    client.write_str(c, text);
    ASSERT_TRUE(step_until([&] { return got == text.size(); }, 20)) << got;
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(took, std::chrono::seconds(3));
    client.close_all();
    server.close_all();
    on_text = nullptr;
    accepted = 0;
  }
}

}  // namespace
}  // namespace kq::net
