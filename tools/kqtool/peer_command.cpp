// kqtool peer: the string framings and peer sessions from the command line.
//
//   peer encode FRAMING TEXT   the frame's bytes, lower-case hex, one blank
//                              between
//   peer decode FRAMING HEX... each argument one received chunk; one line of
//                              term text per event
//   peer run SCRIPT [--answers FILE] [--facts] [--peer-turns N]
//       starts the core in the current folder over a task window as
//       `dialogue` does (so the dialogs it places are shown) and runs the
//       script's lines in order, pumping the sockets:
//         framing F                       the framing of new connections
//         connect client|server HOST PORT as OK in "Connect as" ("-": no host)
//         send TEXT                       inetmsg_write; in the unpacked
//                                         framing it first waits (10000
//                                         ms) until the peer, when on this
//                                         machine, has read every byte sent
//                                         so far, so that two texts cannot
//                                         reach it as one chunk
//         raw HEX                         bytes straight onto the newest
//                                         connection
//         flood N TEXT                    N texts straight onto the newest
//                                         connection, each TEXT filled up
//                                         with "q" to the longest frame
//                                         (kMaxFrame - 1 bytes), the next
//                                         once the socket took the last
//         memory start|MB                 notes the resident memory; then
//                                         "--- memory: within MB MB" at the
//                                         end when its peak since stayed
//                                         so (under AddressSanitizer beside
//                                         its quarantine), else how far it
//                                         went over
//         read [MS]                       pump until the peer, when on this
//                                         machine, has read every byte sent
//                                         so far (10000 ms)
//         type TEXT                       GO over TEXT
//         protocol P                      the built-in "inet_protocol"
//         until TEXT [MS]                 pump until the message window holds
//                                         TEXT past the last match (10000 ms)
//         pump MS                         pump for MS milliseconds
//         clock MS                        the virtual clock MS forward, half
//                                         a second a step, pumping between
//         disconnect                      inetmsg_close
//         vanish                          print, then exit at once
//       At the end it prints as `dialogue` does; "--- timeout: TEXT" for each
//       `until` that timed out; with --facts "--- facts" and every
//       engine_facts fact in term text. --peer-turns N lowers the bound of
//       work of a received text to N turns, so a test of the bound spends
//       little time at it on a slow build.
// FRAMING: packed, unpacked, nullterminated.

#include <arpa/inet.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "dialogue/dialogue.h"
#include "dialogue/peer.h"
#include "headless_run.h"
#include "kqtool.h"
#include "platform/facts/text_codec.h"
#include "platform/net/framing.h"
#include "platform/text/run_error.h"
#include "platform/ui/headless_ui.h"
#include "startup/startup.h"

