// The message layer over loopback sockets, pumped by the headless Ui.

#include "platform/net/layer.h"

#include <gtest/gtest.h>
#include <linux/sockios.h>
#include <sys/ioctl.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "platform/facts/text_codec.h"
#include "platform/text/run_error.h"
#include "platform/ui/headless_ui.h"

namespace kq::net {
namespace {

using namespace std::string_literals;

// The sending and receiving modes come from the same framing, so a layer given these options can
// read what a peer with the same options writes.
msglay_optlist options(Framing f) {
  const SendStr snd = f == Framing::packed          ? SendStr::packed
                      : f == Framing::nullterminated ? SendStr::nullterminated
                                                      : SendStr::unpacked;
  const Receive rcv = f == Framing::packed          ? Receive::packed_str
                      : f == Framing::nullterminated ? Receive::untilnull_str
                                                      : Receive::unpacked_str;
  return {msglay_vpiprocessevents{ProcessEvents::automatic}, msglay_sndstr{snd}, msglay_rcv{rcv},
          msglay_sndbuf{1024}, msglay_rcvbuf{1024}};
}

// Both layers share one Ui, so a single wait_fds turns the two ends of a connection on the test's
// own thread. The Ui is declared first because the layers are built from it and must be destroyed
// before it.
struct Loopback : ::testing::Test {
  ui::HeadlessUi ui;
  MessageLayer server{ui};
  MessageLayer client{ui};
  std::vector<std::string> server_events, client_events;
  Session listener = 0, accepted = 0, conn = 0;

