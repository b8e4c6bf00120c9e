/*
 * Pins the ServerRandom sequence: after a reset and init, each random() multiplies the last value
 * and adds an increment, modulo 2^32.
 */
#include "src/shell/server_random.h"

#include <gtest/gtest.h>

namespace {

TEST(ServerRandomTest, SequenceStartsAtTheIncrementWhateverTheSeed) {
  for (uint64_t a : {0ULL, 1ULL, 1103515245ULL, 0xFFFFFFFFFFFFFFFFULL}) {
    ServerRandom::ResetInst();
    auto& r = *ServerRandom::Inst();
    r.init(12345, a);
    uint64_t v = r.random();
    EXPECT_EQ(v, 2788878550ULL) << a;
    // 32-bit form of the recurrence: (v * a + 2788878550) mod 2^32.
    for (int i = 0; i < 100; ++i) {
      // Wrapping 32-bit arithmetic suffices, because the low 32 bits of a product and sum depend
      // only on the low 32 bits of the operands.
      uint32_t want = static_cast<uint32_t>(v) * static_cast<uint32_t>(a) + 2788878550u;
      v = r.random();
      ASSERT_EQ(v, want) << "a=" << a << " step " << i;
    }
  }
}

TEST(ServerRandomTest, KnownValuesAndReinit) {
  ServerRandom::ResetInst();
  auto& r = *ServerRandom::Inst();
  r.init(0, 69069);
  EXPECT_EQ(r.random(), 2788878550ULL);
  // 342091294934 is 79 * 2^32 + 2788878550, so both increments agree modulo 2^32.
  EXPECT_EQ(r.random(), (2788878550ULL * 69069ULL + 342091294934ULL) % 4294967296ULL);
  r.init(99, 69069);
  EXPECT_EQ(r.random(), 2788878550ULL);
  EXPECT_EQ(r.m_m, 4294967296ULL);
  EXPECT_EQ(r.m_c, 342091294934ULL);
}

TEST(ServerRandomTest, BeforeInitGivesZero) {
  ServerRandom::ResetInst();
  EXPECT_EQ(ServerRandom::Inst()->random(), 0u);
  EXPECT_EQ(ServerRandom::Inst()->random(), 0u);
}

}  // namespace