namespace {

using kq::net::Framing;
using kq::ui::HeadlessUi;

std::optional<Framing> framing_named(const std::string& s) {
  if (s == "packed") return Framing::packed;
  if (s == "unpacked") return Framing::unpacked;
  if (s == "nullterminated") return Framing::nullterminated;
  return std::nullopt;
}

std::string hex(std::string_view bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    if (!out.empty()) out += ' ';
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// Hex digits, blanks between bytes allowed; nullopt for anything else.
std::optional<std::string> unhex(std::string_view s) {
  std::string out;
  int hi = -1;
  for (char c : s) {
    if (c == ' ') continue;
    int v;
    if (c >= '0' && c <= '9') v = c - '0';
    else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
    else return std::nullopt;
    if (hi < 0) {
      hi = v;
    } else {
      out += static_cast<char>(hi * 16 + v);
      hi = -1;
    }
  }
  if (hi >= 0) return std::nullopt;
  return out;
}

int encode_cmd(const kq::tool::Args& args, std::ostream& out) {
  if (args.size() != 3) return kq::tool::kUsage;
  auto f = framing_named(args[1]);
  if (!f) return kq::tool::kUsage;
  out << hex(kq::net::encode(*f, args[2])) << "\n";
  return 0;
}

int decode_cmd(const kq::tool::Args& args, std::ostream& out) {
  if (args.size() < 2) return kq::tool::kUsage;
  auto f = framing_named(args[1]);
  if (!f) return kq::tool::kUsage;
  kq::net::Decoder d(*f);
  for (std::size_t i = 2; i < args.size(); ++i) {
    auto chunk = unhex(args[i]);
    if (!chunk) {
      std::cerr << "peer decode: not hex: " << args[i] << "\n";
      return 1;
    }
    d.feed(*chunk, [&](const kq::net::msglay_event& ev) {
      out << kq::facts::to_text(ev) << "\n";
      return true;
    });
  }
  return 0;
}


// The bytes that the other end of a loopback IPv4 connection has received
// but not read (its receive queue in /proc/net/tcp); nullopt when it is not
// found there (another machine, closed).
std::optional<long> peer_unread(int fd) {
  sockaddr_in self{}, peer{};
  socklen_t len = sizeof self;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&self), &len) != 0) return std::nullopt;
  len = sizeof peer;
  if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &len) != 0) return std::nullopt;
  // The table's addresses: the 32 bits as the host holds them, in hex.
  auto addr = [](const sockaddr_in& a) {
    char b[16];
    std::snprintf(b, sizeof b, "%08X:%04X", static_cast<unsigned>(a.sin_addr.s_addr),
                  static_cast<unsigned>(ntohs(a.sin_port)));
    return std::string(b);
  };
  const std::string local = addr(peer), remote = addr(self);
  std::ifstream table("/proc/net/tcp");
  std::string l;
  std::getline(table, l);  // the heading
  while (std::getline(table, l)) {
    std::istringstream in(l);
    std::string slot, loc, rem, st, queues;
    if (!(in >> slot >> loc >> rem >> st >> queues)) continue;
    if (loc != local || rem != remote) continue;
    const auto colon = queues.find(':');
    if (colon == std::string::npos) return std::nullopt;
    return std::stol(queues.substr(colon + 1), nullptr, 16);
  }
  return std::nullopt;
}

struct Runner {
  HeadlessUi& ui;
  kq::startup::Core& core;
  std::uint64_t matched = 0;  // where the last `until` matched, of all written
  std::vector<std::string> timeouts{};
  bool unpacked = false;  // the framing of new connections
  long memory_start = -1;  // kB resident at `memory start`
  std::vector<std::string> memory{};

  // VmRSS (now) or VmHWM (the peak) of /proc/self/status, in kB.
  static long resident_kb(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string l;
    while (std::getline(in, l))
      if (l.rfind(field, 0) == 0) return std::stol(l.substr(std::strlen(field)));
    return -1;
  }

  // What the bound of `memory MB` allows beside it, in MB: under
  // AddressSanitizer the memory freed stays resident in its quarantine
  // (quarantine_size_mb of ASAN_OPTIONS, 256 MB by default) with its
  // allocator's own caches.
  static long sanitizer_slack_mb() {
#if defined(__SANITIZE_ADDRESS__)
    long mb = 256;
    if (const char* o = std::getenv("ASAN_OPTIONS")) {
      if (const char* q = std::strstr(o, "quarantine_size_mb=")) mb = std::atol(q + 19);
    }
    return mb + 64;
#else
    return 0;
#endif
  }

