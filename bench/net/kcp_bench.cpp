// KCP throughput through the in-process lossy relay to the Go echo peer:
// our server as the game drives it (0.02 s fixed steps in real time, the
// messages sent and received in the steps) against a kcp-go client with the
// same settings, to the same peer in one run. Each case sends 16 MiB in
// messages of one size and waits for every echo; both keep at most the same
// number of bytes in flight. Also the core's allocations per message once warm.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "bench/net/fixed_step.h"
#include "bench/support/bench_support.h"
#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/net/kcp/kcp.h"
#include "src/net/kcp_socket_server.h"
#include "src/net/net_mgr.h"
#include "src/shell/call_ts.h"
#include "src/shell/event_center.h"
#include "src/shell/updatable_mgr.h"
#include "tests/net/peer_process.h"
#include "tests/net/udp_relay.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int64_t kTotal = 16 << 20;
constexpr int64_t kInFlight = 512 << 10;
constexpr uint64_t kSeed = 7;

// Seconds for our server to send kTotal bytes in `size`-byte KCP messages and take every echo.
double OurServer(int relay_port, int size) {
  HookFixedStep();
  bool open = false;
  int64_t sent = 0, echoed = 0;
  auto target = std::make_shared<engine::RefObject>();
  EventCenter::Bind(TSEvent::SocketOnOpen, engine::Object(target),
                    [&](const engine::Object&, const engine::ObjectArray&) { open = true; });
  CallTS::HandleProtoReceive = [&](int, int, engine::ByteArray b) {
    echoed += static_cast<int64_t>(b->size()) + 5;
  };
  auto payload = engine::MakeBytes(engine::Bytes(static_cast<size_t>(size - 5), 0x42));
  auto& app = engine::Application::Get();
  NetMgr::Instance()->ConnectKcp(GameSocketType::Main, "127.0.0.1", relay_port);
  auto step = [&, next = Clock::now()]() mutable {
    next += std::chrono::milliseconds(20);
    std::this_thread::sleep_until(next);
    app.Step(0.02f);
  };
  while (!open) step();
  auto t0 = Clock::now();
  while (echoed < kTotal) {
    // The game's own tick: top up the sends, then the fixed step takes the echoes.
    while (sent < kTotal && sent - echoed < kInFlight) {
      NetMgr::Instance()->SendMessage(GameSocketType::Main, 7, 7, payload);
      sent += size;
    }
    step();
    if (!NetMgr::Instance()->HasSocket(GameSocketType::Main)) return -1;
  }
  double s = std::chrono::duration<double>(Clock::now() - t0).count();
  NetMgr::Instance()->DisconnectAll();
  for (int i = 0; i < 5; ++i) app.Step(0.02f);
  app.Reset();
  EventCenter::ClearAll();
  CallTS::Clear();
  return s;
}

// Seconds the kcp-go client reports for the same exchange.
double GoClient(int relay_port, int size) {
  net_test::PeerProcess client(
      std::vector<std::string>{KCP_PEER_PATH},
      std::vector<std::string>{"-client", "127.0.0.1:" + std::to_string(relay_port), "-size",
                               std::to_string(size), "-total", std::to_string(kTotal), "-inflight",
                               std::to_string(kInFlight)});
  double seconds = -1;
  client.WaitFor([&] { return client.Count("RESULT") > 0; }, 600);
  for (auto& l : client.Lines()) {
    long long bytes = 0;
    if (std::sscanf(l.c_str(), "RESULT %lld %lf", &bytes, &seconds) == 2) break;
  }
  return seconds;
}

void BM_KcpThroughput(benchmark::State& state) {
  const int size = static_cast<int>(state.range(0));
  const double loss = static_cast<double>(state.range(1)) / 100.0;
  engine::SetLogToStderr(false);
  net_test::PeerProcess peer(std::vector<std::string>{KCP_PEER_PATH}, std::vector<std::string>{});
  for (auto _ : state) {
    double ours, theirs;
    {
      net_test::UdpRelay relay(peer.port(), {loss, loss, kSeed});
      ours = OurServer(relay.port(), size);
    }
    {
      net_test::UdpRelay relay(peer.port(), {loss, loss, kSeed});
      theirs = GoClient(relay.port(), size);
    }
    if (ours <= 0 || theirs <= 0) {
      state.SkipWithError("an exchange did not finish");
      break;
    }
    const double mib = static_cast<double>(kTotal) / (1 << 20);
    state.counters["ours_MiB_s"] = mib / ours;
    state.counters["kcpgo_MiB_s"] = mib / theirs;
    state.counters["ratio"] = theirs / ours;  // our throughput over kcp-go's
    std::printf("size %d loss %.0f%%: ours %.2f MiB/s, kcp-go %.2f MiB/s, ratio %.3f\n", size, loss * 100,
                mib / ours, mib / theirs, theirs / ours);
  }
}
BENCHMARK(BM_KcpThroughput)
    ->ArgsProduct({{1024, 16384}, {0, 10}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Two cores linked in memory, 1 KiB messages both ways' acks included: the
// allocations per message once the pools and buffers are warm.
void BM_KcpCoreAllocationsPerMessage(benchmark::State& state) {
  // Datagram queues and their storage, reused: the harness allocates nothing once warm either.
  std::vector<std::vector<uint8_t>> to_b, to_a, work, spare;
  auto queue = [&](std::vector<std::vector<uint8_t>>& q, std::span<const uint8_t> d) {
    std::vector<uint8_t> v;
    if (!spare.empty()) {
      v = std::move(spare.back());
      spare.pop_back();
    }
    v.assign(d.begin(), d.end());
    q.push_back(std::move(v));
  };
  auto deliver = [&](std::vector<std::vector<uint8_t>>& q, engine::kcp::Kcp& k) {
    work.swap(q);
    for (auto& d : work) {
      k.Input(d);
      spare.push_back(std::move(d));
    }
    work.clear();
  };
  engine::kcp::Kcp a(1, [&](std::span<const uint8_t> d) { queue(to_b, d); });
  engine::kcp::Kcp b(1, [&](std::span<const uint8_t> d) { queue(to_a, d); });
  for (auto* k : {&a, &b}) {
    k->NoDelay(1, 30, 2, true);
    k->WndSize(256, 256);
  }
  std::vector<uint8_t> msg(1024, 0x42), out(2048);
  uint32_t now = 0;
  auto run = [&](int messages) {
    int got = 0;
    for (int sent = 0; got < messages;) {
      while (sent < messages && a.WaitSnd() < 128) {
        a.Send(msg);
        ++sent;
      }
      now += 10;
      a.Update(now);
      b.Update(now);
      deliver(to_b, b);
      while (b.Recv(out) >= 0) ++got;
      b.Flush();
      deliver(to_a, a);
    }
  };
  run(20000);  // warm
  for (auto _ : state) {
    uint64_t before = bench::AllocationCount();
    const int n = 80000;
    run(n);
    state.counters["allocs_per_msg"] = static_cast<double>(bench::AllocationCount() - before) / n;
  }
}
BENCHMARK(BM_KcpCoreAllocationsPerMessage)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
