// Peer sessions: the dispatch of received text, the option lists, and
// sessions over loopback sockets against a bare message layer.

#include "dialogue/peer.h"

#include <gtest/gtest.h>
#include <linux/sockios.h>
#include <sys/ioctl.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <string>

#include "fixture.h"
#include "kb/kb.h"
#include "platform/facts/text_codec.h"
#include "../support/resident.h"
#include "state/main_facts.h"
#include "state/screencfg_facts.h"

namespace kq::dialogue::testing {
namespace {

class PeerTest : public DialogueTest {
 protected:
  PeerTest() {
    support::open_kb(ctx);
    ctx.dialogue.peer = &peer;
  }
  ~PeerTest() override { ctx.dialogue.peer = nullptr; }

  // What proc_inet_str wrote, and whether it handled the text.
  std::pair<bool, std::string> dispatch(const std::string& text) {
    ui.message_clear();
    const bool ok = proc_inet_str(ctx, text);
    return {ok, ui.message_text()};
  }
  bool pump_until(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      ui.wait_fds(20);
    }
    return true;
  }
  bool shown(const std::string& text) {
    return pump_until([&] { return ui.message_text().find(text) != std::string::npos; });
  }
  std::string partner() const {
    auto t = ctx.dialogue.facts.first<talk_to>();
    return t ? t->partner : "";
  }
  std::string protocol() const {
    auto t = ctx.dialogue.facts.first<inet_protocol>();
    return t ? t->protocol : "";
  }
  // This copy listens with zero-terminated framing and runs received text
  // as dialogue; `remote` connects to it. The remote session, none when the
  // connection was not seen.
  std::optional<net::Session> serve_natural(net::MessageLayer& remote) {
    if (!inetmsg_open(ctx, "server", "", 0)) return std::nullopt;
    set_framing(ctx, net::Framing::nullterminated);
    const auto c = remote.connect("127.0.0.1", peer.listening_port(), nullptr,
                                  {net::msglay_sndstr{net::SendStr::nullterminated}});
    if (!shown("e_connect(")) return std::nullopt;
    put(ctx.dialogue.facts, inet_protocol{"natural"});
    return c;
  }