  // Pumps until the peer has read all that was sent on the connection that
  // `send` writes to.
  void until_read(long ms) {
    auto* p = kq::dialogue::peer_sessions(core.ctx());
    if (!p) return;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
      auto s = p->socks().first<kq::dialogue::sock>(
          [](const kq::dialogue::sock& k) { return k.name.empty(); });
      if (!s) return;
      const int fd = p->layer().socket_of(s->session);
      if (fd < 0) return;
      int unacked = 0;
      // Acknowledged bytes are in the peer's queue: look there after.
      if (p->layer().queued(s->session) == 0 && ::ioctl(fd, SIOCOUTQ, &unacked) == 0 &&
          unacked == 0) {
        const auto unread = peer_unread(fd);
        if (!unread || *unread == 0) return;
      }
      if (std::chrono::steady_clock::now() > end) {
        static const std::string what = "read by the peer";
        timeouts.push_back(what);
        return;
      }
      ui.wait_fds(5);
    }
  }

  void pump_for(long ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                            end - std::chrono::steady_clock::now())
                            .count();
      if (left <= 0) break;
      ui.wait_fds(std::min<long>(left, 50));
    }
  }
  void clock_for(long ms) {
    for (long t = 0; t < ms; t += 500) {
      ui.advance(std::min<long>(500, ms - t));
      ui.wait_fds(5);
    }
  }
  void until(const std::string& text, long ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
      // `matched` counts from the first byte ever written: the window's
      // front may have gone past its history's bounds.
      const std::string m = ui.message_text();
      const std::uint64_t gone = ui.message_dropped();
      const std::size_t from = matched > gone ? static_cast<std::size_t>(matched - gone) : 0;
      const auto at = m.find(text, std::min(from, m.size()));
      if (at != std::string::npos) {
        matched = gone + at + text.size();
        return;
      }
      if (std::chrono::steady_clock::now() > end) {
        timeouts.push_back(text);
        return;
      }
      ui.wait_fds(20);
    }
  }
  // False for a line of no known form.
  bool line(const std::string& l) {
    kq::Context& ctx = core.ctx();
    const auto sp = l.find(' ');
    const std::string cmd = l.substr(0, sp);
    const std::string rest = sp == std::string::npos ? "" : l.substr(sp + 1);
    try {
      if (cmd == "framing") {
        auto f = framing_named(rest);
        if (!f) return false;
        kq::dialogue::set_framing(ctx, *f);
        unpacked = *f == Framing::unpacked;
      } else if (cmd == "connect") {
        std::istringstream in(rest);
        std::string side, host, port;
        if (!(in >> side >> host >> port) || (side != "client" && side != "server")) return false;
        kq::dialogue::proc_conn_dlog(ctx, side == "server", host == "-" ? "" : host, port);
      } else if (cmd == "send") {
        if (unpacked) until_read(10000);
        kq::dialogue::inetmsg_write(ctx, rest);
      } else if (cmd == "raw") {
        auto bytes = unhex(rest);
        auto* p = kq::dialogue::peer_sessions(ctx);
        if (!bytes || !p) return false;
        if (auto s = p->socks().first<kq::dialogue::sock>()) p->layer().write_raw(s->session, *bytes);
      } else if (cmd == "flood") {
        std::istringstream in(rest);
        long n = 0;
        if (!(in >> n) || n < 0) return false;
        std::string text;
        std::getline(in >> std::ws, text);
        text.resize(kq::net::kMaxFrame - 1, 'q');
        auto* p = kq::dialogue::peer_sessions(ctx);
        auto s = p ? p->socks().first<kq::dialogue::sock>() : std::nullopt;
        if (!s) return false;
        for (long i = 0; i < n && p->layer().is_open(s->session); ++i) {
          p->layer().write_str(s->session, text);
          while (p->layer().queued(s->session) > 0) ui.wait_fds(5);
        }
      } else if (cmd == "memory") {
        if (rest == "start") {
          // The peak from now on (where the system lets it be reset).
          std::ofstream("/proc/self/clear_refs") << "5";
          memory_start = resident_kb("VmRSS:");
        } else {
          const long mb = std::stol(rest);
          const long over = (resident_kb("VmHWM:") - memory_start) / 1024;
          memory.push_back(memory_start < 0 ? "no start"
                           : over < mb + sanitizer_slack_mb() ? "within " + rest + " MB"
                                            : std::to_string(over) + " MB over the start");
        }
      } else if (cmd == "read") {
        if (!rest.empty() && rest.find_first_not_of("0123456789") != std::string::npos) return false;
        until_read(rest.empty() ? 10000 : std::stol(rest));
      } else if (cmd == "type") {
        core.go(rest);
      } else if (cmd == "protocol") {
        kq::dialogue::set_inet_protocol(ctx, rest);
      } else if (cmd == "until") {
        long ms = 10000;
        std::string text = rest;
        const auto last = rest.rfind(' ');
        if (last != std::string::npos) {
          const std::string tail = rest.substr(last + 1);
          if (!tail.empty() && tail.find_first_not_of("0123456789") == std::string::npos) {
            ms = std::stol(tail);
            text = rest.substr(0, last);
          }
        }
        until(text, ms);
      } else if (cmd == "pump") {
        pump_for(std::stol(rest));
      } else if (cmd == "clock") {
        clock_for(std::stol(rest));
      } else if (cmd == "disconnect") {
        kq::dialogue::inetmsg_close(ctx);
      } else if (cmd != "vanish") {
        return false;
      }
    } catch (const kq::RunError& e) {
      kq::dialogue::proc_err(ctx, e.code());
    } catch (const std::exception&) {
      return false;
    }
    return true;
  }
};

