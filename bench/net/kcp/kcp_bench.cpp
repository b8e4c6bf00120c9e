// The KCP core's cost: two cores with the game server's settings over the
// in-process link (10 ms each way, seeded loss), on virtual time stepped by
// 20 ms as the game's fixed step drives them. Bytes per second is what the
// cores and the link process per second of CPU; "link_MBps" is the rate the
// protocol reaches in virtual time; "allocs_per_msg" counts operator new
// calls per message once warm (the link's room is made beforehand, so they
// are the cores'; target 0).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/support/bench_support.h"
#include "tests/engine/net/kcp/kcp_pair.h"

namespace {

using kcp_test::Pair;

constexpr size_t kBytesPerIteration = 4 << 20;
constexpr uint32_t kStepMs = 20;

struct Transfer {
  Transfer(size_t size, double loss) : p(42, {loss, 10, 10}), message(size, 0x5A), out(size) {
    kcp_test::ServerSettings(p.a);
    kcp_test::ServerSettings(p.b);
    // Room for any burst, so what is counted once warm is the cores' alone.
    p.ab.Reserve(4096);
    p.ba.Reserve(4096);
  }

  // Moves `bytes` from a to b; answers the virtual milliseconds it took.
  uint32_t Run(size_t bytes) {
    const uint32_t start = p.now;
    size_t sent = 0, got = 0;
    while (got < bytes) {
      while (sent < bytes && p.a.WaitSnd() < 512) {
        if (p.a.Send(message) != 0) std::abort();
        sent += message.size();
      }
      p.Step(kStepMs);
      for (int n; (n = p.b.Recv(out)) >= 0;) got += static_cast<size_t>(n);
    }
    return p.now - start;
  }

  Pair p;
  std::vector<uint8_t> message, out;
};

void BM_KcpTransfer(benchmark::State& state) {
  const size_t size = static_cast<size_t>(state.range(0));
  const double loss = static_cast<double>(state.range(1)) / 100;
  Transfer t(size, loss);
  t.Run(kBytesPerIteration);  // warm: pools, queues and the link's slots
  uint64_t virtual_ms = 0, allocs = 0;
  for (auto _ : state) {
    uint64_t before = bench::AllocationCount();
    virtual_ms += t.Run(kBytesPerIteration);
    allocs += bench::AllocationCount() - before;
  }
  const double messages = static_cast<double>(state.iterations()) * (kBytesPerIteration / size);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytesPerIteration));
  state.counters["link_MBps"] = static_cast<double>(state.iterations() * kBytesPerIteration) / 1e6 /
                                (static_cast<double>(virtual_ms) / 1000);
  state.counters["allocs_per_msg"] = static_cast<double>(allocs) / messages;
}
BENCHMARK(BM_KcpTransfer)
    ->ArgNames({"size", "loss_pct"})
    ->Args({1024, 0})
    ->Args({1024, 10})
    ->Args({16384, 0})
    ->Args({16384, 10})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