  // Pumps until `done` holds; false after five seconds.
  bool pump_until(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The condition is tested before the clock: one that already holds succeeds without pumping,
    // and one that came true in the last pass counts even if the time is up.
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      ui.wait_fds(20);
    }
    return true;
  }
  // The handler keeps a reference to the vector, not a copy, so the vector must still exist
  // whenever the handler is called.
  Handler recorder(std::vector<std::string>& into) {
    return [&into](Session, const msglay_event& ev) { into.push_back(facts::to_text(ev)); };
  }
  // A listener whose accepted connections get `f`, and a client of it.
  void open(Framing f) {
    // The framing is captured by value because the handler runs from a later pump, after open()
    // has returned. By then `listener` is assigned too, which the comparison below relies on.
    listener = server.listen(0, [this, f](Session s, const msglay_event& ev) {
      server_events.push_back(facts::to_text(ev));
      if (auto* c = ev.get_if<e_connect>(); c && s == listener) {
        accepted = c->session;
        // Set while the accept is still being handled, so the connection's first bytes are already
        // decoded in framing `f` and their events follow e_connect in the same list.
        server.set_handler(accepted, recorder(server_events), options(f));
      }
    });
    conn = client.connect("127.0.0.1", server.local_port(listener), recorder(client_events),
                          options(f));
  }
};

TEST_F(Loopback, TextsBothWaysInEachFraming) {
  for (Framing f : {Framing::packed, Framing::nullterminated}) {
    // The checks below use fixed indexes and counts, so each framing has to start from empty
    // lists.
    server_events.clear();
    client_events.clear();
    open(f);
    client.write_str(conn, "before the connection");  // queued
    ASSERT_TRUE(pump_until([&] { return server_events.size() >= 2; }));
    EXPECT_EQ(server_events[0], "e_connect(" + std::to_string(accepted) + ")");
    EXPECT_EQ(server_events[1], "e_readstr(\"before the connection\")");
    EXPECT_EQ(client_events.at(0), "e_connect(" + std::to_string(conn) + ")");

    // Longer than the socket buffers: queued and put together again.
    const std::string big(200000, 'b');
    server.write_str(accepted, big);
    server.write_str(accepted, "second");
    // Three events: the e_connect, the long text, then the short one, which may not overtake the
    // unsent part of the long one.
    ASSERT_TRUE(pump_until([&] { return client_events.size() >= 3; }));
    EXPECT_EQ(client_events[1], "e_readstr(\"" + big + "\")");
    EXPECT_EQ(client_events[2], "e_readstr(\"second\")");

    // The peer's last bytes come before its close.
    client.write_str(conn, "last");
    client.close_all();
    // No pump runs before this check: close_all reports the close from inside the call, while the
    // result of a connect comes only from the pump.
    EXPECT_EQ(client_events.back(), "e_close(msglay_self)");
    ASSERT_TRUE(pump_until([&] { return server_events.size() >= 4; }));
    EXPECT_EQ(server_events[2], "e_readstr(\"last\")");
    EXPECT_EQ(server_events[3], "e_close(msglay_incoming)");
    EXPECT_FALSE(server.is_open(accepted));
    // A closed session sends nothing and succeeds.
    EXPECT_NO_THROW(server.write_str(accepted, "into the void"));
    server.close_all();
    // The accepted session already ended with the peer's close, so the listener is the one left to
    // report here.
    EXPECT_EQ(server_events.back(), "e_close(msglay_self)");  // the listener
  }
}

TEST_F(Loopback, RefusedConnectionAndUnresolvedNameAreEvents) {
  listener = server.listen(0, recorder(server_events));
  const int port = server.local_port(listener);
  // Listening on port 0 lets the system pick a port; closing that listener leaves a number nobody
  // listens on, so the connect is refused. 111 is ECONNREFUSED on Linux.
  server.close_all();
  conn = client.connect("127.0.0.1", port, recorder(client_events), options(Framing::unpacked));
  EXPECT_TRUE(client_events.empty());  // never from inside the call
  ASSERT_TRUE(pump_until([&] { return !client_events.empty(); }));
  EXPECT_EQ(client_events[0], "e_error(msglay_erreventconnect(111))");
  EXPECT_EQ(client.last_error(), 111u);

  client_events.clear();
  client.connect("", 50100, recorder(client_events), options(Framing::unpacked));
  ASSERT_TRUE(pump_until([&] { return !client_events.empty(); }));
  EXPECT_EQ(client_events[0], "e_error(msglay_errevconnect)");
  EXPECT_EQ(client.open_sessions(), 0u);
}

TEST_F(Loopback, HostNameIsResolvedOffThePump) {
  listener = server.listen(0, recorder(server_events));
  conn = client.connect("localhost", server.local_port(listener), recorder(client_events),
                        options(Framing::unpacked));
  ASSERT_TRUE(pump_until([&] { return !client_events.empty() && !server_events.empty(); }));
  EXPECT_EQ(client_events[0], "e_connect(" + std::to_string(conn) + ")");
}

TEST_F(Loopback, OversizedOrGarbageFramesLeaveTheReceiverRunning) {
  open(Framing::packed);
  ASSERT_TRUE(pump_until([&] { return accepted != 0 && !client_events.empty(); }));
  // Eight bytes are fewer than the 12 of a packed header (4 of length, then REYALGSM), so the
  // error has to come from the mismatch itself, without waiting for a whole header.
  client.write_raw(conn, "garbage!");
  ASSERT_TRUE(pump_until([&] { return server_events.size() >= 2; }));
  EXPECT_EQ(server_events[1], "e_error(msglay_errevreadpacked)");
  // The bad bytes must not stay in front of this frame, or it would be misread; the session itself
  // stays open.
  client.write_str(conn, "fine");
  ASSERT_TRUE(pump_until([&] { return server_events.size() >= 3; }));
  EXPECT_EQ(server_events[2], "e_readstr(\"fine\")");

  // Over the limit: closed at once, the rest is not read.
  client.write_raw(conn, "\x7f\0\0\0REYALGSM"s + std::string(5000, 'x'));
  // The length is sent highest byte first: 7f 00 00 00 announces 2130706432 bytes, far over the 1
  // MiB of kMaxFrame, so the header alone is enough to end the session.
  ASSERT_TRUE(pump_until([&] { return server_events.size() >= 5; }));
  EXPECT_EQ(server_events[3], "e_error(msglay_errevreadlong)");
  EXPECT_EQ(server_events[4], "e_close(msglay_self)");
  EXPECT_FALSE(server.is_open(accepted));
  ASSERT_TRUE(pump_until([&] { return client_events.size() >= 2; }));
  // Closing a socket that still has unread bytes makes TCP send a reset instead of an orderly end,
  // so the client may see either event.
  EXPECT_TRUE(client_events[1] == "e_close(msglay_incoming)" ||
              client_events[1] == "e_error(msglay_errevread)")
      << client_events[1];
  // The listener still takes connections.
  client.connect("127.0.0.1", server.local_port(listener), recorder(client_events),
                 options(Framing::packed));
  ASSERT_TRUE(pump_until([&] { return server_events.size() >= 6; }));
  EXPECT_EQ(server_events[5].substr(0, 10), "e_connect(");
}

TEST_F(Loopback, ListeningOnABusyPortRaises) {
  listener = server.listen(0, recorder(server_events));
  const int port = server.local_port(listener);
  try {
    // A port that cannot be bound raises from the call itself; no event is awaited.
    client.listen(port, recorder(client_events));
    FAIL() << "listened twice";
  } catch (const RunError& e) {
    EXPECT_EQ(e.code(), kErrListen);
    EXPECT_NE(client.last_error(), 0u);
  }
  try {
    // 70000 does not fit a 16-bit port (65535 at most), so this raises at once, unlike a refused
    // connection, which arrives as an event.
    client.connect("127.0.0.1", 70000, recorder(client_events), {});
    FAIL() << "connected to a port out of range";
  } catch (const RunError& e) {
    EXPECT_EQ(e.code(), kErrConnect);
  }
}

}  // namespace
}  // namespace kq::net