void print_end(const HeadlessUi& ui, kq::startup::Core& core, const Runner& r, bool facts,
               std::ostream& out) {
  out << ui.message_text() << "\n";
  kq::tool::print_boxes(ui, out);
  for (const std::string& t : r.timeouts) out << "--- timeout: " << t << "\n";
  for (const std::string& m : r.memory) out << "--- memory: " << m << "\n";
  if (facts) {
    out << "--- facts\n";
    core.ctx().dialogue.facts.for_each(
        [&](const auto& f) { out << kq::facts::to_text(f) << "\n"; });
  }
  out.flush();
}

int run_cmd(const kq::tool::Args& args, std::ostream& out) {
  std::string file, answers;
  bool facts = false;
  std::optional<std::uint64_t> peer_turns;
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "--answers" && i + 1 < args.size()) answers = args[++i];
    else if (args[i] == "--facts") facts = true;
    else if (args[i] == "--peer-turns" && i + 1 < args.size()) {
      const std::string& n = args[++i];
      std::uint64_t v = 0;
      if (std::from_chars(n.data(), n.data() + n.size(), v).ptr != n.data() + n.size()) return kq::tool::kUsage;
      peer_turns = v;
    }
    else if (file.empty()) file = args[i];
    else return kq::tool::kUsage;
  }
  if (file.empty()) return kq::tool::kUsage;
  std::string text;
  if (!kq::tool::read_all(file, text)) {
    std::cerr << "peer run: cannot read " << file << "\n";
    return 1;
  }
  HeadlessUi ui;
  kq::dialogue::UiDialogs dialogs;
  if (!kq::tool::load_answers(ui, dialogs, answers, "peer run")) return 1;
  const auto task = ui.add_window(kq::tool::kTask, kq::tool::kTask);
  try {
    kq::startup::Core core(ui);
    kq::tool::remember_task(core.ctx(), task);
    core.ctx().dialogue.dialogs = &dialogs;
    if (peer_turns) core.ctx().state.peer_work.bound = *peer_turns;
    Runner r{ui, core};
    std::istringstream in(text);
    std::string l;
    int n = 0;
    while (std::getline(in, l)) {
      ++n;
      if (!l.empty() && l.back() == '\r') l.pop_back();
      if (l.empty() || l[0] == '#') continue;
      if (!r.line(l)) {
        std::cerr << "peer run: line " << n << ": " << l << "\n";
        return 1;
      }
      if (l == "vanish") {
        print_end(ui, core, r, facts, out);
        std::cout.flush();
        ::_exit(0);
      }
    }
    print_end(ui, core, r, facts, out);
  } catch (const kq::RunError& e) {
    out << ui.message_text() << "\n";
    std::cerr << "peer run: the core did not start: " << e.what() << "\n";
    return 1;
  }
  return 0;
}

int run_peer(const kq::tool::Args& args, std::ostream& out) {
  if (args.empty()) return kq::tool::kUsage;
  if (args[0] == "encode") return encode_cmd(args, out);
  if (args[0] == "decode") return decode_cmd(args, out);
  if (args[0] == "run") return run_cmd(args, out);
  return kq::tool::kUsage;
}

KQTOOL_COMMAND(peer,
               "peer encode FRAMING TEXT | decode FRAMING HEX... | run SCRIPT [--answers FILE] "
               "[--facts] [--peer-turns N]",
               run_peer);

}  // namespace
