/*
 * Opens TCP sessions, sends the dialogue's text over them and routes what comes back. The message
 * layer calls inetmsg_eh for a client session and listen_eh for a listener and the connections it
 * accepts; both end in received, which hands text to proc_inet_str and writes a line for an event
 * that nothing else took. The facts in ctx.dialogue.facts decide where text goes, so a control
 * line from the peer can change the path of the texts after it. Framing is read from the settings
 * as a session's options are built, so set_framing has to come before the opening.
 */
#include "dialogue/peer.h"

#include <cerrno>
#include <charconv>
#include <cstring>

#include "context/context.h"
#include "dialogue/channels.h"
#include "dialogue/dialogue.h"
#include "dialogue/ehandler.h"
#include "lexicon/scanner.h"
#include "platform/facts/text_codec.h"
#include "platform/text/run_error.h"
#include "state/screencfg_facts.h"
#include "state/state.h"

namespace kq::dialogue {

namespace {

using net::msglay_event;

bool remote(std::string_view partner) {
  return partner == "remote_user" || partner == "remote_machine";
}

// The first token after `("` at the start of rest; nullopt when rest does
// not begin so or nothing follows.
std::optional<std::string> quoted_token(std::string_view rest) {
  // substr(0, 2) of a shorter rest gives what there is and the comparison fails, so substr(2)
  // below is reached only with two characters present.
  if (rest.substr(0, 2) != "(\"") return std::nullopt;
  auto t = lexicon::fronttoken(rest.substr(2));
  if (!t) return std::nullopt;
  return std::string(t->token);
}

void write_line(Context& ctx, std::string_view text) {
  ctx.ui->write("\n");
  ctx.ui->write(text);
}

}  // namespace

// A text of exactly 200 characters comes back whole; one of 250 becomes its first 200 and "...
// (250 characters)".
std::string shown_received(std::string_view text) {
  if (text.size() <= kShownReceived) return std::string(text);
  std::string shown(text.substr(0, kShownReceived));
  shown += "... (" + std::to_string(text.size()) + " characters)";
  return shown;
}

std::string time_stamp(const ui::TimeOfDay& t) {
  return std::to_string(t.hours) + "." + std::to_string(t.minutes) + "." +
         std::to_string(t.seconds) + " ";
}

// ---- sessions ------------------------------------------------------------------

PeerSessions::PeerSessions(Context& ctx) : ctx_(ctx), layer_(*ctx.ui) {}

PeerSessions::~PeerSessions() = default;

// The cast gives nullptr for an empty peer and for a Peer of another class. inetmsg_write below
// goes through the Peer interface instead, so it works with either class.
PeerSessions* peer_sessions(Context& ctx) { return dynamic_cast<PeerSessions*>(ctx.dialogue.peer); }

// A listener whose port reads 0 is passed over, so an older one can still answer.
int PeerSessions::listening_port() const {
  for (auto it = listeners_.rbegin(); it != listeners_.rend(); ++it)
    if (int p = layer_.local_port(*it)) return p;
  return 0;
}

bool PeerSessions::open(std::string_view side, const std::string& host, int port) {
  Context& ctx = ctx_;
  if (side == "client") {
    net::Session s = 0;
    try {
      // The option list can be dereferenced because "client" is one of the two sides
      // def_msglay_optlist knows.
      s = layer_.connect(host, port,
                         [this](net::Session x, const msglay_event& ev) { inetmsg_eh(x, ev); },
                         *def_msglay_optlist(ctx, "client"));
    } catch (const RunError& e) {
      return conn_err(ctx, e.code(), side, port);
    }
    // Entered at once, without waiting for a connect event; a later e_close or e_error takes it
    // out through forget. The front place makes it the one inetmsg_write picks.
    sock_.add_front(sock{"", s});
    write_line(ctx, "Connecting...");
    return true;
  }
  if (side == "server") {
    net::Session s = 0;
    try {
      s = layer_.listen(port,
                        [this](net::Session x, const msglay_event& ev) { listen_eh(x, ev); });
    } catch (const RunError& e) {
      return conn_err(ctx, e.code(), side, port);
    }
    // A listener stays out of sock_, since text is sent on the connections it accepts and not on
    // the listener; listen_eh enters those.
    listeners_.push_back(s);
    write_line(ctx, "Listening...");
    return true;
  }
  return false;
}

// Both tables are emptied along with the layer's sessions, so inetmsg_write and listening_port
// find no number of a closed session.
void PeerSessions::close() {
  layer_.close_all();
  sock_.clear();
  listeners_.clear();
  layer_.close_session();
  write_line(ctx_, "Closed.");
}

bool PeerSessions::inetmsg_write(Context& ctx, std::string_view text) {
  auto first = sock_.first<sock>([](const sock& s) { return s.name.empty(); });
  if (!first) return false;
  // The echo comes before the send, so it stays in the window even when write_str throws.
  ctx.ui->write("\nWrite: ");
  ctx.ui->write(text);
  layer_.write_str(first->session, text);
  return true;
}

// Matches by session number, so an error on a listener, which is kept in listeners_, leaves the
// connections alone.
void PeerSessions::forget(net::Session s) {
  sock_.remove_first<sock>([s](const sock& f) { return f.session == s; });
}

void PeerSessions::received(const char* who, net::Session s, const msglay_event& ev) {
  Context& ctx = ctx_;
  try {
    if (auto* r = ev.get_if<net::e_readstr>()) {
      ctx.ui->write("\n");
      ctx.ui->write(time_stamp(ctx.ui->local_time()));
      ctx.ui->write(shown_received(r->text));
      // True means the text was taken and the line above is its only trace here. On false the code
      // goes on and writes the whole event after who, as for other events.
      if (proc_inet_str(ctx, r->text)) return;
    }
    // Done before the writes below, so the dead session is out of the table even if one of them
    // throws.
    if (ev.is<net::e_close>() || ev.is<net::e_error>()) forget(s);
    ctx.ui->write("\n");
    ctx.ui->write(who);
    if (auto* r = ev.get_if<net::e_readstr>()) {
      // A copy of the event with the shortened text is formatted, so an untaken long text is cut
      // here as well.
      ctx.ui->write(facts::to_text(msglay_event{net::e_readstr{shown_received(r->text)}}));
    } else {
      ctx.ui->write(facts::to_text(ev));
    }
  } catch (const RunError& e) {
    // No error leaves an event handler, and none raised by what the peer
    // sent waits in a box for the local user.
    ctx.ui->tone(1000, 50);
    peer_error(ctx, e.code());
    close_ansfil(ctx);
  }
}

void PeerSessions::inetmsg_eh(net::Session s, const msglay_event& ev) {
  received("Client: ", s, ev);
}

// Handles the listener's events and also those of each accepted connection, because the connect
// branch installs this same method as the new session's handler.
void PeerSessions::listen_eh(net::Session s, const msglay_event& ev) {
  if (auto* e = ev.get_if<net::e_error>(); e && e->kind.is<net::msglay_errevlimit>()) {
    // A crowd of connections writes a line now and then, not one each.
    ++refused_;
    // The 1st refusal writes a line, 2 to 99 are silent, and 100, 200 and so on write the count.
    // An accepted connection sets the count back to 0, so the next refusal is a 1st again.
    if (refused_ == 1) {
      write_line(ctx_, kConnectionRefused);
    } else if (refused_ % 100 == 0) {
      write_line(ctx_, "Server: " + std::to_string(refused_) +
                           " new connections were closed at once: too many connections are open.");
    }
    return;
  }
  // A session number other than s means a new connection reported through another session. With
  // equal numbers the event is only written, so a connection is not entered twice.
  if (auto* c = ev.get_if<net::e_connect>(); c && c->session != s) {
    refused_ = 0;
    layer_.set_handler(c->session,
                       [this](net::Session x, const msglay_event& e) { listen_eh(x, e); },
                       *def_msglay_optlist(ctx_, "server"));
    sock_.add_front(sock{"", c->session});
  }
  received("Server: ", s, ev);
}

// A dialogue can let events in while it runs, which leads back here. If B and C arrive during A,
// they are queued, this inner call returns, and the outer call runs B and then C after A.
void PeerSessions::run_received(const std::string& text) {
  if (running_) {
    queued_.push_back(text);
    return;
  }
  running_ = true;
  // Resets the flag on an exception too; otherwise every later text would be queued and none run.
  struct Done {
    bool& running;
    ~Done() { running = false; }
  } done{running_};
  inet_dialogue(ctx_, text);
  while (!queued_.empty()) {
    // Taken off the queue before it runs, so a text whose dialogue throws is not run a second
    // time.
    std::string next = std::move(queued_.front());
    queued_.pop_front();
    inet_dialogue(ctx_, next);
  }
}

// ---- the functions over ctx ------------------------------------------------------

bool inetmsg_open(Context& ctx, std::string_view side, const std::string& host, int port) {
  PeerSessions* p = peer_sessions(ctx);
  return p && p->open(side, host, port);
}

void inetmsg_close(Context& ctx) {
  if (PeerSessions* p = peer_sessions(ctx)) {
    p->close();
    return;
  }
  write_line(ctx, "Closed.");
}

bool inetmsg_write(Context& ctx, std::string_view text) {
  return ctx.dialogue.peer && ctx.dialogue.peer->inetmsg_write(ctx, text);
}

// The error number stays 0 without a PeerSessions. A server on port 5000 with kErrListen and
// EADDRINUSE gives "Server: can't listen on port 5000: the port is in use."
bool conn_err(Context& ctx, int code, std::string_view side, int port) {
  std::uint32_t last = 0;
  if (PeerSessions* p = peer_sessions(ctx)) last = p->layer().last_error();
  if (code == net::kErrSocket) {
    write_line(ctx, "Not able to create Socket");
  } else if (code == net::kErrConnect) {
    write_line(ctx, "Not able to connect to server");
    write_line(ctx, "Error: " + std::to_string(last));
  } else {
    // The other codes had no message: a failure that said nothing.
    std::string why;
    switch (last) {
      case EADDRINUSE:
        why = "the port is in use.";
        break;
      case EACCES:
        why = "the port needs rights this program does not have.";
        break;
      case EADDRNOTAVAIL:
        why = "the address is not available.";
        break;
      // No system error is recorded, so the message falls back on the program's own code.
      case 0:
        why = "error " + std::to_string(code) + ".";
        break;
      default:
        why = std::string(std::strerror(static_cast<int>(last))) + ".";
        break;
    }
    const std::string who = side == "server" ? "Server" : "Client";
    if (code == net::kErrListen)
      write_line(ctx, who + ": can't listen on port " + std::to_string(port) + ": " + why);
    else if (code == net::kErrStart)
      write_line(ctx, who + ": can't start the connections: " + why);
    else
      write_line(ctx, who + ": can't open the connection on port " + std::to_string(port) +
                          ": " + why);
  }
  return false;
}

bool chk_chat(const Context& ctx) {
  return talk_to_is(ctx.dialogue.facts, "remote_machine") ||
         talk_to_is(ctx.dialogue.facts, "remote_user");
}

// True means the control line is dealt with, also when the local user refused it. False, for an
// unknown name or a malformed argument, lets proc_inet_str treat the whole line as ordinary text.
bool proc_inet_str2(Context& ctx, std::string_view name, std::string_view rest) {
  auto& f = ctx.dialogue.facts;
  if (name == "inet_protocol") {
    auto p = quoted_token(rest);
    if (!p) return false;
    // Only the local user lets received text run as dialogue.
    const std::string q = "The peer asks to switch the protocol to " + *p + ". Allow?";
    if (ctx.ui->yes_no(kPeerTitle, q)) {
      put(f, inet_protocol{*p});
    } else {
      write_line(ctx, kProtocolNotChanged);
    }
    return true;
  }
  if (name == "talk_to") {
    auto p = quoted_token(rest);
    if (!p) return false;
    // Only the two remote partners need a yes; another name is put without a question. Once a
    // remote one is set, chk_chat holds and later plain text goes to the answer window.
    if (remote(*p) && !ctx.ui->yes_no(kPeerTitle, "The peer asks to receive what you type. Allow?")) {
      write_line(ctx, kPeerTalkToRefused);
      return true;
    }
    put(f, talk_to{*p});
    return true;
  }
  if (name == "msg") {
    // Two characters are dropped at each end: `("hi")` has 6, so 2 are taken from position 2.
    // Below 4 the unsigned subtraction would wrap round to a huge length.
    if (rest.substr(0, 2) != "(\"" || rest.size() < 4) return false;
    write_line(ctx, shown_received(rest.substr(2, rest.size() - 4)));
    return true;
  }
  return false;
}

bool proc_inet_str1(Context& ctx, const std::string& text) {
  ehandler_goal(ctx, "str", terms::sterm{terms::sterm_s{text}});
  return true;
}

bool proc_inet_str(Context& ctx, const std::string& text) {
  if (!text.empty() && text[0] == '#') {
    if (auto t = lexicon::fronttoken(std::string_view(text).substr(1))) {
      if (proc_inet_str2(ctx, t->token, t->rest)) return true;
    }
  }
  if (chk_chat(ctx)) {
    Reactor* r = ctx.dialogue.reactor;
    if (!r) return false;
    // Without add_flag the old text is cleared before the new one is added. A failure of either
    // step returns false, and received then writes the event line.
    if (!ctx.dialogue.facts.has<add_flag>() && !r->clear_txt(ctx)) return false;
    return r->add_txt(ctx, text);
  }
  if (inet_protocol_is(ctx.dialogue.facts, "natural")) {
    // run_received keeps one dialogue at a time; without a PeerSessions there is no queue and the
    // text runs directly.
    if (PeerSessions* p = peer_sessions(ctx)) {
      p->run_received(text);
    } else {
      inet_dialogue(ctx, text);
    }
    return true;
  }
  return proc_inet_str1(ctx, text);
}

// ---- options and settings ------------------------------------------------------

net::Framing framing(const Context& ctx) {
  // send_unpacked_flag is not tested: unpacked is what remains when neither of the other two flags
  // is set.
  const auto& cfg = ctx.state.screencfg;
  if (cfg.has<state::send_nullterminated_flag>()) return net::Framing::nullterminated;
  if (cfg.has<state::send_packed_flag>()) return net::Framing::packed;
  return net::Framing::unpacked;
}

void set_framing(Context& ctx, net::Framing f) {
  auto& cfg = ctx.state.screencfg;
  // All three go first because framing tests them in a fixed order: a null-terminated flag left
  // behind would win over a packed one added here.
  cfg.remove_all<state::send_unpacked_flag>();
  cfg.remove_all<state::send_packed_flag>();
  cfg.remove_all<state::send_nullterminated_flag>();
  switch (f) {
    case net::Framing::unpacked:
      cfg.add(state::send_unpacked_flag{});
      break;
    case net::Framing::packed:
      cfg.add(state::send_packed_flag{});
      break;
    case net::Framing::nullterminated:
      cfg.add(state::send_nullterminated_flag{});
      break;
  }
}

// Send and receive modes are chosen as a pair, so a session reads strings in the same framing it
// writes. The two sides get the same options, listed in a different order.
std::optional<net::msglay_optlist> def_msglay_optlist(const Context& ctx, std::string_view side) {
  using namespace net;
  SendStr snd = SendStr::unpacked;
  Receive rcv = Receive::unpacked_str;
  switch (framing(ctx)) {
    case Framing::nullterminated:
      snd = SendStr::nullterminated;
      rcv = Receive::untilnull_str;
      break;
    case Framing::packed:
      snd = SendStr::packed;
      rcv = Receive::packed_str;
      break;
    case Framing::unpacked:
      break;
  }
  const msglay_option events = msglay_vpiprocessevents{ProcessEvents::automatic};
  if (side == "server")
    return msglay_optlist{events, msglay_rcv{rcv}, msglay_sndstr{snd}, msglay_sndbuf{1024},
                          msglay_rcvbuf{1024}};
  if (side == "client")
    return msglay_optlist{events, msglay_sndstr{snd}, msglay_rcv{rcv}, msglay_sndbuf{1024},
                          msglay_rcvbuf{1024}};
  return std::nullopt;
}

bool proc_conn_dlog(Context& ctx, bool server, const std::string& address,
                    const std::string& port_text) {
  int port = 0;
  const char* b = port_text.data();
  const char* e = b + port_text.size();
  auto [end, ec] = std::from_chars(b, e, port);
  // `end != e` rejects trailing characters, as in "80x", where parsing stops at the x. "70000"
  // parses but is out of range, and a number too big for int sets ec.
  if (port_text.empty() || ec != std::errc{} || end != e || port < 1 || port > 65535) {
    write_line(ctx, "Invalid port: " + port_text + ".");
    return false;
  }
  return inetmsg_open(ctx, server ? "server" : "client", address, port);
}

bool set_inet_protocol(Context& ctx, const std::string& protocol) {
  if (ctx.dialogue.from_peer &&
      !ctx.ui->yes_no(kPeerTitle,
                      "The peer asks to switch the protocol to " + protocol + ". Allow?")) {
    write_line(ctx, kProtocolNotChanged);
    return false;
  }
  // The peer is told first, so a failed send leaves the local protocol as it was. A peer running
  // this code reads the line in proc_inet_str2 and asks its own user.
  if (!inetmsg_write(ctx, "#inet_protocol(\"" + protocol + "\")")) return false;
  put(ctx.dialogue.facts, inet_protocol{protocol});
  return true;
}

}  // namespace kq::dialogue