namespace kq::net {
namespace {

// A handler that pumps events (a dialogue over the received text does)
// gets the next frames only after the chunk in hand is decoded.
TEST_F(Loopback, AHandlerThatPumpsDoesNotReorderFrames) {
  std::string rest;
  bool arrived = false;
  listener = server.listen(0, [this, &rest, &arrived](Session s, const msglay_event& ev) {
    auto* c = ev.get_if<e_connect>();
    if (!c || s != listener) return;
    accepted = c->session;
    server.set_handler(accepted, [this, &rest, &arrived](Session, const msglay_event& e) {
      auto* r = e.get_if<e_readstr>();
      if (!r) return;
      server_events.push_back(r->text);
      // The rest arrives while the first frame is handled: pumped until
      // this side's socket has it (sent and acknowledged), then a few
      // passes more.
      if (server_events.size() == 1) {
        // Sent for the first frame only: its text is recorded before the nested pump, so a later
        // or nested call sees a size of 2 or more and skips this.
        client.write_raw(conn, rest);
        // An empty queue means the layer has handed everything to the socket; SIOCOUTQ at 0 means
        // the other side's kernel has acknowledged it.
        arrived = pump_until([&] {
          int unacked = -1;
          return client.queued(conn) == 0 &&
                 ::ioctl(client.socket_of(conn), SIOCOUTQ, &unacked) == 0 && unacked == 0;
        });
      }
      // These passes give later frames the chance to be handled too early; if they were, their
      // texts would be recorded out of order.
      for (int i = 0; i < 5; ++i) ui.wait_fds(5);
    }, options(Framing::packed));
  });
  conn = client.connect("127.0.0.1", server.local_port(listener), nullptr,
                        options(Framing::packed));
  std::string many;
  std::vector<std::string> want;
  for (int i = 0; i < 40; ++i) {
    want.push_back("frame " + std::to_string(i));
    many += encode(Framing::packed, want.back());
  }
  // Split so that the first chunk ends inside the second frame.
  rest = many.substr(37);
  client.write_raw(conn, many.substr(0, 37));
  ASSERT_TRUE(pump_until([&] { return server_events.size() >= want.size(); }));
  EXPECT_EQ(server_events, want);
  EXPECT_TRUE(arrived);
}

}  // namespace
}  // namespace kq::net

namespace kq::net {
namespace {

// Disconnect from inside a handler, in the middle of a chunk of several
// texts: the rest of the chunk is dropped with the connection.
TEST_F(Loopback, AHandlerMayCloseEverythingMidChunk) {
  for (Framing f : {Framing::nullterminated, Framing::packed}) {
    server_events.clear();
    listener = server.listen(0, [this, f](Session s, const msglay_event& ev) {
      auto* c = ev.get_if<e_connect>();
      if (!c || s != listener) return;
      server.set_handler(c->session, [this](Session, const msglay_event& e) {
        server_events.push_back(facts::to_text(e));
        // The close is reported to this same handler before close_all returns, so e_close is
        // recorded while the first text is still being handled.
        if (e.is<e_readstr>()) server.close_all();
      }, options(f));
    });
    conn = client.connect("127.0.0.1", server.local_port(listener), nullptr, options(f));
    const std::string two = encode(f, "one") + encode(f, "two");
    // The cut falls inside the first text in either framing: after "on", or halfway through the 4
    // length bytes.
    client.write_raw(conn, two.substr(0, 2));
    client.write_raw(conn, two.substr(2));
    ASSERT_TRUE(pump_until([&] { return !server_events.empty(); }));
    // One more pass, in which a wrongly kept "two" would show up.
    ui.wait_fds(50);
    // Only one close is listed although the listener closes as well: its handler ignores whatever
    // is not an e_connect.
    EXPECT_EQ(server_events,
              (std::vector<std::string>{"e_readstr(\"one\")", "e_close(msglay_self)"}));
    EXPECT_EQ(server.open_sessions(), 0u);
    client.close_all();
  }
}

}  // namespace
}  // namespace kq::net
