// Two KCP cores joined by two seeded links on virtual time, for the core's
// tests and benches.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "engine/net/kcp/kcp.h"
#include "tests/engine/net/kcp/kcp_link.h"

namespace engine::kcp {
// Test access to the sequence numbers, so a test can start near the wrap.
struct KcpTestAccess {
  static void StartAt(Kcp& k, uint32_t snd, uint32_t rcv) {
    k.snd_una_ = k.snd_nxt_ = snd;
    k.rcv_nxt_ = rcv;
  }
  static uint32_t InFlight(const Kcp& k) { return k.snd_nxt_ - k.snd_una_; }
};
}  // namespace engine::kcp

namespace kcp_test {

using engine::kcp::Kcp;

// What the game server asks of the core.
inline void ServerSettings(Kcp& k) {
  k.NoDelay(1, 30, 2, true);
  k.WndSize(256, 256);
}

struct Pair {
  static constexpr uint32_t kConv = 18842;

  Pair(uint64_t seed, LinkOptions o, uint32_t start_ms = 0)
      : now(start_ms),
        ab(seed * 2 + 1, o),
        ba(seed * 2 + 2, o),
        a(kConv, [this](std::span<const uint8_t> d) { Out(d, ab, a_cmds); }),
        b(kConv, [this](std::span<const uint8_t> d) { Out(d, ba, b_cmds); }) {}

  // Advances the clock by ms, delivers what is due, then updates both.
  void Step(uint32_t ms = 1) {
    now += ms;
    ab.Deliver(now, [&](std::span<const uint8_t> d) { Count(b.Input(d)); });
    ba.Deliver(now, [&](std::span<const uint8_t> d) { Count(a.Input(d)); });
    a.Update(now);
    b.Update(now);
  }

  // Takes every whole message waiting in k.
  static void Drain(Kcp& k, std::vector<std::vector<uint8_t>>& got) {
    for (int n; (n = k.PeekSize()) >= 0;) {
      std::vector<uint8_t> m(static_cast<size_t>(n));
      if (k.Recv(m) != n) break;
      got.push_back(std::move(m));
    }
  }

  uint32_t now;
  Link ab, ba;
  Kcp a, b;
  uint64_t rejected = 0;      // datagrams refused by Input
  uint64_t oversize = 0;      // datagrams over the MTU
  uint64_t a_cmds[256] = {};  // segments sent by a, by cmd
  uint64_t b_cmds[256] = {};
  // Returns true to drop a datagram before the link sees it.
  std::function<bool(const Kcp& from, std::span<const uint8_t>)> drop;

 private:
  void Out(std::span<const uint8_t> d, Link& l, uint64_t* cmds) {
    const Kcp& from = &l == &ab ? a : b;
    if (d.size() > static_cast<size_t>(from.mtu())) ++oversize;
    for (size_t p = 0; p + Kcp::kOverhead <= d.size();) {
      ++cmds[d[p + 4]];
      p += Kcp::kOverhead + (d[p + 20] | d[p + 21] << 8 | d[p + 22] << 16 | size_t{d[p + 23]} << 24);
    }
    if (drop && drop(from, d)) return;
    l.Send(now, d);
  }
  void Count(int r) {
    if (r < 0) ++rejected;
  }
};

}  // namespace kcp_test