  PeerSessions peer{ctx};
};

TEST_F(PeerTest, ControlLines) {
  struct Case {
    const char* text;
    int answer;  // the box's button, -1: no box expected
    bool handled;
    const char* partner;
    const char* protocol;
    const char* written;
  };
  const Case cases[] = {
      {"#talk_to(\"Ann\")", -1, true, "Ann", "", ""},
      {"#talk_to(\"Bob Smith\")", -1, true, "Bob", "", ""},
      {"#talk_to(\"remote_user\")", 0, true, "remote_user", "", ""},
      {"#talk_to(\"remote_user\")", 1, true, "", "", "\nThe partner is not changed from the remote side."},
      {"#inet_protocol(\"natural\")", 0, true, "", "natural", ""},
      {"#inet_protocol(\"natural\")", 1, true, "", "", "\nProtocol not changed."},
      {"#msg(\"Yes\")", -1, true, "", "", "\nYes"},
      // Not control lines: on to the later cases (here the ehandler rule,
      // which is not there).
      {"#msg(\"Y", -1, true, "", "", ""},
      {"#talk_to (\"Ann\")", -1, true, "", "", ""},
      {"#other(\"x\")", -1, true, "", "", ""},
  };
  for (const Case& c : cases) {
    ctx.dialogue.facts.remove_all<talk_to>();
    ctx.dialogue.facts.remove_all<inet_protocol>();
    const std::size_t boxes = ui.boxes().size();
    if (c.answer >= 0) ui.answer_ask(c.answer);
    auto [ok, out] = dispatch(c.text);
    EXPECT_EQ(ok, c.handled) << c.text;
    EXPECT_EQ(partner(), c.partner) << c.text;
    EXPECT_EQ(protocol(), c.protocol) << c.text;
    EXPECT_EQ(out, c.written) << c.text;
    EXPECT_EQ(ui.boxes().size(), boxes + (c.answer >= 0 ? 1 : 0)) << c.text;
    if (c.answer >= 0) {
      EXPECT_EQ(ui.boxes().back().title, "Peer");
    }
  }
  // A closed box (the headless default) keeps the protocol.
  auto [ok, out] = dispatch("#inet_protocol(\"natural\")");
  EXPECT_TRUE(ok);
  EXPECT_EQ(protocol(), "");
  EXPECT_EQ(ui.boxes().back().text, "The peer asks to switch the protocol to natural. Allow?");
}

TEST_F(PeerTest, ChatDialogueAndRule) {
  // Chat wins over natural while the partner is remote.
  put(ctx.dialogue.facts, inet_protocol{"natural"});
  put(ctx.dialogue.facts, talk_to{"remote_user"});
  reactor.window = "old";
  EXPECT_TRUE(dispatch("hello there").first);
  EXPECT_EQ(*reactor.window, "hello there");
  EXPECT_TRUE(reactor.calls.empty());
  // Without an answer text window chat fails the dispatch.
  reactor.window.reset();
  EXPECT_FALSE(dispatch("hello").first);

  // Natural: the text runs as dialogue, with the rights of the peer.
  put(ctx.dialogue.facts, talk_to{"Ann"});
  bool from_peer = false;
  reactor.react = [&](Context& c, const parser::sent&) {
    from_peer = c.dialogue.from_peer;
    return true;
  };
  EXPECT_TRUE(dispatch("the dog likes the cat.").first);
  EXPECT_EQ(reactor.texts(), std::vector<std::string>{"the dog likes the cat."});
  EXPECT_TRUE(from_peer);
  EXPECT_FALSE(ctx.dialogue.from_peer);

  // Otherwise the ehandler rule; without one nothing more happens.
  ctx.dialogue.facts.remove_all<inet_protocol>();
  auto [ok, out] = dispatch("plain text");
  EXPECT_TRUE(ok);
  EXPECT_EQ(out, "");
  EXPECT_EQ(reactor.calls.size(), 1u);
}

TEST_F(PeerTest, AnErrorOfTheRuleStaysInTheHandler) {
  kb::close_kb(ctx);  // the goal now raises: no knowledge base open
  std::pair<bool, std::string> r;
  EXPECT_NO_THROW(r = dispatch("plain text"));
  EXPECT_TRUE(r.first);
  ASSERT_FALSE(ui.boxes().empty());
  EXPECT_EQ(ui.boxes().back().kind, ui::HeadlessUi::BoxKind::error);
  EXPECT_EQ(ui.sounds().size(), 1u);
}

TEST_F(PeerTest, OptionListsFollowTheFramingFlags) {
  auto text = [&](const char* side) { return facts::to_text(*def_msglay_optlist(ctx, side)); };
  EXPECT_EQ(text("server"),
            "[msglay_vpiprocessevents(automatic),msglay_rcv(unpacked_str),msglay_sndstr(unpacked),"
            "msglay_sndbuf(1024),msglay_rcvbuf(1024)]");
  set_framing(ctx, net::Framing::packed);
  EXPECT_EQ(text("client"),
            "[msglay_vpiprocessevents(automatic),msglay_sndstr(packed),msglay_rcv(packed_str),"
            "msglay_sndbuf(1024),msglay_rcvbuf(1024)]");
  EXPECT_EQ(ctx.state.screencfg.count<state::send_packed_flag>(), 1u);
  // Both stored (an old screen.cfg): null-terminated.
  ctx.state.screencfg.add(state::send_nullterminated_flag{});
  EXPECT_EQ(framing(ctx), net::Framing::nullterminated);
  set_framing(ctx, net::Framing::unpacked);
  EXPECT_EQ(framing(ctx), net::Framing::unpacked);
  EXPECT_FALSE(ctx.state.screencfg.has<state::send_packed_flag>());
  EXPECT_FALSE(def_msglay_optlist(ctx, "other"));
}

TEST_F(PeerTest, TheProtocolBuiltIn) {
  // No session: nothing sent, nothing changed.
  EXPECT_FALSE(set_inet_protocol(ctx, "natural"));
  EXPECT_EQ(protocol(), "");
  ASSERT_TRUE(inetmsg_open(ctx, "server", "", 0));
  net::MessageLayer remote(ui);
  remote.connect("127.0.0.1", peer.listening_port(), nullptr, {});
  ASSERT_TRUE(shown("e_connect("));
  ui.message_clear();
  EXPECT_TRUE(set_inet_protocol(ctx, "natural"));
  EXPECT_EQ(ui.message_text(), "\nWrite: #inet_protocol(\"natural\")");
  EXPECT_EQ(protocol(), "natural");
  // From a sentence of the peer the local user is asked; a closed box is no.
  ctx.dialogue.from_peer = true;
  ui.message_clear();
  EXPECT_FALSE(set_inet_protocol(ctx, "other"));
  ctx.dialogue.from_peer = false;
  EXPECT_EQ(ui.message_text(), "\nProtocol not changed.");
  EXPECT_EQ(protocol(), "natural");
}

TEST_F(PeerTest, BadPortTextsOpenNothing) {
  for (const char* port : {"50100x", "", "0", "65536", "-1", " 80"}) {
    ui.message_clear();
    EXPECT_FALSE(proc_conn_dlog(ctx, true, "", port)) << port;
    EXPECT_EQ(ui.message_text(), std::string("\nInvalid port: ") + port + ".");
  }
  EXPECT_EQ(peer.layer().open_sessions(), 0u);
  EXPECT_FALSE(inetmsg_open(ctx, "other", "", 50100));
}

// Every opening error says why; none writes only a line break.
TEST_F(PeerTest, OpeningErrorsSayWhy) {
  net::MessageLayer other(ui);
  const int busy = other.local_port(other.listen(0, nullptr));
  struct Case {
    const char* side;
    int port;
    std::string written;
  };
  const Case cases[] = {
      {"server", busy,
       "\nServer: can't listen on port " + std::to_string(busy) + ": the port is in use."},
      {"server", 70000, "\nServer: can't listen on port 70000: Invalid argument."},
      {"client", 70000, "\nNot able to connect to server\nError: 22"},
  };
  for (const Case& c : cases) {
    ui.message_clear();
    EXPECT_FALSE(inetmsg_open(ctx, c.side, "127.0.0.1", c.port)) << c.side << " " << c.port;
    EXPECT_EQ(ui.message_text(), c.written);
  }
  // As the Connect dialog's OK does it.
  ui.message_clear();
  EXPECT_FALSE(proc_conn_dlog(ctx, true, "", std::to_string(busy)));
  EXPECT_EQ(ui.message_text(), cases[0].written);
  EXPECT_EQ(peer.socks().count<sock>(), 0u);
}

// Past the layer's limit a new connection is closed at once, with a line.
TEST_F(PeerTest, AConnectionPastTheLimitIsClosedWithALine) {
  ASSERT_TRUE(inetmsg_open(ctx, "server", "", 0));
  peer.layer().set_limits({2, std::size_t{32} << 20, std::size_t{1} << 20});
  net::MessageLayer remote(ui);
  std::vector<std::string> got;
  for (int i = 0; i < 3; ++i)
    remote.connect("127.0.0.1", peer.listening_port(),
                   [&](net::Session, const net::msglay_event& ev) {
                     got.push_back(facts::to_text(ev));
                   }, {});
  ASSERT_TRUE(shown(std::string("\n") + std::string(kConnectionRefused)));
  ASSERT_TRUE(pump_until([&] { return got.size() >= 4; }));
  EXPECT_EQ(peer.socks().count<sock>(), 2u);
  EXPECT_EQ(peer.layer().connections(), 2u);
  // A crowd writes a line now and then, not one a connection.
  for (int i = 0; i < 150; ++i)
    remote.connect("127.0.0.1", peer.listening_port(), nullptr, {});
  ASSERT_TRUE(shown("\nServer: 100 new connections were closed at once"));
  for (int i = 0; i < 20; ++i) ui.wait_fds(10);
  const std::string m = ui.message_text();
  std::size_t lines = 0;
  for (std::size_t at = m.find("closed at once"); at != std::string::npos;
       at = m.find("closed at once", at + 1))
    ++lines;
  EXPECT_EQ(lines, 2u);
  inetmsg_close(ctx);
}

TEST_F(PeerTest, ServerSessionOverLoopback) {
  ui.message_clear();
  ASSERT_TRUE(inetmsg_open(ctx, "server", "", 0));
  EXPECT_EQ(ui.message_text(), "\nListening...");
  const int port = peer.listening_port();
  ASSERT_NE(port, 0);

  net::MessageLayer remote(ui);
  std::vector<std::string> got;
  const auto c = remote.connect(
      "127.0.0.1", port,
      [&](net::Session, const net::msglay_event& ev) { got.push_back(facts::to_text(ev)); },
      {net::msglay_sndstr{net::SendStr::unpacked}});
  ASSERT_TRUE(shown("\nServer: e_connect("));
  ASSERT_EQ(peer.socks().count<sock>(), 1u);

  remote.write_str(c, "#msg(\"Yes\")");
  ASSERT_TRUE(shown("\n0.0.0 #msg(\"Yes\")\nYes"));

  ASSERT_TRUE(pump_until([&] { return !got.empty(); }));  // the client's e_connect
  EXPECT_TRUE(inetmsg_write(ctx, "an answer"));
  ASSERT_TRUE(pump_until([&] { return got.size() >= 2; }));
  EXPECT_EQ(got[1], "e_readstr(\"an answer\")");

  // The peer goes: the session leaves sock, and writing fails.
  remote.close_all();
  ASSERT_TRUE(shown("\nServer: e_close(msglay_incoming)"));
  EXPECT_EQ(peer.socks().count<sock>(), 0u);
  ui.message_clear();
  EXPECT_FALSE(inetmsg_write(ctx, "lost"));
  EXPECT_EQ(ui.message_text(), "");

  // A typed sentence for the remote partner cannot be forwarded.
  put(ctx.dialogue.facts, talk_to{"remote_user"});
  EXPECT_EQ(go("the dog likes the cat."), "\nNo connection to the peer.");

  ui.message_clear();
  inetmsg_close(ctx);
  EXPECT_EQ(ui.message_text(), "\nServer: e_close(msglay_self)\nClosed.");
  ui.message_clear();
  inetmsg_close(ctx);
  EXPECT_EQ(ui.message_text(), "\nClosed.");
}

TEST_F(PeerTest, ClientSessionAndRefusal) {
  net::MessageLayer remote(ui);
  std::vector<std::string> got;
  const auto l = remote.listen(0, [&](net::Session, const net::msglay_event& ev) {
    got.push_back(facts::to_text(ev));
  });
  const int port = remote.local_port(l);
  set_framing(ctx, net::Framing::nullterminated);

  ui.message_clear();
  ASSERT_TRUE(inetmsg_open(ctx, "client", "127.0.0.1", port));
  EXPECT_EQ(ui.message_text(), "\nConnecting...");
  // Written before the connection is made: queued.
  EXPECT_TRUE(inetmsg_write(ctx, "early"));
  ASSERT_TRUE(shown("\nClient: e_connect("));
  ASSERT_TRUE(pump_until([&] { return got.size() >= 2; }));
  EXPECT_EQ(got[1], "e_readstr(\"early\")");  // the listener's default framing: unpacked
  remote.close_all();
  ASSERT_TRUE(shown("\nClient: e_close(msglay_incoming)"));

  // Nobody listens any more: the refusal is an event, and the session goes.
  ui.message_clear();
  ASSERT_TRUE(inetmsg_open(ctx, "client", "127.0.0.1", port));
  ASSERT_TRUE(shown("\nClient: e_error(msglay_erreventconnect(111))"));
  EXPECT_EQ(peer.socks().count<sock>(), 0u);
  EXPECT_FALSE(inetmsg_write(ctx, "x"));
}

// A received text is shown in the message window cut to its first 200
// characters, with its length; the text itself goes on whole. So is the
// text of a #msg and of an event that nothing took.
TEST_F(PeerTest, AReceivedTextIsShownCutWithItsLength) {
  net::MessageLayer remote(ui);
  const auto served = serve_natural(remote);
  ASSERT_TRUE(served);
  const net::Session c = *served;
  const std::string at_bound = "the dog likes " + std::string(kShownReceived - 14, 'a');
  const std::string long_text = "the dog likes " + std::string(5000, 'b') + ".";
  const std::string long_msg(300, 'm');
  struct Case {
    std::string sent;
    std::string shown;
  };
  const Case cases[] = {
      {at_bound, "\n0.0.0 " + at_bound + "\n"},
      {at_bound + "!", "\n0.0.0 " + at_bound + "... (201 characters)\n"},
      {long_text, "\n0.0.0 " + long_text.substr(0, 200) + "... (5015 characters)\n"},
      {"#msg(\"" + long_msg + "\")",
       "\n0.0.0 #msg(\"" + long_msg.substr(0, 194) + "... (308 characters)\n" +
           long_msg.substr(0, 200) + "... (300 characters)"},
  };
  for (const Case& k : cases) {
    ui.message_clear();
    remote.write_str(c, k.sent);
    ASSERT_TRUE(shown(k.shown)) << ui.message_text();
    // The dialogue had the text whole.
    auto ran = ctx.state.main.first<state::tmp_str2>();
    if (k.sent[0] != '#') {
      EXPECT_TRUE(ran && ran->value == k.sent);
    }
  }
  // Chat without a text window to take it: the event is written, cut too.
  put(ctx.dialogue.facts, talk_to{"remote_user"});
  reactor.window.reset();
  ui.message_clear();
  remote.write_str(c, long_text);
  const std::string cut = long_text.substr(0, 200) + "... (5015 characters)";
  ASSERT_TRUE(shown("\nServer: e_readstr(\"" + cut + "\")")) << ui.message_text();
  inetmsg_close(ctx);
}

// A peer that sends 160 texts of 1 MiB, each too long to be read: the
// listening copy's memory stays within 50 MB of what it was before them.
TEST_F(PeerTest, AFloodOfLongTextsLeavesTheMemoryAsItWas) {
  net::MessageLayer remote(ui);
  const auto served = serve_natural(remote);
  ASSERT_TRUE(served);
  const net::Session c = *served;
  std::string text = "Zed likes " + std::string(net::kMaxFrame - 12, 'q') + ".";
  ASSERT_EQ(text.size(), net::kMaxFrame - 1);
  const std::string line = "\n" + std::string(kSentenceTooLong);
  auto shown_lines = [&] {
    const std::string m = ui.message_text();
    std::size_t n = 0;
    for (auto at = m.find(line); at != std::string::npos; at = m.find(line, at + 1)) ++n;
    return n;
  };
  const long start = test::resident_kb();
  ASSERT_GT(start, 0);
  long most = start;
  for (int i = 0; i < 160; ++i) {
    remote.write_str(c, text);
    ASSERT_TRUE(pump_until([&] { return shown_lines() == static_cast<std::size_t>(i + 1); }))
        << "text " << i;
    most = std::max(most, test::resident_kb());
  }
  EXPECT_LT(most - start, 50 * 1024 + test::sanitizer_slack_kb()) << "from " << start << " kB";
  EXPECT_LT(ui.message_text().size(), std::size_t{100} << 10);
  EXPECT_NE(ui.message_text().find("Zed likes qqq"), std::string::npos);
  inetmsg_close(ctx);
}

TEST_F(PeerTest, TextsArrivingDuringAReceivedDialogueWait) {
  ASSERT_TRUE(inetmsg_open(ctx, "server", "", 0));
  net::MessageLayer remote(ui);
  const auto c = remote.connect("127.0.0.1", peer.listening_port(), nullptr,
                                {net::msglay_sndstr{net::SendStr::nullterminated}});
  set_framing(ctx, net::Framing::nullterminated);
  ASSERT_TRUE(shown("e_connect("));
  put(ctx.dialogue.facts, inet_protocol{"natural"});

  // The first reaction pumps until the second text has arrived (sent and
  // acknowledged by this side's socket), then a few passes more; the
  // second must not run inside.
  int depth = 0, deepest = 0;
  bool arrived_inside = false;
  reactor.react = [&](Context&, const parser::sent&) {
    ++depth;
    deepest = std::max(deepest, depth);
    if (reactor.calls.size() == 1) {
      remote.write_str(c, "the cat likes the dog.");
      arrived_inside = pump_until([&] {
        int unacked = -1;
        return remote.queued(c) == 0 &&
               ::ioctl(remote.socket_of(c), SIOCOUTQ, &unacked) == 0 && unacked == 0;
      });
      for (int i = 0; i < 5; ++i) ui.wait_fds(10);
    }
    --depth;
    return true;
  };
  remote.write_str(c, "the dog likes the cat.");
  ASSERT_TRUE(pump_until([&] { return reactor.calls.size() >= 2; }));
  EXPECT_TRUE(arrived_inside);
  EXPECT_EQ(reactor.texts(),
            (std::vector<std::string>{"the dog likes the cat.", "the cat likes the dog."}));
  EXPECT_EQ(deepest, 1);
}

}  // namespace
}  // namespace kq::dialogue::testing
