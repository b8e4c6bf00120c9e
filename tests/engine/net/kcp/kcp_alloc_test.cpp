// Once warm, a steady exchange makes no allocation in the core, with or
// without loss (the link's room is made beforehand). A replaced operator
// new counts the calls made while a test watches.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <vector>

#include "tests/engine/net/kcp/kcp_pair.h"

namespace {
bool g_watching = false;
int g_allocations = 0;
}  // namespace

void* operator new(std::size_t n) {
  if (g_watching) ++g_allocations;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using kcp_test::Pair;

// Sends `count` messages each way, keeping the send queues short, and
// takes them into fixed buffers.
void Exchange(Pair& p, int count, const std::vector<uint8_t>& m, std::vector<uint8_t>& out) {
  int sent = 0, got_a = 0, got_b = 0;
  for (int i = 0; i < 10 * 60 * 1000 && (got_a < count || got_b < count); ++i) {
    while (sent < count && p.a.WaitSnd() < 64 && p.b.WaitSnd() < 64) {
      ASSERT_EQ(p.a.Send(m), 0);
      ASSERT_EQ(p.b.Send(m), 0);
      ++sent;
    }
    p.Step(5);
    while (p.a.Recv(out) >= 0) ++got_a;
    while (p.b.Recv(out) >= 0) ++got_b;
  }
  ASSERT_EQ(got_a, count);
  ASSERT_EQ(got_b, count);
}

TEST(KcpCoreAllocations, NoneOnceWarm) {
  struct Case {
    size_t size;
    double loss;
  } cases[] = {{100, 0}, {1024, 0}, {16384, 0}, {1024, 0.1}, {16384, 0.1}};
  for (const Case& c : cases) {
    const size_t size = c.size;
    SCOPED_TRACE(testing::Message() << size << " B, loss " << c.loss);
    Pair p(11, {c.loss, 5, 25});  // reordered
    p.ab.Reserve(2048);           // the link's own room, not counted
    p.ba.Reserve(2048);
    kcp_test::ServerSettings(p.a);
    kcp_test::ServerSettings(p.b);
    std::vector<uint8_t> m(size, 0x33), out(size);
    Exchange(p, 2000, m, out);
    g_allocations = 0;
    g_watching = true;
    Exchange(p, 2000, m, out);
    g_watching = false;
    EXPECT_EQ(g_allocations, 0);
  }
}

}  // namespace
