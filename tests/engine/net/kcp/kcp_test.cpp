// The KCP core over the in-process link: delivery under loss, duplication,
// reordering and damage; message size limits; full and zero windows; the
// u32 wrap of sequence numbers and clock; input checks and the receive
// calls. All on virtual time with seeded links, so every run is the same.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/engine/net/kcp/kcp_pair.h"

namespace {

using engine::kcp::Kcp;
using engine::kcp::KcpTestAccess;
using kcp_test::LinkOptions;
using kcp_test::Pair;
using Messages = std::vector<std::vector<uint8_t>>;

constexpr int kMss = Kcp::kDefaultMtu - Kcp::kOverhead;

std::vector<uint8_t> Pattern(uint32_t id, size_t size) {
  std::vector<uint8_t> m(size);
  for (size_t j = 0; j < size; ++j) m[j] = static_cast<uint8_t>((id * 131 + j * 7 + (j >> 8)) & 0xFF);
  for (size_t j = 0; j < 4 && j < size; ++j) m[j] = static_cast<uint8_t>(id >> (8 * j));
  return m;
}

// Sizes from empty to 64 KiB, with the fragment edges among them.
Messages MakeMessages(uint64_t seed, int count, size_t max_size) {
  std::mt19937_64 rng(seed);
  const size_t edges[] = {0, 1, kMss - 1, kMss, kMss + 1, 2 * kMss, max_size};
  Messages out;
  for (int i = 0; i < count; ++i) {
    size_t size;
    if (i < static_cast<int>(std::size(edges)))
      size = std::min(edges[i], max_size);
    else if (rng() % 5 == 0)
      size = rng() % (max_size + 1);
    else
      size = rng() % 600;
    out.push_back(Pattern(static_cast<uint32_t>(i), size));
  }
  return out;
}

// Sends `want` each way, a few messages per step so the queues stay short,
// and runs until both sides have everything or the virtual time runs out.
void Exchange(Pair& p, const Messages& want, uint32_t limit_ms, Messages& got_a, Messages& got_b) {
  size_t next = 0;
  const uint32_t start = p.now;
  while (static_cast<uint32_t>(p.now - start) < limit_ms) {
    for (int k = 0; k < 4 && next < want.size(); ++k, ++next) {
      ASSERT_EQ(p.a.Send(want[next]), 0);
      ASSERT_EQ(p.b.Send(want[next]), 0);
    }
    p.Step();
    Pair::Drain(p.a, got_a);
    Pair::Drain(p.b, got_b);
    if (got_a.size() >= want.size() && got_b.size() >= want.size() && p.a.WaitSnd() == 0 &&
        p.b.WaitSnd() == 0)
      return;
  }
}

void ExpectSame(const Messages& want, const Messages& got, const char* side) {
  ASSERT_EQ(got.size(), want.size()) << side;
  for (size_t i = 0; i < want.size(); ++i) ASSERT_EQ(got[i], want[i]) << side << " message " << i;
}

struct LinkCase {
  const char* name;
  LinkOptions link;
  bool server_settings;
  int messages;
};

// Each message arrives once and in order, both ways, whatever the link does.
TEST(KcpCore, DeliversEachMessageOnceInOrder) {
  const LinkCase cases[] = {
      {"0% loss", {0, 10, 10}, true, 300},         {"10% loss", {0.10, 10, 30}, true, 300},
      {"30% loss", {0.30, 10, 30}, true, 300},     {"30% loss, default settings", {0.30, 10, 30}, false, 60},
      {"duplicated", {0, 10, 10, 0.3}, true, 200}, {"reordered", {0, 1, 120}, true, 200},
      {"damaged", {0, 10, 10, 0, 0.2}, true, 200}, {"all at once", {0.15, 1, 100, 0.2, 0.1}, true, 200},
  };
  uint64_t seed = 1;
  for (const LinkCase& c : cases) {
    SCOPED_TRACE(c.name);
    Pair p(++seed, c.link);
    if (c.server_settings) {
      kcp_test::ServerSettings(p.a);
      kcp_test::ServerSettings(p.b);
    }
    Messages want = MakeMessages(seed, c.messages, 64 * 1024), got_a, got_b;
    Exchange(p, want, 20 * 60 * 1000, got_a, got_b);
    ExpectSame(want, got_b, "a to b");
    ExpectSame(want, got_a, "b to a");
    EXPECT_EQ(p.a.WaitSnd(), 0);
    EXPECT_EQ(p.b.WaitSnd(), 0);
    EXPECT_EQ(p.oversize, 0u);
    EXPECT_FALSE(p.a.Dead());
    if (c.link.loss > 0) {
      EXPECT_GT(p.ab.dropped, 0u);
    }
    if (c.link.duplicate > 0) {
      EXPECT_GT(p.ab.duplicated, 0u);
    }
    // Every damaged datagram is refused, except one cut exactly between two
    // segments, which is a whole datagram with fewer segments.
    if (c.link.damage > 0) {
      EXPECT_GT(p.rejected, 0u);
      EXPECT_LE(p.rejected, p.ab.damaged + p.ba.damaged);
    } else {
      EXPECT_EQ(p.rejected, 0u);
    }
  }
}

// Sequence numbers and the clock crossing 2^32 change nothing: order holds
// and the round-trip estimate stays that of the link.
TEST(KcpCore, SequenceAndClockWrap) {
  struct Case {
    const char* name;
    uint32_t clock, sn;
  } cases[] = {
      {"clock", 0xFFFFFFFFu - 2000, 0},
      {"sn", 5, 0xFFFFFFFFu - 100},
      {"both", 0xFFFFFFFFu - 500, 0xFFFFFFFFu - 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pair p(77, {0.10, 10, 20}, c.clock);
    kcp_test::ServerSettings(p.a);
    kcp_test::ServerSettings(p.b);
    KcpTestAccess::StartAt(p.a, c.sn, c.sn + 7);
    KcpTestAccess::StartAt(p.b, c.sn + 7, c.sn);
    Messages want = MakeMessages(5, 300, 4000), got_a, got_b;
    Exchange(p, want, 10 * 60 * 1000, got_a, got_b);
    ExpectSame(want, got_b, "a to b");
    ExpectSame(want, got_a, "b to a");
    EXPECT_LT(p.a.rto(), 1000);
    EXPECT_LT(p.b.rto(), 1000);
  }
}

// The largest message is as many fragments as the receive window holds,
// less one, and at most 255; one byte more fails and queues nothing.
TEST(KcpCore, LargestMessage) {
  struct Case {
    int mtu, rcv_wnd, fragments;
  } cases[] = {
      {1400, 256, 255}, {1400, 128, 127}, {1400, 4096, 255}, {200, 256, 255}, {1400, 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("mtu " + std::to_string(c.mtu) + " window " + std::to_string(c.rcv_wnd));
    Pair p(9, {0.10, 10, 20});
    for (Kcp* k : {&p.a, &p.b}) {
      kcp_test::ServerSettings(*k);
      k->WndSize(256, c.rcv_wnd);
      ASSERT_EQ(k->SetMtu(c.mtu), 0);
    }
    const size_t largest = static_cast<size_t>(c.fragments) * static_cast<size_t>(c.mtu - Kcp::kOverhead);
    std::vector<uint8_t> over = Pattern(1, largest + 1);
    EXPECT_LT(p.a.Send(over), 0);
    EXPECT_EQ(p.a.WaitSnd(), 0);
    Messages want = {Pattern(2, largest)}, got_a, got_b;
    ASSERT_EQ(p.a.Send(want[0]), 0);
    EXPECT_EQ(p.a.WaitSnd(), c.fragments);
    for (int i = 0; i < 10 * 60 * 1000 && got_b.empty(); ++i) {
      p.Step();
      Pair::Drain(p.b, got_b);
    }
    ExpectSame(want, got_b, "a to b");
    EXPECT_EQ(p.oversize, 0u);
  }
}

// A sender never has more segments in flight than its send window.
TEST(KcpCore, FullSendWindow) {
  for (int wnd : {4, 32, 256}) {
    SCOPED_TRACE("window " + std::to_string(wnd));
    Pair p(3, {0.05, 40, 40});
    kcp_test::ServerSettings(p.a);
    kcp_test::ServerSettings(p.b);
    p.a.WndSize(wnd, 256);
    Messages want = MakeMessages(8, 400, 3000), got_a, got_b;
    for (const auto& m : want) ASSERT_EQ(p.a.Send(m), 0);
    uint32_t most = 0;
    for (int i = 0; i < 10 * 60 * 1000 && got_b.size() < want.size(); ++i) {
      p.Step();
      most = std::max(most, KcpTestAccess::InFlight(p.a));
      Pair::Drain(p.b, got_b);
    }
    ExpectSame(want, got_b, "a to b");
    EXPECT_LE(most, static_cast<uint32_t>(wnd));
    EXPECT_GE(most, static_cast<uint32_t>(std::min(wnd, 128)));
  }
}

// A receiver that stops reading fills its queue and shows a zero window;
// the sender stops and probes; when the reader drains, sending resumes,
// also when the receiver's own window answer is lost.
TEST(KcpCore, ZeroWindowProbing) {
  for (bool lose_answer : {false, true}) {
    SCOPED_TRACE(lose_answer ? "answer lost" : "answer arrives");
    Pair p(4, {0, 10, 10});
    kcp_test::ServerSettings(p.a);
    kcp_test::ServerSettings(p.b);
    Messages want = MakeMessages(6, 700, 900), got_a, got_b;
    for (const auto& m : want) ASSERT_EQ(p.a.Send(m), 0);
    for (int i = 0; i < 30000; ++i) p.Step();  // 30 s, nobody reads
    EXPECT_GT(p.a.WaitSnd(), 0);
    EXPECT_GT(p.a_cmds[83], 0u);  // probes asked
    EXPECT_GT(p.b_cmds[84], 0u);  // and answered with the zero window
    const uint64_t asked = p.a_cmds[83];
    bool dropped = false;
    if (lose_answer) {
      // Drops b's next window answer: only a later probe can find the room.
      p.drop = [&](const Kcp& from, std::span<const uint8_t> d) {
        if (&from != &p.b || dropped || d[4] != 84) return false;
        dropped = true;
        return true;
      };
    }
    const uint32_t drained = p.now;
    for (int i = 0; i < 5 * 60 * 1000 && got_b.size() < want.size(); ++i) {
      Pair::Drain(p.b, got_b);
      p.Step();
    }
    Pair::Drain(p.b, got_b);
    ExpectSame(want, got_b, "a to b");
    if (lose_answer) {
      EXPECT_GT(p.a_cmds[83], asked);
    } else {
      // The answer comes unasked, well before the next probe (7 s or more).
      EXPECT_LT(p.now - drained, 3000u);
    }
  }
}

// A segment sent dead_link times without an answer marks the link dead.
TEST(KcpCore, DeadLink) {
  Pair p(5, {1.0, 10, 10});
  kcp_test::ServerSettings(p.a);
  ASSERT_EQ(p.a.Send(Pattern(0, 10)), 0);
  for (int i = 0; i < 60 * 60 * 1000 && !p.a.Dead(); i += 10) p.Step(10);
  EXPECT_TRUE(p.a.Dead());
  EXPECT_EQ(p.a.WaitSnd(), 1);
}

/* HAND-MADE DATAGRAMS */

struct Seg {
  uint8_t cmd = 81;
  uint8_t frg = 0;
  uint16_t wnd = 256;
  uint32_t ts = 0, sn = 0, una = 0;
  std::vector<uint8_t> data = {};
  uint32_t conv = Pair::kConv;
  int len_delta = 0;  // spoils the len field
};

void Append(std::vector<uint8_t>& out, const Seg& s) {
  auto put32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  put32(s.conv);
  out.push_back(s.cmd);
  out.push_back(s.frg);
  out.push_back(static_cast<uint8_t>(s.wnd));
  out.push_back(static_cast<uint8_t>(s.wnd >> 8));
  put32(s.ts);
  put32(s.sn);
  put32(s.una);
  put32(static_cast<uint32_t>(static_cast<int64_t>(s.data.size()) + s.len_delta));
  out.insert(out.end(), s.data.begin(), s.data.end());
}

std::vector<uint8_t> Datagram(std::initializer_list<Seg> segs, size_t trailing = 0) {
  std::vector<uint8_t> out;
  for (const Seg& s : segs) Append(out, s);
  out.resize(out.size() + trailing, 0xEE);
  return out;
}

// Bad datagrams are refused whole, before any of their segments acts: a
// good data segment in front of a bad one is not delivered.
TEST(KcpCore, InputRefusesBadDatagramsWhole) {
  const Seg good{.sn = 0, .data = {1, 2, 3}};
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    int result;
  } cases[] = {
      {"empty", {}, -1},
      {"short header", std::vector<uint8_t>(23, 0), -1},
      {"wrong conv", Datagram({good, Seg{.sn = 1, .conv = Pair::kConv + 1}}), -2},
      {"cmd 80", Datagram({good, Seg{.cmd = 80, .sn = 1}}), -3},
      {"cmd 85", Datagram({good, Seg{.cmd = 85, .sn = 1}}), -3},
      {"cmd 0", Datagram({good, Seg{.cmd = 0, .sn = 1}}), -3},
      {"len past the end", Datagram({good, Seg{.sn = 1, .data = {9}, .len_delta = 1}}), -1},
      {"len near 2^32", Datagram({good, Seg{.sn = 1, .len_delta = -1}}), -1},
      {"trailing bytes", Datagram({good}, 5), -1},
      {"trailing 23 bytes", Datagram({good}, 23), -1},
      {"good", Datagram({good}), 0},
      {"two good", Datagram({good, Seg{.frg = 0, .sn = 1, .data = {4}}}), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Kcp k(Pair::kConv, [](std::span<const uint8_t>) {});
    std::vector<std::string> lines;
    k.SetLog(engine::kcp::kLogInput, [&](int, std::string_view l) { lines.emplace_back(l); });
    k.Update(0);
    EXPECT_EQ(k.Input(c.bytes), c.result);
    EXPECT_EQ(k.PeekSize(), c.result == 0 ? 3 : -1);
    EXPECT_EQ(lines.size(), c.result == 0 ? 0u : 1u);
  }
}

// A rejected ack leaves the send buffer as it was; a good one empties it.
TEST(KcpCore, RefusedAckChangesNothing) {
  int sent = 0;
  Kcp k(Pair::kConv, [&](std::span<const uint8_t>) { ++sent; });
  k.Update(0);
  ASSERT_EQ(k.Send(Pattern(0, 10)), 0);
  k.Flush();
  ASSERT_EQ(sent, 1);
  Seg ack{.cmd = 82, .sn = 0, .una = 1};
  EXPECT_LT(k.Input(Datagram({ack}, 3)), 0);
  EXPECT_EQ(k.WaitSnd(), 1);
  EXPECT_EQ(k.Input(Datagram({ack})), 0);
  EXPECT_EQ(k.WaitSnd(), 0);
}

// A message is the fragments up to the one with frg 0, even when a peer's
// counts do not step down; an unfinished one is not reported.
TEST(KcpCore, FragmentRuns) {
  struct Case {
    const char* name;
    std::vector<uint8_t> frgs;
    std::vector<int> sizes;  // the messages Recv gives, in order
  } cases[] = {
      {"counting down", {2, 1, 0}, {6}}, {"single", {0, 0}, {2, 2}},
      {"count too high", {7, 0}, {4}},   {"count stuck", {3, 3, 3, 0, 0}, {8, 2}},
      {"no last fragment", {2, 1}, {}},  {"255 never ending", {255}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Kcp k(Pair::kConv, [](std::span<const uint8_t>) {});
    k.Update(0);
    std::vector<uint8_t> d;
    for (size_t i = 0; i < c.frgs.size(); ++i)
      Append(d, Seg{.frg = c.frgs[i], .sn = static_cast<uint32_t>(i), .data = {1, 2}});
    ASSERT_EQ(k.Input(d), 0);
    for (int size : c.sizes) {
      EXPECT_EQ(k.PeekSize(), size);
      std::vector<uint8_t> out(64);
      EXPECT_EQ(k.Recv(out), size);
    }
    EXPECT_EQ(k.PeekSize(), -1);
    std::vector<uint8_t> out(64);
    EXPECT_EQ(k.Recv(out), -1);
  }
}

// A buffer too small takes nothing; out of order and duplicate segments
// give one message each, in sn order; one past the window is not kept.
TEST(KcpCore, RecvAndReceiveWindow) {
  Kcp k(Pair::kConv, [](std::span<const uint8_t>) {});
  k.WndSize(256, 4);
  k.Update(0);
  std::vector<uint8_t> d;
  for (uint32_t sn : {2u, 1u, 2u, 4u, 0u, 1u})
    Append(d, Seg{.sn = sn, .data = std::vector<uint8_t>(sn + 1, static_cast<uint8_t>(sn))});
  ASSERT_EQ(k.Input(d), 0);
  std::vector<uint8_t> small(1), out(16);
  ASSERT_EQ(k.PeekSize(), 1);
  EXPECT_EQ(k.Recv(std::span<uint8_t>(small.data(), 0)), -3);
  for (uint32_t sn : {0u, 1u, 2u}) {
    ASSERT_EQ(k.Recv(out), static_cast<int>(sn + 1));
    EXPECT_EQ(out[0], sn);
  }
  // sn 4 was beyond rcv_nxt + window and dropped; sn 3 alone follows.
  EXPECT_EQ(k.PeekSize(), -1);
  ASSERT_EQ(k.Input(Datagram({Seg{.sn = 3, .data = {3}}})), 0);
  EXPECT_EQ(k.Recv(out), 1);
  EXPECT_EQ(k.PeekSize(), -1);
}

// Across the wrap: una and acks free segments, the round trip is measured
// from the clock's difference, and data is delivered in sn order.
TEST(KcpCore, WrapByHand) {
  const uint32_t t0 = 0xFFFFFFF0u, sn0 = 0xFFFFFFFEu;
  struct Case {
    const char* name;
    std::vector<Seg> answer;
    int waiting;
  } cases[] = {
      {"una", {Seg{.cmd = 84, .una = sn0 + 4}}, 0},
      {"una halfway", {Seg{.cmd = 84, .una = sn0 + 2}}, 2},
      {"acks",
       {Seg{.cmd = 82, .ts = t0, .sn = sn0, .una = sn0}, Seg{.cmd = 82, .ts = t0, .sn = sn0 + 3, .una = sn0}},
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Kcp k(Pair::kConv, [](std::span<const uint8_t>) {});
    kcp_test::ServerSettings(k);
    KcpTestAccess::StartAt(k, sn0, 0);
    k.Update(t0);
    for (int i = 0; i < 4; ++i) ASSERT_EQ(k.Send(Pattern(i, 10)), 0);
    k.Flush();
    k.Update(t0 + 21);  // the clock has wrapped
    std::vector<uint8_t> d;
    for (const Seg& s : c.answer) Append(d, s);
    ASSERT_EQ(k.Input(d), 0);
    EXPECT_EQ(k.WaitSnd(), c.waiting);
    if (c.answer[0].cmd == 82) {
      // 21 ms measured, not a wrapped 4 billion: the floor of 30 ms plus
      // the variance term.
      EXPECT_LE(k.rto(), 21 + std::max(30, 4 * 10));
    }
  }
  // Receiving: sn 2^32 - 1, 0 and 1 in order; an old one again is acked
  // but not delivered twice.
  std::vector<uint8_t> sent;
  Kcp r(Pair::kConv, [&](std::span<const uint8_t> d) { sent.assign(d.begin(), d.end()); });
  KcpTestAccess::StartAt(r, 0, 0xFFFFFFFFu);
  r.Update(t0);
  std::vector<uint8_t> d;
  for (uint32_t sn : {1u, 0xFFFFFFFFu, 0u}) Append(d, Seg{.sn = sn, .data = {static_cast<uint8_t>(sn)}});
  ASSERT_EQ(r.Input(d), 0);
  std::vector<uint8_t> out(4);
  for (uint8_t want : {0xFF, 0x00, 0x01}) {
    ASSERT_EQ(r.Recv(out), 1);
    EXPECT_EQ(out[0], want);
  }
  ASSERT_EQ(r.Input(Datagram({Seg{.sn = 0xFFFFFFFFu, .data = {7}}})), 0);
  EXPECT_EQ(r.PeekSize(), -1);
  r.Flush();
  ASSERT_EQ(sent.size(), 24u * 4);  // four acks, the last for the old one
  EXPECT_EQ(sent[3 * 24 + 4], 82);
  EXPECT_EQ(sent[3 * 24 + 12], 0xFF);
  EXPECT_EQ(sent[3 * 24 + 16], 2);  // una: next expected is 2
}

// Echoed times are the peer's to choose: any ts gives a time-out within
// bounds (and no signed overflow in the estimate).
TEST(KcpCore, HostileAckTimes) {
  for (uint32_t ts : {0x80000001u, 0x7FFFFFFFu, 1u}) {
    SCOPED_TRACE(ts);
    Kcp k(Pair::kConv, [](std::span<const uint8_t>) {});
    kcp_test::ServerSettings(k);
    k.Update(0x7FFFFFFEu);
    for (int i = 0; i < 3; ++i)
      ASSERT_EQ(k.Input(Datagram({Seg{.cmd = 82, .ts = ts, .sn = 9, .una = 0}})), 0);
    EXPECT_GE(k.rto(), 30);
    EXPECT_LE(k.rto(), 60000);
  }
}

TEST(KcpCore, Settings) {
  Kcp k(1, [](std::span<const uint8_t>) {});
  for (int bad : {-1, 0, 49, 65536}) EXPECT_EQ(k.SetMtu(bad), -1) << bad;
  EXPECT_EQ(k.mtu(), 1400);
  EXPECT_EQ(k.SetMtu(50), 0);
  EXPECT_EQ(k.SetMtu(65535), 0);
  EXPECT_EQ(k.conv(), 1u);
  // Check: now before the first Update; then no later than the interval.
  EXPECT_EQ(k.Check(1234), 1234u);
  k.NoDelay(1, 30, 2, true);
  for (uint32_t start : {0u, 0xFFFFFFF0u}) {
    Kcp c(1, [](std::span<const uint8_t>) {});
    c.NoDelay(1, 30, 2, true);
    c.Update(start);
    uint32_t next = c.Check(start);
    EXPECT_GT(static_cast<int32_t>(next - start), 0);
    EXPECT_LE(static_cast<int32_t>(next - start), 30);
    EXPECT_EQ(c.Check(start + 30), start + 30);
  }
}

}  // namespace
