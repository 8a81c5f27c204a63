// Peer throughput.
//   BM_DecodePacked: 100 MB of packed 100-byte frames fed in 1024-byte
//     chunks; bytes/s.
//   BM_RoundTripNet: 100-byte unpacked strings from a net client to a net
//     echo server in another process and back, one at a time (the program's
//     client options: 1024-byte socket buffers, events pumped after each
//     write); one iteration is one round trip.
//   BM_RoundTripSocat: the same client against
//     `socat TCP-LISTEN:P,reuseaddr EXEC:cat` (skipped when socat is not
//     installed).

#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/net/framing.h"
#include "platform/net/layer.h"
#include "platform/ui/headless_ui.h"
#include "bench_main.h"

namespace {

using namespace kq::net;

constexpr std::size_t kTotal = 100u * 1000u * 1000u;

void BM_DecodePacked(benchmark::State& state) {
  // A block of whole frames, fed again and again up to 100 MB.
  const std::string text(100, 'x');
  std::string block;
  while (block.size() < (1u << 20)) encode_to(block, Framing::packed, text);
  std::size_t frames = 0;
  for (auto _ : state) {
    Decoder d(Framing::packed);
    std::size_t fed = 0;
    while (fed < kTotal) {
      for (std::size_t at = 0; at < block.size(); at += 1024) {
        const std::size_t n = std::min<std::size_t>(1024, block.size() - at);
        d.feed(std::string_view(block).substr(at, n), [&](const msglay_event&) {
          ++frames;
          return true;
        });
      }
      fed += block.size();
    }
    state.SetBytesProcessed(state.bytes_processed() + static_cast<std::int64_t>(fed));
  }
  benchmark::DoNotOptimize(frames);
}
BENCHMARK(BM_DecodePacked)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)
    ->ReportAggregatesOnly(true);

const msglay_optlist kClient{msglay_vpiprocessevents{ProcessEvents::automatic},
                             msglay_sndstr{SendStr::unpacked}, msglay_rcv{Receive::unpacked_str},
                             msglay_sndbuf{1024}, msglay_rcvbuf{1024}};

// The echo server of the other process: one connection, echoed until the
// peer closes. Its port goes through `report`.
[[noreturn]] void echo_server(int report) {
  kq::ui::HeadlessUi ui;
  MessageLayer layer(ui);
  bool done = false;
  Session listener = 0;
  listener = layer.listen(0, [&](Session s, const msglay_event& ev) {
    auto* c = ev.get_if<e_connect>();
    if (!c || s != listener) return;
    layer.set_handler(c->session, [&](Session x, const msglay_event& e) {
      if (auto* r = e.get_if<e_readstr>()) layer.write_str(x, r->text);
      if (e.is<e_close>() || e.is<e_error>()) done = true;
    }, kClient);
  });
  const int port = layer.local_port(listener);
  (void)::write(report, &port, sizeof port);
  while (!done) ui.wait_fds(1000);
  ::_exit(0);
}

int free_port() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(fd);
  return ntohs(a.sin_port);
}

// Round trips against whatever listens on `port`.
void round_trips(benchmark::State& state, int port) {
  kq::ui::HeadlessUi ui;
  MessageLayer layer(ui);
  std::size_t got = 0;
  bool up = false, failed = false;
  Session c = 0;
  for (int attempt = 0; attempt < 200 && !up; ++attempt) {
    failed = false;
    c = layer.connect("127.0.0.1", port, [&](Session, const msglay_event& ev) {
      if (ev.is<e_connect>()) up = true;
      if (auto* r = ev.get_if<e_readstr>()) got += r->text.size();
      if (ev.is<e_error>()) failed = true;
    }, kClient);
    while (!up && !failed) ui.wait_fds(100);
    if (!up) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (!up) {
    state.SkipWithError("no connection");
    return;
  }
  const std::string text(100, 'r');
  for (auto _ : state) {
    got = 0;
    layer.write_str(c, text);
    while (got < text.size()) ui.wait_fds(1000);
  }
  layer.close_all();
}

void BM_RoundTripNet(benchmark::State& state) {
  int p[2];
  if (::pipe(p) != 0) return state.SkipWithError("pipe");
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(p[0]);
    echo_server(p[1]);
  }
  ::close(p[1]);
  int port = 0;
  if (::read(p[0], &port, sizeof port) != sizeof port) port = 0;
  ::close(p[0]);
  if (port) round_trips(state, port);
  ::kill(child, SIGTERM);
  ::waitpid(child, nullptr, 0);
}
BENCHMARK(BM_RoundTripNet)->Unit(benchmark::kMicrosecond)->Iterations(10000)->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_RoundTripSocat(benchmark::State& state) {
  if (::access("/usr/bin/socat", X_OK) != 0) return state.SkipWithError("socat not installed");
  const int port = free_port();
  const std::string listen = "TCP-LISTEN:" + std::to_string(port) + ",reuseaddr";
  const pid_t child = ::fork();
  if (child == 0) {
    ::execl("/usr/bin/socat", "socat", listen.c_str(), "EXEC:cat", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  round_trips(state, port);
  ::kill(child, SIGTERM);
  ::waitpid(child, nullptr, 0);
}
BENCHMARK(BM_RoundTripSocat)->Unit(benchmark::kMicrosecond)->Iterations(10000)->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) { return kq::bench::run(argc, argv); }
